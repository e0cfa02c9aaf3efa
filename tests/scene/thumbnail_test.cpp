// Screen thumbnails (sampling, averaging, clipping, ScrSnap) and the tone-curve colour filter (curves,
// modes, strength, the area, the rebuild log and ColFilter).
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "chip_fixture.h"

namespace {
// Fixture that adds pixel access to ChipTest. Thumbnails are packed rows of 3 bytes without
// padding, while surfaces are addressed through their pitch, so the two need separate helpers.
class Thumbnail : public ChipTest {
 protected:
  // The 3 bytes (blue, green, red) of a thumbnail pixel as 0x00RRGGBB.
  static uint32_t thumbPixel(const uint8_t* buf, int32_t w, int32_t x, int32_t y) {
    const uint8_t* p = buf + (size_t(y) * w + x) * 3;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
  static void setPixel(uint32_t id, int32_t x, int32_t y, uint32_t colour) { fill(id, x, y, x + 1, y + 1, colour); }
  // The offset steps 4 bytes a pixel, so this and setFourthByte suit 32-bit surfaces; on a 24-bit
  // one, x = 0 would hit the blue byte of pixel 1.
  static uint8_t fourthByte(uint32_t id, int32_t x, int32_t y) {
    const DXGLSurf* s = DXGLgetSurf(id);
    return DXGLlockSurf(id, 1)[y * s->pitch + x * 4 + 3];
  }
  static void setFourthByte(uint32_t id, int32_t x, int32_t y, uint8_t v) {
    const DXGLSurf* s = DXGLgetSurf(id);
    DXGLlockSurf(id, 1)[y * s->pitch + x * 4 + 3] = v;
  }
};

TEST_F(Thumbnail, SamplesAreSpreadOverTheAreaAndAveraged) {
  surface(10, 800, 600, 0);
  // Three samples across 800: 266 apart, the remainder of 2 adding one pixel at the first step.
  setPixel(10, 0, 0, 0x112233);
  // Plain truncation of 800 / 3 would sample column 266, still black here, so finding this colour
  // proves where the extra pixel goes.
  setPixel(10, 267, 0, 0x445566);
  setPixel(10, 533, 0, 0x778899);
  uint8_t buf[9] = {};
  ASSERT_EQ(IMGshrinkThumb(buf, 10, 3, 1, 1, 1), 1);
  EXPECT_EQ(thumbPixel(buf, 3, 0, 0), 0x112233u);
  EXPECT_EQ(thumbPixel(buf, 3, 1, 0), 0x445566u);
  EXPECT_EQ(thumbPixel(buf, 3, 2, 0), 0x778899u);

  // Two by two samples into one pixel: columns 0 and 400, rows 0 and 300.
  setPixel(10, 400, 0, 0x305070);
  setPixel(10, 0, 300, 0x204060);
  setPixel(10, 400, 300, 0x000000);
  setPixel(10, 0, 0, 0x102030);
  uint8_t one[3] = {};
  ASSERT_EQ(IMGshrinkThumb(one, 10, 1, 1, 2, 2), 1);
  // Blue adds up to 0x30 + 0x70 + 0x60 + 0 = 0x100, more than a byte holds, and still gives 0x40,
  // so the sums must be wider than a channel.
  EXPECT_EQ(thumbPixel(one, 1, 0, 0), 0x182C40u);  // red (0x10 + 0x30 + 0x20 + 0) / 4, ...
}

TEST_F(Thumbnail, AFullFrameShrinksToTheSaveThumbnail) {
  surface(10, 800, 600, 0x0000FF);
  fill(10, 400, 0, 800, 300, 0x00FF00);
  fill(10, 0, 300, 400, 600, 0xFF0000);
  fill(10, 400, 300, 800, 600, 0x808080);
  ASSERT_EQ(IMGshrinkThumb(ThumbBufA, 10, THUMB_W, THUMB_H, 2, 2), 1);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 0, 0), 0x0000FFu);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 111, 0), 0x00FF00u);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 0, 83), 0xFF0000u);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 111, 83), 0x808080u);
  // The quadrant edges fall between thumbnail pixels: of 112 by 84, column 56 starts at 56 * 800 /
  // 112 = 400 and row 42 at 42 * 600 / 84 = 300. These two neighbours must each show one unmixed
  // colour.
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 55, 41), 0x0000FFu);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 56, 42), 0x808080u);
}

