#pragma once
// The desktop around the game: its size, its icons and the other programs' windows. On Linux a program
// can neither read nor place other clients' windows or the file manager's icons, so the SDL backend
// reports no icon view and no windows; the headless backend holds a scripted desktop for tests.
#include <cstdint>

// Bits per pixel, width and height of the desktop (800x600x32 when there is no display).
void PLTdesktopSize(int32_t* width, int32_t* height, int32_t* depth);

struct PLTDesktopIcon {
  char text[260];
  int32_t x, y;
};
// Writes up to max icons of the desktop's icon view; -1 when there is no icon view to reach.
int PLTdesktopIcons(PLTDesktopIcon* out, int max);
// Moves icon index of the icon view; 1/0.
int PLTdesktopMoveIcon(int index, int32_t x, int32_t y);

struct PLTDesktopWindow {
  uint64_t id;
  int32_t left, top, right, bottom;  // the restored rectangle
  int32_t visible, minimized, maximized;
};
// Writes up to max top-level windows in z order (topmost first); returns how many there are (may exceed max).
int PLTdesktopWindows(PLTDesktopWindow* out, int max);
// Gives window id the placement rec (show: 7 minimised without activation, 3 maximised, 8 shown without
// activation) and puts it behind window after (0: at the top) without activating it; 1/0.
int PLTdesktopPlaceWindow(const PLTDesktopWindow& rec, int show, uint64_t after);

