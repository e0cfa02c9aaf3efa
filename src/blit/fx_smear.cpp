// Slot 55 (a horizontal motion smear) of every family, and slots 56 (refraction through a per-pixel map) and
// 66 (rule-image mask) of the lane 32-bit family.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blit/effects.h"
#include "blit/fx_common.h"
#include "blit/fx_twins.h"
#include "blit/prmtbl.h"

using namespace blit;

namespace {

// The value 1.0 in the filter's fixed point.
constexpr int32_t kSmearOne = 2048;

// Pixels after which a weight of k/2048 per step has fallen to two thirds, halved.
const int32_t* WarmUp() {
  // Entry 0 stays zero because the loop starts at 1, where the logarithm is defined. For k = 2000
  // the ratio is about 17.1, cut to 17 and halved to 8.
  static int32_t t[kSmearOne];
  static bool built = false;
  if (!built) {
    for (int32_t k = 1; k < kSmearOne; ++k)
      t[k] = static_cast<int32_t>(std::log(2.0 / 3.0) / std::log(double(k) / kSmearOne)) / 2;
    built = true;
  }
  return t;
}

// Running channel values scaled by 2048, so 255 is held as 522240.
struct Acc {
  int32_t c[3];
};

// One step of the recursive filter per channel (11-bit fixed point).
inline void Step(Acc& a, uint32_t s, int32_t k) {
  // The two weights add up to 2048, so a flat row keeps its exact value. The largest product, 2047
  // * 522240, still fits in 32 bits.
  for (int i = 0; i < 3; ++i) a.c[i] = int32_t((s >> (8 * i)) & 255) * (kSmearOne - k) + ((k * a.c[i]) >> 11);
}
// Seeding with the edge pixel acts as if it had repeated forever before the row, so the smear does
// not fade in from black.
inline Acc Start(uint32_t s) {
  Acc a;
  for (int i = 0; i < 3; ++i) a.c[i] = int32_t((s >> (8 * i)) & 255) * kSmearOne;
  return a;
}


struct RefractEntry {
  uint8_t pixel[4];  // blue, green, red, weight
  int16_t dx, dy;
};
static_assert(sizeof(RefractEntry) == 8);

int32_t Refract(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  // Only the source's size is used: the colours drawn come from the table, laid out in rows as
  // wide as this surface.
  const DXGLSurf* ss = DXGLgetSurf(src);
  const PrmTblSlotRec* t = TBLget(P(1), sizeof(RefractEntry));
  const View d = LockView(dst, 4);
  if (!ss || !t || !d.p) return 1;
  const int64_t width = ss->width;
  DXGLRect C = srcClip ? *srcClip : DXGLRect{0, 0, ss->width, ss->height};
  if (C.left < 0) C.left = 0;
  if (C.right > ss->width) C.right = ss->width;
  if (C.top < 0) C.top = 0;
  // The clamps below need a low bound no greater than the high one, which an empty clip would
  // break.
  if (Empty(C)) return 1;
  // An entry of the map, or null where the map ends (or the position is off its rows).
  auto entry = [&](int64_t x, int64_t y) -> const RefractEntry* {
    if (x < 0 || x >= width || y < 0) return nullptr;
    const uint64_t at = uint64_t(y * width + x) * sizeof(RefractEntry);
    return at + sizeof(RefractEntry) <= t->size ? reinterpret_cast<const RefractEntry*>(t->data + at) : nullptr;
  };
  // Scales each entry's own weight: weight 200 at strength 128 gives 200 * 128 / 255 = 100.
  const int32_t strength = std::clamp(P(2), 0, 255);
  const Four A = Adds(add);
  const DXGLRect& S = *srcRect;
  // Only destination pixels on the surface.
  const int64_t i0 = std::max<int64_t>(0, -int64_t{dstRect->left}), j0 = std::max<int64_t>(0, -int64_t{dstRect->top});
  const int64_t i1 = std::min<int64_t>(int64_t{S.right} - S.left, int64_t{d.w} - dstRect->left);
  const int64_t j1 = std::min<int64_t>(int64_t{S.bottom} - S.top, int64_t{d.h} - dstRect->top);
  for (int64_t j = j0; j < j1; ++j)
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t x = S.left + i, y = S.top + j;
      const RefractEntry* e = entry(x, y);
      if (!e) continue;
      const int32_t w = e->pixel[3] * strength / 255;
      if (w == 0) continue;
      // The weight came from the unclamped position, but the displacement is read at the position
      // clamped to the clip. It is followed once: the entry it leads to gives the colour, and that
      // entry's own displacement is ignored.
      const int64_t x1 = std::clamp<int64_t>(x, C.left, C.right - 1), y1 = std::clamp<int64_t>(y, C.top, C.bottom - 1);
      const RefractEntry* e1 = entry(x1, y1);
      if (!e1) continue;
      const RefractEntry* e2 = entry(std::clamp<int64_t>(x1 + e1->dx, C.left, C.right - 1),
                                     std::clamp<int64_t>(y1 + e1->dy, C.top, C.bottom - 1));
      if (!e2) continue;
      uint32_t p;
      std::memcpy(&p, e2->pixel, 4);
      uint8_t* dp = d.At(dstRect->left + i, dstRect->top + j);
      // Full weight copies all four bytes, so the entry's weight byte lands in the destination's
      // fourth byte.
      if (w == 255) {
        Store<4>(dp, p);
        continue;
      }
      // The halved weights add up to 128 for odd and even w alike: 100 gives 50 and 78, 101 gives
      // 51 and 77.
      Store<4>(dp, Mix<Fam32M>(p, Splat((w + 1) >> 1).v, Load<4>(dp), Splat((256 - w) >> 1).v, A.v));
    }
  return 1;
}

