/*
 * Compares the Ogg path sample for sample with oggdec's decode of the same generated tone. A file
 * is opened on a channel, then either decoded whole into a slot or streamed by a thread that fills
 * a ring of segments while the headless device empties it. Those two must be kept in step: an
 * advance made before the ring is refilled would put the wrong samples in the mix.
 */
#include "ogg_util.h"

using sndtest::SoundTest;

namespace {

std::vector<uint8_t> g_ogg;
std::vector<int16_t> g_ref;  // oggdec's decode of g_ogg: 1 s of 44.1 kHz stereo

class OggTest : public SoundTest {
 protected:
  // Encodes and decodes once for the whole suite. If oggdec can't be run, g_ref stays empty and
  // the check in SetUp fails the tests.
  static void SetUpTestSuite() {
    g_ogg = TSToggFile(TSTtone(44100, 2, 44100), 2, 44100);
    g_ref = sndtest::oggdecRaw(g_ogg, "ref");
  }
  // The tone is added after the base SetUp, which empties the file set.
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_FALSE(g_ref.empty());
    sndtest::addFile("BGM\\tone.ogg", g_ogg);
  }

  // Streams channel 0 and collects `frames` mixed frames, advancing only when the ring is full.
  std::vector<int16_t> stream(int32_t loopStart, int32_t loopEnd, uint32_t frames) {
    EXPECT_EQ(OGGopen(0, "BGM\\tone.ogg"), 1);
    EXPECT_EQ(OGGplay(0, "BGM\\tone.ogg", loopStart, loopEnd, 100, 100), 1);
    StreamSink* sink = OggChannelSink[0];
    OggStream* s = OggChannelStream[0];
    PLTaudioClearMixed();
    // Each advance plays 1024 frames, so the loop can overshoot and the result is cut: 50000
    // frames take 49 advances, or 50176. The wait also ends when the thread stops, because an
    // unlooped stream no longer refills the ring after its end.
    while (PLTaudioMixed().size() < size_t(frames) * 2) {
      EXPECT_TRUE(sndtest::waitFor([&] { return sink->freeSegments() == 0 || !s->threadRunning(); }));
      PLTaudioAdvance(1024);
    }
    OGGstop(0);
    return std::vector<int16_t>(PLTaudioMixed().begin(), PLTaudioMixed().begin() + frames * 2);
  }
};

// The reference frames [from, to) appended to out.
void append(std::vector<int16_t>& out, int32_t from, int32_t to) {
  out.insert(out.end(), g_ref.begin() + from * 2, g_ref.begin() + to * 2);
}

// A difference in length counts as mismatches too, so 0 means the two are identical.
size_t mismatches(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  size_t bad = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) bad += a[i] != b[i];
  return bad + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

}  // namespace

// The slot keeps the decoded samples and plays them after the stream is closed: 44100 stereo
// frames make 88200 samples, or 176400 bytes.
TEST_F(OggTest, DecodedWholeIntoASlotMatchesOggdec) {
  ASSERT_EQ(OGGopen(2, "BGM\\tone.ogg"), 1);
  ASSERT_EQ(OGGdecodeToSlot(2), 1);
  EXPECT_EQ(OGGclose(2), 1);
  EXPECT_EQ(OggChannelStream[2], nullptr);
  EXPECT_EQ(DSLSlotTable[2].dataLength, g_ref.size() * 2);
  EXPECT_EQ(DSLSlotTable[2].rateCode, 2);
  EXPECT_EQ(DSLSlotTable[2].channelsM1, 1);
  ASSERT_EQ(DSLplay(2, 0), 1);
  PLTaudioAdvance(uint32_t(g_ref.size() / 2));
  EXPECT_EQ(mismatches(PLTaudioMixed(), g_ref), 0u);
  EXPECT_EQ(OGGdecodeToSlot(5), -1);  // no stream on the channel
}

// A file at 8000 Hz is refused with the slot's rate code and buffer unchanged. Three channels are
// accepted and marked as two.
TEST_F(OggTest, DecodeToSlotChecksTheRateAndMarksManyChannelsStereo) {
  sndtest::addFile("low.ogg", TSToggFile(TSTtone(8000, 1, 8000), 1, 8000));
  sndtest::addFile("three.ogg", TSToggFile(TSTtone(4410, 3, 44100), 3, 44100));
  DSLSlotTable[4].rateCode = 1;
  ASSERT_EQ(OGGopen(4, "low.ogg"), 1);
  EXPECT_EQ(OGGdecodeToSlot(4), 0);
  EXPECT_EQ(DSLSlotTable[4].rateCode, 1);
  EXPECT_EQ(DSLSlotTable[4].buffer, -1);
  ASSERT_EQ(OGGopen(4, "three.ogg"), 1);
  EXPECT_EQ(OGGdecodeToSlot(4), 1);
  EXPECT_EQ(DSLSlotTable[4].channelsM1, 1);
}

TEST_F(OggTest, StreamsTheWholeFileThenSilence) {
  std::vector<int16_t> got = stream(-1, -1, 50000);
  std::vector<int16_t> want;
  append(want, 0, 44100);
  want.resize(100000, 0);
  EXPECT_EQ(mismatches(got, want), 0u);
}

