// Fill, wave and alpha-map effects (slots 32 to 34).
#include "blit/effects.h"
#include "fx_support.h"

namespace {

using FillFx = FxTest;

// The source surface supplies only a size here: its pixels are never filled, yet the painted area
// follows its rectangle.
TEST_F(FillFx, PaintsTheColourScaledByTheSourceFactorsOverTheTonedDestination) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Reset();
    Make(1, 8, 4, f.bits);
    Make(2, 8, 4, f.bits);
    Fill(1, Rgb(100, 100, 100));
    Args a;
    // A 3x2 rectangle placed at (2, 1) covers columns 2 to 4 and rows 1 to 2, so (5, 1) and (2, 3)
    // lie just outside it.
    a.sr = {0, 0, 3, 2};
    a.dr = {2, 1, 0, 0};
    a.prm[1] = 0xFF0000;
    EXPECT_EQ(Slot(f.table, 32, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 2, 1), Rgb(255, 0, 0));
    EXPECT_EQ(Get(1, 4, 2), Rgb(255, 0, 0));
    EXPECT_EQ(Get(1, 5, 1), Rgb(100, 100, 100)) << "only the source's size is filled";
    EXPECT_EQ(Get(1, 2, 3), Rgb(100, 100, 100));
    // Factors count in 1/256, so 128 halves both sides: the grey 100 gives 50 and the red 255
    // gives 128. The second fill starts at (0, 0), which the first one left grey.
    for (int i = 0; i < 4; ++i) a.S[i] = a.D[i] = 128;
    a.dr = {0, 0, 0, 0};
    EXPECT_EQ(Slot(f.table, 32, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(128 + 50, 50, 50));
  }
}

TEST_F(FillFx, StaysInsideTheClipAndTheSurfaceWhateverTheRectangles) {
  Make(1, 6, 6);
  Make(2, 6, 6);
  Args a;
  // The width is 2000000000 + 1000000 = 2001000000, which still fits in int32_t. Starting from -5
  // it reaches past the clip; a source first cut to its 6x6 surface would end at column 0 and
  // paint nothing inside the clip.
  a.sr = {-1000000, -1000000, 2000000000, 2000000000};
  a.dr = {-5, -5, 0, 0};
  // The right side, 100, lies beyond the 6-pixel surface, so the surface itself has to bound the
  // rows there.
  const DXGLRect clip{1, 2, 100, 4};
  a.dc = &clip;
  a.prm[1] = 0x123456;
  EXPECT_EQ(Slot(BltTableId::T32, 32, 1, 2, a), 1);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(Get(1, x, y), x >= 1 && y >= 2 && y < 4 ? 0x123456u : 0u) << x << "," << y;
}

TEST_F(FillFx, LaneFamilyComputesTheFourthByte) {
  Make(1, 2, 1);
  Make(2, 2, 1);
  Args a;
  a.sr = {0, 0, 2, 1};
  a.prm[1] = int32_t(0x40000000u);
  EXPECT_EQ(Slot(BltTableId::T32MMX, 32, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), 0x40000000u);
  // The pixel still holds 0x40000000 from the lane fill, so a result of 0 shows that the plain
  // family overwrites the fourth byte and does not merely leave it alone.
  EXPECT_EQ(Slot(BltTableId::T32, 32, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), 0u);
}

struct WaveFx : FxTest {
  // A 12x6 source whose pixel (x, y) is red x, green y; a black 30x6 destination.
  void Scene(uint32_t bits) {
    Reset();
    Make(1, 30, 6, bits);
    Make(2, 12, 6, bits);
    // Adding 1 keeps red and green above zero, so a copied pixel differs from the black background
    // and tells which source column and row it came from.
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 12; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 9));
  }
};

TEST_F(WaveFx, ShiftsLinesSidewaysAndSamplesFromAbove) {
  // The last two fields are the expected result: dx moves the picture in the destination, dy is
  // how many lines higher the source is read.
  struct Case {
    const char* what;
    int32_t amp, phase, vamp, vphase, dx, dy;
  };
  // A full turn is 65536, so phase 16384 has sine 1 and gives +10, while 49152 has sine -1 and
  // gives -10.
  const Case cases[] = {{"a quarter turn shifts right", 10, 16384, 0, 0, 10, 0},
                        {"three quarters shift left", 10, 49152, 0, 0, -10, 0},
                        {"vertical wave samples 2 lines higher", 0, 0, 2, 16384, 0, 2}};
  for (const FamilyCase& f : kFamilies)
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << f.name << " " << c.what);
      Scene(f.bits);
      Args a;
      a.sr = {0, 0, 12, 6};
      // Starting at column 12 leaves room for both shifts: to the left the picture covers columns
      // 2 to 13, to the right 22 to 33, of which the surface keeps those up to 29.
      a.dr = {12, 0, 0, 0};
      a.prm[1] = c.amp, a.prm[2] = c.phase, a.prm[4] = c.vamp, a.prm[5] = c.vphase;
      EXPECT_EQ(Slot(f.table, 33, 1, 2, a), 1);
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 30; ++x) {
          const int32_t sx = x - 12 - c.dx, sy = std::max(0, y - c.dy);
          const uint32_t want = sx >= 0 && sx < 12 ? Rgb(sx + 1, sy + 1, 9) : 0u;
          ASSERT_EQ(Get(1, x, y), want) << x << "," << y;
        }
    }
}

