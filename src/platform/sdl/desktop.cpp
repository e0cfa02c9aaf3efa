// The desktop on Linux: its size comes from SDL; other clients' windows and the file manager's icons
// cannot be read or placed by a program (X11 window managers own placement, Wayland forbids it), so there
// is no icon view and no window list. The headless platform answers with its scripted desktop.
#include <SDL.h>

#include "platform/backend.h"
#include "platform/desktop.h"
#include "platform/internal.h"

void PLTdesktopSize(int32_t* width, int32_t* height, int32_t* depth) {
  SDL_DisplayMode m{};
  if (!PLTisHeadless() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    const bool ok = SDL_GetDesktopDisplayMode(0, &m) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (ok) {
      *width = m.w;
      *height = m.h;
      *depth = SDL_BYTESPERPIXEL(m.format) * 8;
      return;
    }
  }
  *width = 800;
  *height = 600;
  *depth = 32;
}

int PLTdesktopIcons(PLTDesktopIcon* out, int max) { return PLTisHeadless() ? PLTheadlessDesktopIcons(out, max) : -1; }

int PLTdesktopMoveIcon(int index, int32_t x, int32_t y) {
  return PLTisHeadless() ? PLTheadlessDesktopMoveIcon(index, x, y) : 0;
}

int PLTdesktopWindows(PLTDesktopWindow* out, int max) { return PLTisHeadless() ? PLTheadlessDesktopWindows(out, max) : 0; }

int PLTdesktopPlaceWindow(const PLTDesktopWindow& rec, int show, uint64_t after) {
  return PLTisHeadless() ? PLTheadlessDesktopPlace(rec, show, after) : 0;
}
