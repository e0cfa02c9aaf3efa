// Slots 35 to 37: the source scaled and turned about a pivot, and the source resampled through one or two
// coordinate maps of the parameter-table registry. All three blend keyed source pixels over the destination.
#include <cstring>
#include <tuple>

#include "base/fix.h"
#include "blit/effects.h"
#include "blit/fx_common.h"
#include "blit/prmtbl.h"

using namespace blit;

namespace {

// The keyed blend of one sample. keyMask is what the key is compared with; zeroFourth feeds the source's
// fourth byte into the lanes as 0.
template <class F>
struct Blend {
  Four hs, hd, add;
  uint32_t key, keyMask;
  bool zeroFourth;
  Blend(const int32_t* S, const int32_t* D, const int32_t* A, uint32_t k, uint32_t mask, bool zero)
      : hs(Halved(S)), hd(Halved(D)), add(Adds(A)), key(k), keyMask(mask), zeroFourth(zero) {}
  void operator()(uint8_t* dp, const uint8_t* sp) const {
    uint32_t s = Load<F::Bpp>(sp);
    if ((s & keyMask) == key) return;
    if (zeroFourth) s &= 0x00FFFFFFu;
    Store<F::Bpp>(dp, Mix<F>(s, hs.v, Load<F::Bpp>(dp), hd.v, add.v));
  }
};

// The 16.16 steps need sizes below this.
constexpr int64_t kRotateLimit = 32768;

struct Vertex {
  int64_t x, y;  // destination
  int64_t sx, sy;  // its source corner
};

// The source's travel from one corner to the next along the rectangle's border: the full width or height
// on the axis that separates them, over `lines` lines.
void Along(Stepper& x, Stepper& y, const Vertex& a, const Vertex& b, int64_t sw, int64_t sh, int64_t lines) {
  x.Init(0, 1);
  y.Init(0, 1);
  if (a.sx != b.sx) x.Init(b.sx > a.sx ? sw : -sw, lines);
  else if (a.sy != b.sy) y.Init(b.sy > a.sy ? sh : -sh, lines);
}

template <class F>
int32_t Rotate(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect || !prm) return 1;
  const auto P = [prm](int i) { return int64_t{prm[i - 1]}; };
  const int64_t W = int64_t{dstRect->right} - dstRect->left, H = int64_t{dstRect->bottom} - dstRect->top;
  const int64_t sw = int64_t{srcRect->right} - srcRect->left, sh = int64_t{srcRect->bottom} - srcRect->top;
  if (W <= 0 || H <= 0 || sw <= 0 || sh <= 0) return 1;
  if (W >= kRotateLimit || H >= kRotateLimit || sw >= kRotateLimit || sh >= kRotateLimit) return 1;
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  const int64_t c = FIXcos(prm[0]), sn = FIXsin(prm[0]);
  const int64_t px = P(2) * W / sw, py = P(3) * H / sh;
  const int64_t sl = srcRect->left, st = srcRect->top, sr = srcRect->right, sb = srcRect->bottom;
  const auto corner = [&](int64_t x, int64_t y, int64_t cx, int64_t cy) {
    return Vertex{(x * c - y * sn) / 65536 + px + dstRect->left, (x * sn + y * c) / 65536 + py + dstRect->top, cx, cy};
  };
  Vertex v[4] = {corner(-px, -py, sl, st), corner(W - px, -py, sr - 1, st), corner(-px, H - py, sl, sb - 1),
                 corner(W - px, H - py, sr - 1, sb - 1)};
  for (int i = 0; i < 3; ++i) {
    int m = i;
    for (int j = i + 1; j < 4; ++j)
      if (v[j].y < v[m].y || (v[j].y == v[m].y && v[j].x < v[m].x)) m = j;
    std::swap(v[i], v[m]);
  }
  const Vertex& top = v[0];
  const Vertex& bottom = v[3];
  const Vertex& rm = v[2].x > v[1].x ? v[2] : v[1];
  const Vertex& lm = v[2].x > v[1].x ? v[1] : v[2];
  Stepper lx[2], rx[2], ex[2], ey[2];
  lx[0].Init(lm.x - top.x, lm.y - top.y);
  lx[1].Init(bottom.x - lm.x, bottom.y - lm.y + 1);
  rx[0].Init(rm.x - top.x, rm.y - top.y);
  rx[1].Init(bottom.x - rm.x, bottom.y - rm.y + 1);
  Along(ex[0], ey[0], top, lm, sw, sh, lm.y - top.y);
  Along(ex[1], ey[1], lm, bottom, sw, sh, bottom.y - lm.y + 1);
  Stepper ax, ay;
  ax.Init(sw * c / W, 65536);
  ay.Init(-(sh * sn / H), 65536);
  const DdaStep ax0 = ax.d, ay0 = ay.d;
  const DXGLRect clip = ClipTo(d, dstClip);
  // Samples stay inside the source rectangle and the source surface.
  const int64_t bl = std::max<int64_t>(sl, 0), bt = std::max<int64_t>(st, 0);
  const int64_t br = std::min<int64_t>(sr, s.w), bb = std::min<int64_t>(sb, s.h);
  constexpr bool zeroFourth = F::Bpp == 4 && F::Lane;
  const Blend<F> blend(srcFactors, dstFactors, add, key, F::Bpp == 4 ? 0x00FFFFFFu : 0xFFFFFFFFu, zeroFourth);
  int64_t xl = top.x, xr = rm.y == top.y ? rm.x : top.x, esx = top.sx, esy = top.sy;
  int left = 0, right = 0;
  for (int64_t y = top.y; y < bottom.y; ++y) {
    if (y >= clip.bottom) break;
    if (y >= clip.top) {
      int64_t sx = esx, sy = esy;
      for (int64_t x = xl; x < xr; ++x) {
        if (x >= clip.right) break;
        if (x >= clip.left && sx >= bl && sx < br && sy >= bt && sy < bb) blend(d.At(x, y), s.At(sx, sy));
        ax.Step(sx);
        ay.Step(sy);
      }
      ax.d = ax0;
      ay.d = ay0;
    }
    if (y == lm.y) left = 1;
    if (y == rm.y) right = 1;
    lx[left].Step(xl);
    rx[right].Step(xr);
    ex[left].Step(esx);
    ey[left].Step(esy);
  }
  return 1;
}

