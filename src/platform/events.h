#pragma once
// The event pump: window, keyboard, mouse and text events, plus messages the engine posts to itself.
// Everything goes through one FIFO in arrival order; the frame loop runs only when it is empty.
#include <cstdint>

enum : uint32_t {
  PLT_EV_QUIT = 1,     // the quit message (PLTpostQuit); a = exit code
  PLT_EV_CLOSE,        // the system asks the program to end (the session ending; signals: platform/signals.h)
  PLT_EV_SYSCLOSE,     // the close box or the window manager's close command (Alt+F4 in most desktops)
  PLT_EV_ACTIVATE,     // a = 1 focus gained, 0 focus lost
  PLT_EV_PAINT,        // the window needs its picture again
  PLT_EV_MOVE,         // the window moved
  PLT_EV_MINIMIZE,
  PLT_EV_RESTORE,
  PLT_EV_KEYDOWN,      // vk, dik, mod; a = 1 for an auto-repeat
  PLT_EV_KEYUP,        // vk, dik, mod
  PLT_EV_MOUSEMOVE,    // x, y
  PLT_EV_BUTTONDOWN,   // a = button (0 left, 1 right, 2 middle, 3.. extra), x, y
  PLT_EV_BUTTONUP,     // a = button, x, y
  PLT_EV_WHEEL,        // a = movement, 120 a notch, positive away from the user
  PLT_EV_TEXT,         // text = committed CP932 text
  PLT_EV_EDIT,         // text = CP932 composition; a = caret in bytes
  PLT_EV_USER,         // posted by the engine: msg, a, b
};
enum : uint32_t { PLT_MOD_SHIFT = 1, PLT_MOD_CTRL = 2, PLT_MOD_ALT = 4 };

struct PLTEvent {
  uint32_t type;
  uint32_t msg;     // PLT_EV_USER: the message number
  int32_t a, b;     // parameters, by type
  int32_t x, y;     // mouse position on the game screen, 0..799 x 0..599
  uint16_t vk;      // key: Windows virtual-key code
  uint16_t dik;     // key: DirectInput scan code (0x80 set for extended keys)
  uint32_t mod;     // PLT_MOD_* held at the event
  char text[64];    // 0-terminated CP932
};

// The window messages the engine posts to its shell (Windows' numbers, so their order of meaning stays
// familiar); the error report below the shell asks for the close with APP_WM_CLOSE.
enum : uint32_t { APP_WM_DESTROY = 0x0002, APP_WM_CLOSE = 0x0010, APPM_MODESWITCHED = 0x500 };

// 1 when an event waits (the backend's pending events are taken in first).
int PLTpeekEvent();
// 1 when an event already waits in the engine's queue; the backend is not asked.
int PLTeventQueued();
// Takes the oldest event into e; 0 when none.
int PLTpollEvent(PLTEvent* e);
// Queues an engine message behind the events already waiting.
void PLTpostMessage(uint32_t msg, int32_t a, int32_t b);
// Queues the quit message that ends the message loop.
void PLTpostQuit(int32_t code);
// Appends an event as if the system had sent it (tests driving the headless platform); its keys, buttons,
// motion, wheel and focus also reach the input devices (platform/input.h).
void PLTpushEvent(const PLTEvent& e);
// Drops every queued event and the input state (start-up and tests).
void PLTeventsReset();

// Turns delivery of PLT_EV_TEXT / PLT_EV_EDIT on or off (the input method's attachment).
void PLTtextInput(int on);
