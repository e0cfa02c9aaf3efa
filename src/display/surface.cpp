// The surface table and the operations on one surface.
#include "display/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "display/display.h"
#include "display/rebuild_log.h"

DXGLSurf* DXGLSurfTable[DXGLSurfCount];

namespace {

DXGLRect Bounds(const DXGLSurf* s) { return {0, 0, s->width, s->height}; }

void LogCreate(uint32_t id, int32_t width, int32_t height, uint32_t caps) {
  // While SurfReloadFlag is set, neither creating nor releasing a surface touches the log, so
  // remaking surfaces keeps the recorded operations intact.
  if (SurfReloadFlag) return;
  int slot = DXGLlogSlot(id);
  if (slot < 0) return;
  SurfRebuildOp op{{uint32_t(width) & 0xFFFF, uint32_t(height) & 0xFFFF, caps, 0xFFFFFFFFu, 0, 0}};
  DXGLlogAppend(slot, 0, op);
}

// A frame list without SurfFramesOwned belongs to whoever attached it and is left alone; only an
// own copy is freed here.
void FreeRecord(DXGLSurf* r) {
  PLTsurfRelease(r->surface);
  if (r->frameFlags & SurfFramesOwned) std::free(r->frames);
  std::free(r->parked);
  delete r;
}

}  // namespace

DXGLSurf* DXGLgetSurf(SurfId id) {
  uint32_t i = id & SurfIdMask;
  return i < DXGLSurfCount ? DXGLSurfTable[i] : nullptr;
}

int DXGLallocSurf(SurfId id) {
  uint32_t i = id & SurfIdMask;
  if (i >= DXGLSurfCount) return 0;
  DXGLreleaseSurf(i);
  DXGLSurfTable[i] = new (std::nothrow) DXGLSurf{};
  return DXGLSurfTable[i] != nullptr;
}

int DXGLcreateSurf(SurfId id, int32_t width, int32_t height, uint32_t flags) {
  uint32_t caps = flags;
  if (id & SurfIdVideoMem) caps |= DXGLCapsVideoMem;
  if (id & SurfIdSystemMem) caps |= DXGLCapsSystemMem;
  uint32_t i = id & SurfIdMask;
  if (i >= DXGLSurfCount) return 0;
  // Outside a reload, releasing first also clears the slot's log, so the creation recorded below
  // becomes its first entry. The old surface is gone even if making the new one then fails.
  DXGLreleaseSurf(i);
  PLTSurface* s = PLTsurfCreate(width, height, static_cast<int32_t>(DXGLDisplayFormat.bits / 8));
  if (!s) return 0;
  if (!DXGLallocSurf(i)) {
    PLTsurfRelease(s);
    return 0;
  }
  DXGLSurf* r = DXGLSurfTable[i];
  r->surface = s;
  r->caps = caps;
  r->width = r->allocWidth = width;
  r->height = r->allocHeight = height;
  r->bitsPerPixel = s->bytesPerPixel * 8;
  r->bytesPerPixel = s->bytesPerPixel;
  r->pitch = s->pitch;
  r->imageBytes = s->pitch * height;
  LogCreate(i, width, height, caps);
  return 1;
}

int DXGLreleaseSurf(SurfId id) {
  uint32_t i = id & SurfIdMask;
  DXGLSurf* r = DXGLgetSurf(i);
  if (!r) return 0;
  FreeRecord(r);
  DXGLSurfTable[i] = nullptr;
  if (!SurfReloadFlag) {
    int slot = DXGLlogSlot(i);
    if (slot >= 0) DXGLlogClear(slot);
  }
  return 1;
}

uint8_t* DXGLlockSurf(SurfId id, int lock) {
  DXGLSurf* r = DXGLgetSurf(id);
  if (!r) return nullptr;
  if (!lock) {
    r->locked = nullptr;
    return nullptr;
  }
  // Repeated locks return the same pointer and are not counted: one unlock ends them all. A parked
  // surface has no pixels and gives null.
  if (!r->locked && r->surface) r->locked = r->surface->pixels;
  return r->locked;
}

int DXGLfillRect(SurfId id, const DXGLRect* rect, uint32_t colour) {
  DXGLSurf* r = DXGLgetSurf(id);
  if (!r || !r->surface) return 0;
  DXGLlockSurf(id, 0);
  return PLTsurfFill(r->surface, rect, colour);
}

namespace {
// An edge of A moved by the distance its partner in B moved; far-out script positions saturate.
int32_t Moved(int32_t edge, int64_t by) {
  // The sum is taken in 64 bits, so 2147483640 moved by 100 becomes INT32_MAX instead of
  // overflowing.
  return static_cast<int32_t>(std::clamp<int64_t>(edge + by, INT32_MIN, INT32_MAX));
}
}  // namespace

