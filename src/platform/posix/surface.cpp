// System-memory surfaces: one aligned, zero-filled buffer per surface.
#include "platform/surface.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define MIVO_WIDE 1
#endif

namespace {

constexpr int64_t kMaxBytes = int64_t{1} << 31;

bool ClipCopy(const PLTSurface* dst, int32_t& x, int32_t& y, const PLTSurface* src, PLTRect& r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, src->width);
  r.bottom = std::min(r.bottom, src->height);
  if (x < 0) { r.left -= x; x = 0; }
  if (y < 0) { r.top -= y; y = 0; }
  r.right = std::min<int64_t>(r.right, int64_t{r.left} + dst->width - x);
  r.bottom = std::min<int64_t>(r.bottom, int64_t{r.top} + dst->height - y);
  return r.right > r.left && r.bottom > r.top;
}

uint32_t LoadPixel(const uint8_t* p, int bpp) {
  uint32_t v = 0;
  std::memcpy(&v, p, bpp);
  return v;
}

constexpr uint32_t PixelMask(int bpp) { return bpp >= 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1; }

#if defined(__SSE2__)
// Four 32-bit pixels to d, those equal to the key left out (the destination's pixel stays).
inline void PutKeyed4(uint8_t* d, __m128i v, __m128i key) {
  const __m128i skip = _mm_cmpeq_epi32(v, key);
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(skip, old), _mm_andnot_si128(skip, v)));
}
#endif

#if defined(MIVO_WIDE)
std::atomic<int> g_wide{-1};  // -1: not asked yet

// PutKeyed4 for eight pixels.
__attribute__((target("avx2"))) inline void PutKeyed8(uint8_t* d, __m256i v, __m256i key) {
  const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi32(v, key)));
}

// Eight keyed 32-bit pixels at a time; returns the pixels done.
__attribute__((target("avx2"))) int64_t KeyRow8(uint8_t* d, const uint8_t* s, int64_t n, uint32_t k) {
  const __m256i key = _mm256_set1_epi32(static_cast<int>(k));
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) PutKeyed8(d + i * 4, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4)), key);
  return i;
}
#endif

// Keyed 32-bit pixels eight or four at a time, for a row whose source and destination do not overlap
// (where they do, the pixel order matters and the plain loop runs). Returns the pixels done.
int64_t KeyRow4Wide(uint8_t* d, const uint8_t* s, int64_t n, uint32_t k) {
#if defined(__SSE2__)
  if (!(d + n * 4 <= s || s + n * 4 <= d)) return 0;
  const __m128i key = _mm_set1_epi32(static_cast<int>(k));
  int64_t i = 0;
#if defined(MIVO_WIDE)
  if (PLTwideSimd()) i = KeyRow8(d, s, n, k);
#endif
  for (; i + 4 <= n; i += 4)
    PutKeyed4(d + i * 4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4)), key);
  return i;
#else
  (void)d, (void)s, (void)n, (void)k;
  return 0;
#endif
}

template <int Bpp>
void KeyRows(uint8_t* d, int64_t dStep, const uint8_t* s, int64_t sStep, int32_t rows, int64_t n, uint32_t key,
             bool backwards) {
  const uint32_t k = key & PixelMask(Bpp);
  for (int32_t j = 0; j < rows; ++j, s += sStep, d += dStep) {
    const int64_t wide = Bpp == 4 && !backwards ? KeyRow4Wide(d, s, n, k) : 0;
    for (int64_t i = wide; i < n; ++i) {
      const int64_t o = (backwards ? n - 1 - i : i) * Bpp;
      const uint32_t v = LoadPixel(s + o, Bpp);
      if (v != k) std::memcpy(d + o, &v, Bpp);
    }
  }
}

// The whole zooms of a forward 32-bit stretch: each source pixel fills exactly 1, 2 or 4 destination
// pixels (a 16.16 step of 1, 1/2 or 1/4). The shift of that count, or -1 for any other step.
int WholeZoomShift(const PLTStretchAxis& ax) {
  if (ax.sign < 0) return -1;
  for (int shift = 0; shift <= 2; ++shift)
    if (ax.mag == 65536 >> shift) return shift;
  return -1;
}

