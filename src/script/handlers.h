/*
 * Keeps the interpreter's command names in a single list macro and expands it here into one
 * declaration per name, all taking ScrArgs by reference. The list macro stays defined after this
 * header, so an includer can expand it again with its own MIVO_SCR_HANDLER.
 */
#pragma once
// The interpreter's own command handlers.
#include "script/command.h"

#define MIVO_SCR_HANDLERS                                                                             \
  MIVO_SCR_HANDLER(Connect) MIVO_SCR_HANDLER(Jump) MIVO_SCR_HANDLER(ExtJump) MIVO_SCR_HANDLER(ForceJump) \
  MIVO_SCR_HANDLER(Call) MIVO_SCR_HANDLER(ExtCall) MIVO_SCR_HANDLER(Return) MIVO_SCR_HANDLER(ClrRet)   \
  MIVO_SCR_HANDLER(GetLabel) MIVO_SCR_HANDLER(GetExtLabel) MIVO_SCR_HANDLER(CallSub)                   \
  MIVO_SCR_HANDLER(ExtCallSub) MIVO_SCR_HANDLER(CallPop) MIVO_SCR_HANDLER(CallPush)                    \
  MIVO_SCR_HANDLER(ReserveJump) MIVO_SCR_HANDLER(Wait) MIVO_SCR_HANDLER(WaitR) MIVO_SCR_HANDLER(If)     \
  MIVO_SCR_HANDLER(On) MIVO_SCR_HANDLER(If2) MIVO_SCR_HANDLER(Else) MIVO_SCR_HANDLER(Switch)            \
  MIVO_SCR_HANDLER(Case) MIVO_SCR_HANDLER(Loop) MIVO_SCR_HANDLER(SkipReset)                            \
  MIVO_SCR_HANDLER(RegSetStr) MIVO_SCR_HANDLER(RegSetNum) MIVO_SCR_HANDLER(RegLoad)                    \
  MIVO_SCR_HANDLER(RegPrintf) MIVO_SCR_HANDLER(RegCopy) MIVO_SCR_HANDLER(RegFill)                      \
  MIVO_SCR_HANDLER(RegStrLen) MIVO_SCR_HANDLER(RegCalc) MIVO_SCR_HANDLER(GetAppInfo)                   \
  MIVO_SCR_HANDLER(SetAppInfo)

// Connect, for example, becomes void SCRcomConnect(ScrArgs& a). It is undefined after use so a
// later expansion can define it differently.
#define MIVO_SCR_HANDLER(name) void SCRcom##name(ScrArgs& a);
MIVO_SCR_HANDLERS
#undef MIVO_SCR_HANDLER
