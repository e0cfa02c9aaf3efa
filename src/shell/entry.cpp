// Process entry: single instance, system information, packs, global settings, window, engine, the
// message and frame loop, and the exit sequence driven by the exit code's clean-up bits.
#include <cstdio>
#include <cstring>

#include "files/appinfo.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/events.h"
#include "platform/font.h"
#include "platform/gamedir.h"
#include "platform/lock.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "script/clear.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/frame.h"
#include "shell/modules.h"
#include "shell/wiring.h"

char ProgramDir[4096];
uint32_t OsVersionCode = 0;
int32_t DesktopWidth = 0, DesktopHeight = 0, DesktopDepth = 0;
int32_t ClientWidth = 800, ClientHeight = 600;
uint32_t EngineUp = 0;  // 0 until the engine is up, so a close during start-up shuts nothing down
uint32_t WheelRollMsg = 0;

namespace {

// The id given to the registered wheel message; nothing on this platform sends it, but a posted one counts.
constexpr uint32_t kWheelRollMsg = 0xC000;

void ReadGlobalSettings() {
  SAVsetGblFlag(1000);
  SAVsetGblFlag(104);
  SAVsetGblValue(8, 2);
  SAVsetGblValue(9, 1);
  SAVreadGlobal();
  FullScreen = static_cast<uint32_t>(SAVtestGblFlag(1000));
  RegArea[9] = SAVgetGblValue(9);
  MsgSmoothWords[1] = RegArea[9] == 0 ? 1 : 0;
  RegArea[8] = SAVgetGblValue(8);
  FontKindSetting[1] = RegArea[8];
  InputSwitches[0] = InputSwitches[1] = InputSwitches[2] = 1;
  RegArea[11] = 0;
}

// Whether the game folder holds a game: its boot script, loose or in a pack.
bool HasBootScript() {
  char path[FIL_DISK_PATH_MAX];
  return FILresolvePath(path, sizeof path, nullptr, "system.vqs", "Script", FIL_RESOLVE_RESOURCE | FIL_RESOLVE_KIND) != 0;
}

}  // namespace

uint32_t PackCount = 0;

// The packs in mount order: a name in a later AD pack is found before the same name in an earlier one,
// and every AD pack before the five main packs. Missing packs fill no slot.
void APPmountPacks() {
  static const char* const packs[] = {"Mivo_AD9.fpk", "Mivo_AD8.fpk", "Mivo_AD7.fpk", "Mivo_AD6.fpk",
                                      "Mivo_AD5.fpk", "Mivo_AD4.fpk", "Mivo_AD3.fpk", "Mivo_AD2.fpk",
                                      "Mivo_AD1.fpk", "Mivo_Sys.fpk", "Mivo_Grp.fpk", "Mivo_Snd.fpk",
                                      "Mivo_Voc.fpk", "Mivo_Bgm.fpk"};
  PackCount = 0;
  for (const char* pack : packs) PackCount += static_cast<uint32_t>(FPKmount(pack, static_cast<int32_t>(PackCount)));
}

int APPinitSysInfo(const char* gameDir) {
  OsVersionCode = 0x30301;  // the NT family: readers only ask for it
  if (!PLTgameDir(gameDir, ProgramDir, sizeof ProgramDir) || !PLTsetCurrentDir(ProgramDir)) {
    std::fprintf(stderr, "APPinitSysInfo : game folder not found: %s\n", gameDir ? gameDir : "(executable's folder)");
    return 0;
  }
  FILsetProgramDir(ProgramDir);
  PLTdesktopSize(&DesktopWidth, &DesktopHeight, &DesktopDepth);
  return 1;
}

