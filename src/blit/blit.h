#pragma once
// The software blitter tables: one signature, six tables, one active table.
#include <cstdint>

#include "display/surface.h"

// dst, dstRect, dstClip, dstFactors, src, srcRect, srcClip, srcFactors, prm0, reserved, reserved,
// prm (prm[1..18] of the effect slot), add colour, reserved, key (0xFFFFFFFF: none).
// Factors and add colours are four s32 in the order blue, green, red, fourth byte; null reads as 255 for
// factors and 0 for the add colour. Clips may be null: every blitter also clips to both surfaces.
using BltFunc = int32_t (*)(SurfId dst, const DXGLRect* dstRect, const DXGLRect* dstClip, const int32_t* dstFactors,
                            SurfId src, const DXGLRect* srcRect, const DXGLRect* srcClip, const int32_t* srcFactors,
                            int32_t prm0, int32_t reserved1, int32_t reserved2, const int32_t* prm,
                            const int32_t* addColour, int32_t reserved3, uint32_t key);

// BltMode bits; slots 0 to 15 are their combinations, slot 32 + E the extended effect E.
enum : uint32_t { BltModeKey = 1, BltModeBlend = 2, BltModeTone = 4, BltModeZoom = 8, BltSlotExt = 32 };

enum class BltTableId { T16, T24, T32, T16MMX, T24MMX, T32MMX };

struct BltTableRef {
  const BltFunc* slots;
  uint32_t size;
  BltTableId id;
};

// The active table.
extern BltTableRef BltTable;

// Points the active table at one of the six from the display's bit count and CpuHasMMX.
void BltSelectTable();
// Points the active table at a chosen table (tests reach the 24-bit and 16-bit families this way).
void BltUseTable(BltTableId id);
BltTableRef BltGetTable(BltTableId id);
// The blitter of a slot in the active table; a slot beyond the table draws as its unassigned slots do.
BltFunc BltSlotFunc(uint32_t slot);

int CpuHasMMX();

// A copy (key 0xFFFFFFFF: none) clipped to both surfaces; DXGLbltAll leaves the clipping to the blitter.
int DXGLblt(SurfId src, const DXGLRect* srcRect, SurfId dst, const DXGLRect* dstRect, uint32_t key);
int DXGLbltAll(SurfId src, const DXGLRect* srcRect, SurfId dst, const DXGLRect* dstRect, uint32_t key);

// The attributes of the cell being drawn that the effects read; the cell renderer fills them from the
// cell (the same names as its fields).
struct BltCellArgs {
  int32_t x, y;
  int32_t srcRect[4];  // x, y, width, height
  int32_t scale[2];    // 16.16
  int32_t tone, alpha;
  uint32_t alphaMode;
};
// Set by the cell renderer while one blitter call draws a cell, null for every other caller: the cell
// itself (never read here) and its attributes for the effects.
struct Cell;
extern Cell* BltCurCell;
extern const BltCellArgs* BltCurArgs;

struct DdaStep {
  int32_t sign;      // +1 or -1; 0 when not set up
  int32_t whole;     // signed whole step
  uint32_t fraction; // of the step's magnitude, rounded up, in 1/denominator * 65536
  uint32_t acc;
};
void DdaStepInit(DdaStep* s, int64_t numerator, int32_t denominator);

int32_t BltNull(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*, const DXGLRect*,
                const int32_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*, int32_t, uint32_t);
int32_t BltFastCopy(SurfId, const DXGLRect*, const DXGLRect*, const int32_t*, SurfId, const DXGLRect*,
                    const DXGLRect*, const int32_t*, int32_t, int32_t, int32_t, const int32_t*, const int32_t*,
                    int32_t, uint32_t);

// Returns the tables to start-up state: the plain 32-bit table active, no current cell, the parameter-table
// registry empty.
void BLTreset();
