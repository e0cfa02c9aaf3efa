// Slots 49 to 52: the 2:1 half average, the table-driven scatter, the palette map and the mosaic.
#include <cstring>

#include "base/fix.h"
#include "blit/effects.h"
#include "blit/fx_common.h"
#include "blit/ops.h"
#include "blit/prmtbl.h"

// Starts out null, so HalfAvg tests the pointer before calling it; a nonzero answer replaces
// averaging with a keyed copy.
int32_t (*BltNoSmooth)();

using namespace blit;

namespace {

// Picks at compile time the blitter that HalfAvg hands over to when smoothing is off.
template <class F>
constexpr BltFunc KeyCopy() {
  if constexpr (F::Bpp == 3) return F::Lane ? BltKey24M : BltKey24;
  else return F::Lane ? BltKey32M : BltKey32;
}

// Whole words for 32-bit pixels, three bytes for 24-bit ones.
template <class F>
constexpr uint32_t WordMask() { return F::Bpp == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu; }

// Keyed pixels of a 2x2 block count as the destination's own colour; a block of four leaves it alone.
template <class F>
int32_t HalfAvg(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect) return 1;
  DXGLRect S = *srcRect;
  // An odd last column or row is dropped: a width of 9 yields 4. The right and bottom of dstRect
  // are not used.
  const int32_t w = static_cast<int32_t>((int64_t{S.right} - S.left) / 2);
  const int32_t h = static_cast<int32_t>((int64_t{S.bottom} - S.top) / 2);
  DXGLRect D{dstRect->left, dstRect->top, Wrap32(int64_t{dstRect->left} + w), Wrap32(int64_t{dstRect->top} + h)};
  if (BltNoSmooth && BltNoSmooth()) {
    // Without smoothing nothing is scaled: the source is cut down to its top-left w by h pixels,
    // which are copied one to one.
    S = {S.left, S.top, Wrap32(int64_t{S.left} + w), Wrap32(int64_t{S.top} + h)};
    return KeyCopy<F>()(dst, &D, dstClip, dstFactors, src, &S, srcClip, srcFactors, prm0, r1, r2, prm, add, r3, key);
  }
  if ((srcClip && !DXGLclipRect(&D, &S, srcClip)) || (dstClip && !DXGLclipRect(&S, &D, dstClip))) return 1;
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  // The surface bounds go into a separate rectangle so that D stays the anchor of the 2:1 mapping.
  // With D.left = 10 and S.left = 40, x = 13 reads source columns 46 and 47.
  const DXGLRect c = ClipTo(d, &D);
  constexpr int ch = Channels(F::Bpp, F::Lane);
  for (int64_t y = c.top; y < c.bottom; ++y)
    for (int64_t x = c.left; x < c.right; ++x) {
      const int64_t sx = S.left + 2 * (x - D.left), sy = S.top + 2 * (y - D.top);
      // A block that is not wholly inside the source leaves its destination pixel as it was.
      if (!s.In(sx, sy) || !s.In(sx + 1, sy + 1)) continue;
      uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t p = Load<F::Bpp>(s.At(sx + (k & 1), sy + (k >> 1)));
        // A masked 24-bit pixel can never equal the no-key value 0xFFFFFFFF; for 32-bit pixels the
        // fourth byte takes part in the comparison.
        if ((p & WordMask<F>()) == key) continue;
        ++n;
        for (int i = 0; i < ch; ++i) sum[i] += (p >> (8 * i)) & 255;
      }
      if (n == 0) continue;
      uint8_t* dp = d.At(x, y);
      const uint32_t under = Load<F::Bpp>(dp);
      uint32_t out = 0;
      // The divisor stays 4 because the destination stands in for each keyed pixel: three pixels
      // summing to 300 over a destination of 60 give 360 >> 2 = 90.
      for (int i = 0; i < ch; ++i) out |= ((sum[i] + (4 - n) * ((under >> (8 * i)) & 255)) >> 2) << (8 * i);
      Store<F::Bpp>(dp, out);
    }
  return 1;
}

// One record of the parameter table. The layout is that of the raw table bytes, so the order and
// sizes of the fields must not change; the first three bytes are not read.
struct ScatterEntry {
  uint8_t pad[3], weight;
  int16_t dx, dy;
};
static_assert(sizeof(ScatterEntry) == 8);