int32_t RuleMask(MIVO_FX_ARGS) {
  if (!prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  DXGLRect dr, sr;
  View s, d;
  if (!ClipLockPair(dst, dstRect, dstClip, src, srcRect, srcClip, 4, dr, sr, s, d)) return 1;
  const View rule = LockView(SurfId(prm0), 4);
  if (!rule.p) return 1;
  const DXGLRect rb = rule.Bounds();
  // The rule image is read at source coordinates, so both rectangles are cut to its bounds before
  // the loop.
  if (!DXGLclipRect(&dr, &sr, &rb)) return 1;
  const Four hs = Halved(srcFactors), hd = Halved(dstFactors), A = Adds(add);
  for (int32_t j = 0; j < sr.bottom - sr.top; ++j)
    for (int32_t i = 0; i < sr.right - sr.left; ++i) {
      const int32_t g = rule.At(sr.left + i, sr.top + j)[1];
      // Draws from P(1) up to but not including P(2), and again from P(3) upward. With 50, 100 and
      // 200, levels 75 and 220 are drawn while 30 and 150 are not.
      if (g < P(1) || (g >= P(2) && g < P(3))) continue;
      uint8_t* dp = d.At(dr.left + i, dr.top + j);
      // Clearing the fourth byte keeps the source's value there out of the blend.
      const uint32_t sv = Load<4>(s.At(sr.left + i, sr.top + j)) & 0x00FFFFFFu;
      Store<4>(dp, Mix<Fam32M>(sv, hs.v, Load<4>(dp), hd.v, A.v));
    }
  return 1;
}

}  // namespace

