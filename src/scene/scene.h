#pragma once
// Scene state shared by the cell and surface commands and the page snapshot: the picture names of the
// surfaces and the cell operations other modules call. The clip rectangles are the composition's.
#include <cstddef>
#include <cstdint>

#include "compose/compose.h"
#include "display/surface.h"
#include "script/command.h"

enum : int32_t {
  SURF_NAME_COUNT = 1000,
  SURF_NAME_BYTES = 128,
  SURF_NAME_STEPS = 8,
  SURF_NAME_STEP_BYTES = 16,
  SCN_SURF_LIMIT = 1005,  // highest surface number a command accepts
  SCN_CELLS = 1500,       // script cells 0..1499
};

// The file name (without folder) of the picture in each surface 0..999: one whole name, or eight
// 16-byte step names of layered loads. The page snapshot stores it.
extern char SurfNameTable[SURF_NAME_COUNT][SURF_NAME_BYTES];

// Records name (its folder dropped, cut at a character boundary) for surface n: step < 0 writes the
// whole record, else step 0..7 of it. 0 when n or step is out of range.
int CELrecordName(int32_t n, int32_t step, const char* name);
void CELclearName(int32_t n);

// Shows or hides matching cells 0..1499 (mode 0 group mask, 1 redraw mask, other every cell; show
// above 0 shows, 0 hides, below 0 pops the show stack; push saves the old flag). Returns 1.
int CELshowGroup(int32_t mode, uint32_t mask, int32_t show, int32_t push);
// The index of rect in ClipTable (added when new and room is left); sets the cell's clip. -1 full.
int32_t CELsetClip(int32_t n, const DXGLRect& rect);
// The pixel of cell n under the mouse minus the cell's colour key; 0 outside the cell.
uint32_t CELhitTest(int32_t n);
// As CELhitTest at an explicit point (the mouse position).
uint32_t CELhitTestAt(int32_t n, int32_t mx, int32_t my);
// Starts cell n's task at label of script (another script file). The text offset, or 0.
uint32_t CELstartTaskExt(int32_t n, const char* script, const char* label, int required);

// What the scene reaches in higher modules, set at start-up; null entries mean "not there".
struct CELHooks {
  // Resolves a picture name (kind "Graph") to a path and the place it was found (the file layer).
  // Null: SChk compares the names themselves.
  int (*resolveGraph)(const char* name, char* path, size_t cap, int32_t* place) = nullptr;
  // Formatted text into a surface (the message window's MSGprintToSurface). Null: SPrintf draws nothing.
  void (*printToSurface)(SurfId target, int32_t areaX, int32_t areaY, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t direct, int32_t font, int32_t advance, int32_t lineHeight,
                         int32_t doubleSize, int32_t colour, int32_t shadowFirst, int32_t shadowLast,
                         int32_t shadowColour, int32_t background, const char* format, const int32_t* values,
                         int valueCount) = nullptr;
  // The message window's current smoothing-off word (MsgNoSmooth). Null: smoothing on (0).
  int32_t (*noSmooth)() = nullptr;
};
extern CELHooks CELHook;

// The scene's command words (surfaces, tables, cells, particles, thumbnails, filters) and their binding;
// the shell's APPbindCommands() binds them.
ScrBindingList CELcommandList();
void CELbindCommands();
// Clip table, names, the frame-table builder and the task locals of the cell commands back to start.
void CELreset();