// Each source pixel moved by the offset and blended with the weight of the entry that the auxiliary
// surface's quantised colour selects.
template <class F>
int32_t Scatter(MIVO_FX_ARGS) {
  if (!dstRect || !srcRect || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  // P(2) to P(4) are the index bits taken from each colour channel. The range 0 to 8 keeps the
  // shifts by 8 - P(i) valid and the index within 24 bits.
  for (int i = 2; i <= 4; ++i)
    if (P(i) < 0 || P(i) > 8) return 1;
  // The size passed is 8 bytes for each possible index: 5 + 5 + 5 bits make 32768 entries, or
  // 262144 bytes.
  const PrmTblSlotRec* t = TBLget(P(1), uint64_t{8} << (P(2) + P(3) + P(4)));
  if (!t) return 1;
  DXGLRect S = *srcRect;
  DXGLRect D{dstRect->left, dstRect->top, Wrap32(int64_t{dstRect->left} + S.right - S.left),
             Wrap32(int64_t{dstRect->top} + S.bottom - S.top)};
  if (srcClip && !DXGLclipRect(&D, &S, srcClip)) return 1;
  View s, d;
  if (!LockPair(dst, src, F::Bpp, s, d)) return 1;
  const View a = LockView(SurfId(prm0), F::Bpp);
  if (!a.p) return 1;
  // Only source pixels that both the source and the auxiliary surface hold.
  const DXGLRect sb = s.Bounds(), ab = a.Bounds();
  if (!DXGLclipRect(&D, &S, &sb) || !DXGLclipRect(&D, &S, &ab)) return 1;
  // The destination clip is tested per pixel after the offset is added. Clipping D here instead
  // would lose pixels that start outside the clip and are moved into it.
  const DXGLRect c = ClipTo(d, dstClip);
  const Four A = Adds(add);
  // Only the lane 32-bit family compares the fourth byte with the key; the plain one ignores it in
  // the pixel.
  const uint32_t keyMask = F::Bpp == 4 && F::Lane ? 0xFFFFFFFFu : 0x00FFFFFFu;
  const auto* table = reinterpret_cast<const uint8_t*>(t->data);
  for (int32_t j = 0; j < S.bottom - S.top; ++j)
    for (int32_t i = 0; i < S.right - S.left; ++i) {
      const uint8_t* ap = a.At(S.left + i, S.top + j);
      // P(5) to P(7) shift the channels before they are quantised; the clamp keeps each one, and
      // so the index, in range.
      const int32_t b = std::clamp(ap[0] + P(5), 0, 255), g = std::clamp(ap[1] + P(6), 0, 255),
                    r = std::clamp(ap[2] + P(7), 0, 255);
      // Blue takes the lowest bits, then green, then red. With 3 bits each, blue 255, green 128
      // and red 32 become 7, 4 and 1, so the index is 7 + 32 + 64 = 103.
      const uint32_t index = uint32_t(b >> (8 - P(2))) | uint32_t(g >> (8 - P(3))) << P(2) |
                             uint32_t(r >> (8 - P(4))) << (P(2) + P(3));
      ScatterEntry e;
      // Copying the record out avoids any demand on the alignment of the table data.
      std::memcpy(&e, table + 8 * uint64_t{index}, sizeof e);
      if (e.weight == 0) continue;
      const int64_t x = int64_t{D.left} + i + e.dx, y = int64_t{D.top} + j + e.dy;
      if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) continue;
      const uint32_t sv = Load<F::Bpp>(s.At(S.left + i, S.top + j));
      if ((sv & keyMask) == key) continue;
      uint8_t* dp = d.At(x, y);
      // At full weight the lane families store the source word as it is, without the add colour;
      // the plain ones still go through Mix with weights 128 and 0.
      if (F::Lane && e.weight == 255) {
        Store<F::Bpp>(dp, sv);
        continue;
      }
      const int32_t ws = (e.weight + 1) >> 1;
      Store<F::Bpp>(dp, Mix<F>(sv, Splat(ws).v, Load<F::Bpp>(dp), Splat(128 - ws).v, A.v));
    }
  return 1;
}

