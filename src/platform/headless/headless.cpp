// The headless doubles: a window that only records, a manual clock, recorded message boxes.
#include "platform/headless.h"

#include <cstring>

#include "platform/events.h"
#include "platform/internal.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/window.h"

namespace {

struct Headless {
  uint32_t now = 0;
  std::vector<PLTHeadlessBox> boxes;
  int answer = 0;
  int presents = 0;
  std::vector<uint8_t> frame;
  PLTHeadlessWindow window{};
  int refuseWindow = 0;
  bool focused = false;
  std::vector<PLTEvent> desktop;  // what the desktop sends at the next pump
};
Headless g_hl;

// A fixed stand-in for the desktop: 1920x1080 with a 40-pixel panel at the bottom, borders of a usual frame.
constexpr int32_t kBorder = 4, kCaption = 28;

void* Open(const char* title) {
  if (g_hl.refuseWindow) return nullptr;
  g_hl.window = PLTHeadlessWindow{};
  g_hl.window.open = 1;
  g_hl.window.title = title;
  return &g_hl.window;
}
void Close() { g_hl.window.open = g_hl.window.shown = 0; }
void SetTitle(const char* title) { g_hl.window.title = title; }
void Later(uint32_t type, int32_t a) {
  PLTEvent e{};
  e.type = type;
  e.a = a;
  g_hl.desktop.push_back(e);
}
// As SDL reports an X desktop (recorded under Xvfb with openbox and without a window manager): hiding the
// focused window takes its focus away, and showing it gives the focus back and asks for a repaint. Both
// arrive after the engine's own messages already posted, focus out first. (The two pointer motions SDL
// reports in between are left out: they would move the tests' mouse.)
void Show(int show) {
  if (!show && g_hl.window.shown && g_hl.focused) {
    Later(PLT_EV_ACTIVATE, 0);
    g_hl.focused = false;
  }
  if (show && !g_hl.window.shown) {
    Later(PLT_EV_ACTIVATE, 1);
    Later(PLT_EV_PAINT, 0);
    g_hl.focused = true;
  }
  g_hl.window.shown = show != 0;
}
void GetPos(int32_t* x, int32_t* y) {
  *x = g_hl.window.x;
  *y = g_hl.window.y;
}
void SetPos(int32_t x, int32_t y) {
  g_hl.window.x = x;
  g_hl.window.y = y;
}
void Borders(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
  *l = *r = *b = kBorder;
  *t = kCaption;
}
void WorkArea(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  *x = 0;
  *y = 0;
  *w = 1920;
  *h = 1040;
}
int SetFullScreen(int on) {
  g_hl.window.fullScreen = on != 0;
  return 1;
}
int Present(const uint8_t* pixels, int32_t pitch) {
  if (!g_hl.window.open) return 0;
  if (!pixels) return !g_hl.frame.empty();
  constexpr size_t kRow = PLT_FRAME_W * 4;
  g_hl.frame.resize(kRow * PLT_FRAME_H);
  for (int32_t y = 0; y < PLT_FRAME_H; ++y) std::memcpy(&g_hl.frame[kRow * y], pixels + static_cast<size_t>(pitch) * y, kRow);
  ++g_hl.presents;
  return 1;
}
void Pump() {
  std::vector<PLTEvent> sent;
  sent.swap(g_hl.desktop);
  for (const PLTEvent& e : sent) PLTpushEvent(e);
}
void TextInput(int) {}

}  // namespace

const PLTWindowOps PLTheadlessWindowOps = {Open,
                                           Close,
                                           SetTitle,
                                           Show,
                                           GetPos,
                                           SetPos,
                                           Borders,
                                           WorkArea,
                                           SetFullScreen,
                                           Present,
                                           Pump,
                                           TextInput,
                                           PLTheadlessMessageBox,
                                           PLTheadlessDesktopSize,
                                           PLTheadlessDesktopIcons,
                                           PLTheadlessDesktopMoveIcon,
                                           PLTheadlessDesktopWindows,
                                           PLTheadlessDesktopPlace};

void PLTheadlessReset() {
  g_hl = Headless{};
  PLTeventsReset();
  PLTheadlessProcessReset();
  PLTraiseQuitSignal(0);
}

void PLTheadlessSetTime(uint32_t ms) { g_hl.now = ms; }
void PLTheadlessAdvance(uint32_t ms) { g_hl.now += ms; }
uint32_t PLTheadlessTime() { return g_hl.now; }

int PLTheadlessMessageBox(const char* caption, const char* text, uint32_t style) {
  g_hl.boxes.push_back({caption ? caption : "", text ? text : "", style});
  return g_hl.answer ? g_hl.answer : PLTmessageBoxDefault(style);
}
const std::vector<PLTHeadlessBox>& PLTheadlessBoxes() { return g_hl.boxes; }
void PLTheadlessAnswer(int answer) { g_hl.answer = answer; }

int PLTheadlessPresentCount() { return g_hl.presents; }
const std::vector<uint8_t>& PLTheadlessLastFrame() { return g_hl.frame; }
const PLTHeadlessWindow& PLTheadlessWindow() { return g_hl.window; }
void PLTheadlessRefuseWindow(int refuse) { g_hl.refuseWindow = refuse; }
