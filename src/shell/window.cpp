// The main window, its window procedure over the platform's events, and the switch between window and
// full screen.
#include <cstdio>

#include "files/appinfo.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/frame.h"
#include "shell/modules.h"

void* MainWindow = nullptr;
uint32_t FullScreen = 0, ModeSwitching = 0, SwitchFocusPending = 0;
char SavedCursorPath[260];
int32_t WheelDelta = 0;
uint32_t WindowClosing = 0, AppActive = 0, AppWasActive = 1, ModeResetReq = 1;

namespace {

constexpr uint16_t kVkReturn = 0x0D, kVkF4 = 0x73;
constexpr uint32_t kDisplayWindowed = 0x300, kDisplayFull = 0x304;

void ReopenDisplay(uint32_t flags) { D3DGLreset(MainWindow, 800, 600, 32, flags); }

// Steps shared by both directions of the switch, before the display reopens.
void ParkForSwitch() {
  ModeSwitching = 1;
  SurfReloadFlag = 1;
}

// Remembers and unloads the custom cursor, then hides the window. Hiding takes the focus away; the desktop
// reports that only after the switch is done, and gives the focus back when the window shows again. Until
// then a focus loss belongs to the switch.
void HideForSwitch() {
  std::snprintf(SavedCursorPath, sizeof SavedCursorPath, "%s", CursorState.path);
  CURload("");
  SwitchFocusPending = 1;
  PLTwindowShow(0);
}

void CloseOrDestroy(bool destroy) {
  if (!EngineUp) {
    if (destroy) PLTpostQuit(1);
    return;
  }
  ScrRunning = 0;
  WindowClosing = 1;
  if (FullScreen) {
    APPleaveFullScreen();
    SAVsetGblFlag(1000);  // the next start is full screen again
  }
  APPsetMessageHooks(MainWindow, 1, 0);
  CURload("");  // forget the custom cursor
  APPshutdownEngine(0);
  EngineUp = 0;
  PLTpostQuit(1);
}

// The close box: the script's quit dialog decides, through popup layer 1.
void SystemClose() {
  if (RegArea[10]) return;
  MOVclose(-1);
  int32_t word = 0;
  const int32_t flags = ExCmdManager(2, 1, 0, &word);
  constexpr int32_t kAppend = 16;  // past the last entry of the layer
  if (flags & (1 << 30)) {
    int32_t code = 0x1F1;
    ExCmdManager(19, 1, kAppend, &code);
  }
  int32_t open = 0x101;
  ExCmdManager(19, 1, kAppend, &open);
}

void SwitchMode() {
  ScrRunning = 0;
  if (FullScreen)
    APPleaveFullScreen();
  else
    APPenterFullScreen();
  DILclearStateGroups(1, 1, 0, 0);
  ModeResetReq = 1;
  ScrRunning = 1;
}

void ModeSwitched(int32_t full) {
  if (!WindowClosing) {
    PLTwindowShow(1);
    APPapplyWindowMode(0);
    CURload(SavedCursorPath);
    PLTEvent paint{};
    paint.type = PLT_EV_PAINT;
    PLTpushEvent(paint);
  }
  RegArea[SCR_REG_MODE_SWITCHED] = 1;
  if (!WindowClosing) full == 1 ? SAVsetGblFlag(1000) : SAVclearGblFlag(1000);
  SurfReloadFlag = 0;
  if (EngineUp) APPrepaint();
  ModeSwitching = 0;
}

void Activate(int32_t active) {
  DILacquire(active);
  AppActive = static_cast<uint32_t>(active);
  if (active) SwitchFocusPending = 0;
  const bool reopening = DXGLRestarting || ModeSwitching || SwitchFocusPending;
  if (!active && FullScreen && !reopening && !WindowClosing && !MovieClosingFlag) APPleaveFullScreen();
}

int32_t KeyDown(const PLTEvent& e) {
  if (e.mod & PLT_MOD_ALT) {
    if (e.vk == kVkReturn && !e.a) {
      SwitchMode();
      return 0;
    }
    if (e.vk == kVkF4) {
      RegArea[10] = 1;  // the next logic frame closes the window
      return 0;
    }
  }
  int32_t result = 0;
  return IMEfilterMessage(MainWindow, &e, &result) ? result : 0;
}

int32_t UserMessage(const PLTEvent& e) {
  switch (e.msg) {
    case APP_WM_CLOSE: CloseOrDestroy(false); return 0;
    case APP_WM_DESTROY: CloseOrDestroy(true); return 0;
    case APPM_MODESWITCHED: ModeSwitched(e.a); return 0;
    default:
      if (WheelRollMsg && e.msg == WheelRollMsg) WheelDelta += e.a;
      return 0;
  }
}

}  // namespace

