/*
 * Checks the mixer by its output: sounds go into slots, the headless device is advanced by an
 * exact number of frames, and the mixed samples, cursor or notifications are compared with
 * worked-out values. The mix is interleaved, so frame n has its left sample at 2n and its right at
 * 2n+1. The SDL test can only poll, since time there runs on its own.
 */
#include <cmath>
#include <cstring>

#include "fixture.h"
#include "platform/clock.h"
#include "support/wav_writer.h"

using sndtest::SoundTest;

namespace {

// A static 16-bit slot of one repeated stereo frame, loaded through a WAV file.
void loadConstant(int slot, int16_t l, int16_t r, uint32_t frames, uint32_t rate = 44100) {
  WavSpec w;
  w.rate = rate;
  w.channels = 2;
  for (uint32_t i = 0; i < frames; ++i)
    for (int16_t v : {l, r}) {
      // Low byte first, as WAV wants: -30000 is 0x8AD0 and goes out as D0, 8A.
      w.pcm.push_back(uint8_t(v));
      w.pcm.push_back(uint8_t(uint16_t(v) >> 8));
    }
  sndtest::addFile("c.wav", TSTwavFile(w));
  ASSERT_EQ(DSLloadTable(slot, "c.wav"), 1);
}

}  // namespace

// The gain is 65536 * 10^(mB/2000), so -2000 gives 6553.6. Values above 0 are held at 65536, and
// -10000 or less is silence.
TEST(AudioGain, HundredthsOfADecibel) {
  struct Case {
    int32_t mB;
    uint32_t gain;
  } cases[] = {{0, 65536}, {500, 65536}, {-10000, 0}, {-20000, 0}, {-2000, 6554}, {-600, 32846}, {-4000, 655}};
  for (const Case& c : cases) EXPECT_NEAR(PLTaudioGain(c.mB), c.gain, 1) << c.mB;
  uint32_t l, r;
  PLTaudioGains(-2000, -2000, &l, &r);  // pan left: the right side is attenuated
  EXPECT_NEAR(l, 6554, 1);
  EXPECT_NEAR(r, 655, 1);
  PLTaudioGains(0, 10000, &l, &r);
  EXPECT_EQ(l, 0u);
  EXPECT_EQ(r, 65536u);
}

// Volume and pan count in whole decibels: volume 70 is 30 dB down, 16000 * 10^-1.5 = 505.96, and
// pan 30 takes the same off the left side.
TEST_F(SoundTest, VolumeAndPanMapToTheMix) {
  struct Case {
    int32_t volume, pan;
    double left, right;
  } cases[] = {
      {100, 0, 16000, 16000},     {150, 0, 16000, 16000}, {-5, 0, 0, 0},
      {70, 0, 505.96, 505.96},    {100, -30, 16000, 505.96}, {100, 30, 505.96, 16000},
      {100, -300, 16000, 0},      {50, 100, 0, 50.6},
  };
  loadConstant(0, 16000, 16000, 64);
  for (const Case& c : cases) {
    ASSERT_EQ(DSLsetVolume(0, c.volume), 1);
    ASSERT_EQ(DSLsetPan(0, c.pan), 1);
    // The slot still loops from the previous case, so it is restarted and the mix cleared before
    // the four frames are taken.
    DSLstop(0);
    ASSERT_EQ(DSLplay(0, DSL_PLAY_LOOP), 1);
    PLTaudioClearMixed();
    PLTaudioAdvance(4);
    const auto& m = PLTaudioMixed();
    EXPECT_NEAR(m[2], c.left, 2) << c.volume << "," << c.pan;
    EXPECT_NEAR(m[3], c.right, 2) << c.volume << "," << c.pan;
  }
}