TEST_F(Thumbnail, ShrinkRefusesBadArgumentsWithoutTouchingTheBuffer) {
  surface(10, 800, 600, 0x123456);
  surface(11, 800, 600, 0x123456);
  DXGLreleaseSurf(11);
  struct Case {
    bool buffer;
    int32_t surface, w, h, fx, fy;
  } cases[] = {
      {false, 10, 4, 4, 1, 1}, {true, 10, 0, 4, 1, 1},  {true, 10, 800, 4, 1, 1}, {true, 10, 4, 0, 1, 1},
      {true, 10, 4, 4, 0, 1},  {true, 10, 4, 4, 1, 0},  {true, -1, 4, 4, 1, 1},   {true, 11, 4, 4, 1, 1},
      {true, 12, 4, 4, 1, 1},  {true, 10, 4, 4, 1, -3}, {true, 10, 4, 4, 100000, 1},
  };
  for (const Case& t : cases) {
    // 48 bytes hold the 4 by 4 pixels that most cases ask for. The 0xEE fill shows up a refused
    // call that wrote before it checked.
    std::array<uint8_t, 48> buf;
    buf.fill(0xEE);
    EXPECT_EQ(IMGshrinkThumb(t.buffer ? buf.data() : nullptr, t.surface, t.w, t.h, t.fx, t.fy), 0)
        << t.surface << " " << t.w << "x" << t.h << " " << t.fx << "x" << t.fy;
    for (const uint8_t b : buf) ASSERT_EQ(b, 0xEE);
  }
  // The width limit is tested from both sides: 800 is refused above, 799 is taken.
  uint8_t big[799 * 3];
  EXPECT_EQ(IMGshrinkThumb(big, 10, 799, 1, 1, 1), 1);
  EXPECT_EQ(thumbPixel(big, 799, 798, 0), 0x123456u);
}

TEST_F(Thumbnail, ASmallSurfaceReadsBlackBeyondItsEdges) {
  surface(10, 100, 50, 0x404040);
  uint8_t one[3] = {};
  // Samples are spaced over an 800 by 600 frame whatever the surface's size, so column 400 lies
  // outside these 100 columns and counts as black: (0x40 + 0) / 2 = 0x20.
  ASSERT_EQ(IMGshrinkThumb(one, 10, 1, 1, 2, 1), 1);  // columns 0 and 400
  EXPECT_EQ(thumbPixel(one, 1, 0, 0), 0x202020u);
  uint8_t thumb[THUMB_BYTES];
  ASSERT_EQ(IMGshrinkThumb(thumb, 10, THUMB_W, THUMB_H, 2, 2), 1);
  EXPECT_EQ(thumbPixel(thumb, THUMB_W, 0, 0), 0x404040u);
  EXPECT_EQ(thumbPixel(thumb, THUMB_W, 111, 83), 0u);
}

