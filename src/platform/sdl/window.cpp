// The SDL window: a streaming texture of the 800x600 frame. Full screen covers the desktop with a
// borderless window and scales the frame letterboxed through the renderer's logical size, which also maps
// the mouse back to 800x600.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/events.h"
#include "platform/internal.h"
#include "platform/sdl/input_sdl.h"
#include "platform/sdl/keys.h"
#include "platform/window.h"

namespace {

// Opens an SDL window with a renderer and one texture, shows the engine's frames in it and turns
// SDL events into engine events. The rest of the program reaches these functions through the table
// at the end, and they share one state object that Open fills and Close resets. Open leaves the
// window hidden, and Show brings it up and applies a full-screen wish made earlier. Pump drains
// SDL's queue: an event goes to the input code first, may cause a redraw or a move back into
// place, and is queued for the engine if it translates.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Set by the first Present that brings pixels; until then the texture is not drawn.
  bool haveFrame = false;
  // Set once SDL_InitSubSystem has succeeded, so that Close gives back only a start that was made.
  bool videoUp = false;
  bool fullScreen = false;  // wanted; a hidden window takes it when it is shown
};
SdlWindow g_sdl;

void SetIcon(SDL_Window* w) {
  // A small built-in mark: the engine has no icon resource of its own.
  static uint32_t pixels[32 * 32];
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool edge = x < 2 || y < 2 || x > 29 || y > 29;
      // Two uprights joined by a V: the slanted part is at x = 16 for y = 8, at 12 and 20 for y =
      // 16, and at 8 and 24 for y = 24.
      const bool mark = (y >= 8 && y <= 24) && (x == 8 || x == 9 || x == 22 || x == 23 || std::abs(x - 16) == (y - 8) / 2);
      pixels[y * 32 + x] = edge ? 0xFF203060u : mark ? 0xFFF0F0F0u : 0xFF3050A0u;
    }
  // The surface borrows the array, so freeing it leaves the pixels alone. The masks match the
  // 0xAARRGGBB values written above.
  SDL_Surface* s = SDL_CreateRGBSurfaceFrom(pixels, 32, 32, 32, 32 * 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
  if (!s) return;
  SDL_SetWindowIcon(w, s);
  SDL_FreeSurface(s);
}

// Each step is guarded, so this also cleans up after an Open that failed halfway. Input lets go of
// the window first, then texture, renderer and window go in the reverse of their creation. The
// final reset also drops the full-screen wish.
void Close() {
  PLTsdlInputSetWindow(nullptr);
  if (g_sdl.texture) SDL_DestroyTexture(g_sdl.texture);
  if (g_sdl.renderer) SDL_DestroyRenderer(g_sdl.renderer);
  if (g_sdl.window) SDL_DestroyWindow(g_sdl.window);
  if (g_sdl.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_sdl = SdlWindow{};
}

void* Open(const char* title) {
  Close();
  // Closing the window then yields only the window's close event, without an SDL_QUIT after it, so
  // one click does not become two engine events.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "PLTwindowOpen : SDL video error: %s\n", SDL_GetError());
    return nullptr;
  }
  g_sdl.videoUp = true;
  // Without a display SDL falls back to drawing nowhere; a player would get an invisible game.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // An empty SDL_VIDEODRIVER counts as unset; any other value means the driver was asked for and
  // is accepted.
  if (!std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") && !(asked && *asked)) {
    std::fprintf(stderr, "PLTwindowOpen : no display (set DISPLAY, or SDL_VIDEODRIVER=dummy to run without one)\n");
    Close();
    return nullptr;
  }
  // SDL may begin with text input on; text events should come only after TextInput(1).
  SDL_StopTextInput();
  g_sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PLT_FRAME_W, PLT_FRAME_H,
                                  SDL_WINDOW_HIDDEN);
  if (g_sdl.window) g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, 0);
  // Falls back to the software renderer when SDL's own choice cannot be created.
  if (!g_sdl.renderer) g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (g_sdl.renderer) {
    SDL_RenderSetLogicalSize(g_sdl.renderer, PLT_FRAME_W, PLT_FRAME_H);
    g_sdl.texture = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      PLT_FRAME_W, PLT_FRAME_H);
  }
  // The texture comes last and needs the window and renderer, so this one test covers all three.
  // The error is printed before Close, whose SDL calls could replace it.
  if (!g_sdl.texture) {
    std::fprintf(stderr, "PLTwindowOpen : window error: %s\n", SDL_GetError());
    Close();
    return nullptr;
  }
  SetIcon(g_sdl.window);
  PLTsdlInputSetWindow(g_sdl.window);
  return g_sdl.window;
}

int Present(const uint8_t* pixels, int32_t pitch);
void ApplyFullScreen();

void SetTitle(const char* title) {
  if (g_sdl.window) SDL_SetWindowTitle(g_sdl.window, title);
}

