// The demo end to end: the headless runner plays demo/ and the frames presented at chosen ticks are compared
// with their hashes; the real binary under Xvfb shows the same picture in its window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/runner.h"
#include "support/xserver.h"

namespace {
const std::string kDemo = MIVO_SOURCE_DIR "/demo";

// A copy of the demo: the engine writes its files into the game folder.
std::string DemoCopy() {
  const std::string dir = MivoTempDir();
  std::filesystem::copy(kDemo, dir, std::filesystem::copy_options::recursive);
  return dir;
}

std::string BuildDir() {
  const char* d = std::getenv("MIVO_BUILD_DIR");
  return d ? d : ".";
}

// FNV-1a over the blue, green and red bytes of a packed 800x600 BGRX frame.
uint64_t Hash(const std::vector<uint8_t>& f) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < f.size(); ++i)
    if (i % 4 != 3) h = (h ^ f[i]) * 1099511628211ull;
  return h;
}

std::string WritePpm(const std::vector<uint8_t>& f, const std::string& name) {
  const std::string path = BuildDir() + "/" + name + ".ppm";
  std::ofstream o(path, std::ios::binary);
  o << "P6\n800 600\n255\n";
  for (size_t i = 0; i + 3 < f.size(); i += 4) o << char(f[i + 2]) << char(f[i + 1]) << char(f[i]);
  return path;
}

// The frames presented before the given ticks.
std::map<int, std::vector<uint8_t>> PlayDemo(const std::vector<int>& at, int ticks, MivoRun* out) {
  std::map<int, std::vector<uint8_t>> shots;
  MivoRunOptions o;
  o.ticks = ticks;
  o.beforeTick = [&](int tick) {
    for (int t : at)
      if (t == tick) shots[t] = PLTheadlessLastFrame();
  };
  *out = MivoRunHeadless(DemoCopy(), o);
  return shots;
}

TEST(DemoEndToEnd, HeadlessFramesMatchTheirHashes) {
  MivoRun run;
  // The title screen: it holds still until the player acts, so every frame is the same.
  const auto shots = PlayDemo({2, 30, 45}, 46, &run);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_GE(run.presents, 1);
  const std::map<int, uint64_t> expected = {{2, 0x585630936d39b548ull}, {30, 0x585630936d39b548ull}, {45, 0x585630936d39b548ull}};
  for (const auto& [tick, frame] : shots) {
    ASSERT_EQ(frame.size(), 800u * 600u * 4u) << tick;
    const uint64_t h = Hash(frame);
    if (h != expected.at(tick))
      ADD_FAILURE() << "tick " << tick << " hash 0x" << std::hex << h << "; written to "
                    << WritePpm(frame, "demo_tick_" + std::to_string(tick));
  }
}

TEST(DemoEndToEnd, RealBinaryUnderXvfbShowsTheHeadlessFrame) {
  const std::string binary = BuildDir() + "/mivo";
  if (!HaveTools({"Xvfb", "xwd", "convert"}) || access(binary.c_str(), X_OK) != 0)
    GTEST_SKIP() << "needs Xvfb, xwd, ImageMagick's convert and the mivo binary";
  MivoRun run;
  const auto shots = PlayDemo({60}, 61, &run);
  ASSERT_EQ(shots.at(60).size(), 800u * 600u * 4u);
  const std::vector<uint8_t>& frame = shots.at(60);

  // A private display exactly the size of the window, so the window sits at its origin.
  const XServer server(800, 600, false);
  ASSERT_FALSE(server.display().empty()) << "no X server answered: " << server.log();
  MivoProcess mivo(binary, DemoCopy(), server.display());
  // The middle of the title screen: the name, the menu and the highlight of the item under the mouse,
  // which both put at the centre. Screenshots are taken until the window shows it (or 60 tries).
  int differ = -1;
  int status = 0;
  bool exited = false;
  for (int attempt = 0; attempt < 60 && differ != 0 && !exited; ++attempt) {
    usleep(500 * 1000);
    exited = mivo.Ended(&status);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    if (!server.Screenshot(&w, &h, &rgb) || w < 800 || h < 600) continue;
    differ = 0;
    for (int y = 160; y < 390; ++y)
      for (int x = 200; x < 600; ++x)
        for (int c = 0; c < 3; ++c)
          if (rgb[(size_t(y) * w + x) * 3 + c] != frame[(size_t(y) * 800 + x) * 4 + 2 - c]) ++differ;
  }
  mivo.Stop();
  const std::string said = mivo.Log();
  EXPECT_FALSE(exited) << "mivo ended early, status " << status << ": " << said;
  EXPECT_EQ(differ, 0) << "headless frame written to " << WritePpm(frame, "demo_headless_60") << "; " << said;
}
}  // namespace
