#pragma once
// The input commands: buttons, the keyboard mouse and the mouse cursor.
#include <cstdint>

#include "script/command.h"

class ScrArgs;

void SCRcomKeyJump(ScrArgs& a);
void SCRcomKeyStsGet(ScrArgs& a);
void SCRcomKeyStsSet(ScrArgs& a);
void SCRcomKeyMouse(ScrArgs& a);
void SCRcomKeyReset(ScrArgs& a);
void SCRcomMouse(ScrArgs& a);
void SCRcomMPos(ScrArgs& a);
void SCRcomMClip(ScrArgs& a);
void SCRcomMouseReset(ScrArgs& a);

// The input word a KeyStsGet type selects.
uint32_t DILstateWord(int32_t type);

// The input command words and their binding.
ScrBindingList DILcommandList();
void DILbindCommands();
