// The per-frame update of the menu system: label calls, hide and show, hit tests, pointing and display
// states, key bindings and the item pictures.
#include <cstring>

#include "display/surface.h"
#include "input/devices.h"
#include "input/ime.h"
#include "input/state.h"
#include "menu/menu_internal.h"
#include "scene/scene.h"
#include "sound/snd.h"

namespace {

// These sizes must agree with the ones MNUeditMenu writes by. Eight names of 8 words fill words 93
// to 156, and eight labels of 16 words fill 157 to 284, the end of the header.
constexpr int32_t kLabelPairs = 8, kNameBytes = 32, kLabelBytes = 64;
// Eight rows of eight entries of four words make 256 words, which fill the item from word 111 up
// to ItemAnimEntry at 367.
constexpr int32_t kAnimEntries = 8, kAnimEntryWords = 4;
constexpr uint32_t kUpdateClearsMenu = (1u << 8) | (1u << 9) | (1u << 28);
// These bits last one frame and are worked out anew by each sweep. ITM_S_HIDDEN is left out on
// purpose of the mask's role: it must carry over until a show request.
constexpr uint32_t kUpdateClearsItem = ITM_S_DECIDED | ITM_S_CANCELLED | ITM_S_VALUE_STEPPED | (1u << 8) |
                                       (1u << 9) | (3u << 24) | ITM_S_POINTED;
constexpr uint32_t kCallIndex = 0xFu << 16;

// Gives a signed record word as unsigned, so masks and shifts up to bit 31 are well defined;
// writes go through to the record.
uint32_t& bits(int32_t& w) { return reinterpret_cast<uint32_t&>(w); }

// What each item type takes part in.
enum : uint32_t { TakesHit = 1, TakesPointing = 2, TakesGroupCopy = 4, TakesPicture = 8 };
// An unlisted type gets no steps, yet updateItem still runs its key bindings when input is on.
uint32_t typeSteps(int32_t type) {
  switch (type) {
    case 2: case 3: case 101: case 102: case 103: case 104: case 201: case 202: case 203: case 501: case 502:
      return TakesHit | TakesPointing | TakesPicture;
    case kGroupType: return TakesHit | TakesGroupCopy | TakesPicture;
    case 204: case 301: case 302: return TakesHit;
    case 401: return TakesHit | TakesPointing;
    default: return 0;
  }
}

bool takesInput(uint32_t flags, uint32_t input, uint32_t held) { return (flags & input) && !(flags & held); }

// A text field of the record, terminated within its bytes.
void fieldText(const int32_t* words, int32_t bytes, char* out) {
  // out needs room for bytes + 1, since a field filled to its last byte has no terminator of its
  // own.
  std::memcpy(out, words, size_t(bytes));
  out[bytes] = 0;
}

// Flags 0x00830000 hold the request bit and pair 3, whose name starts at word 93 + 24 = 117 and
// label at 157 + 48 = 205. An empty name or label starts nothing, but the request is used up all
// the same.
void labelCall(MenuRecord& m) {
  uint32_t& flags = bits(m.w[MenuFlags]);
  const int32_t pair = int32_t((flags & kCallIndex) >> 16);
  if (pair >= kLabelPairs) return;  // the request waits for a valid index
  char name[kNameBytes + 1], label[kLabelBytes + 1];
  fieldText(m.w + MenuScriptNames + pair * (kNameBytes / 4), kNameBytes, name);
  fieldText(m.w + MenuLabels + pair * (kLabelBytes / 4), kLabelBytes, label);
  if (name[0] && label[0]) CELstartTaskExt(m.w[MenuWindowCell], name, label, 0);  // silent when missing
  flags &= ~MNU_F_CALL;
  bits(m.w[MenuState]) &= ~kCallIndex;
}

// Calls f(cell, hidden-bit word) for the window cell, then every item's cell, that exists.
template <class F>
void forMenuCells(MenuRecord& m, F f) {
  if (Cell* c = MNUcell(m.w[MenuWindowCell])) f(*c, bits(m.w[MenuState]));
  for (int32_t i = 0; i < MNU_ITEMS; ++i) {
    int32_t* w = m.item(i);
    if (Cell* c = MNUcell(w[ItemCell])) f(*c, bits(w[ItemState]));
  }
}

// Runs hide, then hold, then show, so a frame that asks for both ends with the cells shown again.
// Both request bits are consumed here, whether or not they had an effect.
void hideShow(MenuRecord& m) {
  uint32_t& flags = bits(m.w[MenuFlags]);
  if ((flags & MNU_F_HIDE) && !(bits(m.w[MenuState]) & MNU_S_HIDDEN)) {
    forMenuCells(m, [](Cell& c, uint32_t& state) {
      // A stack of up to three values, rather than one saved value, lets a cell that is named by
      // two items, or hidden by two menus, come back after as many pops.
      if (c.showDepth >= 0 && c.showDepth < 3) c.showStack[c.showDepth++] = c.shown;
      c.shown = 0;
      // The same bit number serves as ITM_S_HIDDEN in an item's state, which is how picture learns
      // that the cell must stay out of sight.
      state |= MNU_S_HIDDEN;
    });
  }
  flags &= ~MNU_F_HIDE;
  if (bits(m.w[MenuState]) & MNU_S_HIDDEN) {
    // A cell that a script shows meanwhile comes back with that value.
    forMenuCells(m, [](Cell& c, uint32_t&) {
      if (!c.shown) return;
      if (c.showDepth > 0 && c.showDepth <= 3) c.showStack[c.showDepth - 1] = c.shown;
      c.shown = 0;
    });
  }
  if (flags & MNU_F_SHOW) {
    forMenuCells(m, [](Cell& c, uint32_t& state) {
      // An item created while its menu was hidden has no mark and pushed nothing, so popping for
      // it would take a value that belongs to another hide.
      if (!(state & MNU_S_HIDDEN)) return;
      if (c.showDepth > 0 && c.showDepth <= 3) c.shown = c.showStack[--c.showDepth];
      state &= ~MNU_S_HIDDEN;
    });
  }
  flags &= ~MNU_F_SHOW;
}

// Keeps three 8-bit channels and drops the top byte, so the result is never negative as an int32_t
// and 0 stands for no hit.
uint32_t hitOf(int32_t n) { return CELhitTest(n) & 0xFFFFFF; }

void hitTest(int32_t* w) {
  const int32_t n = w[ItemCell];
  uint32_t hit;
  if (w[ItemHitMap] > 0) {
    // Indexes the table directly, relying on updateItem having found the cell through MNUcell
    // first.
    Cell& c = *CellTable[n];
    // The cell is pointed at the hit map just for the test. Copying the whole cell back also
    // undoes whatever setting the sprite changed in it.
    const Cell saved = c;
    c.srcSurf = w[ItemHitMap];
    const bool nextFrame = w[ItemType] == 501 || (w[ItemType] == 502 && w[ItemValues] == 1);
    DXGLsetSpriteCell(n, w[ItemHitMapFrame] + (nextFrame ? 1 : 0), -1);
    c.colourKey = 0;
    hit = hitOf(n);
    c = saved;
  } else {
    hit = hitOf(n);
  }
  w[ItemHitValue] = int32_t(hit);
  if (!hit) return;
  // A hit of 0x030201 puts 1, 2 and 3 into the three hit words, each only if its flag is set.
  // Words not written keep the -1 that sweepFrameWords gave them.
  for (int k = 0; k < 3; ++k)
    if (bits(w[ItemFlags]) & (ITM_F_HIT_BLUE << k)) w[ItemHit + k] = int32_t((hit >> (8 * k)) & 0xFF);
}

// Gives 0 unless both the menu and the reference item have display on and the display-0 bit off.
// DISPLAY3 wins over DISPLAY2 when both are set.
uint32_t displayState(uint32_t menuFlags, uint32_t refFlags) {
  const uint32_t on = MNU_F_DISPLAY | MNU_F_DISPLAY0;
  if ((menuFlags & on) != MNU_F_DISPLAY || (refFlags & (ITM_F_DISPLAY | ITM_F_DISPLAY0)) != ITM_F_DISPLAY) return 0;
  if (refFlags & ITM_F_DISPLAY3) return 3;
  return refFlags & ITM_F_DISPLAY2 ? 2 : 1;
}

void pointing(MenuRecord& m, int32_t item, uint32_t oldState, uint32_t steps) {
  int32_t* w = m.item(item);
  int32_t* ref = m.item(MNUreference(m, item));
  uint32_t& state = bits(w[ItemState]);
  // Items are updated in rising order, so a reference to a lower-numbered item reads this frame's
  // hit, while one to a higher-numbered item reads the previous frame's.
  if (ref[ItemHitValue] > 0) {
    state |= ITM_S_POINTED;
    // oldState was taken before the sweep cleared the pointed bit, so the sound plays on the frame
    // pointing begins and not while it lasts.
    if ((steps & TakesPointing) && !(oldState & ITM_S_POINTED) && (bits(ref[ItemFlags]) & ITM_F_SE_MOVE))
      SNDplayInterfaceSound(SND_UI_MOVE);
  }
  if (steps & TakesGroupCopy) {
    // The group item mirrors the pointed member; the last pointed one wins.
    for (int32_t i = 0; i < MNU_ITEMS; ++i) {
      const int32_t* o = m.item(i);
      if (i == item || o[ItemType] == kGroupType || (uint32_t(o[ItemFlags]) & ITM_F_REF)) continue;
      if (!(uint32_t(o[ItemState]) & ITM_S_POINTED)) continue;
      // Eight words from 76 stop just before ItemState at 84, so the group item takes over the
      // member's keys and values but keeps its own state.
      std::memcpy(w + ItemGroup, o + ItemGroup, 8 * sizeof(int32_t));
      std::memcpy(w + ItemHit, o + ItemHit, 4 * sizeof(int32_t));
    }
  }
  // ORing is enough because the sweep has already cleared bits 24 and 25.
  state |= displayState(uint32_t(m.w[MenuFlags]), uint32_t(ref[ItemFlags])) << 24;
}

// The input masks chosen by bits 24-28 of a binding word, ORed.
uint32_t bindingInput(uint32_t binding) {
  const InputState& s = DILstate;
  const uint32_t words[5] = {s.pressed, s.held, s.repeat, s.slowRepeat, s.released};
  uint32_t in = 0;
  // Bits 24 to 28 select pressed, held, repeat, slow repeat and released in that order, so
  // 0x03000000 reacts to a press and to holding.
  for (int k = 0; k < 5; ++k)
    if (binding & (1u << (24 + k))) in |= words[k];
  return in;
}

bool mouseButtonDown() {
  for (int32_t code : {DIL_MOUSE_LEFT, DIL_MOUSE_RIGHT, DIL_MOUSE_MIDDLE, DIL_MOUSE_X1, DIL_MOUSE_X2})
    if (DILkeys.current[code] & 0x80) return true;
  return false;
}

void keyBindings(int32_t menu, int32_t item, uint32_t& menuActed) {
  MenuRecord& m = MenuSystem[menu];
  int32_t* w = m.item(item);
  uint32_t itemActed = 0;
  // The parameters of a binding run on into the following words, up to the end of the menu.
  const int32_t end = MNU_RECORD_WORDS;
  for (int32_t j = 0; j < MNU_BINDINGS; ++j) {
    int32_t* b = w + ItemBindings + 4 * j;
    // Binding j answers input bit j, so the slot a binding sits in decides its key or button.
    const uint32_t word = uint32_t(b[0]), bit = 1u << j;
    if (!(bindingInput(word) & bit)) continue;
    if ((word & (1u << 16)) && !(uint32_t(w[ItemState]) & ITM_S_POINTED)) continue;
    // menuActed lives through the sweep of one menu, so lower-numbered items go first: bit 20
    // yields to an earlier action on the same input, bit 21 to one on any input.
    if ((word & (1u << 20)) && (menuActed & bit)) continue;
    if ((word & (1u << 21)) && menuActed) continue;
    if ((word & (1u << 22)) && (itemActed & bit)) continue;
    if ((word & (1u << 23)) && itemActed) continue;
    // While the input method is open, bindings are held back unless a mouse button is down.
    if (IMEgetOpenStatus() && !mouseButtonDown()) continue;
    int32_t c = 0;
    // Up to two actions, low byte first; a zero low byte ends the loop even when the second byte
    // is set. Both share c, so if the first takes two parameters the second starts reading at
    // b[3].
    for (int shift = 0; shift < 16; shift += 8) {
      const int32_t action = int32_t((word >> shift) & 0xFF);
      if (!action) break;
      const int32_t at = int32_t(b - m.w) + 1 + c, avail = end - at;
      if (MNUdoItemAction(menu, item, action, avail > 0 ? m.w + at : nullptr, avail > 0 ? avail : 0, &c)) {
        menuActed |= bit;
        itemActed |= bit;
      }
    }
  }
}

void setShown(Cell& c, uint32_t shown) {
  if (c.shown != shown) c.dirty = 1;
  c.shown = shown;
}

void picture(MenuRecord& m, int32_t item) {
  int32_t* w = m.item(item);
  const int32_t* ref = m.item(MNUreference(m, item));
  const uint32_t refState = uint32_t(ref[ItemState]);
  // Display state 0 to 3 and the pointed bit choose one of eight rows: state 2 while pointed gives
  // row 5, so the first entry is number 40, at word 111 + 160 = 271.
  const int32_t row = int32_t(((refState >> 24) & 3) * 2 + ((refState & ITM_S_POINTED) ? 1 : 0)) * kAnimEntries;
  const auto entry = [&](int32_t k) { return w + ItemAnim + (row + k) * kAnimEntryWords; };
  int32_t k;
  if (!(bits(w[ItemFlags]) & ITM_F_FOLLOW)) {
    k = w[ItemAnimEntry];
    // Entry word 0 is the frame, word 2 the duration and word 3 the jump. An index outside the
    // row, or an entry without duration, starts again at entry 0.
    if (k < 0 || k >= kAnimEntries || entry(k)[2] == 0) k = w[ItemAnimEntry] = 0;
    w[ItemAnimTimer] = int32_t(uint32_t(w[ItemAnimTimer]) + 1);
    if (w[ItemAnimTimer] == entry(k)[2]) {
      w[ItemAnimTimer] = 0;
      // The jump is relative to the next entry: 0 goes on, -1 stays on the same entry, and -3 at
      // entry 2 returns to entry 0. Leaving the row hides the cell until the next update restarts
      // it.
      k = w[ItemAnimEntry] = k + entry(k)[3] + 1;
    }
  } else {
    // A following item takes just the entry number from its reference; the frame still comes from
    // its own table.
    k = ref[ItemAnimEntry];
  }
  // An entry past the row's end shows nothing rather than reading another row.
  const int32_t frame = k >= 0 && k < kAnimEntries ? entry(k)[0] : -1;
  const int32_t n = w[ItemCell];
  Cell& c = *CellTable[n];
  // Without the hidden test this step would show again a cell that hideShow has put away.
  if (w[ItemSurf] <= 0 || frame < 0 || (refState & ITM_S_HIDDEN)) {
    setShown(c, 0);
    return;
  }
  c.srcSurf = w[ItemSurf];
  DXGLsetSpriteCell(n, frame, -1);
  setShown(c, 1);
}

// The words every sweep writes, whatever the item is: its state through its previous hit. True when one
// of them changed.
bool sweepFrameWords(int32_t* w) {
  constexpr int32_t kWords = ItemPrevHit + 4 - ItemState;
  int32_t before[kWords];
  std::memcpy(before, w + ItemState, sizeof before);
  bits(w[ItemState]) &= ~kUpdateClearsItem;
  // The last hit must be moved to the previous-hit words before the next line resets it. In a menu
  // that is not made, a stored hit therefore takes two sweeps to fade out, and the third changes
  // nothing and lets the menu rest.
  std::memcpy(w + ItemPrevHit, w + ItemHit, 4 * sizeof(int32_t));
  w[ItemHit] = w[ItemHit + 1] = w[ItemHit + 2] = -1;
  w[ItemHitValue] = 0;
  return std::memcmp(before, w + ItemState, sizeof before) != 0;
}

// True when the item's words changed or may have (an item of a made menu reads input and cells).
bool updateItem(int32_t menu, int32_t item, uint32_t& menuActed) {
  MenuRecord& m = MenuSystem[menu];
  int32_t* w = m.item(item);
  const uint32_t oldState = uint32_t(w[ItemState]);
  const bool changed = sweepFrameWords(w);
  const uint32_t menuFlags = uint32_t(m.w[MenuFlags]), flags = uint32_t(w[ItemFlags]);
  if (!(menuFlags & MNU_F_CREATED)) return changed;
  // This check guards the direct CellTable lookups in hitTest and picture.
  if (!(flags & ITM_F_CREATED) || !MNUcell(w[ItemCell])) return true;
  const uint32_t steps = typeSteps(w[ItemType]);
  const bool input = takesInput(menuFlags, MNU_F_INPUT, MNU_F_HELD) && takesInput(flags, ITM_F_INPUT, ITM_F_HELD);
  if (input && (steps & TakesHit)) hitTest(w);
  // Pointing needs the hit value from the step before, and the bindings and the picture both read
  // the pointed bit it sets, so the order matters.
  if (steps & (TakesPointing | TakesGroupCopy)) pointing(m, item, oldState, steps);
  if (input) keyBindings(menu, item, menuActed);
  if (steps & TakesPicture) picture(m, item);
  return true;
}

}  // namespace

uint8_t MnuAtRest[MNU_MENUS];

void MNUtickMenus() {
  for (int32_t menu = 0; menu < MNU_MENUS; ++menu) {
    if (MnuAtRest[menu]) continue;
    MenuRecord& m = MenuSystem[menu];
    const uint32_t oldState = uint32_t(m.w[MenuState]);
    bits(m.w[MenuState]) &= ~kUpdateClearsMenu;
    const bool made = uint32_t(m.w[MenuFlags]) & MNU_F_CREATED;
    if (made) {
      if (uint32_t(m.w[MenuFlags]) & MNU_F_CALL) labelCall(m);
      hideShow(m);
    }
    // A made menu starts as changed and so never rests, since its input and cells can change
    // without a write to its record.
    bool changed = made || uint32_t(m.w[MenuState]) != oldState;
    uint32_t menuActed = 0;
    // The compound OR calls updateItem for every item; a short-circuiting || would stop the sweep
    // at the first change.
    for (int32_t item = 0; item < MNU_ITEMS; ++item) changed |= updateItem(menu, item, menuActed);
    MnuAtRest[menu] = !changed;
  }
}
