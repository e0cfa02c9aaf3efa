/*
 * Fills the hook variables of the script, sound, movie, message and history code with functions
 * and captureless lambdas, and resets the modules in one fixed sequence. A lambda reads its global
 * when the hook is called, so later changes are seen without wiring again. APPwireModules does
 * most of the work and calls the other wiring functions once MSGinit has run; MsgHook is filled
 * partly there and partly in APPwireHistory.
 */
#include "shell/wiring.h"

#include <cstring>

#include "blit/effects.h"
#include "calendar/calendar.h"
#include "calendar/planner.h"
#include "message/hooks.h"
#include "platform/input.h"
#include "platform/window.h"
#include "shell/app.h"
#include "files/appinfo.h"
#include "shell/frame.h"
#include "save/ifile.h"
#include "shell/modules.h"

void APPwireModules() {
  ScrReadFile = SCRreadResource;  // scripts and data files come through the file layer
  ScrHook.resetFrameClock = APPresetFrameClock;
  // The window is tested on each call, so a caption set while there is none is dropped.
  ScrHook.setCaption = [](const char* title) {
    if (MainWindow) PLTwindowSetTitle(title);
  };
  // Copied once: this field keeps the value MainWindow has now, unlike the hooks that read it on
  // each call.
  OggHostInfo.window = MainWindow;
  OggHostInfo.title = APPdefaultTitle;
  OggHostInfo.baseFolder = ProgramDir;
  OggHostInfo.altFolder = FILsecondaryRoot();
  OggHost.setHost = [](void*, const char* caption) { APPinfoSetString(0, caption); };
  OggHost.exists = FILresourceExists;
  OggHost.load = FILloadWhole;
  SndHook.mainWindow = [] { return MainWindow; };  // SndInit opens the sound device on it again
  SndHook.movieInit = MOVinit;
  SndHook.movieReset = [] { MOVreset(); };
  // Calls must come in lock and unlock pairs: MOVlockTarget remembers one held slot and ignores a
  // second lock until the first is released.
  APPComposeHook.movieLock = MOVlockTarget;
  DXGLpresentOverlay = MOVdrawShown;
  MovHook.requestRedraw = [] { FullRedrawReq = 1; };
  // fillTarget calls this after its slot lock is dropped; that mutex is not recursive, so a callee
  // that locks the movie target would otherwise block.
  MovHook.targetChanged = APPsurfaceChanged;
  CURhook.aniFlag = [] { return SAVtestGblFlag(104); };
  CELHook.noSmooth = [] { return MsgNoSmooth; };
  MSGinit();
  APPwireInput();
  APPwireScene();
  APPwireHistory();
  ExcHook.makeThumbnail = SAVmakeThumbnail;
  BltNoSmooth = [] { return MsgNoSmooth; };
  MsgHook.requestRedraw = [] { FullRedrawReq = 1; };
  MsgHook.setGlobalValue = SAVsetGblValue;
  MsgHook.globalFlag = SAVtestGblFlag;
  ScrHook.pendingLoad = SAVrunPendingLoad;
  SavComposeFrame = [] { APPcomposeFrame(); };
  DXGLfileIdHook = [](const char* path) { return int32_t(HISfindIFileByName(path)); };
  HisHook.pageBreak = [] { SkipPageBreak = 1; };
  HisHook.frameInterval = [] { return FrameInterval; };
  HisHook.capture = SAVcaptureSnapshot;
  HisHook.ringGuard = [] { return &MemoryRing.guard; };
  // Both pointers are written in either case; the result is 0 when the script name is empty.
  HisHook.pageHookTarget = [](const char** script, const char** label) {
    *script = PageHookScript;
    *label = PageHookLabel;
    return PageHookScript[0] ? 1 : 0;
  };
  // The length is that of the snapshot's own thumbnail, so the source must hold at least that many
  // bytes.
  IMGHook.toSnapshot = [](const uint8_t* thumb) { std::memcpy(CurSnapshot.thumb, thumb, sizeof CurSnapshot.thumb); };
}

void APPwireInput() {
  ScrHook.mouseX = [] { return DILstate.mouseX; };
  ScrHook.mouseY = [] { return DILstate.mouseY; };
  ScrHook.padAll = [] { return DILstate.held; };
}

void APPwireHistory() {
  // The message window reads the page and the replay through these; the skip and automatic keys write
  // their bits here; a page's music is named by its registry entry.
  MsgHook.pageAttr = [] { return int32_t(HisPage.attr); };
  MsgHook.replayTargetStep = [] { return HisReplay.targetStep; };
  MsgHook.historyStep = [] { return History.step; };
  MsgHook.replayLayer = [] { return HisReplay.layer; };
  MsgHook.replayPageKind = [] { return HisReplay.kind; };
  MsgHook.voicePlayed = [] { HisPage.voicePlayed = 1; };
  // Extents have two entries per step and voices one, hence the different upper bounds; an index
  // outside the table gives null.
  MsgHook.stepExtents = [](int32_t r) { return r >= 0 && r < HIS_STEPS * 2 ? HisStepExtents[r] : nullptr; };
  MsgHook.stepVoice = [](int32_t r) { return r >= 0 && r < HIS_STEPS ? HisStepVoice[r] : nullptr; };
  DILhook.updateSkipMode = HISupdateSkipMode;
  SndHook.pageBgmFind = HISfindIFileStem;
}

void APPresetModules() {
  APPreset();
  SAVreset();
  HISreset();
  FILreset();
  SCRreset();
  SCRunbindAll();
  FIXreset();
  DXGLreset();
  BLTreset();
  APPcomposeReset();
  CELreset();
  ChipReset();
  IMGreset();
  MNUreset();
  FNTreset();
  MSGreset();
  DILreset();
  CURreset();
  IMEreset();
  TIBreset();
  // Closes the mixer device; until DSLcreate succeeds again, slotAt finds no slot for the calls
  // that go through it.
  DSLreset();
  SNDreset();
  MOVreset();
  PLANreset();
  EVTreset();
  EXCreset();
  SYSreset();
  PLTinputReset();
}
