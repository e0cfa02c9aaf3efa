#pragma once
// The surface table: every picture the engine draws lives in a numbered surface.
#include <cstdint>

#include "platform/surface.h"

// A surface number: the low 24 bits index DXGLSurfTable; on create and load bit 31 asks for video memory and
// bit 30 for system memory (kept in the caps; every surface here is a system-memory buffer).
using SurfId = uint32_t;

enum : uint32_t {
  SurfScreenCopy = 997,  // 800x600 work surface
  SurfCursor = 998,      // the cursor sheet
  SurfCursorWork = 999,  // scratch of the software cursor
  SurfPrimary = 1000,    // what is shown; borrowed as a temporary by DXGLloadSurfAlpha
  SurfBackBuffer = 1001, // never made; borrowed by DXGLloadSurfAlpha
  SurfFrame = 1002,      // the composed frame
  SurfFrameOut = 1003,   // the frame with the software cursor
  SurfConvert = 1004,    // only when the primary's format differs
  SurfZBuffer = 1005,    // 3D device mode only
  DXGLSurfCount = 1006,
  SurfIdMask = 0x00FFFFFFu,
  SurfIdVideoMem = 0x80000000u,
  SurfIdSystemMem = 0x40000000u,
  DXGLCapsVideoMem = 0x4000u,
  DXGLCapsSystemMem = 0x800u,
};

// {left, top, right, bottom}; right and bottom exclusive.
using DXGLRect = PLTRect;

// One frame of a surface's frame list (what scripts call the surface's cell table): source rectangle as
// x, y, width, height, then the origin. The list ends at the first entry with width or height 0.
struct SurfFrameRect {
  int32_t sx, sy, sw, sh, ox, oy;
};
static_assert(sizeof(SurfFrameRect) == 24);

enum : uint32_t { SurfFramesOwned = 0x80000000u };

struct DXGLSurf {
  PLTSurface* surface;  // null while the pixels are parked for a display switch
  uint32_t caps;        // memory caps from the id bits plus the caller's creation flags
  uint32_t mode;        // script-set flag word; bit 0: the fourth bytes hold a baked mask
  int32_t width, height;
  int32_t allocWidth, allocHeight;
  int32_t bitsPerPixel, bytesPerPixel, pitch, imageBytes;
  uint32_t frameFlags;    // SurfFramesOwned when `frames` is this surface's own copy
  SurfFrameRect* frames;  // the attached frame list, or null
  int32_t frameCount;     // entries of `frames` (an own copy keeps no closing entry)
  uint8_t* locked;        // first pixel while locked
  uint8_t* parked;        // packed rows while parked, else null
};

extern DXGLSurf* DXGLSurfTable[DXGLSurfCount];

// The record of a surface number (low 24 bits), or null when out of range or empty.
DXGLSurf* DXGLgetSurf(SurfId id);

int DXGLallocSurf(SurfId id);
int DXGLcreateSurf(SurfId id, int32_t width, int32_t height, uint32_t flags);
int DXGLreleaseSurf(SurfId id);
// lock 1: the pixel pointer (kept while locked); lock 0: unlocks, returns null.
uint8_t* DXGLlockSurf(SurfId id, int lock);
// colour in the surface's pixel format; r null fills the whole surface.
int DXGLfillRect(SurfId id, const DXGLRect* r, uint32_t colour);
// Clips b to bound (null: the frame surface's bounds, 800x600 before it exists), moving a's edges alike.
int DXGLclipRect(DXGLRect* a, DXGLRect* b, const DXGLRect* bound);
// DXGLblt and DXGLbltAll, the copies through the blitter table, are the blitters' (blit/blit.h).

int DXGLsetCellTable(SurfId id, SurfFrameRect* frames, int copy);
int DXGLfreeCellTable(SurfId id);
// DXGLsetSpriteCell, a frame of the list into a cell, is the cell table's (script/cell.h).

int DXGLsaveSurf(SurfId id);
int DXGLrestoreSurf(SurfId id);

// Releases every surface (the table's start-up state).
void DXGLresetSurfaces();
