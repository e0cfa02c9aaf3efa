#pragma once
// Scripted input for headless runs: keys, mouse moves, clicks, wheel turns, focus changes and joystick
// moves, each at a given tick. The runner advances the script once per logic frame, before the input
// update of that frame.
#include <cstdint>

enum : uint8_t {
  PLT_IN_KEY_DOWN, PLT_IN_KEY_UP,        // a = DIK code
  PLT_IN_BUTTON_DOWN, PLT_IN_BUTTON_UP,  // a = PLT_MOUSE_* bit
  PLT_IN_MOVE,                           // a, b = game coordinates
  PLT_IN_WHEEL,                          // a = delta (120 a notch, positive forward)
  PLT_IN_FOCUS,                          // a = 1 gained, 0 lost
  PLT_IN_JOY_ATTACH,                     // a = stick, b = buttons (negative: unplugged); 2 axes
  PLT_IN_JOY_AXIS,                       // a = stick, b = axis, c = value 0..65535
  PLT_IN_JOY_BUTTON,                     // a = stick, b = button from 0, c = 1 down / 0 up
};

struct PLTScriptedInput {
  uint32_t tick;
  uint8_t kind;
  int32_t a, b, c;
};

// Replaces the script (entries in any order; equal ticks keep their order) and restarts it.
void PLTinputScript(const PLTScriptedInput* entries, int32_t count);
// Feeds every entry whose tick is at most tick and that was not fed yet.
void PLTinputScriptAdvance(uint32_t tick);
// 1 while entries are left.
int PLTinputScriptPending();
