// Movie slots: playing, showing over the game, target surfaces, the end of a movie, pausing, mixed
// streams and the suspend stack.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fixture.h"
#include "platform/movie.h"

namespace {

class SlotTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    movie("op.avi");
  }
  static int64_t position(int32_t slot) { return PLTmoviePosition(MovieSlots[slot].source[0]); }
};

TEST_F(SlotTest, AShownMovieDrawsAtItsRectangleAndHoldsTheEnginesDrawing) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 100, 50, 128, 96, 1, 0), 1);
  EXPECT_STREQ(FILfindFileName(MovieSlots[0].names[0]), "op.AVI");  // found through the kind's extensions
  EXPECT_EQ(MovieSlots[0].playing, 1);
  EXPECT_EQ(NoDrawFlag, 1);
  EXPECT_EQ(MOVanyActive(), 1);
  const int before = PLTheadlessPresentCount();
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(PLTheadlessPresentCount(), before + 1);
  EXPECT_TRUE(near(shown(110, 60), 0x20C020));   // scaled twice: the green quarter
  EXPECT_TRUE(near(shown(218, 60), 0xC02020));
  EXPECT_TRUE(near(shown(110, 136), 0x2020C0));
  EXPECT_EQ(shown(99, 60), 0u);                  // the frame around it as it was
  EXPECT_EQ(shown(229, 60), 0u);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(PLTheadlessPresentCount(), before + 1);  // no new picture due yet: nothing shown again
}

TEST_F(SlotTest, TheEnginesOwnFramesShowTheMovieOnTop) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 100, 50, 64, 48, 1, 0), 1);
  frame();
  NoDrawFlag = 0;  // a script lets the engine draw again while the movie plays
  DXGLfillRect(SurfFrame, nullptr, 0x123456);
  ASSERT_EQ(DXGLpresent(0), 1);
  EXPECT_TRUE(near(shown(104, 54), 0x20C020));
  EXPECT_EQ(shown(90, 54), 0x123456u);
  MOVclose(0);
  ASSERT_EQ(DXGLpresent(0), 1);
  EXPECT_EQ(shown(104, 54), 0x123456u);  // a closed movie leaves the frame
}

TEST_F(SlotTest, NegativeSizesTakeTheVideosOwn) {
  struct Case {
    int32_t width, height, wantW, wantH;
  } cases[] = {{-1, -1, 64, 48}, {-1, 96, 64, 96}, {200, -5, 200, 48}};
  for (const Case& c : cases) {
    ASSERT_EQ(MOVplayFile(1, "op", 0, 300, 200, c.width, c.height, 1, 0), 1);
    frame(100);
    EXPECT_TRUE(near(shown(300 + c.wantW - 2, 201), 0xC02020)) << c.width << "x" << c.height;
    EXPECT_TRUE(near(shown(301, 200 + c.wantH - 2), 0x2020C0)) << c.width << "x" << c.height;
    EXPECT_EQ(MOVclose(1), 1);
    // Clear the shown frame again for the next case.
    DXGLfillRect(SurfPrimary, nullptr, 0);
  }
}

TEST_F(SlotTest, AHiddenMovieFillsItsTargetSurfaceOnly) {
  ASSERT_EQ(DXGLcreateSurf(5, 64, 48, 0), 1);
  ASSERT_EQ(MOVplayFile(2, "op", 5, 0, 0, 64, 48, 0, 0), 1);
  EXPECT_EQ(NoDrawFlag, 0);
  const int before = PLTheadlessPresentCount();
  frame();
  EXPECT_EQ(PLTheadlessPresentCount(), before);
  EXPECT_TRUE(near(at(5, 4, 4), 0x20C020));
  EXPECT_TRUE(near(at(5, 60, 4), 0xC02020));
  EXPECT_EQ(MOVfindByTarget(5), 2);
  EXPECT_EQ(MOVfindByTarget(6), -1);
  MOVstop(2);
  EXPECT_EQ(MOVfindByTarget(5), -1);  // only a playing slot is found
}