int32_t APPwndProc(const PLTEvent& e) {
  int32_t result = 0;
  switch (e.type) {
    case PLT_EV_CLOSE: CloseOrDestroy(false); break;
    case PLT_EV_SYSCLOSE: SystemClose(); break;
    case PLT_EV_ACTIVATE: Activate(e.a); break;
    case PLT_EV_PAINT:
      if (ScrRunning) APPrepaint();
      break;
    case PLT_EV_MOVE:
      if (ScrRunning && !FullScreen) {
        int32_t x, y;
        PLTwindowGetPos(&x, &y);
        APPsetWindowPos(x, y);
      }
      break;
    case PLT_EV_MOUSEMOVE: CURupdate(0); break;  // where the system would ask for the cursor shape
    case PLT_EV_KEYDOWN: return KeyDown(e);
    case PLT_EV_WHEEL: WheelDelta += e.a; break;
    case PLT_EV_KEYUP:
    case PLT_EV_TEXT:
    case PLT_EV_EDIT: IMEfilterMessage(MainWindow, &e, &result); break;
    case PLT_EV_USER: return UserMessage(e);
    default: break;
  }
  return result;
}

int APPcreateWindow() {
  MainWindow = PLTwindowOpen(APPinfoString(0));
  if (!MainWindow) return 0;
  APPapplyWindowMode(0);
  APPsetWindowStyle(FullScreen);
  return 1;
}

void APPdestroyMainWindow() {
  PLTEvent destroy{};
  destroy.type = PLT_EV_USER;
  destroy.msg = APP_WM_DESTROY;
  APPwndProc(destroy);
  PLTwindowClose();
  MainWindow = nullptr;
}

void APPsetWindowStyle(uint32_t fullScreen) { PLTwindowSetFullScreen(fullScreen ? 1 : 0); }

void APPapplyWindowMode(int centre) {
  if (FullScreen) return;  // the window covers the desktop by itself
  int32_t x, y;
  if (centre) {
    int32_t l, t, r, b;
    PLTwindowBorders(&l, &t, &r, &b);
    x = (DesktopWidth - (ClientWidth + l + r)) / 2;
    y = (DesktopHeight - (ClientHeight + t + b)) / 2;
    APPsetWindowPos(x, y);
  } else {
    APPcalcWindowPos(&x, &y);
  }
  PLTwindowSetPos(x, y);
}

void APPcalcWindowPos(int32_t* x, int32_t* y) {
  int32_t l, t, r, b;
  PLTwindowBorders(&l, &t, &r, &b);
  const int32_t outerW = ClientWidth + l + r, outerH = ClientHeight + t + b;
  const int32_t sx = SAVgetGblValue(13), sy = SAVgetGblValue(14);
  if (sx && sy) {
    *x = sx - 0x10000;
    *y = sy - 0x10000;
  } else {
    *x = (DesktopWidth - outerW) / 2;
    *y = (DesktopHeight - outerH) / 2;
    APPsetWindowPos(*x, *y);
  }
  // Keep the whole window, caption first, on the work area.
  int32_t ax, ay, aw, ah;
  PLTworkArea(&ax, &ay, &aw, &ah);
  int32_t cx = *x, cy = *y;
  if (cx + outerW > ax + aw) cx = ax + aw - outerW;
  if (cy + outerH > ay + ah) cy = ay + ah - outerH;
  if (cx < ax) cx = ax;
  if (cy < ay) cy = ay;
  if (cx != *x || cy != *y) {
    *x = cx;
    *y = cy;
    APPsetWindowPos(cx, cy);
  }
}

void APPsetWindowPos(int32_t x, int32_t y) {
  SAVsetGblValue(13, x + 0x10000);
  SAVsetGblValue(14, y + 0x10000);
}

int APPleaveFullScreen() {
  if (!FullScreen || ModeSwitching) return 1;
  ParkForSwitch();
  MOVsuspendAll();
  HideForSwitch();
  ReopenDisplay(kDisplayWindowed);
  FullScreen = 0;
  APPsetWindowStyle(0);
  MOVresumeAll();
  APPrestoreDesktop();
  DILrecreate(MainWindow);
  OGGrefreshHost();
  PLTpostMessage(APPM_MODESWITCHED, 0, 0);
  return 1;
}

int APPenterFullScreen() {
  if (FullScreen || ModeSwitching) return 1;
  int32_t x, y;
  PLTwindowGetPos(&x, &y);
  APPsetWindowPos(x, y);
  ParkForSwitch();
  APPsaveDesktop();
  MOVsuspendAll();
  HideForSwitch();
  ReopenDisplay(kDisplayFull);
  FullScreen = 1;
  APPsetWindowStyle(1);
  MOVresumeAll();
  DILrecreate(MainWindow);
  OGGrefreshHost();
  PLTpostMessage(APPM_MODESWITCHED, 1, 0);
  return 1;
}

int APPmessageBox(void*, const char* text, const char* caption, uint32_t style) {
  return PLTmessageBox(caption, text, style);
}
