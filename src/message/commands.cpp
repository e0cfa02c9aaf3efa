// The message-window commands: text slots, the key map, the hide list and requests, smoothing, the settings
// exchange and the record access of MsgRect, MsgFace and MsgVoice.
#include "message/commands.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "display/image.h"
#include "input/state.h"
#include "message/buttons.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/hooks.h"
#include "message/message.h"
#include "message/textslot.h"
#include "scene/scene.h"
#include "script/command.h"
#include "sound/snd.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"

// Carries out the message-window commands, which change shared tables and words: text slots, the
// key map, the hide list, the message settings and the face and voice records. A command reads its
// arguments first and then, in nearly all cases, does nothing during a replay. MsgRect, MsgFace
// and MsgVoice pick a record and pass it to recordAccess, which uses MSGmodify to change it or
// copies it into registers. MSGinit connects these tables to the other modules through hooks, and
// MSGreset puts message state back to its starting values.
int MSGmodify(int32_t* v, int32_t op, int32_t a) {
  // Working in 64 bits keeps the sums and products from overflowing; the low 32 bits are stored,
  // so 0x7FFFFFFF plus 1 becomes -2147483648.
  const int64_t x = *v;
  int64_t r;
  switch (op) {
    case 0: r = a; break;
    case 1: r = x | a; break;
    case 2: r = x & ~static_cast<int64_t>(a); break;
    case 3: r = x & a; break;
    case 4: r = x ^ a; break;
    case 16: r = x + a; break;
    case 17: r = x - a; break;
    case 18:
    case 34: r = x * a; break;
    // Division by 0 leaves the value as it was, here and in the two cases below.
    case 19: r = a == 0 ? x : x / a; break;
    case 20: r = a == 0 ? x : x % a; break;
    // Unsigned division: -2 divided by 2 gives 2147483647, where op 19 gives -1.
    case 35: r = a == 0 ? x : static_cast<uint32_t>(x) / static_cast<uint32_t>(a); break;
    // The value is untouched, and the 0 tells recordAccess that the op is not a change but a read.
    default: return 0;
  }
  *v = static_cast<int32_t>(static_cast<uint32_t>(r));
  return 1;
}

// Mode 0 copies the settings to the registers, mode 1 the registers to the settings. The first
// four registers belong to set 0, the last four to set 1, each in the order speed, automatic wait,
// voice wait, user bit.
void MSGexchangeSettings(int32_t mode, const int32_t regs[8]) {
  if (mode != 0 && mode != 1) return;
  int32_t* vw = MsgHook.voiceWaitWord ? MsgHook.voiceWaitWord() : nullptr;
  for (int set = 0; set < 2; ++set) {
    const int32_t* r = regs + 4 * set;
    // The mode bits run opposite to the sets: 0x40 for set 0, 0x20 for set 1.
    const uint32_t userBit = set == 0 ? 0x40 : 0x20;
    const int32_t voiceBit = 1 << set;
    if (mode == 0) {
      SCRsetReg(r[0], MsgSettings[set].speed);
      SCRsetReg(r[1], MsgSettings[set].autoWait);
      SCRsetReg(r[2], vw && (*vw & voiceBit) ? 1 : 0);
      SCRsetReg(r[3], (EngineMode & userBit) ? 1 : 0);
      continue;
    }
    // A register number that is not valid leaves its setting unchanged, so a script can set just
    // some of them.
    if (SCRregValid(r[0])) MsgSettings[set].speed = SCRgetReg(r[0]);
    if (SCRregValid(r[1])) MsgSettings[set].autoWait = SCRgetReg(r[1]);
    if (SCRregValid(r[2]) && vw) *vw = SCRgetReg(r[2]) ? (*vw | voiceBit) : (*vw & ~voiceBit);
    if (SCRregValid(r[3])) EngineMode = SCRgetReg(r[3]) ? (EngineMode | userBit) : (EngineMode & ~userBit);
  }
}