// Only a movie without a window of its own draws into its target surface, and each new picture there is
// announced so that the cells drawn from the surface are drawn again. A shown movie's target only names it.
TEST_F(SlotTest, OnlyAHiddenMovieDrawsIntoItsTarget) {
  static std::vector<uint32_t> announced;
  MovHook.targetChanged = [](uint32_t surface) { announced.push_back(surface); };
  struct Case {
    int32_t show;
    uint32_t want;  // surface 5 at (4, 4) after two frames
    std::vector<uint32_t> announced;
  } cases[] = {{0, 0x20C020, {5}}, {1, 0x123456, {}}};
  for (const Case& c : cases) {
    announced.clear();
    ASSERT_EQ(DXGLcreateSurf(5, 64, 48, 0), 1);
    ASSERT_EQ(DXGLfillRect(5, nullptr, 0x123456), 1);
    ASSERT_EQ(MOVplayFile(2, "op", 5, 0, 0, 64, 48, c.show, 0), 1);
    frame();
    frame();  // no new picture due: nothing more is announced
    EXPECT_TRUE(near(at(5, 4, 4), c.want)) << "show " << c.show;
    EXPECT_EQ(announced, c.announced) << "show " << c.show;
    EXPECT_EQ(MOVfindByTarget(5), 2) << "show " << c.show;  // the target still names the movie
    MOVclose(2);
  }
}

TEST_F(SlotTest, AnEndedMovieClosesUnlessItLoops) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 1, 0), 1);
  ASSERT_EQ(MOVplayFile(1, "op", 0, 100, 0, 64, 48, 1, 1), 1);
  play(1300);
  EXPECT_EQ(MovieSlots[0].graph, 0);
  EXPECT_EQ(MovieSlots[0].playing, 0);
  EXPECT_EQ(NoDrawFlag, 0);  // closing slot 0 gave the engine its drawing back
  EXPECT_EQ(MovieSlots[1].playing, 1);
  EXPECT_LT(position(1), PLT_MOVIE_SECOND / 2);  // started over
  EXPECT_EQ(MOVpollEvents(), 1);
}

TEST_F(SlotTest, ASlotOfSeveralStreamsEndsWithTheLongest) {
  MovieSpec longer;
  longer.frames = 20;  // two seconds
  movie("long.avi", longer);
  ASSERT_EQ(MOVopenOrAddStream(0, "op", 0, 0, 0, 64, 48, 1, 0, 1.0f), 1);
  ASSERT_EQ(MOVopenOrAddStream(0, "long", 0, 0, 0, 32, 48, 1, 0, 1.0f), 1);
  ASSERT_EQ(MOVrun(0), 1);
  play(1300);
  EXPECT_EQ(MovieSlots[0].playing, 1);
  play(1000);
  EXPECT_EQ(MovieSlots[0].graph, 0);
}

TEST_F(SlotTest, AStreamAddedToAPlayingSlotJoinsItWhereItIs) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 1, 0), 1);
  play(400);
  ASSERT_EQ(MOVopenOrAddStream(0, "op", 0, 0, 0, 32, 24, 0, 2, 0.5f), 1);
  ASSERT_EQ(MovieSlots[0].streams, 2);
  EXPECT_NEAR(double(PLTmoviePosition(MovieSlots[0].source[1])), double(position(0)), PLT_MOVIE_SECOND / 100.0);
  play(1000);
  EXPECT_EQ(MovieSlots[0].graph, 0);  // both ended together
}

TEST_F(SlotTest, APausedMovieHoldsItsPlaceAndEvents) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 1, 0), 1);
  play(300);
  EXPECT_EQ(MOVpause(0, 1), 1);
  EXPECT_EQ(MovieSlots[0].paused, 1);
  const int64_t held = position(0);
  EXPECT_EQ(frame(2000), 0);  // paused slots are not polled
  EXPECT_EQ(MovieSlots[0].graph, 1);
  EXPECT_EQ(position(0), held);
  EXPECT_EQ(MOVpause(-1, 0), 1);
  EXPECT_EQ(MovieSlots[0].paused, 0);
  EXPECT_EQ(MOVpause(5, 1), 0);  // no graph
  EXPECT_EQ(MOVstop(0), 1);
  EXPECT_EQ(MovieSlots[0].playing, 0);
  EXPECT_EQ(MOVpause(0, 1), 1);
  EXPECT_EQ(MovieSlots[0].paused, 0);  // only a playing slot pauses
}

