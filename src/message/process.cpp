// The message-text processor. A step handles one character, tag or escape of the block; waits keep the
// position and report 0x201 so the same step resumes next frame. Tags, escapes and name plates have files
// of their own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/dbcs.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/hooks.h"
#include "message/internal.h"
#include "message/message.h"
#include "message/textslot.h"
#include "script/cache.h"
#include "script/command.h"
#include "script/errors.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

FaceConvRec FaceConvRow[2];
int32_t FaceModeTable[PageKindCount];
int32_t CurPageKind;
int32_t PageFaceState;
LastFaceRec LastFace;
PlateOffsetRec PlateOffsets;
ReplayVoiceRec ReplayVoice;
int32_t MsgNoWaitOverride;
MsgHooks MsgHook;

namespace msgtext {

// MSGstepText refills this on each call, so nothing in it carries over from one step to the next.
// Text positions are offsets from its base.
Step S;

Cell* cellAt(int32_t n) { return n >= 0 && n < SCR_CELL_COUNT ? CellTable[n] : nullptr; }
Cell* layerCell() { return cellAt(CurLayerCell); }
void layerDirty() {
  if (Cell* c = layerCell()) c->dirty = 1;
}

uint32_t input(int which) {
  uint32_t* w = MsgHook.inputWord ? MsgHook.inputWord(which) : nullptr;
  return w ? *w : 0;
}
bool pageKeyDown() { return (MsgKeyMap.enable & 0x02) && (MsgKeyMap.pageAdvance & input(MsgInSlowRepeat)); }
bool fastKeyDown() { return (MsgKeyMap.enable & 0x01) && (MsgKeyMap.fastForward & input(MsgInSlowRepeat)); }

// The result is never null: a bad index, a missing hook or a null string all give "", so callers
// draw or measure it unchecked.
const char* charString(int32_t c, int32_t s) {
  if (c < 0 || c >= MsgCharCount || s < 0 || s >= MsgCharStrings || !MsgHook.charString) return "";
  const char* t = MsgHook.charString(c, s);
  return t ? t : "";
}

int32_t pageAttr() { return MsgHook.pageAttr ? MsgHook.pageAttr() : 0; }
int32_t faceMode(int32_t kind) { return kind >= 0 && kind < PageKindCount ? FaceModeTable[kind] : 0; }
int32_t replayKind() { return MsgHook.replayPageKind ? MsgHook.replayPageKind() : 0; }

// A two-byte character takes the full advance, a single byte half of it rounded up before scaling.
// With advance 25 and scale 2 that is 50 and 26. A lead byte with nothing after it counts as a
// single byte.
int32_t textWidth(const char* s, int32_t advance, int sc) {
  int32_t w = 0;
  for (size_t i = 0; s[i];) {
    bool two = IMEisLeadByte(static_cast<uint8_t>(s[i])) && s[i + 1];
    w += two ? advance * sc : (advance + 1) / 2 * sc;
    i += two ? 2 : 1;
  }
  return w;
}

int32_t rowHeight(int32_t row) { return FontTable[FNTresolveRow(row)].height; }

// The four sizes land in the words after the row word, as width, height, advance and line height.
// A size of 0 or less takes the font row's width or height instead.
void groupSizes(TextSlot& t, int base, int32_t row, const int32_t* sizes) {
  const FontRow& r = FontTable[FNTresolveRow(row)];
  const int32_t measured[4] = {r.width, r.height, r.width, r.height};
  for (int k = 0; k < 4; ++k) t[base + 1 + k] = sizes[k] > 0 ? sizes[k] : measured[k];
}

void collapseEmptyExtents() {
  const int sc = MSGtextScale();
  for (auto& e : MsgExtents)
    if (e.left == e.right && e.top == e.bottom) {
      int32_t x = T()[TsPenX] / sc, y = T()[TsPenY] / sc;
      e = {x, y, x, y, x, y, x, y};
    }
}

// In space mode a blank is text and ends the skipping; otherwise it is dropped like tabs and line
// breaks. Comments run to the line break and are stepped over by whole characters.
const char* skipFill(const char* p) {
  const bool spaceMode = CurTextSlot && (T()[TsFlags] & TsFlagSpaceMode);
  for (;;) {
    if (*p == '\t' || *p == '\r' || *p == '\n' || (*p == ' ' && !spaceMode)) {
      ++p;
    } else if (*p == ';' || (p[0] == '/' && p[1] == '/')) {
      while (*p && *p != '\r' && *p != '\n') p += SCRcharLen(p);
    } else {
      return p;
    }
  }
}

uint32_t at(const char* p) { return static_cast<uint32_t>(p - S.base); }

// Walks whole characters, so the second byte of a two-byte character is not compared with c. Null
// means the text ended first.
const char* after(const char* p, char c) {
  while (*p && *p != c) p += SCRcharLen(p);
  return *p ? p + 1 : nullptr;
}

uint32_t stop(const char* p) {
  S.flags = SCR_R_STOP;
  return at(p);
}

void setFont(TextSlot& t, int base, int32_t font) { t[base] = FNTresolveRow(font); }

void fillLayer(const DXGLRect& r) {
  MsgLayer layer;
  if (r.right <= r.left || r.bottom <= r.top || !MSGlayerOf(CurLayerCell, &layer)) return;
  DXGLfillRect(layer.surf, &r, layer.key);
}

void drawOne(const char* bytes, size_t n) {
  char s[3] = {0, 0, 0};
  std::memcpy(s, bytes, std::min<size_t>(n, 2));
  MSGdrawString(s);
}

bool matchNoCase(const char* p, const char* name) {
  for (; *name; ++p, ++name)
    if (SCRlower(*p) != SCRlower(*name)) return false;
  return true;
}

}  // namespace msgtext