TEST_F(Thumbnail, DrawingClipsToTheSurfaceAndKeepsTheFourthByte) {
  std::vector<uint8_t> buf(static_cast<size_t>(THUMB_BYTES));
  for (size_t i = 0; i < buf.size(); i += 3) {
    buf[i] = 0x11;
    buf[i + 1] = 0x22;
    buf[i + 2] = 0x33;
  }
  // The 112 by 84 thumbnail is cut at the surface's edges: from x = -100 its last column lands on
  // -100 + 111 = 11, and from x = 750 it would reach 861 but stops at 799.
  struct Case {
    int32_t x, y;
    int32_t firstX, lastX, firstY, lastY;  // the written area, inclusive
  } cases[] = {
      {750, 10, 750, 799, 10, 93}, {-100, -50, 0, 11, 0, 33}, {0, 560, 0, 111, 560, 599}, {10, 10, 10, 121, 10, 93},
  };
  for (const Case& t : cases) {
    surface(10, 800, 600, 0x000000);
    setFourthByte(10, t.firstX, t.firstY, 0x5A);
    ASSERT_EQ(IMGdrawThumb(10, t.x, t.y, buf.data(), THUMB_W, THUMB_H), 1);
    EXPECT_EQ(pixel(10, t.firstX, t.firstY), 0x332211u) << t.x;
    EXPECT_EQ(pixel(10, t.lastX, t.lastY), 0x332211u) << t.x;
    EXPECT_EQ(fourthByte(10, t.firstX, t.firstY), 0x5A);
    if (t.firstX > 0) {
      EXPECT_EQ(pixel(10, t.firstX - 1, t.firstY), 0u) << t.x;
    }
    if (t.lastX < 799) {
      EXPECT_EQ(pixel(10, t.lastX + 1, t.firstY), 0u) << t.x;
    }
    if (t.lastY < 599) {
      EXPECT_EQ(pixel(10, t.firstX, t.lastY + 1), 0u) << t.x;
    }
    DXGLreleaseSurf(10);
  }
  EXPECT_EQ(IMGdrawThumb(10, 0, 0, buf.data(), THUMB_W, THUMB_H), 0);  // released
  surface(10, 8, 8, 0);
  EXPECT_EQ(IMGdrawThumb(10, 0, 0, nullptr, THUMB_W, THUMB_H), 0);
  EXPECT_EQ(IMGdrawThumb(-1, 0, 0, buf.data(), THUMB_W, THUMB_H), 0);
  // A position wholly off the surface counts as success. At INT32_MAX, adding the thumbnail's size
  // to the position would overflow 32 bits.
  EXPECT_EQ(IMGdrawThumb(10, INT32_MAX, INT32_MAX, buf.data(), THUMB_W, THUMB_H), 1);
}

TEST_F(Thumbnail, ScrSnapTakesAndShowsTheTwoThumbnails) {
  static std::vector<uint8_t> copied;
  copied.clear();
  IMGHook.toSnapshot = [](const uint8_t* t) { copied.assign(t, t + THUMB_BYTES); };
  surface(10, 800, 600, 0x0000C0);
  surface(11, 800, 600, 0x00C000);
  surface(12, 800, 600, 0x000000);
  // The first argument chooses the action: 0 stores SnapFlag, 16 and 17 shrink a surface into
  // ThumbBufA and ThumbBufB, 32 and 33 draw those buffers at a position, and 5 draws nothing.
  run("ScrSnap 0, 309\n");
  EXPECT_EQ(SnapFlag, 309u);
  run("ScrSnap 16, 10\nScrSnap 17, 11\n");
  ASSERT_EQ(copied.size(), size_t(THUMB_BYTES));
  // Action 17 ran after 16, yet the hook's copy still equals ThumbBufA, so filling ThumbBufB must
  // not replace what the hook received.
  EXPECT_EQ(std::memcmp(copied.data(), ThumbBufA, THUMB_BYTES), 0);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 5, 5), 0x0000C0u);
  EXPECT_EQ(thumbPixel(ThumbBufB, THUMB_W, 5, 5), 0x00C000u);
  // The reduced frame shows in the corner.
  run("ScrSnap 32, 12, 10, 10\n");
  EXPECT_EQ(pixel(12, 9, 9), 0u);
  EXPECT_EQ(pixel(12, 10, 10), 0x0000C0u);
  EXPECT_EQ(pixel(12, 121, 93), 0x0000C0u);
  EXPECT_EQ(pixel(12, 122, 94), 0u);
  run("ScrSnap 33, 12, 700, 500\nScrSnap 5, 12, 0, 0\n");
  EXPECT_EQ(pixel(12, 700, 500), 0x00C000u);
  EXPECT_EQ(pixel(12, 0, 0), 0u);
  IMGHook = IMGHooks{};
}