#if defined(MIVO_WIDE)
// ZoomRowWide's blocks two at a time (eight source pixels, 8 << shift destination pixels); returns the
// blocks done.
__attribute__((target("avx2"))) int64_t ZoomRow8(uint8_t* d, const uint8_t* s, int64_t blocks, int shift, uint32_t key) {
  const bool keyed = key != PLT_NO_KEY;
  const __m256i k = _mm256_set1_epi32(static_cast<int>(key)), lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  int64_t b = 0;
  for (; b + 2 <= blocks; b += 2, s += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    for (int o = 0; o < 1 << shift; ++o, d += 32) {
      // Lane j of output o shows source pixel (8o + j) >> shift.
      const __m256i w =
          _mm256_permutevar8x32_epi32(v, _mm256_srli_epi32(_mm256_add_epi32(lanes, _mm256_set1_epi32(8 * o)), shift));
      if (keyed)
        PutKeyed8(d, w, k);
      else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), w);
    }
  }
  return b;
}
#endif

// blocks x 4 source pixels, each put 1 << shift times; keyed pixels leave the destination as it was.
void ZoomRowWide(uint8_t* d, const uint8_t* s, int64_t blocks, int shift, uint32_t key) {
#if defined(__SSE2__)
#if defined(MIVO_WIDE)
  if (PLTwideSimd()) {
    const int64_t done = ZoomRow8(d, s, blocks, shift, key);
    d += done * (16 << shift);
    s += done * 16;
    blocks -= done;
  }
#endif
  const bool keyed = key != PLT_NO_KEY;
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  const auto put = [&](uint8_t* at, __m128i v) {
    if (keyed)
      PutKeyed4(at, v, k);
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
  };
  for (int64_t b = 0; b < blocks; ++b, s += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (shift == 0) {
      put(d, v);
      d += 16;
    } else if (shift == 1) {
      put(d, _mm_unpacklo_epi32(v, v));
      put(d + 16, _mm_unpackhi_epi32(v, v));
      d += 32;
    } else {
      put(d, _mm_shuffle_epi32(v, 0x00));
      put(d + 16, _mm_shuffle_epi32(v, 0x55));
      put(d + 32, _mm_shuffle_epi32(v, 0xAA));
      put(d + 48, _mm_shuffle_epi32(v, 0xFF));
      d += 64;
    }
  }
#else
  (void)d, (void)s, (void)blocks, (void)shift, (void)key;
#endif
}

template <int Bpp>
void StretchRows(PLTSurface* dst, const PLTRect& dr, const PLTSurface* src, const PLTRect& sr, const PLTStretchAxis& ax,
                 const PLTStretchAxis& ay, uint32_t key) {
  const uint32_t k = key & PixelMask(Bpp);
  const bool apart = src != dst;  // on one surface the rows read may be rows already written
#if defined(__SSE2__)
  const int shift = Bpp == 4 && apart ? WholeZoomShift(ax) : -1;
#else
  const int shift = -1;
#endif
  const size_t rowBytes = static_cast<size_t>(ax.end - ax.first) * Bpp;
  for (int64_t j = ay.first; j < ay.end; ++j) {
    const int64_t sy = ay.At(j);
    const uint8_t* srow = src->pixels + (sr.top + sy) * src->pitch + int64_t{sr.left} * Bpp;
    uint8_t* row = dst->pixels + (dr.top + j) * dst->pitch + (dr.left + ax.first) * Bpp;
    // A row that samples the source row of the row above, unkeyed, is that row again.
    if (key == PLT_NO_KEY && apart && j > ay.first && ay.At(j - 1) == sy) {
      std::memcpy(row, row - dst->pitch, rowBytes);
      continue;
    }
    int64_t i = ax.first;
    const auto plain = [&](int64_t upto) {
      for (; i < upto; ++i) {
        const uint32_t v = LoadPixel(srow + ax.sign * ((i * ax.mag) >> 16) * Bpp, Bpp);
        if (key == PLT_NO_KEY || v != k) std::memcpy(row + (i - ax.first) * Bpp, &v, Bpp);
      }
    };
    if (shift >= 0) {
      const int64_t per = int64_t{1} << shift;
      plain(std::min(ax.end, (i + per - 1) / per * per));  // to a whole source pixel
      const int64_t blocks = (ax.end - i) / (4 * per);
      ZoomRowWide(row + (i - ax.first) * Bpp, srow + (i >> shift) * Bpp, blocks, shift, key);
      i += blocks * 4 * per;
    }
    plain(ax.end);
  }
}

