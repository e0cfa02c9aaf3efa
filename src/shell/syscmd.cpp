/*
 * Carries out script commands that act on the program as a whole: its life, its message boxes, its
 * window and its settings. The handlers read their arguments in a fixed order and answer through
 * registers. Configuration commands read their arguments during a replay too and then change
 * nothing, so the check comes after the reading. Ending the game just sets register 10; the next
 * logic frame sees it and closes the window. Message and quit boxes hold up the loop, so
 * LastTickTime is moved to the present afterwards and the clock does not catch up.
 */
#include "shell/syscmd.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "files/appinfo.h"
#include "input/cursor.h"
#include "message/commands.h"
#include "message/font.h"
#include "message/textslot.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "save/slots.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "sound/snd.h"

CfgGroupRec CfgGroup[CFG_GROUPS];

namespace {

constexpr uint32_t kWmCommand = 0x0111;  // the menu command message
constexpr int32_t kNoItem = -1;

// The system menu of our window (caption, system menu and minimise box), as the system builds it: restore,
// move, size, minimise, maximise, a separator, close. It has no sub-menus.
constexpr int32_t kSystemMenu[] = {0xF120, 0xF010, 0xF000, 0xF020, 0xF030, kNoItem, 0xF060};

const char kQuitQuestion[] =
    "\x83Q\x81[\x83\x80\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n"
    "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H";

int ShowBox(const char* text, uint32_t style) { return APPmessageBox(MainWindow, text, APPinfoString(0), style); }

bool GroupOk(int32_t g) { return g >= 0 && g < CFG_GROUPS; }
bool ItemOk(int32_t i) { return i >= 0 && i < CFG_ITEMS; }

void SCRcomShellExit(ScrArgs& a) {
  char command[260];
  a.str(command, sizeof command);
  SCRnormPath(command);
  // The script stops first, since repaints and logic frames depend on ScrRunning, and it starts
  // again last, once the engine is back. While EngineUp is 0, a close request shuts nothing down a
  // second time. The argument 1 marks this pause; start-up and the final close pass 0.
  ScrRunning = 0;
  APPshutdownEngine(1);
  EngineUp = 0;
  // The command line names a file of the game folder; the desktop opens it, run from the file's folder.
  if (!PLTopenPath(ProgramDir, command)) ShowBox("SCRcomShellExit:ExeFile nothing!!", PLT_MB_OK);
  EngineUp = 1;
  APPinitEngine(1);
  ScrRunning = 1;
}

void SCRcomGameEnd(ScrArgs& a) {
  const int32_t confirm = a.calc(0);
  // A quit already under way asks nothing, and neither does a zero argument. Cancel leaves
  // register 10 at 0, so the game goes on.
  if (RegArea[10] == 0 && confirm != 0 &&
      ShowBox(kQuitQuestion, PLT_MB_OKCANCEL | PLT_MB_ICONWARNING) == PLT_IDCANCEL) {
    LastTickTime = PLTtimeMs();  // the time in the box is not caught up
    return;
  }
  RegArea[10] = 1;
  ScrResult |= SCR_R_WAIT;  // until the tick sees register 10 and closes the window
}

// The answer's number sits in the top byte: 1 OK, 2 Cancel, 3 Yes, 4 No, and 0 for any other
// result.
int32_t BoxAnswer(int answer) {
  switch (answer) {
    case PLT_IDOK: return 0x1000000;
    case PLT_IDCANCEL: return 0x2000000;
    case PLT_IDYES: return 0x3000000;
    case PLT_IDNO: return 0x4000000;
    default: return 0;
  }
}

void SCRcomMsgBox(ScrArgs& a) {
  const int32_t type = a.calc(0), textReg = a.calc(-1), resultReg = a.calc(-1);
  // One size serves both buffers: SYSboxText copies a character or shortens an escape, so its
  // output is no longer than its input.
  std::vector<char> raw(SCRregTextLen(textReg) + 1), text(raw.size());
  SCRcopyRegText(textReg, raw.data(), raw.size());
  SYSboxText(raw.data(), text.data(), text.size());
  SCRsetReg(resultReg, BoxAnswer(ShowBox(text.data(), SYSboxStyle(type))));
  LastTickTime = PLTtimeMs();
}

// The command identifier of the item at index of the system menu, descending into sub-menus along path.
int32_t SystemMenuItem(const int32_t* path, int depth) {
  if (depth > 0) return kNoItem;  // the system menu has no sub-menus
  const int32_t i = path[0];
  return i >= 0 && i < int32_t(std::size(kSystemMenu)) ? kSystemMenu[i] : kNoItem;
}

void SCRcomWinMenu(ScrArgs& a) {
  const int32_t mode = a.calc(0);
  int32_t index[3];
  for (int32_t& i : index) i = a.calc(-1);
  const int32_t handleOnly = a.calc(0);
  for (int k = 0; k < 4; ++k) a.calc(0);
  if (SCRinReplay() || mode >= 0) return;
  // depth is the last step of the path. {3, -1, -1} gives 0 and picks 0xF020, minimise; {3, 0, -1}
  // gives 1, which SystemMenuItem answers with kNoItem.
  int depth = 0;
  while (depth < 2 && index[depth + 1] >= 0) ++depth;
  if (handleOnly) return;
  const int32_t id = SystemMenuItem(index, depth);
  PLTpostMessage(kWmCommand, id & 0xFFFF, 0);
}

// The face kind whose names gave kind k its faces, from the kind's chosen-face index; 0xFF when none did.
int32_t FaceSource(int k) {
  static constexpr int32_t kFallbacks[FontKindCount][2] = {{1, 2}, {2, 0}, {1, 0}};
  const int32_t chosen = FontChosenFace[k];
  if (chosen >= 0) return k;
  // -1 picks the first fallback and -2 the second: kind 1 at -2 yields kind 0. Anything lower has
  // no source.
  return chosen >= -2 ? kFallbacks[k][-chosen - 1] : 0xFF;
}

void SetPriority(int32_t value) {
  const bool urgent = value == -1 || value == 255;
  PLTsetPriority(urgent ? 1 : 0);
  // The cap on catch-up frames. A low one makes a late game run slow instead of skipping pictures;
  // an urgent process gets 1, and values not listed get 8.
  switch (value) {
    case 0: MaxFramesPerTick = 1; break;
    case 1: MaxFramesPerTick = 4; break;
    case 3: MaxFramesPerTick = 16; break;
    default: MaxFramesPerTick = urgent ? 1 : 8; break;
  }
}

void SetMasterVolume(int32_t reg, int32_t level, int (*set)(int32_t, int32_t)) {
  const int32_t percent = SYSvolumePercent(level);
  if (percent < 0) return;
  RegArea[reg] = level;
  set(percent, percent);
}

void SetScreenMode(int32_t mode) {
  if (mode == 0) APPleaveFullScreen();
  if (mode == 1) APPenterFullScreen();
  // Assigned after the calls because both compare FullScreen with their target; set earlier, it
  // would make them return without switching.
  if (mode == 0 || mode == 1) FullScreen = uint32_t(mode);
}

void SystemSettings(ScrArgs& a, bool act) {
  const int32_t sub = a.calc(0);
  int32_t v[8] = {};
  // The count depends on sub alone, so an unknown sub still takes one value.
  const int count = sub == 18 ? 8 : 1;
  for (int i = 0; i < count; ++i) v[i] = a.calc(0);
  if (!act) return;
  switch (sub) {
    case 0: SetScreenMode(v[0]); break;
    case 1: SetPriority(v[0]); break;
    case 2: {
      RegArea[4] = v[0];
      char path[CUR_PATH_MAX];
      // Copied first, so the reload does not lean on the string CURcurrentPath handed out.
      std::snprintf(path, sizeof path, "%s", CURcurrentPath());
      CURload(path);
      break;
    }
    case 16: FontKindSetting[1] = v[0]; break;
    case 17: MsgSmoothWords[1] = v[0] == 0 ? 1 : 0; break;
    case 18: {
      static constexpr int32_t kStaging[8] = {15, 16, 17, 18, 19, 20, 21, 22};
      // MSGexchangeSettings is given register numbers, not values, so the eight values go into
      // registers 15 to 22 first and replace what was there.
      for (int i = 0; i < 8; ++i) RegArea[kStaging[i]] = v[i];
      MSGexchangeSettings(1, kStaging);
      break;
    }
    case 32: SetMasterVolume(1, v[0], SNDsetBgmMasterVolume); break;
    case 33: SetMasterVolume(2, v[0], SNDsetSeMasterVolume); break;
    case 34: SetMasterVolume(3, v[0], SNDsetVoiceMasterVolume); break;
    case 48:
      RegArea[23] = v[0];
      SaveOptionsCopy = v[0];
      break;
    default: break;
  }
}

// Ops 1 and 3: a whole integer block of a group.
void SetBlock(ScrArgs& a, bool act, int32_t (CfgGroupRec::*block)[CFG_ITEMS]) {
  const int32_t g = a.calc(-1);
  // The whole block is read before the group is checked; a bad group changes nothing, and no block
  // is half written.
  int32_t v[CFG_ITEMS];
  for (int32_t& x : v) x = a.calc(0);
  if (act && GroupOk(g)) std::memcpy(CfgGroup[g].*block, v, sizeof v);
}

void SetStrings(ScrArgs& a, bool act) {
  const int32_t g = a.calc(-1);
  char s[CFG_ITEMS][CFG_STRING_BYTES];
  for (auto& x : s) a.str(x, sizeof x);
  if (act && GroupOk(g)) std::memcpy(CfgGroup[g].strings, s, sizeof s);
}

// Ops 17 to 19: one item of a group into registers.
void GetItem(ScrArgs& a, bool act, int32_t op) {
  const int32_t reg = a.calc(-1), g = a.calc(-1), i = a.calc(-1);
  if (!act || !SCRregValid(reg) || !GroupOk(g) || !ItemOk(i)) return;
  const CfgGroupRec& group = CfgGroup[g];
  if (op == 18)
    SCRputRegBytes(reg, group.strings[i], std::strlen(group.strings[i]) + 1);
  else
    RegArea[reg] = op == 17 ? group.first[i] : group.second[i];
}

void FontReport(ScrArgs& a, bool act) {
  const int32_t reg = a.calc(-1), check = a.calc(0);
  if (!act || check != 16 || !SCRregValid(reg)) return;
  // With setting 1 and each kind using its own faces this gives 0x01020100. The unsigned casts
  // keep the shift into the top bit well defined.
  RegArea[reg] = int32_t(uint32_t(FontKindSetting[0]) << 24 | uint32_t(FaceSource(2)) << 16 |
                         uint32_t(FaceSource(1)) << 8 | uint32_t(FaceSource(0)));
}

void SCRcomCfgCtrl(ScrArgs& a) {
  const int32_t op = a.calc(0);
  const bool act = !SCRinReplay();
  switch (op) {
    case 1: SetBlock(a, act, &CfgGroupRec::first); break;
    case 2: SetStrings(a, act); break;
    case 3: SetBlock(a, act, &CfgGroupRec::second); break;
    case 17:
    case 18:
    case 19: GetItem(a, act, op); break;
    case 0xFE00: FontReport(a, act); break;
    case 0xFF00: SystemSettings(a, act); break;
    default: break;
  }
}

}  // namespace

