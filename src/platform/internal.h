#pragma once
// Between the platform's dispatch files and its backends; engine code never includes this.
#include <cstddef>
#include <cstdint>

struct PLTDesktopIcon;
struct PLTDesktopWindow;

// One backend's window, message-box and desktop calls; the dispatch files call the chosen one.
struct PLTWindowOps {
  void* (*open)(const char* utf8Title);
  void (*close)();
  void (*setTitle)(const char* utf8Title);
  void (*show)(int show);
  void (*getPos)(int32_t* x, int32_t* y);
  void (*setPos)(int32_t x, int32_t y);
  void (*borders)(int32_t* l, int32_t* t, int32_t* r, int32_t* b);
  void (*workArea)(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
  int (*setFullScreen)(int on);
  int (*present)(const uint8_t* pixels, int32_t pitch);  // pixels null: the last frame again
  void (*pump)();  // moves the system's pending events into the queue
  void (*textInput)(int on);
  int (*messageBox)(const char* caption, const char* text, uint32_t style);  // CP932 texts
  void (*desktopSize)(int32_t* width, int32_t* height, int32_t* depth);
  int (*desktopIcons)(PLTDesktopIcon* out, int max);
  int (*desktopMoveIcon)(int index, int32_t x, int32_t y);
  int (*desktopWindows)(PLTDesktopWindow* out, int max);
  int (*desktopPlace)(const PLTDesktopWindow& rec, int show, uint64_t after);
};
extern const PLTWindowOps PLTsdlWindowOps;
void* PLTsdlWindowHandle();  // the SDL window, null when none is open
extern const PLTWindowOps PLTheadlessWindowOps;
const PLTWindowOps& PLTwindowOps();

// Queues an event from the system (the backend has already told the input devices).
struct PLTEvent;
void PLTqueueEvent(const PLTEvent& e);

// The CP932 <-> UTF-8 conversions of the platform boundary ("CP932", so 0x5C stays a backslash). Output is
// always 0-terminated; a sequence that does not convert is dropped. Returns the bytes written.
size_t PLTcp932ToUtf8(const char* in, char* out, size_t cap);
size_t PLTutf8ToCp932(const char* in, char* out, size_t cap);
// The CP932 bytes taken by the first `chars` characters of utf8 (the system counts an edit caret in characters).
int32_t PLTutf8CaretToCp932(const char* utf8, int32_t chars);

// The SDL backend's message box and desktop (the entries of PLTsdlWindowOps).
int PLTsdlMessageBox(const char* caption, const char* text, uint32_t style);
void PLTsdlDesktopSize(int32_t* width, int32_t* height, int32_t* depth);
int PLTsdlDesktopIcons(PLTDesktopIcon* out, int max);
int PLTsdlDesktopMoveIcon(int index, int32_t x, int32_t y);
int PLTsdlDesktopWindows(PLTDesktopWindow* out, int max);
int PLTsdlDesktopPlace(const PLTDesktopWindow& rec, int show, uint64_t after);

// Headless message boxes: recorded, then answered by the scripted answer.
int PLTheadlessMessageBox(const char* caption, const char* text, uint32_t style);
// Headless clock.
uint32_t PLTheadlessTime();

// Headless desktop (the entries of PLTheadlessWindowOps).
void PLTheadlessDesktopSize(int32_t* width, int32_t* height, int32_t* depth);
int PLTheadlessDesktopIcons(PLTDesktopIcon* out, int max);
int PLTheadlessDesktopMoveIcon(int index, int32_t x, int32_t y);
int PLTheadlessDesktopWindows(PLTDesktopWindow* out, int max);
int PLTheadlessDesktopPlace(const PLTDesktopWindow& rec, int show, uint64_t after);

// The quit signals: SDL keeps its own handlers off (it would only turn a signal into an event that a script
// loop never pumps), and ours note the request (platform/signals.h).
void PLTsdlLeaveSignals();
void PLTposixCatchQuitSignals();

// Opening a file with the desktop's handler, and the process priority: the real calls and the headless ones.
int PLTposixOpen(const char* nativePath);
int PLTposixSetPriority(int high);
int PLTheadlessOpen(const char* nativePath);
int PLTheadlessSetPriority(int high);
