// Devices to state arrays. The platform keeps each device's buffered events, so a press and its release
// within one frame both count; nothing here waits or retries for a device.
#include "input/devices.h"

#include <algorithm>
#include <cstring>

#include "input/state.h"
#include "platform/input.h"

namespace {
constexpr DILJoyThresholds kDefaultThresh = {DIL_JOY_THRESH_LOW, DIL_JOY_THRESH_HIGH, DIL_JOY_THRESH_LOW,
                                             DIL_JOY_THRESH_HIGH};
}  // namespace

KeyStateArrays DILkeys;
int32_t InputSwitches[3] = {1, 1, 1};
DILClipRect MouseClip;
DILJoyThresholds DILjoyThresh[2] = {kDefaultThresh, kDefaultThresh};

namespace {

struct DeviceState {
  uint32_t mouseWord = 0;
  int32_t clientX = 0, clientY = 0;
  uint32_t joyGeneration = 0;
  int32_t winmmButtons[2] = {255, 255};  // fallback: 255 unknown, 0 missing at the last poll
  int32_t winmmAxes[2] = {0, 0};
};

DeviceState gDev;

constexpr uint8_t SET = 0x80;

void markAgainstPrevious(int32_t from, int32_t to) {
  for (int32_t c = from; c <= to; c++) {
    if (DILkeys.current[c] && !DILkeys.previous[c]) DILkeys.pressed[c] = SET;
    if (!DILkeys.current[c] && DILkeys.previous[c]) DILkeys.released[c] = SET;
  }
}

void clearCodes(int32_t from, int32_t to) {
  for (uint8_t* a : {DILkeys.current, DILkeys.pressed, DILkeys.released})
    std::memset(a + from, 0, static_cast<size_t>(to - from + 1));
}

// A failed read tries to acquire once and read again; a failed acquire skips the device this frame.
template <typename Read>
bool readDevice(Read read) {
  return read() || (PLTinputAcquire(1) && read());
}

void pollKeyboard() {
  uint8_t state[PLT_KEY_COUNT];
  PLTKeyEvent events[PLT_EVENT_CAP];
  int32_t n = 0;
  if (InputSwitches[DIL_SW_KEYBOARD]) {
    if (!readDevice([&] { return PLTkeyboardRead(state, events, PLT_EVENT_CAP, &n); })) return;
    std::memcpy(DILkeys.current, state, PLT_KEY_COUNT);
    for (int32_t i = 0; i < n; i++)
      (events[i].down ? DILkeys.pressed : DILkeys.released)[events[i].code] = SET;
    return;
  }
  if (!PLTkeyboardRead(state, nullptr, 0, &n)) return;
  for (int32_t c = 0; c < PLT_KEY_COUNT; c++) DILkeys.current[c] |= state[c] & SET;
  markAgainstPrevious(0, PLT_KEY_COUNT - 1);
}

void setWheelCode(int32_t code, bool againstPrevious) {
  DILkeys.current[code] = SET;
  if (againstPrevious) markAgainstPrevious(code, code);
}

// Position, wheel and buttons from one read of the mouse.
void pollMouse() {
  PLTMouseRead m{};
  bool ok = readDevice([&] { return PLTmouseRead(&m); });
  gDev.clientX = m.x;
  gDev.clientY = m.y;
  if (MouseClip.enabled && DILisFullScreen()) {
    gDev.clientX = std::clamp(gDev.clientX, MouseClip.x, MouseClip.x + std::max(MouseClip.w, 1) - 1);
    gDev.clientY = std::clamp(gDev.clientY, MouseClip.y, MouseClip.y + std::max(MouseClip.h, 1) - 1);
  }
  if (!ok) return;  // no focus: no wheel, no buttons
  if (InputSwitches[DIL_SW_MOUSE]) {
    if (m.wheelBackward) setWheelCode(DIL_WHEEL_BACKWARD, false);
    if (m.wheelForward) setWheelCode(DIL_WHEEL_FORWARD, false);
  } else if (m.wheelDelta < 0) {
    setWheelCode(DIL_WHEEL_BACKWARD, true);
  } else if (m.wheelDelta > 0) {
    setWheelCode(DIL_WHEEL_FORWARD, true);
  }
  gDev.mouseWord |= m.down;
  static constexpr int32_t kCodes[5] = {DIL_MOUSE_LEFT, DIL_MOUSE_RIGHT, DIL_MOUSE_MIDDLE, DIL_MOUSE_X1,
                                        DIL_MOUSE_X2};
  for (int b = 0; b < 5; b++) {
    if (gDev.mouseWord & (1u << b)) DILkeys.current[kCodes[b]] = SET;
    // Clicks shorter than a frame are taken from the button events.
    if (m.pressed & (1u << b)) DILkeys.pressed[kCodes[b]] = SET;
    if (m.released & (1u << b)) DILkeys.released[kCodes[b]] = SET;
  }
  markAgainstPrevious(256, 271);
}

void readThresholds(int32_t s, const PLTJoyRead& st) {
  gDev.winmmButtons[s] = st.buttonCount;
  gDev.winmmAxes[s] = st.axes;
  // The stick's range is 0..65535: thresholds at a quarter and three quarters of it.
  uint32_t lo = 0, hi = PLT_JOY_AXIS_MAX;
  DILjoyThresh[s] = {lo + (hi - lo) / 4, lo + 3 * (hi - lo) / 4, lo + (hi - lo) / 4, lo + 3 * (hi - lo) / 4};
}

void setDirections(int32_t base, uint32_t x, uint32_t y, const DILJoyThresholds& t, int32_t axes) {
  if (axes >= 1 && x < t.xLow) DILkeys.current[base] = SET;
  if (axes >= 1 && x > t.xHigh) DILkeys.current[base + 1] = SET;
  if (axes >= 2 && y < t.yLow) DILkeys.current[base + 2] = SET;
  if (axes >= 2 && y > t.yHigh) DILkeys.current[base + 3] = SET;
}

// The polled stick path (joystick switch off), as the plain joystick functions gave it.
void pollStickPlain(int32_t s) {
  int32_t base = s ? DIL_JOY2 : DIL_JOY1;
  PLTJoyRead st{};
  if (!PLTjoyRead(s, &st, nullptr, 0, nullptr)) {
    gDev.winmmButtons[s] = 0;
  } else {
    if (gDev.winmmButtons[s] == 0) readThresholds(s, st);
    if (gDev.winmmButtons[s] != 0) {
      setDirections(base, st.x, st.y, DILjoyThresh[s], gDev.winmmAxes[s]);
      for (int b = 0; b < 9; b++)
        if (st.buttons & (1u << b)) DILkeys.current[base + 4 + b] = SET;
    }
  }
  markAgainstPrevious(base, base + 15);
}

void axisEvent(int32_t lowCode, uint32_t value, uint32_t low, uint32_t high) {
  const uint8_t* prev = DILkeys.previous;
  if (value < low) {
    if (!prev[lowCode]) DILkeys.pressed[lowCode] = SET;
  } else if (value > high) {
    if (!prev[lowCode + 1]) DILkeys.pressed[lowCode + 1] = SET;
  } else {
    if (prev[lowCode]) DILkeys.released[lowCode] = SET;
    if (prev[lowCode + 1]) DILkeys.released[lowCode + 1] = SET;
  }
}

void pollStickDevice(int32_t s) {
  int32_t base = s ? DIL_JOY2 : DIL_JOY1;
  PLTJoyRead st{};
  PLTJoyEvent events[PLT_EVENT_CAP];
  int32_t n = 0;
  if (!PLTjoyRead(s, &st, events, PLT_EVENT_CAP, &n)) {
    markAgainstPrevious(base, base + 15);
    return;
  }
  // The state takes the first stick's thresholds, the events each stick's own.
  setDirections(base, st.x, st.y, DILjoyThresh[0], 2);
  for (int b = 0; b < 10; b++)
    if (st.buttons & (1u << b)) DILkeys.current[base + 4 + b] = SET;
  const DILJoyThresholds& t = DILjoyThresh[s];
  for (int32_t i = 0; i < n; i++) {
    const PLTJoyEvent& e = events[i];
    if (e.kind == PLT_JOY_EV_X) axisEvent(base, e.value, t.xLow, t.xHigh);
    if (e.kind == PLT_JOY_EV_Y) axisEvent(base + 2, e.value, t.yLow, t.yHigh);
    if (e.kind == PLT_JOY_EV_BUTTON && e.index < 10)
      (e.down ? DILkeys.pressed : DILkeys.released)[base + 4 + e.index] = SET;
  }
}

void pollJoysticks() {
  if (InputSwitches[DIL_SW_JOYSTICK]) {
    // Sticks attached or removed: all of them are opened again and their codes cleared.
    if (PLTjoyGeneration() != gDev.joyGeneration) {
      gDev.joyGeneration = PLTjoyGeneration();
      PLTjoyReopen();
      clearCodes(DIL_JOY1, 319);
    }
    for (int32_t s = 0; s < 2; s++) pollStickDevice(s);
    return;
  }
  std::memset(DILkeys.current + DIL_JOY1, 0, 302 - DIL_JOY1 + 1);
  for (int32_t s = 0; s < 2; s++) pollStickPlain(s);
}

void createDevices() {
  DILresetRepeat();
  gDev.joyGeneration = PLTjoyGeneration();
  gDev.winmmButtons[0] = gDev.winmmButtons[1] = 255;
  if (!InputSwitches[DIL_SW_JOYSTICK]) {
    for (int32_t s = 0; s < 2; s++) {
      PLTJoyRead st{};
      if (PLTjoyRead(s, &st, nullptr, 0, nullptr)) readThresholds(s, st);
    }
  }
  std::memset(DILkeys.current, 0, sizeof DILkeys.current);
  DILbeginFrame();
}

}  // namespace

