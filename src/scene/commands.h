/*
 * Holds the scene's command words as one X-macro list, so that the handler declarations here and
 * the binding table in commands.cpp come from the same names. Whoever expands the list defines X
 * first and undefines it afterwards. A word added to the list needs a function with the SCRcom
 * prefix, or the table has nothing to link to.
 */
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
  X(RedrawAll) X(ForceNoDraw) X(PartsBuilt) X(CExtDraw) X(CExtPrm)                  \
  X(PalAlloc) X(PalLoad) X(PalGet) X(PalSet) X(PalSetGroup) X(LTblAlloc) X(LTblLoad) X(LTblSet) X(LTblSet2)       \
  X(PDiv16Alloc) X(PDiv16Get) X(PDiv16Set) X(RstExAlloc) X(RstExGet) X(RstExSet) X(RstExAuto)  \
  X(AxisMapCtrl) X(PrmMapCtrl) X(PDiv16Auto) X(ChipMode) X(ChipAlloc) X(ChipPrm) X(ChipDel) X(ChipUpdate)    \
  X(ScrSnap) X(ColFilter)

// CInit, for example, becomes the declaration of SCRcomCInit, which takes the argument reader by
// reference.
#define X(name) void SCRcom##name(ScrArgs& a);
MIVO_SCENE_HANDLERS
#undef X
// The shared free of PalFree, LTblFree, PDiv16Free and RstExFree.
void SCRcomTblFree(ScrArgs& a);