TEST_F(SlotTest, CallsOnAnEmptySlotFail) {
  EXPECT_EQ(MOVclose(3), 0);
  EXPECT_EQ(MOVsetGeometry(3, 0, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(MOVsetLoop(3, 1), 0);
  EXPECT_EQ(MOVrun(3), 0);
  EXPECT_EQ(MOVstop(3), 0);
  EXPECT_EQ(MOVclose(9), 0);
  EXPECT_EQ(MOVopen(8, "x"), 0);
  EXPECT_EQ(MOVclose(-1), 1);
}

TEST_F(SlotTest, ASlotWhoseFileDoesNotDecodeOpensButDoesNotRun) {
  std::FILE* f = std::fopen((game / "Movie" / "bad.avi").c_str(), "wb");
  std::fputs("not a movie at all", f);
  std::fclose(f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MOVplayFile(0, "bad", 0, 0, 0, 64, 48, 1, 0), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(MovieSlots[0].graph, 1);
  EXPECT_EQ(MovieSlots[0].streams, 0);
  EXPECT_EQ(MovieSlots[0].playing, 0);
  EXPECT_EQ(NoDrawFlag, 0);  // the engine goes on drawing
}

TEST_F(SlotTest, AMissingMovieIsLoggedWithWhereItWasLookedFor) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MOVplayFile(0, "nothere", 0, 0, 0, 64, 48, 1, 0), 0);
  EXPECT_EQ(MOVopenOrAddStream(0, "nothere", 0, 0, 0, 64, 48, 1, 0, 1.0f), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Movie Load Error:[nothere]"), std::string::npos) << err;
  EXPECT_NE(err.find(game.string()), std::string::npos) << err;
  EXPECT_TRUE(PLTheadlessBoxes().empty());  // movie errors show no box
  EXPECT_EQ(MovieSlots[0].graph, 0);
}

TEST_F(SlotTest, TheSecondaryRootIsSearchedToo) {
  const std::filesystem::path second = base / "second";
  std::filesystem::create_directories(second / "Movie");
  ASSERT_EQ(MVWwrite((second / "Movie" / "ed.avi").string(), MovieSpec{}), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MOVplayFile(0, "ed", 0, 0, 0, 64, 48, 1, 0), 0);
  FILsetSecondaryRoot(second.c_str());
  EXPECT_EQ(MOVplayFile(1, "missing", 0, 0, 0, 64, 48, 1, 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(second.string()), std::string::npos) << err;
  ASSERT_EQ(MOVplayFile(0, "ed", 0, 0, 0, 64, 48, 1, 0), 1);
  EXPECT_EQ(MovieSlots[0].playing, 1);
  EXPECT_EQ(std::string(MovieSlots[0].names[0]).find(second.string()), 0u);
}

TEST_F(SlotTest, AddedStreamsMixAtTheirRectangleAndAlpha) {
  MovieSpec mirrored;
  mirrored.mirrored = true;
  movie("mirror.avi", mirrored);
  ASSERT_EQ(MOVopenOrAddStream(0, "op", 0, 0, 0, 800, 600, 1, 0, 1.0f), 1);
  EXPECT_EQ(MovieSlots[0].playing, 0);  // opened, not run
  ASSERT_EQ(MOVopenOrAddStream(0, "mirror", 7, 0, 0, 400, 600, 0, 2, 0.5f), 1);
  const MovieSlot& s = MovieSlots[0];
  ASSERT_EQ(s.streams, 2);
  EXPECT_EQ(s.surface, 0);  // the surface and show flag of an added stream are not used
  EXPECT_EQ(s.show, 1);
  EXPECT_FLOAT_EQ(s.rect[1][0], 0.0f);
  EXPECT_FLOAT_EQ(s.rect[1][2], 0.5f);
  EXPECT_FLOAT_EQ(s.rect[1][3], 1.0f);
  EXPECT_FLOAT_EQ(s.alpha[1], 0.5f);
  ASSERT_EQ(MOVrun(0), 1);
  frame();
  // Left half: green under half of the mirrored red; the right half is the first stream alone.
  EXPECT_TRUE(near(shown(100, 100), 0x707020, 16));
  EXPECT_TRUE(near(shown(700, 100), 0xC02020));
  for (int i = 0; i < 3; ++i) MOVopenOrAddStream(0, "mirror", 0, 0, 0, 10, 10, 0, 1, 1.0f);
  EXPECT_EQ(s.streams, 4);  // four at most
}

TEST_F(SlotTest, FarOffRectanglesAndOddAlphaDrawSafely) {
  ASSERT_EQ(MOVopenOrAddStream(0, "op", 0, 0, 0, 800, 600, 1, 0, 1.0f), 1);
  MOVaddStream(0, MovieSlots[0].names[0], 2000000000, -2000000000, 2000000000, 2000000000, 1.0f / 0.0f);
  MOVaddStream(0, MovieSlots[0].names[0], -5, -5, 20, 20, -3.0f);
  MOVaddStream(0, MovieSlots[0].names[0], 790, 590, 400, 400, std::nanf(""));
  ASSERT_EQ(MovieSlots[0].streams, 4);
  ASSERT_EQ(MOVrun(0), 1);
  frame();
  EXPECT_TRUE(near(shown(5, 5), 0x20C020));    // alpha below 0 leaves the first stream
  EXPECT_TRUE(near(shown(795, 595), grey(MVWgrey(MovieSpec{}, 0))));  // nor does NaN
}

TEST_F(SlotTest, MovieSoundFollowsTheBgmMasterVolume) {
  auto peak = [] {
    int64_t p = 0;
    for (int16_t v : PLTaudioMixed()) p = std::max<int64_t>(p, std::abs(int(v)));
    return p;
  };
  ASSERT_EQ(SNDsetBgmMasterVolume(0, 0), 1);
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 0, 0), 1);
  PLTaudioAdvance(2205);
  EXPECT_EQ(peak(), 0);
  MOVclose(0);
  PLTaudioClearMixed();
  ASSERT_EQ(SNDsetBgmMasterVolume(100, 0), 1);  // right silent: the balance takes it away
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 0, 0), 1);
  PLTaudioAdvance(2205);
  int64_t left = 0, right = 0;
  const auto& mixed = PLTaudioMixed();
  for (size_t i = 0; i + 1 < mixed.size(); i += 2) {
    left = std::max<int64_t>(left, std::abs(int(mixed[i])));
    right = std::max<int64_t>(right, std::abs(int(mixed[i + 1])));
  }
  EXPECT_GT(left, 4000);
  EXPECT_EQ(right, 0);
}