int32_t SYSvolumePercent(int32_t level) {
  // Hundredths of a decibel: level i is 1000 * log2(i / 100), level 0 silence.
  static const auto kLevels = [] {
    std::array<int32_t, CFG_VOLUME_LEVELS> t{};
    // Set by hand, as the logarithm of 0 has no finite value.
    t[0] = -10000;
    for (int i = 1; i < CFG_VOLUME_LEVELS; ++i) t[i] = int32_t(std::lround(1000.0 * std::log2(i / 100.0)));
    return t;
  }();
  if (level < 0 || level >= CFG_VOLUME_LEVELS) return -1;
  // Level 50 is -1000 and gives 90; level 1 is -6644 and gives 33; level 0 gives 0.
  return (kLevels[level] + 10000) / 100;
}

size_t SYSboxText(const char* in, char* out, size_t cap) {
  size_t n = 0;
  for (const char* p = in; *p && n + 1 < cap;) {
    const size_t len = SCRcharLen(p);
    // Stepping by whole characters matters: the second byte of a CP932 character can equal a
    // backslash and must not start an escape.
    if (*p != '\\' || len != 1) {
      if (n + len >= cap) break;  // never half a character
      std::memcpy(out + n, p, len);
      n += len;
      p += len;
      continue;
    }
    const char next = p[1];
    // A lone backslash at the end is dropped.
    if (!next) break;
    if (next == 'N' || next == 'n')
      out[n++] = '\n';
    else if (next == '\\')
      out[n++] = '\\';
    else {
      ++p;  // the backslash goes; the character after it is taken as it is
      continue;
    }
    p += 2;
  }
  if (cap) out[n] = 0;
  return n;
}

