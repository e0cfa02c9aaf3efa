// The tone-curve colour filter and the ColFilter command.
#include "scene/filter.h"

#include <algorithm>

#include "display/rebuild_log.h"
#include "display/surface.h"
#include "script/interp.h"

namespace {
enum : int32_t { MODE_GREY = 1, MODE_SEPIA = 17 };

// With p at 255 each byte lies on the first line, 0 to 255, and comes out unchanged.
constexpr int32_t kIdentity[4] = {255, 0, 255, 255};
// Two lines that meet at input 128: 64 gives 105 * 64 / 128 = 52, and 192 gives 105 + 150 * 64 /
// 127 = 180.
constexpr int32_t kSepiaGreen[4] = {128, 0, 105, 255};
constexpr int32_t kSepiaBlue[4] = {128, 0, 90, 255};

const DXGLSurf* surfaceOf(int32_t n) {
  const DXGLSurf* s = n >= 0 ? DXGLgetSurf(uint32_t(n)) : nullptr;
  // The filter touches bytes 0 to 2 of a pixel, so surfaces with fewer than three bytes per pixel
  // are refused.
  return s && s->bytesPerPixel >= 3 ? s : nullptr;
}

// The unfiltered byte and the curve's value mixed by the strength.
uint8_t mix(int32_t strength, int32_t v, int32_t curved) {
  // Strength 0 returns v and 255 returns the curve's value. Strength 128 with v 100 and curved 200
  // gives 38300 / 255 = 150.
  return uint8_t((int64_t(255 - strength) * v + int64_t(curved) * strength) / 255);
}

uint32_t packGroup(const int32_t* g) {
  return uint32_t(g[3]) * 16777216u + uint32_t(g[2]) * 65536u + uint32_t(g[1]) * 256u + uint32_t(g[0]);
}

// A filter of a surface onto itself is a step of the surface's rebuild, unless a rebuild is replaying.
void logFilter(int32_t surf, int32_t strength, int32_t mode, const int32_t* curve) {
  // During a replay the step is already in the log; appending it again would make the log grow
  // with each rebuild.
  if (SurfReloadFlag) return;
  const int slot = DXGLlogSlot(uint32_t(surf));
  if (slot < 0) return;
  DXGLlogAppend(slot, -1,
                {{0, 0, uint32_t(mode) * 256u + uint32_t(strength), packGroup(curve), packGroup(curve + 4),
                  packGroup(curve + 8)}});
}
}  // namespace

int32_t IMGcurve(const int32_t* g, int32_t v) {
  const int64_t p = g[0], a = g[1], b = g[2], e = g[3];
  // A p of 0 skips this line and its division by p; the whole range then runs from b to e.
  if (p >= 1 && v <= p) return int32_t(a + (b - a) * v / p);
  return int32_t(b + (e - b) * (v - p) / (255 - p));
}

int IMGcolFilter(int32_t dst, int32_t src, int32_t strength, int32_t mode, const int32_t* curve) {
  const DXGLSurf* d = surfaceOf(dst);
  const DXGLSurf* s = surfaceOf(src);
  if (!d || !s) return 0;
  uint8_t* dp = DXGLlockSurf(uint32_t(dst), 1);
  const uint8_t* sp = DXGLlockSurf(uint32_t(src), 1);
  if (!dp || !sp) return 0;
  // Only the area common to both surfaces is filtered, from the top left corner; nothing is
  // scaled.
  const int32_t w = std::min(d->width, s->width), h = std::min(d->height, s->height);
  if (mode == IMG_FILTER_CHANNEL || mode == IMG_FILTER_LUMINANCE) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* in = sp + size_t(s->pitch) * y;
      uint8_t* out = dp + size_t(d->pitch) * y;
      for (int32_t x = 0; x < w; ++x, in += s->bytesPerPixel, out += d->bytesPerPixel) {
        // The source bytes are copied out before any is written, because dst and src may be the
        // same surface.
        const int32_t v[3] = {in[0], in[1], in[2]};
        if (mode == IMG_FILTER_CHANNEL) {
          for (int k = 0; k < 3; ++k) out[k] = mix(strength, v[k], IMGcurve(curve + 4 * k, v[k]));
        } else {
          // The curves see the average; the strength mixes with each unfiltered byte, so that strength 0
          // keeps the picture as it is.
          const int32_t grey = (v[0] + v[1] + v[2]) / 3;
          for (int k = 0; k < 3; ++k) out[2 - k] = mix(strength, v[2 - k], IMGcurve(curve + 4 * k, grey));
        }
      }
    }
  }
  if (dst == src) logFilter(dst, strength, mode, curve);
  return 1;
}

void SCRcomColFilter(ScrArgs& a) {
  const int32_t dst = a.calc(-1), src = a.calc(-1), strength = a.calc(0), mode = a.calc(0);
  int32_t curve[IMG_CURVE_WORDS];
  for (int32_t& c : curve) c = a.calc(0);
  if (SCRinReplay()) return;
  // The low four bits choose the mode, but the two presets are matched on the whole word and
  // replace the curves given by the script.
  int32_t m = mode & 15;
  if (mode == MODE_GREY || mode == MODE_SEPIA) {
    const int32_t* groups[3] = {kIdentity, mode == MODE_SEPIA ? kSepiaGreen : kIdentity,
                                mode == MODE_SEPIA ? kSepiaBlue : kIdentity};
    for (int g = 0; g < 3; ++g)
      for (int i = 0; i < 4; ++i) curve[4 * g + i] = groups[g][i];
    m = IMG_FILTER_LUMINANCE;
  }
  IMGcolFilter(dst, src, strength, m, curve);
}
