// The platform's frame path: presenting an 800x600 frame 1:1 through the SDL window (dummy video driver)
// against a memcpy of the frame; the surface service's keyed copy and 2x zoom against pixman's SRC copy
// and nearest 2x scale of the same pixels.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/backend.h"
#include "platform/surface.h"
#include "platform/window.h"

namespace {

void BM_PresentOneToOne(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  PLTuseHeadless(0);
  if (!PLTwindowOpen("bench")) {
    state.SkipWithError("no window");
    return;
  }
  PLTwindowShow(1);
  std::vector<uint32_t> frame(PLT_FRAME_W * PLT_FRAME_H);
  std::mt19937 rng(3);
  for (uint32_t& p : frame) p = rng() & 0xFFFFFF;
  for (auto _ : state) {
    frame[0] ^= 1;  // a new frame each time
    PLTpresentFrame(reinterpret_cast<const uint8_t*>(frame.data()), PLT_FRAME_W * 4);
  }
  state.SetItemsProcessed(state.iterations() * PLT_FRAME_W * PLT_FRAME_H);
  PLTwindowClose();
}
BENCHMARK(BM_PresentOneToOne)->Unit(benchmark::kMillisecond);

void BM_FrameMemcpyBaseline(benchmark::State& state) {
  std::vector<uint8_t> a(PLT_FRAME_W * PLT_FRAME_H * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * PLT_FRAME_W * PLT_FRAME_H);
}
BENCHMARK(BM_FrameMemcpyBaseline)->Unit(benchmark::kMillisecond);

// A 32-bit surface of random pixels where about one pixel in four is the key (a sprite's holes).
constexpr uint32_t kKey = 0x00FF00;
PLTSurface* Random(int32_t w, int32_t h, bool holes) {
  PLTSurface* s = PLTsurfCreate(w, h, 4);
  std::mt19937 rng(11);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(s->pixels + y * s->pitch);
    for (int32_t x = 0; x < w; ++x) row[x] = holes && (x / 16 + y / 16) % 4 == 0 ? kKey : rng() & 0xFFFFFF;
  }
  return s;
}

// Arguments: 0 the keyed copy 800x600, 1 the 2x zoom 400x300 -> 800x600, 2 the keyed 2x zoom.
void BM_Surface(benchmark::State& state) {
  const int what = int(state.range(0));
  const int32_t sw = what ? 400 : 800, sh = what ? 300 : 600;
  PLTSurface* src = Random(sw, sh, true);
  PLTSurface* dst = Random(800, 600, false);
  const PLTRect sr{0, 0, sw, sh}, dr{0, 0, 800, 600};
  for (auto _ : state) {
    if (what == 0)
      PLTsurfCopy(dst, 0, 0, src, &sr, kKey);
    else
      PLTsurfStretch(dst, &dr, nullptr, src, &sr, what == 2 ? kKey : PLT_NO_KEY);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  PLTsurfRelease(src);
  PLTsurfRelease(dst);
}
BENCHMARK(BM_Surface)->Arg(0)->Arg(1)->Arg(2);

// Arguments: 0 SRC copy 800x600, 1 nearest 2x scale 400x300 -> 800x600 (x8r8g8b8).
void BM_SurfacePixmanBaseline(benchmark::State& state) {
  const bool zoom = state.range(0) != 0;
  const int sw = zoom ? 400 : 800, sh = zoom ? 300 : 600;
  std::vector<uint32_t> sbuf(size_t(sw) * sh), dbuf(800 * 600);
  std::mt19937 rng(11);
  for (auto& v : sbuf) v = rng();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, sw, sh, sbuf.data(), sw * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, dbuf.data(), 800 * 4);
  if (zoom) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_SurfacePixmanBaseline)->Arg(0)->Arg(1);

}  // namespace
