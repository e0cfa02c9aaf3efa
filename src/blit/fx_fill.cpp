// Slots 32 to 34: a solid fill, a double sine wave, and a blend through a per-pixel mask.
#include "base/fix.h"
#include "blit/effects.h"
#include "blit/fx_common.h"
#include "blit/fx_twins.h"

using namespace blit;

namespace {

// The fill colour, scaled by the raw source factors, joins the add colour of a destination tone.
template <class F>
int32_t Fill(MIVO_FX_ARGS) {
  // Refused input returns 1 just as a finished fill does, so the caller cannot tell the two apart.
  if (!dstRect || !srcRect || !prm) return 1;
  const View d = LockView(dst, F::Bpp);
  if (!d.p) return 1;
  const DXGLRect c = ClipTo(d, dstClip);
  const int64_t l = std::max<int64_t>(dstRect->left, c.left), t = std::max<int64_t>(dstRect->top, c.top);
  // Only the position comes from dstRect; the size is that of srcRect, though no source pixel is
  // read. The sums are 64-bit so that extreme rectangles cannot overflow before they are clipped.
  const int64_t r = std::min<int64_t>(int64_t{dstRect->left} + srcRect->right - srcRect->left, c.right);
  const int64_t b = std::min<int64_t>(int64_t{dstRect->top} + srcRect->bottom - srcRect->top, c.bottom);
  const Four hd = Halved(dstFactors), a = Adds(add);
  int32_t col[4];
  for (int i = 0; i < 4; ++i)
    col[i] = static_cast<int32_t>(int64_t{(prm[0] >> (8 * i)) & 255} * (srcFactors ? srcFactors[i] : 255) / 255);
  // A channel's result depends on its own value only: one table per channel, made once per call.
  constexpr int channels = Channels(F::Bpp, F::Lane);
  uint32_t lut[4][256] = {};
  for (int i = 0; i < channels; ++i)
    for (int32_t v = 0; v < 256; ++v) {
      int32_t o;
      // The lane path saturates to 16 bits after each addition, the plain path sums in full and
      // clamps once. For v = 200, a halved factor of 64, add 10 and colour 100, the plain path
      // gives 100 + 10 + 100 = 210.
      if constexpr (F::Lane)
        o = Clamp8(Sat16(Sat16(LaneMul(v, hd.v[i]) + int16_t(a.v[i])) + int16_t(col[i])));
      else
        o = Clamp8(int64_t{Mul32(v, hd.v[i]) >> 7} + a.v[i] + col[i]);
      // Entries are stored already shifted into place, so a pixel is just the OR of its lookups;
      // where three channels are built, a fourth byte is written as 0.
      lut[i][v] = uint32_t(o) << (8 * i);
    }
  for (int64_t y = t; y < b; ++y) {
    uint8_t* p = d.At(l, y);
    for (int64_t x = l; x < r; ++x, p += F::Bpp) {
      const uint32_t v = Load<F::Bpp>(p);
      uint32_t out = 0;
      for (int i = 0; i < channels; ++i) out |= lut[i][(v >> (8 * i)) & 255];
      Store<F::Bpp>(p, out);
    }
  }
  return 1;
}

// Each destination line shifted by dx across and sampled dy lines up; the lane families skip keyed pixels.

int32_t Log2Up(int32_t v) {
  // Finds the smallest n with 2^n >= v: 5 and 8 both give 3, while 1 or less gives 0.
  int32_t n = 0;
  while (n < 31 && (int64_t{1} << n) < v) ++n;
  return n;
}

// The alpha of each pixel comes from the surface named by prm0: its first three bytes weighted by
// P(1) to P(3), plus the offset P(4).
template <class F>
int32_t AlphaMap(MIVO_FX_ARGS) {
  if (!prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  DXGLRect dr, sr;
  View s, d;
  if (!ClipLockPair(dst, dstRect, dstClip, src, srcRect, srcClip, F::Bpp, dr, sr, s, d)) return 1;
  const View m = LockView(SurfId(prm0), F::Bpp);
  const int32_t D0 = dstFactors ? dstFactors[0] : 255;
  const int32_t k = CellStrength(srcFactors, dstFactors), e = D0 ^ 255;
  const bool fast = k == 255 && D0 == 0;
  const bool bake = F::Bpp == 4 && fast && P(2) == 0 && P(3) == 0;
  // Baked alpha lives in the source's fourth byte. Once the flag bit is set the mask is not read
  // again, so later changes to it have no effect and it may even be absent.
  if (bake) {
    BakeMask(s, m);
    if (!(s.surf->mode & 1)) return 1;  // no mask to bake from
  } else {
    // The mask is read at the source's coordinates: keep to the part it covers.
    if (!m.p) return 1;
    const DXGLRect mb = m.Bounds();
    if (!DXGLclipRect(&dr, &sr, &mb)) return 1;
  }
  const Four A = Adds(add);
  // Used by the baked route only, where the weight acts as the next power of two: P(1) = 5
  // multiplies by 8.
  const int32_t shift = P(1) <= 1 ? 0 : Log2Up(P(1));
  const bool blueOnly = P(1) == 1 && P(2) == 0 && P(3) == 0;
  for (int32_t j = 0; j < sr.bottom - sr.top; ++j)
    for (int32_t i = 0; i < sr.right - sr.left; ++i) {
      const int32_t x = sr.left + i, y = sr.top + j;
      uint8_t* sp = s.At(x, y);
      uint8_t* dp = d.At(dr.left + i, dr.top + j);
      int64_t a;
      if (bake) {
        a = (int64_t{sp[3]} << shift) + P(4);
      } else {
        const uint8_t* mp = m.At(x, y);
        a = F::Bpp == 3 && fast && blueOnly
                ? int64_t{mp[0]} + P(4)
                : int64_t{Wrap32(int64_t{mp[0]} * P(1) + int64_t{mp[1]} * P(2) + int64_t{mp[2]} * P(3) + P(4))};
      }
      // The plain families may keep a value out of range on the fast route, because the tests for
      // <= 0 and >= 255 below catch both ends.
      if (F::Lane || !fast) a = std::clamp<int64_t>(a, 0, 255);
      const uint32_t sv = Load<F::Bpp>(sp), dv = Load<F::Bpp>(dp);
      if (!fast) {
        // Weights are in 128ths. With a = 128, k = 200 and D0 = 55, e is 200, so ws = 101 >> 1 =
        // 50 and wd = 156 >> 1 = 78. A negative k makes ws negative and subtracts the source.
        const int32_t ws = static_cast<int32_t>((a * k / 255 + 1) >> 1);
        const int32_t wd = static_cast<int32_t>((256 - a * e / 255) >> 1);
        Store<F::Bpp>(dp, Mix<F>(sv, Splat(ws).v, dv, Splat(wd).v, A.v));
        continue;
      }
      // Both ends bypass Mix, so the add colour is not applied to fully clear or fully opaque
      // pixels.
      if (a <= 0) continue;
      if (a >= 255) {
        Store<F::Bpp>(dp, sv);
        continue;
      }
      const int32_t w = static_cast<int32_t>((a + 1) >> 1);
      const bool halves = F::Bpp == 3 && F::Lane && !blueOnly;
      // Rounding each half down separately can lose one part: a = 100 gives 50 and 77 here, but 50
      // and 78 otherwise.
      const int32_t ws = halves ? int32_t(a >> 1) : w, wd = halves ? int32_t((255 - a) >> 1) : 128 - w;
      Store<F::Bpp>(dp, Mix<F>(sv, Splat(ws).v, dv, Splat(wd).v, A.v));
    }
  return 1;
}

}  // namespace

namespace blit {

// P(1) to P(3) are the amplitude, starting phase and phase step per line of the sideways shift;
// P(4) to P(6) are the same for the vertical one.
template <class F>
int32_t Wave(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  const DXGLRect& sr = *srcRect;
  const DXGLRect limit = srcClip ? *srcClip : sr;
  const DXGLRect c = ClipTo(d, dstClip);
  const int64_t w = int64_t{sr.right} - sr.left;
  const int64_t top = dstRect->top, bottom = std::min<int64_t>(top + sr.bottom - sr.top, c.bottom);
  const int64_t first = std::max<int64_t>(top, c.top);
  // Lines above the clip still advance the phases.
  uint32_t p1 = uint32_t(P(2)) + uint32_t(P(3)) * uint32_t(first - top);
  // The phases may wrap freely: 2^32 is a whole number of 65536-unit turns, so the sine does not
  // jump.
  uint32_t p2 = uint32_t(P(5)) + uint32_t(P(6)) * uint32_t(first - top);
  const Ctx ctx = MakeCtx(srcFactors, dstFactors, add, F::Lane ? key : 0xFFFFFFFFu, 0xFFFFFFFFu);
  for (int64_t y = first; y < bottom; ++y, p1 += uint32_t(P(3)), p2 += uint32_t(P(6))) {
    // The shift floors: amplitude 10 at an eighth of a turn gives 7, and at minus an eighth gives
    // -8.
    const int32_t dx = Mul32(FIXsin(int32_t(p1)), P(1)) >> 16;
    const int32_t dy = Mul32(FIXsin(int32_t(p2)), P(4)) >> 16;
    int64_t sy = sr.top + (y - top) - dy;
    // Lines displaced beyond the source limit repeat its edge line; one still outside the surface
    // after that is skipped.
    if (sy >= limit.bottom) sy = int64_t{limit.bottom} - 1;
    if (sy < limit.top) sy = limit.top;
    if (sy < 0 || sy >= s.h) continue;
    // Column i goes from source sr.left + i to destination dstRect->left + dx + i.
    const int64_t x0 = int64_t{dstRect->left} + dx;
    // The start satisfies three bounds at once: the row's own beginning, the destination clip and
    // the source surface's left edge. With x0 = -4 and c.left = 0, the first column is at least 4.
    const int64_t i0 = std::max({int64_t{0}, c.left - x0, -int64_t{sr.left}});
    const int64_t i1 = std::min({w, c.right - x0, int64_t{s.w} - sr.left});
    if (i1 <= i0) continue;
    Row<F, Op::BlendKey>(d.At(x0 + i0, y), s.At(sr.left + i0, sy), i1 - i0, ctx);
  }
  return 1;
}

// Explicit instantiation gives these two variants external linkage, which Wave can have only
// outside the unnamed namespace.
template int32_t Wave<Fam24M::Scalar>(MIVO_FX_ARGS);
template int32_t Wave<Fam32M::Scalar>(MIVO_FX_ARGS);

}  // namespace blit


MIVO_FX_FAMILIES(BltFill, Fill)
MIVO_FX_FAMILIES(BltWave, Wave)
MIVO_FX_FAMILIES(BltAlphaMap, AlphaMap)