namespace {

// Applies op to n values with a, b, c, d in turn, or reads them back into registers a, b, c, d.
void recordAccess(int32_t* values, int n, int32_t op, const int32_t* args) {
  int32_t probe = 0;
  // Trying the op on a spare value shows whether it is a change without touching the record. For a
  // change the arguments are operands, otherwise they are register numbers.
  if (!MSGmodify(&probe, op, 0)) {
    for (int k = 0; k < n; ++k) SCRsetReg(args[k], values[k]);
    return;
  }
  for (int k = 0; k < n; ++k) MSGmodify(&values[k], op, args[k]);
}

}  // namespace

void SCRcomTSet(ScrArgs& a) {
  int32_t id = a.calc(0), font = a.calc(0), x = a.calc(0), y = a.calc(0), z = a.calc(0);
  int32_t colour = a.calc(0), wait = a.calc(0), flags = a.calc(0);
  if (SCRinReplay()) return;
  TextSlot* slot = nullptr;
  for (TextSlot& s : TextSlots)
    if (s[TsId] == id) {
      slot = &s;
      break;
    }
  // With no slot of that id, the first free one (id 0) is taken; if there is none, the command has
  // no effect.
  for (TextSlot& s : TextSlots)
    if (!slot && s[TsId] == 0) slot = &s;
  if (!slot) return;
  TextSlot& t = *slot;
  t[TsId] = id;
  t[TsFont] = font;
  t[TsArgA] = x, t[TsArgB] = y, t[TsArgC] = z;
  const int32_t colours[7] = {colour, -1, 0, -1, -1, 0, 0};
  // The slot's base colours and its current ones start out the same.
  for (int k = 0; k < 7; ++k) t[TsColour + k] = t[TsCurColour + k] = colours[k];
  t[TsWait] = wait;
  t[TsFlags] = flags;
  t[TsCurRow] = FNTresolveRow(font);
  const FontRow& r = FontTable[t[TsCurRow]];
  const int32_t measured[4] = {r.width, r.height, r.width, r.height};
  // A glyph size already set in the slot wins over the font's own. With a 24 by 26 font and slot
  // sizes 0, 30, 0, 0 the current sizes become 24, 30, 24, 26.
  for (int k = 0; k < 4; ++k) t[TsCurGlyphW + k] = t[TsGlyphW + k] > 0 ? t[TsGlyphW + k] : measured[k];
}

void SCRcomMsgKeySet(ScrArgs& a) {
  uint32_t m[6];
  for (uint32_t& v : m) v = static_cast<uint32_t>(a.calc(0));
  if (SCRinReplay()) return;
  // The enable mask is carried over, since MsgKeySts is what changes it.
  MsgKeyMap = {m[0], m[1], m[2], m[3], m[4], m[5], MsgKeyMap.enable};
}

void SCRcomMsgKeySts(ScrArgs& a) {
  uint32_t mask = static_cast<uint32_t>(a.calc(0));
  int32_t op = a.calc(0);
  if (SCRinReplay()) return;
  // Op 1 adds the bits, op 2 removes them, other ops replace the mask: from 5 with mask 3 the
  // results are 7, 4 and 3.
  MsgKeyMap.enable = op == 1 ? MsgKeyMap.enable | mask : op == 2 ? MsgKeyMap.enable & ~mask : mask;
}

void SCRcomMsgCSet(ScrArgs& a) {
  int32_t cell = a.calc(0), mode = a.calc(-1);
  if (SCRinReplay()) return;
  MsgHideRec& h = MsgHideState;
  if (h.count < 0 || h.count >= 32) return;
  // A cell already listed keeps its first mode, so each cell is in the list once and MsgCReset can
  // stop at the first match.
  for (int i = 0; i < h.count; ++i)
    if (h.list[i][0] == cell) return;
  h.list[h.count][0] = cell;
  h.list[h.count][1] = mode;
  ++h.count;
}

void SCRcomMsgCReset(ScrArgs& a) {
  int32_t cell = a.calc(0);
  if (SCRinReplay()) return;
  MsgHideRec& h = MsgHideState;
  if (cell == -1) {
    h.count = 0;
    return;
  }
  for (int i = 0; i < h.count; ++i)
    if (h.list[i][0] == cell) {
      // Moves the later entries down by one, which keeps their order.
      std::copy(&h.list[i + 1][0], &h.list[h.count][0], &h.list[i][0]);
      --h.count;
      return;
    }
}

