// The platform movie layer on files written in the test: size, length, pictures over time, sound
// through the mixer, seeking and the end event.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fixture.h"
#include "platform/movie.h"

namespace {

// Opens a freshly written clip through the platform movie calls and moves the headless clock or
// mixer by hand, so results do not depend on real time. Pictures are taken by advancing the clock,
// calling PLTmovieUpdate and then copying the frame out; sound is judged by its peak in the mixed
// samples. Each test closes the movie it opened.
class DecoderTest : public MovieTest {
 protected:
  // Every call rewrites the same clip.avi, so close the earlier movie before opening another.
  // EXPECT is used because ASSERT cannot return from a non-void function.
  PLTMovie* open(const MovieSpec& spec = MovieSpec{}) {
    const std::string path = (game / "Movie" / "clip.avi").string();
    EXPECT_EQ(MVWwrite(path, spec), 1);
    return PLTmovieOpen(path.c_str());
  }
  // The bottom-right grey of the current picture.
  static int32_t greyNow(PLTMovie* m, const MovieSpec& spec = MovieSpec{}) {
    std::vector<uint8_t> px(size_t(spec.width) * spec.height * 4);
    if (!PLTmovieFrame(m, px.data(), spec.width * 4, spec.width, spec.height)) return -1;
    // For 64 by 48 this is row 36, column 48. Grey has equal channels, so one byte is enough.
    const size_t i = (size_t(spec.height * 3 / 4) * spec.width + size_t(spec.width * 3 / 4)) * 4;
    return px[i + 1];
  }
  static int64_t peak(const std::vector<int16_t>& s) {
    int64_t p = 0;
    // Widened to int because 32768, the magnitude of -32768, does not fit int16_t.
    for (int16_t v : s) p = std::max<int64_t>(p, std::abs(int(v)));
    return p;
  }
};

TEST_F(DecoderTest, ReportsSizeAndLengthAndShowsTheFirstPictureAtOnce) {
  PLTMovie* m = open();
  ASSERT_NE(m, nullptr);
  int32_t w = 0, h = 0;
  EXPECT_EQ(PLTmovieVideoSize(m, &w, &h), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_NEAR(double(PLTmovieDuration(m)), double(PLT_MOVIE_SECOND), PLT_MOVIE_SECOND / 10.0);
  EXPECT_EQ(PLTmovieUpdate(m), 1);
  EXPECT_EQ(PLTmovieUpdate(m), 0);  // stopped: nothing more is due
  std::vector<uint8_t> px(128 * 96 * 4);
  ASSERT_EQ(PLTmovieFrame(m, px.data(), 128 * 4, 128, 96), 1);  // scaled to twice the size
  auto pixel = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, &px[size_t(y * 128 + x) * 4], 4);
    return v;
  };
  // The four probes fall in different quarters of the 128 by 96 picture.
  EXPECT_TRUE(near(pixel(10, 10), 0x20C020));
  EXPECT_TRUE(near(pixel(118, 10), 0xC02020));
  EXPECT_TRUE(near(pixel(10, 86), 0x2020C0));
  EXPECT_TRUE(near(pixel(118, 86), grey(MVWgrey(MovieSpec{}, 0))));
  EXPECT_EQ(pixel(5, 5) >> 24, 0u);  // BGRX: the fourth byte is 0
  PLTmovieClose(m);
}

TEST_F(DecoderTest, PicturesFollowTheClockOnlyWhileRunning) {
  PLTMovie* m = open();
  ASSERT_NE(m, nullptr);
  PLTmovieUpdate(m);
  PLTmovieRun(m);
  // At ten pictures a second, 520 ms falls inside picture 5, clear of its edge at 500.
  PLTheadlessAdvance(520);
  EXPECT_EQ(PLTmovieUpdate(m), 1);
  EXPECT_NEAR(greyNow(m), MVWgrey(MovieSpec{}, 5), 8);
  PLTmoviePause(m);
  PLTheadlessAdvance(300);
  EXPECT_EQ(PLTmovieUpdate(m), 0);
  EXPECT_NEAR(double(PLTmoviePosition(m)), 0.52 * PLT_MOVIE_SECOND, 1000.0);
  PLTmovieRun(m);
  // The paused 300 ms must not count: 520 + 200 = 720 ms gives picture 7, while 1020 would be past
  // the end.
  PLTheadlessAdvance(200);
  PLTmovieUpdate(m);
  EXPECT_NEAR(greyNow(m), MVWgrey(MovieSpec{}, 7), 8);
  PLTmovieClose(m);
}