namespace blit {

template <class F>
int32_t Smear(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  // The filter runs over the part of the row that the source surface holds.
  DXGLRect S = *srcRect;
  // The destination takes its size from the source rectangle, so nothing is scaled and the right
  // and bottom of dstRect are not read.
  DXGLRect D{dstRect->left, dstRect->top, Wrap32(int64_t{dstRect->left} + S.right - S.left),
             Wrap32(int64_t{dstRect->top} + S.bottom - S.top)};
  const DXGLRect sb = s.Bounds();
  if (!DXGLclipRect(&D, &S, &sb)) return 1;
  const int32_t sw = S.right - S.left;
  // With P(2) not positive only the backward pass runs, whatever P(3) is; with both positive the
  // two passes are averaged.
  const bool forward = P(2) > 0, both = forward && P(3) > 0;
  // Coefficients past the table's end are taken as its last.
  const int32_t kf = std::min(P(2), kSmearOne - 1), kb = std::clamp(P(3), 0, kSmearOne - 1);
  auto* fb = static_cast<Acc*>(std::calloc(size_t(sw), sizeof(Acc)));
  auto* bb = fb ? static_cast<Acc*>(std::calloc(size_t(sw), sizeof(Acc))) : nullptr;
  // Freeing fb covers both failures, since it is null when the first allocation failed. Running
  // out of memory is the case that returns 0.
  if (!bb) {
    std::free(fb);
    return 0;
  }
  const int32_t* T = WarmUp();
  // With two passes each reads ahead by its warm-up distance, capped to the row, to offset the
  // filter's lag. A single pass reads no pixels ahead.
  const int32_t nf = both ? std::min(T[kf], sw - 1) : 0, nb = both ? std::min(T[kb], sw - 1) : 0;
  const DXGLRect c = ClipTo(d, dstClip);
  // The clip limits only what is blended. The filter still runs over the whole row, because each
  // value depends on the pixels before it.
  const int64_t i0 = std::max<int64_t>(0, int64_t{c.left} - D.left);
  const int64_t i1 = std::min<int64_t>(sw, int64_t{c.right} - D.left);
  const Ctx ctx = MakeCtx(srcFactors, dstFactors, add, 0xFFFFFFFFu, 0xFFFFFFFFu);
  for (int64_t y = std::max<int64_t>(D.top, c.top); y < std::min<int64_t>(D.bottom, c.bottom) && i1 > i0; ++y) {
    const uint8_t* row = s.At(S.left, S.top + (y - D.top));
    auto px = [&](int64_t j) { return Load<F::Bpp>(row + j * F::Bpp); };
    if (forward) {
      Acc a = Start(px(0));
      for (int32_t j = 0; j < sw; ++j) {
        Step(a, px(std::min<int64_t>(j + nf, sw - 1)), kf);
        fb[j] = a;
      }
    }
    if (both || !forward) {
      Acc a = Start(px(sw - 1));
      for (int32_t j = sw - 1; j >= 0; --j) {
        Step(a, px(std::max<int64_t>(j - nb, 0)), kb);
        bb[j] = a;
      }
    }
    // The smeared row packed into pixels over the forward buffer (pixel j lies within entries 0..j).
    uint8_t* stage = reinterpret_cast<uint8_t*>(fb);
    // The order must be ascending: 32-bit pixel 5 overwrites bytes 20 to 23, inside entry 1, which
    // has already been read.
    for (int64_t j = 0; j < sw; ++j) {
      uint32_t v = 0;
      for (int i = 0; i < 3; ++i) {
        // The extra bit of shift halves the sum of two passes: 100 and 200 give (204800 + 409600)
        // >> 12 = 150.
        const int32_t ch = both ? (fb[j].c[i] + bb[j].c[i]) >> 12 : (forward ? fb[j].c[i] : bb[j].c[i]) >> 11;
        v |= uint32_t(ch & 255) << (8 * i);
      }
      std::memcpy(stage + j * F::Bpp, &v, F::Bpp);
    }
    Row<F, Op::Blend>(d.At(D.left + i0, y), stage + i0 * F::Bpp, i1 - i0, ctx);
  }
  std::free(fb);
  std::free(bb);
  return 1;
}

// The template body is in this source file, so the scalar forms are instantiated here for other
// files to link to.
template int32_t Smear<Fam24M::Scalar>(MIVO_FX_ARGS);
template int32_t Smear<Fam32M::Scalar>(MIVO_FX_ARGS);

}  // namespace blit


MIVO_FX_FAMILIES(BltSmear, Smear)
MIVO_FX_DEF(BltRefract32M, Refract)
MIVO_FX_DEF(BltRuleMask32M, RuleMask)
