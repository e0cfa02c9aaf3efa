// Script commands of the input words and the cursor.
#include "input/commands.h"

#include "input/cursor.h"
#include "input/devices.h"
#include "input/state.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/tasks.h"
#include "script/text.h"

namespace {

// The script-facing word of KeyStsSet types 1 to 4, held for any other.
uint32_t& scriptWord(int32_t type) {
  // Returns a reference so that KeyStsSet can write through the same selection that KeyStsGet
  // reads.
  switch (type) {
    case 1: return DILstate.repeat;
    case 2: return DILstate.pressed;
    case 3: return DILstate.released;
    case 4: return DILstate.slowRepeat;
    default: return DILstate.held;
  }
}

// Tells whether an optional name follows, by the first character after the blanks.
bool startsWord(const char* p) {
  p = SCRskipBlanks(p);
  return *p == '"' || SCRisIdent(*p) || *p == ':' || *p == '.' || *p == '\\';
}

}  // namespace

// Types 128 to 132 read the raw words. They can only be read by type: KeyStsSet goes through
// scriptWord, where these numbers select held.
uint32_t DILstateWord(int32_t type) {
  switch (type) {
    case 128: return DILstate.rawHeld;
    case 129: return DILstate.rawRepeat;
    case 130: return DILstate.rawPressed;
    case 131: return DILstate.rawReleased;
    case 132: return DILstate.rawSlowRepeat;
    default: return scriptWord(type);
  }
}

void SCRcomKeyJump(ScrArgs& a) {
  // Here and in the commands below, arguments are read before the replay test, so replay consumes
  // the same script text without acting on it.
  uint32_t mask = static_cast<uint32_t>(a.calc(0));
  int32_t mode = a.calc(0);
  char label[256];
  a.str(label, sizeof label);
  if (SCRinReplay()) return;
  // One matching bit is enough; a nonzero mode tests held buttons, zero tests fresh presses.
  if (!((mode ? DILstate.held : DILstate.pressed) & mask)) return;
  uint32_t target = 0;
  // An unknown label leaves before the slot and the next position are touched.
  if (!SCRfindLabel(label, &target, 1)) return;
  SCRenterSlot(ScrCurSlot);
  ScrNextPc = target;
  ScrResult |= SCR_R_JUMP;
}

void SCRcomKeyStsGet(ScrArgs& a) {
  int32_t type = a.calc(0);
  int32_t var = a.calc(-1);
  if (SCRinReplay()) return;
  SCRsetReg(var, static_cast<int32_t>(DILstateWord(type)));
}

void SCRcomKeyStsSet(ScrArgs& a) {
  int32_t type = a.calc(0);
  uint32_t value = static_cast<uint32_t>(a.calc(0));
  int32_t op = a.calc(0);
  if (SCRinReplay()) return;
  uint32_t& w = scriptWord(type);
  // With the word at 6 and value 2, op 1 gives 6, op 2 gives 4 and any other op gives 2.
  w = op == 1 ? w | value : op == 2 ? w & ~value : value;
}

void SCRcomKeyMouse(ScrArgs& a) {
  int32_t flag = a.term();
  if (SCRinReplay()) return;
  DILstate.keyMouse = static_cast<uint32_t>(flag);
}

void SCRcomKeyReset(ScrArgs&) {
  if (SCRinReplay()) return;
  DILclearStateGroups(1, 1, 1, 1);
}

void SCRcomMouse(ScrArgs& a) {
  int32_t mode = a.calc(0);
  char name[CUR_PATH_MAX];
  bool file = startsWord(a.pos());
  if (file) a.word(name, sizeof name);
  if (SCRinReplay()) return;
  // 255 and -255 switch only the shown override and leave mode alone; other values set mode and
  // leave the override. CURupdate then works out visibility from both.
  if (mode == 255 || mode == -255)
    CursorState.shown = mode == 255;
  else
    CursorState.mode = mode;
  if (file) CURload(name);
  CURupdate(0);
}

void SCRcomMPos(ScrArgs& a) {
  int32_t x = a.calc(0);
  int32_t y = a.calc(0);
  if (SCRinReplay()) return;
  CURsetPos(x, y);
}

void SCRcomMClip(ScrArgs& a) {
  int32_t rect[4];
  for (int32_t& v : rect) v = a.calc(0);
  // Outside full screen the rectangle is read and dropped.
  if (SCRinReplay() || !DILisFullScreen()) return;
  DILsetClip(rect, 1);
  // Puts the pointer at the middle of the width, 8 below the top: 100, 50, 200, 80 gives (200,
  // 58).
  DILsetMousePos(rect[0] + rect[2] / 2, rect[1] + 8);
}

void SCRcomMouseReset(ScrArgs&) { CURforget(); }

namespace {
// A command handler becomes reachable from scripts through its entry here.
const ScrBinding kCommands[] = {
    MIVO_SCR_BIND(KeyJump), MIVO_SCR_BIND(KeyStsGet), MIVO_SCR_BIND(KeyStsSet), MIVO_SCR_BIND(KeyMouse),
    MIVO_SCR_BIND(KeyReset), MIVO_SCR_BIND(Mouse), MIVO_SCR_BIND(MPos), MIVO_SCR_BIND(MClip),
    MIVO_SCR_BIND(MouseReset),
};
}  // namespace

ScrBindingList DILcommandList() { return SCRlist(kCommands); }

void DILbindCommands() { SCRbindList(DILcommandList()); }
