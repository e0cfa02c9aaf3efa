#pragma once
// What higher modules provide to the interpreter, set at start-up. A null hook means "not there":
// the interpreter then does the least it can (documented per hook).
#include <cstddef>
#include <cstdint>
#include <vector>

struct ScrHooks {
  // The message-text processor: runs message text from offset pc of the running script's text.
  // Null: a message block stops the task.
  uint32_t (*msgStep)(uint32_t pc, uint32_t* flags) = nullptr;
  // Carries out a posted load (clears bit 24 of ScrInterrupt). Null: the request is dropped.
  int (*pendingLoad)() = nullptr;
  // Font start-up and shut-down, run by SCRinit and SCRshutdown.
  void (*fontInit)() = nullptr;
  void (*fontShutdown)() = nullptr;
  // Input state seen by the system registers (0 when null).
  int32_t (*mouseX)() = nullptr;
  int32_t (*mouseY)() = nullptr;
  uint32_t (*padAll)() = nullptr;
  // Resets the frame clock (SkipReset).
  void (*resetFrameClock)() = nullptr;
  // Sets the main window's caption (SetAppInfo of the title).
  void (*setCaption)(const char* title) = nullptr;
};
extern ScrHooks ScrHook;

// Reads a resource of the given kind ("Script", "Dat") whole. On failure returns 0 and writes the
// path it looked for into tried. Tests replace it with an in-memory set of files.
using ScrFileReader = int (*)(const char* name, const char* kind, std::vector<char>& out, char* tried,
                              size_t triedCap);
extern ScrFileReader ScrReadFile;
// The reader it starts as: the file layer's resolver and loader.
int SCRreadResource(const char* name, const char* kind, std::vector<char>& out, char* tried, size_t triedCap);
