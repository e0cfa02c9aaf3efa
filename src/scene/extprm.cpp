// Effect parameter slots and the effect commands CExtDraw and CExtPrm.
#include "scene/extprm.h"

#include <climits>

#include "scene/commands.h"
#include "scene/internal.h"
#include "script/interp.h"
#include "script/regs.h"

ExtPrmSlotRec ExtPrmSlot[EXT_PRM_SLOTS];

namespace {
constexpr int32_t ReadOp = 255;

bool handleValid(uint32_t handle) { return handle > 0 && handle < uint32_t(EXT_PRM_SLOTS); }

// The slot op codes. Division by 0 keeps the value, and so does the one quotient that does not fit
// (the smallest value over -1, whose remainder is 0). Unknown ops only read.
int32_t apply(int32_t s, int32_t v, int32_t op) {
  // Adding, subtracting and multiplying on the unsigned copies makes overflow wrap instead of
  // being undefined: INT_MAX plus 1 under op 16 gives INT_MIN.
  const uint32_t us = uint32_t(s), uv = uint32_t(v);
  switch (op) {
    case 0: return v;
    case 1: return int32_t(us | uv);
    case 2: return int32_t(us & ~uv);
    case 3: return int32_t(us & uv);
    case 4: return int32_t(us ^ uv);
    case 16: return int32_t(us + uv);
    case 17: return int32_t(us - uv);
    case 18:
    case 34: return int32_t(us * uv);
    case 19:
    // Both ops divide with sign here, while op 35 of CELmodify divides unsigned: -8 by 2 gives -4
    // here and 2147483644 there.
    case 35: return v == 0 || (s == INT_MIN && v == -1) ? s : s / v;
    case 20: return v == 0 ? s : v == -1 ? 0 : s % v;
    default: return s;
  }
}
}  // namespace

uint32_t CELallocExtPrm(uint32_t cell) {
  for (uint32_t h = 1; h < uint32_t(EXT_PRM_SLOTS); ++h)
    if (ExtPrmSlot[h].owner == cell) return h;
  for (uint32_t h = 1; h < uint32_t(EXT_PRM_SLOTS); ++h)
    if (ExtPrmSlot[h].owner == 0) {
      // Only the owner is written, so the new owner starts with whatever parameters the slot last
      // held.
      ExtPrmSlot[h].owner = cell;
      return h;
    }
  return 0;
}

int CELfreeExtPrm(uint32_t handle) {
  if (handleValid(handle)) ExtPrmSlot[handle].owner = 0;
  return 0;
}

void CELpurgeExtPrm() {
  for (uint32_t h = 1; h < uint32_t(EXT_PRM_SLOTS); ++h) {
    const uint32_t owner = ExtPrmSlot[h].owner;
    if (owner != 0 && !CELcell(int32_t(owner))) ExtPrmSlot[h].owner = 0;
  }
}

int32_t CELopExtPrm(uint32_t handle, int32_t index, int32_t value, int32_t op) {
  if (!handleValid(handle) || index < 0 || index >= EXT_PRM_COUNT) return 0;
  int32_t& p = ExtPrmSlot[handle].prm[index];
  p = apply(p, value, op);
  return p;
}

const int32_t* CELextParams(uint32_t handle) {
  // Unlike handleValid this lets handle 0 through, so a cell without a slot still gets an array
  // instead of null.
  return handle < uint32_t(EXT_PRM_SLOTS) ? ExtPrmSlot[handle].prm : nullptr;
}

void CELresetExtPrm() {
  for (ExtPrmSlotRec& s : ExtPrmSlot) s = {};
}

void SCRcomCExtDraw(ScrArgs& a) {
  const int32_t n = a.calc(-1), effect = a.calc(0);
  if (SCRinReplay()) return;
  Cell* c = CELcell(n);
  if (effect == -1) {
    // Ending the effect of a cell that does not exist becomes a sweep of the slots left behind by
    // deleted cells.
    if (!c) {
      CELpurgeExtPrm();
      return;
    }
    CELfreeExtPrm(c->extSlot);
    c->extSlot = 0;
    c->extEffect = 0;
  } else {
    if (!c) return;
    c->extSlot = CELallocExtPrm(uint32_t(n));
    // Stored one higher so that 0 can mean no effect: effect 0 is kept as 1.
    c->extEffect = uint32_t(effect) + 1;
  }
  c->dirty = 1;
}

void SCRcomCExtPrm(ScrArgs& a) {
  const int32_t n = a.calc(-1), index = a.calc(0), value = a.calc(0), op = a.calc(0);
  if (SCRinReplay()) return;
  Cell* c = CELcell(n);
  if (!c) return;
  // For a read, value is the number of the register that receives the parameter. The op falls to
  // the default case of apply, so the slot is unchanged and the cell needs no redraw.
  if (op == ReadOp) {
    SCRsetReg(value, CELopExtPrm(c->extSlot, index, 0, ReadOp));
    return;
  }
  CELopExtPrm(c->extSlot, index, value, op);
  c->dirty = 1;
}
