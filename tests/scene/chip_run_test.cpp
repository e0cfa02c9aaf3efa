// The particles in the whole engine: the game tick steps them and the composition draws their cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/runner.h"

namespace {
// A white 8x8 picture falling as billboard snow over a black background, the scene warmed up at once.
const char* const kBoot =
    ":Start\n"
    "SMake 6, 800, 600, 0\n"
    "CMakeZ 1000, 6, 0, 0, 800, 600, 0, 0, 0\n"
    "CShow 1000, 1\n"
    "SMake 5, 8, 8, 0\n"
    "SFillR 5, 0, 0, 8, 8, 16777215\n"
    "ChipAlloc 100, 0, 0, 1, 300, 5, 262144\n"
    "ChipUpdate 250\n"
    ":Loop\n"
    "Wait 1\n"
    "Jump \"Loop\"\n";

int32_t litPixels(const std::vector<uint8_t>& frame) {
  int32_t n = 0;
  for (size_t i = 0; i + 3 < frame.size(); i += 4) n += frame[i] | frame[i + 1] | frame[i + 2] ? 1 : 0;
  return n;
}

TEST(ChipRun, TheTickMovesTheParticlesEveryFrame) {
  std::vector<uint8_t> early, late;
  MivoRunOptions o;
  o.ticks = 12;
  o.beforeTick = [&](int tick) {
    if (tick == 6) early = PLTheadlessLastFrame();
    if (tick == 11) late = PLTheadlessLastFrame();
  };
  const MivoRun run = MivoRunHeadless(MivoTempGame(kBoot), o);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  ASSERT_EQ(early.size(), 800u * 600u * 4u);
  ASSERT_EQ(late.size(), early.size());
  EXPECT_GT(litPixels(early), 100);
  EXPECT_GT(litPixels(late), 100);
  EXPECT_NE(early, late);  // nothing but the particle step changes the scene
  EXPECT_GE(run.presents, 10);
}
}  // namespace
