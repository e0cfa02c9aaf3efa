// Cell commands: creation, tasks, placement and attributes.
#include <cstring>

#include "scene/commands.h"
#include "scene/internal.h"
#include "scene/scene.h"
#include "script/cache.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {
// Handles the script commands that create, free, animate and change cells. A handler first reads
// all its arguments and then tests SCRinReplay, so a replayed command consumes its arguments but
// changes no cell. Many setters share readCell, which returns null when nothing may be done, and
// then set the cell's dirty flag, several of them only when a value really differs. Commands that
// hold or end the calling task do so by setting bits in ScrResult.
enum : size_t { NAME_CAP = 260 };
// An argument with this value leaves its field alone in setSrcC, so INT32_MIN itself cannot be
// stored that way.
constexpr int32_t Keep = int32_t(0x80000000u);

// Cell task ids are cell numbers, so when this holds ScrCurTaskId is a valid index into CellTable.
bool runningCellTask() { return ScrCurTaskId >= 0 && ScrCurTaskId < SCN_CELLS; }

// Must see the cell's current shown flag. Moving a hidden cell sets no dirty flag; SCRcomCShow
// sets it when the flag later changes.
void markIfShown(Cell* c) {
  if (c->shown) c->dirty = 1;
}

// Sets a field and reports whether it changed.
bool setField(int32_t& field, int32_t v) {
  if (field == v) return false;
  field = v;
  return true;
}

// An n out of range or a failed allocation creates nothing and reports nothing. The alpha of 256
// is the value SCRcomCAlphaM also stores for an unblended cell.
void makeCell(int32_t n, int32_t surf, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y,
              int32_t z) {
  if (n < 0 || n >= SCN_CELLS) return;
  Cell* c = CELalloc(n);
  if (!c) return;
  c->srcSurf = surf;
  c->srcRect[0] = sx;
  c->srcRect[1] = sy;
  c->srcRect[2] = w;
  c->srcRect[3] = h;
  c->x = x;
  c->y = y;
  c->z = z;
  c->alpha = 256;
}

// A width of 0 keeps both width and height, whatever h is: (16, 0, 0, 32) moves the corner to 16,0
// and leaves the size.
bool setSrc(Cell* c, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  bool changed = setField(c->srcRect[0], sx);
  // The |= form runs setField whatever the earlier result was; a short-circuiting || would skip
  // later fields after the first change.
  changed |= setField(c->srcRect[1], sy);
  if (w != 0) {
    changed |= setField(c->srcRect[2], w);
    changed |= setField(c->srcRect[3], h);
  }
  return changed;
}

// Unlike setSrc, a zero here is stored as a real value, even for the width; Keep alone skips a
// field.
bool setSrcC(Cell* c, const int32_t (&v)[6]) {
  int32_t* fields[6] = {&c->srcRect[0], &c->srcRect[1], &c->srcRect[2], &c->srcRect[3], &c->origin[0], &c->origin[1]};
  bool changed = false;
  for (int i = 0; i < 6; ++i)
    if (v[i] != Keep) changed |= setField(*fields[i], v[i]);
  return changed;
}

// The frame wait of CSrcA and CSrcAC: the line holds the task for wait frames after the change.
template <typename Set>
void frameWait(Cell* c, int32_t wait, Set set) {
  // A negative wait cancels a running count and leaves the source rectangle as it is.
  if (wait < 0) {
    c->waitCount = 0;
    return;
  }
  // With wait 2 the first call applies the change, stores 2 and holds; the second counts to 1 and
  // holds; the third reaches 0 and lets the task go on. Calls that find a count do not apply the
  // change again. A wait of 0 applies it without holding.
  if (c->waitCount != 0) {
    if (--c->waitCount > 0) ScrResult |= SCR_R_WAIT;
    return;
  }
  if (set()) c->dirty = 1;
  if (wait > 0) {
    c->waitCount = wait;
    ScrResult |= SCR_R_WAIT;
  }
}

// Reads the cell number and n more integer arguments; the cell when the command may act on it.
template <size_t N>
Cell* readCell(ScrArgs& a, int32_t (&v)[N]) {
  // The array length at the call decides how many arguments are read, so it must match the
  // command's argument list exactly.
  const int32_t n = a.calc(-1);
  for (int32_t& x : v) x = a.calc(0);
  return SCRinReplay() ? nullptr : CELcell(n);
}
}  // namespace

