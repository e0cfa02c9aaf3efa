#pragma once
// The shell's process values and its entry: start-up, the message and frame loop, the exit sequence.
#include <cstdint>

#include "platform/events.h"

// ExitCode: the low byte names the stage reached, 0x8000 marks a failure, the other bits say what to undo.
enum : uint32_t {
  APP_EXIT_RUNNING = 1,     // another copy runs already
  APP_EXIT_NOSETUP = 0x8010,  // start-up failed before anything was set up (the game folder is missing)
  APP_EXIT_WINDOW = 0xE812,   // the main window could not be created
  APP_EXIT_ENGINE = 0xE813,   // the engine start-up failed
  APP_EXIT_NORMAL = 0x6820,   // the quit message was received
  APP_EXIT_UNMOUNT = 0x2000, APP_EXIT_UNINIT = 0x4000, APP_EXIT_DESKTOP = 0x800,
};

// The window messages the shell posts to itself (APP_WM_CLOSE, ...) are in platform/events.h.

extern char ProgramDir[4096];  // the game folder, absolute, without a trailing separator (the root keeps it)
extern uint32_t OsVersionCode;
extern int32_t DesktopWidth, DesktopHeight, DesktopDepth;
extern int32_t ClientWidth, ClientHeight;
extern uint32_t EngineUp;
extern uint32_t WheelRollMsg;
extern void* MainWindow;
extern uint32_t FullScreen, ModeSwitching;
extern uint32_t SwitchFocusPending;  // a switch hid the window; its focus loss is the switch's until the focus returns
extern char SavedCursorPath[260];
extern int32_t WheelDelta;
extern uint32_t WindowClosing, AppActive, AppWasActive, ModeResetReq;

// The whole process: start-up on the game folder (null: the executable's folder), loop, exit sequence.
uint32_t WinMain(const char* gameDir);
// Start-up steps; 0 when the loop may run, else the ExitCode to end with.
uint32_t APPstartUp(const char* gameDir);
// Handles every waiting message; 1 when the quit message came.
int APPdispatchMessages();
// The exit sequence for the code; returns it.
uint32_t APPexitSequence(uint32_t code);
// Fills OsVersionCode, ProgramDir (also made the current folder) and the desktop size; 0 when the
// game folder cannot be found.
int APPinitSysInfo(const char* gameDir);
// Mounts the game's packs in their fixed order; PackCount holds the slots filled.
void APPmountPacks();
extern uint32_t PackCount;

// The window procedure over one event or posted message.
int32_t APPwndProc(const PLTEvent& e);
int APPcreateWindow();
void APPsetWindowStyle(uint32_t fullScreen);
void APPapplyWindowMode(int centre);
void APPcalcWindowPos(int32_t* x, int32_t* y);
void APPsetWindowPos(int32_t x, int32_t y);
int APPleaveFullScreen();
int APPenterFullScreen();
int APPmessageBox(void* owner, const char* text, const char* caption, uint32_t style);
// Destroys the main window: the destroy message runs the close path, then the window goes.
void APPdestroyMainWindow();

// Engine start-up (restart 1 keeps the script system) and shut-down.
int APPinitEngine(int restart);
void APPshutdownEngine(int keepScript);
// Whether the exit voice still plays (the shut-down waits for it, at most a few seconds).
extern int (*APPexitVoicePlaying)();

// The process status for an ExitCode: 0 for the normal end, else the stage byte.
int APPprocessStatus(uint32_t code);

// Returns every shell table to its start-up state.
void APPreset();
