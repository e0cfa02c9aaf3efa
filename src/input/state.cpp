// Virtual buttons and key repeat, once per logic frame.
#include "input/state.h"

#include <algorithm>
#include <cstring>

#include "input/cursor.h"
#include "input/devices.h"
#include "platform/clock.h"
#include "script/interp.h"

// Turns the code arrays in DILkeys into 32-bit button masks and derives from them what the scripts
// read. DILupdate drives it in a fixed order: poll, map codes through KeyMap, step both repeat
// generators, copy the raw words, suppress conflicting buttons, apply the skip keys, then settle
// the mouse position. Later steps read the DILstate fields that earlier ones wrote, so the order
// matters. One code may feed several buttons; 28, for example, sets buttons 4, 8 and 27.
const uint16_t KeyMap[DIL_BUTTONS][DIL_MAP_CODES] = {
    {203, 75, 272},                 // 0 left
    {205, 77, 273},                 // 1 right
    {200, 72, 274},                 // 2 up
    {208, 80, 275},                 // 3 down
    {28, 156, 57, 276, 257, 44},    // 4 decide
    {1, 82, 277, 258, 45},          // 5 cancel
    {1, 284},                       // 6
    {1, 284},                       // 7
    {28, 156, 57, 276, 257, 44},    // 8 as 4
    {1, 82, 277, 258, 45},          // 9 as 5
    {263, 211, 278, 46},            // 10
    {210, 279, 181, 30},            // 11
    {207, 55, 280, 31},             // 12
    {261, 199, 281, 74, 32},        // 13
    {262, 209, 282, 17},            // 14
    {260, 201, 78, 283, 18},        // 15
    {257},                          // 16 left mouse
    {258},                          // 17 right mouse
    {}, {}, {}, {}, {}, {},         // 18 to 23
    {211},                          // 24 Delete
    {14},                           // 25 Backspace
    {15, 283},                      // 26 Tab
    {28, 156},                      // 27 Return
    {1},                            // 28 Escape
    {},                             // 29
    {320, 211, 278, 46},            // 30 wheel forward
    {321},                          // 31 wheel backward
};

InputState DILstate;
RepeatTiming DILrepeat, DILslowRepeat;
DILHooks DILhook;

namespace {

enum : uint8_t {
  DIK_LSHIFT = 0x2A, DIK_RSHIFT = 0x36, DIK_LCONTROL = 0x1D, DIK_RCONTROL = 0x9D, DIK_Q = 0x10, DIK_W = 0x11,
};

// Most frames hold no code at all: a pass over the words spares the walk of the button map.
static_assert(DIL_CODE_COUNT % 8 == 0, "the code arrays are read in whole words");
bool anyCode(const uint8_t* codes) {
  uint64_t any = 0;
  for (int32_t i = 0; i < DIL_CODE_COUNT; i += 8) {
    uint64_t word;
    // memcpy lets a byte array be read as 64-bit words without alignment or aliasing trouble.
    std::memcpy(&word, codes + i, sizeof word);
    any |= word;
  }
  return any != 0;
}

uint32_t buttonsIn(const uint8_t* codes) {
  if (!anyCode(codes)) return 0;
  uint32_t mask = 0;
  // A row that uses all its entries has no closing 0, so the index bound ends it. One set code is
  // enough for a button, hence the break.
  for (int32_t b = 0; b < DIL_BUTTONS; b++)
    for (int32_t i = 0; i < DIL_MAP_CODES && KeyMap[b][i]; i++)
      if (codes[KeyMap[b][i]]) {
        mask |= 1u << b;
        break;
      }
  return mask;
}

bool down(uint8_t code) { return DILkeys.current[code] != 0; }

// Runs on the suppressed words, so a button that DILsuppress removed can neither start nor stop a
// mode here.
void skipKeys() {
  if (!DILhook.skipKeys || !DILhook.updateSkipMode) return;
  DILSkipKeys k{};
  if (!DILhook.skipKeys(&k)) return;
  uint32_t value = 0;
  int32_t op = 0;
  if (DILskipKeyRule(EngineMode, k, DILstate.held, DILstate.released, &value, &op))
    DILhook.updateSkipMode(value, op);
}

void keyboardMouse() {
  // The step comes from rawHeld because suppression may already have taken buttons 14 and 15 out
  // of held. Movement follows the repeat word, so a held direction moves once, pauses, then goes
  // on at the repeat rhythm.
  int32_t step = DILkeyMouseStep(DILstate.rawHeld);
  int32_t x = DILstate.mouseX, y = DILstate.mouseY;
  uint32_t r = DILstate.repeat;
  // The keyboard mouse stays on the game area, which is the whole screen here.
  if (r & 0x1) x = std::max(x - step, 0);
  if (r & 0x4) y = std::max(y - step, 0);
  if (r & 0x2) x = std::min(x + step, 799);
  if (r & 0x8) y = std::min(y + step, 599);
  // The scripts see the new position from the next frame's poll on.
  if (x != DILstate.mouseX || y != DILstate.mouseY) DILsetMousePos(x, y);
}

}  // namespace