// ---- colour filter

TEST(ColourCurve, GroupsArePiecewiseLinear) {
  // A group is {p, value at 0, value at p, value at 255}, joined by two straight lines. With {128,
  // 0, 64, 255}, 64 gives 64 * 64 / 128 = 32 and 192 gives 64 + 64 * 191 / 127 = 160. With p = 0
  // the value 0 already falls on the second line, so nothing is divided by p. p may lie outside
  // 0..255: for p = -5, 0 gives 100 + 5 * 100 / 260 = 101.
  struct Case {
    int32_t group[4];
    int32_t v, out;
  } cases[] = {
      {{255, 0, 255, 255}, 77, 77},   {{128, 0, 64, 255}, 64, 32},   {{128, 0, 64, 255}, 128, 64},
      {{128, 0, 64, 255}, 192, 160},  {{128, 0, 64, 255}, 255, 255}, {{0, 9, 100, 200}, 0, 100},
      {{0, 9, 100, 200}, 255, 200},   {{-5, 9, 100, 200}, 0, 101},    {{128, 255, 0, 0}, 64, 128},
      {{300, 0, 300, 0}, 255, 255},   {{1, 50, 60, 255}, 1, 60},
  };
  // Division truncates toward zero: {128, 255, 0, 0} at 64 is 255 - 127.5, where the 127.5 is cut
  // to 127 and leaves 128.
  for (const Case& t : cases) EXPECT_EQ(IMGcurve(t.group, t.v), t.out) << t.group[0] << " at " << t.v;
}

class ColFilter : public Thumbnail {};

TEST_F(ColFilter, GreyAtFullStrengthAveragesAndAtZeroKeeps) {
  struct Case {
    int32_t strength;
    uint32_t out;
  } cases[] = {{255, 0x606060}, {0, 0x906030}, {128, 0x776048}};
  // Strength weighs the filtered value against the old one in a single division by 255. At 128,
  // red is (0x90 * 127 + 0x60 * 128) / 255 = 119 = 0x77, while green already equals the average
  // and stays.
  for (const Case& t : cases) {
    surface(10, 4, 4, 0x906030);  // average (0x30 + 0x60 + 0x90) / 3 = 0x60
    run("ColFilter 10, 10, " + std::to_string(t.strength) + ", 1\n");
    EXPECT_EQ(pixel(10, 2, 3), t.out) << t.strength;
    DXGLreleaseSurf(10);
  }
}

TEST_F(ColFilter, SepiaGivesRedAboveGreenAboveBlue) {
  surface(10, 4, 4, 0x808080);
  surface(11, 4, 4, 0);
  run("ColFilter 11, 10, 255, 17\n");
  EXPECT_EQ(pixel(11, 0, 0), 0x80695Au);  // red 128, green 105, blue 90
  EXPECT_EQ(pixel(10, 0, 0), 0x808080u);  // the source stays
}

