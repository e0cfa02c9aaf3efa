// The simple menus' poll: one frame of pointing, deciding, cancelling and key walking.
#include "menu/smenu.h"

#include "input/cursor.h"
#include "input/state.h"
#include "menu/menu_internal.h"
#include "message/buttons.h"
#include "message/textslot.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"

// The run state kept here between polls is what joins single frames into one choice: a press
// stores the selection, a later release compares against it, and finish clears both for the next
// run. Scripts fill the items beforehand, and a poll changes only their visual flags and cells.
SimpleMenuTable SimpleMenus[2];

namespace {

constexpr uint32_t kVisualLit = SMN_VIS_NORMAL | SMN_VIS_LIT;
constexpr uint32_t kDecideButtons = DIL_CANCEL_TRIGGER;  // buttons 4, 14, 15
constexpr uint32_t kDecideMouse = 1u << 4;
constexpr uint32_t kPrevKeys = (1u << 0) | (1u << 2) | (1u << 30), kNextKeys = (1u << 1) | (1u << 3) | (1u << 31);
// kPressedAway records that a press happened but hit no item. It lies beyond the 32 item numbers,
// so it cannot match a pointed item on release.
constexpr int32_t kNone = -1, kPressedAway = 255;

// Clears both bits before setting, so an item is not left marked normal and lit together.
void setVisual(uint32_t& flags, uint32_t v) { flags = (flags & ~kVisualLit) | v; }

void show(Cell& c, uint32_t on) {
  if (c.shown != on) c.dirty = 1;
  c.shown = on;
}

// Items with a parameter, all 32 of them.
template <class F>
void forItems(SimpleMenuTable& t, F f) {
  // Goes past the count given to the poll, so hiding also reaches items that this poll did not
  // test. The cell may be null, and callers check it.
  for (int32_t i = 0; i < SMN_ITEMS; ++i)
    if (t.param[i]) f(i, MNUcell(t.cell[i]), t.flags[i]);
}

void showCompanions(SimpleMenuTable& t, uint32_t on) {
  for (int32_t k = 0; k < MNUcompanionCount(t); ++k)
    if (Cell* c = MNUcell(t.companion[k])) show(*c, on);
}

void hideItems(SimpleMenuTable& t) {
  forItems(t, [](int32_t, Cell* c, uint32_t& flags) {
    if (c) show(*c, 0);
    setVisual(flags, SMN_VIS_NORMAL);
  });
}

// The message window's hide state as MENU sees it: hidden, or the cursor hidden by a script.
bool windowHidden() { return (MsgHideState.cursorHide & ~0xFF00) != 0 || MsgHideState.hidden; }

// A request acts only when it would change the state, so a show while visible or a hide while
// hidden stays pending.
void followMessageWindow(SimpleMenuTable& t) {
  MsgHideRec& h = MsgHideState;
  if (windowHidden() && h.showReq) {
    showCompanions(t, 1);
    // Items with neither flag are left alone, because point lights them according to the mouse
    // later in the poll.
    forItems(t, [](int32_t, Cell* c, uint32_t& flags) {
      if (flags & SMN_NEVER_LIT) {
        if (c) show(*c, 0);
        setVisual(flags, SMN_VIS_NORMAL);
      } else if (flags & SMN_ALWAYS_LIT) {
        if (c) show(*c, 1);
        setVisual(flags, SMN_VIS_LIT);
      }
    });
    h.showReq = 0;
    h.hidden = 0;
    MsgNoSmooth = MsgSmoothWords[2];
  } else if (!windowHidden() && h.hideReq) {
    showCompanions(t, 0);
    hideItems(t);
    h.hideReq = 0;
    // Hiding saves the smoothing setting that the show branch puts back, so the two assignments
    // must stay a pair.
    MsgSmoothWords[2] = MsgNoSmooth;
    h.hidden = 1;
  } else {
    return;
  }
  // Reached only after a change: a press made before it no longer counts, and the next run marks
  // the companions dirty again.
  t.selected = kNone;
  t.polling = 0;
}

bool inside(const Cell& c, int32_t x, int32_t y) {
  // The right and bottom edges are exclusive: x 100 with origin 10 and width 40 covers 90 to 129.
  const int32_t l = c.x - c.origin[0], top = c.y - c.origin[1];
  return x >= l && x < l + c.srcRect[2] && y >= top && y < top + c.srcRect[3];
}

// Lights the item under the mouse and puts out the others; the pointed item or kNone.
int32_t point(SimpleMenuTable& t, int32_t count, uint32_t pollFlags) {
  int32_t pointed = kNone;
  const int32_t mx = DILstate.mouseX, my = DILstate.mouseY;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t& flags = t.flags[i];
    flags = (flags & ~(SMN_VIS_LIT | SMN_VIS_POINTED | SMN_VIS_SPARE)) | SMN_VIS_NORMAL;
    Cell* c = MNUcell(t.cell[i]);
    if (!t.param[i] || !c) continue;
    if (inside(*c, mx, my)) {
      // Where items overlap, the highest index is returned, though each one under the mouse may be
      // lit.
      pointed = i;
      flags |= SMN_VIS_POINTED;
      // Such an item stays dark but still counts as pointed, so it can be chosen.
      if (flags & SMN_NEVER_LIT) continue;
      // The cell's shown state remembers the previous frame, so the sound plays on entry and not
      // on each poll.
      if (!c->shown) {
        show(*c, 1);
        if (pollFlags & SMN_P_SE_MOVE) SNDplayInterfaceSound(SND_UI_MOVE);
      }
      setVisual(flags, SMN_VIS_LIT);
    } else if (flags & SMN_ALWAYS_LIT) {
      show(*c, 1);
      setVisual(flags, SMN_VIS_LIT);
    } else if (c->shown) {
      show(*c, 0);
    }
  }
  return pointed;
}

