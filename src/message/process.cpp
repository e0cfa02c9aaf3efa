// The message-text processor. A step handles one character, tag or escape of the block; waits keep the
// position and report 0x201 so the same step resumes next frame.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/dbcs.h"
#include "message/draw.h"
#include "message/font.h"
#include "message/hooks.h"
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

namespace {

constexpr uint32_t ResultNone = 0, ResultWait = SCR_R_WAIT;

// The step being processed.
struct Step {
  const char* base;  // the running script's text
  bool replay;
  uint32_t flags;
};
Step S;

TextSlot& T() { return *CurTextSlot; }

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

const char* charString(int32_t c, int32_t s) {
  if (c < 0 || c >= MsgCharCount || s < 0 || s >= MsgCharStrings || !MsgHook.charString) return "";
  const char* t = MsgHook.charString(c, s);
  return t ? t : "";
}

int32_t pageAttr() { return MsgHook.pageAttr ? MsgHook.pageAttr() : 0; }
int32_t faceMode(int32_t kind) { return kind >= 0 && kind < PageKindCount ? FaceModeTable[kind] : 0; }
int32_t replayKind() { return MsgHook.replayPageKind ? MsgHook.replayPageKind() : 0; }

// Width of a string at the given advance: half-width characters (advance + 1) / 2, full-width advance.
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

// Sizes of a group from the given values or, where 0 or less, the font row's measured ones.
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

// ---- skipping and positions ----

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

// Position after the next c (stepping by characters), null at the end of the text.
const char* after(const char* p, char c) {
  while (*p && *p != c) p += SCRcharLen(p);
  return *p ? p + 1 : nullptr;
}

uint32_t stop(const char* p) {
  S.flags = SCR_R_STOP;
  return at(p);
}

// ---- window operations ----

void setFont(TextSlot& t, int base, int32_t font) { t[base] = FNTresolveRow(font); }

void fillLayer(const DXGLRect& r) {
  MsgLayer layer;
  if (r.right <= r.left || r.bottom <= r.top || !MSGlayerOf(CurLayerCell, &layer)) return;
  DXGLfillRect(layer.surf, &r, layer.key);
}

// Draws character c's plate from the face-conversion row at the pen, then shifts the text by the row.
bool drawRowPlate(const FaceConvRec& row, int32_t c) {
  if (!*charString(c, 2 * (row.plateString / 2))) return false;
  MSGdrawNamePlate(row.plateString, c, 0, row.plateX, row.plateY, T()[TsCurRow], row.plateColour);
  PlateOffsets = {row.shiftX, row.shiftY};
  PageFaceState |= 0x40;
  return true;
}

int32_t plateCharacter() { return LastFace.n != 0 ? LastFace.n : LastFace.frame; }

bool plateDueAtErase() {
  if (!(PageFaceState & 0x20) || (PageFaceState & 0x40)) return false;
  if (!S.replay) return (faceMode(CurPageKind) & 0x10000) && !(faceMode(CurPageKind) & 0x800000);
  const uint32_t m = static_cast<uint32_t>(faceMode(replayKind()));
  return ((m & 0x1000000) && !(m & 0x80000000u)) || !(m & 0x8000);
}

bool plateDueAtNewline() {
  if (!(PageFaceState & 0x20) || (PageFaceState & 0x40)) return false;
  if (!S.replay) return (faceMode(CurPageKind) & 0x20000) && !(faceMode(CurPageKind) & 0x800000);
  const uint32_t m = static_cast<uint32_t>(faceMode(replayKind()));
  return ((m & 0x2000000) && !(m & 0x80000000u)) || ((m & 0x200) && !(m & 0x8000));
}

void erase() {
  TextSlot& t = T();
  MsgNoSmooth = MsgSmoothWords[1];
  const int sc = MSGtextScale();
  MsgLayer layer;
  if (MSGlayerOf(CurLayerCell, &layer)) {
    if (S.replay) {
      DXGLfillRect(layer.surf, nullptr, layer.key);
    } else {
      // A smoothed layer's source is drawn at double size: the area in its units is width * s / 2.
      const int32_t w = layer.effect == MsgEffectHalfAvg ? layer.srcW * sc / 2 : layer.srcW;
      const int32_t h = layer.effect == MsgEffectHalfAvg ? layer.srcH * sc / 2 : layer.srcH;
      const DXGLRect area{layer.srcX, layer.srcY, layer.srcX + w, layer.srcY + h};
      const int p = LastFace.n != 0;
      DXGLRect f{layer.srcX + t.profile(FpRectX, p) * sc, layer.srcY + t.profile(FpRectY, p) * sc, 0, 0};
      f.right = f.left + t.profile(FpRectW, p) * sc;
      f.bottom = f.top + t.profile(FpRectH, p) * sc;
      f.left = std::clamp(f.left, area.left, area.right), f.right = std::clamp(f.right, area.left, area.right);
      f.top = std::clamp(f.top, area.top, area.bottom), f.bottom = std::clamp(f.bottom, area.top, area.bottom);
      if (f.right <= f.left || f.bottom <= f.top) {
        fillLayer(area);
      } else {
        fillLayer({area.left, area.top, area.right, f.top});
        fillLayer({area.left, f.top, f.left, f.bottom});
        fillLayer({f.right, f.top, area.right, f.bottom});
        fillLayer({area.left, f.bottom, area.right, area.bottom});
      }
    }
    layerDirty();
  }
  t[TsLineStartCol] = 0;
  t[TsLineStartX] = (t[TsOriginX] + PlateOffsets.x) * sc;
  t[TsColumn] = 0;
  t[TsLine] = 0;
  t[TsPenX] = t[TsLineStartX];
  t[TsPenY] = (t[TsOriginY] + PlateOffsets.y) * sc;
  for (int k = 0; k < 7; ++k) t[TsCurColour + k] = t[TsColour + k];
  FontKindSetting[0] = FontKindSetting[1];
  setFont(t, TsCurRow, t[TsFont]);
  const int32_t sizes[4] = {t[TsGlyphW], t[TsGlyphH], t[TsAdvance], t[TsLineH]};
  groupSizes(t, TsCurRow, t[TsCurRow], sizes);
  for (int k = 0; k < 7; ++k) t[TsRubyCurColour + k] = t[TsRubyColour + k];
  setFont(t, TsRubyRow, t[TsRubyFont]);
  const FontRow& rr = FontTable[t[TsRubyRow]];
  t[TsRubyCurAdvance] = t[TsRubyAdvance] > 0 ? t[TsRubyAdvance] : rr.width;
  t[TsRubyCurLineH] = t[TsRubyLineH] > 0 ? t[TsRubyLineH] : rr.height;
  t[TsPageWait] = 0;
  if (plateDueAtErase()) {
    if (drawRowPlate(FaceConvRow[S.replay ? 0 : 1], plateCharacter())) {
      t[TsPenY] = (t[TsOriginY] + PlateOffsets.y) * sc;
      t[TsLineStartX] = t[TsPenX] = (t[TsOriginX] + PlateOffsets.x) * sc;
    }
  }
  const int32_t x = t[TsPenX] / sc, y = t[TsPenY] / sc;
  MsgExtents[0] = MsgExtents[1] = {x, y, x, y, x, y, x, y};
}

void newline(bool plate) {
  TextSlot& t = T();
  const int sc = MSGtextScale();
  t[TsColumn] = t[TsLineStartCol];
  t[TsPenX] = t[TsLineStartX];
  t[TsLine] += 1;
  t[TsPenY] += t[TsCurLineH] * sc;
  if (plate && plateDueAtNewline()) {
    const int32_t lineX = t[TsPenX], lineY = t[TsPenY];
    t[TsPenX] = t[TsOriginX] * sc;
    if (drawRowPlate(FaceConvRow[S.replay ? 0 : 1], plateCharacter())) {
      t[TsPenX] = (t[TsOriginX] + PlateOffsets.x) * sc;
      t[TsPenY] = lineY + PlateOffsets.y * sc;
    } else {
      t[TsPenX] = lineX;
    }
  }
  collapseEmptyExtents();
}

void drawOne(const char* bytes, size_t n) {
  char s[3] = {0, 0, 0};
  std::memcpy(s, bytes, std::min<size_t>(n, 2));
  MSGdrawString(s);
}

// Draws a string of ruby above a base, each laid over the wider of the two.
void drawRuby(const char* base, const char* ruby) {
  TextSlot& t = T();
  const int sc = MSGtextScale();
  const int32_t adv = t[TsCurAdvance], radv = t[TsRubyCurAdvance];
  const int32_t wb = textWidth(base, adv, sc), wr = textWidth(ruby, radv, sc);
  const int32_t nb = static_cast<int32_t>(std::strlen(base)), nr = static_cast<int32_t>(std::strlen(ruby));
  int32_t baseOff = 0, baseAdv = adv, rubyOff = 0, rubyAdv = radv;
  if (wb >= wr) {
    if (nr >= 3) rubyAdv = ((wb / sc - radv) * 2) / (nr - 2);
    else rubyOff = (wb - radv * sc) / 2;
  } else {
    if (nb >= 3) baseAdv = ((wr / sc - adv) * 2) / (nb - 2);
    else baseOff = (wr - adv * sc) / 2;
  }
  const int32_t x0 = t[TsPenX], y0 = t[TsPenY];
  int32_t saved[TsGroupWords];
  std::memcpy(saved, &t[TsCurRow], sizeof saved);
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) t[TsCurRow + k] = t[TsRubyRow + k];
  t[TsCurAdvance] = rubyAdv;
  t[TsPenX] = x0 + rubyOff;
  t[TsPenY] = y0 - rowHeight(t[TsRubyRow]) * sc;
  MSGdrawString(ruby);
  std::memcpy(&t[TsCurRow], saved, sizeof saved);
  t[TsCurAdvance] = baseAdv;
  t[TsPenX] = x0 + baseOff;
  t[TsPenY] = y0;
  MSGdrawString(base);
  t[TsPenX] = x0 + std::max(wb, wr);
  t[TsCurAdvance] = adv;
  layerDirty();
}

