// The real binary. On the demo under Xvfb: it opens its window full screen (no settings saved yet),
// shows the demo's scene letterboxed on a 16:9 screen, and a screenshot of the screen shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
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

TEST(Xvfb, RealBinaryShowsTheDemoLetterboxed) {
  if (!HaveTools({"Xvfb", "xwd", "convert"})) GTEST_SKIP() << "Xvfb, xwd or convert is missing (deps/debian.txt)";
  const char* build = std::getenv("MIVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const XServer x(kW, kH, true);
  ASSERT_FALSE(x.display().empty()) << "no X server answered: " << x.log();
  const std::string game = MivoTempDir();
  std::filesystem::copy(MIVO_SOURCE_DIR "/demo", game, std::filesystem::copy_options::recursive);
  MivoProcess mivo(std::string(build) + "/mivo", game, x.display());
  // Screenshots until the scene's sky shows at (200, 40): neither the white root nor a black frame.
  std::vector<uint8_t> shot;
  int w = 0, h = 0, status = 0;
  for (int i = 0; i < 100 && !mivo.Ended(&status); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!x.Screenshot(&w, &h, &shot) || w != kW || h != kH) continue;
    const Rgb p = At(shot, 200, 40);
    if ((p.r | p.g | p.b) != 0 && (p.r & p.g & p.b) != 255) break;
  }
  mivo.Stop();
  ASSERT_EQ(shot.size(), size_t{kW} * kH * 3) << mivo.Log();
  // 800x600 scaled to 960x720, centred: bars at x < 160 and x >= 1120.
  ExpectNear(At(shot, 80, 360), 0x000000, "left bar");
  ExpectNear(At(shot, 1200, 360), 0x000000, "right bar");
  // The demo's scene: sky above, grass below.
  const Rgb sky = At(shot, 640, 20), grass = At(shot, 200, 700);
  EXPECT_GT(sky.b, sky.r + 40);
  EXPECT_GT(grass.g, grass.r + 20);
  EXPECT_GT(grass.g, grass.b + 20);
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