void SCRcomCInit(ScrArgs&) {
  if (SCRinReplay()) return;
  for (int32_t n = 0; n < SCN_CELLS; ++n) CELfree(n);
  CellTaskCount = 0;
}

void SCRcomCChk(ScrArgs& a) {
  // Declarators run from left to right, so the register number is read before the cell number.
  const int32_t var = a.calc(-1), n = a.calc(-1);
  if (SCRinReplay() || var < 0) return;
  // A negative cell number asks for the running task's own id; otherwise the register gets n back,
  // or -1 when no such cell exists.
  if (n < 0) SCRsetReg(var, ScrCurTaskId);
  else SCRsetReg(var, CELcell(n) ? n : -1);
}

void SCRcomCAChk(ScrArgs& a) {
  const int32_t var = a.calc(-1), n = a.calc(-1);
  if (SCRinReplay() || var < 0) return;
  SCRsetReg(var, CELcell(n) && CELtaskIndex(n) >= 0 ? 1 : 0);
}

void SCRcomCMake(ScrArgs& a) {
  int32_t v[8];
  for (int32_t& x : v) x = a.calc(0);
  if (SCRinReplay()) return;
  makeCell(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], 0);
}

void SCRcomCMakeZ(ScrArgs& a) {
  int32_t v[9];
  for (int32_t& x : v) x = a.calc(0);
  if (SCRinReplay()) return;
  makeCell(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void SCRcomCErase(ScrArgs& a) {
  const int32_t n = a.calc(-1);
  if (SCRinReplay() || n >= SCN_CELLS) return;
  // Worked out before the frees, because it asks whether the running task's cell still exists. A
  // negative n means every cell and so includes that one.
  const bool own = runningCellTask() && (n < 0 || n == ScrCurTaskId) && CellTable[ScrCurTaskId];
  if (n < 0) {
    for (int32_t i = 0; i < SCN_CELLS; ++i) CELfree(i);
  } else {
    CELfree(n);
  }
  // The task whose own cell was just freed must not go on running.
  if (own) ScrResult |= SCR_R_ENDED;
}

void SCRcomCAnime(ScrArgs& a) {
  const int32_t n = a.calc(-1);
  char label[256];
  a.str(label, sizeof label);
  if (SCRinReplay() || !CELcell(n)) return;
  uint32_t target = 0;
  // The label is looked up in the current script slot; when it is not found, the cell's task is
  // left as it was.
  if (SCRfindLabel(label, &target, 1)) CELstartTask(n, SCRslotBaseName(ScrCurSlot), target);
}

void SCRcomCExtAnime(ScrArgs& a) {
  const int32_t n = a.calc(-1);
  char script[NAME_CAP], label[256];
  a.str(script, sizeof script);
  a.str(label, sizeof label);
  if (SCRinReplay() || !CELcell(n)) return;
  CELstartTaskExt(n, script, label, 0);
}

void SCRcomCAStop(ScrArgs& a) {
  const int32_t n = a.calc(-1), mode = a.calc(0);
  if (SCRinReplay()) return;
  if (n == -1 || (n >= 0 && n < SCN_CELLS)) CELstopTask(n);
  // Mode 1 also ends the calling cell task when n is negative or names it; other modes let the
  // caller run on.
  if (mode == 1 && runningCellTask() && (n < 0 || n == ScrCurTaskId)) ScrResult |= SCR_R_ENDED;
}

void SCRcomChangeZ(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v)) c->z = v[0];
}

void SCRcomCUpdate(ScrArgs& a) {
  const int32_t n = a.calc(-1);
  if (SCRinReplay()) return;
  if (Cell* c = CELcell(n)) c->dirty = 1;
}

void SCRcomCShow(ScrArgs& a) {
  int32_t v[1];
  // The flag is compared and stored as a whole number, so going from 1 to 2 counts as a change.
  if (Cell* c = readCell(a, v); c && c->shown != uint32_t(v[0])) {
    c->shown = uint32_t(v[0]);
    c->dirty = 1;
  }
}

void SCRcomCShowGroup(ScrArgs& a) {
  const int32_t mode = a.calc(0), mask = a.calc(0), show = a.calc(0), push = a.calc(0);
  if (SCRinReplay()) return;
  CELshowGroup(mode, uint32_t(mask), show, push);
}

void SCRcomCPos(ScrArgs& a) {
  int32_t v[2];
  if (Cell* c = readCell(a, v); c && (c->x != v[0] || c->y != v[1])) {
    markIfShown(c);
    c->x = v[0];
    c->y = v[1];
  }
}

