// The display-mode list from SDL. SDL reports its XRGB8888 format as 24 bits, so depths go by bytes per pixel.
#include <SDL.h>

#include "platform/surface.h"

namespace {

PLTDisplayMode FromSdl(const SDL_DisplayMode& m) {
  return {m.w, m.h, m.refresh_rate, static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format)) * 8};
}

constexpr PLTDisplayMode kEngineMode{800, 600, 0, 32};

}  // namespace

int PLTlistModes(PLTDisplayMode* out, int max) {
  if (!out || max < 1) return 0;
  int n = 0;
  bool haveEngineMode = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count && n < max; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      out[n] = FromSdl(m);
      haveEngineMode |= out[n].width == 800 && out[n].height == 600 && out[n].bits == 32;
      ++n;
    }
  }
  // Full screen is the desktop mode with the frame scaled into it, so 800x600x32 is always available.
  if (!haveEngineMode) {
    if (n == max) --n;
    out[n++] = kEngineMode;
  }
  return n;
}
