// Half-average, scatter, palette-map and mosaic effects (slots 49 to 52).
#include "base/fix.h"
#include "blit/effects.h"
#include "fx_support.h"
#include "message/textslot.h"

namespace {

// Checks four effects that derive each output pixel from something other than a straight copy: a
// 2x2 average, a table of weights and offsets, a palette lookup and a sampled tile colour. The
// tests build small surfaces and tables by number, run the effect through Slot and compare single
// pixels with hand-worked values. The smoothing switch, its hook and the cell are shared state, so
// a test that sets them puts them back before it ends.
struct HalfAvgFx : FxTest {};

TEST_F(HalfAvgFx, AveragesBlocksWithKeyedPixelsTakingTheDestination) {
  const uint32_t K = Rgb(1, 2, 3);
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Reset();
    Make(1, 4, 2, f.bits);
    Make(2, 5, 2, f.bits);
    Fill(1, Rgb(20, 20, 20));
    // Block 0: all keyed; block 1: one keyed pixel.
    for (int32_t x = 0; x < 2; ++x) Put(2, x, 0, K), Put(2, x, 1, K);
    Put(2, 2, 0, K);
    Put(2, 3, 0, Rgb(100, 0, 40));
    Put(2, 2, 1, Rgb(100, 0, 40));
    Put(2, 3, 1, Rgb(103, 0, 40));
    // Column 4 has no partner: 5 / 2 = 2 output pixels, so this white must not show up anywhere.
    Put(2, 4, 0, Rgb(255, 255, 255));
    Args a;
    a.sr = {0, 0, 5, 2};
    a.key = K;
    EXPECT_EQ(Slot(f.table, 49, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(20, 20, 20));
    // The keyed pixel counts as the destination's 20: red 323 / 4 = 80, green 20 / 4 = 5, blue 140
    // / 4 = 35.
    EXPECT_EQ(Get(1, 1, 0), Rgb((100 + 100 + 103 + 20) / 4, 20 / 4, (40 * 3 + 20) / 4));
    EXPECT_EQ(Get(1, 2, 0), Rgb(20, 20, 20)) << "odd width 5 draws two pixels";
  }
}

TEST_F(HalfAvgFx, SmoothingOffCopiesTheTopLeftQuarterWithTheKey) {
  // The plain 32-bit member is the message text's own and reads its word directly; the others ask the hook.
  MsgNoSmooth = 1;
  BltNoSmooth = [] { return MsgNoSmooth; };
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Reset();
    DXGLFormatDiff = 1;  // the software keyed copy
    Make(1, 4, 4, f.bits);
    Make(2, 4, 4, f.bits);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 0));
    Put(2, 1, 0, Rgb(9, 9, 9));
    Args a;
    a.sr = {0, 0, 4, 4};
    a.key = Rgb(9, 9, 9);
    EXPECT_EQ(Slot(f.table, 49, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(1, 1, 0));
    EXPECT_EQ(Get(1, 1, 0), 0u);
    // Source pixel (1, 1) arrives unchanged, whereas an average would have mixed in its
    // neighbours. The output is 4 / 2 = 2 pixels wide, so column 2 stays empty.
    EXPECT_EQ(Get(1, 1, 1), Rgb(2, 2, 0));
    EXPECT_EQ(Get(1, 2, 0), 0u);
  }
  // Both are globals; left set, they would turn averaging off for tests that run later in the same
  // process.
  BltNoSmooth = nullptr;
  MsgNoSmooth = 0;
}

struct ScatterFx : FxTest {
  // Entries of the 2^bits table: all weight w and offset (dx, dy).
  static void Table(int32_t slot, int bits, uint8_t w, int16_t dx, int16_t dy) {
    // An entry takes 8 bytes: the weight in byte 3, dx in bytes 4 and 5, dy in bytes 6 and 7. With
    // bits = 0 there is one entry, used whatever the auxiliary colour is.
    uint8_t* p = TBLalloc(slot, 8u << bits);
    for (int i = 0; i < (1 << bits); ++i) {
      p[8 * i + 3] = w;
      std::memcpy(p + 8 * i + 4, &dx, 2);
      std::memcpy(p + 8 * i + 6, &dy, 2);
    }
  }
};

TEST_F(ScatterFx, WeightZeroLeavesFullWeightCopiesAndTargetsOutsideTheClipDrop) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Reset();
    Make(1, 4, 1, f.bits);
    Make(2, 4, 1, f.bits);
    Make(3, 4, 1, f.bits);
    Fill(1, Rgb(10, 10, 10));
    Fill(2, Rgb(200, 100, 50));
    Args a;
    a.sr = {0, 0, 4, 1};
    a.prm[0] = 3;
    a.prm[1] = 5;
    // The plain families add this to the moved colour, 200 + 5 = 205; the lane families leave it
    // out.
    a.A[0] = a.A[1] = a.A[2] = 5;
    const DXGLRect clip{0, 0, 4, 1};
    a.dc = &clip;
    Table(5, 0, 0, 0, 0);
    EXPECT_EQ(Slot(f.table, 50, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(10, 10, 10));
    // Each source column lands one to the right: 0 to 2 reach columns 1 to 3, and column 3 would
    // reach column 4, where the clip ends.
    Table(5, 0, 255, 1, 0);
    EXPECT_EQ(Slot(f.table, 50, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(10, 10, 10)) << "nothing lands on column 0";
    EXPECT_EQ(Get(1, 1, 0), f.lane ? Rgb(200, 100, 50) : Rgb(205, 105, 55));
    EXPECT_EQ(Get(1, 3, 0), Get(1, 1, 0)) << "column 3's own pixel went past the clip";
  }
}