// Zero-filled, 16-byte aligned pixels. calloc hands big buffers over as fresh pages that are zero
// already, so they are not written (and faulted in) before their first use; a block calloc happens to
// align otherwise is replaced.
uint8_t* ZeroedPixels(size_t bytes) {
  void* p = std::calloc(bytes, 1);
  if (p && reinterpret_cast<uintptr_t>(p) % 16 == 0) return static_cast<uint8_t*>(p);
  std::free(p);
  p = std::aligned_alloc(16, bytes);
  if (p) std::memset(p, 0, bytes);
  return static_cast<uint8_t*>(p);
}

}  // namespace

PLTSurface* PLTsurfCreate(int32_t width, int32_t height, int32_t bytesPerPixel) {
  if (width < 1 || height < 1 || bytesPerPixel < 1 || bytesPerPixel > 4) return nullptr;
  int64_t pitch = (int64_t{width} * bytesPerPixel + 15) / 16 * 16;
  int64_t bytes = pitch * height;
  if (bytes > kMaxBytes) return nullptr;
  auto* s = new (std::nothrow) PLTSurface{};
  if (!s) return nullptr;
  s->pixels = ZeroedPixels(static_cast<size_t>(bytes));
  if (!s->pixels) {
    delete s;
    return nullptr;
  }
  s->width = width;
  s->height = height;
  s->bytesPerPixel = bytesPerPixel;
  s->pitch = static_cast<int32_t>(pitch);
  return s;
}

void PLTsurfRelease(PLTSurface* s) {
  if (!s) return;
  std::free(s->pixels);
  delete s;
}

int PLTsurfFill(PLTSurface* s, const PLTRect* r, uint32_t value) {
  if (!s) return 0;
  PLTRect f = r ? *r : PLTRect{0, 0, s->width, s->height};
  f.left = std::max(f.left, 0);
  f.top = std::max(f.top, 0);
  f.right = std::min(f.right, s->width);
  f.bottom = std::min(f.bottom, s->height);
  if (f.right <= f.left || f.bottom <= f.top) return 1;
  const int bpp = s->bytesPerPixel;
  uint8_t* row = s->pixels + int64_t{f.top} * s->pitch + int64_t{f.left} * bpp;
  for (int32_t y = f.top; y < f.bottom; ++y, row += s->pitch) {
    uint8_t* p = row;
    for (int32_t x = f.left; x < f.right; ++x, p += bpp) std::memcpy(p, &value, bpp);
  }
  return 1;
}

int PLTwideSimd() {
#if defined(MIVO_WIDE)
  if (g_wide.load(std::memory_order_relaxed) < 0)
    g_wide.store(__builtin_cpu_supports("avx2") ? 1 : 0, std::memory_order_relaxed);
  return g_wide.load(std::memory_order_relaxed);
#else
  return 0;
#endif
}

void PLTsetWideSimd(int on) {
#if defined(MIVO_WIDE)
  g_wide.store(on && __builtin_cpu_supports("avx2") ? 1 : 0, std::memory_order_relaxed);
#else
  (void)on;
#endif
}

