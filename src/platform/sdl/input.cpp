// Input devices over SDL events. Everything runs on the main thread: the event pump (or the headless
// script) feeds the entries below, the input module reads once per frame. SDL itself is only touched
// when its video part is up, so tests drive the same state without a window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/input.h"
#include "platform/sdl/input_sdl.h"
#include "platform/sdl/keys.h"

namespace {

// Handles index the cursor table directly. Slots up to PLT_CURSOR_ARROW are not handed out, so
// fewer than 64 shapes can exist at once.
enum : int32_t { CURSOR_SLOTS = 64 };

// One stick slot. A stick fed by the headless script has present set but no SDL handle, so
// presence must be tested with present and not with sdl.
struct Joystick {
  int present = 0;
  SDL_Joystick* sdl = nullptr;
  PLTJoyRead state{};
  std::vector<PLTJoyEvent> events;
};

// seq holds the frame index of each step and rate the step's length, so both have the same size.
// frames, pixels and sdl run parallel by frame, and each frame's argb points into its own entry of
// pixels.
struct CursorShape {
  int used = 0;
  std::vector<PLTCursorFrame> frames;
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<uint32_t> seq, rate;
  std::vector<SDL_Cursor*> sdl;
};

struct InputCore {
  int focused = 1;
  int acquired = 1;
  uint8_t keys[PLT_KEY_COUNT] = {};
  std::vector<PLTKeyEvent> keyEvents;
  PLTMouseRead mouse{};
  uint32_t joyGeneration = 0;
  Joystick joy[PLT_JOY_MAX];
  SDL_Window* window = nullptr;
  CursorShape cursors[CURSOR_SLOTS];
  int32_t cursorShown = PLT_CURSOR_ARROW;
  int32_t cursorStep = 0;
  int cursorTiming = 0;  // cursorStepStart holds the start of the current step
  uint32_t cursorStepStart = 0;
  SDL_Cursor* arrow = nullptr;
};

InputCore g;

bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Drops what is pending and keeps what is held, along with the pointer position and the stick
// axes.
void clearEvents() {
  g.keyEvents.clear();
  g.mouse.pressed = g.mouse.released = 0;
  g.mouse.wheelForward = g.mouse.wheelBackward = g.mouse.wheelDelta = 0;
  for (Joystick& j : g.joy) j.events.clear();
}

// What is down stops counting when the window loses the focus or the devices are released.
void dropHeld() {
  // No release events are made for what was down. Readers see the state go to zero, and
  // clearEvents below discards the queued events as well.
  std::memset(g.keys, 0, sizeof g.keys);
  g.mouse.down = 0;
  for (Joystick& j : g.joy) {
    j.state.buttons = 0;
    // 32768 is the centred axis, the value axisValue gives for SDL's 0.
    j.state.x = j.state.y = 32768;
  }
  clearEvents();
}

// Focus and acquisition are kept apart: losing the focus leaves acquired as it was, so input
// counts again when the focus returns, without another PLTinputAcquire.
bool counting() { return g.focused && g.acquired; }

// A full queue drops the newest events. Callers update the held state separately, so that stays
// right even when an event is lost.
template <typename T>
void pushEvent(std::vector<T>& list, const T& ev) {
  if (static_cast<int32_t>(list.size()) < PLT_EVENT_CAP) list.push_back(ev);
}

// Game-area mapping of window coordinates: the frame is scaled to fit and centred (letterboxed).
struct Viewport {
  // x and y are the window position of the game area's top left corner; scale is window units per
  // game pixel.
  double x, y, scale;
};

// A window twice as wide as the game area and just as high gives scale min(2, 1) = 1 and a left
// bar of half a game width. The early returns give the identity mapping, so scale is never zero
// for the division in moveFromWindow.
Viewport viewport() {
  if (!g.window) return {0, 0, 1};
  SDL_Renderer* r = SDL_GetRenderer(g.window);
  int lw = 0, lh = 0;
  if (r) SDL_RenderGetLogicalSize(r, &lw, &lh);
  if (lw > 0 && lh > 0) return {0, 0, 1};  // SDL already reports logical coordinates
  int w = 0, h = 0;
  SDL_GetWindowSize(g.window, &w, &h);
  if (w <= 0 || h <= 0) return {0, 0, 1};
  double s = std::min(w / double(PLT_GAME_W), h / double(PLT_GAME_H));
  return {(w - double(PLT_GAME_W) * s) / 2, (h - double(PLT_GAME_H) * s) / 2, s};
}

// Floor keeps points in the left and top bars outside the game area: with x = 100 and scale 2,
// window x 99 gives -0.5 and so -1, where a plain cast would give 0. Nothing is clamped.
void moveFromWindow(int32_t wx, int32_t wy) {
  Viewport v = viewport();
  PLTinputMouseMove(static_cast<int32_t>(std::floor((wx - v.x) / v.scale)),
                    static_cast<int32_t>(std::floor((wy - v.y) / v.scale)));
}

// The window point over the centre of game pixel (x, y): the renderer's own transform when it scales the
// frame (its logical size), the letterbox arithmetic otherwise.
void windowFromGame(int32_t x, int32_t y, int* wx, int* wy) {
  SDL_Renderer* r = SDL_GetRenderer(g.window);
  int lw = 0, lh = 0;
  if (r) SDL_RenderGetLogicalSize(r, &lw, &lh);
  if (lw > 0 && lh > 0) {
    SDL_RenderLogicalToWindow(r, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, wx, wy);
    return;
  }
  // With offset 100 and scale 2, game x 3 becomes floor(100 + 7) = 107, which moveFromWindow turns
  // back into floor(3.5) = 3.
  const Viewport v = viewport();
  *wx = static_cast<int>(std::floor(v.x + (x + 0.5) * v.scale));
  *wy = static_cast<int>(std::floor(v.y + (y + 0.5) * v.scale));
}

// Other buttons give 0, which changes nothing in PLTinputMouseButton.
uint32_t sdlButtonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return PLT_MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return PLT_MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return PLT_MOUSE_MIDDLE;
    case SDL_BUTTON_X1: return PLT_MOUSE_X1;
    case SDL_BUTTON_X2: return PLT_MOUSE_X2;
    default: return 0;
  }
}

