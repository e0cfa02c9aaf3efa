#pragma once
// The event map screen: the events of schedule list 2 as markers over a base image, pointed at by the
// mouse (or through the colours of a hidden hit map), a position marker flying to the pointed place and a
// decide click selecting the event. The scripts keep the screen's phase word (phase << 16 | counter) in a
// register. The items belong to the page snapshot.
#include <cstddef>
#include <cstdint>

enum : int32_t {
  EVT_MAP_ITEMS = 64,
  EVT_MAP_BASE = 0x1100, EVT_MAP_HIT = 0x1200, EVT_MAP_MARKER_A = 0x1300, EVT_MAP_MARKER_B = 0x1400,
  EVT_MAP_EVENT = 0x2100,  // + n for event marker n
  // Cells and surfaces of the screen.
  EVT_SURF_SHEET = 500, EVT_SURF_ALPHA = 501, EVT_CELL_BASE = 502, EVT_CELL_HIT = 503,
  EVT_SURF_POS_A = 510, EVT_SURF_POS_B = 511, EVT_CELL_POS_A = 515, EVT_CELL_POS_B = 516, EVT_CELL_EVENT = 520,
  // Marker states.
  EVT_ARRIVING = 0x100, EVT_ARRIVED = 0x200, EVT_LEAVING = 0x300,
};

// The snapshot stores the eleven words in this order.
struct EvtMapItemRec {
  int32_t kind;   // EVT_MAP_*
  int32_t event;  // index into EvtDef
  int32_t kindIndex;   // index into EvtKind
  int32_t place;  // index into EvtPlace, -1 none
  int32_t cell;
  int32_t state;
  int32_t counter;
  int32_t variant;  // 0 normal, 1 pointed
  int32_t previousVariant;
  int32_t step;  // animation step and the ticks spent in it
  int32_t tick;
};
static_assert(sizeof(EvtMapItemRec) == 44);
static_assert(offsetof(EvtMapItemRec, state) == 20 && offsetof(EvtMapItemRec, tick) == 40);

extern EvtMapItemRec EvtMapItem[EVT_MAP_ITEMS];
extern int32_t EvtMapItemCount;

// Loads the picture "mppos%03d" of number into surface (kind "Graph"). Returns 1.
int EVTloadPosImage(uint32_t surface, int32_t number, int32_t ignored);
// 1 when the screen may move on by itself: skip mode, global value 5 below 1, or a button pressed this frame.
int EVTtestAdvance();

// Frees the cells of the current items and builds the screen anew from schedule list 2.
void EVTbuildMap();
// One frame of the screen in the phase held in register regPhase; selected is the item kept in view
// while the others sink. The register receives the next phase word.
void EVTanimateMap(int32_t regPhase, int32_t selected);
// Points the markers under the mouse and reports a decide click on the pointed one into the registers.
void EVTpointMap(int32_t regMode, int32_t regItemKind, int32_t regEvent, int32_t regItem, int32_t regX,
                 int32_t regY);
// Ranks n (at most 8) registers from src into dst, skipping the indexes whose bit (2 << 4k) is in mask.
void EVTrank(int32_t dst, int32_t src, int32_t n, uint32_t mask);

// Items cleared (their cells are left alone) and the start delays back to 0.
void EVTclearMap();