TEST_F(ScatterFx, AuxiliaryColourSelectsTheEntry) {
  Make(1, 2, 1);
  Make(2, 2, 1);
  Make(3, 2, 1);
  Fill(2, Rgb(80, 80, 80));
  Put(3, 0, 0, Rgb(0, 0, 0));
  Put(3, 1, 0, Rgb(0, 0, 200));  // blue top bit set: entry 1
  uint8_t* p = TBLalloc(2, 16);
  // Only entry 1 gets a weight. The test relies on the block's other bytes being zero: entry 0
  // then draws nothing and entry 1 has no offset.
  p[8 + 3] = 255;
  Args a;
  a.sr = {0, 0, 2, 1};
  a.prm[0] = 3;
  a.prm[1] = 2;
  a.prm[2] = 1;
  const DXGLRect clip{0, 0, 2, 1};
  a.dc = &clip;
  EXPECT_EQ(Slot(BltTableId::T32, 50, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), 0u);
  EXPECT_EQ(Get(1, 1, 0), Rgb(80, 80, 80));
}

TEST_F(HalfAvgFx, PaletteMapByBlueWithTheIndexLimited) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Reset();
    Make(1, 3, 1, f.bits);
    Make(2, 3, 1, f.bits);
    Put(2, 0, 0, Rgb(50, 50, 1));
    Put(2, 1, 0, Rgb(0, 0, 2));
    Put(2, 2, 0, Rgb(0, 0, 200));
    uint32_t* pal = reinterpret_cast<uint32_t*>(TBLalloc(4, 16));
    pal[0] = Rgb(9, 9, 9), pal[1] = Rgb(1, 2, 3), pal[2] = Rgb(7, 7, 7), pal[3] = Rgb(200, 0, 0);
    Args a;
    a.sr = {0, 0, 3, 1};
    // Table slot 4, four colours, and a mask of 0xFF that takes the index from the blue byte.
    a.prm[1] = 4, a.prm[2] = 4, a.prm[3] = 0xFF;
    // The key is compared with the colour found in the palette, not with the source pixel: source
    // blue 2 selects entry 2, which is this colour.
    a.key = Rgb(7, 7, 7);
    Put(1, 1, 0, Rgb(33, 33, 33));
    EXPECT_EQ(Slot(f.table, 51, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(1, 2, 3));
    EXPECT_EQ(Get(1, 1, 0), Rgb(33, 33, 33)) << "a key colour of the palette leaves the destination";
    EXPECT_EQ(Get(1, 2, 0), Rgb(200, 0, 0)) << "index 200 takes the last entry";
  }
}

TEST_F(HalfAvgFx, MosaicTilesTakeASampleColourAndSkipTheExcludedOne) {
  // Two depths are enough, since the MMX tables bind the same two mosaic functions at slot 52.
  for (uint32_t bits : {24u, 32u}) {
    SCOPED_TRACE(bits);
    Reset();
    Make(1, 8, 4, bits);
    Make(3, 8, 4, bits);
    for (int32_t x = 0; x < 8; ++x)
      for (int32_t y = 0; y < 4; ++y) Put(3, x, y, x < 4 ? Rgb(1, 1, 1) : Rgb(5, 6, 7));
    cell.srcRect[2] = 8, cell.srcRect[3] = 4;
    UseCell(&cell);
    Args a;
    const DXGLRect clip{0, 0, 8, 4};
    a.dc = &clip;
    a.prm[0] = 3;
    a.prm[1] = 0, a.prm[2] = 0;  // centres at 0, 4, 8
    a.prm[3] = 4, a.prm[4] = 4;
    a.prm[6] = int32_t(Rgb(1, 1, 1));
    a.prm[9] = 1, a.prm[10] = 1, a.prm[11] = 1, a.prm[12] = 1;
    // The effect draws random numbers, so a fixed seed makes the run repeatable.
    FIXsetRandomState(1);
    // Surface 77 does not exist: the mosaic samples surface 3, named by prm[0], and needs no
    // source.
    EXPECT_EQ(Slot(bits == 24 ? BltTableId::T24 : BltTableId::T32, 52, 1, 77, a), 1);
    UseCell(nullptr);
    // Tile around centre x = 4 covers 2..5 and samples (4, 0): the colour 5, 6, 7.
    EXPECT_EQ(Get(1, 1, 0), 0u) << "the tile at centre 0 sampled only the excluded colour";
    EXPECT_EQ(Get(1, 2, 0), Rgb(5, 6, 7));
    EXPECT_EQ(Get(1, 5, 1), Rgb(5, 6, 7));
    EXPECT_EQ(Get(1, 6, 0), Rgb(5, 6, 7)) << "the tile at centre 8 clamps its sample to column 7";
  }
}

}  // namespace
