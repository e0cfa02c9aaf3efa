#pragma once
// The system commands: another program started while the engine steps aside, the end of the game, message
// boxes, the window's system menu, and the configuration groups with the system settings.
#include <cstddef>
#include <cstdint>

#include "script/command.h"

enum : int32_t { CFG_GROUPS = 4, CFG_ITEMS = 16, CFG_STRING_BYTES = 256, CFG_VOLUME_LEVELS = 100 };

// Kept for the scripts only; the engine never saves them.
struct CfgGroupRec {
  int32_t first[CFG_ITEMS];
  char strings[CFG_ITEMS][CFG_STRING_BYTES];
  int32_t second[CFG_ITEMS];
};
extern CfgGroupRec CfgGroup[CFG_GROUPS];

// The percentage (0..99) that a volume level 0..99 stands for; -1 for a level outside the table.
int32_t SYSvolumePercent(int32_t level);
// The message-box text rules over a CP932 text: a backslash and N or n make a line break, two backslashes
// one, a backslash before anything else is dropped. Writes at most cap - 1 bytes and a 0; returns the length.
size_t SYSboxText(const char* in, char* out, size_t cap);
// The message-box style of MsgBox's type word (icon byte 0, buttons byte 1, default button byte 2).
uint32_t SYSboxStyle(int32_t type);

// The system command words (ShellExit, GameEnd, MsgBox, WinMenu, CfgCtrl) and their binding.
ScrBindingList SYScommandList();
void SYSbindCommands();
// Configuration groups back to zero.
void SYSreset();
