// The decoder, notifier and mixing threads together (these also run under ThreadSanitizer).
#include <future>

#include "ogg_util.h"

using sndtest::SoundTest;
using sndtest::waitFor;

namespace {

enum : uint32_t { SEG = 4096, SEG_FRAMES = SEG / 4 };

class SinkTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    sink.slot = 9;
    ASSERT_EQ(sink.Create(0, SinkFormat{2, 16, 44100, SEG}), 1);
    chunk.assign(SEG, 0x11);
  }
  void TearDown() override {
    sink.Destroy();
    SoundTest::TearDown();
  }
  StreamSink sink;
  std::vector<uint8_t> chunk;
};

}  // namespace

TEST_F(SinkTest, TheNinthWriteWaitsUntilSegmentZeroHasPlayed) {
  std::atomic<int> written{0};
  std::thread writer([&] {
    for (int i = 0; i < 9; ++i) {
      sink.Write(chunk.data(), SEG);
      written.fetch_add(1);
    }
  });
  ASSERT_TRUE(waitFor([&] { return written.load() == 8; }));
  EXPECT_TRUE(sink.playing());
  EXPECT_EQ(DSLgetPosition(9), 0);
  PLTaudioAdvance(SEG_FRAMES - 1, 0);  // still inside segment 0 (its start note freed nothing)
  EXPECT_EQ(written.load(), 8);
  PLTaudioAdvance(1, 0);  // the cursor leaves segment 0
  EXPECT_TRUE(waitFor([&] { return written.load() == 9; }));
  writer.join();
}

TEST_F(SinkTest, AnUnderrunStopsAtTheStartAndTheNextWriteRecovers) {
  for (int i = 0; i < 8; ++i) sink.Write(chunk.data(), SEG);
  PLTaudioAdvance(8 * SEG_FRAMES, 0);
  ASSERT_TRUE(waitFor([&] { return !sink.playing(); }));
  EXPECT_EQ(sink.freeSegments(), 8);
  EXPECT_EQ(DSLgetPosition(9), -1);
  // Restart: the note at offset 0 that comes with it must not free a segment again.
  for (int round = 0; round < 3; ++round) {
    sink.Write(chunk.data(), SEG);
    ASSERT_TRUE(sink.playing());
    PLTaudioAdvance(SEG_FRAMES / 2, 0);
    EXPECT_EQ(DSLgetPosition(9), int32_t(SEG_FRAMES / 2));
    EXPECT_EQ(sink.freeSegments(), 7) << round;
    PLTaudioAdvance(SEG_FRAMES / 2, 0);
    ASSERT_TRUE(waitFor([&] { return !sink.playing(); })) << round;
    EXPECT_EQ(sink.freeSegments(), 8);
  }
}

TEST_F(SinkTest, StopEmptiesTheRingSoTheNextWriteNeverWaits) {
  for (int i = 0; i < 8; ++i) sink.Write(chunk.data(), SEG);
  EXPECT_EQ(sink.freeSegments(), 0);
  sink.Stop();
  EXPECT_EQ(sink.freeSegments(), 8);
  EXPECT_FALSE(sink.playing());
  sink.Write(chunk.data(), SEG);
  EXPECT_TRUE(sink.playing());
  EXPECT_EQ(sink.SetVolume(30, 80), 0);
}

namespace {

class StreamTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    sndtest::addFile("short.ogg", TSToggFile(TSTtone(2000, 2, 44100), 2, 44100));
    sndtest::addFile("long.ogg", TSToggFile(TSTtone(44100 * 2, 2, 44100), 2, 44100));
  }
};

// Runs f on its own thread; false when it has not returned within the deadline (a hang).
template <class F>
bool returns(F f) {
  auto done = std::async(std::launch::async, f);
  return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

}  // namespace

