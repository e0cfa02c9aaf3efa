// Window, message-box and desktop calls: titles converted to UTF-8 here, the rest handed to the chosen
// backend's table.
#include "platform/window.h"

#include "platform/backend.h"
#include "platform/desktop.h"
#include "platform/internal.h"
#include "platform/msgbox.h"

// The table is picked anew at each call, so nothing here holds on to a backend. Both tables have
// to fill every entry used below, because the calls go through them unchecked.
const PLTWindowOps& PLTwindowOps() { return PLTisHeadless() ? PLTheadlessWindowOps : PLTsdlWindowOps; }

void* PLTwindowOpen(const char* title) {
  char utf8[1024];
  // A null title counts as an empty one. The UTF-8 text lives in this stack buffer, so it is gone
  // once the backend's open returns.
  PLTcp932ToUtf8(title ? title : "", utf8, sizeof utf8);
  return PLTwindowOps().open(utf8);
}

void PLTwindowClose() { PLTwindowOps().close(); }

void PLTwindowSetTitle(const char* title) {
  char utf8[1024];
  PLTcp932ToUtf8(title ? title : "", utf8, sizeof utf8);
  PLTwindowOps().setTitle(utf8);
}

void PLTwindowShow(int show) { PLTwindowOps().show(show); }
void PLTwindowGetPos(int32_t* x, int32_t* y) { PLTwindowOps().getPos(x, y); }
void PLTwindowSetPos(int32_t x, int32_t y) { PLTwindowOps().setPos(x, y); }
void PLTwindowBorders(int32_t* l, int32_t* t, int32_t* r, int32_t* b) { PLTwindowOps().borders(l, t, r, b); }
void PLTworkArea(int32_t* x, int32_t* y, int32_t* w, int32_t* h) { PLTwindowOps().workArea(x, y, w, h); }
int PLTwindowSetFullScreen(int on) { return PLTwindowOps().setFullScreen(on); }
// Null pixels stop here with 0, because the backend's present takes null as the request to repeat
// the last frame, which is how PLTrepresent uses it.
int PLTpresentFrame(const uint8_t* pixels, int32_t pitch) { return pixels ? PLTwindowOps().present(pixels, pitch) : 0; }
int PLTrepresent() { return PLTwindowOps().present(nullptr, 0); }

// Caption and text go on with the bytes they came with; unlike the window title they get no
// conversion here.
int PLTmessageBox(const char* caption, const char* text, uint32_t style) {
  return PLTwindowOps().messageBox(caption, text, style);
}

void PLTdesktopSize(int32_t* width, int32_t* height, int32_t* depth) { PLTwindowOps().desktopSize(width, height, depth); }
int PLTdesktopIcons(PLTDesktopIcon* out, int max) { return PLTwindowOps().desktopIcons(out, max); }
int PLTdesktopMoveIcon(int index, int32_t x, int32_t y) { return PLTwindowOps().desktopMoveIcon(index, x, y); }
int PLTdesktopWindows(PLTDesktopWindow* out, int max) { return PLTwindowOps().desktopWindows(out, max); }
int PLTdesktopPlaceWindow(const PLTDesktopWindow& rec, int show, uint64_t after) {
  return PLTwindowOps().desktopPlace(rec, show, after);
}
