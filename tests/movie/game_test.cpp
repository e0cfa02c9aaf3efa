// A game that plays a movie over its frame: the engine starts, the script's MovieS shows it, the frame
// loop advances it, and at its end (or when the script restarts the sound) the game's own frame comes back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/movie.h"
#include "shell/app.h"
#include "sound/movie.h"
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

TEST(MovieGame, AFullScreenSwitchKeepsThePlaceAndThePause) {
  const std::string game = MivoTempGame(":Start\nMovieS 0, 0, \"op\", 0, 0, 0, -1, -1, 1, 1\n"
                                        "MovieS 0, 1, \"op\", 0, 100, 0, -1, -1, 1, 1\n:Loop\nWait 1\nJump \"Loop\"\n");
  std::filesystem::create_directories(game + "/Movie");
  ASSERT_EQ(MVWwrite(game + "/Movie/op.avi", MovieSpec{}), 1);
  static int64_t before[2], after[2];
  static int paused, playing;
  MivoRunOptions o;
  o.ticks = 30;
  o.beforeTick = [](int tick) {
    if (tick == 10) MOVpause(1, 1);
    if (tick != 20) return;
    for (int k = 0; k < 2; ++k) before[k] = PLTmoviePosition(MovieSlots[k].source[0]);
    APPenterFullScreen();
    for (int k = 0; k < 2; ++k) after[k] = PLTmoviePosition(MovieSlots[k].source[0]);
    playing = MovieSlots[0].playing && MovieSlots[1].playing;
    paused = MovieSlots[1].paused;
  };
  MivoRunHeadless(game, o);
  EXPECT_TRUE(playing);
  EXPECT_EQ(paused, 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(before[k], 0) << k;
    EXPECT_NEAR(double(after[k]), double(before[k]), PLT_MOVIE_SECOND / 100.0) << k;
  }
}

}  // namespace