// Unsigned 8-bit samples widen as (v - 0x80) * 256, so 0xC0 becomes 0x4000. Mono goes to both
// sides, and the last two of the six frames are silence.
TEST_F(SoundTest, MixesEveryFormatExactlyAtTheDeviceRateAndSaturates) {
  WavSpec mono8;
  mono8.rate = 44100;
  mono8.bits = 8;
  mono8.pcm = {0x80, 0xC0, 0x00, 0xFF};
  sndtest::addFile("m8.wav", TSTwavFile(mono8));
  ASSERT_EQ(DSLloadTable(1, "m8.wav"), 1);
  ASSERT_EQ(DSLplay(1, 0), 1);
  PLTaudioAdvance(6);
  const auto& m = PLTaudioMixed();
  const int16_t want[] = {0, 0, 0x4000, 0x4000, -32768, -32768, 0x7F00, 0x7F00, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], want[i]) << i;
  // It played once and stopped at its end.
  uint32_t status = 1;
  EXPECT_EQ(DSLgetStatus(1, &status), 1);
  EXPECT_EQ(status, 0u);

  PLTaudioClearMixed();
  // The two slots sum to 60000 and -60000, beyond 16 bits, so the mix must clamp rather than wrap.
  loadConstant(2, 30000, -30000, 8);
  loadConstant(3, 30000, -30000, 8);
  DSLplay(2, 0);
  DSLplay(3, 0);
  PLTaudioAdvance(2);
  EXPECT_EQ(PLTaudioMixed()[0], 32767);
  EXPECT_EQ(PLTaudioMixed()[1], -32768);
}

// At half the device rate the cursor moves half a source frame per output frame: 0 and 4096 give
// 2048 between them. The last frame has no successor and is held, so 8192 comes twice.
TEST_F(SoundTest, ResamplesToTheDeviceRate) {
  WavSpec w;
  w.rate = 22050;
  w.pcm = {0x00, 0x00, 0x00, 0x10, 0x00, 0x20};  // 0, 4096, 8192
  sndtest::addFile("r.wav", TSTwavFile(w));
  ASSERT_EQ(DSLloadTable(0, "r.wav"), 1);
  DSLplay(0, 0);
  PLTaudioAdvance(8);
  const auto& m = PLTaudioMixed();
  const int16_t want[] = {0, 2048, 4096, 6144, 8192, 8192, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m[2 * i], want[i]) << i;
}

namespace {
std::vector<int> g_notes;
void record(void*, int index) { g_notes.push_back(index); }
}  // namespace

TEST_F(SoundTest, NotificationsFireAsTheCursorReachesThemIncludingTheStart) {
  DSLsetFormat(4, 2, 0, 1, 400);  // 200 mono frames at 44100 Hz
  ASSERT_EQ(DSLcreateStream(4), 1);
  const uint32_t offsets[] = {0, 200};  // frames 0 and 100
  ASSERT_EQ(DSLsetNotify(4, offsets, 2, record, nullptr), 1);
  g_notes.clear();
  DSLplay(4, DSL_PLAY_LOOP);
  PLTaudioAdvance(1, 0);
  EXPECT_EQ(g_notes, std::vector<int>({0}));
  PLTaudioAdvance(99, 0);
  EXPECT_EQ(g_notes, std::vector<int>({0, 1}));
  PLTaudioAdvance(100, 0);
  EXPECT_EQ(g_notes, std::vector<int>({0, 1, 0}));
  // Play beginning at a notification position announces it at once.
  DSLhalt(4);
  g_notes.clear();
  PLTaudioSetPosition(DSLSlotTable[4].buffer, 200);
  DSLplay(4, DSL_PLAY_LOOP);
  PLTaudioAdvance(1, 0);
  EXPECT_EQ(g_notes, std::vector<int>({1}));
  // Removed notifications never fire again.
  DSLsetNotify(4, nullptr, 0, nullptr, nullptr);
  // From frame 101, 300 frames pass both old positions at least once.
  PLTaudioAdvance(300, 0);
  EXPECT_EQ(g_notes, std::vector<int>({1}));
}

