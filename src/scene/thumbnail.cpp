// Screen thumbnails and the ScrSnap command.
#include "scene/thumbnail.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/surface.h"
#include "scene/filter.h"
#include "script/command.h"
#include "script/interp.h"

uint8_t ThumbBufA[THUMB_BYTES];
uint8_t ThumbBufB[THUMB_BYTES];
uint32_t SnapFlag;
IMGHooks IMGHook;

namespace {
enum : int32_t { AREA_W = 800, AREA_H = 600 };

// A surface with at least 3 bytes per pixel and its locked pixels.
uint8_t* lockPixels(int32_t surface, const DXGLSurf** out) {
  if (surface < 0) return nullptr;
  const DXGLSurf* s = DXGLgetSurf(uint32_t(surface));
  // Callers move three bytes per pixel, so a narrower pixel is refused. *out is set before the
  // lock, so success is judged by the returned pointer alone.
  if (!s || s->bytesPerPixel < 3) return nullptr;
  *out = s;
  return DXGLlockSurf(uint32_t(surface), 1);
}

// The positions of n samples over length pixels: length / n apart, the remainder spread over them.
std::vector<int32_t> samples(int32_t length, int32_t n) {
  std::vector<int32_t> pos(static_cast<size_t>(n));
  // For 800 pixels and 224 samples step is 3 and rest 128; err starts at 112 and gains 128 per
  // sample, and when it reaches 224 the position moves one extra pixel: 0, 4, 7, 11. After the
  // last sample the steps add up to exactly 800. n must be at least 1.
  const int32_t step = length / n, rest = length % n;
  int32_t at = 0, err = n / 2;
  for (int32_t& p : pos) {
    p = at;
    at += step;
    err += rest;
    if (err >= n) {
      err -= n;
      ++at;
    }
  }
  return pos;
}
}  // namespace

int IMGshrinkThumb(uint8_t* buffer, int32_t surface, int32_t w, int32_t h, int32_t fx, int32_t fy) {
  // fy below 1 would divide by zero; it is refused like fx.
  if (!buffer || w < 1 || w > 799 || h < 1 || fx < 1 || fy < 1) return 0;
  // The products are taken in 64 bits so that they cannot wrap. The limit bounds the sample tables
  // to 51200 entries across and 38400 down, which also keeps the plain int products w * fx and h *
  // fy below in range.
  if (int64_t(w) * fx > AREA_W * 64 || int64_t(h) * fy > AREA_H * 64) return 0;
  const DXGLSurf* s = nullptr;
  const uint8_t* px = lockPixels(surface, &s);
  if (!px) return 0;
  const std::vector<int32_t> xs = samples(AREA_W, w * fx), ys = samples(AREA_H, h * fy);
  std::vector<int64_t> sum(size_t(w) * 3);
  // Skipped samples still count in the divisor, so a cell half outside the surface comes out half
  // as bright.
  const int64_t count = int64_t(fx) * fy;
  for (int32_t ty = 0; ty < h; ++ty) {
    std::fill(sum.begin(), sum.end(), 0);
    for (int32_t j = 0; j < fy; ++j) {
      const int32_t sy = ys[size_t(ty) * fy + j];
      if (sy >= s->height) continue;
      const uint8_t* row = px + size_t(s->pitch) * sy;
      for (int32_t tx = 0; tx < w; ++tx)
        for (int32_t i = 0; i < fx; ++i) {
          const int32_t sx = xs[size_t(tx) * fx + i];
          if (sx >= s->width) continue;
          const uint8_t* p = row + size_t(sx) * s->bytesPerPixel;
          for (int k = 0; k < 3; ++k) sum[size_t(tx) * 3 + k] += p[k];
        }
    }
    uint8_t* out = buffer + size_t(ty) * w * 3;
    for (size_t k = 0; k < sum.size(); ++k) out[k] = uint8_t(sum[k] / count);
  }
  return 1;
}

int IMGdrawThumb(int32_t surface, int32_t x, int32_t y, const uint8_t* buffer, int32_t w, int32_t h) {
  if (!buffer) return 0;
  const DXGLSurf* s = nullptr;
  uint8_t* px = lockPixels(surface, &s);
  if (!px) return 0;
  for (int32_t j = 0; j < h; ++j) {
    // 64-bit sums keep an x or y near the int32 limits from wrapping, so such positions are
    // clipped like others.
    const int64_t row = int64_t(y) + j;
    if (row < 0 || row >= s->height) continue;
    for (int32_t i = 0; i < w; ++i) {
      const int64_t col = int64_t(x) + i;
      if (col < 0 || col >= s->width) continue;
      std::memcpy(px + size_t(s->pitch) * size_t(row) + size_t(col) * s->bytesPerPixel,
                  buffer + (size_t(j) * w + i) * 3, 3);
    }
  }
  return 1;
}

void SCRcomScrSnap(ScrArgs& a) {
  // All four arguments are read before the replay test, so the script position moves past them
  // either way. n is the surface to read for 16 and 17, the surface to draw on for 32 and 33, and
  // the new SnapFlag for 0.
  const int32_t op = a.calc(-1), n = a.calc(0), x = a.calc(0), y = a.calc(0);
  if (SCRinReplay()) return;
  switch (op) {
    case 0: SnapFlag = uint32_t(n); break;
    case 16:
      IMGshrinkThumb(ThumbBufA, n, THUMB_W, THUMB_H, 2, 2);
      if (IMGHook.toSnapshot) IMGHook.toSnapshot(ThumbBufA);
      break;
    case 17: IMGshrinkThumb(ThumbBufB, n, THUMB_W, THUMB_H, 2, 2); break;
    case 32: IMGdrawThumb(n, x, y, ThumbBufA, THUMB_W, THUMB_H); break;
    case 33: IMGdrawThumb(n, x, y, ThumbBufB, THUMB_W, THUMB_H); break;
    default: break;
  }
}

void IMGreset() {
  std::memset(ThumbBufA, 0, sizeof ThumbBufA);
  std::memset(ThumbBufB, 0, sizeof ThumbBufB);
  SnapFlag = 0;
}
