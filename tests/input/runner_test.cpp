// KeyJump in the whole engine: the headless runner plays a boot script while scripted keys come in.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/input_script.h"
#include "script/regs.h"
#include "support/runner.h"

namespace {

// Register 1 counts the jumps to Hit.
std::string bootScript(int mode) {
  return ":Start\n"
         "KeyJump 16, " + std::to_string(mode) + ", \"Hit\"\n"
         "Wait 1\n"
         "Jump \"Start\"\n"
         ":Hit\n"
         "@[1] = @[1] + 1;\n"
         "Wait 1\n"
         "Jump \"Start\"\n";
}

int jumps() { return RegArea[1]; }

TEST(InputRunner, KeyJumpOnPressOrWhileHeld) {
  // The first tick runs the post-activation frames with the input cleared; Return is then held for
  // the ticks 5 to 8.
  static const PLTScriptedInput keys[] = {{5, PLT_IN_KEY_DOWN, 0x1C, 0, 0}, {9, PLT_IN_KEY_UP, 0x1C, 0, 0}};
  struct Case {
    int mode, jumps;
  } cases[] = {{0, 1}, {1, 4}};
  for (const Case& c : cases) {
    MivoRunOptions o;
    o.ticks = 14;
    o.beforeTick = [](int tick) { PLTinputScriptAdvance(static_cast<uint32_t>(tick)); };
    PLTinputScript(keys, 2);
    const MivoRun run = MivoRunHeadless(MivoTempGame(bootScript(c.mode)), o);
    EXPECT_EQ(run.ticks, 14) << "mode " << c.mode;
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
    EXPECT_EQ(jumps(), c.jumps) << "mode " << c.mode;
  }
  PLTinputScript(nullptr, 0);
}

TEST(InputRunner, NoKeyNoJump) {
  MivoRunOptions o;
  o.ticks = 10;
  MivoRunHeadless(MivoTempGame(bootScript(1)), o);
  EXPECT_EQ(jumps(), 0);
}

}  // namespace
