#pragma once
// The cell record (sprite and script task in one), the cell table and the task list.
#include <cstddef>
#include <cstdint>

enum : int32_t { SCR_CELL_COUNT = 1501, SCR_MAIN_TASK = 1500, SCR_MAX_TASKS = 50 };

// 56 words. Snapshots store the words raw, so the order and widths are a file format.
struct Cell {
  uint32_t dstSurf;       // 0
  uint32_t groupMask;     // 1
  uint32_t redrawMask;    // 2
  int32_t srcSurf;        // 3
  int32_t x;              // 4
  int32_t y;              // 5
  int32_t z;              // 6
  int32_t srcRect[4];     // 7-10: x, y, width, height
  int32_t origin[2];      // 11-12
  int32_t scale[2];       // 13-14: 16.16, negative mirrors
  uint32_t ovlKind;       // 15: 0 normal, 2 overlay, 3 capture
  int32_t ovlCell;        // 16
  uint32_t shown;         // 17
  uint32_t dirty;         // 18
  uint32_t extEffect;     // 19: effect id + 1, 0 none
  uint32_t extSlot;       // 20
  uint32_t clipIndex;     // 21
  int32_t tone;           // 22
  int32_t alpha;          // 23
  uint32_t alphaMode;     // 24
  uint32_t toneColour;    // 25
  uint32_t colourKey;     // 26
  int32_t work[4];        // 27-30
  char scriptName[32];    // 31-38
  int32_t scriptSlot;     // 39
  uint32_t pc;            // 40: offset into the slot's text, never a pointer
  uint32_t reserved41[5]; // 41-45
  uint32_t msgMode;       // 46
  int32_t textSlot;       // 47
  int32_t waitCount;      // 48
  int32_t loopKey;        // 49
  int32_t loopCount;      // 50
  int32_t showDepth;      // 51
  uint32_t showStack[3];  // 52-54
  uint32_t reserved55;    // 55
};

static_assert(sizeof(Cell) == 56 * 4);
#define MIVO_CELL_WORD(field, word) static_assert(offsetof(Cell, field) == (word) * 4)
MIVO_CELL_WORD(dstSurf, 0);
MIVO_CELL_WORD(groupMask, 1);
MIVO_CELL_WORD(redrawMask, 2);
MIVO_CELL_WORD(srcSurf, 3);
MIVO_CELL_WORD(x, 4);
MIVO_CELL_WORD(y, 5);
MIVO_CELL_WORD(z, 6);
MIVO_CELL_WORD(srcRect, 7);
MIVO_CELL_WORD(origin, 11);
MIVO_CELL_WORD(scale, 13);
MIVO_CELL_WORD(ovlKind, 15);
MIVO_CELL_WORD(ovlCell, 16);
MIVO_CELL_WORD(shown, 17);
MIVO_CELL_WORD(dirty, 18);
MIVO_CELL_WORD(extEffect, 19);
MIVO_CELL_WORD(extSlot, 20);
MIVO_CELL_WORD(clipIndex, 21);
MIVO_CELL_WORD(tone, 22);
MIVO_CELL_WORD(alpha, 23);
MIVO_CELL_WORD(alphaMode, 24);
MIVO_CELL_WORD(toneColour, 25);
MIVO_CELL_WORD(colourKey, 26);
MIVO_CELL_WORD(work, 27);
MIVO_CELL_WORD(scriptName, 31);
MIVO_CELL_WORD(scriptSlot, 39);
MIVO_CELL_WORD(pc, 40);
MIVO_CELL_WORD(reserved41, 41);
MIVO_CELL_WORD(msgMode, 46);
MIVO_CELL_WORD(textSlot, 47);
MIVO_CELL_WORD(waitCount, 48);
MIVO_CELL_WORD(loopKey, 49);
MIVO_CELL_WORD(loopCount, 50);
MIVO_CELL_WORD(showDepth, 51);
MIVO_CELL_WORD(showStack, 52);
MIVO_CELL_WORD(reserved55, 55);
#undef MIVO_CELL_WORD

// Index = cell number: 0..1499 sprites, 1500 the main task; null = no cell.
extern Cell* CellTable[SCR_CELL_COUNT];
// The records held in CellTable below the main task (0 lets per-frame sweeps of the sprites stop at once).
extern int32_t CellSpriteCount;

// Cell numbers whose tasks run each frame after the main task, in order.
extern int32_t CellTaskList[SCR_MAX_TASKS];
extern int32_t CellTaskCount;

// Replaces any record at n by a fresh one with the defaults; null when n is out of range.
Cell* CELalloc(int32_t n);
// Stops the cell's task and frees its record; an empty or out-of-range number is left alone.
void CELfree(int32_t n);
// Starts (or restarts) the task of cell n at offset pc of the running script's slot. Returns 1 when
// it started; 0 when the cell does not exist, is the main task, or the list already holds 50 tasks.
int CELstartTask(int32_t n, const char* scriptName, uint32_t pc);
// Stops the task of cell n (-1: every cell 0..1499), removing it from the task list.
void CELstopTask(int32_t n);
// Counts the records made so far: a record replaced at the same address still shows as new.
uint32_t CELallocSerial(int32_t n);
// Position of cell n in the task list, or -1.
int32_t CELtaskIndex(int32_t n);
// Copies frame k of the surface's frame list (surf < 0: the cell's source surface) into the cell's source
// rectangle and origin; a frame index outside the list is refused.
int DXGLsetSpriteCell(int32_t cell, int32_t k, int32_t surf);
