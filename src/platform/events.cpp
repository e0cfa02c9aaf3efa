// The event FIFO and the input state that the backends feed.
#include "platform/events.h"

#include <deque>

#include "platform/input.h"
#include "platform/internal.h"

namespace {

struct EventState {
  std::deque<PLTEvent> queue;
  int textOn = 0;
};
EventState g_ev;

// What the system would have told the input devices about the event.
void FeedDevices(const PLTEvent& e) {
  switch (e.type) {
    case PLT_EV_KEYDOWN:
    case PLT_EV_KEYUP: PLTinputKey(e.dik, e.type == PLT_EV_KEYDOWN); break;
    case PLT_EV_BUTTONDOWN:
    case PLT_EV_BUTTONUP:
      PLTinputMouseMove(e.x, e.y);
      // The mask keeps the shift within 32 bits; button 2 becomes bit value 4.
      PLTinputMouseButton(1u << (e.a & 31), e.type == PLT_EV_BUTTONDOWN);
      break;
    case PLT_EV_MOUSEMOVE: PLTinputMouseMove(e.x, e.y); break;
    case PLT_EV_WHEEL: PLTinputWheel(e.a); break;
    case PLT_EV_ACTIVATE: PLTinputFocus(e.a); break;
    default: break;
  }
}

}  // namespace

// Text and composition events are dropped on arrival while text input is off; those queued earlier
// stay.
void PLTqueueEvent(const PLTEvent& e) {
  if ((e.type == PLT_EV_TEXT || e.type == PLT_EV_EDIT) && !g_ev.textOn) return;
  g_ev.queue.push_back(e);
}

// Devices change at arrival, not when the event is polled, so their state can run ahead of the
// queue.
void PLTpushEvent(const PLTEvent& e) {
  FeedDevices(e);
  PLTqueueEvent(e);
}

int PLTpeekEvent() {
  PLTwindowOps().pump();
  return PLTeventQueued();
}

int PLTeventQueued() { return !g_ev.queue.empty(); }

int PLTpollEvent(PLTEvent* e) {
  // Each poll pumps the backend first, so newly pumped events land behind those already waiting.
  if (!PLTpeekEvent()) return 0;
  *e = g_ev.queue.front();
  g_ev.queue.pop_front();
  return 1;
}

// Goes straight to the queue, so an engine message never touches the input devices.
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
  // The text switch survives the reset; otherwise text events would be dropped until the next
  // PLTtextInput(1).
  const int textOn = g_ev.textOn;
  g_ev = EventState{};
  g_ev.textOn = textOn;
}

void PLTtextInput(int on) {
  g_ev.textOn = on != 0;
  PLTwindowOps().textInput(on);
}
