/*
 * Builds sound files byte by byte in a vector, with little-endian header fields, plus a sample
 * signal to put in them. The size in a data header can be set apart from the real byte count, so
 * tests can make files whose header disagrees with their contents.
 */
#include "support/wav_writer.h"

#include <cstring>

namespace {
// Low byte first: 22050 (0x5622) becomes 22 56 00 00 in hex.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void putId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(id[i]));
}
}  // namespace

std::vector<uint8_t> TSTwavFile(const WavSpec& s) {
  std::vector<uint8_t> v;
  putId(v, "RIFF");
  // Holds the place of the RIFF size, which is filled in once the whole length is known.
  put32(v, 0);
  putId(v, "WAVE");
  putId(v, "fmt ");
  put32(v, 16);
  // Bytes per frame: 2 channels of 16 bits give 4.
  uint16_t align = uint16_t(s.channels * s.bits / 8);
  put16(v, 1);
  put16(v, s.channels);
  put32(v, s.rate);
  put32(v, s.rate * align);
  put16(v, align);
  put16(v, s.bits);
  if (s.extraChunk) {
    putId(v, "LIST");
    put32(v, 5);  // odd size: no pad byte follows
    for (char c : {'I', 'N', 'F', 'O', 'x'}) v.push_back(uint8_t(c));
  }
  if (!s.noData) {
    putId(v, "data");
    put32(v, s.dataSize >= 0 ? uint32_t(s.dataSize) : uint32_t(s.pcm.size()));
    v.insert(v.end(), s.pcm.begin(), s.pcm.end());
  }
  // The RIFF size leaves out its own 8-byte header: 100 bytes of samples after a 44-byte header
  // give 136.
  uint32_t riff = uint32_t(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

std::vector<uint8_t> TSTwsdFile(const char magic[4], uint8_t rateCode, uint8_t channelsM1, uint8_t bytesM1,
                                const std::vector<uint8_t>& pcm, int64_t dataSize) {
  std::vector<uint8_t> v;
  putId(v, magic);
  put32(v, 0xDEADBEEF);  // not read
  put32(v, dataSize >= 0 ? uint32_t(dataSize) : uint32_t(pcm.size()));
  for (uint8_t b : {rateCode, channelsM1, bytesM1, uint8_t(0x77)}) v.push_back(b);
  v.insert(v.end(), pcm.begin(), pcm.end());
  return v;
}

std::vector<uint8_t> TSTpcmRamp(uint32_t frames, uint16_t channels, uint16_t bits) {
  std::vector<uint8_t> v;
  for (uint32_t f = 0; f < frames; ++f)
    for (uint16_t c = 0; c < channels; ++c) {
      // Values run from -16000 to 15984 in steps of 16. Frame 0 has -16000 in channel 0 and 0 in
      // channel 1, or 65 and 128 as 8-bit samples.
      int32_t x = int32_t((f * 97 + c * 1000) % 2000) * 16 - 16000;
      if (bits == 8)
        v.push_back(uint8_t((x >> 8) + 128));
      else
        put16(v, uint16_t(int16_t(x)));
    }
  return v;
}
