#pragma once
// The frame clock and the game tick.
#include <cstdint>

extern int32_t FrameInterval, MaxFramesPerTick;
extern uint32_t LastTickTime;
extern int32_t LagRing[8], LagIndex, LagSum;
extern int32_t ResumeCountdown;
extern uint32_t SkipPageBreak;  // TickFrameCount and RedrawDone: compose/compose.h
// The input method's changed flag (ImeCapture.changed): an input-method event not yet taken in by a text box.
extern uint32_t& ImeEventFlag;

// The clock's decision at time now: the logic frames due (0 = draw only), or -1 when the interval has
// not passed (then *sleepMs is the rest of it).
int32_t APPframeClockDue(uint32_t now, int32_t* sleepMs);
// One pass of the clock in the message loop: sleeps, or runs the game tick; 1 when it ran the tick.
int APPframeClockStep();
// Sleeps for the rest of the interval; 0 (without sleeping) when a tick is due.
int APPframeClockRest();
// SkipReset: the clock starts over from now.
void APPresetFrameClock();

// Runs frames logic frames and draws once; 1 when it stopped early (quit, script end), else 0.
int APPgameTick(int32_t frames);
// One frame composed as the tick draws it (draw list, movie events, layers, cursor), not presented;
// 1 when something was drawn.
int APPcomposeFrame();
// Presents the last frame again.
void APPrepaint();

// What the tick calls, in one table so tests can put recording fakes in place (APPresetTick restores).
struct APPTickCalls {
  int (*imeApplyPolicy)();
  void (*clearStateGroups)(int script, int raw, int prevScript, int prevRaw);
  void (*inputUpdate)();
  int (*clearZ)();
  uint32_t (*layerTick)();
  int (*scriptStep)();
  void (*tickMenus)();
  uint32_t (*chipStep)();
  void (*buildDrawList)();
  void (*sortDrawList)();
  int (*pollMovies)();
  int (*renderBaseLayer)();
  int (*composeLayers)(uint32_t flags);
  int (*drawCursor)();
  void (*clearChanged)();
  int (*present)(int index);
  int (*flush)();
  void (*destroyWindow)();
};
extern APPTickCalls APPtick;
void APPresetFrame();
