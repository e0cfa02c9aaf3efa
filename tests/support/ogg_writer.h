#pragma once
// Ogg Vorbis files encoded in memory with libvorbisenc for the sound tests.
#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit samples (frames x channels) at the given rate.
std::vector<uint8_t> TSToggFile(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.3f);
// A tone of frames x channels samples (a different pitch per channel), loud enough to survive coding.
std::vector<int16_t> TSTtone(uint32_t frames, int channels, int rate);
