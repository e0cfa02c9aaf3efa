#pragma once
// Script commands of the message window, bound by MSGbindCommands().
#include <cstdint>

#include "script/command.h"

class ScrArgs;

// The message window's command words and their binding (MSGinit installs the hooks).
ScrBindingList MSGcommandList();
void MSGbindCommands();

// Applies a shared modification code (0 set, 1 or, 2 and-not, 3 and, 4 xor, 16 add, 17 subtract, 18/34
// multiply, 19 signed divide, 20 remainder, 35 unsigned divide; a divisor of 0 leaves v). 0 for other codes.
int MSGmodify(int32_t* v, int32_t op, int32_t a);
// mode 0 copies the message settings into registers r[0..7], mode 1 back; negative register numbers skip.
void MSGexchangeSettings(int32_t mode, const int32_t r[8]);

void SCRcomTSet(ScrArgs& a);
void SCRcomMsgKeySet(ScrArgs& a);
void SCRcomMsgKeySts(ScrArgs& a);
void SCRcomMsgCSet(ScrArgs& a);
void SCRcomMsgCReset(ScrArgs& a);
void SCRcomMsgHideGet(ScrArgs& a);
void SCRcomMsgHideSet(ScrArgs& a);
void SCRcomMsgHideUpd(ScrArgs& a);
void SCRcomMsgHideReset(ScrArgs& a);
void SCRcomCurHideGet(ScrArgs& a);
void SCRcomCurHideSet(ScrArgs& a);
void SCRcomMsgSmooth(ScrArgs& a);
void SCRcomMsgConfig(ScrArgs& a);
void SCRcomMsgRect(ScrArgs& a);
void SCRcomMsgFace(ScrArgs& a);
void SCRcomMsgVoice(ScrArgs& a);
