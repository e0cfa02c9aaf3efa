// KeyJump in the whole engine: the headless runner plays a boot script while scripted keys come in.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/input_script.h"
#include "support/runner.h"

namespace {

// Every jump to Hit shows one "Label not found" box, so the boxes count the jumps.
std::string bootScript(int mode) {
  return ":Start\n"
         "KeyJump 16, " + std::to_string(mode) + ", \"Hit\"\n"
         "Wait 1\n"
         "Jump \"Start\"\n"
         ":Hit\n"
         "Jump \"Counted\"\n"
         "Wait 1\n"
         "Jump \"Start\"\n";
}

int jumps(const MivoRun& run) {
  int n = 0;
  for (const PLTHeadlessBox& b : run.boxes) n += b.text.find("Label not found") != std::string::npos;
  return n;
}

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
    EXPECT_EQ(jumps(run), c.jumps) << "mode " << c.mode;
  }
  PLTinputScript(nullptr, 0);
}

TEST(InputRunner, NoKeyNoJump) {
  MivoRunOptions o;
  o.ticks = 10;
  EXPECT_EQ(jumps(MivoRunHeadless(MivoTempGame(bootScript(1)), o)), 0);
}

}  // namespace