void SCRcomCPosZ(ScrArgs& a) {
  int32_t v[3];
  if (Cell* c = readCell(a, v); c && (c->x != v[0] || c->y != v[1] || c->z != v[2])) {
    markIfShown(c);
    c->x = v[0];
    c->y = v[1];
    c->z = v[2];
  }
}

void SCRcomCMove(ScrArgs& a) {
  int32_t v[2];
  if (Cell* c = readCell(a, v); c && (v[0] || v[1])) {
    markIfShown(c);
    c->x += v[0];
    c->y += v[1];
  }
}

void SCRcomCDrawSurf(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v); c && c->dstSurf != uint32_t(v[0])) {
    c->dstSurf = uint32_t(v[0]);
    c->dirty = 1;
  }
}

void SCRcomCSurf(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v); c && setField(c->srcSurf, v[0])) c->dirty = 1;
}

void SCRcomCGroup(ScrArgs& a) {
  int32_t v[2];
  if (Cell* c = readCell(a, v)) {
    c->groupMask = uint32_t(v[0]);
    c->redrawMask = uint32_t(v[1]);
  }
}

void SCRcomCSrc(ScrArgs& a) {
  int32_t v[4];
  if (Cell* c = readCell(a, v); c && setSrc(c, v[0], v[1], v[2], v[3])) c->dirty = 1;
}

void SCRcomCSrcC(ScrArgs& a) {
  int32_t v[6];
  if (Cell* c = readCell(a, v); c && setSrcC(c, v)) c->dirty = 1;
}

void SCRcomCSrcA(ScrArgs& a) {
  int32_t v[5];
  // The wait comes first in the argument list, and the lambda runs only on a call that finds no
  // count pending.
  if (Cell* c = readCell(a, v)) frameWait(c, v[0], [&] { return setSrc(c, v[1], v[2], v[3], v[4]); });
}

void SCRcomCSrcAC(ScrArgs& a) {
  int32_t v[7];
  if (Cell* c = readCell(a, v))
    frameWait(c, v[0], [&] { return setSrcC(c, {v[1], v[2], v[3], v[4], v[5], v[6]}); });
}

void SCRcomCReduct(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v)) {
    c->scale[0] = c->scale[1] = v[0];
    c->dirty = 1;
  }
}

void SCRcomCReductXY(ScrArgs& a) {
  int32_t v[2];
  if (Cell* c = readCell(a, v)) {
    c->scale[0] = v[0];
    c->scale[1] = v[1];
    c->dirty = 1;
  }
}

void SCRcomCTone(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v)) {
    // Values up to 255 are used as they are with colour 0. Higher ones switch to white and run
    // backwards: 256 gives 255, 300 gives 211 and 511 gives 0.
    const bool white = v[0] > 255;
    c->tone = white ? 511 - v[0] : v[0];
    c->toneColour = white ? 0xFFFFFFu : 0u;
    c->dirty = 1;
  }
}

void SCRcomCToneC(ScrArgs& a) {
  int32_t v[2];
  if (Cell* c = readCell(a, v)) {
    c->toneColour = uint32_t(v[0]);
    c->tone = v[1];
    c->dirty = 1;
  }
}

void SCRcomCAlpha(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v)) {
    c->alpha = v[0];
    c->alphaMode = 1;
    c->dirty = 1;
  }
}

void SCRcomCAlphaM(ScrArgs& a) {
  int32_t v[2];
  if (Cell* c = readCell(a, v)) {
    // Modes 1 to 3 keep the given alpha; another mode drops it. So (128, 2) stores alpha 128 in
    // mode 2, while (128, 5) stores 256 in mode 0.
    const bool blended = v[1] >= 1 && v[1] <= 3;
    c->alpha = blended ? v[0] : 256;
    c->alphaMode = blended ? uint32_t(v[1]) : 0u;
    c->dirty = 1;
  }
}

void SCRcomCCKey(ScrArgs& a) {
  int32_t v[1];
  if (Cell* c = readCell(a, v)) c->colourKey = uint32_t(v[0]);
}

void SCRcomCClip(ScrArgs& a) {
  const int32_t n = a.calc(-1);
  int32_t r[4];
  for (int32_t& x : r) x = a.calc(0);
  if (SCRinReplay() || !CELcell(n)) return;
  CELsetClip(n, DXGLRect{r[0], r[1], r[2], r[3]});
}

// The argument is read so that the script stays in step; nothing else happens.
void SCRcomCRedraw(ScrArgs& a) { a.calc(0); }
