// The page snapshot's capture at the page start and its restore on a load.
#include "save/snapshot.h"

#include <cstdio>
#include <cstring>

#include "compose/compose.h"
#include "display/image.h"
#include "display/surface.h"
#include "files/fileio.h"
#include "input/cursor.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "scene/chip.h"
#include "scene/filter.h"
#include "scene/scene.h"
#include "scene/thumbnail.h"
#include "script/cache.h"
#include "script/clear.h"
#include "script/interp.h"
#include "script/text.h"

PageSnapshot CurSnapshot;
uint32_t SnapshotTaken;
uint32_t SnapCellList[SNAP_CELLS];
uint32_t SnapSurfCount, SnapCellCount;
char PendingCallScript[260];
char PendingCallLabel[256];

namespace {

constexpr uint32_t kNoSnapshot = 0x10000, kContinuation = 1, kNoHistory = 0x20000;
constexpr uint32_t kSkipAutoBits = ENG_SKIP | ENG_AUTO | ENG_SKIP_REQ | ENG_AUTO_REQ;
constexpr int32_t kSurfNames = SURF_NAME_COUNT;  // surfaces that can be rebuilt: 0..999

bool sceneCell(int32_t n) { return n >= 0 && n < SCN_CELLS; }

// The cell of a cell-list word (cell + 1, 0 free). A word read from a file may be anything, so the
// subtraction is unsigned: 0 gives -1 and 0x80000000 no overflow.
int32_t listedCell(uint32_t entry) { return int32_t(entry - 1); }

// ---- registration

void registerIn(uint32_t* table, int32_t n, uint32_t* counter) {
  for (int i = 0; i < SNAP_CELLS; ++i)
    if (!table[i]) {
      table[i] = uint32_t(n) + 1;
      ++*counter;
      return;
    }
}

}  // namespace

void SAVregisterSurf(int32_t surf) { registerIn(SurfRebuildLog.surf, surf, &SnapSurfCount); }

void SAVunregisterSurf(int32_t surf) {
  for (int i = 0; i < SurfRebuildSlots; ++i)
    if (SurfRebuildLog.surf[i] && (surf == -1 || SurfRebuildLog.surf[i] == uint32_t(surf) + 1)) {
      SurfRebuildLog.surf[i] = 0;
      DXGLlogClear(i);
    }
}

void SAVregisterCell(int32_t cell) { registerIn(SnapCellList, cell, &SnapCellCount); }

void SAVunregisterCell(int32_t cell) {
  for (uint32_t& c : SnapCellList)
    if (c && (cell == -1 || c == uint32_t(cell) + 1)) c = 0;
}

