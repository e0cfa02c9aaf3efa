// Slots 53 (mesh warp through a 16-pixel grid) and 54 (per-line raster shifts), each with a mask member that
// weights every pixel by a mask surface and the cell's alpha.
#include <cstring>

#include "blit/effects.h"
#include "blit/fx_common.h"
#include "blit/prmtbl.h"

using namespace blit;

namespace {

// The draw of one source pixel: the factor blend of the main members, or the mask weight of the mask members.
template <class F, bool masked>
struct Painter {
  // Weights are on a scale where 128 is full. The mask branch makes its own pair from the mask and
  // takes only add from here.
  Four hs, hd, add;
  uint32_t key, keyMask;
  // Cell alpha less 255, added to the mask weight and not multiplied: mask 200 at alpha 155 gives
  // 200 - 100 = 100.
  int32_t bias;
  View mask;
  bool merged;  // lane 32-bit mask members read the weight from the source's fourth byte

  void operator()(uint8_t* dp, const uint8_t* sp, int64_t sx, int64_t sy) const {
    const uint32_t s = Load<F::Bpp>(sp);
    if constexpr (!masked) {
      if ((s & keyMask) == key) return;
      Store<F::Bpp>(dp, Mix<F>(s, hs.v, Load<F::Bpp>(dp), hd.v, add.v));
    } else {
      int32_t w0;
      if (merged) w0 = sp[3];
      else if (mask.In(sx, sy)) w0 = mask.At(sx, sy)[0];
      else return;
      // Both forms end at 255 or less. Outside the lane families the bias is already held to
      // -255..0, so the plain sum needs no clamp.
      const int32_t a = F::Lane ? std::clamp<int32_t>(Sat16(w0 + int16_t(bias)), 0, 255) : w0 + bias;
      if (a <= 0) return;
      // Among the mask members only the 24-bit ones skip the key colour; the 32-bit ones rely on
      // the weight alone.
      if (F::Bpp == 3 && (s & 0x00FFFFFFu) == key) return;
      if (a >= 255) {
        Store<F::Bpp>(dp, s);
        return;
      }
      // Here a is 1..254, so ws is 1..127 and the two weights add up to 128: a = 100 gives 50 for
      // the source and 78 for the destination.
      const int32_t ws = (a + 1) >> 1;
      Store<F::Bpp>(dp, Mix<F>(s, Splat(ws).v, Load<F::Bpp>(dp), Splat(128 - ws).v, add.v));
    }
  }
};

// Set-up of a painter; false when the mask member has nothing to weigh with.
template <class F, bool masked>
bool MakePainter(Painter<F, masked>& p, const View& s, SurfId maskId, const int32_t* srcFactors,
                 const int32_t* dstFactors, const int32_t* add, uint32_t key, uint32_t keyMask) {
  p.hs = Halved(srcFactors);
  p.hd = Halved(dstFactors);
  p.add = Adds(add);
  p.key = key;
  p.keyMask = keyMask;
  p.bias = 0;
  p.merged = false;
  if constexpr (masked) {
    // The mask members take alpha from the current cell, so BltCurArgs must be set before they
    // run.
    const BltCellArgs* c = BltCurArgs;
    if (!c) return false;
    if constexpr (F::Lane) p.bias = int16_t(c->alpha - 255);
    else p.bias = c->alpha < 0 ? -255 : c->alpha < 255 ? c->alpha - 255 : 0;
    p.mask = LockView(maskId, F::Bpp);
    if constexpr (F::Bpp == 4 && F::Lane) {
      // From here the weight comes out of the source pixels, so success depends on bit 0 of the
      // source's mode and not on the mask pointer.
      BakeMask(s, p.mask);
      p.merged = true;
      return (s.surf->mode & 1) != 0;
    }
    return p.mask.p != nullptr;
  }
  return true;
}

struct RasterEntry {
  int16_t dx, dy, tag;
};
// Entries are copied out of raw table bytes and counted by dividing the table size, so padding
// would shift every line.
static_assert(sizeof(RasterEntry) == 6);

template <class F, bool masked>
int32_t Raster(MIVO_FX_ARGS);

template <class F>
int32_t RasterMain(MIVO_FX_ARGS) {
  // A positive prm0 is the mask's surface id and turns the main member into the mask member.
  if (prm0 > 0) return Raster<F, true>(MIVO_FX_PASS);
  return Raster<F, false>(MIVO_FX_PASS);
}

template <class F, bool masked>
int32_t Raster(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  const PrmTblSlotRec* t = TBLget(P(1));
  View s, d;
  if (!t || !LockPair(dst, src, F::Bpp, s, d)) return 1;
  Painter<F, masked> paint;
  const uint32_t keyMask = F::Bpp == 4 && F::Lane ? 0xFFFFFFFFu : 0x00FFFFFFu;
  if (!MakePainter(paint, s, SurfId(prm0), srcFactors, dstFactors, add, key, keyMask)) return 1;
  const DXGLRect& S = *srcRect;
  // The source clip limits only which lines are read; columns are bounded by the source rectangle
  // and the surface.
  const DXGLRect C = srcClip ? *srcClip : S;
  const DXGLRect c = ClipTo(d, dstClip);
  const int64_t top = dstRect->top, h = int64_t{S.bottom} - S.top, w = int64_t{S.right} - S.left;
  const int64_t entries = t->size / sizeof(RasterEntry);
  // Lines above the clip are not drawn; the entry still follows the line.
  for (int64_t n = std::max<int64_t>(0, c.top - top); n < h && top + n < c.bottom; ++n) {
    // P(2) is the entry of the first line. The index grows with n, so running past the table ends
    // the loop, while a negative index may still become valid further down.
    const int64_t index = int64_t{P(2)} + n;
    if (index >= entries) break;
    if (index < 0) continue;
    RasterEntry e;
    std::memcpy(&e, t->data + index * sizeof e, sizeof e);
    // The mask members leave out the upper bound and the main ones include it: with bounds 1 and
    // 3, tag 3 is drawn only by the main members.
    const bool drawn = masked ? P(3) <= e.tag && e.tag < P(4) : P(3) <= e.tag && e.tag <= P(4);
    if (!drawn) continue;
    const bool shifted = masked ? P(5) <= e.tag && e.tag < P(6) : P(5) <= e.tag && e.tag <= P(6);
    const int64_t dx = shifted ? e.dx : 0;
    int64_t sy = S.top + n - (shifted ? e.dy : 0);
    // A shift past the clip repeats its edge line. The surface check must follow, since the clip
    // itself may reach off the surface.
    if (sy >= C.bottom) sy = int64_t{C.bottom} - 1;
    if (sy < C.top) sy = C.top;
    if (sy < 0 || sy >= s.h) continue;
    const int64_t x0 = int64_t{dstRect->left} + dx;
    // Trimming the column range up front keeps both pointers in bounds, so the painter needs no
    // check of its own for them.
    const int64_t i0 = std::max({int64_t{0}, c.left - x0, -int64_t{S.left}});
    const int64_t i1 = std::min({w, c.right - x0, int64_t{s.w} - S.left});
    for (int64_t i = i0; i < i1; ++i) paint(d.At(x0 + i, top + n), s.At(S.left + i, sy), S.left + i, sy);
  }
  return 1;
}

// A distance covered in sixteen steps.
DdaStep Sixteenths(int32_t dist) {
  DdaStep st{};
  if (dist == 0) return st;
  // Negating as unsigned keeps the most negative distance from overflowing.
  const uint32_t mag = dist < 0 ? 0u - uint32_t(dist) : uint32_t(dist);
  st.sign = dist < 0 ? -1 : 1;
  st.whole = static_cast<int32_t>(mag >> 4) * st.sign;
  // The remainder of the division by 16, in 65536ths. For -20, whole is -1 and fraction 16384, so
  // every fourth step carries one more and sixteen steps cover exactly -20.
  st.fraction = (mag << 12) & 0xFFFF;
  return st;
}
inline void Advance(int32_t& pos, DdaStep& st) {
  pos = Wrap32(int64_t{pos} + st.whole);
  st.acc += st.fraction;
  if (st.acc >= 65536) {
    st.acc -= 65536;
    pos = Wrap32(int64_t{pos} + st.sign);
  }
}

// A mesh of n cells has n + 1 node columns, so at most 255 cells fit the arrays.
constexpr int32_t kMeshColumns = 256;

template <class F, bool masked>
int32_t Mesh(MIVO_FX_ARGS);

template <class F>
int32_t MeshMain(MIVO_FX_ARGS) {
  if (prm0 > 0) return Mesh<F, true>(MIVO_FX_PASS);
  return Mesh<F, false>(MIVO_FX_PASS);
}

template <class F, bool masked>
int32_t Mesh(MIVO_FX_ARGS) {
  const BltCellArgs* cell = BltCurArgs;
  if (!cell || !dstRect || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  const PrmTblSlotRec* t = TBLget(P(1), 4);
  if (!t) return 1;
  uint16_t cols, rows;
  std::memcpy(&cols, t->data, 2);
  std::memcpy(&rows, t->data + 2, 2);
  const int64_t across = P(4), down = P(5), c0 = P(2), r0 = P(3);
  // The grid's nodes must lie inside the table, and its node columns inside the fixed node state.
  if (across < 1 || across >= kMeshColumns || down < 1 || c0 < 0 || r0 < 0 || c0 + across >= cols ||
      r0 + down >= rows || t->size < 4 + uint64_t{cols} * rows * 4)
    return 1;
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  Painter<F, masked> paint;
  if (!MakePainter(paint, s, SurfId(prm0), srcFactors, dstFactors, add, key, 0x00FFFFFFu)) return 1;
  const auto point = [&](int64_t i, int64_t j) {
    int16_t xy[2];
    std::memcpy(xy, t->data + 4 + 4 * (j * cols + i), 4);
    return std::pair<int32_t, int32_t>{xy[0], xy[1]};
  };
  const int64_t srcX = cell->srcRect[0], srcY = cell->srcRect[1];
  const int64_t srcR = srcX + cell->srcRect[2], srcB = srcY + cell->srcRect[3];
  // P(6) and P(7) move the sampling origin only; samples are still confined to the cell's
  // unshifted source rectangle.
  const int64_t ox = srcX + P(6), oy = srcY + P(7);
  const DXGLRect c = ClipTo(d, dstClip);
  const int64_t L = dstRect->left, T = dstRect->top, right = std::min<int64_t>(L + 16 * across, c.right);
  int32_t nx[kMeshColumns], ny[kMeshColumns];
  DdaStep stx[kMeshColumns], sty[kMeshColumns];
  for (int64_t k = 0; k <= across; ++k) {
    const auto [px, py] = point(c0 + k, r0);
    // Table entries are offsets from a regular 16-pixel grid, so a table of zeros draws the source
    // unwarped.
    nx[k] = Wrap32(ox + 16 * k + px);
    ny[k] = Wrap32(oy + py);
  }
  for (int64_t j = 0; j < down; ++j) {
    for (int64_t k = 0; k <= across; ++k) {
      const auto [px, py] = point(c0 + k, r0 + j + 1);
      // The step is measured from where the node stands now. Sixteen steps land exactly on the
      // next node row, so nx and ny carry over without being reloaded.
      stx[k] = Sixteenths(Wrap32(ox + 16 * k + px - nx[k]));
      sty[k] = Sixteenths(Wrap32(oy + 16 * (j + 1) + py - ny[k]));
    }
    for (int64_t r = 0; r < 16; ++r) {
      const int64_t y = T + 16 * j + r;
      if (y >= c.bottom) return 1;
      if (y >= c.top) {
        for (int64_t k = 0; k < across && L + 16 * k < right; ++k) {
          // Neighbouring nodes move separately from line to line, so the horizontal steps are
          // worked out again for each cell on each line.
          DdaStep ax = Sixteenths(Wrap32(int64_t{nx[k + 1]} - nx[k])), ay = Sixteenths(Wrap32(int64_t{ny[k + 1]} - ny[k]));
          int32_t sx = nx[k], sy = ny[k];
          for (int64_t i = 0; i < 16; ++i) {
            const int64_t x = L + 16 * k + i;
            if (x >= right) break;
            // A sample outside the source is skipped, but the position still advances below so
            // later pixels stay aligned.
            if (x >= c.left && sx >= srcX && sx < srcR && sy >= srcY && sy < srcB && s.In(sx, sy))
              paint(d.At(x, y), s.At(sx, sy), sx, sy);
            Advance(sx, ax);
            Advance(sy, ay);
          }
        }
      }
      // This also runs for lines above the clip; otherwise the first visible line would start from
      // the wrong node positions.
      for (int64_t k = 0; k <= across; ++k) {
        Advance(nx[k], stx[k]);
        Advance(ny[k], sty[k]);
      }
    }
  }
  return 1;
}

}  // namespace

MIVO_FX_FAMILIES(BltRaster, RasterMain)
MIVO_FX_FAMILIES(BltMesh, MeshMain)

#define MIVO_FX_MASK(name, impl)                           \
  MIVO_FX_DEF(name##24, (impl<blit::Fam24, true>))   \
  MIVO_FX_DEF(name##32, (impl<blit::Fam32, true>))   \
  MIVO_FX_DEF(name##24M, (impl<blit::Fam24M, true>)) \
  MIVO_FX_DEF(name##32M, (impl<blit::Fam32M, true>))
MIVO_FX_MASK(BltRasterMask, Raster)
MIVO_FX_MASK(BltMeshMask, Mesh)
#undef MIVO_FX_MASK