int PLTsurfCopy(PLTSurface* dst, int32_t x, int32_t y, PLTSurface* src, const PLTRect* srcRect, uint32_t key) {
  if (!dst || !src || dst->bytesPerPixel != src->bytesPerPixel) return 0;
  PLTRect r = srcRect ? *srcRect : PLTRect{0, 0, src->width, src->height};
  if (!ClipCopy(dst, x, y, src, r)) return 1;
  const int bpp = src->bytesPerPixel;
  const int64_t rowBytes = int64_t{r.right - r.left} * bpp;
  const uint8_t* s = src->pixels + int64_t{r.top} * src->pitch + int64_t{r.left} * bpp;
  uint8_t* d = dst->pixels + int64_t{y} * dst->pitch + int64_t{x} * bpp;
  int32_t rows = r.bottom - r.top;
  int64_t sStep = src->pitch, dStep = dst->pitch;
  if (src == dst && d > s) {  // walk bottom-up so rows not yet read are never overwritten
    s += (rows - 1) * sStep;
    d += (rows - 1) * dStep;
    sStep = -sStep;
    dStep = -dStep;
  }
  if (key == PLT_NO_KEY) {
    for (int32_t j = 0; j < rows; ++j, s += sStep, d += dStep) std::memmove(d, s, static_cast<size_t>(rowBytes));
    return 1;
  }
  const bool backwards = src == dst && d > s;  // same row to the right: copy right to left
  switch (bpp) {
    case 1: KeyRows<1>(d, dStep, s, sStep, rows, rowBytes / bpp, key, backwards); break;
    case 2: KeyRows<2>(d, dStep, s, sStep, rows, rowBytes / bpp, key, backwards); break;
    case 3: KeyRows<3>(d, dStep, s, sStep, rows, rowBytes / bpp, key, backwards); break;
    default: KeyRows<4>(d, dStep, s, sStep, rows, rowBytes / bpp, key, backwards); break;
  }
  return 1;
}

int PLTstretchAxis(PLTStretchAxis* a, int32_t srcLo, int32_t srcHi, int32_t dstLo, int32_t dstHi, int32_t clipLo,
                   int32_t clipHi, int32_t srcSize) {
  *a = {};
  if (dstHi <= dstLo) return 0;
  const int64_t step = (int64_t{srcHi} - srcLo) * 65536 / (int64_t{dstHi} - dstLo);
  a->sign = step < 0 ? -1 : 1;
  a->mag = step < 0 ? -step : step;
  a->first = std::max<int64_t>(clipLo, dstLo) - dstLo;
  a->end = std::min<int64_t>(clipHi, dstHi) - dstLo;
  if (a->mag == 0) return srcLo >= 0 && srcLo < srcSize && a->first < a->end;
  // Steps still needed to enter the source, and steps left before leaving it.
  const int64_t enter = a->sign > 0 ? -int64_t{srcLo} : int64_t{srcLo} - (srcSize - 1);
  const int64_t room = a->sign > 0 ? int64_t{srcSize} - 1 - srcLo : srcLo;
  if (room < 0) return 0;
  if (enter > 0) a->first = std::max(a->first, (enter * 65536 + a->mag - 1) / a->mag);
  a->end = std::min(a->end, ((room + 1) * 65536 + a->mag - 1) / a->mag);
  return a->first < a->end;
}

int PLTsurfStretch(PLTSurface* dst, const PLTRect* dstRect, const PLTRect* clip, PLTSurface* src,
                   const PLTRect* srcRect, uint32_t key) {
  if (!dst || !src || !dstRect || !srcRect || dst->bytesPerPixel != src->bytesPerPixel) return 0;
  const PLTRect& dr = *dstRect;
  const PLTRect& sr = *srcRect;
  const PLTRect c = clip ? *clip : PLTRect{0, 0, dst->width, dst->height};
  PLTStretchAxis ax, ay;
  if (!PLTstretchAxis(&ax, sr.left, sr.right, dr.left, dr.right, std::max(c.left, 0), std::min(c.right, dst->width),
                      src->width) ||
      !PLTstretchAxis(&ay, sr.top, sr.bottom, dr.top, dr.bottom, std::max(c.top, 0), std::min(c.bottom, dst->height),
                      src->height))
    return 1;
  switch (src->bytesPerPixel) {
    case 1: StretchRows<1>(dst, dr, src, sr, ax, ay, key); break;
    case 2: StretchRows<2>(dst, dr, src, sr, ax, ay, key); break;
    case 3: StretchRows<3>(dst, dr, src, sr, ax, ay, key); break;
    default: StretchRows<4>(dst, dr, src, sr, ax, ay, key); break;
  }
  return 1;
}