TEST_F(SoundTest, StreamWritesWrapAndPositionsCountFrames) {
  DSLsetFormat(5, 2, 1, 1, 8000);
  ASSERT_EQ(DSLcreateStream(5), 1);
  uint8_t ten[10];
  for (int i = 0; i < 10; ++i) ten[i] = uint8_t(i + 1);
  // Four bytes fit before the end at 8000 and the other six continue at offset 0; the count covers
  // both parts.
  EXPECT_EQ(DSLwriteStream(5, 7996, ten, 10), 10u);
  std::vector<uint8_t> big(9000, 0x55);
  EXPECT_EQ(DSLwriteStream(5, 100, big.data(), 9000), 8000u);  // never more than the buffer
  EXPECT_EQ(DSLwriteStream(5, 8000, ten, 10), 0u);

  PLTaudioSetPosition(DSLSlotTable[5].buffer, 4000);
  EXPECT_EQ(DSLgetPosition(5), -1);  // not playing
  DSLplay(5, DSL_PLAY_LOOP);
  EXPECT_EQ(DSLgetPosition(5), 1000);
  // A slot not marked playing is neither stopped nor rewound.
  DSLSlotTable[5].flags &= ~DSL_PLAYING;
  DSLstop(5);
  EXPECT_EQ(DSLgetPosition(5), 1000);
  // A status query, even without a place for the result, brings the playing flag back in step with
  // the buffer, so the next stop takes effect and rewinds.
  DSLgetStatus(5, nullptr);
  DSLstop(5);
  PLTaudioAdvance(1, 0);
  EXPECT_EQ(DSLgetPosition(5), -1);
  DSLplay(5, DSL_PLAY_LOOP);
  EXPECT_EQ(DSLgetPosition(5), 0);
}

TEST_F(SoundTest, PrimaryFormatSelector) {
  static int window;
  EXPECT_EQ(DSLPrimaryFormat.samplesPerSec, 44100u);
  EXPECT_EQ(DSLPrimaryFormat.channels, 2);
  EXPECT_EQ(DSLPrimaryFormat.bitsPerSample, 16);
  EXPECT_EQ(DSLPrimaryFormat.blockAlign, 4);
  EXPECT_EQ(DSLPrimaryFormat.avgBytesPerSec, 176400u);
  ASSERT_EQ(DSLcreate(&window, 16), 1);
  EXPECT_EQ(DSLPrimaryFormat.samplesPerSec, 22050u);
  EXPECT_EQ(DSLPrimaryFormat.channels, 1);
  EXPECT_EQ(DSLPrimaryFormat.bitsPerSample, 8);
  DSLreset();
  ASSERT_EQ(DSLcreate(&window, 3), 1);
  EXPECT_EQ(DSLPrimaryFormat.samplesPerSec, 0u);
  EXPECT_EQ(DSLcreate(nullptr, 2048), 0);
  // Returns 1 when the first n bytes agree, unlike memcmp's 0; a length of 0 counts as equal.
  EXPECT_EQ(DSLcompareBytes("abc", "abd", 2), 1);
  EXPECT_EQ(DSLcompareBytes("abc", "abd", 3), 0);
  EXPECT_EQ(DSLcompareBytes("x", "y", 0), 1);
}

// Runs without the fixture, so it resets the sound layer itself and selects the headless device
// again on the skip path too; later tests would otherwise inherit the SDL device.
TEST(AudioSdl, TheSdlDevicePullsFromTheMixer) {
  DSLreset();
  PLTaudioSelectHeadless(0);
  static int window;
  if (!DSLcreate(&window, 2048)) {
    PLTaudioSelectHeadless(1);
    GTEST_SKIP() << "no SDL audio device here";
  }
  EXPECT_GT(PLTaudioDeviceRate(), 0u);
  DSLsetFormat(0, 2, 1, 1, 44100 * 4);
  ASSERT_EQ(DSLcreateStream(0), 1);
  ASSERT_EQ(DSLplay(0, DSL_PLAY_LOOP), 1);
  // The device's own thread moves the play cursor.
  bool moved = false;
  // Bounded at 500 polls of 10 ms, about five seconds.
  for (int i = 0; i < 500 && !moved; ++i) {
    moved = DSLgetPosition(0) > 0;
    PLTsleepMs(10);
  }
  EXPECT_TRUE(moved);
  DSLreset();
  PLTaudioSelectHeadless(1);
}
