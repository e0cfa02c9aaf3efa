#pragma once
// The per-pixel kernels of the key, tone and blend operations, one template over the family. The plain
// families compute in 32 bits and floor the sum; the "MMX" families use 16-bit lanes (low 16 bits of each
// product, shifted on its own, saturating sums), vectorised with SSE2 where available. A family with
// Simd = false and Lane = true is the scalar twin that the vector code must match bit for bit.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/surface.h"

namespace blit {

template <int B, bool L, bool V>
struct Family {
  static constexpr int Bpp = B;
  static constexpr bool Lane = L;
  static constexpr bool Simd = V;
  using Scalar = Family<B, L, false>;
};
using Fam24 = Family<3, false, false>;
using Fam32 = Family<4, false, false>;
using Fam24M = Family<3, true, true>;
using Fam32M = Family<4, true, true>;

enum class Op { Key, Tone, ToneKey, Blend, BlendKey };
constexpr bool Keyed(Op o) { return o == Op::Key || o == Op::ToneKey || o == Op::BlendKey; }
constexpr bool Blends(Op o) { return o == Op::Blend || o == Op::BlendKey; }

// Per call: halved factors, add colour and key, prepared once.
struct Ctx {
  int32_t hs[4], hd[4], add[4];
  uint32_t key, keyMask;
};

constexpr int32_t Half(int32_t f) { return static_cast<int32_t>((int64_t{f} + 1) >> 1); }

inline Ctx MakeCtx(const int32_t* s, const int32_t* d, const int32_t* a, uint32_t key, uint32_t keyMask) {
  Ctx c{};
  for (int i = 0; i < 4; ++i) {
    c.hs[i] = Half(s ? s[i] : 255);
    c.hd[i] = Half(d ? d[i] : 255);
    c.add[i] = a ? a[i] : 0;
  }
  c.key = key;
  c.keyMask = keyMask;
  return c;
}

template <int Bpp>
inline uint32_t Load(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, Bpp);
  return v;
}
template <int Bpp>
inline void Store(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, Bpp);
}

inline int32_t Clamp8(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, 0), 255)); }
inline int16_t Sat16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// The low 16 bits of lane x factor, shifted right by seven on their own.
inline int16_t LaneMul(int32_t c, int32_t h) { return static_cast<int16_t>(static_cast<int16_t>(c * static_cast<int16_t>(h)) >> 7); }

template <class F, Op op>
inline int32_t Channel(int32_t s, int32_t d, const Ctx& c, int i) {
  if constexpr (F::Lane) {
    int16_t v = LaneMul(s, c.hs[i]);
    if constexpr (Blends(op)) v = Sat16(v + LaneMul(d, c.hd[i]));
    return Clamp8(Sat16(v + static_cast<int16_t>(c.add[i])));
  } else {
    // 32-bit products as the plain families compute them (wrapping for factors far outside -256..256).
    uint32_t v = uint32_t(s) * uint32_t(c.hs[i]);
    if constexpr (Blends(op)) v += uint32_t(d) * uint32_t(c.hd[i]);
    return Clamp8(int64_t{static_cast<int32_t>(v) >> 7} + c.add[i]);
  }
}

template <class F, Op op>
inline void Pixel(uint8_t* dp, const uint8_t* sp, const Ctx& c) {
  const uint32_t s = Load<F::Bpp>(sp);
  if constexpr (Keyed(op))
    if ((s & c.keyMask) == c.key) return;
  if constexpr (op == Op::Key) {
    Store<F::Bpp>(dp, s);
  } else {
    const uint32_t d = Blends(op) ? Load<F::Bpp>(dp) : 0;
    // The plain 32-bit family writes 0 into the fourth byte; the lane family computes it.
    constexpr int channels = F::Bpp == 4 && F::Lane ? 4 : 3;
    uint32_t out = 0;
#pragma GCC unroll 4
    for (int i = 0; i < channels; ++i)
      out |= static_cast<uint32_t>(Channel<F, op>((s >> (8 * i)) & 255, (d >> (8 * i)) & 255, c, i)) << (8 * i);
    Store<F::Bpp>(dp, out);
  }
}

