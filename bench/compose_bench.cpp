// Frame composition of a reference scene (an 800x600 background, three 400x600 keyed or blended sprites and a
// half-transparent message window), full redraw and one changed cell, against a memcpy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "blit/blit.h"
#include "compose/compose.h"
#include "display/display.h"
#include "display/surface.h"
#include "scene/scene.h"
#include "script/cell.h"
#include "script/interp.h"

namespace {

void Fill(SurfId id, uint32_t seed, bool keyHoles) {
  const DXGLSurf* s = DXGLgetSurf(id);
  uint8_t* p = DXGLlockSurf(id, 1);
  for (int32_t y = 0; y < s->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(p + size_t(y) * s->pitch);
    for (int32_t x = 0; x < s->width; ++x) {
      // Sprites are transparent (key green) outside a disc-like band, as character pictures are.
      const bool hole = keyHoles && ((x - 200) * (x - 200) + (y - 300) * (y - 300) > 180 * 180);
      row[x] = hole ? 0x00FF00u : (seed * 2654435761u + uint32_t(x) * 40503u + uint32_t(y) * 9973u) & 0xFFFFFFu;
    }
  }
}

Cell* Make(int32_t n, SurfId surf, int32_t w, int32_t h, int32_t x, int32_t y, int32_t z) {
  Cell* c = CELalloc(n);
  c->srcSurf = int32_t(surf);
  c->srcRect[2] = w;
  c->srcRect[3] = h;
  c->x = x;
  c->y = y;
  c->z = z;
  c->shown = 1;
  // Each cell in a group of its own, so that a changed cell redraws only itself.
  c->groupMask = c->redrawMask = 1u << n;
  return c;
}

void Scene() {
  SCRreset();
  DXGLreset();
  CELreset();
  APPcomposeReset();
  BltSelectTable();
  DXGLcreateSurf(SurfFrame, 800, 600, 0);
  DXGLcreateSurf(1, 800, 600, 0);
  Fill(1, 1, false);
  for (SurfId s = 2; s <= 4; ++s) {
    DXGLcreateSurf(s, 400, 600, 0);
    Fill(s, s, true);
  }
  DXGLcreateSurf(5, 800, 200, 0);
  Fill(5, 5, false);
  Make(0, 1, 800, 600, 0, 0, 0);
  Make(1, 2, 400, 600, 0, 0, 1)->colourKey = 0x00FF00;
  Cell* blended = Make(2, 3, 400, 600, 200, 0, 2);
  blended->alphaMode = 1;
  blended->alpha = 160;
  Make(3, 4, 400, 600, 400, 0, 3)->colourKey = 0x00FF00;
  Cell* window = Make(4, 5, 800, 200, 0, 400, 4);
  window->alphaMode = 1;
  window->alpha = 128;
}

void Compose() {
  APPbuildDrawList();
  APPsortDrawList();
  APPcomposeLayers(APPrenderBaseLayer() ? uint32_t(APP_BASE_DREW) : 0u);
  APPclearChanged();
}

void BM_FullRedraw(benchmark::State& state) {
  Scene();
  for (auto _ : state) {
    FullRedrawReq = 1;
    Compose();
  }
  FullRedrawReq = 0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// The message window alone changes (a new line of text): one 800x200 blend.
void BM_OneChangedCell(benchmark::State& state) {
  Scene();
  FullRedrawReq = 1;
  Compose();
  FullRedrawReq = 0;
  for (auto _ : state) {
    CellTable[4]->dirty = 1;
    Compose();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneChangedCell)->Unit(benchmark::kMillisecond);

// Baseline: copying one 800x600 32-bit frame.
void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint8_t> a(800 * 600 * 4, 1), b(800 * 600 * 4);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