uint32_t APPstartUp(const char* gameDir) {
  if (!PLTlockInstance("TALVERO_GAMES_CLASS")) return APP_EXIT_RUNNING;
  PLTcatchQuitSignals();  // before anything starts SDL, which would take them for its event queue
  if (!APPinitSysInfo(gameDir)) return APP_EXIT_NOSETUP;
  PLTprefetchFontFaces();  // while the packs are mounted and the window opens
  SAVremoveTemporaries();  // the lock is held: what is left there is from an interrupted write
  FILsetPackKeyMode(FIL_KEY_GIVEN);
  FILmakePackKey(FILstartupKeyValue);
  FILsetSaveKeyMode(FIL_KEY_CLOCK);
  APPmountPacks();
  // Started without a folder beside something that is no game (the build tree, say): say so, rather
  // than report a missing script of a game that is not there.
  if ((!gameDir || !*gameDir) && !HasBootScript()) {
    std::fprintf(stderr, "APPstartUp : no game beside the executable in %s; name its folder: mivo GAME_DIR\n",
                 ProgramDir);
    FPKunmountAll();
    return APP_EXIT_NOSETUP;
  }
  APPinfoDefaults();
  ClientWidth = 800;
  ClientHeight = 600;
  ReadGlobalSettings();
  APPinitDesktopAccess();
  if (FullScreen) APPsaveDesktop();
  if (!APPcreateWindow()) return APP_EXIT_WINDOW;
  APPwireModules();
  if (!APPinitEngine(0)) return APP_EXIT_ENGINE;
  WheelRollMsg = kWheelRollMsg;
  EngineUp = 1;
  ScrRunning = 1;
  LastTickTime = PLTtimeMs();
  return 0;
}

int APPdispatchMessages() {
  PLTEvent e;
  while (PLTpollEvent(&e)) {
    if (e.type == PLT_EV_QUIT) return 1;
    APPwndProc(e);
  }
  return 0;
}

uint32_t APPexitSequence(uint32_t code) {
  if (code & APP_EXIT_UNMOUNT) FPKunmountAll();
  if (code & APP_EXIT_DESKTOP) {
    if (FullScreen) APPrestoreDesktop();
    APPfreeDesktopAccess();
  }
  // The desktop needs no redraw here; the window goes with the process, and at once for in-process runs.
  PLTwindowClose();
  MainWindow = nullptr;
  return code;
}

uint32_t WinMain(const char* gameDir) {
  static uint32_t entered = 0;
  ScrProcessStart = !entered;  // the process's first entry: every table is still as the loader made it
  entered = 1;
  APPresetModules();
  ScrProcessStart = 0;
  uint32_t code = APPstartUp(gameDir);
  // The clock starts one interval back, so the first frame shows at once instead of an interval after
  // start-up; every later tick keeps its place on the interval grid.
  LastTickTime -= static_cast<uint32_t>(FrameInterval);
  // Messages always go before frames: a frame runs only when the queue is empty. Right after a tick, when
  // only a sleep is due, the system's events are fetched once the sleep ends rather than also before it
  // (one pump a tick, not two): they reach the game before the next tick either way, and what the tick
  // itself posted is looked at before sleeping.
  int ticked = 0;
  while (!code) {
    if (ticked && !PLTeventQueued() && APPframeClockRest()) {
      ticked = 0;
      continue;
    }
    ticked = 0;
    if (PLTpeekEvent()) {
      if (APPdispatchMessages()) code = APP_EXIT_NORMAL;
    } else {
      ticked = APPframeClockStep();
    }
  }
  return APPexitSequence(code);
}

// A process status holds one byte, and 0 means success on this platform.
int APPprocessStatus(uint32_t code) { return code == APP_EXIT_NORMAL ? 0 : static_cast<int>(code & 0xFF); }

void APPreset() {
  ProgramDir[0] = 0;
  OsVersionCode = 0;
  DesktopWidth = DesktopHeight = DesktopDepth = 0;
  ClientWidth = 800;
  ClientHeight = 600;
  PackCount = 0;
  EngineUp = 0;
  WheelRollMsg = 0;
  MainWindow = nullptr;
  FullScreen = ModeSwitching = SwitchFocusPending = 0;
  SavedCursorPath[0] = 0;
  WheelDelta = 0;
  WindowClosing = AppActive = 0;
  AppWasActive = ModeResetReq = 1;
  APPexitVoicePlaying = SNDsysVoiceIsPlaying;
  APPappInfoReset();
  APPfreeDesktopAccess();
  APPresetFrame();
}