void Show(int show) {
  if (!g_sdl.window) return;
  if (show) {
    SDL_ShowWindow(g_sdl.window);
    // Comes after SDL_ShowWindow because SetFullScreen only records the wish while the window is
    // hidden.
    ApplyFullScreen();
    SDL_RaiseWindow(g_sdl.window);
    // Null pixels redraw the last frame, or black if there was none.
    Present(nullptr, 0);
  } else {
    SDL_HideWindow(g_sdl.window);
  }
}

void Borders(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
  // SDL's argument order is top, left, bottom, right, unlike this function's. Without a window all
  // four stay 0.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (g_sdl.window) SDL_GetWindowBordersSize(g_sdl.window, &top, &left, &bottom, &right);
  *l = left;
  *t = top;
  *r = right;
  *b = bottom;
}

// SDL places the client area; the engine speaks of the outer corner.
void GetPos(int32_t* x, int32_t* y) {
  // With the client area at (108, 130) and borders of 8 left and 30 top, the result is (100, 100).
  // SetPos adds the same borders back.
  int cx = 0, cy = 0;
  if (g_sdl.window) SDL_GetWindowPosition(g_sdl.window, &cx, &cy);
  int32_t l, t, r, b;
  Borders(&l, &t, &r, &b);
  *x = cx - l;
  *y = cy - t;
}

void SetPos(int32_t x, int32_t y) {
  if (!g_sdl.window) return;
  int32_t l, t, r, b;
  Borders(&l, &t, &r, &b);
  SDL_SetWindowPosition(g_sdl.window, x + l, y + t);
}

void WorkArea(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  // The frame's size at the origin is the answer when video is not up.
  SDL_Rect r{0, 0, PLT_FRAME_W, PLT_FRAME_H};
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetDisplayUsableBounds(0, &r);
  *x = r.x;
  *y = r.y;
  *w = r.w;
  *h = r.h;
}

// Takes the full bounds of the display the window is on, panels included, unlike WorkArea, which
// asks for the usable part of display 0. Callers make sure there is a window.
SDL_Rect Desktop() {
  SDL_Rect desk{0, 0, PLT_FRAME_W, PLT_FRAME_H};
  SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(g_sdl.window), &desk);
  return desk;
}

// Full screen is a borderless window covering the desktop: no display mode changes, and it works the
// same with or without a window manager.
void ApplyFullScreen() {
  const bool on = g_sdl.fullScreen;
  SDL_SetWindowBordered(g_sdl.window, on ? SDL_FALSE : SDL_TRUE);
  if (!on) {
    SDL_SetWindowSize(g_sdl.window, PLT_FRAME_W, PLT_FRAME_H);
    return;
  }
  const SDL_Rect desk = Desktop();
  SDL_SetWindowPosition(g_sdl.window, desk.x, desk.y);
  SDL_SetWindowSize(g_sdl.window, desk.w, desk.h);
  SDL_RaiseWindow(g_sdl.window);
}

// A window manager that has not yet taken the border away places the window by the frame it had, off the
// desktop's corner by the frame's size: put it back where full screen wants it.
void KeepCovering(const SDL_WindowEvent& w) {
  if (!g_sdl.fullScreen || w.event != SDL_WINDOWEVENT_MOVED) return;
  const SDL_Rect desk = Desktop();
  // Moves only when the position differs, since the move may itself raise a MOVED event. A window
  // reported at (8, 30) on a desktop at (0, 0) is put back, and the next report of (0, 0) ends it.
  if (w.data1 != desk.x || w.data2 != desk.y) SDL_SetWindowPosition(g_sdl.window, desk.x, desk.y);
}

// Returns 0 only without a window; a wish stored for a hidden window also counts as success.
int SetFullScreen(int on) {
  if (!g_sdl.window) return 0;
  g_sdl.fullScreen = on != 0;
  if (SDL_GetWindowFlags(g_sdl.window) & SDL_WINDOW_SHOWN) ApplyFullScreen();
  return 1;
}

// Pitch is the byte length of a row of 32-bit pixels. Returns 1 once any frame has been given,
// even if this call only redraws.
int Present(const uint8_t* pixels, int32_t pitch) {
  if (!g_sdl.texture) return 0;
  if (pixels) {
    SDL_UpdateTexture(g_sdl.texture, nullptr, pixels, pitch);
    g_sdl.haveFrame = true;
  }
  // Before the first frame the window shows its black background.
  SDL_SetRenderDrawColor(g_sdl.renderer, 0, 0, 0, 255);
  // Clearing each time keeps the letterbox bars black and leaves nothing from an earlier buffer.
  SDL_RenderClear(g_sdl.renderer);
  if (g_sdl.haveFrame) SDL_RenderCopy(g_sdl.renderer, g_sdl.texture, nullptr, nullptr);
  SDL_RenderPresent(g_sdl.renderer);
  return g_sdl.haveFrame;
}

uint32_t Mods(uint16_t sdlMod) {
  return ((sdlMod & KMOD_SHIFT) ? PLT_MOD_SHIFT : 0u) | ((sdlMod & KMOD_CTRL) ? PLT_MOD_CTRL : 0u) |
         ((sdlMod & KMOD_ALT) ? PLT_MOD_ALT : 0u);
}

