// Opening the display, presenting with an offset, and the window/full-screen switch.
#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/window.h"

namespace {

// The headless backend is selected and reset before the window opens, and the display is created
// last because it needs that window. The 0x300 flags give a windowed 800x600 display.
struct PresentTest : ::testing::Test {
  void SetUp() override {
    PLTuseHeadless(1);
    PLTheadlessReset();
    DXGLreset();
    window = PLTwindowOpen("present");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(D3DGLcreate(window, 800, 600, 32, 0x300), 1);
  }
  void TearDown() override {
    DXGLreset();
    PLTwindowClose();
  }
  void* window = nullptr;
  // The surface must exist and (x, y) must lie inside it, since neither pointer is checked. Rows
  // are stepped by pitch, which can be wider than width * 4.
  static uint32_t At(SurfId id, int x, int y) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint32_t v;
    std::memcpy(&v, DXGLlockSurf(id, 1) + y * s->pitch + x * 4, 4);
    return v;
  }
  static void Pattern(SurfId id) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint8_t* p = DXGLlockSurf(id, 1);
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) {
        // Row goes in from bit 10 and column in the low ten bits, so pixels stay distinct up to
        // 1024 columns. Pixel (123, 456) becomes 0x0087207B. Bit 23 keeps even (0, 0) different
        // from black.
        const uint32_t v = 0x00800000u | uint32_t(y) << 10 | uint32_t(x);
        std::memcpy(p + y * s->pitch + x * 4, &v, 4);
      }
  }
  static uint32_t Shown(int x, int y) {
    const auto& f = PLTheadlessLastFrame();
    // Returned when the last frame is not exactly 800x600 at four bytes a pixel. It equals neither
    // black nor a Pattern value, so a frame of the wrong size fails the comparison.
    uint32_t v = 0xDEADBEEF;
    if (f.size() == 800 * 600 * 4) std::memcpy(&v, &f[(y * 800 + x) * 4], 4);
    return v;
  }
};

TEST_F(PresentTest, OpensAt32BitsWithTheFrameSurfaces) {
  EXPECT_EQ(DXGLDisplayFormat.bits, 32u);
  EXPECT_EQ(DXGLFormatDiff, 0);
  for (uint32_t id : {SurfPrimary, SurfFrame, SurfFrameOut}) ASSERT_NE(DXGLgetSurf(id), nullptr) << id;
  EXPECT_EQ(DXGLgetSurf(SurfConvert), nullptr);
  EXPECT_EQ(DXGLgetSurf(SurfFrame)->width, 800);
  EXPECT_GE(DXGLfindMode(800, 600, 32), 0);
  // The two negative values differ: -2 answers a search for an unlisted size, while -1 is the mode
  // index of a windowed display.
  EXPECT_EQ(DXGLfindMode(801, 600, 32), -2);
  EXPECT_EQ(DXGLDisplay.modeIndex, -1);
  // Full screen asking for 24 bits still runs the display at 32: the blitter table is chosen once.
  ASSERT_EQ(D3DGLcreate(window, 800, 600, 24, 0x304), 1);
  EXPECT_EQ(DXGLDisplayFormat.bits, 32u);
  EXPECT_GE(DXGLDisplay.modeIndex, 0);
  // The requested depth is kept here, apart from the depth in use in DXGLDisplayFormat.
  EXPECT_EQ(DXGLDisplay.bits, 24);
  EXPECT_EQ(D3DGLcreate(window, 640, 480, 32, 0x304), DXGLfindMode(640, 480, 32) >= 0 ? 1 : 0);
}

TEST_F(PresentTest, ModeListStopsWhenFull) {
  // The same mode is added again and again, so duplicates count as entries and only a refusal by
  // the full list ends the loop.
  while (DXGLaddMode({1, 1, 60, 32})) {
  }
  EXPECT_EQ(DXGLDisplay.modeCount, DXGLMaxModes);
}

