// Smear, refraction and rule-mask effects (slots 55, 56, 66), and the mesh and raster effects (53, 54).
#include <cmath>

#include "blit/effects.h"
#include "blit/fx_twins.h"
#include "fx_support.h"

namespace {

// Runs effect slots on surfaces a few pixels in size and compares single pixels with values worked
// out by hand. Surface 1 is the destination and surface 2 the source; masks and parameter tables
// are added where an effect needs them. Each fixture pairs a setup method with one that builds the
// call's arguments, and Slot then finds the effect in a family's table and runs it. The raster
// mask and mesh tests also set up a cell, which must be filled before UseCell copies it.
struct SmearFx : FxTest {
  // One row of greys g[0..n-1] in surface 2, a black destination 1.
  void Row(uint32_t bits, std::initializer_list<uint32_t> g) {
    Reset();
    Make(1, int32_t(g.size()) + 4, 1, bits);
    Make(2, int32_t(g.size()), 1, bits);
    int32_t x = 0;
    for (uint32_t v : g) Put(2, x++, 0, Rgb(v, v, v));
  }
  static Args Smear(int32_t kf, int32_t kb, int32_t w) {
    Args a;
    a.sr = {0, 0, w, 1};
    a.prm[2] = kf, a.prm[3] = kb;
    a.D[0] = a.D[1] = a.D[2] = 0;
    // Static because the returned arguments keep only a pointer to it.
    const static DXGLRect clip{0, 0, 1000, 1000};
    a.dc = &clip;
    return a;
  }
};

TEST_F(SmearFx, ZeroCoefficientAndWidthOneSmearNothing) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Row(f.bits, {10, 200, 30});
    EXPECT_EQ(Slot(f.table, 55, 1, 2, Smear(0, 0, 3)), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(10, 10, 10));
    EXPECT_EQ(Get(1, 1, 0), Rgb(200, 200, 200));
    Row(f.bits, {77});
    for (auto [kf, kb] : {std::pair{1024, 1024}, {2000, 0}, {0, 2000}}) {
      EXPECT_EQ(Slot(f.table, 55, 1, 2, Smear(kf, kb, 1)), 1);
      EXPECT_EQ(Get(1, 0, 0), Rgb(77, 77, 77)) << kf << " " << kb;
    }
  }
}

TEST_F(SmearFx, ForwardFilterByHand) {
  // A coefficient k keeps k/2048 of the running sum and weighs the new pixel by 2048 - k, so an
  // even row settles at its own grey once >> 11 takes the scale out. At the peak 261120 / 2048 =
  // 127.5 is cut to 127.
  Row(32, {0, 255, 0, 0});
  EXPECT_EQ(Slot(BltTableId::T32, 55, 1, 2, Smear(1024, 0, 4)), 1);
  // acc = s * 1024 + acc / 2: 0, 261120, 130560, 65280 -> >> 11.
  EXPECT_EQ(Get(1, 0, 0), 0u);
  EXPECT_EQ(Get(1, 1, 0), Rgb(127, 127, 127));
  EXPECT_EQ(Get(1, 2, 0), Rgb(63, 63, 63));
  EXPECT_EQ(Get(1, 3, 0), Rgb(31, 31, 31));
}

TEST_F(SmearFx, BothPassesAverageForwardAndBackward) {
  Row(24, {0, 255, 0});
  EXPECT_EQ(Slot(BltTableId::T24, 55, 1, 2, Smear(1024, 1024, 3)), 1);
  // Forward 0, 261120, 130560; backward (from the right) 130560, 261120, 0; (F + B) >> 12.
  EXPECT_EQ(Get(1, 0, 0), Rgb(31, 31, 31));
  EXPECT_EQ(Get(1, 1, 0), Rgb(127, 127, 127));
  EXPECT_EQ(Get(1, 2, 0), Rgb(31, 31, 31));
}

