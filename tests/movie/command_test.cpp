// MovieS: every argument read, the ops, the slot and register checks and the replay guard.
#include "fixture.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

// Feeds MovieS literal argument strings and checks what it leaves in the movie slots, the script
// registers and NoDrawFlag. run looks the handler up by name and calls it directly, so SetUp binds
// the commands again after unbinding them all.
class MovieSTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    movie("op.avi");
    SCRreset();
    SCRunbindAll();
    SNDbindCommands();
  }
  void TearDown() override {
    SCRreset();
    SCRunbindAll();
    MovieTest::TearDown();
  }
  static void run(const char* args) {
    ScrArgs a(args);
    SCRcmdHandler(SCRfindCommand("MovieS"))(a);
  }
};

TEST_F(MovieSTest, PlaysSetsAndReadsBack) {
  run("0, 2, \"op\", 9, 10, 20, -1, -1, 1, 1");
  const MovieSlot& s = MovieSlots[2];
  ASSERT_EQ(s.playing, 1);
  EXPECT_EQ(s.surface, 9);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 20);
  EXPECT_EQ(s.width, -1);
  EXPECT_EQ(s.loop, 1);
  EXPECT_EQ(NoDrawFlag, 1);
  struct Case {
    const char* args;
    // A reg of -1 marks a row that changes state instead of reading it. The rows depend on their
    // order: 129 reads 1 before op 3 and 0 after it.
    int32_t reg, want;
  } reads[] = {
      {"128, 2, \"\", 100", 100, 1},
      {"129, 2, \"\", 101", 101, 1},
      {"130, 2, \"\", 102", 102, 0},
      {"3, 2, \"\", 0, 5, 5, 5, 5, 5, 1", -1, 0},  // the loop value is the fourth argument
      {"129, 2, \"\", 103", 103, 0},
      {"4, 2, \"\", 1", -1, 0},
      {"130, 2, \"\", 104", 104, 1},
      {"128, 3, \"\", 105", 105, 0},  // an empty slot
  };
  for (const Case& c : reads) {
    // No row expects -7, so a read that writes nothing fails.
    if (c.reg >= 0) RegArea[c.reg] = -7;
    run(c.args);
    if (c.reg >= 0) {
      EXPECT_EQ(RegArea[c.reg], c.want) << c.args;
    }
  }
  run("2, 2, \"\", 4, 30, 40, 50, 60, 0");
  EXPECT_EQ(s.surface, 4);
  EXPECT_EQ(s.width, 50);
  EXPECT_EQ(s.show, 0);
  run("1, 2");
  EXPECT_EQ(s.graph, 0);
  EXPECT_EQ(NoDrawFlag, 0);
}

TEST_F(MovieSTest, OpensThenAddsThenRuns) {
  run("16, 0, \"op\", 0, 0, 0, 800, 600, 1, 0");
  EXPECT_EQ(MovieSlots[0].streams, 1);
  EXPECT_EQ(MovieSlots[0].playing, 0);
  run("16, 0, \"op\", 0, 0, 0, 400, 600, 1, 2");
  EXPECT_EQ(MovieSlots[0].streams, 2);
  // 400 of 800 gives 0.5, and the final argument 2 comes back as alpha 0.5.
  EXPECT_FLOAT_EQ(MovieSlots[0].rect[1][2], 0.5f);
  EXPECT_FLOAT_EQ(MovieSlots[0].alpha[1], 0.5f);
  run("32, 0");
  EXPECT_EQ(MovieSlots[0].playing, 1);
}

TEST_F(MovieSTest, BadSlotsRegistersAndOpsDoNothing) {
  run("0, 1, \"op\", 0, 0, 0, 64, 48, 0, 0");
  ASSERT_EQ(MovieSlots[1].playing, 1);
  // The op 4 row is valid and pauses slot 1; the others must change nothing there.
  for (const char* args : {"1, 8", "1, -1", "4, 1, \"\", 1, 0, 0, 0, 0, 0, 0, 0", "7, 1, \"\", 1", "0, 9, \"op\""}) {
    run(args);
    EXPECT_EQ(MovieSlots[1].playing, 1) << args;
    EXPECT_EQ(MovieSlots[1].paused, args[0] == '4' ? 1 : 0) << args;
    MOVpause(1, 0);
  }
  // Seeded so that a bad index landing on the last register would show.
  RegArea[SCR_REG_COUNT - 1] = -7;
  run("128, 1, \"\", 4050");
  run("128, 1, \"\", -1");
  EXPECT_EQ(RegArea[SCR_REG_COUNT - 1], -7);
}

TEST_F(MovieSTest, TheReplayTaskPlaysNoMovie) {
  Cell replay{};
  ReplayTask = ScrCurTask = &replay;
  EngineMode |= ENG_REPLAY;
  run("0, 0, \"op\", 0, 0, 0, 64, 48, 1, 0");
  EngineMode &= ~uint32_t(ENG_REPLAY);
  // replay is a local, so both globals must drop it before the test returns.
  ReplayTask = ScrCurTask = nullptr;
  EXPECT_EQ(MovieSlots[0].graph, 0);
}

}  // namespace
