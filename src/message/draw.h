#pragma once
// Text drawing: strings onto the current message layer with shadow, outline, background and emphasis mark,
// and printf-formatted text onto any surface.
#include <cstdint>

#include "display/surface.h"

struct PLTSurface;

enum : int { TextPaletteCount = 7, ShadowOffsetCount = 24 };

// Seven tables of 0x00RRGGBB colours and the active one.
extern uint32_t TextPalette[TextPaletteCount][256];
extern int32_t TextPaletteActive;

struct ShadowOffset {
  int32_t dx, dy;
};
extern const ShadowOffset ShadowOffsets[ShadowOffsetCount];

// {left, top, right, bottom, first x, first y, last x, last y} in unscaled layer units.
struct MsgExtentRec {
  int32_t left, top, right, bottom, firstX, firstY, lastX, lastY;
};
// [0] the window record, [1] the page pen record.
extern MsgExtentRec MsgExtents[2];

// The layer text is drawn on: the layer cell's source surface and position, its colour key and effect.
struct MsgLayer {
  SurfId surf;
  int32_t srcX, srcY, srcW, srcH;
  uint32_t key;
  int32_t effect;
  PLTSurface* direct;  // a scratch surface outside the table, drawn instead of surf
};
enum : int32_t { MsgEffectHalfAvg = 18 };

// The layer of a cell, 0 when the cell has no surface to draw on.
int MSGlayerOf(int32_t cell, MsgLayer* out);
// Text scale of the current layer: 2 when smoothed at double size, else 1.
int MSGtextScale();

// Draws str at the pen of CurTextSlot on the current layer.
void MSGdrawString(const char* str);
// Tests: sees every string MSGdrawString is about to draw, with CurTextSlot as it stands.
extern void (*MsgDrawSink)(const char* str);

// values: the conversions' arguments in order (at most 16 are taken); a %s value is a register index.
void MSGprintToSurface(SurfId target, int32_t areaX, int32_t areaY, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t direct, int32_t font, int32_t advance, int32_t lineHeight,
                       int32_t doubleSize, int32_t colour, int32_t shadowFirst, int32_t shadowLast,
                       int32_t shadowColour, int32_t background, const char* format, const int32_t* values,
                       int valueCount);

// Bounded printf of the text formats (%d %i %x %X %c %s %u with '-', '#', '0', width, precision; %%):
// other conversions are copied as they are; beyond 16 conversions values read as 0 or "". Returns the length.
int MSGformat(char* out, int cap, const char* format, const int32_t* values, int valueCount);

// 2:1 reduction of src's rectangle onto dst at (x, y), averaging 2x2 blocks with keyed pixels taking the
// destination's colour (the smoothing of double-size text). 32 bits a pixel.
int MSGhalfAverage(SurfId dst, int32_t x, int32_t y, SurfId src, const DXGLRect* srcRect, uint32_t key);

// The half-average effect as a blitter of the plain 32-bit family: a 2:1 average of the source rectangle at
// the destination rectangle's top-left, or while MsgNoSmooth is set a keyed 1:1 copy of its top-left quarter.
int32_t BltHalfAvg32(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, const int32_t* dstFactors,
                     SurfId src, const DXGLRect* srcRect, const DXGLRect* srcClip, const int32_t* srcFactors,
                     int32_t prm0, int32_t r1, int32_t r2, const int32_t* prm, const int32_t* add, int32_t r3,
                     uint32_t key);

// Drops what drawing keeps per font (the outline cache); the font table calls it before deleting fonts.
void MSGforgetFonts();

void MSGresetDraw();