// ---- tags ----

struct TagArgs {
  ScrArgs a;
  char s1[512], s2[512];
};

using TagFn = void (*)(TagArgs&);

void tagShadow(TagArgs& g, int deflt, int cur) {
  TextSlot& t = T();
  int32_t colour = g.a.calc(t[deflt]), first = g.a.calc(t[deflt + 3]), last = g.a.calc(t[deflt + 4]);
  t[deflt] = t[cur] = colour;
  t[deflt + 3] = t[cur + 3] = first;
  t[deflt + 4] = t[cur + 4] = last;
}

void tagFontCol(TagArgs& g) {
  int32_t i = g.a.calc(-1);
  int32_t c[TextPaletteCount];
  for (int k = 0; k < TextPaletteCount; ++k) c[k] = g.a.calc(i >= 0 && i < 256 ? static_cast<int32_t>(TextPalette[k][i]) : 0);
  if (i < 0 || i > 255) return;
  for (int k = 0; k < TextPaletteCount; ++k) TextPalette[k][i] = static_cast<uint32_t>(c[k]);
}

void tagRubyA(TagArgs& g) {
  g.a.str(g.s1, sizeof g.s1);
  char e[4] = {0, 0, 0, 0};
  size_t n = SCRcharLen(g.s1);
  std::memcpy(e, g.s1, n);
  std::memcpy(&T()[TsEmphasis], e, 4);
}

