#pragma once
// Pictures: Windows bitmaps of the resource kind "Graph", converted into the display format.
#include <cstddef>
#include <cstdint>

#include "display/surface.h"

// The file layer as the loaders use it: resolve a name of kind "Graph", load a path whole, free the data.
// They start as the file layer's own calls; tests may serve pictures from memory instead.
struct DXGLFileHooks {
  int (*resolve)(char* out, size_t outSize, const char* name);
  uint8_t* (*load)(const char* path, size_t* size);
  void (*release)(uint8_t* data);
};
extern DXGLFileHooks DXGLfiles;
extern const DXGLFileHooks DXGLfileLayer;

// The bitmap header fields the loaders use, after validation.
struct DXGLBmpInfo {
  uint32_t pixelOffset;
  int32_t width, height;
  uint16_t bits;
  int64_t stride;  // bytes per file row; 0 for a bit count that is not converted
};
// The largest picture a loader accepts. A side fits the 16-bit size words of the surface rebuild log, which
// could not restore anything wider; the pixel count (140 screens, 256 MB at 32 bits) keeps a header that
// claims more than its file holds (the unconverted bit counts skip the size check) from costing gigabytes.
constexpr int32_t DXGLPictureMaxSide = 0xFFFF;
constexpr int64_t DXGLPictureMaxPixels = int64_t{1} << 26;
// 1 when the header can be trusted for this file size: positive sizes within the limits above, pixel rows
// and (8 bits) the palette inside the file. A bit count other than 8, 16, 24 or 32 is accepted and left
// unconverted.
int DXGLparseBmp(const uint8_t* data, size_t size, DXGLBmpInfo* info);

// A row converter: rows of width pixels from src (srcStep apart, negative: bottom-up files) to dst.
using PixelConv = void (*)(const uint8_t* src, int32_t width, int32_t height, uint32_t key, uint8_t* dst,
                           int64_t srcStep, int64_t dstPitch, const uint8_t* palette);
// The converter from a file bit count (8, 16, 24, 32) to a surface bit count (16, 24, 32), or null.
PixelConv DXGLpixelConv(int fromBits, int toBits, bool keyed);

int DXGLloadSurf(SurfId id, const char* name, uint32_t flags);
int DXGLloadSurfAdjust(SurfId id, int32_t x, int32_t y, const char* name, uint32_t flags, uint32_t key);
int DXGLloadSurfAlpha(SurfId colour, SurfId alpha, int32_t x, int32_t y, const char* colourName,
                      const char* maskName, uint32_t flags);