using namespace msgtext;

namespace {

uint32_t doBackslash(const char* p) {
  uint32_t next;
  return runTag(p, &next) ? next : doEscape(p);
}
void clearInputMask(uint32_t mask) {
  for (int w = 0; w < MsgInCount; ++w)
    if (uint32_t* word = MsgHook.inputWord ? MsgHook.inputWord(w) : nullptr) *word &= ~mask;
}

// A pending stop takes effect here, before any text is handled. The stop keys' bits are cleared in
// every input word too, so later reads of those words do not see the same press. A replay step
// leaves modes, input and plate offsets alone.
void stepEntry() {
  if (S.replay) return;
  if (EngineMode & ENG_AUTO_STOP_PENDING) {
    EngineMode &= ~(ENG_AUTO | ENG_AUTO_REQ | ENG_AUTO_STOP_PENDING);
    clearInputMask(MsgKeyMap.autoStop);
  }
  if (EngineMode & ENG_SKIP_STOP_PENDING) {
    EngineMode &= ~(ENG_SKIP | ENG_SKIP_REQ | ENG_SKIP_STOP_PENDING);
    clearInputMask(MsgKeyMap.skipStop);
  }
  PlateOffsets = {0, 0};
}

void useTaskSlot() {
  int32_t i = ScrCurTask ? ScrCurTask->textSlot : 0;
  CurTextSlot = &TextSlots[i >= 0 && i < TextSlotCount ? i : 0];
  CurLayerCell = CurTextSlot->w[TsId];
}

// Binds the task to the slot whose id follows the '{'. An id that no slot has falls back to slot
// 0, and the layer cell then comes from slot 0 rather than from the id asked for.
const char* blockStart(const char* p) {
  ScrArgs a(p + 1);
  int32_t id = a.calc(0);
  if (S.replay && MsgHook.replayLayer) id = MsgHook.replayLayer();
  int32_t slot = 0;
  for (int i = 0; i < TextSlotCount; ++i)
    if (TextSlots[i][TsId] == id) {
      slot = i;
      break;
    }
  if (ScrCurTask) ScrCurTask->textSlot = slot;
  CurTextSlot = &TextSlots[slot];
  CurLayerCell = TextSlots[slot][TsId];
  TextSlot& t = T();
  const int32_t w = t[TsWait];
  // Scales the slot's wait by the text speed, rounding halves up: a wait of 5 becomes 0, 3, 5, 8
  // or 10 for speeds 0 to 4. Unknown speeds keep it as it is.
  switch (MsgSettings[MsgSettingSelect & 1].speed) {
    case 0: t[TsWaitEff] = 0; break;
    case 1: t[TsWaitEff] = (w + 1) / 2; break;
    case 3: t[TsWaitEff] = (3 * w + 1) / 2; break;
    case 4: t[TsWaitEff] = 2 * w; break;
    default: t[TsWaitEff] = w; break;
  }
  t[TsNoWait] = t[TsLatch] = 0;
  return skipFill(a.pos());
}

// Counts one frame on the layer cell for each true result. With an effective wait of 2 it holds
// the character for two calls and lets it through on the third.
bool charWaits() {
  TextSlot& t = T();
  Cell* l = layerCell();
  if (!l || t[TsWaitEff] == 0 || fastKeyDown() || t[TsNoWait] || MsgNoWaitOverride || (EngineMode & ENG_SKIP) ||
      S.replay || l->waitCount >= t[TsWaitEff])
    return false;
  l->waitCount += 1;
  return true;
}

uint32_t character(const char* p) {
  TextSlot& t = T();
  const bool spaceMode = t[TsFlags] & TsFlagSpaceMode;
  // Each mode has its own half-width blank: '_' normally, ' ' in space mode. It moves the pen
  // without drawing, and as it is handled before charWaits it costs no frames.
  if ((*p == '_' && !spaceMode) || (*p == ' ' && spaceMode)) {
    t[TsColumn] += 1;
    t[TsPenX] += (t[TsCurAdvance] + 1) / 2 * MSGtextScale();
    return at(p + 1);
  }
  // The rest of the line after '}' is skipped together with the breaks that follow.
  if (*p == '}') {
    CurTextSlot = nullptr;
    CurLayerCell = 0;
    S.flags = SCR_R_MESSAGE;
    return at(SCRskipBreaks(SCRlineEnd(p)));
  }
  if (charWaits()) {
    S.flags = ResultWait;
    return at(p);
  }
  const auto b = static_cast<uint8_t>(*p);
  // '#' takes the byte after it along, so both reach MSGdrawString in one string.
  size_t n = (b == '#' || IMEisLeadByte(b)) && p[1] ? 2 : 1;
  if (!(IMEisLeadByte(b) && !p[1])) drawOne(p, n);  // a lone lead byte at the end is dropped
  // The count restarts so that the next character waits its full time.
  if (Cell* l = layerCell()) {
    l->waitCount = 0;
    l->dirty = 1;
  }
  return at(p + n);
}

}  // namespace