uint32_t SYSboxStyle(int32_t type) {
  const uint32_t icon = type & 0xFF, buttons = (type >> 8) & 0xFF, dflt = (type >> 16) & 0xFF;
  // A byte with an unlisted value adds no bits. Type 0x010301 gives the information icon, Yes and
  // No, with the second button as default.
  uint32_t style = icon == 1 || icon == 2 ? PLT_MB_ICONINFO : icon == 3 ? PLT_MB_ICONWARNING : 0u;
  style |= buttons == 2 ? PLT_MB_OKCANCEL : buttons == 3 ? PLT_MB_YESNO : buttons == 4 ? PLT_MB_YESNOCANCEL : 0u;
  style |= dflt == 1 ? PLT_MB_DEFBUTTON2 : dflt == 2 ? PLT_MB_DEFBUTTON3 : 0u;
  return style;
}

namespace {
const ScrBinding kCommands[] = {
    MIVO_SCR_BIND(ShellExit), MIVO_SCR_BIND(GameEnd), MIVO_SCR_BIND(MsgBox), MIVO_SCR_BIND(WinMenu),
    MIVO_SCR_BIND(CfgCtrl),
};
}  // namespace

ScrBindingList SYScommandList() { return SCRlist(kCommands); }
void SYSbindCommands() { SCRbindList(SYScommandList()); }

// Numbers become 0 and strings empty; what SystemSettings changed stays as it is.
void SYSreset() { std::memset(CfgGroup, 0, sizeof CfgGroup); }
