// The inline tags of message text: \Name( arguments ) forms, read up to their closing ')'.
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
#include "sound/snd.h"

using namespace msgtext;

namespace {

// Draws a string of ruby above a base, each laid over the wider of the two.
void drawRuby(const char* base, const char* ruby) {
  // Spreads the narrower string over the wider one by changing its advance, then draws the ruby
  // first and the base second from the same start.
  TextSlot& t = T();
  const int sc = MSGtextScale();
  const int32_t adv = t[TsCurAdvance], radv = t[TsRubyCurAdvance];
  const int32_t wb = textWidth(base, adv, sc), wr = textWidth(ruby, radv, sc);
  const int32_t nb = static_cast<int32_t>(std::strlen(base)), nr = static_cast<int32_t>(std::strlen(ruby));
  int32_t baseOff = 0, baseAdv = adv, rubyOff = 0, rubyAdv = radv;
  // The byte count stands for twice the characters, so the free width is divided by the gaps
  // between them. With base width 48, ruby advance 12, scale 1 and three two-byte ruby characters,
  // the advance is (48 - 12) * 2 / (6 - 2) = 18: they start at 0, 18 and 36, and the last ends at
  // 48. One or two bytes have no gap to widen and are centred.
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
  // The drawing code works from the current group, so the ruby group's row, sizes and colours
  // stand in for it while the ruby is drawn. Words 8, 9, 12 and 13 stay those of the normal group.
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) t[TsCurRow + k] = t[TsRubyRow + k];
  t[TsCurAdvance] = rubyAdv;
  t[TsPenX] = x0 + rubyOff;
  t[TsPenY] = y0 - rowHeight(t[TsRubyRow]) * sc;
  MSGdrawString(ruby);
  // The normal group must be back before the base is drawn. This also overwrites the advance, so
  // the spread one is set afterwards.
  std::memcpy(&t[TsCurRow], saved, sizeof saved);
  t[TsCurAdvance] = baseAdv;
  t[TsPenX] = x0 + baseOff;
  t[TsPenY] = y0;
  MSGdrawString(base);
  // The pen ends after the wider string, wherever drawing left it, and the advance returns to
  // normal for the text that follows.
  t[TsPenX] = x0 + std::max(wb, wr);
  t[TsCurAdvance] = adv;
  layerDirty();
}

struct TagArgs {
  ScrArgs a;
  char s1[512], s2[512];
};

using TagFn = void (*)(TagArgs&);

// Both groups keep colour, first and last at offsets 0, 3 and 4, so one routine serves normal and
// ruby text. An omitted value takes the default, which also resets the current word to it.
void tagShadow(TagArgs& g, int deflt, int cur) {
  TextSlot& t = T();
  int32_t colour = g.a.calc(t[deflt]), first = g.a.calc(t[deflt + 3]), last = g.a.calc(t[deflt + 4]);
  t[deflt] = t[cur] = colour;
  t[deflt + 3] = t[cur + 3] = first;
  t[deflt + 4] = t[cur + 4] = last;
}

// The values are read even for a bad index, which then changes nothing. For a good index an
// omitted value keeps that palette's entry.
void tagFontCol(TagArgs& g) {
  int32_t i = g.a.calc(-1);
  int32_t c[TextPaletteCount];
  for (int k = 0; k < TextPaletteCount; ++k) c[k] = g.a.calc(i >= 0 && i < 256 ? static_cast<int32_t>(TextPalette[k][i]) : 0);
  if (i < 0 || i > 255) return;
  for (int k = 0; k < TextPaletteCount; ++k) TextPalette[k][i] = static_cast<uint32_t>(c[k]);
}

// Keeps the first character only; the zeroed buffer supplies the ending 0.
void tagRubyA(TagArgs& g) {
  g.a.str(g.s1, sizeof g.s1);
  char e[4] = {0, 0, 0, 0};
  size_t n = SCRcharLen(g.s1);
  std::memcpy(e, g.s1, n);
  std::memcpy(&T()[TsEmphasis], e, 4);
}

// Argument order differs from field order: after the profile number come fields 2 to 6, then the
// two origin fields, then 7 to 30. Omitted values are 0 up to the origin and -1 after it, which
// faceProfileStep takes as "leave alone" for colours and sizes, but not for fonts.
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
  // The number is noted only when loading succeeds, so a failed picture is tried again at the next
  // call.
  if (n != LastFace.loaded) {
    char name[32];
    std::snprintf(name, sizeof name, "face%02d.FBX", n);
    if (MsgHook.loadSurf && MsgHook.loadSurf(FaceSurf, name)) LastFace.loaded = n;
  }
  // The caller must make sure that the frames per row are above 0. With 4 per row and frames of 96
  // by 96, frame 7 lies in column 3 of row 1, at 288, 96. The cell is changed even when the result
  // is false.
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

// Changes the slot's default words, not the current group. Fonts are skipped only below -99,
// because smaller negative numbers are accepted as font values; colours and sizes are skipped when
// negative.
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