TEST_F(WaveFx, OnlyTheLaneFamiliesSkipTheKey) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    Args a;
    a.sr = {0, 0, 12, 6};
    // This is the colour of source pixel (2, 0). Lane families leave the black destination there,
    // the others copy the pixel like its neighbours.
    a.key = Rgb(3, 1, 9);
    EXPECT_EQ(Slot(f.table, 33, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 2, 0), f.lane ? 0u : Rgb(3, 1, 9));
    EXPECT_EQ(Get(1, 3, 0), Rgb(4, 1, 9));
  }
}

struct AlphaMapFx : FxTest {
  // Destination grey 40, source grey 200, mask surface 3 with blue values 0, 128, 255 in columns 0..2.
  void Scene(uint32_t bits) {
    Reset();
    Make(1, 3, 1, bits);
    Make(2, 3, 1, bits);
    Make(3, 3, 1, bits);
    Fill(1, Rgb(40, 40, 40));
    Fill(2, Rgb(200, 200, 200));
    // A bare number below 256 occupies the lowest byte of the colour, which is blue, the channel
    // the mask is read from.
    Put(3, 0, 0, 0);
    Put(3, 1, 0, 128);
    Put(3, 2, 0, 255);
  }
  static Args Opaque() {
    Args a;
    a.sr = {0, 0, 3, 1};
    a.prm[0] = 3;
    a.prm[1] = 1;
    return a;
  }
};

TEST_F(AlphaMapFx, OpaqueCellLeavesCopiesOrHalvesByTheMaskBlue) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    EXPECT_EQ(Slot(f.table, 34, 1, 2, Opaque()), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(40, 40, 40));
    // The lane 32-bit family blends the baked fourth byte (128) too.
    EXPECT_EQ(Get(1, 1, 0), Rgb(120, 120, 120, f.bits == 32 && f.lane ? 64 : 0)) << "(200 * 64 + 40 * 64) / 128";
    // The 32-bit copy keeps the baked mask in the fourth byte.
    EXPECT_EQ(Get(1, 2, 0), f.bits == 32 ? Rgb(200, 200, 200, 255) : Rgb(200, 200, 200));
  }
}

TEST_F(AlphaMapFx, ThirtyTwoBitFamiliesBakeTheMaskOnce) {
  for (const FamilyCase& f : kFamilies) {
    if (f.bits != 32) continue;
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    EXPECT_EQ(Slot(f.table, 34, 1, 2, Opaque()), 1);
    // Bit 0 of the source's mode records that the mask is already stored in the source's fourth
    // bytes; later calls then use those bytes and not surface 3.
    EXPECT_EQ(DXGLgetSurf(2)->mode & 1, 1u);
    Put(3, 0, 0, 255);  // a changed mask is not seen while the bake stands
    // The first call changed columns 1 and 2, so the destination is restored before the next one.
    Fill(1, Rgb(40, 40, 40));
    EXPECT_EQ(Slot(f.table, 34, 1, 2, Opaque()), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(40, 40, 40));
    // Clearing the mode makes the next call bake again, and only then does the new mask value 255
    // in column 0 take effect.
    DXGLgetSurf(2)->mode = 0;
    EXPECT_EQ(Slot(f.table, 34, 1, 2, Opaque()), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(200, 200, 200, 255));
  }
}

TEST_F(AlphaMapFx, AlphaModeThreeDarkensAndClampsAtZero) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    cell.tone = 255;
    cell.alphaMode = 3;
    UseCell(&cell);
    Args a = Opaque();
    a.D[0] = 0;
    EXPECT_EQ(Slot(f.table, 34, 1, 2, a), 1);
    UseCell(nullptr);
    // k = -255: ws = (-a + 1) >> 1, wd = (256 - a) >> 1.
    EXPECT_EQ(Get(1, 0, 0) & 0xFFFFFF, Rgb(40, 40, 40)) << "a = 0 keeps";
    EXPECT_EQ(Get(1, 1, 0) & 0xFFFFFF, 0u) << "(200 * -64 + 40 * 64) / 128 < 0";
    // With a = 255, ws = -254 >> 1 = -127 and wd = 1 >> 1 = 0, so the sum is negative and clamps
    // to 0.
    EXPECT_EQ(Get(1, 2, 0) & 0xFFFFFF, 0u);
  }
}

TEST_F(AlphaMapFx, MissingMaskDrawsNothing) {
  Scene(24);
  Args a = Opaque();
  // No surface 77 was made. The call still returns 1, and column 2, where the mask of 255 would
  // have copied the source, keeps the destination's grey.
  a.prm[0] = 77;
  EXPECT_EQ(Slot(BltTableId::T24, 34, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 2, 0), Rgb(40, 40, 40));
}

}  // namespace