void tagFaceInit(TagArgs& g) {
  TextSlot& t = T();
  int p = g.a.calc(0) != 0;
  int32_t v[32];
  for (int k = 1; k < 32; ++k) v[k] = g.a.calc(k <= 7 ? 0 : -1);
  for (int f = 2; f <= 6; ++f) t.profile(f, p) = v[f - 1];
  t.profile(FpOriginX, p) = v[6];
  t.profile(FpOriginY, p) = v[7];
  for (int f = 7; f <= 30; ++f) t.profile(f, p) = v[f + 1];
}

void tagFaceConv(TagArgs& g) {
  int32_t i = g.a.calc(-1);
  FaceConvRec r = i == 0 || i == 1 ? FaceConvRow[i] : FaceConvRec{};
  int32_t* f = &r.plateX;
  for (int k = 0; k < 6; ++k) f[k] = g.a.calc(f[k]);
  if (i == 0 || i == 1) FaceConvRow[i] = r;
}

// Places a face frame into cell 64; false when the frame lies outside the face picture.
bool showFace(int32_t n, int32_t frame, int p) {
  TextSlot& t = T();
  Cell* fc = cellAt(FaceCell);
  if (n != LastFace.loaded) {
    char name[32];
    std::snprintf(name, sizeof name, "face%02d.FBX", n);
    if (MsgHook.loadSurf && MsgHook.loadSurf(FaceSurf, name)) LastFace.loaded = n;
  }
  const int32_t per = t.profile(FpPerRow, p), fw = t.profile(FpFrameW, p), fh = t.profile(FpFrameH, p);
  fc->srcRect[0] = (frame % per) * fw;
  fc->srcRect[1] = (frame / per) * fh;
  fc->srcRect[2] = fw;
  fc->srcRect[3] = fh;
  fc->origin[0] = t.profile(FpCellX, p);
  fc->origin[1] = t.profile(FpCellY, p);
  LastFace.frame = frame;
  DXGLSurf* surf = DXGLgetSurf(FaceSurf);
  bool inside = surf && frame >= 0 && fc->srcRect[0] >= 0 && fc->srcRect[1] >= 0 &&
                fc->srcRect[0] + fw <= surf->width && fc->srcRect[1] + fh <= surf->height;
  return inside;
}

void faceProfileStep(int p) {
  TextSlot& t = T();
  t[TsOriginX] = t.profile(FpOriginX, p);
  t[TsOriginY] = t.profile(FpOriginY, p);
  if (t.profile(FpColour, p) >= 0) t[TsColour] = t.profile(FpColour, p);
  if (t.profile(FpFont, p) >= -99) t[TsFont] = t.profile(FpFont, p);
  for (int k = 0; k < 4; ++k)
    if (t.profile(FpGlyphW + k, p) >= 0) t[TsGlyphW + k] = t.profile(FpGlyphW + k, p);
  if (t.profile(FpRubyColour, p) >= 0) t[TsRubyColour] = t.profile(FpRubyColour, p);
  if (t.profile(FpRubyFont, p) >= -99) t[TsRubyFont] = t.profile(FpRubyFont, p);
  for (int k = 0; k < 4; ++k)
    if (t.profile(FpRubyGlyphW + k, p) >= 0) t[TsRubyGlyphW + k] = t.profile(FpRubyGlyphW + k, p);
}