// Shows the face, then the name plate, then applies the profile's text settings. Profile 1 goes
// with a nonzero n, profile 0 with n = 0. Replay needs the text settings only.
void tagFace(TagArgs& g) {
  int32_t n = g.a.calc(0), frame = g.a.calc(0);
  if (S.replay) {
    faceProfileStep(n != 0);
    return;
  }
  TextSlot& t = T();
  const int sc = MSGtextScale();
  // Runs at most twice. If Face(12, 3) has no usable frame, the second pass tries frame 12 of
  // picture 0 with profile 0.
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
    // Leaving here skips the picture only; plate and text settings still follow. The
    // frames-per-row test also guards the divisions in showFace.
    if (!cellAt(FaceCell) || t.profile(FpPerRow, p) <= 0 || (faceMode(CurPageKind) & 0x80)) break;
    if (showFace(n, frame, p)) {
      cellAt(FaceCell)->dirty = 1;
      break;
    }
    if (n == 0) break;
    frame = n;
    n = 0;
  }
  // Taken again because the fallback may have set n to 0. The character number then sits in frame,
  // so the 12 of the example above is still found.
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

// The string after the chosen one is laid above it as ruby.
void tagNameR(TagArgs& g) {
  int32_t s = g.a.calc(0), c = g.a.calc(0);
  drawRuby(charString(c, s), charString(c, s + 1));
}

void tagNameGet(TagArgs& g) {
  int32_t s = g.a.calc(0), c = g.a.calc(0), reg = g.a.calc(-1), count = g.a.calc(0);
  // The count is cut so that the text cannot run past the last register.
  if (count < 1 || !SCRregValid(reg)) return;
  count = std::min(count, SCR_REG_COUNT - reg);
  const char* text = charString(c, s);
  SCRputRegText(reg, count, text, std::strlen(text));
}

void tagVoice(TagArgs& g) {
  int32_t slot = g.a.calc(0), c = g.a.calc(0), number = g.a.calc(0), volume = g.a.calc(0);
  // A replay plays nothing and keeps only the first voice it meets, until the taken mark is
  // cleared.
  if (S.replay) {
    if (!ReplayVoice.taken) ReplayVoice = {slot, c, number, volume, 1};
    return;
  }
  if (slot < 0 || slot > 3 || c < 0 || c >= MsgCharCount) return;
  const int32_t ch = MsgHook.voiceChannel ? MsgHook.voiceChannel(slot) : -1;
  const int32_t cell = VoiceConfig.cells[slot];
  // A voice still running in this slot is stopped before the tests below, so it ends even when no
  // new one starts.
  if (cell >= 0 && CELtaskIndex(cell) >= 0) {
    CELstopTask(cell);
    if (ch >= 0) SNDpcmStop(ch);
  }
  const MsgSettingSet& set = MsgSettings[MsgSettingSelect & 1];
  const int32_t* vw = MsgHook.voiceWaitWord ? MsgHook.voiceWaitWord() : nullptr;
  const bool voiceWait = vw && (*vw & (1 << (MsgSettingSelect & 1)));
  // No voice starts while skipping, nor in automatic mode when text speed and wait are both 0 and
  // the voice-wait bit of the current set is off.
  if ((EngineMode & ENG_SKIP) || ((EngineMode & ENG_AUTO) && set.speed == 0 && set.autoWait == 0 && !voiceWait))
    return;
  if (ch < 0) return;  // no channel for this slot
  if (MsgHook.globalFlag && !MsgHook.globalFlag(VoiceCharTable[c].numbers[0])) {
    SNDpcmStop(ch);
    return;
  }
  char name[32];
  // Character 3 with number 12 gives "03_00012".
  std::snprintf(name, sizeof name, "%02d_%05d", c, number);
  if (SNDpcmPlay(name, ch, -1, 0, volume, volume) > 0 && MsgHook.voicePlayed) MsgHook.voicePlayed();
}

void tagRead(TagArgs& g, int count) {
  for (int k = 0; k < count; ++k) g.a.calc(0);
}

// Only the current colours change; the slot's defaults stay.
void tagCol(TagArgs& g) {
  TextSlot& t = T();
  t[TsCurColour] = g.a.calc(t[TsCurColour]);
  t[TsRubyCurColour] = g.a.calc(t[TsRubyCurColour]);
}

// Bits 0 to 4 choose normal fields and bits 8 to 12 the matching ruby fields, taken in pairs: mask
// 0x0103 reads colour, ruby colour, then back colour. Bit 0x80 keeps the default word and 0x40 the
// current one; for ruby these are 0x8000 and 0x4000.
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
      // Values below -1 bring the current word back to its default; -1 itself is stored.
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
// Each name includes its '(', so "Face(" cannot match "FaceInit(" and the order of the rows does
// not matter.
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

}  // namespace

// Returns 0 without touching next when no name matches, which sends doBackslash on to the escapes.
// A tag whose ')' is missing still runs, and then the step stops. The argument record is shared by
// all calls, so a tag function must not run another tag through here.
int msgtext::runTag(const char* p, uint32_t* next) {
  for (const Tag& tag : MsgTagTable) {
    if (!matchNoCase(p + 1, tag.name)) continue;
    static TagArgs g{ScrArgs(""), {}, {}};
    g.a = ScrArgs(p + 1 + std::strlen(tag.name));
    tag.fn(g);
    // After the arguments the text goes on after the next ')'.
    const char* close = after(g.a.pos(), ')');
    ScrMoreArgs = 0;
    *next = close ? at(close) : stop(g.a.pos());
    return 1;
  }
  return 0;
}
