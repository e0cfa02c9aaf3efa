// Cell frames, copying, work values, the hit test and the commands that steer the composition.
#include <climits>

#include "compose/compose.h"
#include "display/display.h"
#include "scene/commands.h"
#include "scene/internal.h"
#include "scene/scene.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {
enum : int32_t { CELL_COPY_VALUES = 24 };

// The cell copy field set, in its order.
void copyFields(const Cell* c, int32_t (&v)[CELL_COPY_VALUES]) {
  // CCopy unpacks these by fixed index and CCopyReg exposes them as register offsets, so a field
  // inserted in the middle shifts both.
  const int32_t f[CELL_COPY_VALUES] = {
      int32_t(c->dstSurf), int32_t(c->groupMask), int32_t(c->redrawMask), c->srcSurf, c->x, c->y, c->z,
      c->srcRect[0], c->srcRect[1], c->srcRect[2], c->srcRect[3], c->origin[0], c->origin[1], c->scale[0],
      c->scale[1], c->tone, c->alpha, int32_t(c->alphaMode), int32_t(c->toneColour), int32_t(c->colourKey),
      c->work[0], c->work[1], c->work[2], c->work[3]};
  for (int32_t i = 0; i < CELL_COPY_VALUES; ++i) v[i] = f[i];
}

void frameWait(Cell* c, int32_t n, int32_t k, int32_t wait) {
  // The count lives in the cell. With wait 3 the first call sets the frame and waits, the next two
  // leave 2 and 1 and wait again, and the fourth reaches 0 and passes without setting the frame a
  // second time.
  if (c->waitCount != 0) {
    if (--c->waitCount != 0) ScrResult |= SCR_R_WAIT;
    return;
  }
  DXGLsetSpriteCell(n, k, -1);
  // A negative wait would hold the line for about 2^32 frames: it counts as none.
  c->waitCount = wait > 0 ? wait : 0;
  if (c->waitCount) ScrResult |= SCR_R_WAIT;
}
}  // namespace

// The shared modification op codes. Division by 0 keeps the value, and so does the one quotient
// that does not fit (the smallest value over -1, whose remainder is 0).
void CELmodify(int32_t& s, int32_t v, int32_t op) {
  const uint32_t us = uint32_t(s), uv = uint32_t(v);
  switch (op) {
    case 0: s = v; break;
    case 1: s = int32_t(us | uv); break;
    case 2: s = int32_t(us & ~uv); break;
    case 3: s = int32_t(us & uv); break;
    case 4: s = int32_t(us ^ uv); break;
    case 16: s = int32_t(us + uv); break;
    case 17: s = int32_t(us - uv); break;
    case 18:
    case 34: s = int32_t(us * uv); break;
    case 19:
      if (v != 0 && !(s == INT_MIN && v == -1)) s /= v;
      break;
    case 20:
      if (v == -1) s = 0;
      else if (v != 0) s %= v;
      break;
    case 35:
      // The one division done on the unsigned copies: -8 by 2 gives 2147483644, where op 19 gives
      // -4.
      if (v != 0) s = int32_t(us / uv);
      break;
    default:
      // This turns an op such as 255 into a read: CWrk with index 2, value 10 and op 255 copies
      // work word 2 into register 10 and leaves the word alone.
      if (v >= 0) SCRsetReg(v, s);
      break;
  }
}

void SCRcomCCell(ScrArgs& a) {
  const int32_t n = a.calc(-1), k = a.calc(0), surf = a.calc(-1);
  if (SCRinReplay()) return;
  DXGLsetSpriteCell(n, k, surf);
}

void SCRcomCCellA(ScrArgs& a) {
  const int32_t n = a.calc(-1), k = a.calc(0), wait = a.calc(0);
  if (SCRinReplay()) return;
  if (Cell* c = CELcell(n)) frameWait(c, n, k, wait);
}

void SCRcomCOvl(ScrArgs& a) {
  const int32_t n = a.calc(-1), mode = a.calc(0), param = a.calc(0);
  Cell* c = CELcell(n);
  if (SCRinReplay() || !c) return;
  // Modes other than 0, 1 and 2 change nothing, and param matters only to mode 2, which records it
  // as the cell's ovlCell.
  if (mode == 0) c->ovlKind = CellKindNormal;
  else if (mode == 1) c->ovlKind = CellKindOverlay;
  else if (mode == 2) {
    c->ovlKind = CellKindCapture;
    c->ovlCell = param;
  }
}

void SCRcomCCopy(ScrArgs& a) {
  const int32_t dst = a.calc(-1), src = a.calc(-1);
  Cell* d = CELcell(dst);
  const Cell* s = CELcell(src);
  if (!d || !s) return;
  // The indexes below must follow the order in copyFields. The show flag, the clip index and the
  // extended effect are not in the set, so the destination keeps its own.
  int32_t v[CELL_COPY_VALUES];
  copyFields(s, v);
  d->dstSurf = uint32_t(v[0]);
  d->groupMask = uint32_t(v[1]);
  d->redrawMask = uint32_t(v[2]);
  d->srcSurf = v[3];
  d->x = v[4];
  d->y = v[5];
  d->z = v[6];
  for (int i = 0; i < 4; ++i) d->srcRect[i] = v[7 + i];
  d->origin[0] = v[11];
  d->origin[1] = v[12];
  d->scale[0] = v[13];
  d->scale[1] = v[14];
  d->tone = v[15];
  d->alpha = v[16];
  d->alphaMode = uint32_t(v[17]);
  d->toneColour = uint32_t(v[18]);
  d->colourKey = uint32_t(v[19]);
  for (int i = 0; i < 4; ++i) d->work[i] = v[20 + i];
}