void tagFace(TagArgs& g) {
  int32_t n = g.a.calc(0), frame = g.a.calc(0);
  if (S.replay) {
    faceProfileStep(n != 0);
    return;
  }
  TextSlot& t = T();
  const int sc = MSGtextScale();
  for (;;) {
    const int p = n != 0;
    if (PageFaceState != 0) {
      MsgLayer layer;
      if (MSGlayerOf(CurLayerCell, &layer)) {
        const int32_t x = layer.srcX + t.profile(FpRectX, p) * sc, y = layer.srcY + t.profile(FpRectY, p) * sc;
        fillLayer({x, y, x + t.profile(FpRectW, p) * sc, y + t.profile(FpRectH, p) * sc});
      }
      layerDirty();
    }
    if (!cellAt(FaceCell) || t.profile(FpPerRow, p) <= 0 || (faceMode(CurPageKind) & 0x80)) break;
    if (showFace(n, frame, p)) {
      cellAt(FaceCell)->dirty = 1;
      break;
    }
    if (n == 0) break;
    frame = n;
    n = 0;
  }
  const int p = n != 0;
  const int32_t c = n != 0 ? n : frame;
  const int32_t plate = c >= 0 && c < MsgCharCount && MsgHook.charPlateWord ? MsgHook.charPlateWord(c) : 0;
  if ((t.profile(FpPlateFlags, p) & 0x80) && (plate & 0x80)) {
    if (!(pageAttr() & 1)) MsgNoSmooth = MsgSmoothWords[1];
    MSGdrawNamePlate(plate & 15, c, 0x10 | p | ((t.profile(FpPlateFlags, p) & 0x40) ? 0x1000000 : 0), 0, 0, 0, 0);
  }
  faceProfileStep(p);
  if (PageFaceState != 0) {
    LastFace.n = n;
    LastFace.frame = frame;
    PageFaceState |= 0x22;
  }
}

void tagName(TagArgs& g) {
  int32_t s = g.a.calc(0), c = g.a.calc(0);
  MSGdrawString(charString(c, s));
  layerDirty();
}

void tagNameR(TagArgs& g) {
  int32_t s = g.a.calc(0), c = g.a.calc(0);
  drawRuby(charString(c, s), charString(c, s + 1));
}

void tagNameGet(TagArgs& g) {
  int32_t s = g.a.calc(0), c = g.a.calc(0), reg = g.a.calc(-1), count = g.a.calc(0);
  if (count < 1 || !SCRregValid(reg)) return;
  count = std::min(count, SCR_REG_COUNT - reg);
  const char* text = charString(c, s);
  SCRputRegText(reg, count, text, std::strlen(text));
}

void tagVoice(TagArgs& g) {
  int32_t slot = g.a.calc(0), c = g.a.calc(0), number = g.a.calc(0), volume = g.a.calc(100);
  if (S.replay) {
    if (!ReplayVoice.taken) ReplayVoice = {slot, c, number, volume, 1};
    return;
  }
  if (slot < 0 || slot > 3 || c < 0 || c >= MsgCharCount) return;
  if (MsgHook.voice) MsgHook.voice(slot, c, number, volume);
}

void tagRead(TagArgs& g, int count) {
  for (int k = 0; k < count; ++k) g.a.calc(0);
}

void tagCol(TagArgs& g) {
  TextSlot& t = T();
  t[TsCurColour] = g.a.calc(t[TsCurColour]);
  t[TsRubyCurColour] = g.a.calc(t[TsRubyCurColour]);
}

void tagColF(TagArgs& g) {
  TextSlot& t = T();
  const int32_t mask = g.a.calc(0);
  for (int i = 0; i < 5; ++i)
    for (int ruby = 0; ruby < 2; ++ruby) {
      if (!(mask & (1 << (i + 8 * ruby)))) continue;
      const char* p = SCRskipBlanks(g.a.pos());
      if (*p == ')' || !*p) return;
      constexpr int32_t None = INT32_MIN;
      int32_t v = g.a.calc(None);
      if (v == None) continue;  // an omitted value leaves the field
      const int dflt = (ruby ? TsRubyColour : TsColour) + i, cur = (ruby ? TsRubyCurColour : TsCurColour) + i;
      if (v < -1) {
        t[cur] = t[dflt];
        continue;
      }
      if (!(mask & (0x80 << (8 * ruby)))) t[dflt] = v;
      if (!(mask & (0x40 << (8 * ruby)))) t[cur] = v;
    }
}

void tagFaceMode(TagArgs& g) {
  int32_t kind = g.a.calc(-1);
  int32_t value = g.a.calc(faceMode(kind));
  if (kind >= 0 && kind < PageKindCount) FaceModeTable[kind] = value;
}

void tagPageKind(TagArgs& g) {
  int32_t k = g.a.calc(CurPageKind);
  if (k >= 0 && k < PageKindCount) CurPageKind = k;
}

