// PartsBuilt: a frame of tiles (corners, edges, middle) assembled from up to 16 parts.
#include <algorithm>

#include "blit/blit.h"
#include "scene/commands.h"

namespace {
struct Parts {
  uint32_t mask;
  int32_t sx, sy, pw, ph;
  bool present(int32_t r, int32_t c) const { return (mask >> (15 - (4 * r + c))) & 1; }
  bool rowPresent(int32_t r) const { return (mask >> (12 - 4 * r)) & 0xF; }
  // Present parts lie side by side in the order of their bits from bit 15 down.
  DXGLRect rect(int32_t r, int32_t c) const {
    const int32_t k = __builtin_popcount((mask & 0xFFFF) >> (16 - (4 * r + c)));
    return {sx + k * pw, sy, sx + (k + 1) * pw, sy + ph};
  }
};

// An axis of n + 3 tiles uses part 0 once, part 1 once, part 2 n times and part 3 once, as far as the
// tiles reach; last is the part of the last tile.
struct Axis {
  int64_t count[4];
  int32_t last;
};
Axis axisOf(int32_t n) {
  const int64_t total = int64_t(n) + 3;
  Axis a{{total >= 1, total >= 2, std::max<int64_t>(n, 0), total >= 3}, 0};
  for (int32_t i = 0; i < 4; ++i)
    if (a.count[i]) a.last = i;
  return a;
}

// Calls fn(pos) for count tiles from pos, step apart, up to limit; tiles wholly before 0 are stepped over
// at once, so no count can hold the frame. Returns the position after the last tile.
template <typename Fn>
int64_t tiles(int64_t count, int64_t pos, int64_t step, int64_t limit, Fn fn) {
  if (pos + step <= 0 && count > 1) {
    const int64_t skip = std::min(count - 1, (-pos) / step);
    pos += skip * step;
    count -= skip;
  }
  for (; count > 0 && pos < limit; --count, pos += step) fn(pos);
  return pos;
}
}  // namespace

void SCRcomPartsBuilt(ScrArgs& a) {
  const int32_t dst = a.calc(0), x = a.calc(0), y = a.calc(0), src = a.calc(0);
  Parts p{};
  p.sx = a.calc(0);
  p.sy = a.calc(0);
  p.pw = a.calc(0);
  p.ph = a.calc(0);
  p.mask = uint32_t(a.calc(0));
  const int32_t cols = a.calc(0), rows = a.calc(0);
  const DXGLSurf* d = DXGLgetSurf(uint32_t(dst));
  if (!d || !DXGLgetSurf(uint32_t(src)) || p.pw <= 0 || p.ph <= 0) return;
  const Axis rowAxis = axisOf(rows), colAxis = axisOf(cols);
  int64_t ty = y;
  for (int32_t i = 0; i < 4; ++i) {
    // A part row without parts is left out; the last row falls back to part row 3.
    int32_t r = i;
    if (!p.rowPresent(r) && i == rowAxis.last) r = 3;
    if (!rowAxis.count[i] || !p.rowPresent(r)) continue;
    ty = tiles(rowAxis.count[i], ty, p.ph, d->height, [&](int64_t rowY) {
      int64_t tx = x;
      for (int32_t j = 0; j < 4; ++j) {
        int32_t c = j;
        if (!p.present(r, c) && j == colAxis.last) c = 3;
        if (!colAxis.count[j] || !p.present(r, c)) continue;
        const DXGLRect s = p.rect(r, c);
        tx = tiles(colAxis.count[j], tx, p.pw, d->width, [&](int64_t colX) {
          const DXGLRect t{int32_t(colX), int32_t(rowY), int32_t(colX + p.pw), int32_t(rowY + p.ph)};
          DXGLblt(uint32_t(src), &s, uint32_t(dst), &t, PLT_NO_KEY);
        });
      }
    });
  }
}
