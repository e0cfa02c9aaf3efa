// Binds the interpreter's own command handlers.
#include "script/command.h"
#include "script/handlers.h"

void SCRbindCommands() {
  static const char* const kNop[] = {
      "DebugS",    "DebugW",    "EndIf",     "EndSwitch", "MdlInit",   "MdlChk",   "MdlLoad",    "MdlErase",
      "MdlMode",   "TweenCtrl", "CDrawMode", "CStencil",  "CPosM",     "CReductR", "CRotate",    "GLineAlloc",
      "GLineLoad", "GLineFree", "GLineGet",  "GLineSet",  "GLineSet2", "GLineAuto", "PDivAlloc", "PDivFree",
      "PDivGet",   "PDivSet",   "PDivAuto",  "GFillAlloc", "GFillFree", "GFillGet", "GFillSet",   "CurCtrl",
      "MsgReinit", "ExtGame",   "SysReset",
  };
  for (const char* w : kNop) SCRbind(w, SCRcomNop);
  static const struct {
    const char* word;
    ScrCmdHandler handler;
  } kOwn[] = {
#define MIVO_SCR_HANDLER(name) {#name, SCRcom##name},
      MIVO_SCR_HANDLERS
#undef MIVO_SCR_HANDLER
  };
  for (const auto& h : kOwn) SCRbind(h.word, h.handler);
}
