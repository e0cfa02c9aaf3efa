#pragma once
// The extended drawing effects (slots 32 and up), one member per family.
#include "blit/blit.h"

#define MIVO_FX_DECL(name)                                                                                       \
  int32_t name(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*, const DXGLRect*, \
               const int32_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*, int32_t, uint32_t);
#define MIVO_FX_DECL4(name) MIVO_FX_DECL(name##24) MIVO_FX_DECL(name##32) MIVO_FX_DECL(name##24M) MIVO_FX_DECL(name##32M)

MIVO_FX_DECL4(BltFill)
MIVO_FX_DECL4(BltWave)
MIVO_FX_DECL4(BltAlphaMap)
MIVO_FX_DECL4(BltRotate)
MIVO_FX_DECL4(BltCoordMap)
MIVO_FX_DECL4(BltCoordMap2_)
MIVO_FX_DECL4(BltBand)
MIVO_FX_DECL(BltBandList)
MIVO_FX_DECL4(BltPlane)
MIVO_FX_DECL4(BltPlane2_)
// The plain 32-bit half average is the message text's own (it smooths double-size text with it).
MIVO_FX_DECL4(BltHalfAvg)
MIVO_FX_DECL4(BltScatter)
MIVO_FX_DECL4(BltPalMap)
MIVO_FX_DECL(BltMosaic24)
MIVO_FX_DECL(BltMosaic32)
MIVO_FX_DECL4(BltMesh)
MIVO_FX_DECL4(BltMeshMask)
MIVO_FX_DECL4(BltRaster)
MIVO_FX_DECL4(BltRasterMask)
MIVO_FX_DECL4(BltSmear)
MIVO_FX_DECL(BltRefract32M)
MIVO_FX_DECL(BltRuleMask32M)

// The message text's smoothing-off word (MsgNoSmooth), set by the message module at start-up; null reads 0.
extern int32_t (*BltNoSmooth)();

#undef MIVO_FX_DECL4
#undef MIVO_FX_DECL