int DILinit(void*) {
  PLTinputInit();
  createDevices();
  return 1;
}

void DILshutdown() { PLTinputShutdown(); }

int DILrecreate(void*) {
  PLTjoyReopen();
  createDevices();
  return 1;
}

// Called on activation changes: without the focus nothing counts and acquiring fails.
void DILacquire(int on) {
  PLTinputFocus(on);
  PLTinputAcquire(on);
}

void DILbeginFrame() {
  std::memcpy(DILkeys.previous, DILkeys.current, sizeof DILkeys.current);
  std::memset(DILkeys.current, 0, sizeof DILkeys.current);
  std::memset(DILkeys.pressed, 0, sizeof DILkeys.pressed);
  std::memset(DILkeys.released, 0, sizeof DILkeys.released);
  gDev.mouseWord = 0;
}

void DILpoll() {
  pollKeyboard();
  pollMouse();
  pollJoysticks();
  DILkeys.current[0] = DILkeys.pressed[0] = DILkeys.released[0] = 0;
}

void DILreadMouse(DILMouseRecord* out) {
  // Positions are game coordinates in a window and in full screen alike.
  *out = {gDev.mouseWord, gDev.clientX, gDev.clientY, gDev.clientX, gDev.clientY};
}

void DILsetMousePos(int32_t x, int32_t y) {
  PLTmouseWarp(x, y);
  gDev.clientX = x;
  gDev.clientY = y;
}

void DILsetClip(const int32_t* rect, uint32_t enabled) {
  if (rect) {
    MouseClip.x = rect[0];
    MouseClip.y = rect[1];
    MouseClip.w = rect[2];
    MouseClip.h = rect[3];
  }
  MouseClip.enabled = enabled;
}

int DILisFullScreen() { return DILhook.fullScreen ? DILhook.fullScreen() : 0; }

void DILreset() {
  PLTinputReset();
  DILkeys = KeyStateArrays{};
  InputSwitches[0] = InputSwitches[1] = InputSwitches[2] = 1;
  MouseClip = DILClipRect{};
  DILjoyThresh[0] = DILjoyThresh[1] = kDefaultThresh;
  gDev = DeviceState{};
  DILstateReset();
}
