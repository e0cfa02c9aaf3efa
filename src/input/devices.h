#pragma once
// The input devices: keyboard, mouse and two joysticks turned, once per logic frame, into four state
// arrays indexed by one code space (InputCode).
#include <cstdint>

enum : int32_t {
  DIL_CODE_COUNT = 336,
  DIL_MOUSE_LEFT = 257, DIL_MOUSE_RIGHT = 258, DIL_MOUSE_MIDDLE = 260, DIL_MOUSE_X1 = 261,
  DIL_MOUSE_X2 = 262,
  DIL_JOY1 = 272, DIL_JOY2 = 288,  // left, right, up, down, then buttons 1 to 10
  DIL_WHEEL_FORWARD = 320, DIL_WHEEL_BACKWARD = 321,
  DIL_JOY_THRESH_LOW = 16384, DIL_JOY_THRESH_HIGH = 49152,
};

// A byte is 0x80 when set.
struct KeyStateArrays {
  uint8_t current[DIL_CODE_COUNT];
  uint8_t previous[DIL_CODE_COUNT];
  uint8_t pressed[DIL_CODE_COUNT];
  uint8_t released[DIL_CODE_COUNT];
};
extern KeyStateArrays DILkeys;

// Device use (keyboard, mouse, joystick): with a switch off that device is read through its plain state,
// as a polled fallback.
enum : int32_t { DIL_SW_KEYBOARD, DIL_SW_MOUSE, DIL_SW_JOYSTICK };
extern int32_t InputSwitches[3];

struct DILMouseRecord {
  uint32_t buttons;  // bits 0 left, 1 right, 2 middle, 3 and 4 the extra buttons
  int32_t clientX, clientY;
  int32_t screenX, screenY;
};

struct DILClipRect {
  int32_t x, y, w, h;
  uint32_t enabled;
};
extern DILClipRect MouseClip;

// Stick thresholds {x low, x high, y low, y high}.
struct DILJoyThresholds {
  uint32_t xLow, xHigh, yLow, yHigh;
};
extern DILJoyThresholds DILjoyThresh[2];

// window: the main window the devices serve (the platform knows it already).
int DILinit(void* window);
void DILshutdown();
int DILrecreate(void* window);
void DILacquire(int on);
void DILbeginFrame();
void DILpoll();
void DILreadMouse(DILMouseRecord* out);
void DILsetMousePos(int32_t x, int32_t y);
// rect {x, y, w, h} or null to keep the stored one.
void DILsetClip(const int32_t* rect, uint32_t enabled);
// Full screen, through the shell's hook (DILhook.fullScreen); the clip rectangle acts only there.
int DILisFullScreen();
// Every device table and the input words back to the start-up state (engine restart, tests).
void DILreset();
