// Scripted input: keys, buttons, moves, wheel turns and focus changes are queued as the window's events
// (so the window procedure sees them too); joysticks go to the device entries.
#include <algorithm>
#include <vector>

#include "platform/events.h"
#include "platform/headless/input_script.h"
#include "platform/input.h"

namespace {

std::vector<PLTScriptedInput> gScript;
size_t gNext = 0;

int buttonIndex(int32_t bit) {
  for (int i = 0; i < 5; i++)
    if (bit == (1 << i)) return i;
  return 31;
}

void push(uint32_t type, int32_t a, uint16_t dik = 0) {
  PLTEvent ev{};
  ev.type = type;
  ev.a = a;
  ev.dik = dik;
  PLTmouseState(&ev.x, &ev.y);
  PLTpushEvent(ev);
}

void move(int32_t x, int32_t y) {
  PLTEvent ev{};
  ev.type = PLT_EV_MOUSEMOVE;
  ev.x = x;
  ev.y = y;
  PLTpushEvent(ev);
}

void feed(const PLTScriptedInput& e) {
  switch (e.kind) {
    case PLT_IN_KEY_DOWN: push(PLT_EV_KEYDOWN, 0, static_cast<uint16_t>(e.a)); break;
    case PLT_IN_KEY_UP: push(PLT_EV_KEYUP, 0, static_cast<uint16_t>(e.a)); break;
    case PLT_IN_BUTTON_DOWN: push(PLT_EV_BUTTONDOWN, buttonIndex(e.a)); break;
    case PLT_IN_BUTTON_UP: push(PLT_EV_BUTTONUP, buttonIndex(e.a)); break;
    case PLT_IN_MOVE: move(e.a, e.b); break;
    case PLT_IN_WHEEL: push(PLT_EV_WHEEL, e.a); break;
    case PLT_IN_FOCUS: push(PLT_EV_ACTIVATE, e.a); break;
    case PLT_IN_JOY_ATTACH: PLTinputJoyAttach(e.a, 2, e.b); break;
    case PLT_IN_JOY_AXIS: PLTinputJoyAxis(e.a, e.b, static_cast<uint32_t>(e.c)); break;
    case PLT_IN_JOY_BUTTON: PLTinputJoyButton(e.a, e.b, e.c); break;
    default: break;
  }
}

}  // namespace

void PLTinputScript(const PLTScriptedInput* entries, int32_t count) {
  gScript.assign(entries, entries + std::max<int32_t>(count, 0));
  std::stable_sort(gScript.begin(), gScript.end(),
                   [](const PLTScriptedInput& l, const PLTScriptedInput& r) { return l.tick < r.tick; });
  gNext = 0;
}

void PLTinputScriptAdvance(uint32_t tick) {
  while (gNext < gScript.size() && gScript[gNext].tick <= tick) feed(gScript[gNext++]);
}

int PLTinputScriptPending() { return gNext < gScript.size(); }