// Edges shift one for one, which suits rectangles of equal size. With a at 0..60, b at -10..50 and
// a left bound of 0, a becomes 10..60 and b 0..50. A return of 0 means nothing of b is left,
// though both may have been changed by then.
int DXGLclipRect(DXGLRect* a, DXGLRect* b, const DXGLRect* bound) {
  DXGLRect frame{0, 0, 800, 600};
  if (const DXGLSurf* f = DXGLSurfTable[SurfFrame]) frame = Bounds(f);
  const DXGLRect& c = bound ? *bound : frame;
  if (b->left < c.left) { a->left = Moved(a->left, int64_t{c.left} - b->left); b->left = c.left; }
  if (b->top < c.top) { a->top = Moved(a->top, int64_t{c.top} - b->top); b->top = c.top; }
  if (b->right > c.right) { a->right = Moved(a->right, int64_t{c.right} - b->right); b->right = c.right; }
  if (b->bottom > c.bottom) { a->bottom = Moved(a->bottom, int64_t{c.bottom} - b->bottom); b->bottom = c.bottom; }
  return b->right > b->left && b->bottom > b->top;
}

int DXGLfreeCellTable(SurfId id) {
  DXGLSurf* r = DXGLgetSurf(id);
  if (!r) return 0;
  if (r->frameFlags & SurfFramesOwned) std::free(r->frames);
  r->frameFlags &= ~SurfFramesOwned;
  r->frames = nullptr;
  r->frameCount = 0;
  return 1;
}

int DXGLsetCellTable(SurfId id, SurfFrameRect* frames, int copy) {
  DXGLSurf* r = DXGLgetSurf(id);
  if (!r || !frames) return 0;
  size_t n = 0;
  while (frames[n].sw != 0 && frames[n].sh != 0) ++n;
  // Without a copy the surface only borrows the caller's array, which has to stay alive while it
  // is attached.
  if (!copy) {
    DXGLfreeCellTable(id);
    r->frames = frames;
    r->frameCount = static_cast<int32_t>(n);
    return 1;
  }
  if (n == 0) return 0;
  auto* own = static_cast<SurfFrameRect*>(std::calloc(n, sizeof(SurfFrameRect)));
  if (!own) return 0;
  std::memcpy(own, frames, n * sizeof(SurfFrameRect));
  // The old list goes only after the copy has succeeded, so a failed allocation leaves the surface
  // as it was.
  DXGLfreeCellTable(id);
  r->frames = own;
  r->frameCount = static_cast<int32_t>(n);
  r->frameFlags |= SurfFramesOwned;
  return 1;
}

int DXGLsaveSurf(SurfId id) {
  DXGLSurf* r = DXGLgetSurf(id);
  if (!r || !r->surface) return 0;
  // Parked rows are packed without pitch padding: 5 pixels of 3 bytes take 15 bytes, whatever the
  // pitch.
  const size_t rowBytes = size_t(r->width) * r->bytesPerPixel;
  auto* copy = static_cast<uint8_t*>(std::malloc(rowBytes * r->height));
  if (!copy) return 0;  // the surface stays as it was
  std::free(r->parked);
  const uint8_t* p = DXGLlockSurf(id, 1);
  for (int32_t y = 0; y < r->height; ++y) std::memcpy(copy + rowBytes * y, p + size_t(r->pitch) * y, rowBytes);
  DXGLlockSurf(id, 0);
  PLTsurfRelease(r->surface);
  r->surface = nullptr;
  r->parked = copy;
  return 1;
}

int DXGLrestoreSurf(SurfId id) {
  uint32_t i = id & SurfIdMask;
  DXGLSurf* r = DXGLgetSurf(i);
  if (!r || !r->parked) return 0;
  const DXGLSurf kept = *r;
  if (!r->surface) {
    // DXGLcreateSurf releases this record, and FreeRecord would free the parked pixels and an own
    // frame list with it. Clearing the fields leaves them to the copy in kept.
    r->parked = nullptr;
    r->frames = nullptr;
    r->frameCount = 0;
    r->frameFlags = 0;
    if (!DXGLcreateSurf(i, kept.width, kept.height, kept.caps)) {
      // Puts the old record back, parked pixels and frames included, so the restore can be tried
      // again later.
      DXGLreleaseSurf(i);
      DXGLSurfTable[i] = new (std::nothrow) DXGLSurf(kept);
      if (!DXGLSurfTable[i]) std::free(kept.parked);
      return 0;
    }
    r = DXGLSurfTable[i];
  }
  uint8_t* p = DXGLlockSurf(i, 1);
  const size_t rowBytes = size_t(kept.width) * kept.bytesPerPixel;
  const int32_t rows = std::min(kept.height, r->height);
  // Pixels return only when a new row can hold a saved one: 800 pixels parked at 4 bytes need 3200
  // bytes, so a surface remade at 2 bytes (1600) gets none.
  if (size_t(r->width) * r->bytesPerPixel >= rowBytes)
    for (int32_t y = 0; y < rows; ++y) std::memcpy(p + size_t(r->pitch) * y, kept.parked + rowBytes * y, rowBytes);
  DXGLlockSurf(i, 0);
  std::free(kept.parked);
  r->parked = nullptr;
  r->frames = kept.frames;
  r->frameCount = kept.frameCount;
  r->frameFlags = kept.frameFlags;
  return 1;
}

// Frees the records directly instead of through DXGLreleaseSurf, so the rebuild log is left
// unchanged.
void DXGLresetSurfaces() {
  for (uint32_t i = 0; i < DXGLSurfCount; ++i) {
    if (DXGLSurfTable[i]) FreeRecord(DXGLSurfTable[i]);
    DXGLSurfTable[i] = nullptr;
  }
}
