// Engine start-up and shut-down, each in its fixed order.
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/modules.h"

int (*APPexitVoicePlaying)() = SNDsysVoiceIsPlaying;

namespace {

constexpr uint32_t kSoundFormat = 0x800;  // 44,100 Hz, 16 bit, stereo
constexpr uint32_t kDisplayWindowed = 0x300, kDisplayFull = 0x304;
constexpr uint32_t kExitVoiceWaitMs = 5000;  // a voice that never ends must not hold the exit

// Key presses made before the start do not count.
void ForgetEarlierInput() {
  uint8_t keys[PLT_KEY_COUNT];
  PLTkeyboardRead(keys, nullptr, 0, nullptr);
}

// Starts the exit voice on channel 7; 1 when one was asked for.
int StartExitVoice() {
  if (!ExitVoiceGroup) return 0;
  EXCplaySysVoice(ExitVoiceGroup);
  return 1;
}

void WaitExitVoice() {
  const uint32_t start = PLTtimeMs();
  while (APPexitVoicePlaying() && PLTtimeMs() - start < kExitVoiceWaitMs) PLTsleepMs(16);
}

// The services of the window and the display, then those of sound and input, each in the shut-down's
// order. Every step is harmless for a service that never started, so a failed start-up closes through
// them too: a sound device left open would go on mixing while the process exits.
void CloseDisplaySide() {
  IMEdetach();
  MOVclose(-1);
  D3DGLrelease();
  PLTwindowShow(0);
}
void CloseSoundAndInput() {
  OGGshutdown();
  DSLrelease();
  DILshutdown();
}

int FailStart() {
  CloseDisplaySide();
  CloseSoundAndInput();
  return 0;
}

}  // namespace

int APPinitEngine(int restart) {
  DSLcreate(MainWindow, kSoundFormat);  // without sound the game still runs
  OGGinit();
  if (!D3DGLcreate(MainWindow, 800, 600, 32, FullScreen ? kDisplayFull : kDisplayWindowed)) return FailStart();
  // The display never has a 3D device with these flags, so the camera and lights are not set up here.
  BltSelectTable();
  PLTwindowShow(1);
  APPapplyWindowMode(0);
  DILinit(MainWindow);
  DILsetMousePos(400, 300);
  MOVinit();
  IMEattach(MainWindow);
  ImePolicy[0] = ImePolicy[1] = ImePolicy[2] = 0;
  ImePolicy[3] = 200;
  if (!restart) {
    APPbindCommands();
    SCRinit();
    if (!SCRstartMain("system.vqs")) {
      SCRshutdown();
      return FailStart();
    }
  }
  FIXseedRandom();
  FIXseedRandom2();
  FILsetQuietErrors(1);  // a missing cursor sheet is silent
  DXGLloadSurf(998, "cur.fbx", 0);
  DXGLloadSurf(999, "cur.fbx", 0);
  FILsetQuietErrors(0);
  DXGLcreateSurf(997, 800, 600, 0);
  SNDpcmLoad("SEcmove", 31);
  ForgetEarlierInput();
  return 1;
}

void APPshutdownEngine(int keepScript) {
  if ((RegArea[23] & 0x10000) && SAVmakeThumbnail()) SAVpushRing();
  const int voice = StartExitVoice();
  if (!keepScript) SCRshutdown();
  CloseDisplaySide();
  if (RegArea[23] < 0) SAVwriteRingFile();
  if (voice) WaitExitVoice();
  CloseSoundAndInput();
}
