// Slots 38 and 39: a solid band with anti-aliased sides drawn straight into the destination, and a list of
// bands from a parameter table placed with the cell.
#include <cmath>
#include <cstring>

#include "base/fix.h"
#include "blit/effects.h"
#include "blit/fx_common.h"
#include "blit/prmtbl.h"

using namespace blit;

namespace {

// Bands whose width or length plus extensions reach this many pixels are refused: their products would
// no longer fit the 32 bits that the stepping is made for.
constexpr int64_t kBandLimit = 2048;

struct Corner {
  int64_t x, y, u, v;
};

int64_t Round16(int64_t t) { return t >= 0 ? (t + 32768) >> 16 : -((32768 - t) >> 16); }


// The strength of the band colour: the cell's tone by its alpha (or subtracting, mode 3); without a cell
// S when D is 255, else 255 - D.
int32_t BandStrength(int32_t S, int32_t D) {
  const BltCellArgs* c = BltCurArgs;
  if (!c) return D == 255 ? S : 255 - D;
  const int32_t m = c->alphaMode == 0 ? 255 : c->alphaMode == 3 ? -255 : c->alpha;
  return static_cast<int32_t>(int64_t{c->tone} * m / 255);
}

template <class F>
int32_t Band(MIVO_FX_ARGS) {
  if (!prm) return 1;
  const auto P = [prm](int i) { return int64_t{prm[i - 1]}; };
  const View d = LockView(dst, F::Bpp);
  if (!d.p) return 1;
  const DXGLRect clip = ClipTo(d, dstClip);
  const int64_t x0 = P(2), y0 = P(3), W = P(6), E0 = P(7), E1 = P(8);
  const int64_t dx = P(4) - x0, dy = P(5) - y0;
  if (dx <= -kBandLimit || dx >= kBandLimit || dy <= -kBandLimit || dy >= kBandLimit) return 1;
  const int64_t sq = dx * dx + dy * dy;
  const int64_t L = static_cast<int64_t>(16 * std::sqrt(double(sq)));
  if (W < 1 || L < 1 || L + E0 + E1 < 1) return 1;
  if (W + 2 >= kBandLimit || L / 16 + E0 + E1 + 2 >= kBandLimit || E0 <= -kBandLimit || E1 <= -kBandLimit) return 1;
  const int64_t s = dy * (1 << 20) / L, c = dx * (1 << 20) / L;
  const int64_t U = 16 * (W + 2), V = 16 * (E0 + E1 + 2) + L;
  const int64_t a0 = -1 - (8 * W / 16), a1 = (U - 8 * W) / 16 - 1, b0 = -E0 - 1, b1 = (V - 16 * E0) / 16 - 1;
  if (a1 == a0 || b1 == b0) return 1;
  const auto at = [&](int64_t a, int64_t b, int64_t u, int64_t v) {
    return Corner{x0 + Round16(a * s + b * c), y0 + Round16(b * s - a * c), u, v};
  };
  // The outline runs 0-1-3-2.
  const Corner k[4] = {at(a0, b0, 0, 0), at(a1, b0, U, 0), at(a0, b1, 0, V), at(a1, b1, U, V)};
  static constexpr int kNext[4] = {1, 3, 0, 2}, kPrev[4] = {2, 0, 3, 1}, kOpposite[4] = {3, 2, 1, 0};
  int top = 0;
  for (int i = 1; i < 4; ++i)
    if (k[i].y < k[top].y || (k[i].y == k[top].y && k[i].x < k[top].x)) top = i;
  const Corner& T = k[top];
  const Corner& Bt = k[kOpposite[top]];
  const Corner* Rn = &k[kNext[top]];
  const Corner* Ln = &k[kPrev[top]];
  if ((Ln->y - T.y) * (Rn->x - T.x) - (Rn->y - T.y) * (Ln->x - T.x) < 0) std::swap(Rn, Ln);
  // Edge steppers of both sides, two segments each.
  Stepper lx[2], rx[2], lu[2], lv[2];
  lx[0].Init(Ln->x - T.x, Ln->y - T.y);
  lx[1].Init(Bt.x - Ln->x, Bt.y - Ln->y + 1);
  rx[0].Init(Rn->x - T.x, Rn->y - T.y);
  rx[1].Init(Bt.x - Rn->x, Bt.y - Rn->y + 1);
  lu[0].Init(Ln->u - T.u, Ln->y - T.y);
  lv[0].Init(Ln->v - T.v, Ln->y - T.y);
  lu[1].Init(Bt.u - Ln->u, Bt.y - Ln->y + 1);
  lv[1].Init(Bt.v - Ln->v, Bt.y - Ln->y + 1);
  Stepper pu, pv;
  pu.Init(s * U / (a1 - a0), 65536);
  pv.Init(c * V / (b1 - b0), 65536);
  const DdaStep pu0 = pu.d, pv0 = pv.d;
  const int32_t A = BandStrength(srcFactors ? srcFactors[0] : 255, dstFactors ? dstFactors[0] : 255);
  const int32_t D = dstFactors ? dstFactors[0] : 255;
  const Four add4 = Adds(add);
  const uint32_t colour = uint32_t(prm[0]);
  const int64_t far = 16 * (L + E0 + E1 + 1);
  const auto coverage = [&](int64_t u, int64_t v) -> int32_t {
    if (u < 0 || v < 16 || v >= far) return 0;
    if (u < 16) return int32_t(255 * u / 16);
    if (u < 16 * W) return 255;
    if (u >= 16 * (W + 1)) return 0;
    return int32_t(255 * (16 * (W + 1) - u) / 16);
  };
  int64_t y = T.y, xl = T.x, xr = Rn->y == T.y ? Rn->x : T.x, u = T.u, v = T.v;
  int left = 0, right = 0;
  for (; y < Bt.y && y < clip.bottom; ++y) {
    if (y >= clip.top) {
      int64_t e = 0;
      if (lu[left].d.sign == 0 && lx[left].d.whole == 0) {
        e = (int64_t{lx[left].d.acc} * 16) >> 16;
        if (lx[left].d.sign * pu0.sign >= 0) e = -e;
      }
      int64_t pxu = u, pxv = v;
      for (int64_t x = xl; x <= xr && x < clip.right; ++x) {
        if (x >= clip.left) {
          const int32_t kc = coverage(pxu + e, pxv);
          const int32_t fs = static_cast<int32_t>((int64_t{kc} * A / 255 + 1) >> 1);
          const int32_t fd = static_cast<int32_t>((255 - int64_t{255 - D} * kc / 255 + 1) >> 1);
          uint8_t* p = d.At(x, y);
          Store<F::Bpp>(p, Mix<F>(colour, Splat(fs).v, Load<F::Bpp>(p), Splat(fd).v, add4.v));
        }
        pu.Step(pxu);
        pv.Step(pxv);
      }
      pu.d = pu0;
      pv.d = pv0;
    }
    if (y == Ln->y) left = 1;
    if (y == Rn->y) right = 1;
    lu[left].Step(u);
    lv[left].Step(v);
    lx[left].Step(xl);
    rx[right].Step(xr);
  }
  return 1;
}

}  // namespace

