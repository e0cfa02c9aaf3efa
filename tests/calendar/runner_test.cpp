// The event map in the whole engine: a game builds the screen, the player moves the mouse onto a place of
// the hit map and clicks, and the game reads the selected event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/input.h"
#include "script/regs.h"
#include "support/bmp_writer.h"
#include "support/runner.h"

namespace {

// The part before Loop runs once; after that each pass draws the map, reads the selection into
// registers 21 to 25 and waits. A later pass overwrites those registers, so a hit (register 23 not
// negative) is copied to 30 to 34, where it outlasts the click until the test reads it. Register
// 30 starts at -1 to tell "never selected" from a real result.
const char* const kScript =
    ":Start\n"
    "EvtCtrl 0\n"
    "EvtCtrl 1, 0, \"none\"\n"
    "EvtCtrl 1, 1, \"fair\"\n"
    "EvtCtrl 3, 1, \"park\", 100, 400, 10, 100, 350, 0, 16, 4, 1, -1, 1, -1\n"
    "EvtCtrl 3, 2, \"shop\", 300, 400, 20, 320, 340, 0, 1, -1, 1, 128, 1, -1\n"
    "EvtCtrl 4, \"none\", 1000, -1, 2, 0, 0, 0, -1, 0, 0, 0, 10, 0, 0, 0\n"
    "EvtCtrl 4, \"a\", 1001, -1, 2, 0, 1, 1, -1, 0, 0, 0, 10, 0, 0, 0\n"
    "EvtCtrl 4, \"b\", 1002, -1, 2, 0, 2, 1, -1, 0, 0, 0, 10, 0, 0, 0\n"
    "EvtCtrl 0x18, 2, 1\n"
    "EvtCtrl 0x18, 2, 2\n"
    "LoadPic 500, \"sheet\", 0\n"
    "LoadPic 501, \"alpha\", 0\n"
    "LoadPic 502, \"base\", 0\n"
    "LoadPic 503, \"hitmap\", 0\n"
    "CellTSet 500, \"Frames\"\n"
    "EvtCtrl 0xF0\n"
    "@[10] = 0x2010000;\n"  // markers up, position marker shown
    "@[20] = 0x100;\n"      // pointing selects
    "@[30] = -1;\n"
    ":Loop\n"
    "EvtCtrl 0xF1, 10, 0, 0, 0, -1\n"
    "EvtCtrl 0xF2, 20, 21, 22, 23, 24, 25\n"
    "If2 @[23] >= 0\n"
    "@[30] = @[21];\n"
    "@[31] = @[22];\n"
    "@[32] = @[23];\n"
    "@[33] = @[24];\n"
    "@[34] = @[25];\n"
    "EndIf\n"
    "Wait 1\n"
    "Jump \"Loop\"\n"
    ":Frames\n"
    "CellI 0, 0, 16, 30, 8, 30\n"
    "CellI 0, 0, 0, 0, 0, 0\n";

// Red, green and blue differ within each colour, so a swap of red and blue fails the pixel checks.
constexpr uint32_t kBase = 0x204060, kPosition = 0xC08040;

void writePicture(const std::string& dir, const std::string& name, int32_t w, int32_t h,
                  const std::function<uint32_t(int, int)>& pixel) {
  const std::vector<uint8_t> bmp = mivo_test::WriteBmp(w, h, 24, pixel);
  std::filesystem::create_directories(dir + "/Graph");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // engine can open it.
  std::ofstream(dir + "/Graph/" + name + ".bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
}

std::string mapGame() {
  const std::string dir = MivoTempGame(kScript);
  writePicture(dir, "sheet", 32, 32, [](int, int) { return 0xFFFFFFu; });
  writePicture(dir, "alpha", 32, 32, [](int, int) { return 0xFFFFFFu; });
  writePicture(dir, "base", 800, 600, [](int, int) { return kBase; });
  // The park's colour (red 0x40) in a square away from the markers; black elsewhere.
  writePicture(dir, "hitmap", 800, 600, [](int x, int y) {
    return x >= 100 && x < 200 && y >= 100 && y < 200 ? 0x400000u : 0u;
  });
  // The script never loads these by name. Their 20 by 10 size fixes which pixels the test may
  // expect to be covered.
  for (const char* name : {"mppos999", "mppos001", "mppos002"})
    writePicture(dir, name, 20, 10, [](int, int) { return kPosition; });
  return dir;
}

// Takes a frame 800 pixels wide with four bytes per pixel, blue first, and drops the fourth byte
// to give 0xRRGGBB. Pixel (700, 50) starts at byte (50 * 800 + 700) * 4 = 162800. Nothing is range
// checked here.
uint32_t pixelAt(const std::vector<uint8_t>& frame, int x, int y) {
  const uint8_t* p = frame.data() + (size_t(y) * 800 + size_t(x)) * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(EvtMapRunner, PointingAtAPlaceAndClickingSelectsItsEvent) {
  static const PLTScriptedInput input[] = {
      {4, PLT_IN_MOVE, 150, 150, 0},
      {10, PLT_IN_BUTTON_DOWN, PLT_MOUSE_LEFT, 0, 0},
      {12, PLT_IN_BUTTON_UP, PLT_MOUSE_LEFT, 0, 0},
  };
  PLTinputScript(input, 3);
  MivoRunOptions o;
  o.ticks = 20;
  o.beforeTick = [](int tick) { PLTinputScriptAdvance(static_cast<uint32_t>(tick)); };
  const MivoRun run = MivoRunHeadless(mapGame(), o);
  // The input script outlives the run, so it is removed here; otherwise a later test could receive
  // this click.
  PLTinputScript(nullptr, 0);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_EQ(run.ticks, 20);
  // Event marker 0 (item 4), definition 1, at the park.
  EXPECT_EQ((std::vector<int32_t>(RegArea + 30, RegArea + 35)), (std::vector<int32_t>{0x2100, 1, 4, 100, 400}));
  // This must stop the test on failure, because pixelAt indexes the frame unchecked.
  ASSERT_EQ(run.lastFrame.size(), 800u * 600u * 4u);
  EXPECT_EQ(pixelAt(run.lastFrame, 700, 50), kBase);
  // The position marker came to rest at the park's (x2, y2), centred there.
  EXPECT_EQ(pixelAt(run.lastFrame, 100, 350), kPosition);
  // Ten rows centred on 350 span about 345 to 355, so row 340 lies just above the marker.
  EXPECT_EQ(pixelAt(run.lastFrame, 100, 340), kBase);
}

TEST(EvtMapRunner, WithoutAClickNothingIsSelected) {
  MivoRunOptions o;
  o.ticks = 12;
  MivoRunHeadless(mapGame(), o);
  // Still the script's starting value, so the copying branch never ran.
  EXPECT_EQ(RegArea[30], -1);
}

}  // namespace