void SCRcomMsgHideGet(ScrArgs& a) {
  int32_t reg = a.calc(-1);
  if (SCRinReplay()) return;
  SCRsetReg(reg, MsgHideState.hidden);
}

// Just notes a request; MsgHideUpd is the command here that calls MSGapplyHide.
void SCRcomMsgHideSet(ScrArgs& a) {
  int32_t v = a.calc(0);
  if (SCRinReplay()) return;
  if (v == 0) MsgHideState.showReq = 1;
  else if (v == 128) MsgHideState.showReq = 2;
  else if (v == 129) MsgHideState.hideReq = 2;
  else MsgHideState.hideReq = 1;
}

void SCRcomMsgHideUpd(ScrArgs&) {
  if (SCRinReplay()) return;
  MSGapplyHide();
}

void SCRcomMsgHideReset(ScrArgs&) {
  MsgHideRec& h = MsgHideState;
  h.count = h.hideReq = h.showReq = h.hidden = h.cursorHide = h.spare = 0;
}

void SCRcomCurHideGet(ScrArgs& a) {
  int32_t reg = a.calc(-1);
  if (SCRinReplay()) return;
  SCRsetReg(reg, MsgHideState.cursorHide);
}

void SCRcomCurHideSet(ScrArgs& a) {
  int32_t v = a.calc(0);
  if (SCRinReplay()) return;
  MsgHideState.cursorHide = v;
}

void SCRcomMsgSmooth(ScrArgs& a) {
  int32_t v = a.calc(0);
  if (SCRinReplay()) return;
  if (v == 0 || v == 1) {
    SCRsetReg(9, v);
    if (MsgHook.setGlobalValue) MsgHook.setGlobalValue(9, v);
    // This word holds the opposite of the argument: 1 for smoothing off, 0 for on.
    MsgSmoothWords[1] = !v;
  } else if (v == 128) {
    // 128 saves word 0 and 129 brings it back. There is one place to save to, so a second 128
    // replaces the first.
    MsgSmoothWords[2] = MsgSmoothWords[0];
  } else if (v == 129) {
    MsgSmoothWords[0] = MsgSmoothWords[2];
  }
}

void SCRcomMsgConfig(ScrArgs& a) {
  int32_t mode = a.calc(0);
  int32_t r[8];
  for (int32_t& v : r) v = a.calc(-1);
  if (SCRinReplay()) return;
  MSGexchangeSettings(mode, r);
}

void SCRcomMsgRect(ScrArgs& a) {
  int32_t obj = a.calc(0), op = a.calc(0);
  int32_t v[4];
  for (int32_t& x : v) x = a.calc(-1);
  if (SCRinReplay()) return;
  const int32_t half = (obj >> 16) & 15;
  int32_t* rec = nullptr;
  if ((obj & 0xF00000) == 0x100000) {
    // Step records come in pairs: object 0x110003 has half 1 and step 3, so it takes record 2 * 3
    // + 1 = 7. Without the 0x100000 mark, halves 0 and 1 choose between the first two sets of four
    // words in MsgExtents.
    rec = MsgHook.stepExtents ? MsgHook.stepExtents(2 * (obj & 0xFFFF) + half) : nullptr;
  } else if (half <= 1) {
    rec = &MsgExtents[0].left + 4 * half;
  }
  if (rec) recordAccess(rec, 4, op, v);
}

void SCRcomMsgFace(ScrArgs& a) {
  // The first argument is not used but has to be read to reach the ones after it.
  a.calc(0);
  int32_t op = a.calc(0);
  int32_t v[2] = {a.calc(-1), a.calc(-1)};
  if (SCRinReplay()) return;
  // Needs the two fields to lie next to each other, starting at n.
  recordAccess(&LastFace.n, 2, op, v);
}