TEST_F(StreamTest, AStopDuringTheEndSilenceReturnsAtOnce) {
  ASSERT_EQ(OGGopen(0, "short.ogg"), 1);
  ASSERT_EQ(OGGplay(0, "short.ogg", -1, -1, 100, 100), 1);
  // The device does not move: the partial chunk and seven silences fill the ring, the next waits.
  ASSERT_TRUE(waitFor([] { return OggChannelSink[0]->freeSegments() == 0; }));
  EXPECT_TRUE(returns([] { OGGstop(0); }));
  EXPECT_EQ(OggChannelStream[0]->GetState(), OGG_STOPPED);
  EXPECT_FALSE(OggChannelStream[0]->threadRunning());
}

TEST_F(StreamTest, AStopRightAfterPlayIsNeverLost) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(OGGopen(0, "long.ogg"), 1);
    OggStream* s = OggChannelStream[0];
    ASSERT_EQ(s->Play(), 1);
    EXPECT_EQ(s->GetState(), OGG_PLAYING);
    EXPECT_TRUE(returns([s] { s->Stop(); }));
    EXPECT_EQ(s->GetState(), OGG_STOPPED);
    EXPECT_FALSE(s->threadRunning());
    EXPECT_EQ(DSLflags(0) & DSL_PLAYING, 0u);
  }
}

TEST_F(StreamTest, StopAndCloseAfterTheNaturalEnd) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(OGGopen(0, "short.ogg"), 1);
    ASSERT_EQ(OGGplay(0, "short.ogg", -1, -1, 100, 100), 1);
    {
      sndtest::Pump pump(4096);
      ASSERT_TRUE(waitFor([] { return OggChannelStream[0]->GetState() == OGG_STOPPED; }));
    }
    // The thread may still be finishing: stop and close join it before the record goes.
    EXPECT_EQ(OGGstop(0), 1);
    EXPECT_EQ(OggChannelStream[0]->Play(), 0);  // an ended stream must be opened again
    EXPECT_EQ(OGGclose(0), 1);
  }
}

TEST_F(StreamTest, SeekPauseAndResumeWhileTheDevicePlays) {
  // Longer than the ring holds ahead, so that the decoder cannot wrap back to the loop start between the
  // seek and the position read, however slowly this thread runs.
  sndtest::addFile("seek.ogg", TSToggFile(TSTtone(44100 * 8, 2, 44100), 2, 44100));
  ASSERT_EQ(OGGopen(0, "seek.ogg"), 1);
  ASSERT_EQ(OGGplay(0, "seek.ogg", 0, -1, 100, 100), 1);  // looping: it never ends by itself
  OggStream* s = OggChannelStream[0];
  sndtest::Pump pump;
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(returns([s] { s->Seek(22050); }));
    EXPECT_GE(s->GetPosition(), 22050);
    // The ring was emptied by the seek's stop: playback starts again.
    EXPECT_TRUE(waitFor([] { return OggChannelSink[0]->playing() != 0; }));
  }
  EXPECT_EQ(s->Pause(), 1);
  EXPECT_EQ(s->GetState(), OGG_PAUSED);
  EXPECT_EQ(s->Resume(), 1);
  EXPECT_EQ(s->GetState(), OGG_PLAYING);
  EXPECT_TRUE(returns([] { OGGstop(0); }));
  EXPECT_EQ(OGGgetPosition(0), -1);
}

namespace {
std::atomic<bool> g_release{false};
// Holds the decoder thread at its start until released: the first chunk never comes.
int holdingCallback(int, int32_t, uintptr_t) {
  while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}
}  // namespace

TEST_F(StreamTest, OggPlayGivesUpWaitingForAFirstChunkThatNeverComes) {
  ASSERT_EQ(OGGopen(0, "long.ogg"), 1);
  g_release.store(false);
  ASSERT_EQ(OggChannelStream[0]->SetCallback(holdingCallback, 0), 1);
  EXPECT_TRUE(returns([] { EXPECT_EQ(OGGplay(0, "long.ogg", -1, -1, 100, 100), 1); }));
  EXPECT_FALSE(OggChannelSink[0]->playing());
  EXPECT_TRUE(OggChannelStream[0]->threadRunning());
  g_release.store(true);
  EXPECT_TRUE(returns([] { OGGstop(0); }));
}
