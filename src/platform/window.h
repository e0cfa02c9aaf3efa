#pragma once
// The one game window: an 800x600 client area that shows 32-bit BGRX frames. Titles are CP932 bytes.
#include <cstdint>

enum : int32_t { PLT_FRAME_W = 800, PLT_FRAME_H = 600 };

// Creates the hidden window with its icon; returns its handle, null when it cannot be made.
void* PLTwindowOpen(const char* title);
void PLTwindowClose();
void PLTwindowSetTitle(const char* title);
void PLTwindowShow(int show);
// Outer top-left corner of the window, in screen pixels.
void PLTwindowGetPos(int32_t* x, int32_t* y);
void PLTwindowSetPos(int32_t x, int32_t y);
// Widths of the frame around the client area: left, top (caption included), right, bottom.
void PLTwindowBorders(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The desktop's usable area in screen pixels (panels left out).
void PLTworkArea(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// Desktop full screen with the frame scaled and letterboxed (no display mode change); 0 back to the window.
int PLTwindowSetFullScreen(int on);
// Shows an 800x600 frame of BGRX pixels whose rows lie pitch bytes apart; returns 1 (0 without a window).
int PLTpresentFrame(const uint8_t* pixels, int32_t pitch);
// Shows the last presented frame again (a repaint); returns 1 when there was one.
int PLTrepresent();
// Lets the screen saver start as the desktop decides (1), or holds it off (0).
void PLTallowScreenSaver(int allow);