void SetMouse(PLTEvent* e, int32_t x, int32_t y) {
  // The pointer can lie over the letterbox bars, outside the frame: x = -40 becomes 0 and x = 820
  // becomes 799.
  e->x = std::clamp<int32_t>(x, 0, PLT_FRAME_W - 1);
  e->y = std::clamp<int32_t>(y, 0, PLT_FRAME_H - 1);
}

int Button(uint8_t sdlButton) {
  // SDL counts left 1, middle 2, right 3; the engine gets left 0, right 1, middle 2. X1 is 4 in
  // SDL and becomes 3.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;  // X1, X2, ...
  }
}

bool TranslateWindow(const SDL_WindowEvent& w, PLTEvent* e) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: e->type = PLT_EV_SYSCLOSE; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: e->type = PLT_EV_ACTIVATE; e->a = 1; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: e->type = PLT_EV_ACTIVATE; e->a = 0; return true;
    case SDL_WINDOWEVENT_EXPOSED: e->type = PLT_EV_PAINT; return true;
    case SDL_WINDOWEVENT_MOVED: e->type = PLT_EV_MOVE; return true;
    case SDL_WINDOWEVENT_MINIMIZED: e->type = PLT_EV_MINIMIZE; return true;
    case SDL_WINDOWEVENT_RESTORED: e->type = PLT_EV_RESTORE; return true;
    default: return false;
  }
}

// Expects a zeroed event, as each case sets only the fields it uses. False means there is nothing
// to queue.
bool Translate(const SDL_Event& s, PLTEvent* e) {
  switch (s.type) {
    case SDL_QUIT: e->type = PLT_EV_CLOSE; return true;
    case SDL_WINDOWEVENT: return TranslateWindow(s.window, e);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const PLTKeyCodes k = PLTsdlKeyCodes(s.key.keysym.scancode);
      // A key with neither code is dropped here, though PLTsdlInputEvent has already seen it.
      if (!k.dik && !k.vk) return false;
      e->type = s.type == SDL_KEYDOWN ? PLT_EV_KEYDOWN : PLT_EV_KEYUP;
      e->dik = k.dik;
      e->vk = k.vk;
      e->mod = Mods(s.key.keysym.mod);
      e->a = s.key.repeat ? 1 : 0;
      return true;
    }
    case SDL_MOUSEMOTION: e->type = PLT_EV_MOUSEMOVE; SetMouse(e, s.motion.x, s.motion.y); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e->type = s.type == SDL_MOUSEBUTTONDOWN ? PLT_EV_BUTTONDOWN : PLT_EV_BUTTONUP;
      e->a = Button(s.button.button);
      SetMouse(e, s.button.x, s.button.y);
      return true;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports the opposite sign, so it is negated: -2 becomes 2 and is sent as
      // 240. Purely sideways scrolling has y = 0 and is dropped.
      const int32_t y = s.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -s.wheel.y : s.wheel.y;
      if (!y) return false;
      e->type = PLT_EV_WHEEL;
      e->a = y * 120;
      return true;
    }
    case SDL_TEXTINPUT: e->type = PLT_EV_TEXT; PLTutf8ToCp932(s.text.text, e->text, sizeof e->text); return true;
    case SDL_TEXTEDITING:
      e->type = PLT_EV_EDIT;
      // The caret is converted along with its text, because a position in the UTF-8 string need
      // not be the same in CP932.
      e->a = PLTutf8CaretToCp932(s.edit.text, s.edit.start);
      PLTutf8ToCp932(s.edit.text, e->text, sizeof e->text);
      return true;
    default: return false;
  }
}

void Pump() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event s;
  while (SDL_PollEvent(&s)) {
    // Made afresh for each event, so no field carries over from the one before.
    PLTEvent e{};
    PLTsdlInputEvent(s);
    // A window that was (re)mapped lost what it showed: put the last frame back at once.
    if (s.type == SDL_WINDOWEVENT && (s.window.event == SDL_WINDOWEVENT_EXPOSED || s.window.event == SDL_WINDOWEVENT_SHOWN ||
                                      s.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) Present(nullptr, 0);
    if (s.type == SDL_WINDOWEVENT) KeepCovering(s.window);
    if (Translate(s, &e)) PLTqueueEvent(e);
  }
}

void TextInput(int on) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (on)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace

void PLTallowScreenSaver(int allow) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (allow)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

// SDL looks at this hint when it starts, so the call must come before Open to keep SDL from taking
// SIGINT and SIGTERM.
void PLTsdlLeaveSignals() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

// Null before a successful Open and after Close.
void* PLTsdlWindowHandle() { return g_sdl.window; }

// Filled by position, so the order must follow the fields of PLTWindowOps.
const PLTWindowOps PLTsdlWindowOps = {Open,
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
                                      PLTsdlMessageBox,
                                      PLTsdlDesktopSize,
                                      PLTsdlDesktopIcons,
                                      PLTsdlDesktopMoveIcon,
                                      PLTsdlDesktopWindows,
                                      PLTsdlDesktopPlace};