TEST_F(SlotTest, SuspendKeepsFourLevelsAndResumeRestoresPlaceAndPause) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 1, 0), 1);
  ASSERT_EQ(MOVplayFile(1, "op", 0, 100, 0, 64, 48, 1, 0), 1);
  play(320);
  MOVpause(1, 1);
  const int64_t at0 = position(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MOVsuspendAll(), 1);
  EXPECT_EQ(MovieStack.depth, 4);
  EXPECT_EQ(MovieSlots[0].suspended, 1);
  frame(500);
  EXPECT_EQ(position(0), at0);  // suspended slots stand still
  for (int i = 0; i < 3; ++i) MOVresumeAll();
  EXPECT_EQ(MovieStack.depth, 1);
  EXPECT_EQ(MOVresumeAll(), 1);
  EXPECT_EQ(MovieStack.depth, 0);
  EXPECT_EQ(MOVresumeAll(), 1);  // nothing left
  EXPECT_EQ(MovieSlots[0].playing, 1);
  EXPECT_EQ(MovieSlots[0].suspended, 0);
  EXPECT_EQ(MovieSlots[0].paused, 0);
  EXPECT_EQ(MovieSlots[1].paused, 1);
  EXPECT_EQ(MovieSlots[1].x, 100);
  EXPECT_NEAR(double(position(0)), double(at0), PLT_MOVIE_SECOND / 100.0);
  EXPECT_EQ(NoDrawFlag, 1);
}

TEST_F(SlotTest, ResumeRebuildsAddedStreams) {
  movie("mirror.avi");
  ASSERT_EQ(MOVopenOrAddStream(0, "op", 0, 0, 0, 800, 600, 1, 0, 1.0f), 1);
  ASSERT_EQ(MOVopenOrAddStream(0, "mirror", 0, 200, 150, 400, 300, 0, 4, 0.25f), 1);
  ASSERT_EQ(MOVrun(0), 1);
  MOVsuspendAll();
  MOVresumeAll();
  const MovieSlot& s = MovieSlots[0];
  ASSERT_EQ(s.streams, 2);
  EXPECT_FLOAT_EQ(s.rect[1][0], 0.25f);
  EXPECT_FLOAT_EQ(s.rect[1][1], 0.25f);
  EXPECT_FLOAT_EQ(s.rect[1][2], 0.75f);
  EXPECT_FLOAT_EQ(s.rect[1][3], 0.75f);
  EXPECT_FLOAT_EQ(s.alpha[1], 0.25f);
  EXPECT_EQ(s.playing, 1);
}

TEST_F(SlotTest, ResetClosesEverySlotAndEmptiesTheStack) {
  ASSERT_EQ(MOVplayFile(0, "op", 0, 0, 0, 64, 48, 1, 1), 1);
  MOVsuspendAll();
  EXPECT_EQ(MOVreset(), 1);
  EXPECT_EQ(MovieSlots[0].graph, 0);
  EXPECT_EQ(MovieStack.depth, 0);
  EXPECT_EQ(MOVanyActive(), 0);
  EXPECT_EQ(NoDrawFlag, 0);
}

}  // namespace