TEST_F(SmearFx, WarmUpShiftsBothPasses) {
  // T[1851] = 2: forward reads two columns ahead, backward two behind.
  Row(32, {0, 0, 0, 0, 255, 0, 0, 0, 0});
  // The peak is weighed by 2048 - 1851 = 197, and column 2 comes out as (50235 + 33521) >> 12 =
  // 20.
  const Args a = Smear(1851, 1851, 9);
  EXPECT_EQ(Slot(BltTableId::T32, 55, 1, 2, a), 1);
  // Forward: column 2 meets the peak (255 * 197 = 50235). Backward: the peak at column 6, decaying by
  // 1851/2048 per column to 33521 at column 2, 30296 at 1 and 27381 at 0.
  EXPECT_EQ(Get(1, 2, 0) & 255, (50235u + 33521u) >> 12);
  // The forward pass first meets the peak at column 2, so here its sum is still 0 and only the
  // backward tail counts: 7, then 6 at column 0.
  EXPECT_EQ(Get(1, 1, 0) & 255, 30296u >> 12);
  EXPECT_EQ(Get(1, 0, 0) & 255, 27381u >> 12);
}

TEST_F(SmearFx, ColumnsLeftOfTheClipAreSkippedInPlace) {
  Row(32, {10, 20, 30});
  Args a = Smear(0, 0, 3);
  // Right edges are exclusive, so only column 1 is drawn. It must show its own source pixel, 20; a
  // source start moved along with the clip would give 10.
  const DXGLRect clip{1, 0, 2, 1};
  a.dc = &clip;
  EXPECT_EQ(Slot(BltTableId::T32, 55, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), 0u);
  EXPECT_EQ(Get(1, 1, 0), Rgb(20, 20, 20));
  EXPECT_EQ(Get(1, 2, 0), 0u);
}

TEST_F(SmearFx, RefractionWritesMapColoursAndClampsToTheClip) {
  Make(1, 3, 1);
  Make(2, 3, 1);
  Fill(1, Rgb(40, 40, 40));
  // An entry has eight bytes: the colour in 0 to 2, the fourth byte at 3 and a 16-bit x offset at
  // 4. Green, red and the other two offsets are not written here and are expected to read as 0.
  uint8_t* m = TBLalloc(3, 3 * 8);
  for (int i = 0; i < 3; ++i) {
    m[8 * i] = uint8_t(10 * (i + 1));  // blue 10, 20, 30
    m[8 * i + 3] = 255;
  }
  const int16_t far = 100;
  std::memcpy(m + 4, &far, 2);  // entry 0 points 100 to the right: clamped to column 2
  Args a;
  a.sr = {0, 0, 3, 1};
  const DXGLRect C{0, 0, 3, 1};
  a.sc = &C;
  a.prm[1] = 3;
  a.prm[2] = 255;
  EXPECT_EQ(Slot(BltTableId::T32MMX, 56, 1, 2, a), 1);
  // The clamp makes column 0 take the blue of entry 2, 30 or 0x1E, while column 1 keeps its own 20
  // or 0x14.
  EXPECT_EQ(Get(1, 0, 0), 0xFF00001Eu);
  EXPECT_EQ(Get(1, 1, 0), 0xFF000014u);
  a.prm[2] = 0;
  Fill(1, Rgb(40, 40, 40));
  EXPECT_EQ(Slot(BltTableId::T32MMX, 56, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), Rgb(40, 40, 40));
}