// Blend factors whose lanes hold 0..128 and no add colour, as every alpha blend of the renderer has: each
// lane product of a byte then fits 15 bits, so nothing is truncated and only the sum's clamp to 255 is left.
inline bool NarrowBlend(const Ctx& c, int channels) {
  for (int i = 0; i < channels; ++i) {
    const int16_t s = int16_t(c.hs[i]), d = int16_t(c.hd[i]);
    if (s < 0 || s > 128 || d < 0 || d > 128 || int16_t(c.add[i]) != 0) return false;
  }
  return true;
}

// Twice the factors of bytes a and b of a pixel in each 16-bit pair: the NarrowBlend multipliers.
inline int32_t TwiceFactors(const int32_t* v, int a, int b) {
  return int32_t(uint32_t(uint16_t(2 * int16_t(v[a]))) | uint32_t(uint16_t(2 * int16_t(v[b]))) << 16);
}

#if defined(__SSE2__)
struct Vec {
  __m128i hs, hd, add, key, keyMask;
  // Twice the factors of the even and odd bytes of a pixel (channels 0, 2 and 1, 3), for NarrowBlend.
  __m128i hsEven, hsOdd, hdEven, hdOdd;
};
inline Vec MakeVec(const Ctx& c) {
  auto w = [](const int32_t* v) {
    return _mm_setr_epi16(int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[0]), int16_t(v[1]),
                          int16_t(v[2]), int16_t(v[3]));
  };
  auto twice = [](const int32_t* v, int a, int b) { return _mm_set1_epi32(TwiceFactors(v, a, b)); };
  return {w(c.hs),           w(c.hd),           w(c.add),          _mm_set1_epi32(int32_t(c.key)),
          _mm_set1_epi32(int32_t(c.keyMask)), twice(c.hs, 0, 2), twice(c.hs, 1, 3), twice(c.hd, 0, 2),
          twice(c.hd, 1, 3)};
}

template <int Bpp>
inline __m128i Load4(const uint8_t* p) {
  if constexpr (Bpp == 4) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    return _mm_setr_epi32(int32_t(Load<3>(p)), int32_t(Load<3>(p + 3)), int32_t(Load<3>(p + 6)), int32_t(Load<3>(p + 9)));
  }
}
template <int Bpp>
inline void Store4(uint8_t* p, __m128i v) {
  if constexpr (Bpp == 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else {
    alignas(16) uint32_t w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), v);
    for (int i = 0; i < 4; ++i) Store<3>(p + 3 * i, w[i]);
  }
}

// Two pixels in eight 16-bit lanes.
template <Op op>
inline __m128i Lanes(__m128i s, __m128i d, const Vec& v) {
  __m128i r = _mm_srai_epi16(_mm_mullo_epi16(s, v.hs), 7);
  if constexpr (Blends(op)) r = _mm_adds_epi16(r, _mm_srai_epi16(_mm_mullo_epi16(d, v.hd), 7));
  return _mm_adds_epi16(r, v.add);
}

// Four pixels of a NarrowBlend without unpacking: a byte moved to the high half of its 16-bit lane, times
// twice its factor, keeps in the high 16 bits of the product exactly (byte x factor) >> 7.
inline __m128i NarrowLanes(__m128i s, __m128i d, const Vec& v) {
  const __m128i high = _mm_set1_epi16(int16_t(0xFF00)), top = _mm_set1_epi16(255);
  __m128i even = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(s, 8), v.hsEven), _mm_mulhi_epu16(_mm_slli_epi16(d, 8), v.hdEven));
  __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(s, high), v.hsOdd), _mm_mulhi_epu16(_mm_and_si128(d, high), v.hdOdd));
  return _mm_or_si128(_mm_min_epi16(even, top), _mm_slli_epi16(_mm_min_epi16(odd, top), 8));
}

template <class F, Op op, bool Narrow = false>
inline void Pixel4(uint8_t* dp, const uint8_t* sp, const Vec& v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = Load4<F::Bpp>(sp);
  __m128i out = s;
  const __m128i d = Keyed(op) || Blends(op) ? Load4<F::Bpp>(dp) : zero;
  if constexpr (Narrow) {
    out = NarrowLanes(s, d, v);
  } else if constexpr (op != Op::Key) {
    __m128i lo = Lanes<op>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), v);
    __m128i hi = Lanes<op>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), v);
    out = _mm_packus_epi16(lo, hi);
  }
  if constexpr (Keyed(op)) {
    __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(s, v.keyMask), v.key);
    out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
  }
  Store4<F::Bpp>(dp, out);
}
#endif

