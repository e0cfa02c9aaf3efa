/*
 * Tests the frame clock, which turns elapsed milliseconds into a number of 16 ms logic frames, and
 * the game tick, which runs those frames and then draws. The clock tests set LastTickTime and read
 * back LagRing, where lateness is carried from one step to the next. The tick tests swap the calls
 * in APPtick for recorders that append a name to g_calls, then check order and counts. Both halves
 * work on program-wide variables, so state has to be reset around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/modules.h"

namespace {

struct ClockCase {
  const char* name;
  int32_t maxFrames;
  uint32_t last;                      // LastTickTime before the first step
  std::vector<uint32_t> times;        // tick times
  std::vector<int32_t> counts;        // frames due at each (-1: sleep)
  std::vector<int32_t> ringAfter;     // the ring after the last step
};

// Lateness is the time since the last tick less 16, plus what the ring still holds. At 50 from 0
// that is 34: two frames (32 ms) on top of the one due make 3, and 2 stays in the ring. A lateness
// of 10 alone adds no frame and waits for the next tick.
TEST(FrameClock, CountsFramesFromTheLatenessRing) {
  const ClockCase cases[] = {
      {"on time", 8, 0, {16, 32, 48}, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"50 ms late", 8, 0, {50}, {3}, {2, 0, 0, 0, 0, 0, 0, 0}},
      {"one second", 8, 0, {1000}, {8}, {-8, 0, 0, 0, 0, 0, 0, 0}},  // 984: q = 62, 63 frames bound at 8
      {"MaxFramesPerTick 1", 1, 0, {50, 100}, {1, 1}, {0, 4, 0, 0, 0, 0, 0, 0}},  // 2 left + 34; the frames cut by the bound are dropped
      {"early", 8, 0, {10}, {-1}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"across the wrap", 8, 0xFFFFFFF8u, {8, 24}, {1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"late ticks add up", 8, 0, {26, 52}, {1, 2}, {0, 4, 0, 0, 0, 0, 0, 0}},  // 10 + 10 = 20: q 1, rest 4
      {"remainder below zero", 8, 0, {41}, {3}, {-7, 0, 0, 0, 0, 0, 0, 0}},     // 25: q = 2, 25 - 32
  };
  for (const ClockCase& c : cases) {
    APPresetFrame();
    MaxFramesPerTick = c.maxFrames;
    LastTickTime = c.last;
    for (size_t i = 0; i < c.times.size(); ++i) {
      int32_t sleepMs = 0;
      EXPECT_EQ(APPframeClockDue(c.times[i], &sleepMs), c.counts[i]) << c.name << " step " << i;
      // A count of -1 means the tick came too soon: at 10 of 16 ms the caller is told to sleep the
      // other 6.
      if (c.counts[i] < 0) {
        EXPECT_EQ(sleepMs, 6) << c.name;
      }
    }
    // A second step moves the rest on to the next slot, so its place in the ring matters as well
    // as its value.
    EXPECT_EQ(std::vector<int32_t>(LagRing, LagRing + 8), c.ringAfter) << c.name;
  }
  APPresetFrame();
}

TEST(FrameClock, SkipResetStartsOverFromNow) {
  APPresetFrame();
  PLTuseHeadless(1);
  PLTheadlessReset();
  int32_t sleepMs = 0;
  APPframeClockDue(50, &sleepMs);  // leaves lateness in the ring
  // Without the reset the step at 5016 would be measured from 50 and come out 4950 ms late.
  PLTheadlessSetTime(5000);
  APPresetFrameClock();
  EXPECT_EQ(LastTickTime, 5000u);
  EXPECT_EQ(std::vector<int32_t>(LagRing, LagRing + 8), std::vector<int32_t>(8, 0));
  EXPECT_EQ(LagIndex, 0);
  EXPECT_EQ(APPframeClockDue(5016, &sleepMs), 1);  // the time before the reset is not caught up
  APPresetFrame();
}

// The tick with every call replaced by a recorder.
std::vector<std::string> g_calls;
// The answers the recorders give: g_base for "base", g_changed for "compose", g_stepEnds for
// "script". They are globals because the recorders capture nothing.
int g_base = 0, g_changed = 0, g_stepEnds = 0;
uint32_t g_layer = 0;
bool g_skipBreak = false;

void Rec(const char* name) { g_calls.push_back(name); }
int Count(const char* name) {
  int n = 0;
  for (const std::string& c : g_calls) n += c == name;
  return n;
}

class Tick : public ::testing::Test {
 protected:
  void SetUp() override {
    APPreset();
    g_calls.clear();
    g_base = g_changed = g_stepEnds = 0;
    g_layer = 0;
    g_skipBreak = false;
    ScrRunning = 1;
    RegArea[10] = 0;
    // With no mode reset pending and the program active before and now, no post-activation period
    // starts; otherwise a tick would run 62 extra frames.
    ModeResetReq = 0;
    AppActive = AppWasActive = 1;
    // The table is filled by position, so the entries must keep the order of its members. Two
    // recorders with the same signature could change places without a compile error and log the
    // wrong names.
    APPtick = {
        [] { Rec("ime"); return 1; },
        [](int, int, int, int) { Rec("clear"); },
        [] { Rec("input"); },
        [] { Rec("clearZ"); return 0; },
        [] { Rec("layers"); return g_layer; },
        [] {
          Rec("script");
          if (g_skipBreak) SkipPageBreak = 1;
          return g_stepEnds;
        },
        [] { Rec("menus"); },
        [] { Rec("chips"); return 0u; },
        [] { Rec("build"); },
        [] { Rec("sort"); },
        [] { Rec("movies"); return 0; },
        [] { Rec("base"); return g_base; },
        [](uint32_t flags) { Rec(flags ? "compose+" : "compose"); return g_changed; },
        [] { Rec("cursor"); return 0; },
        [] { Rec("cleared"); },
        [](int) { Rec("present"); return 1; },
        [] { Rec("flush"); return 0; },
        [] { Rec("destroy"); },
    };
  }
  void TearDown() override { APPreset(); }
};

TEST_F(Tick, OneFrameRunsInItsOrderAndDrawsOnce) {
  // A nonzero base result reaches compose as a nonzero flag, logged as "compose+", and is enough
  // to present although compose itself reports no change.
  g_base = 1;
  EXPECT_EQ(APPgameTick(1), 0);
  const std::vector<std::string> want = {"ime",   "input", "clearZ", "layers",   "script",  "menus",   "chips", "build",
                                         "sort",  "movies", "base",  "compose+", "cursor", "cleared", "present", "flush"};
  EXPECT_EQ(g_calls, want);
  EXPECT_EQ(RedrawDone, 1u);
}

TEST_F(Tick, HeldLayersStopTheScriptButNotInputOrDrawing) {
  g_layer = 1;
  g_changed = 1;
  APPgameTick(2);
  EXPECT_EQ(Count("input"), 2);
  EXPECT_EQ(Count("script") + Count("menus") + Count("chips"), 0);
  EXPECT_EQ(Count("present"), 1);
}

TEST_F(Tick, NothingChangedPresentsNothing) {
  APPgameTick(3);
  EXPECT_EQ(Count("script"), 3);
  EXPECT_EQ(Count("present"), 0);
  EXPECT_EQ(Count("compose"), 1);
}

TEST_F(Tick, FirstTickRunsThePostActivationPeriodWithInputCleared) {
  ModeResetReq = 1;  // as at start
  APPgameTick(1);
  EXPECT_EQ(Count("input"), 63);
  EXPECT_EQ(Count("script"), 63);
  EXPECT_EQ(Count("clear"), 62);
  EXPECT_EQ(ResumeCountdown, 0);
  g_calls.clear();
  APPgameTick(1);  // the period is over
  EXPECT_EQ(Count("input"), 1);
  EXPECT_EQ(Count("clear"), 0);
}

TEST_F(Tick, BecomingActiveStartsThePeriodToo) {
  AppWasActive = 0;
  APPgameTick(1);
  EXPECT_EQ(Count("script"), 63);
}

TEST_F(Tick, RegisterTenEndsTheProgramBeforeInput) {
  // Register 10 is looked at before a logic frame takes input, so none of the four frames starts
  // and flush is not reached either.
  RegArea[10] = 1;
  EXPECT_EQ(APPgameTick(4), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"ime", "destroy"}));
  EXPECT_EQ(WindowClosing, 1u);
}

TEST_F(Tick, ScriptEndDestroysTheWindowAndFlushes) {
  // Unlike the exit through register 10, this one comes after a frame has begun: the other three
  // frames are dropped, nothing is presented, but flush still runs.
  g_stepEnds = 1;
  EXPECT_EQ(APPgameTick(4), 1);
  EXPECT_EQ(Count("script"), 1);
  EXPECT_EQ(Count("destroy"), 1);
  EXPECT_EQ(Count("flush"), 1);
  EXPECT_EQ(Count("present"), 0);
}

TEST_F(Tick, SkipPageBreakEndsTheLogicFramesSoThePageIsDrawn) {
  g_skipBreak = true;
  // Five frames are asked for and one runs. The tick lowers the flag itself; left up, it would cut
  // the next tick short as well.
  g_changed = 1;
  EXPECT_EQ(APPgameTick(5), 0);
  EXPECT_EQ(Count("script"), 1);
  EXPECT_EQ(Count("present"), 1);
  EXPECT_EQ(SkipPageBreak, 0u);
}

TEST_F(Tick, DrawOnlyTickRunsNoLogic) {
  g_changed = 1;
  EXPECT_EQ(APPgameTick(0), 0);
  EXPECT_EQ(Count("input"), 0);
  EXPECT_EQ(Count("present"), 1);
}

TEST_F(Tick, ImeEventsClearInputEveryTick) {
  ImeEventFlag = 1;
  APPgameTick(0);
  EXPECT_EQ(Count("clear"), 1);
  EXPECT_EQ(ImeEventFlag, 1u);  // the input-method code clears it
}

}  // namespace
