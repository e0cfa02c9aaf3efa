#pragma once
// The draw list and the frame composition: once per tick the cell table becomes a picture on the
// composition frame (surface 1002); the software cursor is added on a copy of it (surface 1003).
#include <cstdint>

#include "blit/blit.h"
#include "display/surface.h"

struct Cell;

enum : int32_t { APP_DRAW_CELLS = 1500, CLIP_COUNT = 16 };

// Rectangles the cells may be clipped to (Cell.clipIndex); entry 0 is the whole screen. The scene's
// commands add entries, and only add them.
struct ClipTableRec {
  DXGLRect rect[CLIP_COUNT];
  int32_t count;
};
extern ClipTableRec ClipTable;

// Cell kinds (Cell.ovlKind).
enum : uint32_t { CellKindNormal = 0, CellKindOverlay = 2, CellKindCapture = 3 };

// The cells to draw this frame in draw order.
struct DrawListRec {
  int32_t cells[APP_DRAW_CELLS];
  int32_t count;
  uint32_t invalidMask;   // OR of the group masks of the changed normal cells
  uint32_t overlayCount;  // overlay and capture cells listed
};
extern DrawListRec DrawList;

// Composition flags, shared with the game tick and the display commands. NoDrawFlag lives with the
// display (display/display.h).
extern uint32_t FullRedrawReq;  // redraw every listed cell this frame
extern uint32_t OvlMerge;       // overlay cells are drawn with the normal cells
extern uint32_t CellRedrawReq;
extern uint32_t FrameOutIndex;  // 0 presents surface 1002, 1 surface 1003
extern uint32_t CursorDrawn;

// Written by the game tick.
extern uint32_t TickFrameCount;  // logic frames of the current tick
extern uint32_t RedrawDone;      // a frame was drawn in this tick

enum : uint32_t { APP_BASE_DREW = 0x80000000u };

// Called by the game tick in this order.
void APPbuildDrawList();
void APPsortDrawList();
int APPrenderBaseLayer();
int APPcomposeLayers(uint32_t flags);
int APPdrawCursor();
void APPclearChanged();
// A new picture landed in surf after the list was built (a movie's target): every cell drawn from it is
// changed, and those not listed join this frame's list with the cells their groups invalidate.
void APPsurfaceChanged(SurfId surf);

// Renders every listed cell whose kind bit (1 << ovlKind) is in mask (and overlays while OvlMerge
// is set), each onto its own destination surface.
void APPrenderKinds(uint32_t mask);
// The attributes of cell c that the effect blitters read.
BltCellArgs APPcellArgs(const Cell& c);
// Draws one cell onto d through the blitter table; clip null: the bounds of d. 1 when a blitter ran.
int APPrenderCell(SurfId d, int32_t cell, const DXGLRect* clip);

// What the composition reaches outside itself; null entries mean "not there".
struct APPComposeHooks {
  // Effect parameters 0 to 18 of an effect slot handle (null: all zero).
  const int32_t* (*effectParams)(uint32_t handle) = nullptr;
  // Holds (1) or lets go (0) the lock of the movie whose target surface is surf, if one plays.
  void (*movieLock)(SurfId surf, int lock) = nullptr;
  // The page-wait cursor to draw: the page-cursor word of the first waiting text slot and its
  // position. 0 when none is to be drawn (no slot waits, page cursors or the window are hidden).
  int (*pageCursor)(int32_t* kindWord, int32_t* x, int32_t* y) = nullptr;
  // The software mouse cursor: 1 with its position when it is to be drawn. The hook updates a
  // custom cursor itself and then returns 0.
  int (*mouseCursor)(int32_t* x, int32_t* y) = nullptr;
};
extern APPComposeHooks APPComposeHook;

// The software cursor's animation: 8 kinds of 16 frames.
enum : int32_t { CURSOR_KINDS = 8, CURSOR_FRAMES = 16, MouseCursorKind = 0, PageCursorKindBase = 1 };
struct CursorFrame {
  int32_t duration, step, srcX, srcY, width, height, hotX, hotY;
};
extern CursorFrame CursorAnimTable[CURSOR_KINDS][CURSOR_FRAMES];
struct CursorAnimRec {
  int32_t frame;
  uint32_t acc;
};
extern CursorAnimRec CursorAnimState[CURSOR_KINDS];

// Clamps kind into the table, advances its animation by frames and returns the frame to show.
const CursorFrame& APPstepCursor(int32_t kind, uint32_t frames);

// Draw list, flags, cursor table and animation back to the start-up state.
void APPcomposeReset();
