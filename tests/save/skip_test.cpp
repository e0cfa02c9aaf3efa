/*
 * Builds a small script game, plays it headless for 40 ticks under scripted key presses and checks
 * where skip mode leaves it. The game loops over pages 1 to 3 twice, then meets page 4 for the
 * first time. The per-tick callback both feeds the keys and samples the engine's globals, and the
 * final expectations work on those samples.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/events.h"
#include "save/history.h"
#include "save/save.h"
#include "script/interp.h"
#include "script/regs.h"
#include "support/runner.h"

namespace {

// Three pages read once, then read again: the skip key runs over them and stops at the unread fourth.
std::string SkipGame() {
  std::string s =
      ":start\n"
      "\tIFileSet 0, \"system.vqs\"\n"
      "\tIPageInit\n"
      "\tISkipSet 0x1000000, 1\n"
      "\tSMake 10, 400, 100, 0\n"
      "\tCMakeZ 6, 10, 0, 0, 400, 100, 0, 400, 11\n"
      "\tTSet 6, 0, 0, 0, 0, 15, 0, 0\n"
      ":again\n";
  for (int p = 1; p <= 3; ++p) s += "\tIPageStart " + std::to_string(p) + "\n{6\npage\n}\n\tIPageEnd 6\n";
  // Register 400 counts the passes: it is 1 after the first, so the jump is taken, and 2 after the
  // second, so the script falls through to page 4. Register 401 turns 1 only once that page is
  // left.
  s +=
      "\t@[400] = @[400] + 1;\n"
      "\tIf @[400] < 2, \"again\"\n"
      "\tIPageStart 4\n{6\nnew\n}\n\tIPageEnd 6\n"
      "\t@[401] = 1;\n"
      ":end\n"
      "\tWait 1\n"
      "\tJump \"end\"\n";
  return s;
}

PLTEvent Key(uint32_t type, uint16_t dik) {
  PLTEvent e{};
  e.type = type;
  e.dik = dik;
  return e;
}

TEST(SkipMode, RunsOverReadPagesAndStopsAtTheFirstUnreadOne) {
  constexpr uint16_t kReturn = 28, kE = 18;  // page advance; skip toggle (and page advance)
  bool skipped = false;
  uint32_t mode = 0;
  int32_t passes = 0, pastLast = 0;
  uint32_t page = 0;
  MivoRunOptions o;
  o.ticks = 40;
  o.beforeTick = [&](int tick) {
    if (tick == 5 || tick == 10 || tick == 15) PLTpushEvent(Key(PLT_EV_KEYDOWN, kReturn));
    if (tick == 7 || tick == 12 || tick == 17) PLTpushEvent(Key(PLT_EV_KEYUP, kReturn));
    if (tick == 20) PLTpushEvent(Key(PLT_EV_KEYDOWN, kE));
    if (tick == 22) PLTpushEvent(Key(PLT_EV_KEYUP, kE));
    // Gathered tick by tick, since skip mode is expected to be off again by tick 39, the last one.
    skipped |= (EngineMode & ENG_SKIP) != 0;
    if (tick != 39) return;
    mode = EngineMode;
    passes = RegArea[400];
    pastLast = RegArea[401];
    page = HisPage.id;
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(SkipGame()), o);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_TRUE(skipped);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(page, 4u);     // waiting on the unread page
  EXPECT_EQ(pastLast, 0);
  EXPECT_EQ(mode & (ENG_SKIP | ENG_SKIP_REQ), 0u);
  EXPECT_EQ(mode & 0x1000000u, 0x1000000u);
}

}  // namespace
