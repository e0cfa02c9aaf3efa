#pragma once
// The surface service: system-memory pixel buffers, fills, copies, stretches and the display-mode list.
// Frames are shown through PLTpresentFrame (window.h). It stands where the engine would otherwise talk to a hardware drawing API.
#include <cstdint>

// {left, top, right, bottom}; right and bottom exclusive.
struct PLTRect {
  int32_t left, top, right, bottom;
};

// A surface's pixels are zero-filled at creation and never move; the pitch is a multiple of 16 bytes.
struct PLTSurface {
  uint8_t* pixels;
  int32_t width, height;
  int32_t bytesPerPixel;  // 2, 3 or 4
  int32_t pitch;
};

enum : uint32_t { PLT_NO_KEY = 0xFFFFFFFFu };

// Whether the 256-bit paths (AVX2) of the surface service and of the blitters run: where the processor
// has them, unless turned off. Tests turn them off to hold the 128-bit paths to the same oracles.
int PLTwideSimd();
void PLTsetWideSimd(int on);

PLTSurface* PLTsurfCreate(int32_t width, int32_t height, int32_t bytesPerPixel);
void PLTsurfRelease(PLTSurface* s);

// Fills the rectangle (the whole surface when null), clipped to the surface, with a pixel value of the
// surface's format (its low bytesPerPixel bytes, little-endian). Returns 1.
int PLTsurfFill(PLTSurface* s, const PLTRect* r, uint32_t value);

// Copies src's rectangle to dst at (x, y), clipped to both surfaces; overlapping areas of one surface copy
// as memmove does. With a key other than PLT_NO_KEY, source pixels whose bytes equal the key's low
// bytesPerPixel bytes are left out. The surfaces must share their pixel size. Returns 1, 0 when refused.
int PLTsurfCopy(PLTSurface* dst, int32_t x, int32_t y, PLTSurface* src, const PLTRect* srcRect, uint32_t key);

// Nearest-neighbour stretch of srcRect onto dstRect (a source left > right or top > bottom mirrors), drawn
// only inside clip (null: the whole destination) and the destination; source samples outside the source
// surface are skipped. Destination pixel (left + i, top + j) shows source column
// left + sign * floor(i * |stepX| / 65536), stepX = (srcRight - srcLeft) * 65536 / (dstRight - dstLeft),
// and likewise for rows. Returns 1, 0 when refused.
int PLTsurfStretch(PLTSurface* dst, const PLTRect* dstRect, const PLTRect* clip, PLTSurface* src,
                   const PLTRect* srcRect, uint32_t key);

// One axis of a nearest-neighbour stretch of the source span [srcLo, srcHi) onto the destination span
// [dstLo, dstHi): destination offset i samples srcLo + sign * floor(i * mag / 65536), where the 16.16 step
// (srcHi - srcLo) * 65536 / (dstHi - dstLo) is taken in 64 bits. first and end bound the offsets that lie
// inside [clipLo, clipHi) and whose samples lie inside [0, srcSize).
struct PLTStretchAxis {
  int32_t sign;
  int64_t mag;
  int64_t first, end;
  int64_t At(int64_t i) const { return sign * ((i * mag) >> 16); }
};
// Returns 0 when no offset is visible (or the destination span is empty).
int PLTstretchAxis(PLTStretchAxis* a, int32_t srcLo, int32_t srcHi, int32_t dstLo, int32_t dstHi, int32_t clipLo,
                   int32_t clipHi, int32_t srcSize);

// One display mode. The bit count is bytes per pixel x 8 (a 32-bit XRGB mode counts as 32).
struct PLTDisplayMode {
  int32_t width, height, refresh, bits;
};

// Writes up to max modes, the desktop's first, and returns the count. An 800x600x32 entry is always there.
int PLTlistModes(PLTDisplayMode* out, int max);
