// The escapes of message text: newlines, erasing, pens and fonts, waits and the page wait, and the
// message-window hide steps the page wait shares with MsgHideUpd.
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

using namespace msgtext;

namespace {

// Draws character c's plate from the face-conversion row at the pen, then shifts the text by the row.
bool drawRowPlate(const FaceConvRec& row, int32_t c) {
  // Without a string nothing is drawn and the state stays as it was, so a later erase or newline
  // can try again. An odd plateString tests the even index below it, 5 the one at 4.
  if (!*charString(c, 2 * (row.plateString / 2))) return false;
  MSGdrawNamePlate(row.plateString, c, 0, row.plateX, row.plateY, T()[TsCurRow], row.plateColour);
  PlateOffsets = {row.shiftX, row.shiftY};
  // Marks the plate as drawn; while the bit is set both due tests say no, so it isn't drawn twice.
  PageFaceState |= 0x40;
  return true;
}

int32_t plateCharacter() { return LastFace.n != 0 ? LastFace.n : LastFace.frame; }

// Due when PageFaceState has bit 0x20 and no plate is drawn yet. Live text needs mode bit 0x10000
// without 0x800000. A replay needs 0x1000000 without the top bit, or 0x8000 clear, so a replay
// mode of 0 draws the plate here but not in plateDueAtNewline.
bool plateDueAtErase() {
  if (!(PageFaceState & 0x20) || (PageFaceState & 0x40)) return false;
  if (!S.replay) return (faceMode(CurPageKind) & 0x10000) && !(faceMode(CurPageKind) & 0x800000);
  const uint32_t m = static_cast<uint32_t>(faceMode(replayKind()));
  return ((m & 0x1000000) && !(m & 0x80000000u)) || !(m & 0x8000);
}

// The same preconditions, with mode bit 0x20000 for live text. A replay needs 0x2000000 without
// the top bit, or 0x200 with 0x8000 clear.
bool plateDueAtNewline() {
  if (!(PageFaceState & 0x20) || (PageFaceState & 0x40)) return false;
  if (!S.replay) return (faceMode(CurPageKind) & 0x20000) && !(faceMode(CurPageKind) & 0x800000);
  const uint32_t m = static_cast<uint32_t>(faceMode(replayKind()));
  return ((m & 0x2000000) && !(m & 0x80000000u)) || ((m & 0x200) && !(m & 0x8000));
}

void erase() {
  TextSlot& t = T();
  // Set before the scale is read, because MSGtextScale depends on it and the positions below are
  // multiplied by the result.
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
        // Four strips around the rectangle, whose pixels stay. For an area of 400 by 100 and a
        // rectangle from (10, 10) to (90, 90) the side strips cover columns 0 to 10 and 90 to 400
        // of rows 10 to 90.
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
  // Copies seven consecutive slot words, so the default and current groups must keep the same
  // order in the slot.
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
  // The plate comes last because it is drawn at the reset pen with the reset font. Drawing it
  // changes PlateOffsets, so the pen and line start are worked out again.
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
  // Back to the line start, not the origin, so an indent set by \X or \XI carries over to the
  // following lines.
  t[TsColumn] = t[TsLineStartCol];
  t[TsPenX] = t[TsLineStartX];
  t[TsLine] += 1;
  t[TsPenY] += t[TsCurLineH] * sc;
  if (plate && plateDueAtNewline()) {
    const int32_t lineX = t[TsPenX], lineY = t[TsPenY];
    // The plate starts at the origin, without the line's indent; if none is drawn the indented
    // position is put back.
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

// \MD, \MS and their ruby forms: colour, font and four sizes into the defaults and/or the current group.
void escFontGroup(ScrArgs& a, bool ruby, bool defaults) {
  TextSlot& t = T();
  const int cur = ruby ? TsRubyRow : TsCurRow;
  // Arguments are read in text order, colour, font, four sizes, with the current values as
  // fallbacks. The slot keeps a group as row, four sizes, colour, hence cur + 1 to cur + 4 and cur
  // + 5.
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
  // A smaller font moves the pen down so that glyph bottoms line up: from 24 to 16 at scale 2 that
  // is 16 pixels. A larger one leaves the pen.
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
  // Takes the origin offset of profile 0 out again: an origin of 120 with an offset of 100 and x =
  // 8 gives 28, before plate offset and scale. The line start is not changed, so the next newline
  // returns to it.
  if (fromNoFace) ox -= t.profile(FpOriginX, 0), oy -= t.profile(FpOriginY, 0);
  t[TsPenX] = (ox + PlateOffsets.x + x) * sc;
  t[TsPenY] = (oy + PlateOffsets.y + y) * sc;
  collapseEmptyExtents();
}

void escMoveCell(ScrArgs& a) {
  int32_t n = a.calc(-1);
  Cell* c = cellAt(n);
  // The arguments are read even without a cell, since doEscape looks for the ';' from where
  // reading ended.
  int32_t x = a.calc(c ? c->x : 0), y = a.calc(c ? c->y : 0), z = a.calc(c ? c->z : 0);
  if (!c) return;
  const int32_t dx = x - c->x, dy = y - c->y, dz = z - c->z;
  c->x = x, c->y = y, c->z = z;
  c->dirty = 1;
  // The text layer follows by the same distance; without the test for the same cell it would move
  // twice.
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
  // The first call loads n + 1 and takes a step off at once: with n = 2 the count is 2, 1, 0 after
  // successive calls, which waits twice, and n = 0 passes straight on. TsLatch marks the wait as
  // begun; a waiting call returns the escape's own position so that it is read again.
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
      // List modes 0 and 1 force the state; other modes take back what hideCells pushed. Request 2
      // leaves the stack alone, as it does there.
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
    // The stack takes three states; beyond that a cell is still hidden but its state isn't saved.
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
  // Set ahead of the exits below, so the call that finishes the wait reports it as well.
  S.flags = ResultWait;
  // Hiding is handled before skipping, so a hidden window holds the page even in skip mode.
  // TsLatch 1 means the key has to be released before a press counts.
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
  // First call of a wait: a key already down sets the latch and has to come up first. The cursor
  // goes to the layer cell's place plus the unscaled pen.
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
uint32_t sequenceError(const char* p) {
  SCRerrorBox("Message sequence error");
  return stop(p);
}

}  // namespace

uint32_t msgtext::doEscape(const char* esc) {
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
        // Moves on by one half-width column and makes that the start of the following lines: an
        // advance of 25 at scale 2 gives 26 pixels.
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
    // The value is read and dropped. The character after it is skipped, whatever it is; no ';' is
    // looked for.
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
      // Sets where the next lines start and leaves the pen alone; the second argument is read and
      // dropped.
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
  // By now the escape has taken effect, apart from a wait, which needs end to know where to go on.
  if (!end) return stop(args.pos());
  if (e->id == EscT || e->id == EscTK) return escWait(waitFrames, e->id == EscTK, esc, end);
  return at(end);
}

// Carries out at most one request a call and returns 1 after showing, 2 after hiding, 0 if nothing
// was due. A show request counts while hidden and a hide request while shown; otherwise it stays
// pending. Hiding stores the smoothing setting in MsgSmoothWords[2] and showing puts it back.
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