#if defined(__x86_64__)
// The NarrowBlend path eight 32-bit pixels at a time with AVX2, as NarrowLanes computes four (keyed: a
// pixel equal to the key under its mask leaves the destination as it was). Returns the pixels done.
template <bool keyed>
__attribute__((target("avx2"))) int64_t WideNarrowRow(uint8_t* d, const uint8_t* s, int64_t n, const Ctx& c) {
  const __m256i hsEven = _mm256_set1_epi32(TwiceFactors(c.hs, 0, 2)), hsOdd = _mm256_set1_epi32(TwiceFactors(c.hs, 1, 3));
  const __m256i hdEven = _mm256_set1_epi32(TwiceFactors(c.hd, 0, 2)), hdOdd = _mm256_set1_epi32(TwiceFactors(c.hd, 1, 3));
  const __m256i high = _mm256_set1_epi16(int16_t(0xFF00)), top = _mm256_set1_epi16(255);
  const __m256i key = _mm256_set1_epi32(int32_t(c.key)), keyMask = _mm256_set1_epi32(int32_t(c.keyMask));
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
    const __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(sv, 8), hsEven),
                                          _mm256_mulhi_epu16(_mm256_slli_epi16(dv, 8), hdEven));
    const __m256i odd = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(sv, high), hsOdd),
                                         _mm256_mulhi_epu16(_mm256_and_si256(dv, high), hdOdd));
    __m256i out = _mm256_or_si256(_mm256_min_epi16(even, top), _mm256_slli_epi16(_mm256_min_epi16(odd, top), 8));
    if constexpr (keyed) out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi32(_mm256_and_si256(sv, keyMask), key));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), out);
  }
  return i;
}
#endif

#if defined(__SSE2__)
// The groups of four pixels of a row; returns the pixels done.
template <class F, Op op, bool Narrow>
inline int64_t Groups(uint8_t* d, const uint8_t* s, int64_t n, const Vec& v) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {  // two groups in flight hide the multiply latency
    Pixel4<F, op, Narrow>(d + i * F::Bpp, s + i * F::Bpp, v);
    Pixel4<F, op, Narrow>(d + (i + 4) * F::Bpp, s + (i + 4) * F::Bpp, v);
  }
  for (; i + 4 <= n; i += 4) Pixel4<F, op, Narrow>(d + i * F::Bpp, s + i * F::Bpp, v);
  return i;
}
#endif

// One row of n pixels; both pointers step by the family's pixel size.
template <class F, Op op>
inline void Row(uint8_t* d, const uint8_t* s, int64_t n, const Ctx& ctx) {
  const Ctx c = ctx;  // a local copy: the pixel stores cannot alias it
  int64_t i = 0;
#if defined(__SSE2__)
  if constexpr (F::Simd) {
    const Vec v = MakeVec(c);
    if constexpr (Blends(op)) {
      if (NarrowBlend(c, F::Bpp == 4 ? 4 : 3)) {
#if defined(__x86_64__)
        if constexpr (F::Bpp == 4)  // the eight-pixel rows are of 32-bit pixels only
          if (PLTwideSimd()) i = WideNarrowRow<Keyed(op)>(d, s, n, c);
#endif
        i += Groups<F, op, true>(d + i * F::Bpp, s + i * F::Bpp, n - i, v);
      } else {
        i = Groups<F, op, false>(d, s, n, v);
      }
    } else
      i = Groups<F, op, false>(d, s, n, v);
  }
#endif
  for (; i < n; ++i) Pixel<typename F::Scalar, op>(d + i * F::Bpp, s + i * F::Bpp, c);
}

// What the key is compared with: the family's rule for the operation; zoomed keyed tone and blend of the
// lane 32-bit family compare the low 24 bits (and then read the fourth byte as 0).
template <class F>
constexpr uint32_t KeyMask(Op op, bool zoom) {
  if (F::Bpp == 3 || op == Op::Key) return 0xFFFFFFFFu;
  return F::Lane && !zoom ? 0xFFFFFFFFu : 0x00FFFFFFu;
}

}  // namespace blit