MIVO_FX_FAMILIES(BltBand, Band)

// Each entry of the list is placed, scaled and turned with the cell, then drawn by the active table's band.
int32_t BltBandList(MIVO_FX_ARGS) {
  const BltCellArgs* cell = BltCurArgs;
  if (!cell || !prm || prm[2] <= 0) return 1;
  const PrmTblSlotRec* t = TBLget(prm[0]);
  if (!t) return 1;
  const int32_t cosA = FIXcos(prm[3]), sinA = FIXsin(prm[3]);
  const int64_t entries = t->size / 32;
  for (int64_t i = prm[1]; i < int64_t{prm[1]} + prm[2] && i < entries; ++i) {
    if (i < 0) continue;
    int32_t e[8];
    std::memcpy(e, t->data + 32 * i, sizeof e);
    for (int p = 1; p <= 3; p += 2) {
      const int32_t xs = Mul32(e[p], cell->scale[0]) >> 16, ys = Mul32(e[p + 1], cell->scale[1]) >> 16;
      e[p] = Wrap32(int64_t{Wrap32(int64_t{Mul32(xs, cosA)} - Mul32(ys, sinA)) >> 16} + cell->x);
      e[p + 1] = Wrap32(int64_t{Wrap32(int64_t{Mul32(xs, sinA)} + Mul32(ys, cosA)) >> 16} + cell->y);
    }
    BltSlotFunc(38)(dst, dstRect, dstClip, dstFactors, src, srcRect, srcClip, srcFactors, prm0, r1, r2, e, add, r3,
                    key);
  }
  return 1;
}
