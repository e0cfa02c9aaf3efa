#pragma once
// Small movie files for tests: MPEG-4 video of a known picture with a sine tone, in an AVI file.
#include <cstdint>
#include <string>
#include <vector>

struct MovieSpec {
  int32_t width = 64, height = 48;
  int32_t frames = 10, fps = 10;
  int32_t audioRate = 22050;  // 0: no sound
  int32_t toneHz = 440;
  bool video = true;
  bool mirrored = false;  // left and right quarters swapped
};

// The picture of frame i (0x00RRGGBB): green top-left, red top-right and blue bottom-left quarters, and a
// bottom-right quarter whose grey level rises with the frame number (left and right swap when mirrored).
uint32_t MVWcolour(const MovieSpec& spec, int32_t frame, int32_t x, int32_t y);
// The grey level of frame i's bottom-right quarter.
int32_t MVWgrey(const MovieSpec& spec, int32_t frame);

// Writes the movie to a native path; 1 on success.
int MVWwrite(const std::string& path, const MovieSpec& spec);
// The same movie as bytes (written through a temporary file).
std::vector<uint8_t> MVWbytes(const MovieSpec& spec);
