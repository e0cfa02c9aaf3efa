// The page commands: the page start records the page (history, snapshot, read state, skip rule, page
// hook) and the page end waits for the reader, or for the automatic-mode timer, before the next page.
#include "input/state.h"
#include "message/draw.h"
#include "message/message.h"
#include "message/textslot.h"
#include "save/handlers.h"
#include "save/history.h"
#include "save/save.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/errors.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "sound/snd.h"

namespace {

enum : uint32_t { DecideButton = 0x10 };

void stopWith(const char* box) {
  SCRerrorBox(box);
  ScrResult |= SCR_R_STOP;
}

// Calls the page-hook label; the task comes back after this command.
void callPageHook() {
  const int32_t row = SCRcallRow();
  if (CallStack[row].depth >= SCR_CALL_DEPTH) return stopWith("Call stack over");
  const char *script = nullptr, *label = nullptr;
  if (!HisHook.pageHookTarget || !HisHook.pageHookTarget(&script, &label) || !script || !script[0]) return;
  const char* caller = SCRslotFileName(ScrCurSlot);
  uint32_t target;
  const int32_t slot = SCRfindExtLabel(label, script, &target, 1);
  if (slot < 0) return;
  // The frame is pushed only once the label is found, so a missing hook leaves the call stack as
  // it was.
  SCRpushFrame(row, caller, ScrNextPc);
  SCRenterSlot(slot);
  SCRsetCurScriptName(script);
  ScrNextPc = target;
  ScrResult |= SCR_R_JUMP;
}

bool pageHookWanted(uint32_t attr) {
  // The low bytes of the registers line up with the top byte of the attribute. With register 23 =
  // 3 and register 73 = 2, an attribute with only bit 24 set calls the hook, while one with bit 25
  // set does not, because exclusion wins.
  const uint32_t classes = uint32_t(SCRgetReg(23) & 0xFF) << 24, excluded = uint32_t(SCRgetReg(73) & 0xFF) << 24;
  return SCRgetReg(23) != 0 && (attr & classes) && !(attr & excluded);
}

void readState(uint32_t page) {
  // The previous page's state must be saved before MsgSettingSelect is overwritten; the skip rule
  // below compares the two.
  HisPage.prevRead = MsgSettingSelect;
  MsgSettingSelect = SAVisPageRead(int32_t(page)) ? 1 : 0;
  // Skip runs on over read pages; with the user setting it runs on until an unread page follows a read one.
  if (!MsgSettingSelect && (!(EngineMode & ENG_SKIP_UNREAD) || HisPage.prevRead))
    EngineMode &= ~(ENG_SKIP | ENG_SKIP_REQ);
}

}  // namespace

void SCRcomIPageStart(ScrArgs& a) {
  const uint32_t page = uint32_t(a.calc(0)) & HIS_PAGE_MASK;
  a.calc(0);  // the attribute is the index scan's
  const uint32_t pageAttr = HISpageAttr(page);
  if (!(pageAttr & HIS_ATTR_CONTINUATION)) {
    PageFaceState = 1;
    PlateOffsets = {0, 0};
  } else {
    PageFaceState = (PageFaceState | 0x10) & ~0xE0;
  }
  HisPage.voicePlayed = 0;
  ReplayVoice.taken = 0;
  // A replayed page gets its face and voice state reset above but must not enter the history, the
  // read state or the hook a second time.
  if (SCRinReplay()) return;
  HisPage.lineOffset = ScrLineStart;
  // The kind sits in the top four bits: kind 2 and page 5 give 0x20000005.
  HisPage.id = uint32_t(CurPageKind & 15) << 28 | page;
  HisPage.attr = pageAttr | HisPage.mode;
  const char* script = SCRslotFileName(ScrCurSlot);
  if (!(HisPage.attr & HIS_ATTR_NO_HISTORY) && HISscriptFileId(script)) HISappendPage(HisPage.id, script);
  if (HisHook.capture) HisHook.capture(HisPage.attr);
  if (int32_t* guard = HisHook.ringGuard ? HisHook.ringGuard() : nullptr) {
    // A guard of -1 survives exactly one page start by turning into 1. Otherwise a new page clears
    // it and a continuation page leaves it alone.
    if (*guard == -1) *guard = 1;
    else if (!(pageAttr & HIS_ATTR_CONTINUATION)) *guard = 0;
  }
  HISservePendingStops();
  // The page is marked as read only at its page end, so a first showing keeps the unread setting
  // throughout.
  readState(page);
  HisPage.autoTimer = 0;
  if (pageHookWanted(pageAttr)) callPageHook();
}