TEST_F(ColFilter, ChannelModeMapsBlueByGroupZeroAndLuminanceMapsRed) {
  // Group 0 inverts, group 1 is the identity, group 2 is all 200.
  const std::string curve = "255, 255, 0, 0, 255, 0, 255, 255, 255, 200, 200, 200";
  // Channel mode sends blue, green and red through groups 0, 1 and 2. Luminance mode sends the
  // average through the same groups for red, green and blue, so the order turns round: mode 0
  // gives blue 255 - 0x30 = 0xCF, mode 33 gives red 255 - 0x20 = 0xDF.
  struct Case {
    int32_t mode;
    uint32_t out;
  } cases[] = {
      {0, 0xC820CF},   // blue 0x30 inverted, green kept, red 200
      {16, 0xC820CF},  // only the low four bits choose
      {33, 0xDF20C8},  // luminance 0x20: red inverted, green kept, blue 200
      {5, 0x102030},   // no such mode: nothing changes
  };
  for (const Case& t : cases) {
    surface(10, 4, 4, 0x102030);
    surface(11, 4, 4, 0x102030);
    run("ColFilter 11, 10, 255, " + std::to_string(t.mode) + ", " + curve + "\n");
    EXPECT_EQ(pixel(11, 1, 1), t.out) << t.mode;
    DXGLreleaseSurf(10);
    DXGLreleaseSurf(11);
  }
}

TEST_F(ColFilter, TheAreaIsTheSmallerSurfaceAndTheFourthByteStays) {
  surface(10, 8, 4, 0xFFFFFF);
  surface(11, 4, 8, 0x123456);
  setFourthByte(11, 1, 1, 0x77);
  const int32_t invert[12] = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
  // The 8 by 4 source and the 4 by 8 target share 4 by 4 pixels, so 3, 3 is the last one written
  // and row 4 the first left alone.
  EXPECT_EQ(IMGcolFilter(11, 10, 255, 0, invert), 1);
  EXPECT_EQ(pixel(11, 3, 3), 0x000000u);   // white inverted
  EXPECT_EQ(pixel(11, 3, 4), 0x123456u);   // outside the source: untouched
  EXPECT_EQ(fourthByte(11, 1, 1), 0x77);
  surface(12, 4, 4, 0x102030);
  EXPECT_EQ(IMGcolFilter(11, 12, 255, 0, invert), 1);
  EXPECT_EQ(pixel(11, 0, 0), 0xEFDFCFu);
  EXPECT_EQ(IMGcolFilter(13, 12, 255, 0, invert), 0);
  EXPECT_EQ(IMGcolFilter(11, 13, 255, 0, invert), 0);
  EXPECT_EQ(IMGcolFilter(-1, 12, 255, 0, invert), 0);
}

TEST_F(ColFilter, ThreeByteSurfacesWorkAndTwoByteOnesAreRefused) {
  struct Depth {
    uint32_t bits;
    int32_t id;
  };
  for (const Depth d : {Depth{24, 20}, Depth{16, 21}}) {
    DXGLDisplayFormat.bits = d.bits;
    // The depth counts at creation, so it is switched for this call and put back before the
    // ASSERT, which could otherwise leave the test with the wrong depth set.
    const int made = DXGLcreateSurf(uint32_t(d.id), 800, 600, 0);
    DXGLDisplayFormat.bits = 32;
    ASSERT_EQ(made, 1);
    DXGLfillRect(uint32_t(d.id), nullptr, d.bits == 24 ? 0x102030u : 0x1234u);
  }
  ASSERT_EQ(DXGLgetSurf(20)->bytesPerPixel, 3);
  surface(22, 800, 600, 0);
  const int32_t invert[12] = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
  EXPECT_EQ(IMGcolFilter(22, 20, 255, 0, invert), 1);
  EXPECT_EQ(pixel(22, 799, 599), 0xEFDFCFu);
  // Inverting the inverted picture returns to 0x102030, which checks three-byte pixels as the
  // target too.
  EXPECT_EQ(IMGcolFilter(20, 22, 255, 0, invert), 1);
  EXPECT_EQ(pixel(20, 5, 5), 0x102030u);
  EXPECT_EQ(IMGshrinkThumb(ThumbBufA, 20, THUMB_W, THUMB_H, 2, 2), 1);
  EXPECT_EQ(thumbPixel(ThumbBufA, THUMB_W, 111, 83), 0x102030u);
  EXPECT_EQ(IMGdrawThumb(20, 700, 0, ThumbBufB, THUMB_W, THUMB_H), 1);
  EXPECT_EQ(pixel(20, 799, 0), 0u);
  EXPECT_EQ(pixel(20, 699, 0), 0x102030u);

  EXPECT_EQ(IMGcolFilter(22, 21, 255, 0, invert), 0);
  EXPECT_EQ(IMGcolFilter(21, 22, 255, 0, invert), 0);
  EXPECT_EQ(IMGshrinkThumb(ThumbBufA, 21, THUMB_W, THUMB_H, 2, 2), 0);
  EXPECT_EQ(IMGdrawThumb(21, 0, 0, ThumbBufA, THUMB_W, THUMB_H), 0);
}

