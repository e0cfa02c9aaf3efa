// PartsBuilt: a frame of tiles (corners, edges, middle) assembled from up to 16 parts.
#include <algorithm>

#include "scene/commands.h"
#include "script/interp.h"

namespace {
struct Parts {
  uint32_t mask;
  int32_t src, sx, sy, pw, ph;
  bool present(int32_t r, int32_t c) const { return (mask >> (15 - (4 * r + c))) & 1; }
  bool rowPresent(int32_t r) const { return (mask >> (12 - 4 * r)) & 0xF; }
  // Present parts lie side by side in the order of their bits from bit 15 down.
  DXGLRect rect(int32_t r, int32_t c) const {
    const int32_t k = __builtin_popcount((mask & 0xFFFF) >> (16 - (4 * r + c)));
    return {sx + k * pw, sy, sx + (k + 1) * pw, sy + ph};
  }
};

// Tiles of one axis of n + 3 tiles as runs of one part: 0, 1, n times 2, 3.
struct Run {
  int32_t part;
  int64_t count;
};
void runs(int64_t n, Run (&out)[4]) {
  const int64_t total = n + 3;
  out[0] = {0, total >= 1 ? 1 : 0};
  out[1] = {1, total >= 2 ? 1 : 0};
  out[2] = {2, std::max<int64_t>(n, 0)};
  out[3] = {3, total >= 3 ? 1 : 0};
}
int lastRun(const Run (&r)[4]) {
  int last = 0;
  for (int i = 0; i < 4; ++i)
    if (r[i].count) last = i;
  return last;
}

// Runs of tiles along one axis from pos, stopping at limit; tiles before 0 are stepped over at once.
template <typename Draw>
void walk(const Run (&r)[4], int64_t pos, int64_t step, int64_t limit, bool (*present)(const void*, int32_t, bool),
          const void* ctx, Draw draw) {
  const int last = lastRun(r);
  for (int i = 0; i < 4 && pos < limit; ++i) {
    int64_t left = r[i].count;
    if (!left) continue;
    const bool isLast = i == last;
    if (!present(ctx, r[i].part, isLast)) continue;
    // Only the last run can hold the last tile, and it holds one tile.
    if (pos < 0 && left > 1) {
      const int64_t skip = std::min(left, -pos / step);
      pos += skip * step;
      left -= skip;
    }
    for (; left > 0 && pos < limit; --left, pos += step) draw(r[i].part, isLast, pos);
  }
}
}  // namespace

void SCRcomPartsBuilt(ScrArgs& a) {
  const int32_t dst = a.calc(0), x = a.calc(0), y = a.calc(0);
  Parts p{};
  p.src = a.calc(0);
  p.sx = a.calc(0);
  p.sy = a.calc(0);
  p.pw = a.calc(0);
  p.ph = a.calc(0);
  p.mask = uint32_t(a.calc(0));
  const int32_t cols = a.calc(0), rows = a.calc(0);
  const DXGLSurf* d = DXGLgetSurf(uint32_t(dst));
  if (!d || !DXGLgetSurf(uint32_t(p.src)) || p.pw <= 0 || p.ph <= 0) return;
  Run rowRuns[4], colRuns[4];
  runs(rows, rowRuns);
  runs(cols, colRuns);
  struct Row {
    const Parts* p;
    int32_t r;
  };
  // A row or column whose own parts are absent falls back to part row or column 3 when it is the last.
  auto rowOf = [](const Parts& q, int32_t r, bool last) { return !q.rowPresent(r) && last ? 3 : r; };
  auto colOf = [](const Parts& q, int32_t r, int32_t c, bool last) { return !q.present(r, c) && last ? 3 : c; };
  walk(rowRuns, y, p.ph, d->height,
       [](const void* ctx, int32_t r, bool last) {
         const Parts& q = *static_cast<const Parts*>(ctx);
         return q.rowPresent(!q.rowPresent(r) && last ? 3 : r);
       },
       &p, [&](int32_t r0, bool lastRow, int64_t ty) {
         const Row row{&p, rowOf(p, r0, lastRow)};
         walk(colRuns, x, p.pw, d->width,
              [](const void* ctx, int32_t c, bool last) {
                const Row& w = *static_cast<const Row*>(ctx);
                return w.p->present(w.r, !w.p->present(w.r, c) && last ? 3 : c);
              },
              &row, [&](int32_t c0, bool lastCol, int64_t tx) {
                const DXGLRect s = p.rect(row.r, colOf(p, row.r, c0, lastCol));
                const DXGLRect t{int32_t(tx), int32_t(ty), int32_t(tx + p.pw), int32_t(ty + p.ph)};
                DXGLblt(uint32_t(p.src), &s, uint32_t(dst), &t, PLT_NO_KEY);
              });
       });
}
