// A game that plays a movie over its frame: the engine starts, the script's MovieS shows it, the frame
// loop advances it, and at its end (or when the script restarts the sound) the game's own frame comes back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/movie_writer.h"
#include "support/runner.h"

namespace {

uint32_t pixel(const MivoRun& run, int x, int y) {
  uint32_t v = 0xDEADBEEF;
  if (run.lastFrame.size() == 800 * 600 * 4) std::memcpy(&v, &run.lastFrame[size_t(y * 800 + x) * 4], 4);
  return v & 0xFFFFFF;
}

bool greenish(uint32_t c) { return (c >> 8 & 255) > 160 && (c >> 16 & 255) < 80 && (c & 255) < 80; }

TEST(MovieGame, AScriptedMovieShowsUntilItEndsOrTheSoundRestarts) {
  const std::string play = ":Start\nMovieS 0, 0, \"op\", 0, 100, 100, -1, -1, 1, 0\n";
  const std::string idle = ":Loop\nWait 1\nJump \"Loop\"\n";
  struct Case {
    std::string script;
    int ticks;
    bool movieShown;
  } cases[] = {
      {play + idle, 20, true},
      {play + idle, 120, false},
      {play + "Wait 100\nSndInit\n" + idle, 60, false},
  };
  for (const Case& c : cases) {
    const std::string game = MivoTempGame(c.script);
    std::filesystem::create_directories(game + "/Movie");
    ASSERT_EQ(MVWwrite(game + "/Movie/op.mpg", MovieSpec{}), 1);
    MivoRunOptions o;
    o.ticks = c.ticks;
    const MivoRun run = MivoRunHeadless(game, o);
    ASSERT_FALSE(run.lastFrame.empty()) << run.presents;
    EXPECT_EQ(greenish(pixel(run, 110, 110)), c.movieShown) << c.ticks << " ticks of\n" << c.script;
    EXPECT_EQ(pixel(run, 90, 110), 0u);
    EXPECT_TRUE(run.boxes.empty());
  }
}

}  // namespace
