// The interpreter's own command words.
#include "script/command.h"
#include "script/handlers.h"

namespace {
// The comma is part of the macro, so entries stand side by side without separators.
#define MIVO_SCR_NOP(name) ScrBinding{#name, SCRcomNop},
// For the word Jump this gives {"Jump", SCRcomJump} and the comma.
#define MIVO_SCR_HANDLER(name) MIVO_SCR_BIND(name),
const ScrBinding kCommands[] = {
    // Words that do nothing here.
    MIVO_SCR_NOP(DebugS) MIVO_SCR_NOP(DebugW) MIVO_SCR_NOP(EndIf) MIVO_SCR_NOP(EndSwitch) MIVO_SCR_NOP(MdlInit)
    MIVO_SCR_NOP(MdlChk) MIVO_SCR_NOP(MdlLoad) MIVO_SCR_NOP(MdlErase) MIVO_SCR_NOP(MdlMode) MIVO_SCR_NOP(TweenCtrl)
    MIVO_SCR_NOP(CDrawMode) MIVO_SCR_NOP(CStencil) MIVO_SCR_NOP(CPosM) MIVO_SCR_NOP(CReductR) MIVO_SCR_NOP(CRotate)
    MIVO_SCR_NOP(GLineAlloc) MIVO_SCR_NOP(GLineLoad) MIVO_SCR_NOP(GLineFree) MIVO_SCR_NOP(GLineGet)
    MIVO_SCR_NOP(GLineSet) MIVO_SCR_NOP(GLineSet2) MIVO_SCR_NOP(GLineAuto) MIVO_SCR_NOP(PDivAlloc)
    MIVO_SCR_NOP(PDivFree) MIVO_SCR_NOP(PDivGet) MIVO_SCR_NOP(PDivSet) MIVO_SCR_NOP(PDivAuto)
    MIVO_SCR_NOP(GFillAlloc) MIVO_SCR_NOP(GFillFree) MIVO_SCR_NOP(GFillGet) MIVO_SCR_NOP(GFillSet)
    MIVO_SCR_NOP(CurCtrl) MIVO_SCR_NOP(MsgReinit) MIVO_SCR_NOP(ExtGame) MIVO_SCR_NOP(SysReset)
    // The interpreter's handlers.
    MIVO_SCR_HANDLERS};
#undef MIVO_SCR_HANDLER
#undef MIVO_SCR_NOP
}  // namespace

// The list points into kCommands, which lasts as long as the program, so callers may keep it.
ScrBindingList SCRcommandList() { return SCRlist(kCommands); }
// A word that fails is reported on stderr by SCRbind. Calling this twice needs SCRunbindAll in
// between, or each word is refused as bound already.
void SCRbindCommands() { SCRbindList(SCRcommandList()); }