// SDL's axis and button events name a stick by instance id, which is not its device index, so the
// open handles are searched. -1 means no open stick has that id.
int32_t stickOf(SDL_JoystickID id) {
  for (int32_t i = 0; i < PLT_JOY_MAX; i++)
    if (g.joy[i].sdl && SDL_JoystickInstanceID(g.joy[i].sdl) == id) return i;
  return -1;
}

// Shifts the signed range to an unsigned one: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
// The sum is done in int, so it cannot overflow.
uint32_t axisValue(int16_t v) { return static_cast<uint32_t>(v + 32768); }

void closeSticks() {
  for (Joystick& j : g.joy) {
    if (j.sdl) SDL_JoystickClose(j.sdl);
    j = Joystick{};
  }
}

void openSdlSticks() {
  // SDL reports an error as a negative number, which simply leaves the loop without a pass.
  int n = std::min(SDL_NumJoysticks(), static_cast<int>(PLT_JOY_MAX));
  for (int i = 0; i < n; i++) {
    SDL_Joystick* s = SDL_JoystickOpen(i);
    // A stick that fails to open leaves a gap, and later sticks keep their device index as slot.
    // Present sticks are therefore not always the first PLTjoyCount slots.
    if (!s) continue;
    Joystick& j = g.joy[i];
    j.sdl = s;
    j.present = 1;
    j.state.axes = SDL_JoystickNumAxes(s);
    j.state.buttonCount = SDL_JoystickNumButtons(s);
    // The state starts from the device's current position and buttons, without events, so a button
    // already held reads as held at once. Missing axes read as centred, and only 32 buttons fit
    // the mask.
    j.state.x = j.state.axes > 0 ? axisValue(SDL_JoystickGetAxis(s, 0)) : 32768;
    j.state.y = j.state.axes > 1 ? axisValue(SDL_JoystickGetAxis(s, 1)) : 32768;
    for (int b = 0; b < std::min(j.state.buttonCount, 32); b++)
      if (SDL_JoystickGetButton(s, b)) j.state.buttons |= 1u << b;
  }
}

void freeShape(CursorShape& c) {
  for (SDL_Cursor* s : c.sdl)
    if (s) SDL_FreeCursor(s);
  c = CursorShape{};
}

// The surface only borrows the frame's pixels, four bytes each, and can go as soon as the cursor
// is made. Returns null when SDL refuses either step.
SDL_Cursor* makeSdlCursor(const PLTCursorFrame& f) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f.argb), f.w, f.h, 32, f.w * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_Cursor* c = SDL_CreateColorCursor(s, f.hotX, f.hotY);
  SDL_FreeSurface(s);
  return c;
}

// Null for the arrow, for handles out of range and for free slots, so callers need no range check
// of their own.
CursorShape* shape(int32_t handle) {
  if (handle <= PLT_CURSOR_ARROW || handle >= CURSOR_SLOTS || !g.cursors[handle].used) return nullptr;
  return &g.cursors[handle];
}