uint32_t DILbuttonsDown() { return buttonsIn(DILkeys.current); }
uint32_t DILbuttonsPressed() { return buttonsIn(DILkeys.pressed); }
uint32_t DILbuttonsReleased() { return buttonsIn(DILkeys.released); }

void DILresetRepeat() {
  DILrepeat = {DIL_REPEAT_DELAY, DIL_REPEAT_INTERVAL, 0};
  DILslowRepeat = {DIL_SLOW_DELAY, DIL_SLOW_INTERVAL, 0};
}

// The RepeatTiming counters are left alone, so a button held across a clear does not count as a
// fresh press afterwards.
void DILclearStateGroups(int script, int raw, int, int) {
  if (script) DILstate.held = DILstate.pressed = DILstate.released = DILstate.repeat = DILstate.slowRepeat = 0;
  if (raw)
    DILstate.rawHeld = DILstate.rawPressed = DILstate.rawReleased = DILstate.rawRepeat = DILstate.rawSlowRepeat =
        0;
}

uint32_t DILrepeatStep(RepeatTiming& t, uint32_t held, int32_t delay, int32_t interval) {
  uint32_t repeat = 0;
  t.delay--;
  // Any change of the mask restarts the delay and reports the whole new mask, even on a partial
  // release: going from 0x5 to 0x4 returns 0x4 at once.
  if (held != t.lastHeld) {
    repeat = held;
    t.delay = delay;
  } else if (t.delay < 1) {
    // The interval count carries over from the last hold, so the first repeat may come early.
    if (--t.interval < 1) {
      repeat = held;
      t.interval = interval;
    }
    // Undoes this frame's decrement, so the delay stays expired and the interval alone sets the
    // pace. With 41 and 6, the first repeat comes 41 to 46 frames after the change, then one every
    // 6.
    t.delay++;
  }
  t.lastHeld = held;
  return repeat;
}

void DILsuppress(InputState& s) {
  uint32_t* w[5] = {&s.held, &s.pressed, &s.released, &s.repeat, &s.slowRepeat};
  auto any = [&](uint32_t mask) { return std::any_of(w, w + 5, [&](uint32_t* v) { return (*v & mask) != 0; }); };
  auto remove = [&](uint32_t mask) { std::for_each(w, w + 5, [&](uint32_t* v) { *v &= ~mask; }); };
  // A trigger in any one of the five words clears the target buttons from all five. The order
  // matters: 0x8020 in held loses 0x8000 here and keeps 0x20, whereas the cancel rule run first
  // would drop 0x20 instead.
  if (any(DIL_MODIFIER_TRIGGER)) remove(DIL_MODIFIER_BUTTONS);
  if (any(DIL_CANCEL_TRIGGER)) remove(DIL_CANCEL_BUTTON);
}