TEST_F(SmearFx, RuleMaskDrawsTheGreenWindow) {
  Make(1, 4, 1);
  Make(2, 4, 1);
  Make(3, 4, 1);
  Fill(2, Rgb(90, 90, 90, 200));
  for (int32_t x = 0; x < 4; ++x) Put(3, x, 0, Rgb(0, uint32_t(x * 80), 0));  // greens 0, 80, 160, 240
  Args a;
  a.sr = {0, 0, 4, 1};
  a.prm[0] = 3;
  // A green must reach prm[1], which 0 does not, and must stay out of the band between prm[2] and
  // prm[3], where 160 falls. The lower bound itself is drawn, as 80 shows.
  a.prm[1] = 80, a.prm[2] = 150, a.prm[3] = 200;  // 80 drawn, 160 cut out, 240 drawn
  EXPECT_EQ(Slot(BltTableId::T32MMX, 66, 1, 2, a), 1);
  EXPECT_EQ(Get(1, 0, 0), 0u);
  EXPECT_EQ(Get(1, 1, 0), Rgb(90, 90, 90)) << "the source's fourth byte enters as 0";
  EXPECT_EQ(Get(1, 2, 0), 0u);
  EXPECT_EQ(Get(1, 3, 0), Rgb(90, 90, 90));
  EXPECT_EQ(Slot(BltTableId::T32, 66, 1, 2, a), 1) << "the other tables draw slot 66 as the copy";
}

struct RasterFx : FxTest {
  // Source 6x4 with pixel (x, y) = red x + 1, green y + 1; black destination 12x4; raster table in slot 1.
  void Scene(uint32_t bits, std::initializer_list<std::array<int16_t, 3>> lines) {
    Reset();
    Make(1, 12, 4, bits);
    Make(2, 6, 4, bits);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 0));
    auto* t = reinterpret_cast<int16_t*>(TBLalloc(1, uint32_t(lines.size() * 6)));
    for (const auto& l : lines) std::memcpy(t, l.data(), 6), t += 3;
  }
  static Args Raster() {
    Args a;
    a.sr = {0, 0, 6, 4};
    a.D[0] = a.D[1] = a.D[2] = 0;
    a.prm[1] = 1, a.prm[3] = 1, a.prm[4] = 2, a.prm[5] = 2, a.prm[6] = 2;
    return a;
  }
};

TEST_F(RasterFx, TagsPickDrawnAndShiftedLines) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits, {{0, 0, 1}, {5, 2, 2}, {0, 0, 7}, {5, 2, 2}});
    EXPECT_EQ(Slot(f.table, 54, 1, 2, Raster()), 1);
    EXPECT_EQ(Get(1, 0, 0), Rgb(1, 1, 0)) << "tag 1 drawn, not shifted";
    EXPECT_EQ(Get(1, 4, 1), 0u);
    EXPECT_EQ(Get(1, 5, 1), Rgb(1, 1, 0)) << "shifted 5 right, line 1 - 2 clamps to the top line";
    EXPECT_EQ(Get(1, 0, 2), 0u) << "tag 7 outside the drawn range";
    EXPECT_EQ(Get(1, 6, 3), Rgb(2, 2, 0)) << "line 3 from line 1";
  }
}

TEST_F(RasterFx, MaskMemberWeighsByMaskAndAlphaAndDropsTheUpperTag) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Scene(f.bits, {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {0, 0, 1}});
    Make(3, 6, 4, f.bits);
    Fill(3, 255);
    Put(3, 1, 0, 0);
    cell.alpha = 255;
    UseCell(&cell);
    Args a = Raster();
    a.prm[0] = 3;
    EXPECT_EQ(Slot(f.table, 54, 1, 2, a), 1);
    const uint32_t fourth = f.bits == 32 && f.lane ? 255u : 0u;  // the merged mask travels with the copy
    EXPECT_EQ(Get(1, 0, 0), Rgb(1, 1, 0, fourth));
    EXPECT_EQ(Get(1, 1, 0), 0u) << "mask 0 skips";
    EXPECT_EQ(Get(1, 0, 1), 0u) << "tag 2 = prm[4] is not drawn by the mask member";
    cell.alpha = 0;
    // UseCell copies the cell into args, so the new alpha counts only after this second call.
    UseCell(&cell);
    Fill(1, 0);
    EXPECT_EQ(Slot(f.table, 54, 1, 2, a), 1);
    EXPECT_EQ(Get(1, 0, 0), 0u) << "alpha 0 skips every pixel";
    UseCell(nullptr);
  }
}