// Each source pixel masked, shifted and offset into a palette index; the palette colour is blended over the
// destination unless it is the colour key.
template <class F>
int32_t PalMap(MIVO_FX_ARGS) {
  if (!prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  // P(2) is the number of palette entries. It must be positive, or the clamp of the index to
  // 0..P(2) - 1 would have its bounds reversed.
  if (P(2) <= 0) return 1;
  const PrmTblSlotRec* t = TBLget(P(1), uint64_t{4} * uint32_t(P(2)));
  if (!t) return 1;
  DXGLRect dr, sr;
  View s, d;
  if (!ClipLockPair(dst, dstRect, dstClip, src, srcRect, srcClip, F::Bpp, dr, sr, s, d)) return 1;
  const Four hs = Halved(srcFactors), hd = Halved(dstFactors), A = Adds(add);
  const int shift = P(4) & 31;  // the processor's own shift count
  for (int32_t j = 0; j < sr.bottom - sr.top; ++j)
    for (int32_t i = 0; i < sr.right - sr.left; ++i) {
      const uint32_t p = Load<F::Bpp>(s.At(sr.left + i, sr.top + j)) & uint32_t(P(3));
      // The plain 32-bit family shifts with the sign: 0x80000000 shifted by 24 gives -128, which
      // clamps to entry 0 when P(5) is 0, while the lane family gets 128.
      const int64_t shifted = F::Bpp == 4 && !F::Lane ? int64_t{int32_t(p) >> shift} : int64_t{p >> shift};
      const int64_t index = std::clamp<int64_t>(int64_t{Wrap32(shifted + P(5))}, 0, P(2) - 1);
      uint32_t colour;
      std::memcpy(&colour, t->data + 4 * index, 4);
      if (colour == key) continue;
      uint8_t* dp = d.At(dr.left + i, dr.top + j);
      Store<F::Bpp>(dp, Mix<F>(colour, hs.v, Load<F::Bpp>(dp), hd.v, A.v));
    }
  return 1;
}

// At most this many sample points are visited per tile, so a huge window of excluded colours cannot stall a
// frame; the list itself holds 256.
constexpr int64_t kMosaicVisits = 1 << 16;

// Reduces a tile offset to a position around the tile's centre. For an even t the result differs
// from p by a multiple of t and lies above -half, up to half: with t = 8 and half = 4, p = 5 gives
// -3 and p = 12 gives 4.
int32_t Phase(int32_t p, int32_t t, int32_t half) {
  const int32_t r = static_cast<int32_t>((int64_t{p} - half) % t);
  return r > 0 ? r - half : r + half;
}

// Tiles of the cell's area, each filled with a colour picked at random among samples of a surface around
// the tile's centre.
template <int Bpp>
int32_t Mosaic(MIVO_FX_ARGS) {
  const BltCellArgs* cell = BltCurArgs;
  if (!cell || !prm) return 1;
  const auto P = [prm](int i) { return prm[i - 1]; };
  const int32_t tw = P(3), th = P(4);
  // The tile sizes are divisors and P(11) and P(12) are the sampling steps, so a zero would divide
  // by zero or leave a loop standing still. P(9) and P(10) are the window's width and height.
  if (tw <= 0 || th <= 0 || P(9) <= 0 || P(10) <= 0 || P(11) <= 0 || P(12) <= 0) return 1;
  const View dv = LockView(dst, Bpp);
  if (!dv.p) return 1;
  const DXGLRect clip = ClipTo(dv, dstClip);
  const int64_t srcX = cell->srcRect[0], srcY = cell->srcRect[1], srcW = cell->srcRect[2], srcH = cell->srcRect[3];
  const DXGLRect cellRect{Wrap32(srcX), Wrap32(srcY), Wrap32(srcX + srcW), Wrap32(srcY + srcH)};
  const int32_t hw = tw / 2, hh = th / 2;
  const int64_t ox = Phase(P(1), tw, hw), oy = Phase(P(2), th, hh);
  // Destination of tile (k, j): left = srcX + ox + k * tw + cell.x - srcX - hw; only tiles meeting the clip.
  const int64_t baseX = ox + cell->x - hw, baseY = oy + cell->y - hh;
  const int64_t kEnd = (srcW - ox + hw + tw - 1) / tw, jEnd = (srcH - oy + hh + th - 1) / th;
  // The tile range may be one too wide at either end, and the Empty test drops the surplus. With
  // clip.left = 100, baseX = 0 and tw = 16, it starts at tile 5, which covers 80 to 96 and is
  // discarded.
  const int64_t k0 = std::max<int64_t>(0, (clip.left - baseX - tw) / tw);
  const int64_t j0 = std::max<int64_t>(0, (clip.top - baseY - th) / th);
  const int64_t k1 = std::min<int64_t>(kEnd, (clip.right - baseX) / tw + 1);
  const int64_t j1 = std::min<int64_t>(jEnd, (clip.bottom - baseY) / th + 1);
  constexpr uint32_t wordMask = Bpp == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
  const bool fromDst = (SurfId(prm0) & SurfIdMask) == (dst & SurfIdMask);
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t k = k0; k <= k1; ++k) {
      const int64_t x = srcX + ox + k * tw, y = srcY + oy + j * th;
      const int64_t l = baseX + k * tw, t = baseY + j * th;
      const DXGLRect r{Wrap32(std::max<int64_t>(l, clip.left)), Wrap32(std::max<int64_t>(t, clip.top)),
                       Wrap32(std::min<int64_t>(l + tw, clip.right)), Wrap32(std::min<int64_t>(t + th, clip.bottom))};
      if (Empty(r)) continue;
      const View m = LockView(src, Bpp);
      // Here src acts as a mask read at the tile's centre. A centre outside the cell drops the
      // tile when P(5) is 0; otherwise the key test applies to it for any nonzero P(5) in 24 bits,
      // but only for a negative one in 32 bits. If the mask cannot be locked, neither test is
      // made.
      if (m.p) {
        const bool inside = x >= srcX && x < srcX + srcW && y >= srcY && y < srcY + srcH;
        const bool useMask = inside || (Bpp == 3 ? P(5) != 0 : P(5) < 0);
        if (!inside && P(5) == 0) continue;
        if (useMask && (!m.In(x, y) || (Load<Bpp>(m.At(x, y)) & wordMask) == key)) continue;
      }
      const View sv = LockView(SurfId(prm0), Bpp);
      if (!sv.p) continue;
      // When colours are sampled from the surface being drawn, the centre moves from source to
      // destination coordinates and the clip replaces the cell's rectangle as the limit. Tiles
      // filled earlier can then supply colours to later ones.
      const int64_t cx = fromDst ? x + cell->x - srcX : x, cy = fromDst ? y + cell->y - srcY : y;
      DXGLRect conf = fromDst ? clip : cellRect;
      conf = ClipTo(sv, &conf);
      if (Empty(conf)) continue;
      uint32_t list[256];
      int n = 0;
      int64_t visits = 0;
      // The window is walked in steps of P(11) and P(12): a width of 16 with step 4 takes four
      // samples a row. Rejected samples count as visits too.
      for (int64_t wy = 0; wy < P(10) && n < 256 && visits < kMosaicVisits; wy += P(12))
        for (int64_t wx = 0; wx < P(9) && n < 256 && visits < kMosaicVisits; wx += P(11), ++visits) {
          // Samples beyond the limit repeat its edge pixels. The clamp relies on conf not being
          // empty, which was checked above.
          const int64_t px = std::clamp<int64_t>(cx - P(7) + wx, conf.left, conf.right - 1);
          const int64_t py = std::clamp<int64_t>(cy - P(8) + wy, conf.top, conf.bottom - 1);
          const uint32_t v = Load<Bpp>(sv.At(px, py)) & wordMask;
          // P(6) is the excluded colour. Duplicates are kept, so a frequent colour is more likely
          // to be picked.
          if (v != (uint32_t(P(6)) & wordMask)) list[n++] = v;
        }
      if (n == 0) continue;
      // Each filled tile makes one draw from the shared generator, so clipping tiles away changes
      // the numbers that later tiles receive. The argument is 1 to 256 here.
      DXGLfillRect(dst, &r, list[FIXrandom(uint32_t(n))]);
    }
  return 1;
}

}  // namespace

// These are listed singly because MIVO_FX_FAMILIES would also define BltHalfAvg32, which belongs
// to the message text.
MIVO_FX_DEF(BltHalfAvg24, HalfAvg<Fam24>)
MIVO_FX_DEF(BltHalfAvg24M, HalfAvg<Fam24M>)
MIVO_FX_DEF(BltHalfAvg32M, HalfAvg<Fam32M>)
MIVO_FX_FAMILIES(BltScatter, Scatter)
MIVO_FX_FAMILIES(BltPalMap, PalMap)
MIVO_FX_DEF(BltMosaic24, Mosaic<3>)
MIVO_FX_DEF(BltMosaic32, Mosaic<4>)