namespace {

// ---- capture

bool pictureName(const char* name) {
  const char* ext = FILfindExtension(name);
  return FILequalNoCase(ext, "BMP") || FILequalNoCase(ext, "FBX");
}

// The first picture entry of the registry whose name matches the start of a surface's step name.
int32_t pictureId(const char* step) {
  for (const IFileEntry& e : IFile)
    if (e.id && pictureName(e.name) && HISnameMatches(e.name, step)) return int32_t(e.id);
  return 0;
}

// Operations logged without a registered file get one from the step names the scene recorded.
void resolveLogNames() {
  for (int i = 0; i < SurfRebuildSlots; ++i) {
    const uint32_t surf = SurfRebuildLog.surf[i];
    if (!surf || surf - 1 >= uint32_t(kSurfNames)) continue;
    for (int k = 0; k < SurfRebuildOps; ++k) {
      const SurfRebuildOp& op = SurfRebuildLog.op[i][k];
      if (SurfRebuildLog.fileId[i][k] != 0 && op.w[0] && op.w[1]) continue;
      char step[SURF_NAME_STEP_BYTES + 1] = {};
      std::memcpy(step, SurfNameTable[surf - 1] + k * SURF_NAME_STEP_BYTES, SURF_NAME_STEP_BYTES);
      if (!step[0]) continue;
      if (const int32_t id = pictureId(step)) SurfRebuildLog.fileId[i][k] = id;
    }
  }
}

// A registered cell's record; a slot without a live cell is stored as free.
void captureCell(SnapCellRecord& out, uint32_t entry) {
  std::memset(&out, 0, sizeof out);
  const int32_t n = listedCell(entry);
  const Cell* c = entry && sceneCell(n) ? CellTable[n] : nullptr;
  if (!c) {
    out.cell.srcSurf = -1;
    return;
  }
  out.cell = *c;
  const bool cached = c->scriptName[0] && SCRfindSlot(c->scriptName) >= 0;
  out.cell.pc = cached ? c->pc : 0xFFFFFFFFu;
  if (c->extSlot && c->extSlot < uint32_t(EXT_PRM_SLOTS)) out.prm = ExtPrmSlot[c->extSlot];
}

// The lowest emitter in use (its second word is its own number); none: zeros.
void captureChip(uint32_t* out) {
  std::memset(out, 0, sizeof(ChipRecord));
  for (int32_t id = 1; id <= CHIP_COUNT; ++id)
    if (ChipTable[id - 1].w[CW_EMITTER] == id) {
      std::memcpy(out, ChipTable[id - 1].w, sizeof(ChipRecord));
      return;
    }
}

void captureScene(PageSnapshot& s) {
  s.bgm = PageBgmRecord;
  resolveLogNames();
  s.surfaces = SurfRebuildLog;
  std::memcpy(s.cellList, SnapCellList, sizeof s.cellList);
  for (int i = 0; i < SNAP_CELLS; ++i) captureCell(s.cells[i], SnapCellList[i]);
  captureChip(s.chip);
}

void captureHistory(PageSnapshot& s) {
  std::memcpy(s.history, History.page, sizeof s.history);
  std::memcpy(s.historyChoice, History.choice, sizeof s.historyChoice);
  s.historyCount = uint32_t(History.count);
}

void capturePage(PageSnapshot& s) {
  s.pageLine = HisPage.lineOffset;
  s.pageKind = uint32_t(CurPageKind);
  s.pageId = HisPage.id;
  std::memcpy(s.textSlots, TextSlots, sizeof s.textSlots);
  std::memcpy(s.hideList, MsgHideState.list, sizeof s.hideList);
  const MsgHideRec& m = MsgHideState;
  const int32_t hide[5] = {m.count, m.hideReq, m.showReq, m.hidden, m.cursorHide};
  std::memcpy(s.hideState, hide, sizeof hide);
  std::memcpy(s.faceConv, FaceConvRow, sizeof s.faceConv);
  std::memcpy(s.menuCells, &SimpleMenus[SMN_MENU], SMN_SNAPSHOT_BYTES);
  std::memcpy(s.cursorName, CursorState.path, sizeof s.cursorName);
  s.cursorMode = CursorState.mode;
  s.cursorShown = CursorState.shown;
  std::memset(s.reserved, 0, sizeof s.reserved);
  s.ovlMerge = OvlMerge;
  s.noWait = MsgNoWaitOverride;
}

void captureCallStacks(PageSnapshot& s) {
  for (int r = 0; r < SCR_CALL_ROWS; ++r) {
    std::memcpy(s.callFrames[r], CallStack[r].frames, sizeof s.callFrames[r]);
    s.callDepth[r] = CallStack[r].depth;
  }
}

void captureRest(PageSnapshot& s) {
  std::memcpy(s.regs, RegArea, sizeof s.regs);
  s.schedule = EvtScheduleList;
  std::memcpy(s.mapItems, EvtMapItem, sizeof s.mapItems);
  s.mapCount = EvtMapItemCount;
  s.snapFlag = SnapFlag;
  if (IMGshrinkThumb(ThumbBufA, int32_t(SnapFlag), THUMB_W, THUMB_H, 2, 2)) std::memcpy(s.thumb, ThumbBufA, sizeof s.thumb);
  SnapshotTaken = 1;
}

}  // namespace

void SAVcaptureSnapshot(uint32_t attr) {
  PageSnapshot& s = CurSnapshot;
  const bool capture = !(attr & kNoSnapshot);
  const bool all = capture && !(attr & kContinuation);
  if (all) {
    captureScene(s);
    capturePage(s);
  }
  if (capture) captureHistory(s);
  // The page's own frame sits on top of the main row in the stored stacks: the restore resumes there.
  const bool pushed = SCRpushFrame(SCR_MAIN_ROW, SCRslotFileName(ScrCurSlot), HisPage.lineOffset);
  if (all) captureCallStacks(s);
  if (pushed) --CallStack[SCR_MAIN_ROW].depth;
  if (all) captureRest(s);
}

