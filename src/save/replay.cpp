// The history commands and the back-log replay: IMsgDisp runs an old page's text again in the replay
// layer while every other command stands still; the page end of its last continuation page comes back.
#include "message/draw.h"
#include "message/message.h"
#include "message/textslot.h"
#include "save/handlers.h"
#include "save/history.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/errors.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"

void SCRcomIHistReset(ScrArgs&) {
  if (SCRinReplay()) return;
  History.count = 0;
}

void SCRcomIHistCntGet(ScrArgs& a) {
  const int32_t reg = a.calc(-1);
  if (SCRinReplay()) return;
  SCRsetReg(reg, History.count);
}

void SCRcomIHistGet(ScrArgs& a) {
  const int32_t index = a.calc(0), regPage = a.calc(-1), regAttr = a.calc(-1);
  if (SCRinReplay()) return;
  History.cursor = index;
  History.step = 0;
  if (index < 0 || index >= History.count) return;
  const uint32_t id = History.page[index], page = id & HIS_PAGE_MASK;
  SCRsetReg(regPage, int32_t(page));
  SCRsetReg(regAttr, int32_t(HISpageAttr(page) | (id >> 28) << 12));
}

void SCRcomIHistRewind(ScrArgs& a) {
  const uint32_t page = uint32_t(a.calc(0)) & HIS_PAGE_MASK;
  if (SCRinReplay()) return;
  HisPage.lineOffset = ScrLineStart;
  HisPage.id = uint32_t(CurPageKind & 15) << 28 | page;
  const char* script = SCRslotFileName(ScrCurSlot);
  const int32_t i = HISscriptFileId(script) ? HISfindEntry(page, script, History.count - 1) : -1;
  if (i < 0) return;
  HisPage.id = History.page[i];
  History.count = i;
}

void SCRcomIHistChk(ScrArgs& a) {
  const int32_t reg = a.calc(-1);
  SCRsetReg(reg, SCRinReplay() ? 1 : 0);
}

void SCRcomIMsgDisp(ScrArgs& a) {
  const int32_t page = a.calc(0), layer = a.calc(0), target = a.calc(-1);
  int32_t attr = a.calc(-1);
  if (SCRinReplay()) return;
  const int32_t row = SCRcallRow();
  if (CallStack[row].depth >= SCR_CALL_DEPTH) {
    SCRerrorBox("Call stack over");
    ScrResult |= SCR_R_STOP;
    return;
  }
  // Pushed before the page is loaded; it stays when the page cannot be replayed.
  SCRpushFrame(row, SCRslotFileName(ScrCurSlot), ScrNextPc);
  const char* name = page >= 0 && page < SAV_PAGES ? HISgetIFileName(PageIndex.file[page]) : nullptr;
  const int32_t slot = name ? SCRloadScript(name) : -1;
  if (slot < 0) return;  // a page whose script is gone is not replayed
  SCRenterSlot(slot);
  SCRsetCurScriptName(name);
  uint32_t pageAttr = 0;
  ScrNextPc = SCRclampPc(slot, HISgetPagePos(page, &pageAttr));
  if (attr == -1) attr = int32_t(pageAttr);
  ScrResult |= SCR_R_JUMP;
  EngineMode |= ENG_REPLAY;
  HisReplay = {layer, (attr >> 12) & 15, target};
  ReplayTask = ScrCurTask;
  HISreplayPalette(false);
  MsgKeyMap.enable &= ~0xCCu;
}