int DILskipKeyRule(uint32_t mode, const DILSkipKeys& k, uint32_t held, uint32_t released, uint32_t* value,
                   int32_t* op) {
  auto has = [&](uint32_t bit) { return (mode & bit) != 0; };
  bool skipToggleOn = has(0x1000000) && !has(0x10000000) && (k.enable & 0x04) && k.free;
  bool autoToggleOn = has(0x2000000) && !has(0x20000000) && (k.enable & 0x40) && k.free;
  uint32_t touched = held | released;
  // Stop rules act on held or released buttons, toggle rules on release only. A touched toggle
  // button blocks this stop while its toggle is enabled, even if it is also in skipStop.
  if (has(0x10000) && !has(0x100000) && (k.enable & 0x08) && k.reg280 == 0 && (touched & k.skipStop) &&
      !(skipToggleOn && (touched & k.skipToggle)) && !(autoToggleOn && has(0x20000) && (touched & k.autoToggle))) {
    *value = 0x100000, *op = 1;
    return 1;
  }
  if (skipToggleOn && !has(0x10000) && (released & k.skipToggle)) {
    // Op 0 assigns the whole word, so the other mode bits must be carried along: 0x1020200 becomes
    // 0x1010000.
    if (has(0x200))
      *value = (mode & ~0x20200u) | 0x10000, *op = 0;
    else
      *value = 0x10000, *op = 1;
    return 1;
  }
  if (has(0x20000) && !has(0x200000) && (k.enable & 0x80) && (touched & k.autoStop)) {
    *value = 0x200000, *op = 1;
    return 1;
  }
  if (autoToggleOn && !has(0x20000) && (released & k.autoToggle)) {
    if (has(0x100))
      *value = 0x10100, *op = 2;
    else
      *value = 0x20000, *op = 1;
    return 1;
  }
  return 0;
}

int32_t DILkeyMouseStep(uint32_t rawHeld) {
  // Tested first, so the large step wins when both kinds of modifier are down.
  if ((rawHeld & 0x8000) || down(DIK_LCONTROL) || down(DIK_RCONTROL) || down(DIK_W)) return 36;
  if ((rawHeld & 0x4000) || down(DIK_LSHIFT) || down(DIK_RSHIFT) || down(DIK_Q)) return 4;
  return 12;
}

void DILupdate() {
  DILbeginFrame();
  DILpoll();
  DILMouseRecord mouse{};
  DILreadMouse(&mouse);
  InputState& s = DILstate;
  s.pressed = DILbuttonsPressed();
  s.released = DILbuttonsReleased();
  // A button that shows up in pressed but is already up again still counts as held for this frame,
  // so a short tap is not lost.
  s.held = DILbuttonsDown() | s.pressed;
  s.repeat = DILrepeatStep(DILrepeat, s.held, DIL_REPEAT_DELAY, DIL_REPEAT_INTERVAL);
  s.slowRepeat = DILrepeatStep(DILslowRepeat, s.held, DIL_SLOW_DELAY, DIL_SLOW_INTERVAL);
  // Must come before DILsuppress, which edits only the five script-facing words.
  s.rawHeld = s.held, s.rawPressed = s.pressed, s.rawReleased = s.released;
  s.rawRepeat = s.repeat, s.rawSlowRepeat = s.slowRepeat;
  DILsuppress(s);
  skipKeys();
  s.mouseX = DILisFullScreen() ? mouse.screenX : mouse.clientX;
  s.mouseY = DILisFullScreen() ? mouse.screenY : mouse.clientY;
  if (s.keyMouse) keyboardMouse();
  // Comes last, so the skip keys and the keyboard mouse have already acted on this frame's buttons
  // when a position outside 800 by 600 blanks them.
  if (s.mouseX < 0 || s.mouseX > 799 || s.mouseY < 0 || s.mouseY > 599) DILclearStateGroups(1, 1, 0, 0);
  CURanimate(PLTtimeMs());
}

void DILstateReset() {
  DILstate = InputState{};
  DILresetRepeat();
}
