// The fixed-interval frame clock with its lateness ring, and the game tick.
#include "shell/frame.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/signals.h"
#include "shell/app.h"
#include "shell/modules.h"

int32_t FrameInterval = 16, MaxFramesPerTick = 8;
uint32_t LastTickTime = 0;
int32_t LagRing[8], LagIndex = 0, LagSum = 0;
int32_t ResumeCountdown = 0;
uint32_t SkipPageBreak = 0;
// A reference bound to the input method's own flag, so a write here, as in APPresetFrame, changes
// ImeCapture.changed itself.
uint32_t& ImeEventFlag = ImeCapture.changed;
uint32_t TickFrameCount = 0, RedrawDone = 0;

namespace {

// Filled by position, so the order must follow APPTickCalls: several slots share the type int
// (*)(), and two of those swapped would still compile.
const APPTickCalls kRealTick = {
    IMEapplyPolicy,   DILclearStateGroups, DILupdate,          D3DGLclearZ,      ExCmdLayerTick, SCRstep,
    MNUtickMenus,     ChipStep,            APPbuildDrawList,   APPsortDrawList,  MOVpollEvents,  APPrenderBaseLayer,
    APPcomposeLayers, APPdrawCursor,       APPclearChanged,    DXGLpresent,      D3DGLflush,     APPdestroyMainWindow,
};

// Input groups 1 and 2: the script's and the raw button words.
void ClearInput() { APPtick.clearStateGroups(1, 1, 0, 0); }

// One logic frame; 1 when the tick must stop at once (the window is gone or the interpreter stopped).
int LogicFrame(int32_t* rest) {
  if (PLTquitSignalled()) RegArea[10] = 1;  // the system asked: a confirmed quit, no quit dialog
  if (RegArea[10] == 1) {
    // Set before the window goes: a focus loss or a finished mode switch handled after this reads
    // it, and then neither leaves full screen nor shows the window again.
    WindowClosing = 1;
    APPtick.destroyWindow();
    return 1;
  }
  if (!ScrRunning) return 1;
  APPtick.inputUpdate();
  // Regained focus or a mode reset starts about a second of discarded input: 1000 / 16 = 62
  // frames. They run undrawn inside this one tick, because rest goes back to 1 each time, unless
  // SkipPageBreak ends the tick sooner.
  if ((AppActive && !AppWasActive) || ModeResetReq) {
    ModeResetReq = 0;
    ResumeCountdown = 1000 / FrameInterval;
  }
  if (ResumeCountdown > 0) {
    ClearInput();
    --ResumeCountdown;
    *rest = 1;  // keeps the tick going until the period is used up, then one frame more
  }
  AppWasActive = AppActive;
  APPtick.clearZ();
  if (!(APPtick.layerTick() & 1)) {
    if (APPtick.scriptStep()) {
      WindowClosing = 1;
      APPtick.destroyWindow();
      // APPgameTick returns at once on 1 and skips its own flush, hence this one.
      APPtick.flush();
      return 1;
    }
    APPtick.tickMenus();
    APPtick.chipStep();
  }
  RedrawDone = 0;
  return 0;
}

// The milliseconds left until the next tick at now, 0 when it is due. The signed difference keeps the
// clock's wrap at 2^32 harmless.
int32_t RestMs(uint32_t now) {
  const int32_t elapsed = static_cast<int32_t>(now - LastTickTime);
  return elapsed < FrameInterval ? FrameInterval - elapsed : 0;
}

}  // namespace

APPTickCalls APPtick = kRealTick;

int32_t APPframeClockDue(uint32_t now, int32_t* sleepMs) {
  if (const int32_t rest = RestMs(now); rest > 0) {
    *sleepMs = rest;
    return -1;
  }
  const int32_t elapsed = static_cast<int32_t>(now - LastTickTime);
  LastTickTime = now;
  LagRing[LagIndex] = elapsed - FrameInterval;
  LagSum = 0;
  for (int32_t lag : LagRing) LagSum += lag;
  int32_t count = 1;
  // Six ticks of 19 ms from an empty ring add up to 18: q = 26 / 16 = 1, so 2 frames run and 2 ms
  // stay in the ring. The other slots are cleared because their lateness is now paid.
  if (LagSum >= FrameInterval) {
    std::memset(LagRing, 0, sizeof LagRing);
    const int32_t q = (LagSum + FrameInterval / 2) / FrameInterval;
    count = q + 1;
    LagRing[LagIndex] = LagSum - q * FrameInterval;
  } else if (LagSum <= -FrameInterval) {
    count = 0;
  }
  LagIndex = (LagIndex + 1) % 8;
  // The cap drops time for good: 200 ms after the last tick, with an empty ring, the lag is 184, q
  // is 12 and 13 frames are due, but 8 run and the ring keeps just 184 - 192 = -8.
  return count < MaxFramesPerTick ? count : MaxFramesPerTick;
}

int APPframeClockStep() {
  int32_t sleepMs = 0;
  const int32_t frames = APPframeClockDue(PLTtimeMs(), &sleepMs);
  if (frames < 0) {
    PLTsleepMs(static_cast<uint32_t>(sleepMs));
    return 0;
  }
  APPgameTick(frames);
  return 1;
}

int APPframeClockRest() {
  const int32_t rest = RestMs(PLTtimeMs());
  if (rest <= 0) return 0;
  PLTsleepMs(static_cast<uint32_t>(rest));
  return 1;
}

void APPresetFrameClock() {
  LastTickTime = PLTtimeMs();
  std::memset(LagRing, 0, sizeof LagRing);
  LagIndex = 0;
  LagSum = 0;
}

int APPcomposeFrame() {
  APPtick.buildDrawList();
  APPtick.sortDrawList();
  if (APPtick.pollMovies()) FullRedrawReq |= 1;
  const int base = APPtick.renderBaseLayer();
  int changed = APPtick.composeLayers(base ? 0x80000000u : 0);
  // No short-circuit here: the cursor is drawn even when the layers have already changed.
  changed |= APPtick.drawCursor();
  APPtick.clearChanged();
  return base || changed;
}

int APPgameTick(int32_t frames) {
  APPtick.imeApplyPolicy();
  if (ImeEventFlag) ClearInput();
  TickFrameCount = static_cast<uint32_t>(frames);
  if (frames > 0) {
    for (int32_t rest = frames - 1;; --rest) {
      if (LogicFrame(&rest)) return 1;
      // The catch-up frames still due are given up, and the tick goes on to draw.
      if (SkipPageBreak) {
        SkipPageBreak = 0;
        break;
      }
      if (rest == 0) break;
    }
  }
  if (!ScrRunning) return 1;
  FrameOutIndex = 0;
  const int changed = APPcomposeFrame();
  // Cleared here and not in APPcomposeFrame, so a frame composed for another caller leaves the
  // redraw requests standing for the next tick.
  CellRedrawReq = 0;
  if (changed) APPtick.present(static_cast<int>(FrameOutIndex));
  RedrawDone = 1;
  APPtick.flush();
  FullRedrawReq = 0;
  return 0;
}

void APPrepaint() { DXGLpresent(static_cast<int>(FrameOutIndex)); }

void APPresetFrame() {
  APPtick = kRealTick;
  FrameInterval = 16;
  MaxFramesPerTick = 8;
  LastTickTime = 0;
  std::memset(LagRing, 0, sizeof LagRing);
  LagIndex = LagSum = 0;
  TickFrameCount = 0;
  ResumeCountdown = 0;
  SkipPageBreak = RedrawDone = ImeEventFlag = 0;
}
