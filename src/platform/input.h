#pragma once
// Keyboard, mouse, wheel, joysticks and the pointer's shape, as the input module sees them.
//
// The backend collects the window's events on the main thread (the event pump hands them over) and
// keeps, per device, the state down now and the events buffered since the last read, so a press and a
// release between two reads are both seen. Keys are DirectInput scan codes (DIK numbering); mouse
// positions are in the 800x600 game area (outside it when the pointer is beside the picture). While the
// window has no focus, or the devices are not acquired, nothing is down and the reads report nothing.
#include <cstdint>

enum : int32_t {
  PLT_KEY_COUNT = 256,
  PLT_EVENT_CAP = 256,    // buffered events kept per device; older ones are dropped
  PLT_JOY_MAX = 16,
  PLT_JOY_AXIS_MAX = 65535,
  PLT_GAME_W = 800,
  PLT_GAME_H = 600,
};

// Mouse buttons as bits of PLTMouseRead::down and friends.
enum : uint32_t {
  PLT_MOUSE_LEFT = 0x01, PLT_MOUSE_RIGHT = 0x02, PLT_MOUSE_MIDDLE = 0x04,
  PLT_MOUSE_X1 = 0x08, PLT_MOUSE_X2 = 0x10,
};

struct PLTKeyEvent {
  uint8_t code;  // DIK scan code
  uint8_t down;  // 1 pressed, 0 released
};

struct PLTMouseRead {
  uint32_t down;          // buttons down now
  uint32_t pressed;       // buttons that went down since the last read
  uint32_t released;      // buttons that went up since the last read
  int32_t wheelForward;   // wheel events with a positive delta since the last read
  int32_t wheelBackward;  // ... with a negative delta
  int32_t wheelDelta;     // sum of the deltas (120 a notch)
  int32_t x, y;           // pointer in game coordinates
};

enum : uint8_t { PLT_JOY_EV_X = 0, PLT_JOY_EV_Y = 1, PLT_JOY_EV_BUTTON = 2 };

struct PLTJoyEvent {
  uint8_t kind;    // PLT_JOY_EV_*
  uint8_t index;   // button number from 0
  uint8_t down;    // buttons: 1 pressed, 0 released
  uint32_t value;  // axes: 0..65535, 32768 centred
};

struct PLTJoyRead {
  uint32_t x, y;     // 0..65535
  uint32_t buttons;  // bit i: button i + 1 down
  int32_t axes;      // number of axes
  int32_t buttonCount;
};

// Devices from start-up to shut-down; reset drops everything (tests).
void PLTinputInit();
void PLTinputShutdown();
void PLTinputReset();

// Acquire (1) or release (0) the devices. Acquiring fails (returns 0) while the window has no focus.
int PLTinputAcquire(int on);
int PLTinputAcquired();
int PLTinputFocused();

// Keyboard: the 256 down bytes (0x80 down) and the events since the last read. Returns 0, with nothing
// written, while not acquired.
int PLTkeyboardRead(uint8_t state[PLT_KEY_COUNT], PLTKeyEvent* events, int32_t cap, int32_t* count);
// Mouse: buttons, wheel and position since the last read. Returns 0 while not acquired (the position is
// still written).
int PLTmouseRead(PLTMouseRead* out);
// Moves the pointer (game coordinates). The position reported is the new one from now on, even where the
// desktop does not let programs move the pointer.
void PLTmouseWarp(int32_t x, int32_t y);

// Joysticks. The generation changes whenever a stick is attached or removed.
uint32_t PLTjoyGeneration();
// Closes every stick and opens the attached ones again, in the order the system lists them.
void PLTjoyReopen();
int32_t PLTjoyCount();
// State of stick i and its events since the last read. Returns 0 when there is no such stick.
int PLTjoyRead(int32_t stick, PLTJoyRead* state, PLTJoyEvent* events, int32_t cap, int32_t* count);

// Event entries, called by the event pump and by the headless script. Keys take DIK codes; mouse
// buttons the bits above; positions game coordinates.
void PLTinputKey(int32_t dik, int down);
void PLTinputMouseButton(uint32_t button, int down);
void PLTinputMouseMove(int32_t x, int32_t y);
void PLTinputWheel(int32_t delta);
void PLTinputFocus(int on);
void PLTinputJoyAttach(int32_t stick, int32_t axes, int32_t buttons);  // buttons < 0: detach
void PLTinputJoyAxis(int32_t stick, int32_t axis, uint32_t value);
void PLTinputJoyButton(int32_t stick, int32_t button, int down);

// Pointer shapes. Pixels are 0xAARRGGBB, rows top-down. An animated shape shows frame seq[i] for
// rate[i] sixtieths of a second, for each step i in turn, and then starts again.
struct PLTCursorFrame {
  int32_t w, h;
  int32_t hotX, hotY;
  const uint32_t* argb;
};
enum : int32_t { PLT_CURSOR_NONE = 0, PLT_CURSOR_ARROW = 1 };
// A new shape; its handle (> 1) or 0 when it cannot be made.
int32_t PLTcursorCreate(const PLTCursorFrame* frames, int32_t frameCount, const uint32_t* seq,
                        const uint32_t* rate, int32_t steps);
void PLTcursorFree(int32_t handle);
// Shows the shape (PLT_CURSOR_ARROW: the system arrow; PLT_CURSOR_NONE: no pointer at all).
void PLTcursorShow(int32_t handle);
int32_t PLTcursorShown();
// Steps the shown shape's animation; called once per frame.
void PLTcursorTick(uint32_t nowMs);
// Frame index of the shown shape (tests).
int32_t PLTcursorFrameShown();
