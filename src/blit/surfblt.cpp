// Surface to surface copies for the engine's own use: through the active table's copy and key slots.
#include "blit/blit.h"
#include "display/surface.h"

namespace {
DXGLRect Bounds(const DXGLSurf* s) { return {0, 0, s->width, s->height}; }
}  // namespace

int DXGLblt(SurfId src, const DXGLRect* srcRect, SurfId dst, const DXGLRect* dstRect, uint32_t key) {
  const DXGLSurf* s = DXGLgetSurf(src);
  const DXGLSurf* d = DXGLgetSurf(dst);
  if (!s || !d || !srcRect || !dstRect) return 0;
  // Clipped copies, used only to return 0 when nothing is visible; the blitter gets the original
  // rectangles and clips them again.
  DXGLRect sr = *srcRect, dr = *dstRect;
  const DXGLRect sb = Bounds(s), db = Bounds(d);
  if (!DXGLclipRect(&dr, &sr, &sb) || !DXGLclipRect(&sr, &dr, &db)) return 0;
  // A key of all ones means no key and picks slot 0, the copy; other values pick slot 1.
  return BltSlotFunc(key != 0xFFFFFFFFu ? 1 : 0)(dst, dstRect, &db, nullptr, src, srcRect, &sb, nullptr, 0, 0, 0,
                                                 nullptr, nullptr, 0, key);
}

// Without the visibility test: null clips leave the surface bounds to the blitter, whose result is
// returned, so PlatformCopy's 1 comes back even when nothing was drawn.
int DXGLbltAll(SurfId src, const DXGLRect* srcRect, SurfId dst, const DXGLRect* dstRect, uint32_t key) {
  return BltSlotFunc(key != 0xFFFFFFFFu ? 1 : 0)(dst, dstRect, nullptr, nullptr, src, srcRect, nullptr, nullptr, 0, 0,
                                                 0, nullptr, nullptr, 0, key);
}
