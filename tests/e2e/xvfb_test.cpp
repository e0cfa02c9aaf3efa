// The real binary: the demo under Xvfb, and the command line and scripts under SDL's dummy drivers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/runner.h"
#include "support/xserver.h"

namespace {

constexpr int kW = 1280, kH = 720;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A name no other test process picks at the same time.
std::string Unique() { return std::to_string(std::random_device{}()); }

struct Rgb {
  int r, g, b;
};

Rgb At(const std::vector<uint8_t>& shot, int x, int y) {
  const uint8_t* p = &shot[(static_cast<size_t>(y) * kW + x) * 3];
  return {p[0], p[1], p[2]};
}

void ExpectNear(Rgb got, uint32_t want, const char* what) {
  const int r = want >> 16 & 0xFF, g = want >> 8 & 0xFF, b = want & 0xFF;
  EXPECT_NEAR(got.r, r, 8) << what;
  EXPECT_NEAR(got.g, g, 8) << what;
  EXPECT_NEAR(got.b, b, 8) << what;
}

// Clicks and keys for the real window: game coordinates are mapped through the letterbox while the game is
// full screen (800x600 scaled to 960x720, centred on 1280x720) and used as they are in a window.
struct Player {
  std::string display, window;
  bool fullScreen = true;
  void Click(int gx, int gy, int settleMs) const {
    const int wx = fullScreen ? 160 + gx * 6 / 5 : gx, wy = fullScreen ? gy * 6 / 5 : gy;
    XDo(display, "mousemove --window " + window + " " + std::to_string(wx) + " " + std::to_string(wy));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XDo(display, "click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  }
  void Key(const std::string& key, int settleMs) const {
    XDo(display, "key --clearmodifiers " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  }
};

// The real binary on the demo under Xvfb with a window manager: it opens full screen (no settings saved
// yet), letterboxed on a 16:9 screen; then the demo's walk with real input: the settings (fast text, a
// window), the story, a save, the back-log, and the window manager's close, which opens the quit dialog.
// The story page in its window is written as demo-screenshot.png into the build folder (the README's
// picture).
TEST(Xvfb, RealBinaryPlaysTheDemo) {
  if (!HaveTools({"Xvfb", "xwd", "convert", "xdotool", "xprop", "openbox"}))
    GTEST_SKIP() << "Xvfb, xwd, convert, xdotool, xprop or openbox is missing (deps/debian.txt)";
  const char* build = std::getenv("MIVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const XServer x(kW, kH, true);
  ASSERT_FALSE(x.display().empty()) << "no X server answered: " << x.log();
  const WindowManager wm(x.display());
  ASSERT_TRUE(wm.Running());
  const std::string game = MivoTempDir();
  std::filesystem::copy(MIVO_SOURCE_DIR "/demo", game, std::filesystem::copy_options::recursive);
  MivoProcess mivo(std::string(build) + "/mivo", game, x.display());
  // Screenshots until the title shows at (640, 40): neither the white root nor a black frame.
  std::vector<uint8_t> shot;
  int w = 0, h = 0, status = 0;
  for (int i = 0; i < 100 && !mivo.Ended(&status); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!x.Screenshot(&w, &h, &shot) || w != kW || h != kH) continue;
    const Rgb p = At(shot, 640, 40);
    if ((p.r | p.g | p.b) != 0 && (p.r & p.g & p.b) != 255) break;
  }
  ASSERT_EQ(shot.size(), size_t{kW} * kH * 3) << mivo.Log();
  // 800x600 scaled to 960x720, centred: bars at x < 160 and x >= 1120; the title's dusk sky between.
  ExpectNear(At(shot, 80, 360), 0x000000, "left bar");
  ExpectNear(At(shot, 1200, 360), 0x000000, "right bar");
  const Rgb sky = At(shot, 640, 20);
  EXPECT_GT(sky.b, sky.g + 20);
  Player p{x.display(), XDoLine(x.display(), "search --sync --limit 1 --class mivo")};
  ASSERT_FALSE(p.window.empty()) << mivo.Log();

  p.Click(400, 434, 800);   // Settings
  p.Click(400, 174, 500);   // text speed: fast
  p.Click(400, 384, 1500);  // a window
  p.fullScreen = false;
  p.Click(400, 454, 800);   // back to the title
  p.Click(400, 314, 3000);  // Start: page 1
  p.Click(400, 300, 3500);  // page 2
  p.Click(410, 570, 1000);  // Save
  p.Click(400, 165, 800);   // slot 1
  p.Click(400, 532, 3500);  // back to page 2
  p.Click(400, 300, 3500);  // page 3, the ruby
  EXPECT_TRUE(x.WindowPng(p.window, std::string(build) + "/demo-screenshot.png"));
  p.Click(570, 570, 1000);  // the back-log
  p.Key("Escape", 3000);    // back to page 3
  p.Key("alt+F4", 1000);    // the window manager closes the window: the quit dialog
  p.Click(340, 330, 0);     // Yes
  for (int i = 0; i < 50 && !mivo.Ended(&status); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const bool ended = mivo.Ended(&status);
  mivo.Stop();
  EXPECT_TRUE(ended) << "the quit dialog did not end the demo";
  if (ended) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // What the walk wrote: the slot, and the settings in the global data file (fast text, a window).
  const std::string slot = game + "/Save/Mivo_s00.dat";
  EXPECT_EQ(std::filesystem::exists(slot) ? std::filesystem::file_size(slot) : 0, 0x30030u);
  std::ifstream g(game + "/Mivo_gbl.dat", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 11324u) << mivo.Log();
  uint32_t speed = 0, flags31 = 0;
  std::memcpy(&speed, bytes.data() + 4156 + 4 * 100, 4);   // global value 100
  std::memcpy(&flags31, bytes.data() + 4028 + 4 * 31, 4);  // global flags 992 to 1023
  EXPECT_EQ(speed, 2u);
  EXPECT_EQ(flags31 >> 8 & 1, 0u) << "full screen (flag 1000) is still set";
  if (::testing::Test::HasFailure()) std::cerr << mivo.Log();
}

// Without a display, under SDL's dummy drivers, the real binary runs its scripts and ends as usual;
// message boxes go to stderr.
TEST(DummyDrivers, RealBinaryRunsItsScriptsAndEnds) {
  const char* build = std::getenv("MIVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  struct Case {
    const char* name;
    const char* script;  // null: no boot script at all
    int status;
    const char* stderrHas;
  } cases[] = {
      {"script runs to its end", ":start\n\tWait 5\n", 0, ""},
      {"script error", ":start\n\tJump \"nowhere\"\n", 0, "Label not found : nowhere"},
      {"no boot script", nullptr, 19, "Script Load Error:["},
  };
  for (const Case& c : cases) {
    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() / ("mivo-dummy-" + Unique());
    std::filesystem::create_directories(tmp / "game");
    if (c.script) std::ofstream(tmp / "game" / "system.vqs") << c.script;
    const std::string t = Quote(tmp.string());
    std::ofstream(tmp / "run.sh") << "cd " << t << " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" << t
                                  << " timeout 20 " << Quote(std::string(build) + "/mivo") << " game 2>err.log; echo $? >status\n";
    ASSERT_EQ(std::system(("bash " + Quote((tmp / "run.sh").string())).c_str()), 0);
    std::ifstream statusFile(tmp / "status"), errFile(tmp / "err.log");
    int status = -1;
    statusFile >> status;
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, c.status) << c.name << "\n" << err;
    EXPECT_NE(err.find(c.stderrHas), std::string::npos) << c.name << "\n" << err;
    std::filesystem::remove_all(tmp);
  }
}

// The real binary's command line: help and version end at once, an unknown option ends with the usage
// and status 2, and without a folder beside a build tree (no game there) it says so with status 16.
TEST(DummyDrivers, RealBinaryCommandLine) {
  const char* build = std::getenv("MIVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  struct Case {
    const char* args;
    int status;
    const char* outHas;
    const char* errHas;
  } cases[] = {
      {"--help", 0, "Usage: mivo [GAME_DIR]", ""},
      {"--version", 0, "mivo ", ""},
      {"--bogus", 2, "", "Usage: mivo [GAME_DIR]"},
      {"", 16, "", "no game beside the executable"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path tmp = std::filesystem::temp_directory_path() / ("mivo-cmd-" + Unique());
    std::filesystem::create_directories(tmp);
    const std::string t = Quote(tmp.string());
    std::ofstream(tmp / "run.sh") << "cd " << t << " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" << t
                                  << " timeout 20 " << Quote(std::string(build) + "/mivo") << " " << c.args
                                  << " >out.log 2>err.log; echo $? >status\n";
    ASSERT_EQ(std::system(("bash " + Quote((tmp / "run.sh").string())).c_str()), 0);
    std::ifstream statusFile(tmp / "status"), outFile(tmp / "out.log"), errFile(tmp / "err.log");
    int status = -1;
    statusFile >> status;
    const std::string out((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, c.status) << c.args << "\n" << err;
    EXPECT_NE(out.find(c.outHas), std::string::npos) << c.args << "\n" << out;
    EXPECT_NE(err.find(c.errHas), std::string::npos) << c.args << "\n" << err;
    std::filesystem::remove_all(tmp);
  }
}

}  // namespace