namespace {

int32_t slotOfLayer(int32_t layer) {
  for (int32_t i = 0; i < TextSlotCount; ++i)
    if (TextSlots[i][TsId] == layer) return i;
  // A layer without a text slot falls back to slot 0, so the caller always has a slot to work on.
  return 0;
}

int scaleOf(int32_t layer) {
  MsgLayer l;
  return MSGlayerOf(layer, &l) && l.effect == MsgEffectHalfAvg && MsgNoSmooth == 0 ? 2 : 1;
}

// The back-log keeps each replayed step's text extents and first voice.
void storeStep() {
  const int32_t s = History.step;
  if (s < 0 || s >= HIS_STEPS) return;
  const MsgExtentRec& e = MsgExtents[1];
  const int32_t words[8] = {e.left, e.top, e.right, e.bottom, e.firstX, e.firstY, e.lastX, e.lastY};
  for (int k = 0; k < 4; ++k) {
    // Each step owns two rows: step 3 fills row 6 with the box and row 7 with the first and last
    // positions.
    HisStepExtents[2 * s][k] = words[k];
    HisStepExtents[2 * s + 1][k] = words[4 + k];
  }
  const bool voice = HisPage.voicePlayed || ReplayVoice.taken;
  const int32_t v[4] = {ReplayVoice.slot, ReplayVoice.character, ReplayVoice.number, ReplayVoice.volume};
  if (!voice) {
    // Only the slot word marks a step without voice; the other three words keep what they held.
    HisStepVoice[s][0] = -1;
    return;
  }
  for (int k = 0; k < 4; ++k) HisStepVoice[s][k] = v[k];
}

void setPenRecord(const TextSlot& t, int sc) {
  // The extents collapse to the pen point in layer units: a pen x of 101 at scale 2 gives 50.
  const int32_t x = t[TsPenX] / sc, y = t[TsPenY] / sc;
  MsgExtents[1] = {x, y, x, y, x, y, x, y};
}

// The replay goes on into the next continuation page, or returns to the back-log script.
void replayNext() {
  // The cursor names the entry the replay began with and the step counts the continuations shown.
  // With cursor 4 and step 0, entry 5 is looked at, and if it is a continuation the script simply
  // runs on without a jump.
  const int32_t next = History.cursor + History.step + 1;
  if (next >= 1 && next < History.count && (HISpageAttr(History.page[next] & HIS_PAGE_MASK) & HIS_ATTR_CONTINUATION)) {
    History.step += 1;
    HISreplayPalette(false);
    return;
  }
  CallStackRow& row = CallStack[SCRcallRow()];
  if (row.depth == 0) return stopWith("Call stack under");
  // This takes back the frame that SCRcomIMsgDisp pushed. Replay mode is ended and the keys are
  // enabled again before the slot is tested, so a caller script that fails to load does not leave
  // the engine in replay.
  const CallFrame f = row.frames[--row.depth];
  const int32_t slot = SCRloadScript(f.script);
  ReplayTask = nullptr;
  TextPaletteActive = 0;
  EngineMode &= ~ENG_REPLAY;
  MsgKeyMap.enable |= 0xCC;
  if (slot < 0) return;
  SCRenterSlot(slot);
  SCRsetCurScriptName(f.script);
  ScrNextPc = SCRclampPc(slot, uint32_t(f.pcOffset));
  ScrResult |= SCR_R_JUMP;
}

// The page-advance key, unless the decide button is pressed over a message-window button.
bool pageKeyDown() {
  const bool overButton = SCRgetReg(224) != 0 && (DILstate.slowRepeat & DecideButton);
  return (MsgKeyMap.enable & 0x02) && (MsgKeyMap.pageAdvance & DILstate.slowRepeat) && !overButton;
}

bool autoStopKeyDown() {
  const bool overButton = SCRgetReg(224) != 0 && (DILstate.slowRepeat & DecideButton);
  return (MsgKeyMap.enable & 0x80) && SCRgetReg(280) == 0 && (MsgKeyMap.autoStop & DILstate.held) && !overButton;
}

void markWaitCursor(TextSlot& t, int sc) {
  const Cell* l = t[TsId] >= 0 && t[TsId] < SCR_CELL_COUNT ? CellTable[t[TsId]] : nullptr;
  t[TsPageWait] = 1;
  t[TsCursorX] = (l ? l->x : 0) + t[TsPenX] / sc;
  t[TsCursorY] = (l ? l->y : 0) + t[TsPenY] / sc;
  t[TsCursorKind] = int32_t((HisPage.attr >> 8) & 15);
}

bool autoWait(TextSlot& t, int sc) {
  if (t[TsPageWait] == 0) markWaitCursor(t, sc);
  if (autoStopKeyDown()) {
    EngineMode &= ~(ENG_AUTO | ENG_AUTO_REQ);
    // Clearing the wait mark makes the manual wait start afresh on the next frame, cursor
    // included.
    t[TsPageWait] = 0;
    return false;
  }
  // The timer runs on while a voice plays, but the page turns only when both are done. With the
  // fallback of 16 per frame and a wait of 1000, it is due on frame 63 (1008).
  HisPage.autoTimer += HisHook.frameInterval ? HisHook.frameInterval() : 16;
  if (HisPage.autoTimer < MsgSettings[MsgSettingSelect & 1].autoWait || SNDvoiceIsPlaying(-1)) return false;
  t[TsPageWait] = 0;
  return true;
}

// One frame of the page-end wait: true when the page is done.
bool pageEndWait(TextSlot& t, int sc) {
  // The checks run in a fixed order: hidden text holds the page even against skip and automatic
  // mode, skip comes before automatic mode, and the key is looked at last.
  const bool hideAware = !(t[TsFlags] & TsFlagIgnoreHide);
  if (hideAware && MsgHideState.count > 0) {
    const int done = MSGapplyHide();
    if (done) {
      t[TsLatch] = done == 2 ? 1 : 0;
      return false;
    }
  }
  if (hideAware && (MsgHideState.hidden || (MsgHideState.cursorHide & 0xFF00))) {
    // The latch is set while the text is hidden, so a key still held when it comes back must be
    // released before it can turn the page.
    t[TsLatch] = 1;
    return false;
  }
  if (EngineMode & ENG_SKIP) {
    t[TsLatch] = t[TsPageWait] = 0;
    return true;
  }
  if (EngineMode & ENG_AUTO) return autoWait(t, sc);
  const bool down = pageKeyDown();
  // On the first waiting frame a key that is already down sets the latch. It then takes a release,
  // which clears the latch, and a new press to end the page; a key that was up needs just the
  // press.
  if (t[TsPageWait] == 0 && t[TsLatch] == 0) {
    t[TsLatch] = down ? 1 : 0;
    markWaitCursor(t, sc);
  }
  if (t[TsLatch] == 1) {
    if (!down) t[TsLatch] = 0;
    return false;
  }
  if (!down) return false;
  t[TsLatch] = t[TsPageWait] = 0;
  return true;
}

}  // namespace

