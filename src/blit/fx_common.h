#pragma once
// What the effect blitters share: the argument list, surface views that refuse reads and writes outside
// their surface, the two-term channel mix of the families, and the cell strength.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "blit/geometry.h"

namespace blit {

#define MIVO_FX_ARGS                                                                                           \
  [[maybe_unused]] SurfId dst, [[maybe_unused]] const DXGLRect *dstRect, [[maybe_unused]] const DXGLRect *dstClip, \
      [[maybe_unused]] const int32_t *dstFactors, [[maybe_unused]] SurfId src,                                   \
      [[maybe_unused]] const DXGLRect *srcRect, [[maybe_unused]] const DXGLRect *srcClip,                        \
      [[maybe_unused]] const int32_t *srcFactors, [[maybe_unused]] int32_t prm0, [[maybe_unused]] int32_t r1,    \
      [[maybe_unused]] int32_t r2, [[maybe_unused]] const int32_t *prm, [[maybe_unused]] const int32_t *add,     \
      [[maybe_unused]] int32_t r3, [[maybe_unused]] uint32_t key
#define MIVO_FX_PASS dst, dstRect, dstClip, dstFactors, src, srcRect, srcClip, srcFactors, prm0, r1, r2, prm, add, r3, key

// One member per family from a template over the family.
#define MIVO_FX_DEF(name, ...) \
  int32_t name(MIVO_FX_ARGS) { return __VA_ARGS__(MIVO_FX_PASS); }
#define MIVO_FX_FAMILIES(name, impl)        \
  MIVO_FX_DEF(name##24, impl<blit::Fam24>)   \
  MIVO_FX_DEF(name##32, impl<blit::Fam32>)   \
  MIVO_FX_DEF(name##24M, impl<blit::Fam24M>) \
  MIVO_FX_DEF(name##32M, impl<blit::Fam32M>)

// A locked surface of one pixel size; empty (p null) when missing, unlockable or of another size.
struct View {
  uint8_t* p = nullptr;
  int32_t w = 0, h = 0, pitch = 0, bpp = 0;
  DXGLSurf* surf = nullptr;
  bool In(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t* At(int64_t x, int64_t y) const { return p + y * pitch + x * bpp; }
  DXGLRect Bounds() const { return {0, 0, w, h}; }
};
// The views of a locked source and destination.
inline View SrcView(const Locked& lk, int bpp) {
  return {lk.sp, lk.src->width, lk.src->height, lk.src->pitch, bpp, lk.src};
}
inline View DstView(const Locked& lk, int bpp) {
  return {lk.dp, lk.dst->width, lk.dst->height, lk.dst->pitch, bpp, lk.dst};
}
// The prologue of an effect over a source and a destination: both locked, and their views (false when
// Lock refuses); with the rectangles, the pair clipped first as ClipPair does.
inline bool LockPair(SurfId dst, SurfId src, int bpp, View& s, View& d) {
  Locked lk;
  if (!Lock(dst, src, bpp, lk)) return false;
  s = SrcView(lk, bpp);
  d = DstView(lk, bpp);
  return true;
}
inline bool ClipLockPair(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, SurfId src,
                         const DXGLRect* srcRect, const DXGLRect* srcClip, int bpp, DXGLRect& dr, DXGLRect& sr, View& s,
                         View& d) {
  return ClipPair(dst, dstRect, dstClip, src, srcRect, srcClip, dr, sr) && LockPair(dst, src, bpp, s, d);
}
inline View LockView(SurfId id, int bpp) {
  View v;
  DXGLSurf* s = DXGLgetSurf(id);
  if (!s || s->bytesPerPixel != bpp) return v;
  uint8_t* p = DXGLlockSurf(id, 1);
  if (!p) return v;
  return {p, s->width, s->height, s->pitch, bpp, s};
}

// The clip intersected with the surface's bounds (null clip: the bounds).
inline DXGLRect ClipTo(const View& v, const DXGLRect* clip) {
  DXGLRect c = v.Bounds();
  if (clip) c = {std::max(c.left, clip->left), std::max(c.top, clip->top), std::min(c.right, clip->right),
                 std::min(c.bottom, clip->bottom)};
  return c;
}
inline bool Empty(const DXGLRect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// 32-bit product as the machine forms it (wrapping).
inline int32_t Mul32(int32_t a, int32_t b) { return Wrap32(int64_t{a} * b); }

constexpr int Channels(int bpp, bool lane) { return bpp == 4 && lane ? 4 : 3; }

// Per channel: the plain families floor (a * wa + b * wb) / 128 in 32 bits, the lane families floor each
// product in its 16-bit lane and saturate the sum; then the add colour and a clamp to 0..255. The plain
// 32-bit family writes 0 into the fourth byte, the lane 32-bit family computes it.
template <class F>
inline uint32_t Mix(uint32_t a, const int32_t* wa, uint32_t b, const int32_t* wb, const int32_t* add) {
  uint32_t out = 0;
  for (int i = 0; i < Channels(F::Bpp, F::Lane); ++i) {
    const int32_t ac = (a >> (8 * i)) & 255, bc = (b >> (8 * i)) & 255;
    int32_t r;
    if constexpr (F::Lane) {
      const int16_t v = Sat16(LaneMul(ac, wa[i]) + LaneMul(bc, wb[i]));
      r = Clamp8(Sat16(v + static_cast<int16_t>(add[i])));
    } else {
      const uint32_t v = uint32_t(ac) * uint32_t(wa[i]) + uint32_t(bc) * uint32_t(wb[i]);
      r = Clamp8(int64_t{static_cast<int32_t>(v) >> 7} + add[i]);
    }
    out |= static_cast<uint32_t>(r) << (8 * i);
  }
  return out;
}

struct Four {
  int32_t v[4];
};
inline Four Splat(int32_t w) { return {{w, w, w, w}}; }
// Factors halved (null: 255), add colours as given (null: 0).
inline Four Halved(const int32_t* f) {
  Four r;
  for (int i = 0; i < 4; ++i) r.v[i] = Half(f ? f[i] : 255);
  return r;
}
inline Four Adds(const int32_t* a) {
  Four r;
  for (int i = 0; i < 4; ++i) r.v[i] = a ? a[i] : 0;
  return r;
}

// The strength of the cell being drawn: tone scaled by 255 (alpha mode 0), -255 (mode 3, subtracts) or the
// cell's alpha; without a cell S when D is 255, else D xor 255.
inline int32_t CellStrength(const int32_t* srcFactors, const int32_t* dstFactors) {
  const int32_t S = srcFactors ? srcFactors[0] : 255, D = dstFactors ? dstFactors[0] : 255;
  const BltCellArgs* c = BltCurArgs;
  if (!c) return D == 255 ? S : D ^ 255;
  const int32_t m = c->alphaMode == 0 ? 255 : c->alphaMode == 3 ? -255 : c->alpha;
  return static_cast<int32_t>(int64_t{c->tone} * m / 255);
}

// Bakes the blue bytes of the mask into the fourth bytes of the source (32-bit surfaces), over the part both
// cover, once: bit 0 of the source's flag word marks it done.
inline void BakeMask(const View& s, const View& mask) {
  if (s.surf->mode & 1) return;
  if (!mask.p) return;
  for (int32_t y = 0; y < std::min(s.h, mask.h); ++y)
    for (int32_t x = 0; x < std::min(s.w, mask.w); ++x) s.At(x, y)[3] = mask.At(x, y)[0];
  s.surf->mode |= 1;
}

// A DdaStep that moves a 64-bit position; one whose numerator is 0 or whose denominator is not a
// positive 32-bit number never moves.
struct Stepper {
  DdaStep d{};
  void Init(int64_t n, int64_t den) {
    if (den <= 0 || n == 0 || den > INT32_MAX || n > INT32_MAX || n < -INT64_C(2147483647)) {
      d = {};
      return;
    }
    DdaStepInit(&d, n, int32_t(den));
  }
  void Step(int64_t& v) {
    v += d.whole;
    d.acc += d.fraction;
    if (d.acc >= 65536) {
      d.acc -= 65536;
      v += d.sign;
    }
  }
};

}  // namespace blit
