// The real binary under Xvfb with a window manager on a 1024x768 desktop: Alt+Enter leaves and enters full
// screen as often as the player likes, and in scaled full screen the simple menu's key walk puts the pointer
// on the item it names, so Return chooses that item.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/bmp_writer.h"
#include "support/runner.h"
#include "support/xserver.h"

namespace {

constexpr int kW = 1024, kH = 768;  // 800x600 scaled by 1.28, no bars
constexpr uint32_t kBack = 0x404080, kItem = 0xC0C000, kFirst = 0xC02020, kSecond = 0x20C020;

// Two items of 160x80 at (100, 150) and (500, 400); the choice covers the screen in its colour.
const char* const kScript =
    ":start\n"
    "\tLoadPic 0, \"back\", 0\n"
    "\tLoadPic 1, \"item\", 0\n"
    "\tLoadPic 2, \"first\", 0\n"
    "\tLoadPic 3, \"second\", 0\n"
    "\tCMakeZ 0, 0, 0, 0, 800, 600, 0, 0, 0\n"
    "\tCShow 0, 1\n"
    "\tCMakeZ 10, 1, 0, 0, 160, 80, 100, 150, 5\n"
    "\tCMakeZ 11, 1, 0, 0, 160, 80, 500, 400, 5\n"
    "\tMenuInit\n"
    "\tSetMenu 0, 10, 1\n"
    "\tSetMenu 1, 11, 1\n"
    "\tMenu 2, 50, 0\n"
    "\tIf @[50] == 1, \"second\"\n"
    "\tCMakeZ 20, 2, 0, 0, 800, 600, 0, 0, 10\n"
    "\tJump \"chosen\"\n"
    ":second\n"
    "\tCMakeZ 20, 3, 0, 0, 800, 600, 0, 0, 10\n"
    ":chosen\n"
    "\tCShow 20, 1\n"
    ":idle\n"
    "\tWait 60\n"
    "\tJump \"idle\"\n";

void WritePicture(const std::string& dir, const std::string& name, int32_t w, int32_t h, uint32_t rgb) {
  const std::vector<uint8_t> bmp = mivo_test::WriteBmp(w, h, 24, [rgb](int, int) { return rgb; });
  std::filesystem::create_directories(dir + "/Graph");
  std::ofstream(dir + "/Graph/" + name + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
}

std::string MenuGame() {
  const std::string dir = MivoTempGame(kScript);
  WritePicture(dir, "back", 800, 600, kBack);
  WritePicture(dir, "item", 160, 80, kItem);
  WritePicture(dir, "first", 800, 600, kFirst);
  WritePicture(dir, "second", 800, 600, kSecond);
  return dir;
}

bool Near(const std::vector<uint8_t>& shot, int x, int y, uint32_t want) {
  const uint8_t* p = &shot[(static_cast<size_t>(y) * kW + x) * 3];
  const int rgb[3] = {int(want >> 16 & 0xFF), int(want >> 8 & 0xFF), int(want & 0xFF)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(p[i] - rgb[i]) > 8) return false;
  return true;
}

// Screenshots for up to `ms` until one satisfies `ok`.
bool Within(const XServer& x, int ms, const std::function<bool(const std::vector<uint8_t>&)>& ok) {
  std::vector<uint8_t> shot;
  int w = 0, h = 0;
  for (int waited = 0; waited <= ms; waited += 100) {
    if (x.Screenshot(&w, &h, &shot) && w == kW && h == kH && ok(shot)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Full screen shows the game in two opposite corners; no 800x600 window covers both.
bool FullScreen(const std::vector<uint8_t>& s) { return Near(s, 4, 4, kBack) && Near(s, kW - 5, kH - 5, kBack); }
bool Windowed(const std::vector<uint8_t>& s) { return !FullScreen(s); }

// A key held long enough for a logic frame to see it down, then released.
void Press(const std::string& display, const char* key) {
  XDo(display, std::string("keydown ") + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  XDo(display, std::string("keyup ") + key);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

// The screen pixel over the centre of game pixel (x, y) in full screen.
int Screen(int game) { return static_cast<int>((game + 0.5) * kW / 800); }

TEST(WindowMode, SwitchesBothWaysAndTheKeyWalkPointsAtItsItem) {
  if (!HaveTools({"Xvfb", "xwd", "convert", "openbox", "xdotool", "xprop"}))
    GTEST_SKIP() << "Xvfb, xwd, convert, openbox, xdotool or xprop is missing (deps/debian.txt)";
  const char* build = std::getenv("MIVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const XServer x(kW, kH, true);
  ASSERT_FALSE(x.display().empty()) << "no X server answered: " << x.log();
  const WindowManager wm(x.display());
  ASSERT_TRUE(wm.Running()) << "openbox did not take the screen";
  MivoProcess mivo(std::string(build) + "/mivo", MenuGame(), x.display());
  const std::string& d = x.display();
  ASSERT_TRUE(Within(x, 20000, FullScreen)) << "never full screen at start\n" << mivo.Log();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    XDo(d, "key alt+Return");
    EXPECT_TRUE(Within(x, 5000, Windowed)) << "did not leave full screen";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Within(x, 0, Windowed)) << "did not stay in the window";
    XDo(d, "key alt+Return");
    EXPECT_TRUE(Within(x, 5000, FullScreen)) << "did not enter full screen";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(Within(x, 0, FullScreen)) << "fell back to the window";
  }
  // In full screen the walk names item 0 (the first after none), then item 1; each time the pointer must
  // stand over the item's point (cell + 20, cell + 20) as the scaled screen shows it.
  XDo(d, "mousemove 1000 20");  // over neither item
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int want[2][2] = {{Screen(120), Screen(170)}, {Screen(520), Screen(420)}};
  for (const auto& p : want) {
    Press(d, "Down");
    int px = -1, py = -1;
    EXPECT_TRUE(XPointer(d, &px, &py));
    EXPECT_NEAR(px, p[0], 1);
    EXPECT_NEAR(py, p[1], 1);
  }
  Press(d, "Return");
  EXPECT_TRUE(Within(x, 5000, [](const std::vector<uint8_t>& s) { return Near(s, kW / 2, kH / 2, kSecond); }))
      << "Return did not choose the second item";
  mivo.Stop();
  if (::testing::Test::HasFailure()) std::cerr << mivo.Log();
}

}  // namespace
