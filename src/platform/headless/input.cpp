// Scripted input: the entries go through the same event entries the window's pump uses.
#include <algorithm>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/input.h"

namespace {

// Holds the script in tick order while gNext indexes the first entry not yet fed. PLTinputScript
// refills and rewinds it, and PLTinputScriptAdvance walks it through feed, stopping at the first
// later tick, which is only right while it stays sorted.
std::vector<PLTScriptedInput> gScript;
size_t gNext = 0;

void feed(const PLTScriptedInput& e) {
  switch (e.kind) {
    case PLT_IN_KEY_DOWN: PLTinputKey(e.a, 1); break;
    case PLT_IN_KEY_UP: PLTinputKey(e.a, 0); break;
    case PLT_IN_BUTTON_DOWN: PLTinputMouseButton(static_cast<uint32_t>(e.a), 1); break;
    case PLT_IN_BUTTON_UP: PLTinputMouseButton(static_cast<uint32_t>(e.a), 0); break;
    case PLT_IN_MOVE: PLTinputMouseMove(e.a, e.b); break;
    case PLT_IN_WHEEL: PLTinputWheel(e.a); break;
    case PLT_IN_FOCUS: PLTinputFocus(e.a); break;
    case PLT_IN_JOY_ATTACH: PLTinputJoyAttach(e.a, 2, e.b); break;
    case PLT_IN_JOY_AXIS: PLTinputJoyAxis(e.a, e.b, static_cast<uint32_t>(e.c)); break;
    case PLT_IN_JOY_BUTTON: PLTinputJoyButton(e.a, e.b, e.c); break;
    // An unknown kind does nothing but still uses up its entry.
    default: break;
  }
}

}  // namespace

void PLTinputScript(const PLTScriptedInput* entries, int32_t count) {
  // Copies the entries, so the caller's array need not outlive the call; a negative count gives an
  // empty script.
  gScript.assign(entries, entries + std::max<int32_t>(count, 0));
  std::stable_sort(gScript.begin(), gScript.end(),
                   [](const PLTScriptedInput& l, const PLTScriptedInput& r) { return l.tick < r.tick; });
  gNext = 0;
}

// With ticks 3, 5, 5, 9, a first call with 5 feeds three entries and leaves gNext at 3; skipped
// ticks are caught up.
void PLTinputScriptAdvance(uint32_t tick) {
  while (gNext < gScript.size() && gScript[gNext].tick <= tick) feed(gScript[gNext++]);
}

int PLTinputScriptPending() { return gNext < gScript.size(); }
