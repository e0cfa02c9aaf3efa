#pragma once
// The page snapshot: at every page start the whole game state is copied into one fixed-size record,
// which save slots, the memory ring and their files store as it is. A load hands it to the restore,
// which tears down the registered scene and builds it again.
#include <cstddef>
#include <cstdint>

#include "calendar/evtmap.h"
#include "calendar/planner.h"
#include "display/rebuild_log.h"
#include "message/message.h"
#include "menu/smenu.h"
#include "message/textslot.h"
#include "scene/chip.h"
#include "scene/extprm.h"
#include "scene/thumbnail.h"
#include "script/cell.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "sound/snd.h"

enum : int32_t {
  SNAP_CELLS = 80,
  SNAP_HISTORY = 6400,
};

// A registered cell as stored: its 56 words (word 40 made relative to its script, or -1), then its
// effect slot's 20 words.
struct SnapCellRecord {
  Cell cell;
  ExtPrmSlotRec prm;
};
static_assert(sizeof(SnapCellRecord) == 304 && offsetof(SnapCellRecord, prm) == 224);
static_assert(sizeof(SndPageBgm) == 28 && sizeof(CallFrame) == 36 && sizeof(FaceConvRec) == 24);

// The record as stored in slot and ring files, little-endian.
struct PageSnapshot {
  SndPageBgm bgm;  // IFile id, format code, channel, loop start and end, left and right %
  SurfRebuildLogTable surfaces;
  uint32_t cellList[SNAP_CELLS];  // cell number + 1, 0 = free
  SnapCellRecord cells[SNAP_CELLS];
  uint32_t chip[CHIP_WORDS];  // one emitter's ChipRecord
  uint32_t history[SNAP_HISTORY];
  uint8_t historyChoice[SNAP_HISTORY];  // 255 = no choice
  uint32_t historyCount;
  uint32_t pageLine;  // text offset of the page's IPageStart line in its script
  uint32_t pageKind;
  uint32_t pageId;
  TextSlot textSlots[TextSlotCount];
  int32_t hideList[32][2];
  int32_t hideState[5];  // count, hide request, show request, hidden, cursor-hide word
  FaceConvRec faceConv[2];
  int32_t menuCells[SMN_ITEMS];
  int32_t menuParams[SMN_ITEMS];
  int32_t menuFlags[SMN_ITEMS];
  int32_t menuExclCount;
  int32_t menuExcl[SMN_ITEMS];
  int32_t menuArea[4];
  char cursorName[32];
  int32_t cursorMode;
  int32_t cursorShown;
  uint32_t reserved[4];
  uint32_t ovlMerge;
  int32_t noWait;
  CallFrame callFrames[SCR_CALL_ROWS][SCR_CALL_DEPTH];
  uint32_t callDepth[SCR_CALL_ROWS];
  int32_t regs[SCR_REG_COUNT];
  EvtScheduleListRec schedule;  // the planner's lists, counts, category counts and timers
  EvtMapItemRec mapItems[EVT_MAP_ITEMS];
  int32_t mapCount;
  uint32_t snapFlag;  // the surface the thumbnail is reduced from
  uint8_t thumb[THUMB_BYTES];
  uint8_t gap[256];  // zero, like the tail
  uint8_t tail[3076];
};
static_assert(sizeof(PageSnapshot) == 0x30010);
#define MIVO_SNAP_AT(field, offset) static_assert(offsetof(PageSnapshot, field) == (offset))
MIVO_SNAP_AT(surfaces, 0x0001C);
MIVO_SNAP_AT(surfaces.count, 0x0015C);
MIVO_SNAP_AT(surfaces.fileId, 0x0029C);
MIVO_SNAP_AT(surfaces.op, 0x0079C);
MIVO_SNAP_AT(cellList, 0x0259C);
MIVO_SNAP_AT(cells, 0x026DC);
MIVO_SNAP_AT(chip, 0x085DC);
MIVO_SNAP_AT(history, 0x08774);
MIVO_SNAP_AT(historyChoice, 0x0EB74);
MIVO_SNAP_AT(historyCount, 0x10474);
MIVO_SNAP_AT(pageLine, 0x10478);
MIVO_SNAP_AT(pageKind, 0x1047C);
MIVO_SNAP_AT(pageId, 0x10480);
MIVO_SNAP_AT(textSlots, 0x10484);
MIVO_SNAP_AT(hideList, 0x14904);
MIVO_SNAP_AT(hideState, 0x14A04);
MIVO_SNAP_AT(faceConv, 0x14A18);
MIVO_SNAP_AT(menuCells, 0x14A48);
MIVO_SNAP_AT(menuParams, 0x14AC8);
MIVO_SNAP_AT(menuFlags, 0x14B48);
MIVO_SNAP_AT(menuExclCount, 0x14BC8);
MIVO_SNAP_AT(menuExcl, 0x14BCC);
MIVO_SNAP_AT(menuArea, 0x14C4C);
MIVO_SNAP_AT(cursorName, 0x14C5C);
MIVO_SNAP_AT(cursorMode, 0x14C7C);
MIVO_SNAP_AT(cursorShown, 0x14C80);
MIVO_SNAP_AT(reserved, 0x14C84);
MIVO_SNAP_AT(ovlMerge, 0x14C94);
MIVO_SNAP_AT(noWait, 0x14C98);
MIVO_SNAP_AT(callFrames, 0x14C9C);
MIVO_SNAP_AT(callDepth, 0x2321C);
MIVO_SNAP_AT(regs, 0x232E8);
MIVO_SNAP_AT(schedule, 0x27230);
MIVO_SNAP_AT(schedule.counts, 0x27370);
MIVO_SNAP_AT(schedule.categories, 0x27384);
MIVO_SNAP_AT(schedule.timers, 0x27884);
MIVO_SNAP_AT(mapItems, 0x279C4);
MIVO_SNAP_AT(mapCount, 0x284C4);
MIVO_SNAP_AT(snapFlag, 0x284C8);
MIVO_SNAP_AT(thumb, 0x284CC);
MIVO_SNAP_AT(gap, 0x2F30C);
MIVO_SNAP_AT(tail, 0x2F40C);
#undef MIVO_SNAP_AT
// MENU's table is stored as the simple menus keep it, from its item cells to its area.
static_assert(offsetof(PageSnapshot, cursorName) - offsetof(PageSnapshot, menuCells) == SMN_SNAPSHOT_BYTES);
static_assert(offsetof(SimpleMenuTable, companionCount) == offsetof(PageSnapshot, menuExclCount) - offsetof(PageSnapshot, menuCells));