TEST_F(PresentTest, OffsetShiftsTheFrameWithBlackStrips) {
  Pattern(SurfFrame);
  // Shown (x, y) now comes from frame (x - 5, y + 3), which leaves columns 0 to 4 and rows 597 to
  // 599 black.
  ScreenOffset = {5, -3};
  ASSERT_EQ(DXGLpresent(0), 1);
  EXPECT_EQ(Shown(4, 0), 0u);              // strip on the left
  EXPECT_EQ(Shown(5, 0), At(SurfFrame, 0, 3));
  EXPECT_EQ(Shown(799, 596), At(SurfFrame, 794, 599));
  EXPECT_EQ(Shown(10, 597), 0u);           // strip at the bottom
  EXPECT_EQ(Shown(2, 598), 0u);            // the corner
  // The opposite signs put the strips at the right (columns 798 and 799) and at the top (rows 0 to
  // 3).
  ScreenOffset = {-2, 4};
  ASSERT_EQ(DXGLpresent(0), 1);
  EXPECT_EQ(Shown(0, 4), At(SurfFrame, 2, 0));
  EXPECT_EQ(Shown(798, 4), 0u);
  EXPECT_EQ(Shown(100, 3), 0u);
}

TEST_F(PresentTest, OffsetsBeyondTheFrameShowBlack) {
  Pattern(SurfFrame);
  // Each offset moves the frame by at least its full size on one axis. INT32_MIN is included
  // because its negation does not fit in 32 bits.
  for (DXGLOffset o : {DXGLOffset{1000, 0}, DXGLOffset{-900, 700}, DXGLOffset{0, -100000}, DXGLOffset{INT32_MIN, INT32_MAX}}) {
    ScreenOffset = o;
    ASSERT_EQ(DXGLpresent(0), 1);
    for (int y : {0, 299, 599})
      for (int x : {0, 400, 799}) EXPECT_EQ(Shown(x, y), 0u) << o.x << "," << o.y;
  }
}

TEST_F(PresentTest, NoDrawKeepsTheLastImage) {
  Pattern(SurfFrameOut);
  ASSERT_EQ(DXGLpresent(1), 1);
  const uint32_t before = Shown(7, 9);
  EXPECT_EQ(before, At(SurfFrameOut, 7, 9));
  // The source turns white after the first present, so a present that ignored NoDrawFlag would
  // change the shown pixel.
  DXGLfillRect(SurfFrameOut, nullptr, 0x00FFFFFF);
  NoDrawFlag = 1;
  const int count = PLTheadlessPresentCount();
  EXPECT_EQ(DXGLpresent(1), 0);
  EXPECT_EQ(Shown(7, 9), before);
  EXPECT_EQ(PLTheadlessPresentCount(), count);
  // Cleared first, so the 0 below comes from the closed display and not from the flag.
  NoDrawFlag = 0;
  DXGLrelease();
  EXPECT_EQ(DXGLpresent(0), 0);  // nothing to present on a closed display
}

TEST_F(PresentTest, SwitchKeepsScriptSurfacesAndTheFrame) {
  ASSERT_EQ(DXGLcreateSurf(5, 31, 7, 0x800), 1);
  Pattern(5);
  Pattern(SurfFrame);
  Pattern(SurfFrameOut);
  SurfFrameRect list[] = {{1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}};
  ASSERT_EQ(DXGLsetCellTable(5, list, 1), 1);
  // The log stores the surface number plus one, so 6 stands for surface 5.
  SurfRebuildLog.surf[0] = 5 + 1;
  SurfRebuildLog.count[0] = 2;
  // Releasing a surface normally empties its log. The flag is up during this switch, and the count
  // of 2 must survive it.
  SurfReloadFlag = 1;
  ASSERT_EQ(D3DGLreset(window, 800, 600, 32, 0x304), 1);
  SurfReloadFlag = 0;
  EXPECT_TRUE(DXGLDisplay.flags & DXGLFullScreen);
  const DXGLSurf* s = DXGLgetSurf(5);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->surface, nullptr);
  EXPECT_EQ(s->width, 31);
  EXPECT_EQ(s->caps, 0x800u);
  ASSERT_NE(s->frames, nullptr);
  EXPECT_EQ(s->frames[0].oy, 6);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 31; ++x) ASSERT_EQ(At(5, x, y), 0x00800000u | uint32_t(y) << 10 | uint32_t(x));
  EXPECT_EQ(At(SurfFrame, 123, 456), 0x00800000u | 456u << 10 | 123u);
  EXPECT_EQ(At(SurfFrameOut, 123, 456), 0u);  // made new
  EXPECT_EQ(SurfRebuildLog.count[0], 2u);     // the switch leaves the log alone
  // Going back to a window recreates the display a second time, now with the flag down. The last
  // pixel of the 31x7 surface must survive both switches.
  ASSERT_EQ(D3DGLreset(window, 800, 600, 32, 0x300), 1);
  EXPECT_EQ(At(5, 30, 6), 0x00800000u | 6u << 10 | 30u);
}

}  // namespace