struct Tag {
  const char* name;
  TagFn fn;
};
const Tag MsgTagTable[20] = {
    {"Shadow(", [](TagArgs& g) { tagShadow(g, TsShadowCol, TsCurShadowCol); }},
    {"ShadowR(", [](TagArgs& g) { tagShadow(g, TsRubyShadowCol, TsRubyCurShadowCol); }},
    {"FontCol(", tagFontCol},
    {"R(", [](TagArgs& g) {
       g.a.str(g.s1, sizeof g.s1);
       g.a.str(g.s2, sizeof g.s2);
       drawRuby(g.s1, g.s2);
     }},
    {"RA(", tagRubyA},
    {"FaceInit(", tagFaceInit},
    {"FaceConv(", tagFaceConv},
    {"Face(", tagFace},
    {"Name(", tagName},
    {"NameR(", tagNameR},
    {"NameGet(", tagNameGet},
    {"Voice(", tagVoice},
    {"Efc(", [](TagArgs& g) { tagRead(g, 1); }},
    {"EfcR(", [](TagArgs& g) { tagRead(g, 1); }},
    {"Col(", tagCol},
    {"ColF(", tagColF},
    {"DifTbl(", [](TagArgs& g) { tagRead(g, 10); }},
    {"DifCur(", [](TagArgs& g) { tagRead(g, 5); }},
    {"FaceMode(", tagFaceMode},
    {"PageKind(", tagPageKind},
};

// ---- escapes ----

// \MD, \MS and their ruby forms: colour, font and four sizes into the defaults and/or the current group.
void escFontGroup(ScrArgs& a, bool ruby, bool defaults) {
  TextSlot& t = T();
  const int cur = ruby ? TsRubyRow : TsCurRow;
  int32_t colour = a.calc(t[cur + 5]);
  int32_t font = a.calc(t[cur]);
  int32_t sizes[4];
  for (int k = 0; k < 4; ++k) sizes[k] = a.calc(t[cur + 1 + k]);
  if (defaults) {
    const int dc = ruby ? TsRubyColour : TsColour, df = ruby ? TsRubyFont : TsFont;
    const int ds = ruby ? TsRubyGlyphW : TsGlyphW;
    if (colour >= 0) t[dc] = colour;
    t[df] = font;
    for (int k = 0; k < 4; ++k) t[ds + k] = sizes[k];
    t[cur + 5] = t[dc];
  } else if (colour >= 0) {
    t[cur + 5] = colour;
  }
  const int32_t oldHeight = t[cur + 2];
  setFont(t, cur, font);
  groupSizes(t, cur, t[cur], sizes);
  if (!ruby && !defaults && t[cur + 2] < oldHeight) t[TsPenY] += (oldHeight - t[cur + 2]) * MSGtextScale();
}

// \M and \MR: colour and font, sizes from the row.
void escFont(ScrArgs& a, bool ruby) {
  TextSlot& t = T();
  const int cur = ruby ? TsRubyRow : TsCurRow;
  int32_t colour = a.calc(t[cur + 5]);
  int32_t font = a.calc(t[cur]);
  if (colour >= 0) t[cur + 5] = colour;
  setFont(t, cur, font);
  const FontRow& r = FontTable[t[cur]];
  if (ruby) {
    t[TsRubyCurAdvance] = r.width;
    t[TsRubyCurLineH] = r.height;
    return;
  }
  const int32_t oldHeight = t[TsCurGlyphH];
  const int32_t sizes[4] = {0, 0, 0, 0};
  groupSizes(t, cur, t[cur], sizes);
  if (t[TsCurGlyphH] < oldHeight) t[TsPenY] += (oldHeight - t[TsCurGlyphH]) * MSGtextScale();
}

void escPen(ScrArgs& a, bool fromNoFace) {
  TextSlot& t = T();
  const int sc = MSGtextScale();
  int32_t x = a.calc(0), y = a.calc(0);
  int32_t ox = t[TsOriginX], oy = t[TsOriginY];
  if (fromNoFace) ox -= t.profile(FpOriginX, 0), oy -= t.profile(FpOriginY, 0);
  t[TsPenX] = (ox + PlateOffsets.x + x) * sc;
  t[TsPenY] = (oy + PlateOffsets.y + y) * sc;
  collapseEmptyExtents();
}

void escMoveCell(ScrArgs& a) {
  int32_t n = a.calc(-1);
  Cell* c = cellAt(n);
  int32_t x = a.calc(c ? c->x : 0), y = a.calc(c ? c->y : 0), z = a.calc(c ? c->z : 0);
  if (!c) return;
  const int32_t dx = x - c->x, dy = y - c->y, dz = z - c->z;
  c->x = x, c->y = y, c->z = z;
  c->dirty = 1;
  if (Cell* l = layerCell(); l && l != c) {
    l->x += dx, l->y += dy, l->z += dz;
    l->dirty = 1;
  }
}

void escRegText(ScrArgs& a) {
  int32_t r = a.calc(-1);
  char text[4096];
  SCRcopyRegText(r, text, sizeof text);
  const char* p = text;
  while (*p) {
    const char* q = p;
    while (*q && *q != '\n') q += SCRcharLen(q);
    std::string piece(p, static_cast<size_t>(q - p));
    MSGdrawString(piece.c_str());
    if (!*q) break;
    newline(false);
    p = q + 1;
  }
  layerDirty();
}