struct MeshFx : FxTest {
  void Scene(uint32_t bits, int32_t cols, int32_t rows) {
    Reset();
    Make(1, 40, 20, bits);
    Make(2, 40, 20, bits);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 40; ++x) Put(2, x, y, Rgb(x + 1, y + 1, 0));
    uint8_t* t = TBLalloc(2, uint32_t(4 + cols * rows * 4));
    const uint16_t hdr[2] = {uint16_t(cols), uint16_t(rows)};
    std::memcpy(t, hdr, 4);
    cell.srcRect[2] = 40, cell.srcRect[3] = 20;
  }
  static void Point(int32_t i, int32_t j, int16_t x, int16_t y) {
    const uint16_t cols = *reinterpret_cast<uint16_t*>(PrmTblSlot[2].data);
    int16_t* p = reinterpret_cast<int16_t*>(PrmTblSlot[2].data + 4 + 4 * (j * cols + i));
    p[0] = x, p[1] = y;
  }
  static Args Mesh(int32_t across, int32_t down) {
    Args a;
    a.D[0] = a.D[1] = a.D[2] = 0;
    a.prm[1] = 2, a.prm[4] = across, a.prm[5] = down;
    const static DXGLRect clip{0, 0, 40, 20};
    a.dc = &clip;
    return a;
  }
};

TEST_F(MeshFx, ZeroMeshCopiesTheSource) {
  for (const FamilyCase& f : kFamilies) {
    SCOPED_TRACE(f.name);
    // Three by two nodes bound two cells of 16 by 16 pixels, hence the 32 by 16 area expected
    // below.
    Scene(f.bits, 3, 2);
    UseCell(&cell);
    EXPECT_EQ(Slot(f.table, 53, 1, 2, Mesh(2, 1)), 1);
    // Done before the checks, because a failing ASSERT leaves the test at once and BltCurArgs
    // points into this fixture.
    UseCell(nullptr);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(Get(1, x, y), x < 32 && y < 16 ? Rgb(x + 1, y + 1, 0) : 0u) << x << "," << y;
  }
}

TEST_F(MeshFx, ADisplacedNodeStretchesAndSqueezesItsNeighbours) {
  Scene(32, 3, 2);
  // Node 1 moves from source column 16 to 32. The left cell then steps 32 / 16 = 2 columns per
  // pixel, so x = 3 shows column 6, red 7. The right cell runs from 32 to 32 and repeats red 33.
  Point(1, 0, 16, 0);
  UseCell(&cell);
  EXPECT_EQ(Slot(BltTableId::T32, 53, 1, 2, Mesh(2, 1)), 1);
  UseCell(nullptr);
  // Row 0: the left cell covers source 0..31 in 16 pixels, the right cell stays on column 32.
  EXPECT_EQ(Get(1, 3, 0), Rgb(7, 1, 0));
  EXPECT_EQ(Get(1, 20, 0), Rgb(33, 1, 0));
  EXPECT_EQ(Get(1, 31, 0), Rgb(33, 1, 0));
}

TEST_F(MeshFx, NodesOutsideTheTableDrawNothing) {
  Scene(32, 3, 2);
  UseCell(&cell);
  // Drawing n cells takes n + 1 nodes: two cells from node 1 need nodes 1 to 3, but the table ends
  // at node 2. The calls still return 1.
  for (auto [c0, across] : {std::pair{1, 2}, {0, 300}, {-1, 1}, {0, -4}}) {
    Args a = Mesh(across, 1);
    a.prm[2] = c0;
    EXPECT_EQ(Slot(BltTableId::T32, 53, 1, 2, a), 1);
  }
  UseCell(nullptr);
  EXPECT_EQ(Get(1, 0, 0), 0u);
}

}  // namespace
