// The boot script through the real start-up and game tick, on the headless platform.
#include <gtest/gtest.h>

#include <string>

#include "script/regs.h"
#include "support/runner.h"

TEST(Boot, SystemScriptRunsFrameByFrameAndItsEndEndsTheGame) {
  // The first tick runs the post-activation frames (about 62), then one frame a tick.
  MivoRunOptions o;
  o.ticks = 400;
  MivoRun r = MivoRunHeadless(MivoTempGame(":Start\n@[100] = @[100] + 1;\nWait 100\n@[100] = @[100] + 1;\nWait 100\n"), o);
  EXPECT_LT(r.ticks, 400);  // the end of the text ended the program
  EXPECT_GT(r.ticks, 100);
  EXPECT_EQ(RegArea[100], 2);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(Boot, AScriptErrorShowsItsBoxAndEndsTheGame) {
  struct Case {
    const char* script;
    const char* box;
  } cases[] = {
      {":Start\nWait 2\n@[1] = NOSUCH;\n:Idle\nWait 1\nJump \"Idle\"\n", "Defnum not found : NOSUCH"},
      {":Start\nWait 2\nReturn\n:Idle\nWait 1\nJump \"Idle\"\n", "Call stack under"},
  };
  for (const Case& c : cases) {
    MivoRunOptions o;
    o.ticks = 30;
    MivoRun r = MivoRunHeadless(MivoTempGame(c.script), o);
    EXPECT_LT(r.ticks, 30) << c.script;
    ASSERT_FALSE(r.boxes.empty()) << c.script;
    EXPECT_NE(r.boxes[0].text.find(c.box), std::string::npos) << r.boxes[0].text;
  }
}
