// MWBTSet and MWBTUpdate: message-window buttons whose frame follows their state, pointed through a hidden
// hit-map picture whose pixel bits 2 to 7 hold the button's index + 1.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "display/surface.h"
#include "message/buttons.h"
#include "scene/scene.h"
#include "script/cell.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"

MsgWinButton MsgWinButtonState[MsgButtonCount];

void MSGresetButtons() {
  VoiceWaitWord = 0;
  std::fill(std::begin(VoiceChannels), std::end(VoiceChannels), -1);
  std::fill(std::begin(MsgWinButtonState), std::end(MsgWinButtonState), MsgWinButton{});
}

void SCRcomMWBTSet(ScrArgs& a) {
  int32_t i = a.calc(0), cell = a.calc(0), frame = a.calc(0), hit = a.calc(0);
  if (SCRinReplay() || i < 0 || i >= MsgButtonCount) return;
  MsgWinButtonState[i] = {cell, frame, hit};
}

namespace {

uint32_t reg(int32_t r) { return static_cast<uint32_t>(SCRgetReg(r)); }

// The bit of the button under the mouse among the first count, 0 none. A run of buttons sharing one hit-map
// cell is tested once; an index + 1 past the table points at nothing.
uint32_t pointedBit(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t hit = MsgWinButtonState[i].hitCell;
    if (i > 0 && hit == MsgWinButtonState[i - 1].hitCell) continue;
    const uint32_t n = (CELhitTest(hit) >> 2) & 63;
    if (n) return n <= MsgButtonCount ? 1u << (n - 1) : 0;
  }
  return 0;
}

// Shows frame k on the cell; an unchanged source rectangle and origin keep the cell's dirty flag.
void showFrame(Cell& c, int32_t cell, int32_t k) {
  int32_t before[6];
  std::memcpy(before, c.srcRect, sizeof c.srcRect);
  std::memcpy(before + 4, c.origin, sizeof c.origin);
  const uint32_t dirty = c.dirty;
  DXGLsetSpriteCell(cell, k, -1);
  if (!std::memcmp(before, c.srcRect, sizeof c.srcRect) && !std::memcmp(before + 4, c.origin, sizeof c.origin))
    c.dirty = dirty;
}

}  // namespace

void SCRcomMWBTUpdate(ScrArgs& a) {
  int32_t count = a.calc(0);
  uint32_t mask[4];
  for (uint32_t& m : mask) m = static_cast<uint32_t>(a.calc(0));
  const uint32_t flags = static_cast<uint32_t>(a.calc(0));
  if (SCRinReplay()) return;
  count = std::clamp(count, 0, int32_t(MsgButtonCount));
  SCRsetReg(MwbtRegPointedBefore, SCRgetReg(MwbtRegPointed));
  SCRsetReg(MwbtRegPointed, 0);
  const uint32_t before = reg(MwbtRegPointedBefore);
  const uint32_t active = reg(MwbtRegEnabled) & ~reg(MwbtRegRemoved);
  uint32_t pointed = pointedBit(count) & active;
  for (int32_t i = 0; i < count; ++i) {
    const MsgWinButton& btn = MsgWinButtonState[i];
    Cell* c = btn.cell >= 0 && btn.cell < SCR_CELL_COUNT ? CellTable[btn.cell] : nullptr;
    if (!c) continue;
    const uint32_t b = 1u << i;
    const int state = (reg(MwbtRegLocked) & b) ? 3 : (reg(MwbtRegPressed) & b) ? 2 : (active & b) ? 1 : 0;
    if (!(mask[state] & b)) pointed &= ~b;
    const bool on = pointed & b;
    if (on && (flags & MwbtMoveSound) && !(before & b)) SNDpcmReplay("SEcmove", 31, -1, -1, 100, 100);
    showFrame(*c, btn.cell, btn.baseFrame + 2 * state + (on ? 1 : 0));
  }
  SCRsetReg(MwbtRegPointed, static_cast<int32_t>(pointed));
}
