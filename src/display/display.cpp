// The display: mode list, frame surfaces and present. The engine's frame is 32-bit BGRX for the whole run;
// the window (or the desktop in full screen) shows it scaled, so no display mode is ever changed.
#include "display/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/d3d.h"
#include "display/rebuild_log.h"
#include "display/surface.h"
#include "platform/desktop.h"
#include "platform/window.h"

namespace {

constexpr DXGLPixelFormat kBgrx{32, 0xFF0000, 0xFF00, 0xFF};

DXGLPixelFormat FormatOf(uint32_t bits) {
  switch (bits) {
    case 16: return {16, 0x7C00, 0x3E0, 0x1F};
    case 24: return {24, 0xFF0000, 0xFF00, 0xFF};
    default: return kBgrx;
  }
}

// A switch's park places for the composed frame and the never-made back buffer.
struct ParkPlace {
  DXGLSurf* record[2];
  int saved;
};
ParkPlace g_park;
constexpr uint32_t kParkedIds[2] = {SurfBackBuffer, SurfFrame};

}  // namespace

DXGLDisplayState DXGLDisplay{nullptr, 0, -1, -1, 0, 0, 0, 0};
DXGLModeEntry DXGLModes[DXGLMaxModes];
DXGLPixelFormat DXGLDisplayFormat = kBgrx;
DXGLPixelFormat DXGLPrimaryFormat = kBgrx;
int DXGLFormatDiff;
int DXGLRestarting;
int NoDrawFlag;
DXGLOffset ScreenOffset;
void (*DXGLpresentOverlay)(PLTSurface* primary);

int DXGLaddMode(const PLTDisplayMode& m) {
  const int n = std::max(DXGLDisplay.modeCount, 0);
  if (n >= DXGLMaxModes) return 0;
  DXGLModes[n] = {uint32_t(m.width), uint32_t(m.height), uint32_t(m.refresh), uint32_t(m.bits), FormatOf(m.bits)};
  DXGLDisplay.modeCount = n + 1;
  return 1;
}

int DXGLlistModes() {
  static PLTDisplayMode modes[DXGLMaxModes];
  DXGLDisplay.modeCount = -1;
  const int n = PLTlistModes(modes, DXGLMaxModes);
  for (int i = 0; i < n && DXGLaddMode(modes[i]); ++i) {
  }
  return DXGLDisplay.modeCount;
}

int DXGLfindMode(int32_t width, int32_t height, int32_t bits) {
  for (int i = 0; i < DXGLDisplay.modeCount; ++i)
    if (DXGLModes[i].width == uint32_t(width) && DXGLModes[i].height == uint32_t(height) &&
        DXGLModes[i].bits == uint32_t(bits))
      return i;
  return -2;
}

int DXGLcreate(void* window, uint32_t flags) {
  DXGLrelease();
  if (flags & DXGLDevice3D) return 0;  // no 3D device can be made here
  DXGLDisplay = {window, flags, -1, -1, 0, 0, 0, 1};
  DXGLlistModes();
  return 1;
}

// The surfaces stay at 32 bits for the whole run (the blitter table is chosen once), so only 32-bit modes
// qualify whatever depth is asked for; a window without a listed mode takes the desktop's format.
int DXGLsetMode(int32_t width, int32_t height, int32_t bits) {
  if (!DXGLDisplay.open) return 0;
  const int index = DXGLfindMode(width, height, 32);
  if (DXGLDisplay.flags & DXGLFullScreen) {
    if (index < 0) return 0;
    DXGLDisplay.modeIndex = index;
    DXGLDisplayFormat = DXGLModes[index].format;
  } else {
    DXGLDisplay.modeIndex = -1;
    if (index >= 0) {
      DXGLDisplayFormat = DXGLModes[index].format;
    } else {
      int32_t dw, dh, depth;
      PLTdesktopSize(&dw, &dh, &depth);
      if (depth != 32) return 0;
      DXGLDisplayFormat = FormatOf(32);
    }
  }
  DXGLDisplay.width = width;
  DXGLDisplay.height = height;
  DXGLDisplay.bits = bits;
  return 1;
}

int DXGLcreateBack(int32_t width, int32_t height) {
  for (uint32_t id : {SurfConvert, SurfFrameOut, SurfFrame, SurfBackBuffer}) DXGLreleaseSurf(id);
  return DXGLcreateSurf(SurfFrame, width, height, DXGLCapsSystemMem) &&
         DXGLcreateSurf(SurfFrameOut, width, height, DXGLCapsSystemMem);
}

// The primary surface is the window's client area: a frame in the engine's format that PLTpresent shows.
int DXGLcreatePrimary(int32_t width, int32_t height) {
  if (!DXGLDisplay.open) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!DXGLcreateSurf(SurfPrimary, width, height, 0)) continue;
    DXGLSurfTable[SurfPrimary]->allocWidth = DXGLSurfTable[SurfPrimary]->allocHeight = 0;
    DXGLPrimaryFormat = DXGLDisplayFormat;
    DXGLFormatDiff = !(DXGLPrimaryFormat == DXGLDisplayFormat);
    if (DXGLcreateBack(width, height)) return 1;
    DXGLreleaseSurf(SurfPrimary);
  }
  return 0;
}

