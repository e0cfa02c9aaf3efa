/*
 * Feeds sound files to DSLloadTable and checks what ends up in the slot. The first test runs a
 * table of WAV and WSD images built in memory, good and damaged, each registered under its case's
 * name before the load. The second has the sox program write real files, loads them, plays them
 * and compares the mixed output with sox's own raw samples, so it needs sox on the machine.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "support/wav_writer.h"

using sndtest::SoundTest;

namespace {

// One load and its expected outcome. The fields after ok are compared only when the load is
// expected to succeed and does, so rejected cases hold zeros there. channelsM1 and bytesM1 are
// counts minus one: 16-bit stereo gives 1 and 1.
struct WaveCase {
  const char* what;
  const char* name;
  std::vector<uint8_t> file;
  int ok;
  uint8_t rateCode, channelsM1, bytesM1;
  uint32_t length;
};

// The default of ten frames is what the expected lengths in cases() are worked out from.
WavSpec spec(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames = 10) {
  WavSpec w;
  w.rate = rate;
  w.channels = channels;
  w.bits = bits;
  w.pcm = TSTpcmRamp(frames, channels, bits);
  return w;
}

std::vector<uint8_t> wav(WavSpec w) { return TSTwavFile(w); }

// Changes its own copy, little-endian; at + 3 must lie inside the file because nothing is grown.
std::vector<uint8_t> patched(std::vector<uint8_t> f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  return f;
}

std::vector<WaveCase> cases() {
  std::vector<WaveCase> c;
  const struct {
    uint32_t rate;
    uint8_t code;
  } rates[] = {{11025, 0}, {22050, 1}, {44100, 2}, {16000, 10}};
  // Four rates, two channel counts and two sample sizes make 16 cases. The length is ten frames in
  // bytes: 16-bit stereo expects 10 * 2 * 16 / 8 = 40.
  for (auto r : rates)
    for (uint16_t ch : {1, 2})
      for (uint16_t bits : {8, 16})
        c.push_back({"rate and format", "a.wav", wav(spec(r.rate, ch, bits)), 1, r.code, uint8_t(ch - 1),
                     uint8_t(bits / 8 - 1), 10u * ch * bits / 8});
  WavSpec extra = spec(22050, 2, 16);
  extra.extraChunk = true;
  c.push_back({"odd chunk between fmt and data", "A.WAV", wav(extra), 1, 1, 1, 1, 40});
  c.push_back({"8000 Hz", "a.wav", wav(spec(8000, 1, 16)), 0, 0, 0, 0, 0});
  c.push_back({"48000 Hz", "a.wav", wav(spec(48000, 2, 16)), 0, 0, 0, 0, 0});
  WavSpec nodata = spec(22050, 1, 16);
  nodata.noData = true;
  c.push_back({"no data chunk", "a.wav", wav(nodata), 0, 0, 0, 0, 0});
  c.push_back({"zero channels", "a.wav", patched(wav(spec(22050, 1, 16)), 22, 0x10000), 0, 0, 0, 0, 0});
  // The header claims nearly 4 GB but 20 bytes of samples follow; the load must succeed with the
  // length cut to those 20.
  WavSpec huge = spec(22050, 1, 16);
  huge.dataSize = 0xFFFFFFF0;
  c.push_back({"data size beyond the file", "a.wav", wav(huge), 1, 1, 0, 1, 20});
  // The extra chunk follows fmt, so its size field is at byte 40. 0xFFFFFFF8 plus an 8-byte chunk
  // header is 0 in 32 bits, which would leave a careless chunk walk standing still.
  WavSpec wrap = spec(22050, 1, 16);
  wrap.extraChunk = true;
  c.push_back({"chunk size that wraps", "a.wav", patched(wav(wrap), 40, 0xFFFFFFF8), 0, 0, 0, 0, 0});
  // One more than the little-endian word for RIFF turns the first letter into S.
  c.push_back({"not RIFF", "a.wav", patched(wav(spec(22050, 1, 16)), 0, 0x46464952 + 1), 0, 0, 0, 0, 0});
  std::vector<uint8_t> cut = wav(spec(22050, 1, 16));
  cut.resize(30);
  c.push_back({"truncated fmt", "a.wav", cut, 0, 0, 0, 0, 0});
  // Eight 16-bit stereo frames are 32 bytes. A WSD length counts bytes, so the case with a mono
  // header expects 32 as well.
  std::vector<uint8_t> pcm = TSTpcmRamp(8, 2, 16);
  c.push_back({"WSD", "b.wsd", TSTwsdFile("WSD", 2, 1, 1, pcm), 1, 2, 1, 1, 32});
  c.push_back({"WSD lower case", "b.WSD", TSTwsdFile("wsd", 10, 0, 1, pcm), 1, 10, 0, 1, 32});
  c.push_back({"WSD bad magic", "b.wsd", TSTwsdFile("WSDX", 2, 1, 1, pcm), 0, 0, 0, 0, 0});
  c.push_back({"WSD length beyond the file", "b.wsd", TSTwsdFile("WSD", 2, 1, 1, pcm, 1 << 30), 1, 2, 1, 1, 32});
  c.push_back({"WSD short header", "b.wsd", std::vector<uint8_t>{'W', 'S', 'D', 0, 1}, 0, 0, 0, 0, 0});
  c.push_back({"other extension", "a.mp3", wav(spec(22050, 1, 16)), 0, 0, 0, 0, 0});
  return c;
}

}  // namespace

TEST_F(SoundTest, WaveAndWsdFilesAreParsedAndValidated) {
  for (const WaveCase& c : cases()) {
    // Many cases share a name, so the previous file has to go first.
    sndtest::files().clear();
    sndtest::addFile(c.name, c.file);
    int ok = DSLloadTable(7, c.name);
    EXPECT_EQ(ok, c.ok) << c.what;
    SoundSlot& s = DSLSlotTable[7];
    EXPECT_TRUE(s.image.empty()) << c.what;  // the image never outlives the load
    // After a failed or unexpected load the slot's fields say nothing about this case.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(s.rateCode, c.rateCode) << c.what;
    EXPECT_EQ(s.channelsM1, c.channelsM1) << c.what;
    EXPECT_EQ(s.bytesM1, c.bytesM1) << c.what;
    EXPECT_EQ(s.dataLength, c.length) << c.what;
    EXPECT_GE(s.buffer, 0) << c.what;
  }
  EXPECT_EQ(DSLloadTable(7, "missing.wav"), 0);
  EXPECT_EQ(DSLloadTable(7, ""), 0);
}

TEST_F(SoundTest, LoadsWaveFilesWrittenBySox) {
  const struct {
    const char* args;
    uint8_t channelsM1, bytesM1;
  } kinds[] = {{"-c 2 -b 16 -e signed", 1, 1}, {"-c 1 -b 16 -e signed", 0, 1}, {"-c 2 -b 8 -e unsigned", 1, 0}};
  for (auto k : kinds) {
    std::string wavPath = sndtest::tempPath("sox.wav"), rawPath = sndtest::tempPath("sox.raw");
    std::string make = std::string("sox -q -n -r 44100 ") + k.args + " -t wavpcm " + wavPath +
                       " synth 0.05 sine 440 vol 0.5 && sox -q " + wavPath + " -t raw " + rawPath;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::ifstream wf(wavPath, std::ios::binary), rf(rawPath, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(wf)), {});
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(rf)), {});
    sndtest::addFile("Sound\\sox.WAV", file);
    ASSERT_EQ(DSLloadTable(3, "Sound\\sox.WAV"), 1) << k.args;
    EXPECT_EQ(DSLSlotTable[3].channelsM1, k.channelsM1);
    EXPECT_EQ(DSLSlotTable[3].bytesM1, k.bytesM1);
    EXPECT_EQ(DSLSlotTable[3].dataLength, raw.size());
    // At the device rate and full volume the mix gives the file's samples back.
    PLTaudioClearMixed();
    DSLplay(3, 0);
    // Bytes to frames: 8820 raw bytes of 16-bit stereo are 8820 / 2 / 2 = 2205 frames.
    const uint32_t frames = uint32_t(raw.size()) / (k.channelsM1 + 1) / (k.bytesM1 + 1);
    PLTaudioAdvance(frames);
    const auto& m = PLTaudioMixed();
    // Mismatches are counted so that a wrong mix reports one failure instead of thousands.
    size_t bad = 0;
    for (uint32_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c) {
        // The mix is stereo; a mono file must appear in both channels, so both read source channel
        // 0.
        int src = k.channelsM1 ? c : 0, want;
        if (k.bytesM1) {
          size_t at = (size_t(f) * (k.channelsM1 + 1) + src) * 2;
          want = int16_t(raw[at] | raw[at + 1] << 8);
        } else {
          // Unsigned 8-bit samples are centred on 128: a byte of 200 becomes 72 << 8 = 18432.
          want = (raw[size_t(f) * (k.channelsM1 + 1) + src] - 128) << 8;
        }
        bad += m[2 * f + c] != want;
      }
    EXPECT_EQ(bad, 0u) << k.args;
    std::remove(wavPath.c_str());
    std::remove(rawPath.c_str());
  }
}
