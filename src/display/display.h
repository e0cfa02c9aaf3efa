#pragma once
// The display: device state, display modes, frame surfaces and present.
#include <cstdint>

#include "platform/surface.h"

enum : uint32_t {
  DXGLFullScreen = 0x004,
  DXGLDevice3D = 0x020,
  DXGLEmulation = 0x100,
  DXGLEnum3D = 0x200,
};

// The engine's pixel format: bit count and the channel masks.
struct DXGLPixelFormat {
  uint32_t bits, rMask, gMask, bMask;
  bool operator==(const DXGLPixelFormat&) const = default;
};

struct DXGLModeEntry {
  uint32_t width, height, refresh, bits;
  DXGLPixelFormat format;
};

enum : int { DXGLMaxModes = 4096 };

struct DXGLDisplayState {
  void* window;
  uint32_t flags;  // DXGLFlags
  int modeCount;   // -1 when the list is empty
  int modeIndex;   // the mode set in full screen, -1 in a window
  int32_t width, height, bits;  // DXGLDisplaySize
  int open;
};

extern DXGLDisplayState DXGLDisplay;
extern DXGLModeEntry DXGLModes[DXGLMaxModes];
extern DXGLPixelFormat DXGLDisplayFormat;
extern DXGLPixelFormat DXGLPrimaryFormat;
extern int DXGLFormatDiff;
extern int DXGLRestarting;

// Written by the scripts and the movie player, read when presenting.
extern int NoDrawFlag;
struct DXGLOffset {
  int32_t x, y;
};
extern DXGLOffset ScreenOffset;

int D3DGLcreate(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags);
void D3DGLrelease();
int DXGLcreate(void* window, uint32_t flags);
int DXGLsetMode(int32_t width, int32_t height, int32_t bits);
int DXGLcreatePrimary(int32_t width, int32_t height);
int DXGLcreateBack(int32_t width, int32_t height);
void DXGLrelease();
int DXGLpresent(int index);
// Drawn over the primary surface just before each present (the shown movies), or null.
extern void (*DXGLpresentOverlay)(PLTSurface* primary);

int DXGLlistModes();
int DXGLaddMode(const PLTDisplayMode& m);
int DXGLfindMode(int32_t width, int32_t height, int32_t bits);  // index or -2

// Park every surface, reopen the display with new flags, unpark (the window/full-screen switch).
int D3DGLsaveSurfaces();
int D3DGLrestoreSurfaces();
// Reopens the display during a switch, surface records kept.
int D3DGLrestart(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags);
int D3DGLreset(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags);

// There is never a 3D device here: the quad path stays out and the blitters never hand off to it.
inline bool D3DGLdeviceExists() { return false; }

// Closes the display and returns all display state to start-up values.
void DXGLreset();