// The first pass runs from 0 to the loop end, later ones from the loop start: for 11025..33075,
// 33075 frames and four passes of 22050 reach 121275, cut to 120000.
TEST_F(OggTest, StreamedLoopsMatchOggdec) {
  struct Case {
    int32_t start, end;
  } cases[] = {{11025, 33075}, {1000, 1100} /* shorter than one read */, {0, 44100}};
  for (const Case& c : cases) {
    std::vector<int16_t> want;
    append(want, 0, c.end);
    while (want.size() < 2 * 120000u) append(want, c.start, c.end);
    want.resize(2 * 120000u);
    EXPECT_EQ(mismatches(stream(c.start, c.end, 120000), want), 0u) << c.start << ".." << c.end;
  }
}

TEST_F(OggTest, AnEmptyLoopEndsTheStreamInsteadOfSpinning) {
  ASSERT_EQ(OGGopen(0, "BGM\\tone.ogg"), 1);
  // A start beyond the stream becomes its length, and the end moves up to it: nothing to repeat.
  ASSERT_EQ(OGGplay(0, "BGM\\tone.ogg", 1 << 30, -1, 100, 100), 1);
  EXPECT_EQ(OggChannelStream[0]->loopStart(), 44100);
  EXPECT_EQ(OggChannelStream[0]->loopEnd(), 44100);
  // Keeps emptying the ring so that the decoding thread isn't left waiting for room. Its
  // destructor joins the pump's thread before TearDown resets the mixer.
  sndtest::Pump pump(4096);
  EXPECT_TRUE(sndtest::waitFor([] { return !OggChannelStream[0]->threadRunning(); }));
}

// A negative start becomes -1, which means no loop. A negative or too large end becomes the
// length, and an end before the start is raised to it, so 60000 and 10 both settle at 44100.
TEST_F(OggTest, LoopRulesWhileStopped) {
  ASSERT_EQ(OGGopen(1, "BGM\\tone.ogg"), 1);
  OggStream* s = OggChannelStream[1];
  const struct {
    int32_t start, end, wantStart, wantEnd;
  } cases[] = {{-1, -1, -1, 44100}, {100, 50, 100, 100}, {-5, 200000, -1, 44100}, {60000, 10, 44100, 44100},
               {5, 7, 5, 7}};
  for (auto c : cases) {
    OGGsetLoop(1, c.start, c.end);
    EXPECT_EQ(s->loopStart(), c.wantStart) << c.start << "," << c.end;
    EXPECT_EQ(s->loopEnd(), c.wantEnd) << c.start << "," << c.end;
  }
}

TEST_F(OggTest, OpenFactoryAndCallbacks) {
  ASSERT_EQ(OGGopen(1, "BGM\\tone.ogg"), 1);
  OggStream* s = OggChannelStream[1];
  EXPECT_EQ(s->Open("BGM\\tone.ogg", 0), 0);  // an image is held already
  // Seeks past either end are clamped and still report success.
  EXPECT_EQ(OggStream::seekCb(s, 1 << 30, SEEK_SET), 0);
  EXPECT_EQ(OggStream::tellCb(s), long(g_ogg.size()));
  EXPECT_EQ(OggStream::seekCb(s, -(1 << 30), SEEK_CUR), 0);
  EXPECT_EQ(OggStream::tellCb(s), 0);
  EXPECT_EQ(OggStream::seekCb(s, -10, SEEK_END), 0);
  EXPECT_EQ(OggStream::tellCb(s), long(g_ogg.size() - 10));
  // An unknown origin fails without moving the position: the read below still gets the last 10
  // bytes.
  EXPECT_EQ(OggStream::seekCb(s, 0, 7), -1);
  char buf[64];
  EXPECT_EQ(OggStream::readCb(buf, 1, 64, s), 10u);
  EXPECT_EQ(OggStream::readCb(buf, 1, 64, s), 0u);
  EXPECT_EQ(OggStream::seekCb(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(OGGopen(1, "missing.ogg"), 0);
  EXPECT_EQ(OGGplay(1, "missing.ogg", -1, -1, 100, 100), 0);

  // Two opens on one channel leave one stream and one sink; the factory holds 33 (the master is one).
  ASSERT_EQ(OGGopen(3, "BGM\\tone.ogg"), 1);
  ASSERT_EQ(OGGopen(3, "BGM\\tone.ogg"), 1);
  std::vector<OggStream*> made;
  while (OggStream* x = OGGfactoryCreate()) made.push_back(x);
  EXPECT_EQ(made.size(), 33u - 3u);  // master, channel 1, channel 3
  for (OggStream* x : made) OGGfactoryDestroy(x);
  EXPECT_TRUE(OGGfileExists("bgm\\TONE.ogg"));
  EXPECT_FALSE(OGGfileExists("nothing.ogg"));

  // Shut-down and start-up leave every channel empty.
  OGGshutdown();
  // The file is still in the set, but the lookup answers no while the Ogg layer is down.
  EXPECT_EQ(OGGfileExists("bgm\\tone.ogg"), 0);
  ASSERT_EQ(OGGinit(), 1);
  for (int ch = 0; ch < 32; ++ch) EXPECT_EQ(OggChannelStream[ch], nullptr);
  EXPECT_NE(OggMaster, nullptr);
}