void applyCursor() {
  if (!videoUp()) return;
  if (g.cursorShown == PLT_CURSOR_NONE) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Cursor* c = nullptr;
  if (CursorShape* s = shape(g.cursorShown)) {
    // cursorStep must be a valid index into this shape's seq; PLTcursorShow sets it to 0 whenever
    // the handle changes.
    c = s->sdl[s->seq[g.cursorStep]];
  } else {
    if (!g.arrow) g.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    c = g.arrow;
  }
  if (c) SDL_SetCursor(c);
  SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace

namespace {

// Devices back to nothing held and nothing pending; the window and the pointer shapes stay, since the
// engine's restart around an external program keeps its cursor.
void resetDevices() {
  closeSticks();
  std::memset(g.keys, 0, sizeof g.keys);
  g.keyEvents.clear();
  g.mouse = PLTMouseRead{};
  g.joyGeneration = 0;
  g.focused = g.acquired = 1;
}

}  // namespace

void PLTinputInit() {
  resetDevices();
  // Without video the joystick part is not started, and sticks come only from PLTinputJoyAttach.
  if (videoUp() && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) openSdlSticks();
}

void PLTinputShutdown() {
  // The handles are closed while SDL's joystick part is still up, since they belong to it.
  closeSticks();
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void PLTinputReset() {
  closeSticks();
  // The vectors hold bare SDL pointers and would not free them, so this must come before g is
  // overwritten. The window and the arrow are carried over.
  for (CursorShape& c : g.cursors) freeShape(c);
  InputCore fresh;
  fresh.window = g.window;
  fresh.arrow = g.arrow;
  g = std::move(fresh);
}

// Acquiring fails without the focus; releasing always succeeds, and only the first release drops
// what is held.
int PLTinputAcquire(int on) {
  if (on && !g.focused) return 0;
  if (!on && g.acquired) dropHeld();
  g.acquired = on ? 1 : 0;
  return 1;
}

int PLTinputAcquired() { return g.acquired; }
int PLTinputFocused() { return g.focused; }

int PLTkeyboardRead(uint8_t state[PLT_KEY_COUNT], PLTKeyEvent* events, int32_t cap, int32_t* count) {
  if (count) *count = 0;
  if (!counting()) return 0;
  std::memcpy(state, g.keys, PLT_KEY_COUNT);
  int32_t n = std::min<int32_t>(cap, static_cast<int32_t>(g.keyEvents.size()));
  if (events && n > 0) std::copy_n(g.keyEvents.begin(), n, events);
  if (count) *count = n;
  // The whole queue goes, including events beyond cap: with 10 queued and cap 8, the first 8 are
  // copied and the last 2 are gone. On the early return of 0, state is left unwritten.
  g.keyEvents.clear();
  return 1;
}

// The position is given even while input does not count; only buttons and wheel are blanked.
// Presses, releases and wheel totals cover the time since the last read.
int PLTmouseRead(PLTMouseRead* out) {
  int ok = counting();
  *out = g.mouse;
  if (!ok) {
    out->down = out->pressed = out->released = 0;
    out->wheelForward = out->wheelBackward = out->wheelDelta = 0;
  }
  g.mouse.pressed = g.mouse.released = 0;
  g.mouse.wheelForward = g.mouse.wheelBackward = g.mouse.wheelDelta = 0;
  return ok;
}

void PLTmouseWarp(int32_t x, int32_t y) {
  // The position is stored first, so the next read sees it without waiting for a motion event, and
  // it works with no window too.
  g.mouse.x = x;
  g.mouse.y = y;
  if (!videoUp() || !g.window) return;
  int wx = 0, wy = 0;
  windowFromGame(x, y, &wx, &wy);
  SDL_WarpMouseInWindow(g.window, wx, wy);
}

uint32_t PLTjoyGeneration() { return g.joyGeneration; }

void PLTjoyReopen() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) {
    // Sticks fed by the headless script stay attached; only their pending events go.
    for (Joystick& j : g.joy) j.events.clear();
    return;
  }
  closeSticks();
  openSdlSticks();
}

int32_t PLTjoyCount() {
  int32_t n = 0;
  for (const Joystick& j : g.joy) n += j.present;
  return n;
}

