#pragma once
// The mouse cursor: a custom shape loaded from a cursor file, its visibility and the pointer position.
#include <cstdint>
#include <vector>

#include "files/fileio.h"

enum : int32_t { CUR_PATH_MAX = 260 };

struct CursorStateRec {
  int32_t handle;         // custom shape, 0 none (PLT_CURSOR_ARROW for "_arrow_")
  int32_t mode;           // set by Mouse with any value but 255 and -255
  int32_t shown;          // Mouse 255 / -255
  char path[CUR_PATH_MAX];  // the loaded cursor file, empty when none
  int32_t visible;        // last applied shape state
  int32_t frameArrow;
};
extern CursorStateRec CursorState;

// Loose cursor files through the file layer: 1 when the file exists; with out, its bytes are read into it.
// Names are relative to the game folder or start with the secondary root.
int CURreadDiskFile(const char* path, std::vector<uint8_t>* out);

// Where cursor files come from and what decides their kind; tests replace the readers.
struct CURHooks {
  int (*readFile)(const char* path, std::vector<uint8_t>* out) = CURreadDiskFile;
  const char* (*dataRoot)() = FILsecondaryRoot;  // "" or null when there is none
  // Global flag 104 (animated cursors first), set by the module that keeps the global flags; null reads 0.
  int (*aniFlag)() = nullptr;
  // The message window's cursor-hide word and hidden flag, set by the message module; null reads 0.
  int32_t (*cursorHide)() = nullptr;
  int (*msgHidden)() = nullptr;
};
extern CURHooks CURhook;

// Loads the custom cursor by name (its extension is replaced); returns the stored path.
const char* CURload(const char* name);
// The loaded cursor file, "" when none.
const char* CURcurrentPath();
void CURupdate(int force);
int CURsetPos(int32_t x, int32_t y);
// Forgets the custom cursor and hides the pointer (MouseReset).
void CURforget();
// Steps an animated shape; once per frame.
void CURanimate(uint32_t nowMs);
// Start-up state (hooks stay).
void CURreset();
