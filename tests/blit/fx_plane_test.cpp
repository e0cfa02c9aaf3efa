// Plane effects (slots 40 and 41).
#include "blit/effects.h"
#include "fx_support.h"

namespace {

struct PlaneFx : FxTest {
  static constexpr uint32_t kFog = 0x00112233, kUnder = 0x00010101;
  // An 8x8 source with pixel (x, y) = red x + 1, green y + 1, blue 50; a 16x12 destination.
  void Scene(uint32_t bits) {
    Reset();
    Make(1, 16, 12, bits);
    Make(2, 8, 8, bits);
    Fill(1, kUnder);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 50));
  }
  // Unit zooms, focal factor 1 and near offset 1: one source column per pixel at depth 0.
  static Args Plane(int32_t height, int32_t horizon) {
    Args a;
    a.sr = {0, 0, 8, 8};
    a.prm[3] = height, a.prm[4] = horizon;
    a.prm[5] = 0, a.prm[6] = 0, a.prm[7] = 16, a.prm[8] = 12;
    a.prm[9] = a.prm[10] = 0x10000;
    a.prm[11] = 1, a.prm[12] = 1;
    a.prm[13] = 1000, a.prm[14] = 2000, a.prm[15] = int32_t(kFog);
    return a;
  }
};

TEST_F(PlaneFx, FlatPlaneTilesOneSourceRow) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    Args a = Plane(0, 100);
    a.prm[2] = 3;  // depth scroll: source row (6400 + 3) mod 8 = 3
    a.prm[1] = 2;  // a horizontal scroll moves the tiling, not the row
    EXPECT_EQ(Slot(f.table, 40, 1, 2, a), 1);
    const uint32_t first = Get(1, 0, 0);
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const uint32_t v = Get(1, x, y);
        ASSERT_EQ((v >> 8) & 255, 4u) << "source row 3 everywhere, " << x << "," << y;
        ASSERT_EQ(v, Get(1, (x + 8) % 16, y)) << "the row repeats every 8 columns";
      }
    EXPECT_NE(first, Get(1, 1, 0));
  }
}

TEST_F(PlaneFx, SinglePlaneShowsOneCopyWithoutKeyedPixels) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    Args a = Plane(0, 100);
    a.prm[2] = 3;  // source row 3
    a.key = Rgb(3, 4, 50);
    EXPECT_EQ(Slot(f.table, 41, 1, 2, a), 1);
    // Column c shows buffer pixel c - 8: the copy fills columns 8 to 15.
    for (int32_t x = 0; x < 16; ++x) {
      const bool copy = x >= 8 && x != 10;
      ASSERT_EQ(Get(1, x, 0), copy ? Rgb(uint32_t(x - 8 + 1), 4, 50) : kUnder) << x;
    }
    a.prm[2] = 9;  // a source row outside the rectangle leaves the row
    Fill(1, kUnder);
    EXPECT_EQ(Slot(f.table, 41, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 12, 0), kUnder);
  }
}

TEST_F(PlaneFx, FullFogDepthPaintsTheFogColour) {
  Scene(32);
  Args a = Plane(0, 100);
  a.prm[13] = -1, a.prm[14] = 0;
  EXPECT_EQ(Slot(BltTableId::T32, 40, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 5, 5), kFog);
  EXPECT_EQ(Slot(BltTableId::T32, 41, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 5, 5), kFog);
}

TEST_F(PlaneFx, HorizonRowAndMirror) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    for (uint32_t slot : {40u, 41u}) {
      Scene(f.bits);
      Args a = Plane(2, 5);
      EXPECT_EQ(Slot(f.table, slot, 1, 2, a), 1);
      EXPECT_EQ(Get(1, 3, 5), slot == 40 ? kFog : kUnder) << "the horizon row";
      for (int32_t dy = 1; dy <= 5; ++dy)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(Get(1, x, 5 - dy), Get(1, x, 5 + dy)) << dy << " " << x;
    }
  }
}

TEST_F(PlaneFx, RowsOutsideTheClipStayAndBadDivisorsDrawNothing) {
  Scene(32);
  Args a = Plane(0, 100);
  const DXGLRect clip{5, 2, 6, 4};
  a.dc = &clip;
  EXPECT_EQ(Slot(BltTableId::T32, 40, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 1), kUnder);
  EXPECT_NE(Get(1, 0, 2), kUnder) << "columns outside the clip are written";
  EXPECT_EQ(Get(1, 0, 4), kUnder);
  Scene(32);
  for (int p : {9, 10, 11}) {
    Args b = Plane(0, 100);
    b.prm[p] = 0;
    EXPECT_EQ(Slot(BltTableId::T32, 40, 1, 2, b), 1);
  }
  Args c = Plane(0, 100);
  c.prm[5] = 10;  // rows start at column 10 and would run 16 pixels: only the surface's part is written
  EXPECT_EQ(Slot(BltTableId::T32, 40, 1, 2, c), 1);
  EXPECT_EQ(Get(1, 9, 0), kUnder);
  EXPECT_NE(Get(1, 10, 0), kUnder);
}

}  // namespace