int PLTjoyRead(int32_t stick, PLTJoyRead* state, PLTJoyEvent* events, int32_t cap, int32_t* count) {
  if (count) *count = 0;
  if (stick < 0 || stick >= PLT_JOY_MAX || !g.joy[stick].present) return 0;
  Joystick& j = g.joy[stick];
  *state = j.state;
  // Unlike the keyboard, a present stick still answers 1 while input does not count, but as
  // centred with nothing pressed.
  if (!counting()) {
    state->buttons = 0;
    state->x = state->y = 32768;
    j.events.clear();
    return 1;
  }
  int32_t n = std::min<int32_t>(cap, static_cast<int32_t>(j.events.size()));
  if (events && n > 0) std::copy_n(j.events.begin(), n, events);
  if (count) *count = n;
  j.events.clear();
  return 1;
}

void PLTinputKey(int32_t dik, int down) {
  if (dik <= 0 || dik >= PLT_KEY_COUNT || !counting()) return;
  // The keyboard's own repeats, and releases of keys pressed while nothing counted, are no device events.
  if ((g.keys[dik] != 0) == (down != 0)) return;
  // The high bit marks a key as down, as in DirectInput's keyboard state.
  g.keys[dik] = down ? 0x80 : 0;
  pushEvent(g.keyEvents, PLTKeyEvent{static_cast<uint8_t>(dik), static_cast<uint8_t>(down ? 1 : 0)});
}

// A click that starts and ends between two reads leaves its bit in both pressed and released while
// down is clear, so it is not lost. Releases without a counted press are ignored.
void PLTinputMouseButton(uint32_t button, int down) {
  if (!counting() || (!down && !(g.mouse.down & button))) return;
  if (down) {
    g.mouse.down |= button;
    g.mouse.pressed |= button;
  } else {
    g.mouse.down &= ~button;
    g.mouse.released |= button;
  }
}

void PLTinputMouseMove(int32_t x, int32_t y) {
  g.mouse.x = x;
  g.mouse.y = y;
}

// Directions are counted per call and deltas summed: 120 followed by -120 leaves wheelDelta 0 with
// one step each way.
void PLTinputWheel(int32_t delta) {
  if (!counting() || delta == 0) return;
  g.mouse.wheelDelta += delta;
  (delta > 0 ? g.mouse.wheelForward : g.mouse.wheelBackward)++;
}

void PLTinputFocus(int on) {
  g.focused = on ? 1 : 0;
  if (!on) dropHeld();
}

// A negative button count detaches the stick. Either way the slot starts afresh and the generation
// rises.
void PLTinputJoyAttach(int32_t stick, int32_t axes, int32_t buttons) {
  if (stick < 0 || stick >= PLT_JOY_MAX) return;
  Joystick& j = g.joy[stick];
  j = Joystick{};
  if (buttons >= 0) {
    j.present = 1;
    j.state = PLTJoyRead{32768, 32768, 0, axes, buttons};
  }
  g.joyGeneration++;
}

void PLTinputJoyAxis(int32_t stick, int32_t axis, uint32_t value) {
  if (stick < 0 || stick >= PLT_JOY_MAX || axis < 0 || axis > 1 || !counting()) return;
  Joystick& j = g.joy[stick];
  value = std::min<uint32_t>(value, PLT_JOY_AXIS_MAX);
  (axis == 0 ? j.state.x : j.state.y) = value;
  pushEvent(j.events, PLTJoyEvent{axis == 0 ? PLT_JOY_EV_X : PLT_JOY_EV_Y, 0, 0, value});
}

void PLTinputJoyButton(int32_t stick, int32_t button, int down) {
  // The limit of 32 also keeps the shift below within the mask's width.
  if (stick < 0 || stick >= PLT_JOY_MAX || button < 0 || button >= 32 || !counting()) return;
  Joystick& j = g.joy[stick];
  if (down)
    j.state.buttons |= 1u << button;
  else
    j.state.buttons &= ~(1u << button);
  pushEvent(j.events, PLTJoyEvent{PLT_JOY_EV_BUTTON, static_cast<uint8_t>(button),
                                  static_cast<uint8_t>(down ? 1 : 0), 0});
}

void PLTsdlInputSetWindow(SDL_Window* window) {
  g.window = window;
  // A window may already have the focus when it is set, with no gain event to follow, so the flag
  // is read from the window itself.
  if (window) g.focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) ? 1 : 0;
}

int PLTsdlInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!e.key.repeat) PLTinputKey(PLTsdlKeyCodes(e.key.keysym.scancode).dik & 0xFF, e.type == SDL_KEYDOWN);
      return 1;
    case SDL_MOUSEMOTION:
      moveFromWindow(e.motion.x, e.motion.y);
      return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The event's own position is applied first, so the press is paired with where it happened.
      moveFromWindow(e.button.x, e.button.y);
      PLTinputMouseButton(sdlButtonBit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      return 1;
    case SDL_MOUSEWHEEL: {
      int32_t y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      PLTinputWheel(y * 120);
      return 1;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PLTinputFocus(1);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PLTinputFocus(0);
      return e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      // Only the counter moves here; slots and handles stay as they are until PLTjoyReopen
      // rebuilds them.
      g.joyGeneration++;
      return 1;
    case SDL_JOYAXISMOTION: {
      int32_t s = stickOf(e.jaxis.which);
      if (s >= 0) PLTinputJoyAxis(s, e.jaxis.axis, axisValue(e.jaxis.value));
      return 1;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      int32_t s = stickOf(e.jbutton.which);
      if (s >= 0) PLTinputJoyButton(s, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
      return 1;
    }
    default:
      return 0;
  }
}

int32_t PLTcursorCreate(const PLTCursorFrame* frames, int32_t frameCount, const uint32_t* seq,
                        const uint32_t* rate, int32_t steps) {
  if (frameCount <= 0 || steps <= 0) return 0;
  // The steps are checked before a slot is taken, so a refused shape leaves nothing behind.
  // applyCursor relies on this when it indexes by seq.
  for (int32_t i = 0; i < steps; i++)
    if (seq[i] >= static_cast<uint32_t>(frameCount)) return 0;
  for (int32_t h = PLT_CURSOR_ARROW + 1; h < CURSOR_SLOTS; h++) {
    CursorShape& c = g.cursors[h];
    if (c.used) continue;
    c.used = 1;
    for (int32_t i = 0; i < frameCount; i++) {
      const PLTCursorFrame& f = frames[i];
      c.pixels.emplace_back(f.argb, f.argb + static_cast<size_t>(f.w) * f.h);
      c.frames.push_back(f);
      // The copy must not point at the caller's memory. Growth of pixels moves the inner vectors
      // and keeps their buffers, so earlier frames' pointers stay valid.
      c.frames.back().argb = c.pixels.back().data();
      c.sdl.push_back(videoUp() ? makeSdlCursor(c.frames.back()) : nullptr);
    }
    c.seq.assign(seq, seq + steps);
    c.rate.assign(rate, rate + steps);
    return h;
  }
  return 0;
}

void PLTcursorFree(int32_t handle) {
  CursorShape* s = shape(handle);
  if (!s) return;
  // The pointer is hidden before its SDL cursors are freed, and the handle is forgotten so that a
  // later shape in the same slot is not shown by accident.
  if (g.cursorShown == handle) {
    g.cursorShown = PLT_CURSOR_NONE;
    applyCursor();
  }
  freeShape(*s);
}

void PLTcursorShow(int32_t handle) {
  if (handle != PLT_CURSOR_NONE && handle != PLT_CURSOR_ARROW && !shape(handle)) handle = PLT_CURSOR_NONE;
  // Showing the current handle again lets its animation run on; a new one starts at step 0, timed
  // from the next tick.
  if (handle != g.cursorShown) {
    g.cursorShown = handle;
    g.cursorStep = 0;
    g.cursorTiming = 0;
  }
  applyCursor();
}

int32_t PLTcursorShown() { return g.cursorShown; }

void PLTcursorTick(uint32_t nowMs) {
  CursorShape* s = shape(g.cursorShown);
  if (!s || s->seq.size() < 2) return;
  if (!g.cursorTiming) {
    g.cursorTiming = 1;
    g.cursorStepStart = nowMs;
  }
  int32_t before = g.cursorStep;
  // A step of rate 0 lasts one sixtieth, so a broken rate table cannot spin here.
  for (int guard = 0; guard < static_cast<int>(s->seq.size()); guard++) {
    // Rates are in sixtieths of a second: 6 gives 100 ms, 1 gives 16 ms.
    uint64_t lengthMs = std::max<uint64_t>(s->rate[g.cursorStep], 1) * 1000 / 60;
    if (nowMs - g.cursorStepStart < lengthMs) break;
    // Adding the length instead of taking nowMs keeps the remainder. Three steps of 100 ms started
    // at 1000 and ticked at 1250 advance twice, to a start of 1200 with 50 ms already spent. The
    // unsigned difference also survives the clock's wrap.
    g.cursorStepStart += static_cast<uint32_t>(lengthMs);
    g.cursorStep = (g.cursorStep + 1) % static_cast<int32_t>(s->seq.size());
  }
  if (g.cursorStep != before) applyCursor();
}

// Gives the frame index, not the step; the arrow and a hidden pointer give 0 as well.
int32_t PLTcursorFrameShown() {
  CursorShape* s = shape(g.cursorShown);
  return s ? static_cast<int32_t>(s->seq[g.cursorStep]) : 0;
}