namespace {

// ---- restore

void tearDown() {
  for (int i = 0; i < SurfRebuildSlots; ++i)
    if (const uint32_t surf = SurfRebuildLog.surf[i]) DXGLreleaseSurf(surf - 1);
  for (uint32_t c : SnapCellList)
    if (c && sceneCell(listedCell(c))) CELfree(listedCell(c));
  ChipFree(0);
}

void restartMusic(const SndPageBgm& bgm) {
  PageBgmRecord = bgm;
  if (const char* name = HISgetIFileName(bgm.id))
    SNDbgmPlay(name, bgm.ch, bgm.loopStart, bgm.loopEnd, bgm.left, bgm.right);
  PageBgmRecord = bgm;  // the play looks the name up again; the stored record stands
}

int32_t low16(uint32_t w) { return int16_t(w & 0xFFFF); }

void filterStep(uint32_t surf, const SurfRebuildOp& op) {
  int32_t curve[12];
  for (int k = 0; k < 12; ++k) curve[k] = int32_t(op.w[3 + k / 4] >> (8 * (k % 4)) & 0xFF);
  IMGcolFilter(int32_t(surf), int32_t(surf), int32_t(op.w[2] & 0xFF), int32_t(op.w[2] >> 8 & 0xFF), curve);
}

int32_t stepIndex(uint32_t surf) {
  const int slot = DXGLlogSlot(surf);
  return slot >= 0 && SurfRebuildLog.count[slot] ? int32_t(SurfRebuildLog.count[slot]) - 1 : 0;
}

// Replays one logged operation of the surface in registration slot i of the stored table.
void replay(const SurfRebuildLogTable& log, int i, int k) {
  const uint32_t surf = log.surf[i] - 1;
  const int32_t id = log.fileId[i][k];
  const SurfRebuildOp& op = log.op[i][k];
  if (id == 0 || id == -1) {
    if ((op.w[0] & 0xFFFF) && (op.w[1] & 0xFFFF))
      DXGLcreateSurf(surf, int32_t(op.w[0] & 0xFFFF), int32_t(op.w[1] & 0xFFFF), op.w[2]);
    else if (id == -1)
      filterStep(surf, op);
    CELclearName(int32_t(surf));
    return;
  }
  const char* name = HISgetIFileName(uint32_t(id));
  if (id < 0 || !name) return;
  if (!(op.w[0] >> 16) && !(op.w[1] >> 16)) {
    DXGLloadSurf(surf, name, 0);
    CELrecordName(int32_t(surf), -1, name);
  } else if (op.w[4] == 0) {
    DXGLloadSurfAdjust(surf, low16(op.w[0]), low16(op.w[1]), name, op.w[2], op.w[3]);
    CELrecordName(int32_t(surf), stepIndex(surf), name);
  } else {
    const char* mask = HISgetIFileName(op.w[5]);
    const uint32_t other = op.w[4] < uint32_t(SurfRebuildSlots) ? log.surf[op.w[4]] : 0;
    if (!mask || !other) return;
    DXGLloadSurfAlpha(surf, other - 1, low16(op.w[0]), low16(op.w[1]), name, mask, op.w[2]);
    CELrecordName(int32_t(surf), stepIndex(surf), name);
    CELrecordName(int32_t(other - 1), stepIndex(other - 1), mask);
  }
}

bool rebuildable(uint32_t entry) { return entry && entry - 1 < uint32_t(kSurfNames); }

void rebuildSurfaces(const SurfRebuildLogTable& log) {
  SurfRebuildLog = log;
  std::memset(SurfRebuildLog.count, 0, sizeof SurfRebuildLog.count);
  // Every surface's first operation runs before any later one, so a composite finds its partner built.
  for (int i = 0; i < SurfRebuildSlots; ++i)
    if (rebuildable(log.surf[i])) replay(log, i, 0);
  for (int i = 0; i < SurfRebuildSlots; ++i)
    if (rebuildable(log.surf[i]))
      for (uint32_t k = 1; k < log.count[i] && k < uint32_t(SurfRebuildOps); ++k) replay(log, i, int(k));
}

// The slot of a cell's script, loaded when it is not cached; -1 when it cannot be.
int32_t cellScript(const char* name) {
  const int32_t cached = SCRfindSlot(name);
  if (cached >= 0) return SCRloadScript(SCRslotFileName(cached));
  char file[300];
  std::snprintf(file, sizeof file, "%s.vqs", name);
  return SCRloadScript(file);
}

void restoreCell(int32_t n, const SnapCellRecord& rec) {
  Cell* c = CELalloc(n);
  if (!c) return;
  *c = rec.cell;
  c->scriptName[sizeof c->scriptName - 1] = 0;  // a stored name is text again
  c->extSlot = 0;
  if (rec.cell.pc == 0xFFFFFFFFu) {
    c->pc = 0;
  } else {
    char name[sizeof c->scriptName + 1] = {};
    std::memcpy(name, rec.cell.scriptName, sizeof rec.cell.scriptName);
    const int32_t saved = ScrCurSlot;
    const int32_t slot = cellScript(name);
    if (slot >= 0) {
      ScrCurSlot = slot;
      CELstartTask(n, name, SCRclampPc(slot, rec.cell.pc));
    }
    ScrCurSlot = saved;
  }
  if (rec.cell.extSlot) {
    const uint32_t h = CELallocExtPrm(uint32_t(n));
    if (h) std::memcpy(ExtPrmSlot[h].prm, rec.prm.prm, sizeof rec.prm.prm);
    c->extSlot = h;
  }
  const bool capture = c->ovlKind == CellKindCapture;
  c->shown = capture ? 0 : c->shown;
  c->dirty = capture ? 0 : 1;
}

void restoreCells(const PageSnapshot& s) {
  std::memcpy(SnapCellList, s.cellList, sizeof SnapCellList);
  for (int i = 0; i < SNAP_CELLS; ++i) {
    const int32_t n = listedCell(s.cellList[i]);
    const Cell& c = s.cells[i].cell;
    if (s.cellList[i] && sceneCell(n) && (c.extEffect == 1 || c.srcSurf != -1)) restoreCell(n, s.cells[i]);
  }
}

// A stored emitter comes back under a new number with a fresh camera, stepped as far as it had warmed up.
void restoreChip(const uint32_t* words) {
  if (int32_t(words[CW_EMITTER]) <= 0) return;
  ChipRecord* r = ChipGet(ChipNewSlot(0));
  if (!r) return;
  std::memcpy(r->w, words, sizeof r->w);
  r->w[CW_ID] = r->w[CW_EMITTER] = int32_t(r - ChipTable) + 1;
  ChipResetCamera(r);
  ChipWarmUp(r->w[CW_WARMUP]);
}

void restoreHistory(const PageSnapshot& s) {
  std::memcpy(History.page, s.history, sizeof History.page);
  std::memcpy(History.choice, s.historyChoice, sizeof History.choice);
  int32_t count = s.historyCount <= uint32_t(SNAP_HISTORY) ? int32_t(s.historyCount) : SNAP_HISTORY;
  const uint32_t page = s.pageId & 0x0FFFFFFFu;
  uint32_t attr = 0;
  HISgetPagePos(int32_t(page), &attr);
  if (!(attr & kNoHistory) && count > 0) --count;  // the page start enters the page again
  History.count = count;
  HisPage.lineOffset = s.pageLine;
  HisPage.id = s.pageId;
  CurPageKind = int32_t(s.pageKind);
}

void restorePage(const PageSnapshot& s) {
  std::memcpy(TextSlots, s.textSlots, sizeof TextSlots);
  std::memcpy(MsgHideState.list, s.hideList, sizeof s.hideList);
  MsgHideRec& m = MsgHideState;
  m.count = s.hideState[0];
  m.hideReq = s.hideState[1];
  m.showReq = s.hideState[2];
  m.hidden = s.hideState[3];
  m.cursorHide = s.hideState[4];
  std::memcpy(FaceConvRow, s.faceConv, sizeof FaceConvRow);
  std::memcpy(&SimpleMenus[SMN_MENU], s.menuCells, SMN_SNAPSHOT_BYTES);  // a stored count is bounded where it is read
  CursorState.mode = s.cursorMode;
  CursorState.shown = s.cursorShown;
  OvlMerge = s.ovlMerge;
  MsgNoWaitOverride = s.noWait;
  for (int r = 0; r < SCR_CALL_ROWS; ++r) {
    std::memcpy(CallStack[r].frames, s.callFrames[r], sizeof s.callFrames[r]);
    for (CallFrame& f : CallStack[r].frames) f.script[sizeof f.script - 1] = 0;
    CallStack[r].depth = s.callDepth[r] <= uint32_t(SCR_CALL_DEPTH) ? s.callDepth[r] : 0;
  }
  std::memcpy(RegArea, s.regs, sizeof RegArea);
  EvtScheduleList = s.schedule;  // the planner brings counts back into range where it reads them
  std::memcpy(EvtMapItem, s.mapItems, sizeof EvtMapItem);
  EvtMapItemCount = s.mapCount;
  SnapFlag = s.snapFlag;
  std::memcpy(ThumbBufA, s.thumb, sizeof ThumbBufA);
  std::memcpy(ThumbBufB, s.thumb, sizeof ThumbBufB);
}

// The main task resumes at the saved page (a continuation page at the nearest page before it that is
// none); 0 when the page's script cannot be loaded.
int resumeMain(const PageSnapshot& s) {
  CallStackRow& row = CallStack[SCR_MAIN_ROW];
  Cell* main = CellTable[SCR_MAIN_TASK];
  if (!row.depth || !main) return 0;
  const CallFrame f = row.frames[--row.depth];
  const int32_t slot = SCRloadScript(f.script);
  if (slot < 0) return 0;
  SCRsetCurScriptName(f.script);
  ScrCurSlot = slot;
  std::memset(main->scriptName, 0, sizeof main->scriptName);
  std::strncpy(main->scriptName, SCRslotBaseName(slot), sizeof main->scriptName - 1);
  main->scriptSlot = slot;
  int32_t page = int32_t(s.pageId & 0x0FFFFFFFu);
  uint32_t attr = 0;
  uint32_t pos = HISgetPagePos(page, &attr);
  while ((attr & kContinuation) && page > 0) pos = HISgetPagePos(--page, &attr);
  main->pc = SCRclampPc(slot, pos);
  main->msgMode = 0;
  return 1;
}

// ILoadCall's call: the resumed page is pushed as the return point and the task goes to the label.
void pendingCall() {
  if (!PendingCallLabel[0]) return;
  Cell* main = CellTable[SCR_MAIN_TASK];
  char file[300];
  char norm[260];
  SCRcopyText(norm, sizeof norm, PendingCallScript, std::strlen(PendingCallScript));
  SCRnormPath(norm);
  std::snprintf(file, sizeof file, "%s.vqs", norm);
  SCRpushFrame(SCR_MAIN_ROW, SCRslotFileName(main->scriptSlot), main->pc);
  uint32_t target = 0;
  const int32_t slot = SCRfindExtLabel(PendingCallLabel, file, &target, 1);
  if (slot >= 0) {
    SCRsetCurScriptName(file);
    ScrCurSlot = slot;
    std::memset(main->scriptName, 0, sizeof main->scriptName);
    std::strncpy(main->scriptName, SCRslotBaseName(slot), sizeof main->scriptName - 1);
    main->scriptSlot = slot;
    main->pc = target;
  }
  PendingCallScript[0] = 0;
  PendingCallLabel[0] = 0;
}

void restoreCursor(const PageSnapshot& s) {
  char name[CUR_PATH_MAX];
  std::memcpy(name, CursorState.path, sizeof name);
  std::memcpy(name, s.cursorName, sizeof s.cursorName);  // a longer live name keeps its tail
  name[sizeof name - 1] = 0;
  CURload(name);
  CURupdate(1);
}

}  // namespace

int SAVrestoreSnapshot(const PageSnapshot& s) {
  SNDbgmStop(1);
  tearDown();
  restartMusic(s.bgm);
  rebuildSurfaces(s.surfaces);
  restoreCells(s);
  restoreChip(s.chip);
  restoreHistory(s);
  restorePage(s);
  if (!resumeMain(s)) return 0;
  pendingCall();
  EngineMode &= ~kSkipAutoBits;
  for (Cell* c : CellTable)
    if (c) c->dirty = 1;
  restoreCursor(s);
  return 1;
}

void SAVresetSnapshot() {
  SCRclearTable(CurSnapshot);
  SnapshotTaken = 0;
  std::memset(SnapCellList, 0, sizeof SnapCellList);
  SnapSurfCount = SnapCellCount = 0;
  PendingCallScript[0] = 0;
  PendingCallLabel[0] = 0;
}
