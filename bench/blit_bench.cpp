// Blitters of the 32-bit families against memcpy and pixman, in pixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "blit/blit.h"
#include "display/display.h"
#include "display/surface.h"

namespace {

// Shared by the blit cases below: MakeSurfaces recreates both ids, so a case depends on no pixels
// left by the one before.
constexpr SurfId kSrc = 1, kDst = 2;

// Resets the display before creating the surfaces, then fills both from one fixed-seed generator,
// so runs see identical pixels while source and destination differ from each other.
void MakeSurfaces(int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  DXGLreset();
  DXGLcreateSurf(kSrc, sw, sh, 0);
  DXGLcreateSurf(kDst, dw, dh, 0);
  std::mt19937 rng(7);
  for (SurfId id : {kSrc, kDst}) {
    const DXGLSurf* s = DXGLgetSurf(id);
    uint8_t* p = DXGLlockSurf(id, 1);
    for (int i = 0; i < s->imageBytes; ++i) p[i] = uint8_t(rng());
  }
}

// Arguments: table (0 plain 32-bit, 1 "MMX" 32-bit), slot, size (800x600 or 256x256).
void BM_Slot(benchmark::State& state) {
  const BltTableId table = state.range(0) ? BltTableId::T32MMX : BltTableId::T32;
  const uint32_t slot = uint32_t(state.range(1));
  const int32_t w = int32_t(state.range(2)), h = w == 800 ? 600 : w;
  MakeSurfaces(w, h, w, h);
  // BltSlotFunc takes a slot number alone, so the table has to be selected before the lookup.
  BltUseTable(table);
  const DXGLRect r{0, 0, w, h};
  // The first three entries of S and D add up to 256 pairwise, for example 200 + 56.
  const int32_t S[4] = {200, 180, 160, 255}, D[4] = {56, 76, 96, 0}, A[4] = {3, 2, 1, 0};
  // A key taken from the source so the keyed slots skip some pixels.
  uint32_t key;
  // Byte offset 40 is pixel 10 of the first row at 4 bytes a pixel.
  std::memcpy(&key, DXGLlockSurf(kSrc, 1) + 40, 4);
  // The fill randomises the top byte too; masking leaves the 24 colour bits, so 0xAB123456 becomes
  // 0x00123456.
  key &= 0x00FFFFFF;
  const BltFunc f = BltSlotFunc(slot);
  // The destination is not refilled between passes, so a slot that reads it works on the result of
  // the previous pass.
  for (auto _ : state) {
    f(kDst, &r, &r, D, kSrc, &r, &r, S, 0, 0, 0, nullptr, A, 0, key);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{w} * h);
  DXGLreset();
}

// Registers 2 x 16 x 2 = 64 cases.
void SlotArgs(benchmark::internal::Benchmark* b) {
  for (int table : {0, 1})
    for (int slot = 0; slot < 16; ++slot)
      for (int size : {800, 256}) b->Args({table, slot, size});
}
BENCHMARK(BM_Slot)->Apply(SlotArgs);

// Effects that need no parameter table, 800x600. Arguments: table, slot (32 fill, 33 wave, 49 half average,
// 55 smear).
void BM_Effect(benchmark::State& state) {
  const BltTableId table = state.range(0) ? BltTableId::T32MMX : BltTableId::T32;
  const uint32_t slot = uint32_t(state.range(1));
  MakeSurfaces(800, 600, 800, 600);
  const DXGLRect r{0, 0, 800, 600};
  const int32_t S[4] = {200, 180, 160, 255}, D[4] = {56, 76, 96, 0}, A[4] = {3, 2, 1, 0};
  // prm[1..] of each slot: fill colour; wave amplitudes, phases and advances; smear coefficients.
  int32_t prm[18] = {};
  // Slot 49 matches none of these tests and runs with all of prm zero.
  if (slot == 32) prm[0] = 0x336699;
  if (slot == 33) prm[0] = 6, prm[2] = 300, prm[3] = 2, prm[5] = 200;
  if (slot == 55) prm[1] = 1800, prm[2] = 1700;
  // Fetches the slot straight from the named table, with no BltUseTable call.
  const BltFunc f = BltGetTable(table).slots[slot];
  for (auto _ : state) {
    // This key has its top byte set, so no plain 24-bit colour equals it.
    f(kDst, &r, &r, D, kSrc, &r, &r, S, 0, 0, 0, prm, A, 0, 0xFFFFFFFF);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  DXGLreset();
}
BENCHMARK(BM_Effect)->ArgsProduct({{0, 1}, {32, 33, 49, 55}});

// Arguments: table, slot, scale (0: 2x, 1: 0.5x, 2: mirrored at 1x). Destination 800x600.
void BM_Zoom(benchmark::State& state) {
  const BltTableId table = state.range(0) ? BltTableId::T32MMX : BltTableId::T32;
  const uint32_t slot = uint32_t(state.range(1));
  const int mode = int(state.range(2));
  // The destination stays 800x600 and the source size sets the scale: 400x300 doubles, 1600x1200
  // halves.
  const int32_t sw = mode == 0 ? 400 : mode == 1 ? 1600 : 800, sh = mode == 0 ? 300 : mode == 1 ? 1200 : 600;
  MakeSurfaces(sw, sh, 800, 600);
  BltUseTable(table);
  const DXGLRect dr{0, 0, 800, 600};
  // Mirroring swaps the horizontal edges: the source runs from column 799 down to an exclusive -1,
  // still 800 columns.
  const DXGLRect sr = mode == 2 ? DXGLRect{sw - 1, 0, -1, sh} : DXGLRect{0, 0, sw, sh};
  const int32_t S[4] = {200, 180, 160, 255}, D[4] = {56, 76, 96, 0};
  const BltFunc f = BltSlotFunc(slot);
  for (auto _ : state) {
    // The source clip, prm and A are null here, so a slot added to this list must not read them.
    f(kDst, &dr, &dr, D, kSrc, &sr, nullptr, S, 0, 0, 0, nullptr, nullptr, 0, 0x00FF00FF);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  DXGLreset();
}
BENCHMARK(BM_Zoom)->ArgsProduct({{0, 1}, {8, 12, 14}, {0, 1, 2}});

void BM_MemcpyBaseline(benchmark::State& state) {
  std::vector<uint8_t> a(800 * 600 * 4, 1), b(800 * 600 * 4);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    // Lets the buffer's address escape, so that ClobberMemory covers it and the copy cannot be
    // optimised away.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_MemcpyBaseline);

// Arguments: 0 SRC, 1 ADD, 2 OVER with a solid a8 mask, 3 nearest 2x scale; 800x600 x8r8g8b8.
void BM_PixmanBaseline(benchmark::State& state) {
  const int what = int(state.range(0));
  const int sw = what == 3 ? 400 : 800, sh = what == 3 ? 300 : 600;
  std::vector<uint32_t> sbuf(size_t(sw) * sh), dbuf(800 * 600);
  std::mt19937 rng(7);
  for (auto& v : sbuf) v = rng();
  for (auto& v : dbuf) v = rng();
  // Pixman uses these buffers in place, so the vectors must outlive the images. OVER needs the
  // a8r8g8b8 source, whose random top byte becomes per-pixel alpha; strides are in bytes.
  pixman_image_t* src = pixman_image_create_bits(what == 2 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, sw, sh, sbuf.data(), sw * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, dbuf.data(), 800 * 4);
  // Pixman colour channels are 16 bits wide, so 0x8000 is about half coverage.
  pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = what == 2 ? pixman_image_create_solid_fill(&half) : nullptr;
  if (what == 3) {
    pixman_transform_t t;
    // The transform maps destination to source coordinates, so a factor of 0.5 enlarges twofold:
    // destination x 600 reads near source x 300.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  const pixman_op_t op = what == 1 ? PIXMAN_OP_ADD : what == 2 ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  for (auto _ : state) {
    pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  // The mask exists in the OVER case alone, and is null otherwise.
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanBaseline)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace

// Stays outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
