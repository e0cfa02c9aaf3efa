// Band and band-list effects (slots 38 and 39).
#include "blit/effects.h"
#include "fx_support.h"

namespace {

// Drives the band effect and the band-list effect through Slot on a grey 220x110 surface and
// judges them by the pixels they leave. Scene builds the surface, Band packs colour, end points
// and width into the parameters, and Painted turns the non-grey pixels into a bounding box. Every
// run needs a Scene before it, because painted pixels are recognised only by differing from the
// grey. Tests that need a cell attach the shared one and detach it after their last effect call.
struct BandFx : FxTest {
  static constexpr uint32_t kGrey = 0x00505050;
  void Scene(uint32_t bits) {
    Reset();
    Make(1, 220, 110, bits);
    Fill(1, kGrey);
  }
  static Args Band(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w) {
    Args a;
    a.prm[1] = int32_t(Rgb(200, 10, 20));
    a.prm[2] = x0, a.prm[3] = y0, a.prm[4] = x1, a.prm[5] = y1, a.prm[6] = w;
    return a;
  }
  // The painted pixels as a bounding box; false when a painted pixel is not the full colour.
  static bool Painted(DXGLRect& box) {
    // Starts inverted so that the first painted pixel sets all four sides; right == -1 afterwards
    // means that nothing was painted. Right and bottom are exclusive.
    box = {1 << 20, 1 << 20, -1, -1};
    bool solid = true;
    for (int32_t y = 0; y < 110; ++y)
      for (int32_t x = 0; x < 220; ++x) {
        const uint32_t v = Get(1, x, y) & 0xFFFFFF;
        if (v == kGrey) continue;
        solid = solid && v == Rgb(200, 10, 20);
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    return solid;
  }
};

TEST_F(BandFx, HorizontalBandPaintsItsOutlineExactly) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits);
    EXPECT_EQ(Slot(f.table, 38, 1, 0, Band(100, 100, 200, 100, 4)), 1);
    // Width 4 about y = 100 gives rows 99 to 102, hence bottom 103.
    DXGLRect box;
    EXPECT_TRUE(Painted(box));
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 202);
    EXPECT_EQ(box.top, 99);
    EXPECT_EQ(box.bottom, 103);
  }
}

TEST_F(BandFx, DegenerateBandsDrawNothing) {
  Scene(32);
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, Band(50, 50, 50, 50, 4)), 1);
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, Band(10, 10, 90, 10, 0)), 1);
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, Band(0, 0, 100000, 3, 4)), 1) << "past the 2048-pixel limit";
  // The length in x is 80000, and 80000 * 80000 = 6400000000 does not fit in 32 bits.
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, Band(-40000, 0, 40000, 9, 4)), 1) << "squares past 32 bits";
  DXGLRect box;
  Painted(box);
  EXPECT_EQ(box.right, -1);
}

TEST_F(BandFx, ClippedBandKeepsItsCoverage) {
  Scene(32);
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, Band(20, 30, 120, 70, 6)), 1);
  std::vector<uint32_t> full;
  for (int32_t y = 0; y < 110; ++y)
    for (int32_t x = 0; x < 220; ++x) full.push_back(Get(1, x, y));
  Scene(32);
  Args a = Band(20, 30, 120, 70, 6);
  // The clip cuts through the band, which runs from x = 20 to 120. Coverage must still be worked
  // out from the unclipped end points, or the pixels beside the cut would differ from the full
  // drawing.
  const DXGLRect clip{60, 0, 220, 110};
  a.dc = &clip;
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, a), 1);
  for (int32_t y = 0; y < 110; ++y)
    for (int32_t x = 0; x < 220; ++x)
      ASSERT_EQ(Get(1, x, y), x < 60 ? kGrey : full[size_t(y * 220 + x)]) << x << "," << y;
}

TEST_F(BandFx, AlphaModeThreeSubtractsTheColour) {
  Scene(32);
  cell.tone = 255;
  cell.alphaMode = 3;
  UseCell(&cell);
  Args a = Band(100, 100, 200, 100, 4);
  // The grey is 80 per channel, so 80 * 0 - 16 * 127 falls below zero and is clamped to 0.
  a.prm[1] = int32_t(Rgb(16, 16, 16));
  a.D[0] = 0;
  EXPECT_EQ(Slot(BltTableId::T32, 38, 1, 0, a), 1);
  UseCell(nullptr);
  // fs = (-255 + 1) >> 1 = -127, fd = 0 at full coverage: the colour's share is subtracted, nothing kept.
  EXPECT_EQ(Get(1, 150, 100), 0u);
  EXPECT_EQ(Get(1, 150, 90), kGrey);
}

TEST_F(BandFx, ListTurnsEntriesAboutTheCell) {
  Scene(32);
  // An entry is eight 32-bit values, 32 bytes, so these 64 bytes hold entries 0 and 1.
  int32_t* t = reinterpret_cast<int32_t*>(TBLalloc(6, 64));
  const int32_t entry[8] = {int32_t(Rgb(200, 10, 20)), 0, 0, 40, 0, 4, 0, 0};
  std::memcpy(t + 8, entry, sizeof entry);  // entry 1
  cell.x = 100, cell.y = 20;
  cell.scale[0] = cell.scale[1] = 0x10000;
  UseCell(&cell);
  Args a;
  // Table slot 6, first entry 1, count 0, and a turn of 16384 out of 65536, a quarter.
  a.prm[1] = 6, a.prm[2] = 1, a.prm[3] = 0, a.prm[4] = 16384;
  EXPECT_EQ(Slot(BltTableId::T32, 39, 1, 0, a), 1);
  DXGLRect box;
  EXPECT_TRUE(Painted(box));
  EXPECT_EQ(box.right, -1) << "a count of 0 draws nothing";
  a.prm[3] = 5;  // entries past the table's end are not read
  EXPECT_EQ(Slot(BltTableId::T32, 39, 1, 0, a), 1);
  UseCell(nullptr);
  Painted(box);  // a vertical band's sides come out anti-aliased
  // (0, 0)-(40, 0) turned a quarter: (100, 20)-(100, 60), a vertical band.
  EXPECT_GE(box.left, 97);
  EXPECT_LE(box.right, 104);
  EXPECT_GE(box.top, 19);
  EXPECT_LE(box.bottom, 63);
  EXPECT_GT(box.bottom - box.top, 38);
}

}  // namespace
