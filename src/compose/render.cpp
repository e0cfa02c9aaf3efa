// One cell onto one surface: the cell's attributes become one call of the blitter table.
#include <algorithm>

#include "blit/blit.h"
#include "compose/compose.h"
#include "script/cell.h"

// Translates a cell's position, zoom, transparency, tone and colour key into rectangles, factors
// and mode bits, then makes one blitter call with them. The mode bits pick a standard blitter
// unless the cell names an effect, which replaces that choice but still receives the same
// rectangles and factors. The current cell and its arguments are published in globals just for the
// call.
APPComposeHooks APPComposeHook;
ClipTableRec ClipTable;

namespace {
const int32_t NoParams[19] = {};

// Scale is 16.16 fixed point, so 100 at 0x8000 gives 50. The product is 64-bit to avoid overflow,
// and division rounds toward zero: -3 at 0x8000 gives -1.
int32_t scaled(int32_t v, int32_t s) { return int32_t(int64_t(v) * s / 65536); }

// One axis of a zoomed cell: the source span and the destination span (mirrored when s < 0).
void zoomAxis(int32_t src, int32_t size, int32_t origin, int32_t pos, int32_t s, int32_t* srcLo, int32_t* srcHi,
              int32_t* dstLo, int32_t* dstHi) {
  // A negative scale walks the source backwards. With src 0, size 10, origin 4, pos 100 and scale
  // -0x10000, the source runs from 9 down to an exclusive -1 and the destination from 93 to 103.
  if (s >= 0) {
    *srcLo = src;
    *srcHi = src + size;
    *dstLo = pos - scaled(origin, s);
    *dstHi = *dstLo + scaled(size, s);
  } else {
    *srcLo = src + size - 1;
    *srcHi = src - 1;
    *dstLo = pos - 1 + scaled(size - origin, s);
    *dstHi = *dstLo - scaled(size, s);
  }
}

DXGLRect bounds(const DXGLSurf* s) { return s ? DXGLRect{0, 0, s->width, s->height} : DXGLRect{0, 0, 0, 0}; }

DXGLRect intersect(const DXGLRect& a, const DXGLRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void fill4(int32_t* f, int32_t v) { std::fill(f, f + 4, v); }
}  // namespace

BltCellArgs APPcellArgs(const Cell& c) {
  return {c.x, c.y, {c.srcRect[0], c.srcRect[1], c.srcRect[2], c.srcRect[3]}, {c.scale[0], c.scale[1]}, c.tone, c.alpha,
          c.alphaMode};
}

int APPrenderCell(SurfId d, int32_t n, const DXGLRect* clip) {
  Cell* c = n >= 0 && n < SCR_CELL_COUNT ? CellTable[n] : nullptr;
  if (!c || !c->shown || c->alpha == 0) return 0;
  // Entries past the table's count are empty rectangles, so such a cell draws nothing.
  if (c->clipIndex >= uint32_t(CLIP_COUNT)) return 0;
  // A caller's clip replaces the surface bounds instead of narrowing them; the cell's table
  // rectangle then cuts either one.
  const DXGLRect dstClip = intersect(clip ? *clip : bounds(DXGLgetSurf(d)), ClipTable.rect[c->clipIndex]);
  const DXGLSurf* srcSurf = c->srcSurf >= 0 ? DXGLgetSurf(uint32_t(c->srcSurf)) : nullptr;
  const DXGLRect srcBounds = bounds(srcSurf);

  uint32_t mode = 0;
  DXGLRect src, dst;
  // Both axes must be exactly 1.0 for the plain path; a mirrored cell at -0x10000 takes the zoom
  // path.
  if (c->scale[0] == 0x10000 && c->scale[1] == 0x10000) {
    src = {c->srcRect[0], c->srcRect[1], c->srcRect[0] + c->srcRect[2], c->srcRect[1] + c->srcRect[3]};
    dst.left = c->x - c->origin[0];
    dst.top = c->y - c->origin[1];
    dst.right = dst.left + c->srcRect[2];
    dst.bottom = dst.top + c->srcRect[3];
  } else {
    mode |= BltModeZoom;
    zoomAxis(c->srcRect[0], c->srcRect[2], c->origin[0], c->x, c->scale[0], &src.left, &src.right, &dst.left,
             &dst.right);
    zoomAxis(c->srcRect[1], c->srcRect[3], c->origin[1], c->y, c->scale[1], &src.top, &src.bottom, &dst.top,
             &dst.bottom);
  }

  // Factors are out of 255. These defaults keep the source colours whole and drop the destination.
  int32_t srcF[4] = {255, 255, 255, 0}, dstF[4] = {0, 0, 0, 0}, add[4] = {0, 0, 0, 0};
  const int32_t a = c->alpha;
  switch (c->alphaMode) {
    case 1:
      if (a < 255) {
        // The two factors add up to 255: alpha 100 leaves 155 for the destination.
        fill4(srcF, a);
        fill4(dstF, 255 - a);
        mode |= BltModeBlend | BltModeTone;
      } else if (mode & BltModeZoom) {
        fill4(srcF, 255);
        mode |= BltModeBlend | BltModeTone;
      }
      break;
    case 2:
    case 3:
      if (a < 1) return 0;
      // Mode 3 negates the source factor, so the source is taken away from the destination where
      // mode 2 adds it.
      fill4(srcF, c->alphaMode == 2 ? a : -a);
      fill4(dstF, 255);
      mode |= BltModeBlend | BltModeTone;
      break;
    default:
      break;
  }
  if (c->tone != 255) {
    mode |= BltModeTone;
    const int32_t t = c->tone;
    for (int i = 0; i < 3; ++i) {
      // Tone multiplies the factor alpha has already set, so both apply: 128 at tone 100 becomes
      // 50. The colour fills the remainder: a byte of 200 adds 200 * 155 / 255 = 121.
      srcF[i] = srcF[i] * t / 255;
      add[i] = int32_t((c->toneColour >> (8 * i)) & 0xFF) * (255 - t) / 255;
    }
  }
  if (c->colourKey != 0xFFFFFFFFu) mode |= BltModeKey;

  uint32_t slot = mode & 15;
  const int32_t* prm = NoParams;
  if (c->extEffect) {
    // Effect 1 maps to slot 32, clear of the 16 standard slots.
    slot = 31 + c->extEffect;
    if (APPComposeHook.effectParams)
      if (const int32_t* p = APPComposeHook.effectParams(c->extSlot)) prm = p;
  }
  const SurfId source = uint32_t(c->srcSurf);
  const bool movie = APPComposeHook.movieLock != nullptr;
  const BltCellArgs args = APPcellArgs(*c);
  BltCurCell = c;
  BltCurArgs = &args;
  if (movie) APPComposeHook.movieLock(source, 1);
  BltSlotFunc(slot)(d, &dst, &dstClip, dstF, source, &src, srcSurf ? &srcBounds : nullptr, srcF, prm[0], 0, 0,
                    prm + 1, add, 0, c->colourKey);
  if (movie) APPComposeHook.movieLock(source, 0);
  // Args lives on this stack frame, so the global pointers must be cleared before returning.
  BltCurCell = nullptr;
  BltCurArgs = nullptr;
  return 1;
}