void SCRcomMsgVoice(ScrArgs& a) {
  int32_t obj = a.calc(0), op = a.calc(0);
  int32_t v[4];
  for (int32_t& x : v) x = a.calc(-1);
  if (SCRinReplay()) return;
  // The low 16 bits name the step when the object carries the 0x100000 mark; other objects mean
  // the replay voice record.
  int32_t* rec = (obj & 0xF00000) == 0x100000 ? (MsgHook.stepVoice ? MsgHook.stepVoice(obj & 0xFFFF) : nullptr)
                                              : &ReplayVoice.slot;
  if (rec) recordAccess(rec, 4, op, v);
}

namespace {
const ScrBinding kCommands[] = {
    MIVO_SCR_BIND(TSet), MIVO_SCR_BIND(MsgKeySet), MIVO_SCR_BIND(MsgKeySts), MIVO_SCR_BIND(MsgCSet),
    MIVO_SCR_BIND(MsgCReset), MIVO_SCR_BIND(MsgHideGet), MIVO_SCR_BIND(MsgHideSet), MIVO_SCR_BIND(MsgHideUpd),
    MIVO_SCR_BIND(MsgHideReset), MIVO_SCR_BIND(CurHideGet), MIVO_SCR_BIND(CurHideSet), MIVO_SCR_BIND(MsgSmooth),
    MIVO_SCR_BIND(MsgConfig), MIVO_SCR_BIND(MsgRect), MIVO_SCR_BIND(MsgFace), MIVO_SCR_BIND(MsgVoice),
    MIVO_SCR_BIND(SEKWaitSet), MIVO_SCR_BIND(MWBTSet), MIVO_SCR_BIND(MWBTUpdate),
};
}  // namespace

ScrBindingList MSGcommandList() { return SCRlist(kCommands); }

void MSGbindCommands() { SCRbindList(MSGcommandList()); }

namespace {

// Returns a pointer to the live word, so the holder can change the input state too. The order must
// match the MsgIn numbers.
uint32_t* inputWord(int which) {
  uint32_t* words[MsgInCount] = {&DILstate.held, &DILstate.pressed, &DILstate.released, &DILstate.repeat,
                                 &DILstate.slowRepeat};
  return which >= 0 && which < MsgInCount ? words[which] : nullptr;
}

// The sixth value is true when the message window is not hidden and byte 1 of cursorHide is 0: a
// cursorHide of 0x0100 makes it false, 0x01 does not.
int skipKeys(DILSkipKeys* k) {
  *k = {MsgKeyMap.skipToggle, MsgKeyMap.skipStop, MsgKeyMap.autoToggle, MsgKeyMap.autoStop, MsgKeyMap.enable,
        !MsgHideState.hidden && !(MsgHideState.cursorHide & 0xFF00), SCRgetReg(280)};
  return 1;
}

}  // namespace

// Fills in the hooks and binds no commands; MSGbindCommands does that.
void MSGinit() {
  // The statement loop hands message blocks to the processor; the script system builds the fonts.
  ScrHook.msgStep = MSGstepText;
  ScrHook.fontInit = FNTstartup;
  ScrHook.fontShutdown = FNTshutdown;
  CELHook.printToSurface = MSGprintToSurface;
  // Character names come from the voice records: eight strings, then the voice flag's global-flag number and
  // the name-plate word.
  MsgHook.charString = [](int32_t c, int32_t s) -> const char* { return VoiceCharTable[c].strings[s]; };
  MsgHook.charPlateWord = [](int32_t c) { return VoiceCharTable[c].numbers[1]; };
  DILhook.skipKeys = skipKeys;
  MsgHook.inputWord = inputWord;
  MsgHook.loadSurf = [](uint32_t surf, const char* name) { return DXGLloadSurf(surf, name, 0); };
  MSGinitVoiceHooks();
}

// The slots, drawing and buttons reset themselves through their own functions; the face, plate and
// replay words have none here and are set directly.
void MSGreset() {
  MSGresetSlots();
  MSGresetDraw();
  MSGresetButtons();
  for (FaceConvRec& r : FaceConvRow) r = {0, 0, 0, 11, 28, 40};
  std::fill(std::begin(FaceModeTable), std::end(FaceModeTable), 0);
  CurPageKind = 0;
  PageFaceState = 0;
  LastFace = {0, 0, -1};
  PlateOffsets = {0, 0};
  ReplayVoice = {};
  MsgNoWaitOverride = 0;
}