void SCRcomCCopyReg(ScrArgs& a) {
  const int32_t var = a.calc(-1), n = a.calc(-1);
  const Cell* c = CELcell(n);
  if (!c || var < 0) return;
  int32_t v[CELL_COPY_VALUES];
  copyFields(c, v);
  // Fills 24 registers in a row: with var 100 the values go to 100 through 123, and x, the fifth,
  // lands in 104.
  for (int32_t i = 0; i < CELL_COPY_VALUES; ++i) SCRsetReg(var + i, v[i]);
}

void SCRcomCWrk(ScrArgs& a) {
  int32_t n = a.calc(-1);
  const int32_t idx = a.calc(0), value = a.calc(0), op = a.calc(0);
  if (SCRinReplay()) return;
  // A negative cell number stands for the cell of the task now running.
  if (n < 0) n = ScrCurTaskId;
  Cell* c = CELcell(n);
  if (c && idx >= 0 && idx < 4) CELmodify(c->work[idx], value, op);
}

void SCRcomCLWrk(ScrArgs& a) {
  int32_t n = a.calc(-1);
  const int32_t idx = a.calc(0), value = a.calc(0), op = a.calc(0);
  if (SCRinReplay()) return;
  if (n < 0) n = ScrCurTaskId;
  // The locals are indexed by number alone, so unlike CWrk this works even when no cell record
  // exists.
  if (n >= 0 && n < SCR_CELL_COUNT && idx >= 0 && idx < SCR_LOCAL_COUNT) CELmodify(ScrLocals[n][idx], value, op);
}

void SCRcomMChkChr(ScrArgs& a) {
  const int32_t var = a.calc(-1), n = a.calc(-1);
  if (SCRinReplay() || var < 0) return;
  // The register gets the pixel minus the colour key, so 0 means either a miss or a pixel in the
  // key colour.
  SCRsetReg(var, int32_t(CELhitTest(n)));
}

void SCRcomWrite(ScrArgs& a) {
  const int32_t dst = a.calc(0), n = a.calc(-1);
  if (SCRinReplay() || !CELcell(n)) return;
  APPrenderCell(uint32_t(dst), n, nullptr);
}

void SCRcomCAdjMsg(ScrArgs& a) {
  const int32_t n = a.calc(-1), x = a.calc(0), y = a.calc(0);
  Cell* c = CELcell(n);
  if (SCRinReplay() || !c) return;
  // Without the hook smoothing counts as on, and the source position is doubled as well as the
  // size.
  const bool doubleSize = !CELHook.noSmooth || CELHook.noSmooth() == 0;
  if (doubleSize) {
    // The distance from x doubles while x itself stays fixed: a left edge of 30 with x 10 becomes
    // 20 * 2 + 10 = 50.
    c->srcRect[0] = (c->srcRect[0] - x) * 2 + x;
    c->srcRect[1] = (c->srcRect[1] - y) * 2 + y;
  }
  c->srcRect[2] *= 2;
  c->srcRect[3] *= 2;
}

void SCRcomOvlCtrl(ScrArgs& a) {
  const int32_t flag = a.calc(0);
  // The sense is inverted: flag 0 turns merging on and any other value turns it off. The full
  // redraw makes the change reach the whole picture.
  OvlMerge = flag == 0 ? 1 : 0;
  FullRedrawReq = 1;
}

void SCRcomRedrawAll(ScrArgs&) { FullRedrawReq = 1; }

void SCRcomForceNoDraw(ScrArgs& a) { NoDrawFlag = a.calc(0); }

void SCRcomDispOff(ScrArgs&) {
  if (SCRinReplay()) return;
  for (int32_t n = 0; n < SCN_CELLS; ++n) {
    if (Cell* c = CellTable[n]) {
      c->shown = 0;
      // Marked even when the cell was already hidden. The show stack is left as it is, so a later
      // CELshowGroup with a negative show can still restore saved flags.
      c->dirty = 1;
    }
  }
  DXGLfillRect(SurfFrame, nullptr, 0);
}

void SCRcomScreenPos(ScrArgs& a) {
  const int32_t x = a.calc(0), y = a.calc(0);
  if (SCRinReplay()) return;
  ScreenOffset = {x, y};
}

void SCRcomScreenClip(ScrArgs& a) {
  for (int i = 0; i < 4; ++i) a.term();
}

void SCRcomRedrawWait(ScrArgs&) {
  if (SCRinReplay()) return;
  // Asks for another wait on each call until the composition reports its redraw done.
  if (!RedrawDone) ScrResult |= SCR_R_WAIT;
}
