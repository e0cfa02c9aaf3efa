#pragma once
// The save module's command words, each once: the slot and global-file commands (SAV), and the history's
// (HIS: pages, replay, back-log, choices, skip, music). Each handler lives in its topic's file.
#include "script/command.h"

#define MIVO_SAV_HANDLERS \
  X(IFNameSet) X(ISaveGbl) X(ILoadGbl) X(IGblFlgGet) X(IGblFlgSet) X(IGblFlgMsk) X(IGblValGet) X(IGblValSet) \
  X(IFileSet) X(IFileReset) X(IFileNum) X(IFileVal) X(IFileStr) X(IPageInit) X(ISurfSet) X(ISurfReset) \
  X(IChrSet) X(IChrReset) X(ISave) X(IFileChk) X(ILoad) X(ILoadCall) X(ILoadReg) X(IQSaveCtrl) X(IPageReset)
#define MIVO_HIS_HANDLERS \
  X(IPageStart) X(IPageEnd) X(IHistReset) X(IHistCntGet) X(IHistGet) X(IHistRewind) X(IHistChk) X(IMsgDisp) \
  X(HistoryCtrl) X(ISelStart) X(ISelEnd) X(ISelect) X(ISelSet) X(IGblSelSet) X(IGblSelDel) X(ISkipGet) \
  X(ISkipSet) X(IGblPageMode) X(IMPlay) X(IMStop)

#define X(name) void SCRcom##name(ScrArgs& a);
MIVO_SAV_HANDLERS
MIVO_HIS_HANDLERS
#undef X

// The back-log screen's layout records back to start-up.
void HISresetBacklog();
