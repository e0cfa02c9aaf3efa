// Rotation and coordinate-map effects (slots 35 to 37).
#include "blit/effects.h"
#include "fx_support.h"

namespace {

struct RotateFx : FxTest {
  // A 4x4 source with pixel (x, y) = red x + 1, green y + 1, blue 9.
  void Scene(uint32_t bits) {
    Reset();
    Make(1, 12, 12, bits);
    Make(2, 4, 4, bits);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 9));
  }
  static uint32_t Src(int32_t x, int32_t y) { return Rgb(x + 1, y + 1, 9); }
  static Args Rotate(DXGLRect dr, int32_t angle, int32_t px, int32_t py) {
    Args a;
    a.dr = dr;
    a.sr = {0, 0, 4, 4};
    a.prm[1] = angle, a.prm[2] = px, a.prm[3] = py;
    return a;
  }
};

TEST_F(RotateFx, NoAngleDrawsAKeyedBlendAndADoubledOne) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    Args a = Rotate({2, 3, 6, 7}, 0, 2, 2);
    a.key = Src(1, 1);
    EXPECT_EQ(Slot(f.table, 35, 1, 2, a), 1);
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool in = x >= 2 && x < 6 && y >= 3 && y < 7 && !(x == 3 && y == 4);
        ASSERT_EQ(Get(1, x, y), in ? Src(x - 2, y - 3) : 0u) << x << "," << y;
      }
    Fill(1, 0);
    EXPECT_EQ(Slot(f.table, 35, 1, 2, Rotate({0, 0, 8, 4}, 0, 0, 0)), 1);
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(Get(1, x, 2), Src(x / 2, 2)) << x;
    EXPECT_EQ(Get(1, 8, 2), 0u);
  }
}

TEST_F(RotateFx, QuarterTurnAboutTheCentre) {
  Scene(32);
  EXPECT_EQ(Slot(BltTableId::T32, 35, 1, 2, Rotate({4, 4, 8, 8}, 16384, 2, 2)), 1);
  // Clockwise on screen: source (x, y) lands at (3 - y, x) of the quad; the top-left corner at its top right.
  EXPECT_EQ(Get(1, 7, 4), Src(0, 0));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Get(1, 4 + 3 - y, 4 + x), Src(x, y)) << x << "," << y;
}

TEST_F(RotateFx, AnyAngleStaysInsideTheSourceRectangle) {
  Scene(32);
  Make(2, 8, 8);
  Fill(2, Rgb(255, 0, 0));  // a frame of red around the 4x4 rectangle at (2, 2)
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) Put(2, 2 + x, 2 + y, Src(x, y));
  for (int32_t angle = 0; angle < 65536; angle += 1111) {
    Args a = Rotate({2, 2, 10, 10}, angle, 2, 2);
    a.sr = {2, 2, 6, 6};
    EXPECT_EQ(Slot(BltTableId::T32, 35, 1, 2, a), 1);
  }
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_NE(Get(1, x, y), Rgb(255, 0, 0)) << x << "," << y;
}

struct CoordMapFx : FxTest {
  // An axis map in slot n: w x h entries, range and scale lookup entries, all zero.
  static uint8_t* Map(int32_t n, int16_t w, int16_t h, int16_t range, int16_t scale) {
    uint8_t* p = TBLalloc(n, uint32_t((w * h + range + scale) * 4 + 20));
    const int16_t hdr[4] = {w, h, range, scale};
    std::memcpy(p, hdr, 8);
    return p;
  }
  static void Entry(uint8_t* p, int32_t at, int16_t a, int16_t b) {
    std::memcpy(p + 20 + 4 * at, &a, 2);
    std::memcpy(p + 22 + 4 * at, &b, 2);
  }
  void Scene(uint32_t bits) {
    Reset();
    Make(1, 6, 3, bits);
    Make(2, 4, 3, bits);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 9));
  }
};

TEST_F(CoordMapFx, ZeroMapFillsWithTheTopLeftAndOffsetsWrap) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    uint8_t* m = Map(3, 4, 3, 1, 1);
    Args a;
    a.sr = {0, 0, 4, 3};
    a.prm[1] = 3;
    EXPECT_EQ(Slot(f.table, 36, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 3, 2), Rgb(1, 1, 9));
    Entry(m, 4 * 3 + 0, -1, 0);  // the range lookup moves x by -1: the last column
    EXPECT_EQ(Slot(f.table, 36, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(4, 1, 9));
    a.prm[4] = 5;  // -1 + 5 = 4 wraps to the first column... plus one
    EXPECT_EQ(Slot(f.table, 36, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(1, 1, 9));
  }
}

TEST_F(CoordMapFx, TheWalkStartsAtTheClippedRectangle) {
  Scene(32);
  uint8_t* m = Map(3, 4, 3, 4, 1);
  for (int i = 0; i < 12; ++i) Entry(m, i, int16_t(i % 4), 0);  // entry (c, r) = (c, 0): column c
  Args a;
  a.sr = {0, 0, 4, 3};
  a.dr = {1, 0, 0, 0};
  a.prm[1] = 3;
  const DXGLRect clip{3, 0, 6, 3};
  a.dc = &clip;
  EXPECT_EQ(Slot(BltTableId::T32, 36, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 2, 0), 0u);
  // The map's start entry at the first visible pixel, sampling the clipped source rectangle (2..3).
  EXPECT_EQ(Get(1, 3, 0), Rgb(3, 1, 9));
  EXPECT_EQ(Get(1, 4, 1), Rgb(4, 1, 9));
  EXPECT_EQ(Get(1, 5, 1), 0u) << "the destination ends with the source's width";
}

TEST_F(CoordMapFx, TwoMapsIndexTheSecondByTheFirst) {
  Scene(32);
  uint8_t* m1 = Map(3, 6, 3, 1, 1);
  (void)m1;
  uint8_t* m2 = Map(4, 2, 1, 3, 1);
  Entry(m2, 0, 0, 0);
  Entry(m2, 1, 2, 0);  // second map's entry 1: u = 2, column 2
  Args a;
  a.sr = {0, 0, 4, 3};
  a.prm[1] = 3, a.prm[6] = 4;
  a.prm[4] = 1;  // every first-map entry picks column 1 of the second map
  EXPECT_EQ(Slot(BltTableId::T32, 37, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), Rgb(3, 1, 9));
  EXPECT_EQ(Get(1, 3, 2), Rgb(3, 1, 9));
  a.prm[6] = 31;  // an empty slot draws nothing
  Fill(1, 0);
  EXPECT_EQ(Slot(BltTableId::T32, 37, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), 0u);
}

}  // namespace