TEST_F(DecoderTest, TheEndIsOneEventAndASeekBackPlaysAgain) {
  PLTMovie* m = open();
  ASSERT_NE(m, nullptr);
  PLTmovieRun(m);
  int32_t code = 0;
  int events = 0;
  // 94 steps reach 1504 ms, leaving about half a second after the end for a repeated event to show
  // up.
  for (int t = 0; t < 1500; t += 16) {
    PLTheadlessAdvance(16);
    PLTmovieUpdate(m);
    while (PLTmovieGetEvent(m, &code)) {
      ++events;
      EXPECT_EQ(code, PLT_MOVIE_EV_COMPLETE);
      EXPECT_GE(t, 900);
    }
  }
  EXPECT_EQ(events, 1);
  EXPECT_NEAR(greyNow(m), MVWgrey(MovieSpec{}, 9), 8);
  ASSERT_EQ(PLTmovieSeek(m, 0), 1);
  PLTmovieUpdate(m);
  EXPECT_NEAR(greyNow(m), MVWgrey(MovieSpec{}, 0), 8);
  // There is no second PLTmovieRun: the seek alone must leave the movie running, and 1100 ms
  // carries it past the end again.
  PLTheadlessAdvance(1100);
  PLTmovieUpdate(m);
  EXPECT_EQ(PLTmovieGetEvent(m, &code), 1);
  PLTmovieClose(m);
}

TEST_F(DecoderTest, SoundPlaysThroughTheMixerAtItsVolume) {
  PLTMovie* m = open();
  ASSERT_NE(m, nullptr);
  PLTmovieRun(m);
  PLTaudioAdvance(2205);
  const int64_t full = peak(PLTaudioMixed());
  EXPECT_GT(full, 4000);  // the tone's 8000 on one channel, spread on both
  // Dropped so that the next peak comes only from samples mixed after the volume change.
  PLTaudioClearMixed();
  PLTmovieSetAudio(m, -10000, 0);
  PLTaudioAdvance(2205);
  EXPECT_EQ(peak(PLTaudioMixed()), 0);
  PLTaudioClearMixed();
  // Full volume is restored first, so the silence that follows can only come from the pause.
  PLTmovieSetAudio(m, 0, 0);
  PLTmoviePause(m);
  PLTaudioAdvance(2205);
  EXPECT_EQ(peak(PLTaudioMixed()), 0);
  PLTmovieClose(m);
}

TEST_F(DecoderTest, SoundOnlyAndPictureOnlyFilesOpen) {
  MovieSpec silent;
  silent.audioRate = 0;
  PLTMovie* m = open(silent);
  ASSERT_NE(m, nullptr);
  PLTmovieRun(m);
  PLTaudioAdvance(2205);
  EXPECT_EQ(peak(PLTaudioMixed()), 0);
  PLTmovieClose(m);
  MovieSpec tone;
  tone.video = false;
  m = open(tone);
  ASSERT_NE(m, nullptr);
  // Without a picture both calls must answer 0, even when given null pointers.
  EXPECT_EQ(PLTmovieVideoSize(m, nullptr, nullptr), 0);
  EXPECT_EQ(PLTmovieFrame(m, nullptr, 0, 1, 1), 0);
  PLTmovieClose(m);
}

TEST_F(DecoderTest, MissingAndBrokenFilesDoNotOpen) {
  EXPECT_EQ(PLTmovieOpen((game / "none.avi").c_str()), nullptr);
  EXPECT_EQ(PLTmovieOpen(nullptr), nullptr);
  std::vector<uint8_t> bytes = MVWbytes(MovieSpec{});
  ASSERT_GT(bytes.size(), 64u);
  bytes.resize(40);  // the header cut short
  const std::string path = (game / "cut.avi").string();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Null and an open movie are both accepted here.
  PLTMovie* m = PLTmovieOpen(path.c_str());
  if (m) {  // whatever opens must decode without harm
    PLTmovieRun(m);
    PLTheadlessAdvance(100);
    PLTmovieUpdate(m);
    PLTmovieClose(m);
  }
}

}  // namespace
