/*
 * Declares one function per operation and pixel family, all with the same fifteen parameters, so
 * that the blitter tables can hold them as plain pointers.
 */
#pragma once
// The key, tone, blend and zoom blitters of the four families (slots 1 to 15).
#include "blit/blit.h"

#define MIVO_BLT_DECL(name)                                                                                      \
  int32_t name(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*, const DXGLRect*, \
               const int32_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*, int32_t, uint32_t);
// Undefined again below because ops.cpp includes this header and then defines a macro of the same
// name with other parameters.
#define MIVO_BLT_FAMILIES(op) MIVO_BLT_DECL(op##24) MIVO_BLT_DECL(op##32) MIVO_BLT_DECL(op##24M) MIVO_BLT_DECL(op##32M)

MIVO_BLT_FAMILIES(BltKey)
MIVO_BLT_FAMILIES(BltTone)
MIVO_BLT_FAMILIES(BltToneKey)
MIVO_BLT_FAMILIES(BltBlend)
MIVO_BLT_FAMILIES(BltBlendKey)
MIVO_BLT_FAMILIES(BltZoom)
MIVO_BLT_FAMILIES(BltZoomKey)
MIVO_BLT_FAMILIES(BltZoomBlend)
MIVO_BLT_FAMILIES(BltZoomBlendKey)
MIVO_BLT_FAMILIES(BltZoomTone)
MIVO_BLT_FAMILIES(BltZoomToneKey)

#undef MIVO_BLT_FAMILIES
#undef MIVO_BLT_DECL