// Tests two bits in one comparison: defined must be set and disabled clear.
bool choosable(uint32_t flags) { return (flags & (SMN_DEFINED | SMN_DISABLED)) == SMN_DEFINED; }

// Ends the run with a result.
void finish(int32_t which, SimpleMenuTable& t, int32_t reg, int32_t result) {
  SCRsetReg(reg, result);
  t.polling = 0;
  t.selected = kNone;
  if (which == SMN_SMENU) CursorState.shown = 0;
}

void cancel(int32_t which, SimpleMenuTable& t, int32_t reg, bool sound) {
  if (sound) SNDplayInterfaceSound(SND_UI_CANCEL);
  finish(which, t, reg, -1);
}

// Walks from the pointed item to the next choosable one and puts the mouse on it.
void walk(const SimpleMenuTable& t, int32_t count, int32_t pointed, int32_t step) {
  // With nothing pointed, the start is chosen so that the first step wraps: backwards from 0 to
  // count - 1, forwards from count - 1 to 0. A count of 0 skips the loop and its modulo.
  int32_t i = pointed != kNone ? pointed : (step < 0 ? 0 : count - 1);
  for (int32_t n = 0; n < count; ++n) {
    i = (i + step + count) % count;
    if (!choosable(t.flags[i])) continue;
    if (const Cell* c = MNUcell(t.cell[i])) {
      // Aims a quarter of the shorter side inwards, so an 80 by 40 item gets 10 pixels both ways.
      const int32_t m = (c->srcRect[2] < c->srcRect[3] ? c->srcRect[2] : c->srcRect[3]) / 4;
      CURsetPos(c->x + m, c->y + m);
    }
    return;
  }
}

}  // namespace

void MNUpollSimple(int32_t which, int32_t count, int32_t reg, uint32_t pollFlags) {
  SimpleMenuTable& t = SimpleMenus[which];
  const bool isMenu = which == SMN_MENU;
  if (count > SMN_ITEMS) count = SMN_ITEMS;
  if (count < 0) count = 0;
  if (!isMenu) CursorState.shown = 1;
  if (!t.polling) {
    for (int32_t k = 0; k < MNUcompanionCount(t); ++k)
      if (Cell* c = MNUcell(t.companion[k])) c->dirty = 1;
    t.polling = 1;
  }
  if (isMenu) followMessageWindow(t);
  // Asked again after followMessageWindow, which may just have changed the answer.
  const int32_t pointed = isMenu && windowHidden() ? kNone : point(t, count, pollFlags);
  if (isMenu && windowHidden()) {
    ScrResult |= SCR_R_WAIT;
    return;
  }
  const InputState& in = DILstate;
  // MENU leaves the left button to a message-window button under the mouse.
  const uint32_t decide = isMenu && RegArea[MwbtRegPointed] ? kDecideButtons & ~kDecideMouse : kDecideButtons;
  // Remembers where the press began; the release below chooses an item only if it is still on that
  // one.
  if (in.pressed & decide) t.selected = pointed != kNone ? pointed : kPressedAway;
  if (in.released & decide) {
    if (pointed != kNone && pointed == t.selected && choosable(t.flags[pointed])) {
      if (pollFlags & SMN_P_SE_OK) SNDplayInterfaceSound(SND_UI_OK);
      hideItems(t);
      finish(which, t, reg, pointed);
      return;
    }
    // MENU also needs a press seen during this run, so letting go of a button held since before
    // does not cancel it. The other menu cancels without that.
    if ((pollFlags & SMN_P_RELEASE_AWAY) && (!isMenu || t.selected != kNone)) {
      cancel(which, t, reg, pollFlags & SMN_P_SE_RELEASE);
      return;
    }
  }
  if ((in.released & DIL_CANCEL_BUTTON) && (pollFlags & SMN_P_CANCEL)) {
    cancel(which, t, reg, pollFlags & SMN_P_SE_CANCEL);
    return;
  }
  if (isMenu && (pollFlags & SMN_P_AREA)) {
    const int32_t* a = t.area;
    if (in.mouseX < a[0] || in.mouseX >= a[2] || in.mouseY < a[1] || in.mouseY >= a[3]) {
      cancel(which, t, reg, pollFlags & SMN_P_SE_AREA);
      return;
    }
  }
  // This moves the mouse only; the new item is lit and pointed by the next poll.
  if (in.repeat & kPrevKeys) walk(t, count, pointed, -1);
  else if (in.repeat & kNextKeys) walk(t, count, pointed, 1);
  if (isMenu && (pollFlags & SMN_P_NO_REPEAT)) {
    // -2 means undecided. The run stays open without a wait, so the script must poll again itself.
    SCRsetReg(reg, -2);
    return;
  }
  ScrResult |= SCR_R_WAIT;
}

void MNUresetSimple() {
  for (SimpleMenuTable& t : SimpleMenus) {
    t = SimpleMenuTable{};
    // Zero would name item 0 as already pressed.
    t.selected = kNone;
  }
}