// \T and \TK: wait n frames, \TK faster while the cancel or decide button is held.
uint32_t escWait(int32_t n, bool keys, const char* esc, const char* end) {
  TextSlot& t = T();
  if (S.replay) return at(end);
  Cell* task = ScrCurTask;
  if (!task) return at(end);
  if (t[TsLatch] == 0) task->waitCount = n + 1;
  int32_t step = 1;
  if (keys) {
    uint32_t held = input(MsgInHeld);
    step = (held & 0x20) ? 16 : (held & 0x10) ? 4 : 1;
  }
  task->waitCount = std::max(task->waitCount - step, 0);
  if (task->waitCount > 0) {
    t[TsLatch] = 1;
    S.flags = ResultWait;
    return at(esc);
  }
  t[TsLatch] = 0;
  return at(end);
}

void showCells(int request) {
  for (int i = 0; i < MsgHideState.count; ++i) {
    Cell* c = cellAt(MsgHideState.list[i][0]);
    if (!c) continue;
    int32_t mode = MsgHideState.list[i][1];
    if (mode == 0 || mode == 1) {
      c->shown = static_cast<uint32_t>(mode);
    } else if (request != 2 && c->showDepth > 0) {
      c->showDepth -= 1;
      c->shown = c->showStack[c->showDepth];
    }
    c->dirty = 1;
  }
}

void hideCells(int request) {
  for (int i = 0; i < MsgHideState.count; ++i) {
    Cell* c = cellAt(MsgHideState.list[i][0]);
    if (!c) continue;
    if (request != 2 && c->showDepth >= 0 && c->showDepth < 3) {
      c->showStack[c->showDepth] = c->shown;
      c->showDepth += 1;
    }
    c->shown = 0;
    c->dirty = 1;
  }
}

uint32_t pageWait(const char* esc, const char* end) {
  TextSlot& t = T();
  if (S.replay) {
    t[TsLatch] = t[TsPageWait] = 0;
    return at(end);
  }
  const bool hideAware = !(t[TsFlags] & TsFlagIgnoreHide);
  S.flags = ResultWait;
  if (hideAware && MsgHideState.count > 0) {
    int done = MSGapplyHide();
    if (done == 1) t[TsLatch] = 0;
    if (done == 2) t[TsLatch] = 1;
    if (done) return at(esc);
  }
  if (hideAware && (MsgHideState.hidden || (MsgHideState.cursorHide & 0xFF00))) {
    t[TsLatch] = 1;
    return at(esc);
  }
  if (MsgNoWaitOverride || (EngineMode & ENG_SKIP)) {
    t[TsLatch] = t[TsPageWait] = 0;
    return at(end);
  }
  const bool down = pageKeyDown();
  if (t[TsPageWait] == 0 && t[TsLatch] == 0) {
    t[TsLatch] = down ? 1 : 0;
    t[TsPageWait] = 1;
    const int sc = MSGtextScale();
    Cell* l = layerCell();
    t[TsCursorX] = (l ? l->x : 0) + t[TsPenX] / sc;
    t[TsCursorY] = (l ? l->y : 0) + t[TsPenY] / sc;
    t[TsCursorKind] = (pageAttr() >> 8) & 15;
  }
  if (t[TsLatch] == 1) {
    if (!down) t[TsLatch] = 0;
    return at(esc);
  }
  if (!down) return at(esc);
  t[TsLatch] = t[TsPageWait] = 0;
  return at(end);
}

enum EscId {
  EscChar, EscReg, EscE, EscF, EscMD, EscMDR, EscMS, EscMSR, EscM, EscMR, EscN, EscP, EscR, EscT, EscTK, EscV,
  EscVA, EscVW, EscW, EscX, EscXI, EscXP,
};
struct Escape {
  const char* name;
  EscId id;
  bool args;
};
// Longest names first, so that \MDR, \TK, \XI and the like are reachable.
const Escape Escapes[] = {
    {"MDR", EscMDR, true}, {"MSR", EscMSR, true}, {"MD", EscMD, true}, {"MS", EscMS, true}, {"MR", EscMR, true},
    {"TK", EscTK, true},   {"VA", EscVA, true},   {"VW", EscVW, true}, {"XI", EscXI, true}, {"XP", EscXP, true},
    {"M", EscM, true},     {"T", EscT, true},     {"V", EscV, true},   {"$", EscReg, true}, {"F", EscF, true},
    {"E", EscE, false},    {"N", EscN, false},    {"P", EscP, false},  {"R", EscR, false},  {"W", EscW, false},
    {"X", EscX, false},
};

bool matchNoCase(const char* p, const char* name) {
  for (; *name; ++p, ++name)
    if (SCRlower(*p) != SCRlower(*name)) return false;
  return true;
}

uint32_t sequenceError(const char* p) {
  SCRerrorBox("Message sequence error");
  return stop(p);
}

