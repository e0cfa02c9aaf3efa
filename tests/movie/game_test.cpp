// A game that plays movies: the engine starts, the script's MovieS shows one over the frame or plays one
// into a surface that a cell shows, the frame loop advances it, and at its end (or when the script
// restarts the sound) the game's own frame comes back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/surface.h"
#include "fixture.h"
#include "platform/headless.h"
#include "platform/movie.h"
#include "shell/app.h"
#include "sound/movie.h"
#include "support/movie_writer.h"
#include "support/runner.h"

namespace {

uint32_t framePixel(const std::vector<uint8_t>& f, int x, int y) {
  uint32_t v = 0xDEADBEEF;
  if (f.size() == 800 * 600 * 4) std::memcpy(&v, &f[size_t(y * 800 + x) * 4], 4);
  return v & 0xFFFFFF;
}
uint32_t pixel(const MivoRun& run, int x, int y) { return framePixel(run.lastFrame, x, y); }

uint32_t surfacePixel(SurfId id, int x, int y) {
  const DXGLSurf* s = DXGLgetSurf(id);
  if (!s || !s->surface) return 0xDEADBEEF;
  uint32_t v;
  std::memcpy(&v, s->surface->pixels + y * s->surface->pitch + x * 4, 4);
  return v & 0xFFFFFF;
}

uint64_t frameHash(const std::vector<uint8_t>& f) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (uint8_t b : f) h = (h ^ b) * 1099511628211ull;
  return h;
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

// A movie played into surface 20 (show flag 0) that cell 5 shows at (100, 100), under a white plate
// (cell 6) that covers part of it: as the movie plays, the presented frames follow its pictures, and the
// plate stays on top of every new one.
TEST(MovieGame, ACellShowingAMovieTargetFollowsTheMovie) {
  const std::string game = MivoTempGame(
      ":Start\n"
      "SMake 20, 64, 48, 0\n"
      "CMake 5, 20, 0, 0, 64, 48, 100, 100\n"
      "CShow 5, 1\n"
      "SMake 21, 30, 30, 0\n"
      "SFillR 21, 0, 0, -1, -1, 16777215\n"
      "CMake 6, 21, 0, 0, 30, 30, 150, 136\n"
      "CShow 6, 1\n"
      "MovieS 0, 0, \"op\", 20, 0, 0, -1, -1, 0, 0\n"
      ":Loop\nWait 1\nJump \"Loop\"\n");
  std::filesystem::create_directories(game + "/Movie");
  const MovieSpec spec;
  ASSERT_EQ(MVWwrite(game + "/Movie/op.avi", spec), 1);
  struct Seen {
    int tick;
    int32_t movieFrame;  // the picture due at the last poll
    std::vector<uint8_t> frame;
  };
  std::vector<Seen> seen;
  MivoRunOptions o;
  o.ticks = 58;
  o.beforeTick = [&](int tick) {
    if (tick != 4 && tick != 20 && tick != 40 && tick != 57) return;
    const int64_t at = MovieSlots[0].playing ? PLTmoviePosition(MovieSlots[0].source[0]) : -1;
    seen.push_back({tick, at < 0 ? -1 : int32_t(at * spec.fps / PLT_MOVIE_SECOND), PLTheadlessLastFrame()});
  };
  const MivoRun run = MivoRunHeadless(game, o);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& s = seen[i];
    ASSERT_GE(s.movieFrame, 0) << "tick " << s.tick;
    if (i > 0) {
      ASSERT_GT(s.movieFrame, seen[i - 1].movieFrame) << "tick " << s.tick;  // the ticks see different pictures
      EXPECT_NE(frameHash(s.frame), frameHash(seen[i - 1].frame)) << "tick " << s.tick;
    }
    EXPECT_TRUE(near(framePixel(s.frame, 140, 130), grey(MVWgrey(spec, s.movieFrame))))
        << "tick " << s.tick << ", movie frame " << s.movieFrame;
    EXPECT_TRUE(near(framePixel(s.frame, 110, 110), 0x20C020)) << "tick " << s.tick;
    EXPECT_EQ(framePixel(s.frame, 155, 140), 0xFFFFFFu) << "tick " << s.tick;  // the plate over the movie
  }
}

// A shown movie whose target is 0 (the background the game draws its scene from) plays over the game
// and leaves surface 0 as the script filled it, while it plays and after it has ended.
TEST(MovieGame, AShownMovieLeavesItsTargetSurfaceAlone) {
  const std::string game = MivoTempGame(
      ":Start\n"
      "SMake 0, 800, 600, 0\n"
      "SFillR 0, 0, 0, -1, -1, 3368601\n"  // 0x336699
      "CMake 1, 0, 0, 0, 800, 600, 0, 0\n"
      "CShow 1, 1\n"
      "MovieS 0, 0, \"op\", 0, 100, 100, -1, -1, 1, 0\n"
      ":Loop\nWait 1\nJump \"Loop\"\n");
  std::filesystem::create_directories(game + "/Movie");
  ASSERT_EQ(MVWwrite(game + "/Movie/op.avi", MovieSpec{}), 1);
  std::vector<uint32_t> background;  // surface 0 at two pixels the movie's picture would cover
  int playedAt20 = 0;
  std::vector<uint8_t> during;
  MivoRunOptions o;
  o.ticks = 100;
  o.beforeTick = [&](int tick) {
    if (tick == 20) {
      playedAt20 = MovieSlots[0].playing;
      during = PLTheadlessLastFrame();
    }
    if (tick != 20 && tick != 99) return;
    background.push_back(surfacePixel(0, 10, 10));
    background.push_back(surfacePixel(0, 50, 40));
  };
  const MivoRun run = MivoRunHeadless(game, o);
  for (const PLTHeadlessBox& b : run.boxes) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_EQ(playedAt20, 1);
  EXPECT_TRUE(greenish(framePixel(during, 110, 110)));  // the movie over the game
  EXPECT_EQ(background, std::vector<uint32_t>(4, 0x336699u));
  EXPECT_EQ(pixel(run, 10, 10), 0x336699u);  // the game's frame after the movie
  EXPECT_EQ(pixel(run, 110, 110), 0x336699u);
}

}  // namespace
