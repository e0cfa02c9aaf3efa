// Every effect slot of every table under hostile calls: huge and inverted rectangles, negative counts,
// surface numbers and table slots out of range, tables too small, parameters anywhere in 32 bits. Nothing
// may be read or written outside a surface or a table (the asan preset checks); the tables' shape as the
// slot map gives it.
#include "blit/effects.h"
#include "blit/fx_twins.h"
#include "blit/ops.h"
#include "fx_support.h"

namespace {

// Feeds the effect slots random, extreme and null arguments and checks that they return normally,
// while a memory checker watches their accesses. One test first pins which function sits in which
// slot; the last runs vector and scalar versions of the same effect on equal surfaces and compares
// the bytes. The generators have fixed seeds and each round leaves a trace, so a failing round can
// be found and repeated. Rounds rebuild surfaces and tables from scratch, and the cell is detached
// once the call returns.
struct FxHostile : FxTest {};

TEST_F(FxHostile, SlotMapBindsEveryEffect) {
  struct Row {
    BltTableId t;
    uint32_t slot;
    BltFunc f;
  };
  const Row rows[] = {
      {BltTableId::T24, 32, BltFill24},          {BltTableId::T32MMX, 33, BltWave32M},
      {BltTableId::T24MMX, 34, BltAlphaMap24M},  {BltTableId::T32, 35, BltRotate32},
      {BltTableId::T24, 36, BltCoordMap24},      {BltTableId::T32MMX, 37, BltCoordMap2_32M},
      {BltTableId::T24MMX, 38, BltBand24M},      {BltTableId::T24, 39, BltBandList},
      {BltTableId::T32MMX, 39, BltBandList},     {BltTableId::T32, 40, BltPlane32},
      {BltTableId::T24MMX, 41, BltPlane2_24M},   {BltTableId::T32, 42, BltFastCopy},
      {BltTableId::T24, 48, BltFastCopy},        {BltTableId::T32, 49, BltHalfAvg32},
      {BltTableId::T32MMX, 49, BltHalfAvg32M},   {BltTableId::T24, 50, BltScatter24},
      {BltTableId::T32MMX, 51, BltPalMap32M},    {BltTableId::T24MMX, 52, BltMosaic24},
      {BltTableId::T32MMX, 52, BltMosaic32},     {BltTableId::T32, 53, BltMesh32},
      {BltTableId::T24MMX, 54, BltRaster24M},    {BltTableId::T32MMX, 55, BltSmear32M},
      {BltTableId::T32MMX, 56, BltRefract32M},   {BltTableId::T32MMX, 57, BltFastCopy},
      {BltTableId::T32MMX, 66, BltRuleMask32M},  {BltTableId::T32MMX, 71, BltFastCopy},
  };
  for (const Row& r : rows) EXPECT_EQ(BltGetTable(r.t).slots[r.slot], r.f) << int(r.t) << " slot " << r.slot;
  // The 16-bit table has no mosaic, so its slot holds the null effect.
  EXPECT_EQ(BltGetTable(BltTableId::T16).slots[52], BltNull);
}

// Parameters drawn to hit the edges: small values, table and surface numbers near their limits, and any
// 32-bit value now and then.
int32_t Hostile(std::mt19937& rng) {
  // Values 5, 6 and 7 fall to the default, so three draws in eight are small numbers from 0 to 8,
  // the likeliest to be valid surface or table numbers.
  switch (rng() % 8) {
    case 0: return int32_t(rng());
    case 1: return int32_t(rng() % 40) - 8;
    // The shift stops at 30, so the magnitude is at most 1073741824 and fits in int32_t with
    // either sign.
    case 2: return (rng() % 2 ? 1 : -1) * int32_t(1u << (rng() % 31));
    // From 0x10000 to 0x2FFFF, which as 16.16 fixed point is 1.0 to just under 3.0.
    case 3: return int32_t(0x10000 + rng() % 0x20000);
    case 4: return int32_t(rng() % 300);
    default: return int32_t(rng() % 9);
  }
}

DXGLRect HostileRect(std::mt19937& rng) {
  if (rng() % 4 == 0) return {Hostile(rng), Hostile(rng), Hostile(rng), Hostile(rng)};
  // The usual rectangle lies near the surfaces, with a width from -4 to 35 and a height from -4 to
  // 25, so some are empty or inverted and many straddle an edge.
  const int32_t l = int32_t(rng() % 30) - 8, t = int32_t(rng() % 20) - 6;
  return {l, t, l + int32_t(rng() % 40) - 4, t + int32_t(rng() % 30) - 4};
}

TEST_F(FxHostile, NoCallReadsOrWritesOutsideItsSurfacesAndTables) {
  std::mt19937 rng(4091);
  const BltTableId tables[] = {BltTableId::T24, BltTableId::T32, BltTableId::T24MMX, BltTableId::T32MMX};
  for (int round = 0; round < 1500; ++round) {
    const BltTableId tid = tables[round % 4];
    const uint32_t bits = tid == BltTableId::T24 || tid == BltTableId::T24MMX ? 24 : 32;
    const BltTableRef t = BltGetTable(tid);
    // Effects start at slot 32. The upper end comes from the table itself, since the tables may
    // differ in size.
    const uint32_t slot = 32 + rng() % (t.size - 32);
    SCOPED_TRACE(::testing::Message() << "round " << round << " table " << int(tid) << " slot " << slot);
    Reset();
    DXGLFormatDiff = 1;
    Make(1, 1 + int32_t(rng() % 24), 1 + int32_t(rng() % 18), bits);
    Make(2, 1 + int32_t(rng() % 24), 1 + int32_t(rng() % 18), bits);
    // 56 - bits swaps 24 and 32, so about one auxiliary surface in five has the other depth.
    Make(3, 1 + int32_t(rng() % 24), 1 + int32_t(rng() % 18), rng() % 5 ? bits : 56 - bits);
    // A separate generator for the contents: the number of bytes written does not shift the
    // parameters drawn from rng.
    std::mt19937 fill(round);
    Randomise(1, fill);
    Randomise(2, fill);
    Randomise(3, fill);
    for (int32_t n = 0; n < 4; ++n) {
      // About a third of the blocks are asked for with size 0 and the rest with up to 599 bytes,
      // so many are too short for the effect that reads them.
      uint8_t* p = TBLalloc(n, rng() % 3 ? uint32_t(rng() % 600) : 0);
      // Bytes are mostly below 24, so that headers often pass as plausible counts, with 0xFF mixed
      // in. The null test covers a slot that got no block.
      for (uint32_t i = 0; p && i < PrmTblSlot[n].size; ++i) p[i] = uint8_t(fill() % 7 == 0 ? 0xFF : fill() % 24);
    }
    // Writes 56 * 4 = 224 bytes straight over the cell's fields, so the cell must be at least that
    // large. The remainder keeps values between -39 and 39.
    for (int i = 0; i < 56; ++i) reinterpret_cast<int32_t*>(&cell)[i] = Hostile(rng) % 40;
    // Set after the loop so that the source size is usually not negative; the next line makes it
    // wild again one time in eight.
    cell.srcRect[2] = int32_t(rng() % 30), cell.srcRect[3] = int32_t(rng() % 30);
    if (rng() % 8 == 0) cell.srcRect[2] = Hostile(rng);
    UseCell(rng() % 5 ? &cell : nullptr);
    Args a;
    a.dr = HostileRect(rng);
    a.sr = HostileRect(rng);
    const DXGLRect dc = HostileRect(rng), sc = HostileRect(rng);
    a.dc = rng() % 3 ? &dc : nullptr;
    a.sc = rng() % 3 ? &sc : nullptr;
    for (int i = 0; i < 4; ++i) a.S[i] = Hostile(rng), a.D[i] = Hostile(rng), a.A[i] = Hostile(rng);
    for (int32_t& p : a.prm) p = Hostile(rng);
    if (rng() % 2) a.prm[0] = int32_t(rng() % 5);  // an auxiliary surface that may exist
    if (rng() % 2) a.prm[1] = int32_t(rng() % 5);  // a table slot that may hold a block
    // Half of the calls use a colour known to be in the source, so that the branch for keyed
    // pixels really runs.
    a.key = rng() % 2 ? Get(2, 0, 0) : 0xFFFFFFFF;
    const SurfId dst = rng() % 12 ? 1 : SurfId(Hostile(rng)), src = rng() % 12 ? 2 : SurfId(Hostile(rng));
    const int32_t r = Slot(tid, slot, dst, src, a);
    // Which pixels are drawn is not judged here; the test is about staying in bounds, and both
    // return values are accepted.
    EXPECT_TRUE(r == 0 || r == 1);
    UseCell(nullptr);
  }
}

// Tables of the right kinds whose entries point anywhere: a 4x4 mesh grid (slot 0), a 3x3 axis map with
// 3-entry lookups (slot 1), a raster table (slot 2), a 4-colour palette (slot 3), each with wild entries.
TEST_F(FxHostile, WellFormedTablesWithWildEntries) {
  std::mt19937 rng(606);
  const BltTableId tables[] = {BltTableId::T24, BltTableId::T32, BltTableId::T24MMX, BltTableId::T32MMX};
  const uint32_t slots[] = {35, 36, 37, 38, 39, 40, 41, 50, 51, 52, 53, 54, 56};
  for (int round = 0; round < 1200; ++round) {
    const BltTableId tid = tables[round % 4];
    const uint32_t bits = tid == BltTableId::T24 || tid == BltTableId::T24MMX ? 24 : 32;
    const uint32_t slot = slots[rng() % std::size(slots)];
    SCOPED_TRACE(::testing::Message() << "round " << round << " slot " << slot);
    Reset();
    Make(1, 1 + int32_t(rng() % 40), 1 + int32_t(rng() % 40), bits);
    Make(2, 1 + int32_t(rng() % 40), 1 + int32_t(rng() % 40), bits);
    Make(3, 1 + int32_t(rng() % 40), 1 + int32_t(rng() % 40), bits);
    Randomise(1, rng);
    Randomise(2, rng);
    Randomise(3, rng);
    // Three values in four lie between -32 and 31, close to the surfaces' edges; the rest take any
    // 16-bit value.
    auto wild16 = [&] { return int16_t(rng() % 4 ? int32_t(rng() % 64) - 32 : int32_t(rng())); };
    // A 4-byte header and 16 grid points of two 16-bit numbers, 68 bytes, which the loop below
    // fills with 32 values.
    uint8_t* mesh = TBLalloc(0, 4 + 16 * 4);
    const uint16_t grid[2] = {4, 4};
    std::memcpy(mesh, grid, 4);
    for (int i = 0; i < 32; ++i) reinterpret_cast<int16_t*>(mesh + 4)[i] = wild16();
    // A 20-byte header area, then 9 map entries and two lookups of 3, at 4 bytes each: 80 bytes.
    // The loop below writes 30 values from byte 20, ending exactly at the block's end.
    uint8_t* axis = TBLalloc(1, (9 + 3 + 3) * 4 + 20);
    const int16_t hdr[4] = {3, 3, 3, 3};
    std::memcpy(axis, hdr, 8);
    // Two values in three are 0 to 2, valid indices into 3 entries, so the walk often gets past
    // the first lookup before it meets a wild one.
    for (int i = 0; i < 30; ++i) reinterpret_cast<int16_t*>(axis + 20)[i] = int16_t(rng() % 3 ? rng() % 3 : wild16());
    uint8_t* raster = TBLalloc(2, 6 * 20);
    for (int i = 0; i < 60; ++i) reinterpret_cast<int16_t*>(raster)[i] = wild16();
    uint8_t* pal = TBLalloc(3, 16);
    for (int i = 0; i < 16; ++i) pal[i] = uint8_t(rng());
    for (int i = 0; i < 56; ++i) reinterpret_cast<int32_t*>(&cell)[i] = int32_t(rng() % 50) - 10;
    // Must follow the loop above, whose values of -10 to 39 would be scales of nearly zero in
    // 16.16 and leave hardly anything to draw.
    cell.scale[0] = cell.scale[1] = 0x10000;
    UseCell(&cell);
    Args a;
    a.dr = HostileRect(rng);
    a.sr = HostileRect(rng);
    const DXGLRect dc = HostileRect(rng), sc = HostileRect(rng);
    a.dc = &dc;
    a.sc = rng() % 2 ? &sc : nullptr;
    for (int i = 0; i < 4; ++i) a.S[i] = Hostile(rng), a.D[i] = Hostile(rng), a.A[i] = Hostile(rng) % 300;
    for (int32_t& p : a.prm) p = int32_t(rng() % 12) - 3;
    a.prm[0] = int32_t(rng() % 5);
    // Gives each effect the block made for it: 53 the mesh, 54 the raster, 51 the palette. The
    // band list, 39, reads the raster block as its entries, and the others get the axis map.
    a.prm[1] = slot == 53 ? 0 : slot == 54 ? 2 : slot == 51 ? 3 : slot == 39 ? 2 : 1;
    // Slot 37 takes the table slot of its second map from here, so both of its maps are the axis
    // map.
    a.prm[6] = 1;
    // These three take their geometry from the parameters, so all of them go wild. This has to
    // come last, as it replaces the choices made above.
    if (slot == 38 || slot == 40 || slot == 41)
      for (int32_t& p : a.prm) p = Hostile(rng);
    // One call in three draws surface 1 onto itself, so reads and writes overlap.
    const int32_t r = Slot(tid, slot, 1, rng() % 3 ? 2 : 1, a);
    EXPECT_TRUE(r == 0 || r == 1);
    UseCell(nullptr);
  }
}

TEST_F(FxHostile, NullParameterPointersDrawNothing) {
  Make(1, 4, 4);
  Make(2, 4, 4);
  const DXGLRect r{0, 0, 4, 4};
  const BltTableRef t = BltGetTable(BltTableId::T32MMX);
  for (uint32_t slot = 32; slot < t.size; ++slot)
    EXPECT_EQ(t.slots[slot](1, &r, nullptr, nullptr, 2, &r, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0,
                            0xFFFFFFFF),
              1)
        << slot;
}

// The vector rows of the lane families against their scalar twins on random surfaces.
using Twin = int32_t (*)(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*,
                         const DXGLRect*, const int32_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*,
                         int32_t, uint32_t);

TEST_F(FxHostile, VectorRowsMatchTheirScalarTwins) {
  struct Pair {
    const char* name;
    uint32_t bits;
    Twin vec, ref;
  };
  // Each reference is the same effect template built on the scalar member of the lane family, so a
  // difference points to the vector rows.
  const Pair pairs[] = {
      {"wave24", 24, BltWave24M, blit::Wave<blit::Fam24M::Scalar>},
      {"wave32", 32, BltWave32M, blit::Wave<blit::Fam32M::Scalar>},
      {"smear24", 24, BltSmear24M, blit::Smear<blit::Fam24M::Scalar>},
      {"smear32", 32, BltSmear32M, blit::Smear<blit::Fam32M::Scalar>},
  };
  std::mt19937 rng(1219);
  for (const Pair& p : pairs)
    for (int round = 0; round < 80; ++round) {
      SCOPED_TRACE(::testing::Message() << p.name << " round " << round);
      Reset();
      // Widths from 1 to 70 cover rows shorter than one vector as well as long rows with pixels
      // left over at the end.
      const int32_t w = 1 + int32_t(rng() % 70), h = 1 + int32_t(rng() % 9);
      Make(1, w + 3, h + 2, p.bits);
      Make(2, 80, 14, p.bits);
      Randomise(1, rng);
      Randomise(2, rng);
      Make(3, 80, 14, p.bits);
      // Both destinations must start out identical, because the effects blend with what is there
      // and pixels outside the clip are compared too.
      std::memcpy(DXGLlockSurf(3, 1), DXGLlockSurf(2, 1), size_t(DXGLgetSurf(2)->imageBytes));
      Args a;
      a.sr = {int32_t(rng() % 3), int32_t(rng() % 2), 0, 0};
      a.sr.right = a.sr.left + w, a.sr.bottom = a.sr.top + h;
      a.dr = {int32_t(rng() % 9) - 3, int32_t(rng() % 5) - 2, 0, 0};
      const DXGLRect clip{int32_t(rng() % 7), int32_t(rng() % 4), 40 + int32_t(rng() % 40), 6 + int32_t(rng() % 8)};
      a.dc = rng() % 4 ? &clip : nullptr;
      for (int i = 0; i < 4; ++i) {
        // Factors run from -256 to 256 and the added colour from -300 to 300, so sums pass both
        // ends of a channel and the clamping has to agree as well.
        a.S[i] = int32_t(rng() % 513) - 256;
        a.D[i] = int32_t(rng() % 513) - 256;
        a.A[i] = int32_t(rng() % 601) - 300;
      }
      a.prm[1] = int32_t(rng() % 30) - 15, a.prm[2] = int32_t(rng()), a.prm[3] = int32_t(rng() % 9000);
      a.prm[4] = int32_t(rng() % 6), a.prm[5] = int32_t(rng()), a.prm[6] = int32_t(rng() % 9000);
      // The smear pairs, the names starting with s, read these two parameters differently from the
      // wave, so they get their own range of -20 to 2079.
      if (p.name[0] == 's') a.prm[2] = int32_t(rng() % 2100) - 20, a.prm[3] = int32_t(rng() % 2100) - 20;
      a.key = Get(1, int32_t(rng() % uint32_t(w)), 0);
      EXPECT_EQ(Run(p.vec, 2, 1, a), 1);
      EXPECT_EQ(Run(p.ref, 3, 1, a), 1);
      ASSERT_EQ(Bytes(2), Bytes(3));
    }
}

}  // namespace