TEST_F(ColFilter, AFilterOfARegisteredSurfaceOntoItselfIsLogged) {
  surface(10, 4, 4, 0x102030);
  surface(11, 4, 4, 0x102030);
  // surf holds the surface id plus one, and its index picks the entries of count, fileId and op
  // that a logged filter uses.
  SurfRebuildLog.surf[3] = 10 + 1;
  SurfRebuildLog.surf[4] = 11 + 1;
  run("ColFilter 10, 10, 200, 17\n");
  ASSERT_EQ(SurfRebuildLog.count[3], 1u);
  EXPECT_EQ(SurfRebuildLog.fileId[3][0], -1);
  const SurfRebuildOp& op = SurfRebuildLog.op[3][0];
  EXPECT_EQ(op.w[0], 0u);
  EXPECT_EQ(op.w[1], 0u);
  // The low byte is the strength and the mode sits above it. Mode 17 is stored as 1 because its
  // curves are written out in full in w[3] to w[5].
  EXPECT_EQ(op.w[2], 1u * 256 + 200);  // grey and sepia are recorded as the luminance mode
  EXPECT_EQ(op.w[3], 0xFFFF00FFu);     // {255, 0, 255, 255}: p in the low byte
  EXPECT_EQ(op.w[4], 0xFF690080u);     // {128, 0, 105, 255}
  EXPECT_EQ(op.w[5], 0xFF5A0080u);     // {128, 0, 90, 255}

  run("ColFilter 11, 10, 255, 1\n");  // onto another surface: not a rebuild step
  EXPECT_EQ(SurfRebuildLog.count[4], 0u);
  SurfReloadFlag = 1;  // a rebuild replaying its own steps
  run("ColFilter 10, 10, 255, 1\n");
  EXPECT_EQ(SurfRebuildLog.count[3], 1u);
  SurfReloadFlag = 0;
  // One entry is there already, so three of these five fit and the last two are dropped.
  for (int i = 0; i < 5; ++i) run("ColFilter 10, 10, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\n");
  EXPECT_EQ(SurfRebuildLog.count[3], 4u);  // the log has room for four
  EXPECT_EQ(SurfRebuildLog.op[3][1].w[2], 9u);
  EXPECT_EQ(SurfRebuildLog.op[3][1].w[3], 0x04030201u);
  EXPECT_EQ(SurfRebuildLog.op[3][1].w[5], 0x0C0B0A09u);
}

TEST_F(ColFilter, NothingHappensWhileTheReplayTaskRuns) {
  surface(10, 4, 4, 0x102030);
  EngineMode |= ENG_REPLAY;
  // With ENG_REPLAY set and ReplayTask on the main task's cell, the commands have no effect; a
  // taken thumbnail would have put blue 0x30 into ThumbBufB[0].
  ReplayTask = CellTable[SCR_MAIN_TASK];
  run("ColFilter 10, 10, 255, 1\nScrSnap 0, 5\nScrSnap 17, 10\n");
  EXPECT_EQ(pixel(10, 0, 0), 0x102030u);
  EXPECT_EQ(SnapFlag, 0u);
  EXPECT_EQ(ThumbBufB[0], 0);
  EngineMode = 0;
  ReplayTask = nullptr;
}
}  // namespace