// The part a continuation page rewrites: history entries, choice bytes and count.
constexpr size_t SNAP_HISTORY_FIRST = offsetof(PageSnapshot, history);
constexpr size_t SNAP_HISTORY_END = offsetof(PageSnapshot, pageLine);

// The live snapshot, overwritten at every page start that captures; zero before the first.
extern PageSnapshot CurSnapshot;
// Set by the first capture: the save thumbnail needs a snapshot to write into.
extern uint32_t SnapshotTaken;

// Cells registered for snapshots (cell number + 1, 0 = free) and the counts of registrations made.
extern uint32_t SnapCellList[SNAP_CELLS];
extern uint32_t SnapSurfCount, SnapCellCount;

// Registration of surfaces and cells (no duplicate test; a full table ignores the call). The reset
// frees every slot of that number (-1: every slot).
void SAVregisterSurf(int32_t surf);
void SAVunregisterSurf(int32_t surf);
void SAVregisterCell(int32_t cell);
void SAVunregisterCell(int32_t cell);

// The page start's capture with the page's attribute word (PageAttr | page mode): bit 16 captures
// nothing but still pushes and pops the page frame, bit 0 rewrites only the history part.
void SAVcaptureSnapshot(uint32_t attr);
// Rebuilds the state from a snapshot; 0 when the saved page's script cannot be loaded (the scene is
// rebuilt by then).
int SAVrestoreSnapshot(const PageSnapshot& s);

// The pending call a load carries out after the restore (ILoadCall): script and label.
extern char PendingCallScript[260];
extern char PendingCallLabel[256];

// Registrations, live snapshot and pending call back to the start-up state.
void SAVresetSnapshot();