uint32_t doEscape(const char* esc) {
  TextSlot& t = T();
  const char* p = esc + 1;
  if (std::strchr("#/;\\_{}", *p) && *p) {
    drawOne(p, 1);
    layerDirty();
    return at(p + 1);
  }
  const Escape* e = nullptr;
  for (const Escape& cand : Escapes)
    if (matchNoCase(p, cand.name)) {
      e = &cand;
      break;
    }
  if (!e) return sequenceError(esc);
  p += std::strlen(e->name);
  const int sc = MSGtextScale();
  if (!e->args) {
    switch (e->id) {
      case EscE: erase(); break;
      case EscN: newline(true); break;
      case EscP: return pageWait(esc, p);
      case EscR: t[TsNoWait] = 0; break;
      case EscW: t[TsNoWait] = 1; break;
      case EscX:
        t[TsColumn] += 1;
        t[TsPenX] += (t[TsCurAdvance] + 1) / 2 * sc;
        t[TsLineStartCol] = t[TsColumn];
        t[TsLineStartX] = t[TsPenX];
        break;
      default: break;
    }
    return at(p);
  }
  ScrArgs args(p);
  if (e->id == EscF) {
    args.calc(0);
    const char* q = args.pos();
    return *q ? at(q + SCRcharLen(q)) : stop(q);
  }
  int32_t waitFrames = 0;
  switch (e->id) {
    case EscReg: escRegText(args); break;
    case EscMD: escFontGroup(args, false, true); break;
    case EscMDR: escFontGroup(args, true, true); break;
    case EscMS: escFontGroup(args, false, false); break;
    case EscMSR: escFontGroup(args, true, false); break;
    case EscM: escFont(args, false); break;
    case EscMR: escFont(args, true); break;
    case EscT:
    case EscTK: waitFrames = args.calc(0); break;
    case EscV: escPen(args, false); break;
    case EscVA: escPen(args, true); break;
    case EscVW: escMoveCell(args); break;
    case EscXI: {
      int32_t x = args.calc(0);
      args.calc(0);
      t[TsLineStartX] = (t[TsOriginX] + x) * sc;
      break;
    }
    case EscXP:
      t[TsOriginX] = args.calc(t[TsOriginX]);
      t[TsOriginY] = args.calc(t[TsOriginY]);
      break;
    default: break;
  }
  // The arguments end at the next ';'.
  const char* end = after(args.pos(), ';');
  if (!end) return stop(args.pos());
  if (e->id == EscT || e->id == EscTK) return escWait(waitFrames, e->id == EscTK, esc, end);
  return at(end);
}

uint32_t doBackslash(const char* p) {
  for (const Tag& tag : MsgTagTable) {
    if (!matchNoCase(p + 1, tag.name)) continue;
    static TagArgs g{ScrArgs(""), {}, {}};
    g.a = ScrArgs(p + 1 + std::strlen(tag.name));
    tag.fn(g);
    // After the arguments the text goes on after the next ')'.
    const char* close = after(g.a.pos(), ')');
    ScrMoreArgs = 0;
    return close ? at(close) : stop(g.a.pos());
  }
  return doEscape(p);
}

void clearInputMask(uint32_t mask) {
  for (int w = 0; w < MsgInCount; ++w)
    if (uint32_t* word = MsgHook.inputWord ? MsgHook.inputWord(w) : nullptr) *word &= ~mask;
}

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
  if ((*p == '_' && !spaceMode) || (*p == ' ' && spaceMode)) {
    t[TsColumn] += 1;
    t[TsPenX] += (t[TsCurAdvance] + 1) / 2 * MSGtextScale();
    return at(p + 1);
  }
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
  size_t n = (b == '#' || IMEisLeadByte(b)) && p[1] ? 2 : 1;
  if (!(IMEisLeadByte(b) && !p[1])) drawOne(p, n);  // a lone lead byte at the end is dropped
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

