#pragma once
// The scene's command handlers (surfaces, cell tables, cells, frames and composition control).
#include "display/surface.h"
#include "script/command.h"

#define MIVO_SCENE_HANDLERS                                                                                         \
  X(SInit) X(SChk) X(SMake) X(LoadPic) X(SSize) X(LoadPicAdd) X(LoadPicAddA) X(SMode) X(SErase) X(SFillR) X(SCopy) \
  X(SCopyR) X(SPrintf) X(CellTSet) X(CellTReset) X(CellI) X(CInit) X(CChk) X(CAChk) X(CAnime) X(CExtAnime)          \
  X(CAStop) X(CMake) X(CMakeZ) X(ChangeZ) X(CUpdate) X(CShow) X(CShowGroup) X(CPos) X(CPosZ) X(CDrawSurf) X(CGroup) \
  X(CSurf) X(CSrc) X(CReduct) X(CTone) X(CMove) X(CAlpha) X(CCKey) X(CRedraw) X(CErase) X(CReductXY) X(CSrcA)       \
  X(CToneC) X(CAlphaM) X(CSrcC) X(CSrcAC) X(CClip) X(COvl) X(CCell) X(CCellA) X(CCopy) X(CCopyReg) X(CWrk)          \
  X(CLWrk) X(CAdjMsg) X(Write) X(DispOff) X(ScreenPos) X(ScreenClip) X(MChkChr) X(RedrawWait) X(OvlCtrl)           \
  X(RedrawAll) X(ForceNoDraw) X(PartsBuilt) X(CExtDraw) X(CExtPrm)

#define X(name) void SCRcom##name(ScrArgs& a);
MIVO_SCENE_HANDLERS
#undef X