int MSGinReplayStep() {
  if (!SCRinReplay() || !MsgHook.replayTargetStep || !MsgHook.historyStep) return 0;
  int32_t target = MsgHook.replayTargetStep();
  return target >= 0 && target == MsgHook.historyStep();
}

// Runs one step: the slot must be chosen before skipFill, which reads space mode from it. A '{'
// does not end the step; what follows it is handled at once. If that character waits, the returned
// position is already past the block header, so the header is not read again.
uint32_t MSGstepText(uint32_t pc, uint32_t* flags) {
  S = {SCRslotText(ScrCurSlot), SCRinReplay(), ResultNone};
  if (!S.base) {
    *flags = SCR_R_STOP;
    return pc;
  }
  pc = SCRclampPc(ScrCurSlot, pc);
  stepEntry();
  useTaskSlot();
  const char* p = skipFill(S.base + pc);
  if (*p == '{') p = blockStart(p);
  uint32_t next;
  if (!*p) next = stop(p);
  else if (*p == '\\') next = doBackslash(p);
  else next = character(p);
  *flags = S.flags;
  return next;
}

// Cell 0 and below are not layers. On failure the output record is left untouched.
int MSGlayerOf(int32_t n, MsgLayer* out) {
  Cell* c = n > 0 ? cellAt(n) : nullptr;
  if (!c || !DXGLgetSurf(static_cast<SurfId>(c->srcSurf))) return 0;
  *out = {static_cast<SurfId>(c->srcSurf), c->srcRect[0], c->srcRect[1], c->srcRect[2], c->srcRect[3],
          c->colourKey, static_cast<int32_t>(c->extEffect), nullptr};
  return 1;
}
