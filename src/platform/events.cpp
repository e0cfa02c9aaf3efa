// The event FIFO and the input state that the backends feed.
#include "platform/events.h"

#include <cstring>
#include <deque>

#include "platform/input.h"
#include "platform/internal.h"

namespace {

constexpr int kInputRing = 256;

struct EventState {
  std::deque<PLTEvent> queue;
  PLTEvent ring[kInputRing];
  int ringHead = 0, ringCount = 0;
  uint8_t keys[256] = {};
  uint32_t buttons = 0;
  int32_t mouseX = 0, mouseY = 0;
  int textOn = 0;
};
EventState g_ev;

bool IsInput(uint32_t type) { return type == PLT_EV_ACTIVATE || (type >= PLT_EV_KEYDOWN && type <= PLT_EV_EDIT); }

void TrackInput(const PLTEvent& e) {
  switch (e.type) {
    case PLT_EV_KEYDOWN: g_ev.keys[e.dik & 0xFF] = 0x80; break;
    case PLT_EV_KEYUP: g_ev.keys[e.dik & 0xFF] = 0; break;
    case PLT_EV_BUTTONDOWN: g_ev.buttons |= 1u << (e.a & 31); break;
    case PLT_EV_BUTTONUP: g_ev.buttons &= ~(1u << (e.a & 31)); break;
    case PLT_EV_ACTIVATE: PLTinputFocus(e.a); return;  // held keys stop counting without the focus
    default: break;
  }
  if (e.type >= PLT_EV_MOUSEMOVE && e.type <= PLT_EV_BUTTONUP) {
    g_ev.mouseX = e.x;
    g_ev.mouseY = e.y;
  }
  // A full ring drops its oldest event: the devices' own buffers overflow the same way.
  g_ev.ring[(g_ev.ringHead + g_ev.ringCount) % kInputRing] = e;
  if (g_ev.ringCount < kInputRing)
    ++g_ev.ringCount;
  else
    g_ev.ringHead = (g_ev.ringHead + 1) % kInputRing;
}

}  // namespace

void PLTpushEvent(const PLTEvent& e) {
  if ((e.type == PLT_EV_TEXT || e.type == PLT_EV_EDIT) && !g_ev.textOn) return;
  if (IsInput(e.type)) TrackInput(e);
  g_ev.queue.push_back(e);
}

int PLTpeekEvent() {
  PLTwindowOps().pump();
  return !g_ev.queue.empty();
}

int PLTpollEvent(PLTEvent* e) {
  if (!PLTpeekEvent()) return 0;
  *e = g_ev.queue.front();
  g_ev.queue.pop_front();
  return 1;
}

void PLTpostMessage(uint32_t msg, int32_t a, int32_t b) {
  PLTEvent e{};
  e.type = PLT_EV_USER;
  e.msg = msg;
  e.a = a;
  e.b = b;
  g_ev.queue.push_back(e);
}

void PLTpostQuit(int32_t code) {
  PLTEvent e{};
  e.type = PLT_EV_QUIT;
  e.a = code;
  g_ev.queue.push_back(e);
}

void PLTeventsReset() {
  const int textOn = g_ev.textOn;
  g_ev = EventState{};
  g_ev.textOn = textOn;
}

int PLTinputRead(PLTEvent* out, int max) {
  int n = 0;
  for (; n < max && g_ev.ringCount > 0; ++n) {
    out[n] = g_ev.ring[g_ev.ringHead];
    g_ev.ringHead = (g_ev.ringHead + 1) % kInputRing;
    --g_ev.ringCount;
  }
  return n;
}

const uint8_t* PLTkeyState() { return g_ev.keys; }

uint32_t PLTmouseState(int32_t* x, int32_t* y) {
  if (x) *x = g_ev.mouseX;
  if (y) *y = g_ev.mouseY;
  return g_ev.buttons;
}

void PLTtextInput(int on) {
  g_ev.textOn = on != 0;
  PLTwindowOps().textInput(on);
}