// What the coordinate effects use of an axis map: a w by h map of (u, v) entries and two lookup arrays.
struct AxisMap {
  int32_t w = 0, h = 0, range = 0, scale = 0;
  const uint8_t* map = nullptr;
  const uint8_t* aux1 = nullptr;
  const uint8_t* aux2 = nullptr;

  static std::pair<int32_t, int32_t> Pair16(const uint8_t* p) {
    int16_t v[2];
    std::memcpy(v, p, 4);
    return {v[0], v[1]};
  }
  // The entry at (col, row); false outside the map.
  bool Entry(int64_t col, int64_t row, int32_t& u, int32_t& v) const {
    if (col < 0 || row < 0 || col >= w || row >= h) return false;
    std::tie(u, v) = Pair16(map + 4 * (row * w + col));
    return true;
  }
  // The displacement of entry (u, v); false when u or v is outside its lookup array.
  bool Displace(int32_t u, int32_t v, int64_t& X, int64_t& Y) const {
    if (u < 0 || v < 0 || u >= range || v >= scale) return false;
    const auto [ax, ay] = Pair16(aux1 + 4 * u);
    const auto [bx, by] = Pair16(aux2 + 4 * v);
    X = int64_t{u} + ax + bx;
    Y = int64_t{v} + ay + by;
    return true;
  }
};

constexpr uint32_t kAxisHeader = 20;

bool GetAxisMap(int64_t slot, AxisMap& m) {
  const PrmTblSlotRec* t = TBLget(slot, kAxisHeader);
  if (!t) return false;
  int16_t hdr[4];
  std::memcpy(hdr, t->data, sizeof hdr);
  if (hdr[0] < 0 || hdr[1] < 0 || hdr[2] < 0 || hdr[3] < 0) return false;
  const uint64_t cells = uint64_t(hdr[0]) * uint64_t(hdr[1]);
  if (t->size < kAxisHeader + 4 * (cells + uint64_t(hdr[2]) + uint64_t(hdr[3]))) return false;
  m = {hdr[0], hdr[1], hdr[2], hdr[3], t->data + kAxisHeader, t->data + kAxisHeader + 4 * cells,
       t->data + kAxisHeader + 4 * (cells + uint64_t(hdr[2]))};
  return true;
}

int64_t WrapInto(int64_t v, int64_t n) { return ((v % n) + n) % n; }

template <class F, bool twoMaps>
int32_t CoordMap(MIVO_FX_ARGS) {
  if (!prm) return 1;
  const auto P = [prm](int i) { return int64_t{prm[i - 1]}; };
  AxisMap first, second;
  if (!GetAxisMap(P(1), first) || (twoMaps && !GetAxisMap(P(6), second))) return 1;
  if (twoMaps && (second.w == 0 || second.h == 0)) return 1;
  DXGLRect dr, sr;
  View s, d;
  if (!ClipLockPair(dst, dstRect, dstClip, src, srcRect, srcClip, F::Bpp, dr, sr, s, d)) return 1;
  const int64_t sw = int64_t{sr.right} - sr.left, sh = int64_t{sr.bottom} - sr.top;
  const uint32_t keyMask = F::Bpp == 4 && !F::Lane ? 0x00FFFFFFu : 0xFFFFFFFFu;
  const Blend<F> blend(srcFactors, dstFactors, add, key, keyMask, false);
  for (int64_t j = 0; j < dr.bottom - dr.top; ++j)
    for (int64_t i = 0; i < dr.right - dr.left; ++i) {
      int32_t u, v;
      int64_t X, Y;
      if (!first.Entry(P(2) + i, P(3) + j, u, v) || !first.Displace(u, v, X, Y)) continue;
      if constexpr (twoMaps) {
        int32_t p, q;
        if (!second.Entry(P(7) + WrapInto(X + P(4), second.w), P(8) + WrapInto(Y + P(5), second.h), p, q) ||
            !second.Displace(p, q, X, Y))
          continue;
        X += P(9);
        Y += P(10);
      } else {
        X += P(4);
        Y += P(5);
      }
      blend(d.At(dr.left + i, dr.top + j), s.At(sr.left + WrapInto(X, sw), sr.top + WrapInto(Y, sh)));
    }
  return 1;
}

template <class F>
int32_t CoordMap1(MIVO_FX_ARGS) {
  return CoordMap<F, false>(MIVO_FX_PASS);
}
template <class F>
int32_t CoordMap2(MIVO_FX_ARGS) {
  return CoordMap<F, true>(MIVO_FX_PASS);
}

}  // namespace

MIVO_FX_FAMILIES(BltRotate, Rotate)
MIVO_FX_FAMILIES(BltCoordMap, CoordMap1)
MIVO_FX_FAMILIES(BltCoordMap2_, CoordMap2)