void MSGdrawNamePlate(int32_t i, int32_t c, int32_t mode, int32_t x, int32_t y, int32_t font, int32_t colour) {
  if (!CurTextSlot || i < 0 || i >= MsgCharStrings) return;
  const char* name = charString(c, 2 * (i / 2));
  const char* reading = charString(c, 2 * (i / 2) + 1);
  if (!*name) return;
  const TextSlot saved = *CurTextSlot;
  TextSlot& t = T();
  const int sc = MSGtextScale();
  const int p = mode & 1;
  if (mode & 0x10) {
    t[TsPenX] = t.profile(FpRectX, p) * sc;
    t[TsPenY] = t.profile(FpRectY, p) * sc;
    t[TsCurColour] = t[TsRubyCurColour] = t.profile(FpPlateColour, p);
    setFont(t, TsCurRow, t.profile(FpPlateFont, p));
    for (int k = 0; k < 4; ++k) t[TsCurGlyphW + k] = t.profile(FpPlateGlyphW + k, p);
    const uint32_t sh = static_cast<uint32_t>(t.profile(FpPlateShadow, p));
    const int32_t shadow[3] = {static_cast<int8_t>(sh), static_cast<int8_t>(sh >> 8), static_cast<int8_t>(sh >> 16)};
    t[TsCurShadowCol] = t[TsRubyCurShadowCol] = shadow[0];
    t[TsCurShadowFirst] = t[TsRubyCurShadowFirst] = shadow[1];
    t[TsCurShadowLast] = t[TsRubyCurShadowLast] = shadow[2];
  } else {
    t[TsPenX] += x * sc;
    t[TsPenY] += y * sc;
    t[TsCurColour] = t[TsRubyCurColour] = colour;
    setFont(t, TsCurRow, font);
    for (int k = 0; k < 4; ++k) t[TsCurGlyphW + k] = t.profile(FpPlateGlyphW + k, 0);
  }
  const bool withReading = (i & 1) && *reading;
  int32_t a = t[TsCurAdvance], b = t[TsRubyCurAdvance];
  int32_t wn = textWidth(name, a, sc), wr = withReading ? textWidth(reading, b, sc) : 0;
  int32_t nameOff = 0, readOff = 0;
  if (mode & 0x1000000) {
    // Fixed width: the wider string is spread over the face rectangle's width.
    const int32_t W = t.profile(FpRectW, p);
    const bool nameWider = wn >= wr;
    const char* s = nameWider ? name : reading;
    int32_t& adv = nameWider ? a : b;
    const int32_t B = static_cast<int32_t>(std::strlen(s));
    int32_t L = 1;
    for (size_t k = 0; s[k];) {
      L = static_cast<int32_t>(SCRcharLen(s + k));
      k += static_cast<size_t>(L);
    }
    const int32_t cand = ((((4 - L) * adv) / 2 + W) / (B - L + 4)) * 2;
    int32_t& width = nameWider ? wn : wr;
    int32_t& off = nameWider ? nameOff : readOff;
    if (cand > adv) {
      off += (cand - adv) * sc;
      adv = cand;
      width = W * sc;
    }
  }
  // The narrower string is laid over the wider one as ruby is.
  if (withReading) {
    const int32_t nb = static_cast<int32_t>(std::strlen(name)), nr = static_cast<int32_t>(std::strlen(reading));
    if (wn >= wr) {
      if (nr >= 3) b = ((wn / sc - b) * 2) / (nr - 2);
      else readOff += (wn - b * sc) / 2;
    } else {
      if (nb >= 3) a = ((wr / sc - a) * 2) / (nb - 2);
      else nameOff += (wr - a * sc) / 2;
    }
  }
  if (mode & 0x1000000) {
    const int32_t centre = (t.profile(FpRectW, p) * sc - std::max(wn, wr)) / 2;
    nameOff += centre, readOff += centre;
  }
  const int32_t x0 = t[TsPenX], y0 = t[TsPenY];
  if (withReading) {
    const int32_t plateColour = t[TsCurColour];
    int32_t group[TsGroupWords];
    std::memcpy(group, &t[TsCurRow], sizeof group);
    t[TsCurRow] = t[TsRubyRow];
    t[TsCurGlyphW] = t[TsRubyCurGlyphW];
    t[TsCurGlyphH] = t[TsRubyCurGlyphH];
    t[TsCurLineH] = t[TsRubyCurLineH];
    t[TsCurAdvance] = b;
    t[TsCurColour] = plateColour;
    t[TsPenX] = x0 + readOff;
    t[TsPenY] = y0 - rowHeight(t[TsRubyRow]) * sc;
    MSGdrawString(reading);
    std::memcpy(&t[TsCurRow], group, sizeof group);
  }
  t[TsCurAdvance] = a;
  t[TsPenX] = x0 + nameOff;
  t[TsPenY] = y0;
  MSGdrawString(name);
  *CurTextSlot = saved;
  layerDirty();
}

int MSGapplyHide() {
  MsgHideRec& h = MsgHideState;
  if (h.count <= 0) return 0;
  if (h.hidden && h.showReq) {
    showCells(h.showReq);
    h.showReq = 0;
    h.hidden = 0;
    MsgNoSmooth = MsgSmoothWords[2];
    if (MsgHook.requestRedraw) MsgHook.requestRedraw();
    return 1;
  }
  if (!h.hidden && h.hideReq) {
    hideCells(h.hideReq);
    h.hideReq = 0;
    MsgSmoothWords[2] = MsgNoSmooth;
    h.hidden = 1;
    if (MsgHook.requestRedraw) MsgHook.requestRedraw();
    return 2;
  }
  return 0;
}

int MSGlayerOf(int32_t n, MsgLayer* out) {
  Cell* c = n > 0 ? cellAt(n) : nullptr;
  if (!c || !DXGLgetSurf(static_cast<SurfId>(c->srcSurf))) return 0;
  *out = {static_cast<SurfId>(c->srcSurf), c->srcRect[0], c->srcRect[1], c->srcRect[2], c->srcRect[3],
          c->colourKey, static_cast<int32_t>(c->extEffect), nullptr};
  return 1;
}