void SCRcomIPageEnd(ScrArgs& a) {
  int32_t layer = a.calc(0);
  const int32_t wait = a.calc(1);
  const bool replay = SCRinReplay();
  if (replay) layer = HisReplay.layer;
  const int32_t slot = slotOfLayer(layer);
  TextSlot& t = TextSlots[slot];
  const int sc = scaleOf(layer);
  // The step's extents must be stored before setPenRecord overwrites the same record with the pen
  // point.
  if (replay) storeStep();
  setPenRecord(t, sc);
  if (replay) return replayNext();
  HISservePendingStops();
  // This is reached again on each waiting frame, as the id is kept until the page is done. Repeats
  // cost no file write, because the table is rewritten only on a change.
  if (HisPage.id != HIS_NO_PAGE) SAVmarkPageRead(int32_t(HisPage.id & HIS_PAGE_MASK));
  if ((EngineMode & ENG_SKIP) && HisHook.pageBreak) HisHook.pageBreak();
  if (ScrCurTask) ScrCurTask->textSlot = slot;
  CurTextSlot = &t;
  CurLayerCell = t[TsId];
  if (wait == 0) {
    t[TsLatch] = t[TsPageWait] = 0;
    HisPage.id = HIS_NO_PAGE;
    return;
  }
  if (!pageEndWait(t, sc)) {
    ScrResult |= SCR_R_WAIT;
    return;
  }
  HisPage.id = HIS_NO_PAGE;
  ScrResult |= SCR_R_YIELD;
}

