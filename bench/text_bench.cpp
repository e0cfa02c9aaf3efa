// Message text drawing: characters per second plain, with a drop shadow and with the two-pixel outline, and
// a full page of 400 characters (what skip mode and the back-log draw in one frame). The baseline clears the
// same double-size layer with memset.
#include <benchmark/benchmark.h>

#include <cstring>

#include "display/display.h"
#include "display/surface.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/textslot.h"
#include "script/cell.h"
#include "script/interp.h"

namespace {

constexpr SurfId Layer = 100;
constexpr int W = 1600, H = 1200;  // an 800x600 window at double size

// Kanji and kana from the common rows, as CP932.
const char* const Sample[] = {"\x82\xa0", "\x82\xa2", "\x88\xa4", "\x8a\xbf", "\x8e\x9a", "\x83\x41", "\x83\x5c",
                              "\x93\xfa", "\x96\x7b", "\x8c\xea"};

void setUpLayer() {
  static bool ready = false;
  if (!ready) {
    DXGLreset();
    FNTreset();
    FNTstartup();
    MSGresetSlots();
    MSGresetDraw();
    ready = true;
  }
  DXGLcreateSurf(Layer, W, H, 0);
  Cell* c = CELalloc(10);
  c->srcSurf = Layer;
  c->srcRect[2] = W;
  c->srcRect[3] = H;
  c->extEffect = MsgEffectHalfAvg;
  TextSlot& t = TextSlots[0];
  t = TextSlot{};
  t[TsId] = 10;
  t[TsCurRow] = 12;
  t[TsCurAdvance] = 24;
  t[TsCurLineH] = 28;
  t[TsCurColour] = 15;
  t[TsCurBack] = -1;
  t[TsRubyCurBack] = -1;
  t[TsCurShadowCol] = 1;
  CurTextSlot = &t;
  CurLayerCell = 10;
}

// Draws count characters one call each, wrapping lines like a message window.
void drawCharacters(int count) {
  TextSlot& t = *CurTextSlot;
  for (int i = 0; i < count; ++i) {
    if (t[TsPenX] > W - 64) {
      t[TsPenX] = 0;
      t[TsPenY] += t[TsCurLineH] * 2;
      if (t[TsPenY] > H - 64) t[TsPenY] = 0;
    }
    MSGdrawString(Sample[i % 10]);
  }
}

void useShadow(int first, int last) {
  TextSlot& t = *CurTextSlot;
  t[TsFlags] = first >= 0 ? TsFlagShadow : 0;
  t[TsCurShadowFirst] = first;
  t[TsCurShadowLast] = last;
}

void BM_BaselineLayerClear(benchmark::State& state) {
  setUpLayer();
  DXGLSurf* s = DXGLgetSurf(Layer);
  uint8_t* p = DXGLlockSurf(Layer, 1);
  for (auto _ : state) {
    std::memset(p, 0, static_cast<size_t>(s->pitch) * s->height);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s->pitch * s->height);
}

void BM_Characters(benchmark::State& state) {
  setUpLayer();
  useShadow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) drawCharacters(1);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) < 0 ? "plain" : state.range(1) == 0 ? "drop shadow" : "two-pixel outline");
}

void BM_Page400(benchmark::State& state) {
  setUpLayer();
  useShadow(0, 23);
  for (auto _ : state) {
    CurTextSlot->w[TsPenX] = CurTextSlot->w[TsPenY] = 0;
    drawCharacters(400);
  }
  state.SetItemsProcessed(state.iterations() * 400);
  state.SetLabel("400 characters, two-pixel outline, double size");
}

}  // namespace

BENCHMARK(BM_BaselineLayerClear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Characters)->Args({-1, -1})->Args({0, 0})->Args({0, 23})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page400)->Unit(benchmark::kMillisecond);
