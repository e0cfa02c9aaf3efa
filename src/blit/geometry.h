#pragma once
// The geometry of the key, tone, blend and zoom blitters: clipping, locking and the row walk, shared by
// every family; the per-pixel work comes from kernels.h.
#include <algorithm>

#include "blit/blit.h"
#include "blit/kernels.h"
#include "display/display.h"

namespace blit {

// The surfaces of a call, locked source first; false when either is missing, cannot be locked or is not
// of the family's pixel size.
struct Locked {
  DXGLSurf *src, *dst;
  uint8_t *sp, *dp;
};
inline bool Lock(SurfId dst, SurfId src, int bpp, Locked& l) {
  l.src = DXGLgetSurf(src);
  l.dst = DXGLgetSurf(dst);
  if (!l.src || !l.dst || l.src->bytesPerPixel != bpp || l.dst->bytesPerPixel != bpp) return false;
  l.sp = DXGLlockSurf(src, 1);
  l.dp = DXGLlockSurf(dst, 1);
  return l.sp && l.dp;
}

inline DXGLRect Bounds(SurfId id) {
  const DXGLSurf* s = DXGLgetSurf(id);
  return s ? DXGLRect{0, 0, s->width, s->height} : DXGLRect{0, 0, 0, 0};
}

// The common frame: the destination takes the source's size; the source is clipped to its clip, the
// destination to its clip, then both to their surfaces. False when nothing is left.
inline bool ClipPair(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, SurfId src,
                     const DXGLRect* srcRect, const DXGLRect* srcClip, DXGLRect& dr, DXGLRect& sr) {
  if (!dstRect || !srcRect) return false;
  sr = *srcRect;
  dr = {dstRect->left, dstRect->top, static_cast<int32_t>(int64_t{dstRect->left} + sr.right - sr.left),
        static_cast<int32_t>(int64_t{dstRect->top} + sr.bottom - sr.top)};
  if (srcClip && !DXGLclipRect(&dr, &sr, srcClip)) return false;
  if (dstClip && !DXGLclipRect(&sr, &dr, dstClip)) return false;
  const DXGLRect sb = Bounds(src), db = Bounds(dst);
  return DXGLclipRect(&dr, &sr, &sb) && DXGLclipRect(&sr, &dr, &db);
}

// The platform's copy of the clipped rectangle, keyed unless key is PLT_NO_KEY (slots 0 and 1).
inline int32_t PlatformCopy(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, SurfId src,
                            const DXGLRect* srcRect, const DXGLRect* srcClip, uint32_t key) {
  DXGLRect dr, sr;
  if (!ClipPair(dst, dstRect, dstClip, src, srcRect, srcClip, dr, sr)) return 1;
  DXGLSurf* s = DXGLgetSurf(src);
  DXGLSurf* d = DXGLgetSurf(dst);
  if (!s || !d || !s->surface || !d->surface) return 1;
  DXGLlockSurf(src, 0);
  DXGLlockSurf(dst, 0);
  PLTsurfCopy(d->surface, dr.left, dr.top, s->surface, &sr, key);
  return 1;
}

// The Direct3D quad hand-off of tone, blend and the zooms with them. No device is ever made, so the quad
// path is not built; the test stays so that the conditions read as they are meant.
inline bool HandsOff(SurfId dst, SurfId src, const int32_t* srcFactors, bool keyed) {
  if (!D3DGLdeviceExists() || (dst & SurfIdMask) != SurfFrame || (src & SurfIdMask) == SurfFrame) return false;
  for (int i = 0; i < 4 && srcFactors; ++i)
    if (srcFactors[i] < 0) return false;
  return !keyed || !DXGLFormatDiff;
}

template <class F, Op op>
int32_t Unscaled(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, const int32_t* dstFactors, SurfId src,
                 const DXGLRect* srcRect, const DXGLRect* srcClip, const int32_t* srcFactors, const int32_t* add,
                 uint32_t key) {
  DXGLRect dr, sr;
  if (!ClipPair(dst, dstRect, dstClip, src, srcRect, srcClip, dr, sr)) return 1;
  Locked l;
  if (!Lock(dst, src, F::Bpp, l)) return 1;
  const Ctx c = MakeCtx(srcFactors, dstFactors, add, key, KeyMask<F>(op, false));
  const uint8_t* s = l.sp + int64_t{sr.top} * l.src->pitch + int64_t{sr.left} * F::Bpp;
  uint8_t* d = l.dp + int64_t{dr.top} * l.dst->pitch + int64_t{dr.left} * F::Bpp;
  for (int32_t y = sr.top; y < sr.bottom; ++y, s += l.src->pitch, d += l.dst->pitch)
    Row<F, op>(d, s, sr.right - sr.left, c);
  return 1;
}

// Nearest-neighbour zoom: destination pixel (left + i, top + j) shows source pixel
// (srcLeft + signX * floor(i * |stepX| / 65536), srcTop + ...); drawing starts at the first visible row and
// column in closed form. Samples that fall outside the source surface are skipped.
template <class F, Op op>
int32_t Zoom(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, const int32_t* dstFactors, SurfId src,
             const DXGLRect* srcRect, const int32_t* srcFactors, const int32_t* add, uint32_t key) {
  if (!dstRect || !srcRect || dstRect->right <= dstRect->left || dstRect->bottom <= dstRect->top) return 1;
  Locked l;
  if (!Lock(dst, src, F::Bpp, l)) return 1;
  const DXGLRect& dr = *dstRect;
  const DXGLRect& sr = *srcRect;
  DXGLRect clip = Bounds(dst);
  if (dstClip) clip = {std::max(clip.left, dstClip->left), std::max(clip.top, dstClip->top),
                       std::min(clip.right, dstClip->right), std::min(clip.bottom, dstClip->bottom)};
  PLTStretchAxis ax, ay;
  if (!PLTstretchAxis(&ax, sr.left, sr.right, dr.left, dr.right, clip.left, clip.right, l.src->width) ||
      !PLTstretchAxis(&ay, sr.top, sr.bottom, dr.top, dr.bottom, clip.top, clip.bottom, l.src->height))
    return 1;
  constexpr bool zeroFourth = F::Bpp == 4 && F::Lane && Keyed(op) && op != Op::Key;
  const Ctx c = MakeCtx(srcFactors, dstFactors, add, key, KeyMask<F>(op, true));
  constexpr int64_t kChunk = 256;
  alignas(16) uint8_t stage[kChunk * F::Bpp];
  for (int64_t j = ay.first; j < ay.end; ++j) {
    const uint8_t* srow = l.sp + (sr.top + ay.At(j)) * l.src->pitch + int64_t{sr.left} * F::Bpp;
    uint8_t* d = l.dp + (dr.top + j) * l.dst->pitch + (dr.left + ax.first) * F::Bpp;
    int64_t acc = ax.first * ax.mag;
    for (int64_t i = ax.first; i < ax.end;) {
      const int64_t n = std::min(kChunk, ax.end - i);
      for (int64_t k = 0; k < n; ++k, acc += ax.mag) {
        uint32_t v = Load<F::Bpp>(srow + ax.sign * (acc >> 16) * F::Bpp);
        Store<F::Bpp>(stage + k * F::Bpp, zeroFourth ? v & 0x00FFFFFFu : v);
      }
      Row<F, op>(d, stage, n, c);
      d += n * F::Bpp;
      i += n;
    }
  }
  return 1;
}

}  // namespace blit
