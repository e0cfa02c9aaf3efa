#pragma once
// Virtual buttons: the code arrays mapped through the fixed KeyMap onto 32 buttons once per logic
// frame, with held, pressed, released and two repeat rhythms, the modifier and cancel rules, the skip
// and automatic-mode keys, the mouse position the scripts see and the keyboard mouse.
#include <cstdint>

enum : int32_t {
  DIL_BUTTONS = 32, DIL_MAP_CODES = 8,
  DIL_REPEAT_DELAY = 41, DIL_REPEAT_INTERVAL = 6,
  DIL_SLOW_DELAY = 62, DIL_SLOW_INTERVAL = 20,
};

enum : uint32_t {
  DIL_MODIFIER_TRIGGER = 0xC000202C,  // buttons 2, 3, 5, 13, 30, 31
  DIL_MODIFIER_BUTTONS = 0xC000,      // buttons 14, 15
  DIL_CANCEL_TRIGGER = 0xC010,        // buttons 4, 14, 15
  DIL_CANCEL_BUTTON = 0x20,           // button 5
};

// For each button up to 8 input codes; a 0 ends the list.
extern const uint16_t KeyMap[DIL_BUTTONS][DIL_MAP_CODES];

// The five words that the suppression rules and the scripts act on, then the same as computed.
struct InputState {
  uint32_t held;  // PADALL
  uint32_t pressed, released, repeat, slowRepeat;
  uint32_t rawHeld, rawPressed, rawReleased, rawRepeat, rawSlowRepeat;
  int32_t mouseX, mouseY;
  uint32_t keyMouse;
};
extern InputState DILstate;

struct RepeatTiming {
  int32_t delay, interval;
  uint32_t lastHeld;
};
extern RepeatTiming DILrepeat, DILslowRepeat;

// What the skip and automatic-mode keys read: the message key map and hide state, register 280.
struct DILSkipKeys {
  uint32_t skipToggle, skipStop, autoToggle, autoStop;
  uint32_t enable;  // 0x04 skip toggle, 0x08 skip stop, 0x40 auto toggle, 0x80 auto stop
  int32_t free;     // page waits not held and the message window shown
  int32_t reg280;   // skip stops are off while it is non-zero
};

// What higher modules provide; a null hook leaves its step out.
struct DILHooks {
  // Message key map, hide state and register 280 for the skip keys (1 filled).
  int (*skipKeys)(DILSkipKeys* out) = nullptr;
  // The one writer of EngineMode's skip bits (value, op: 1 or, 2 clear, else assign).
  void (*updateSkipMode)(uint32_t value, int32_t op) = nullptr;
  // The shell's FullScreen flag.
  int (*fullScreen)() = nullptr;
};
extern DILHooks DILhook;

void DILupdate();
uint32_t DILbuttonsDown();
uint32_t DILbuttonsPressed();
uint32_t DILbuttonsReleased();
void DILresetRepeat();
void DILclearStateGroups(int script, int raw, int prevScript, int prevRaw);

// One step of a repeat generator for the held mask; returns the repeat word.
uint32_t DILrepeatStep(RepeatTiming& t, uint32_t held, int32_t delay, int32_t interval);
// The modifier and cancel rules on the five script-facing words.
void DILsuppress(InputState& s);
// The first skip or automatic-mode key rule that acts: 1 with the HISupdateSkipMode arguments.
int DILskipKeyRule(uint32_t mode, const DILSkipKeys& k, uint32_t held, uint32_t released, uint32_t* value,
                   int32_t* op);
// Keyboard-mouse step for the given raw held buttons and modifier keys.
int32_t DILkeyMouseStep(uint32_t rawHeld);

// Words and repeat counters back to the start-up state (the hooks stay).
void DILstateReset();
