// Slots 40 and 41: the source as a floor (and mirrored ceiling) in perspective, one resampled and fogged
// source row per destination row; the endless plane tiles the source, the single plane shows one copy.
#include <cstdlib>

#include "blit/effects.h"
#include "blit/fx_common.h"

using namespace blit;

namespace {

// Row buffers of more pixels are refused like a failed allocation: every buffer pixel may be computed on every
// row, so a huge buffer from a tiny near offset would stall the frame.
constexpr int64_t kPlaneBufferLimit = int64_t{1} << 20;

int64_t Rem(int64_t a, int64_t n) { return ((a % n) + n) % n; }

template <class F, bool endless>
int32_t Plane(MIVO_FX_ARGS) {
  if (!srcRect || !prm) return 1;
  const auto P = [prm](int i) { return int64_t{prm[i - 1]}; };
  const int64_t Zx = P(9), Zy = P(10), Fo = P(11), N0 = P(12), Yh = P(4), H = P(3);
  const int64_t sw = int64_t{srcRect->right} - srcRect->left, sh = int64_t{srcRect->bottom} - srcRect->top;
  if (Zx == 0 || Zy == 0 || Fo == 0 || sw <= 0 || sh <= 0) return 1;
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  const int64_t W = d.w, B = F::Bpp;
  const int64_t Rx = Wrap32((int64_t{1} << 32) / Zx), Ry = Wrap32((int64_t{1} << 32) / Zy);
  int64_t X0 = P(1), Y0 = P(2);
  if constexpr (endless) {
    const int64_t px = sw * Zx / 65536, py = sh * Zy / 65536;
    if (px == 0 || py == 0) return 1;
    X0 = (800 * sw + P(1)) % px;
    Y0 = (800 * sh + P(2)) % py;
  }
  int64_t m = N0 * Rx / Fo;
  if (m > sw * Rx) m = sw * Rx;
  if (m == 0) return 1;
  const int64_t n = sw * Rx / m;
  if (n <= 0 || 4 * n > kPlaneBufferLimit) return 0;
  auto* buf = static_cast<uint8_t*>(std::malloc(size_t(4 * n * B)));
  if (!buf) return 0;
  const uint32_t fog = uint32_t(P(15));
  const uint32_t keyMask = F::Bpp == 4 && !F::Lane ? 0xFFFFFFFFu : 0x00FFFFFFu;
  const DXGLRect clip = ClipTo(d, dstClip);
  // Columns from prm[5] for the surface's width, only those on the surface.
  const int64_t c0 = std::max<int64_t>(0, -P(5)), c1 = std::min<int64_t>(W, W - P(5));
  const auto fogRow = [&](int64_t y) {
    for (int64_t c = c0; c < c1; ++c) Store<F::Bpp>(d.At(P(5) + c, y), fog);
  };
  // The source's own columns only.
  const int64_t cols = std::min<int64_t>(sw, int64_t{s.w} - srcRect->left);
  for (int64_t y = std::max<int64_t>(P(6), clip.top); y < P(8) && y < clip.bottom; ++y) {
    const int64_t dy = Yh - y;
    if (dy == 0) {
      if (endless) fogRow(y);
      continue;
    }
    const int64_t z = std::abs(int64_t{Wrap32(Wrap32(Fo * H) / dy)});
    int64_t step = (z + N0) * Rx / Fo;
    if (step > sw * B * 65536) step = sw * B * 65536;
    const int64_t r = Wrap32((Y0 + z) * Ry / 65536);
    int64_t row = srcRect->top + (endless ? Rem(r, sh) : r);
    if (!endless && (r < 0 || r >= sh)) continue;
    int32_t factor = 128, shade[3] = {0, 0, 0};
    if (z > P(13)) {
      const int32_t f = z >= P(14) ? 0 : static_cast<int32_t>((P(14) - z) * 255 / (P(14) - P(13)));
      factor = z >= P(14) ? 0 : (f + 1) >> 1;
      for (int i = 0; i < 3; ++i)
        shade[i] = z >= P(14) ? (fog >> (8 * i)) & 255 : int32_t(((256 - f) * ((fog >> (8 * i)) & 255)) >> 8);
    }
    int64_t nb = 0;
    if (step > 0 && srcRect->left >= 0 && row >= 0 && row < s.h) {
      const uint8_t* sp = s.At(srcRect->left, row);
      for (int64_t acc = 0; nb < 4 * n && (acc >> 16) < cols; ++nb, acc += step) {
        const uint32_t v = Load<F::Bpp>(sp + (acc >> 16) * B);
        uint32_t out = v;
        if (endless || (v & keyMask) != key) {
          out = 0;
          for (int i = 0; i < 3; ++i)
            out |= uint32_t(Clamp8((int64_t{int32_t((v >> (8 * i)) & 255) * factor} >> 7) + shade[i])) << (8 * i);
        }
        Store<F::Bpp>(buf + nb * B, out);
      }
    }
    if (nb == 0) {
      if (endless) fogRow(y);
      continue;
    }
    const int64_t ox = X0 * Ry / 65536;
    const int64_t q = (W - (2 * ox + W) * 65536 / step) / 2;
    for (int64_t c = c0; c < c1; ++c) {
      const int64_t k = endless ? Rem(c - q, nb) : c - nb - q;
      if (k < 0 || k >= nb) continue;
      const uint32_t v = Load<F::Bpp>(buf + k * B);
      if (!endless && (v & keyMask) == key) continue;
      Store<F::Bpp>(d.At(P(5) + c, y), v);
    }
  }
  std::free(buf);
  return 1;
}

template <class F>
int32_t Endless(MIVO_FX_ARGS) {
  return Plane<F, true>(MIVO_FX_PASS);
}
template <class F>
int32_t Single(MIVO_FX_ARGS) {
  return Plane<F, false>(MIVO_FX_PASS);
}

}  // namespace

MIVO_FX_FAMILIES(BltPlane, Endless)
MIVO_FX_FAMILIES(BltPlane2_, Single)
