#pragma once
// WAV and WSD files built in memory for the sound tests.
#include <cstdint>
#include <vector>

struct WavSpec {
  uint32_t rate = 22050;
  uint16_t channels = 1;
  uint16_t bits = 16;
  std::vector<uint8_t> pcm;
  bool extraChunk = false;         // a "LIST" chunk between "fmt " and "data"
  bool noData = false;             // leave the "data" chunk out
  int64_t dataSize = -1;           // the size written in the "data" header (-1: the real one)
};

std::vector<uint8_t> TSTwavFile(const WavSpec& spec);
// A WSD file: the 16-byte header (magic as given, 4 bytes long) and the samples.
std::vector<uint8_t> TSTwsdFile(const char magic[4], uint8_t rateCode, uint8_t channelsM1, uint8_t bytesM1,
                                const std::vector<uint8_t>& pcm, int64_t dataSize = -1);
// A deterministic test signal of frames x channels samples (16-bit LE, or 8-bit unsigned).
std::vector<uint8_t> TSTpcmRamp(uint32_t frames, uint16_t channels, uint16_t bits);