void DXGLrelease() {
  for (uint32_t id = 0; id < 1000; ++id) {
    DXGLSurf* r = DXGLSurfTable[id];
    if (!r) continue;
    if (DXGLRestarting) {
      PLTsurfRelease(r->surface);
      r->surface = nullptr;
      r->locked = nullptr;
    } else {
      DXGLreleaseSurf(id);
    }
  }
  for (uint32_t id : {SurfZBuffer, SurfConvert, SurfFrameOut, SurfFrame, SurfBackBuffer, SurfPrimary}) DXGLreleaseSurf(id);
  DXGLDisplay.open = 0;
}

int D3DGLcreate(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags) {
  D3DGLrelease();
  return DXGLcreate(window, flags) && DXGLsetMode(width, height, bits) && DXGLcreatePrimary(width, height);
}

void D3DGLrelease() { DXGLrelease(); }

int DXGLpresent(int index) {
  if (NoDrawFlag) return 0;
  DXGLSurf* primary = DXGLSurfTable[SurfPrimary];
  DXGLSurf* src = DXGLgetSurf(SurfFrame + (index ? 1 : 0));
  if (!DXGLDisplay.open || !primary || !src || !primary->surface || !src->surface) return 0;
  DXGLlockSurf(SurfPrimary, 0);
  DXGLlockSurf(SurfFrame + (index ? 1 : 0), 0);
  const int32_t w = src->width, h = src->height;
  // An offset beyond the frame shows nothing of it; clamping keeps the strips within the screen.
  const int32_t sx = std::clamp(ScreenOffset.x, -w, w), sy = std::clamp(ScreenOffset.y, -h, h);
  const DXGLRect sr{std::max(-sx, 0), std::max(-sy, 0), w - std::max(sx, 0), h - std::max(sy, 0)};
  const int32_t dx = std::max(sx, 0), dy = std::max(sy, 0);
  if (sr.right > sr.left && sr.bottom > sr.top) PLTsurfCopy(primary->surface, dx, dy, src->surface, &sr, PLT_NO_KEY);
  const int32_t ax = sx < 0 ? -sx : sx, ay = sy < 0 ? -sy : sy;
  // Strips on the sides the image moved away from, and the corner between them.
  const int32_t stripX = sx > 0 ? 0 : w - ax, stripY = sy > 0 ? 0 : h - ay;
  if (sx != 0) {
    const DXGLRect r{stripX, dy, stripX + ax, dy + (h - ay)};
    DXGLfillRect(SurfPrimary, &r, 0);
  }
  if (sy != 0) {
    const DXGLRect r{dx, stripY, dx + (w - ax), stripY + ay};
    DXGLfillRect(SurfPrimary, &r, 0);
  }
  if (sx != 0 && sy != 0) {
    const DXGLRect r{stripX, stripY, stripX + ax, stripY + ay};
    DXGLfillRect(SurfPrimary, &r, 0);
  }
  if (DXGLpresentOverlay) DXGLpresentOverlay(primary->surface);
  // The window shows exactly one frame size; without a window there is nothing to show it on.
  if (primary->width == PLT_FRAME_W && primary->height == PLT_FRAME_H)
    PLTpresentFrame(primary->surface->pixels, primary->pitch);
  return 1;
}

int D3DGLsaveSurfaces() {
  if (g_park.saved) return 1;
  for (uint32_t id = 0; id < 1000; ++id) DXGLsaveSurf(id);
  for (int k = 0; k < 2; ++k) {
    g_park.record[k] = nullptr;
    if (DXGLsaveSurf(kParkedIds[k])) {
      g_park.record[k] = DXGLSurfTable[kParkedIds[k]];
      DXGLSurfTable[kParkedIds[k]] = nullptr;
    }
  }
  g_park.saved = 1;
  return 1;
}

int D3DGLrestoreSurfaces() {
  for (uint32_t id = 0; id < 1000; ++id) DXGLrestoreSurf(id);
  for (int k = 0; k < 2; ++k) {
    DXGLSurf* kept = g_park.record[k];
    g_park.record[k] = nullptr;
    if (!kept) continue;
    DXGLSurf* now = DXGLSurfTable[kParkedIds[k]];
    if (now && now->surface && !now->parked && now->width == kept->width && now->height == kept->height) {
      now->parked = kept->parked;
      kept->parked = nullptr;
      DXGLrestoreSurf(kParkedIds[k]);
    }
    std::free(kept->parked);
    if (kept->frameFlags & SurfFramesOwned) std::free(kept->frames);
    delete kept;
  }
  g_park.saved = 0;
  return 1;
}

int D3DGLrestart(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags) {
  DXGLRestarting = 1;
  const int ok = D3DGLcreate(window, width, height, bits, flags);
  DXGLRestarting = 0;
  return ok;
}

int D3DGLreset(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags) {
  D3DGLsaveSurfaces();
  D3DGLrestart(window, width, height, bits, flags);
  D3DGLrestoreSurfaces();
  return 1;
}

void DXGLreset() {
  D3DGLrelease();
  D3DGLrestoreSurfaces();
  DXGLresetSurfaces();
  DXGLDisplay = {nullptr, 0, -1, -1, 0, 0, 0, 0};
  DXGLDisplayFormat = DXGLPrimaryFormat = kBgrx;
  DXGLFormatDiff = DXGLRestarting = NoDrawFlag = 0;
  ScreenOffset = {};
  DXGLresetLog();
  D3DGLresetCamera();
}
