// The desktop on Linux: its size comes from SDL; other clients' windows and the file manager's icons
// cannot be read or placed by a program (X11 window managers own placement, Wayland forbids it), so there
// is no icon view and no window list.
#include <SDL.h>

#include "platform/desktop.h"
#include "platform/internal.h"

void PLTsdlDesktopSize(int32_t* width, int32_t* height, int32_t* depth) {
  SDL_DisplayMode m{};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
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

int PLTsdlDesktopIcons(PLTDesktopIcon*, int) { return -1; }
int PLTsdlDesktopMoveIcon(int, int32_t, int32_t) { return 0; }
int PLTsdlDesktopWindows(PLTDesktopWindow*, int) { return 0; }
int PLTsdlDesktopPlace(const PLTDesktopWindow&, int, uint64_t) { return 0; }
