#pragma once
// Windows bitmaps written byte by byte, for the picture loaders' tests, seeds and benchmarks.
#include <cstdint>
#include <functional>
#include <vector>

namespace mivo_test {

// pixel(x, y) gives the file's raw pixel value at image row y (0 = top): a palette index for 8 bits, an x555
// word for 16, 0x00RRGGBB for 24 and the whole BGRX word for 32. The palette (8 bits) has 256 entries of
// 0xXXRRGGBB. Rows are stored bottom row first, each padded to 4 bytes.
std::vector<uint8_t> WriteBmp(int32_t width, int32_t height, int bits, const std::function<uint32_t(int, int)>& pixel,
                              const std::vector<uint32_t>& palette = {});

}  // namespace mivo_test
