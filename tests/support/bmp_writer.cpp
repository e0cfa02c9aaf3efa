/*
 * Sizes a zero-filled buffer for the whole bitmap, then puts header fields, palette and pixels at
 * computed offsets, so whatever is not written, row padding included, stays zero.
 */
#include "support/bmp_writer.h"

#include <cstring>

namespace mivo_test {

namespace {
void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> WriteBmp(int32_t width, int32_t height, int bits, const std::function<uint32_t(int, int)>& pixel,
                              const std::vector<uint32_t>& palette) {
  const size_t bpp = size_t(bits) / 8;
  // Rounds up to 4 bytes: five 24-bit pixels take 15 bytes, stored as 16.
  const size_t stride = bits == 32 ? 4 * size_t(width) : (bpp * size_t(width) + 3) / 4 * 4;
  const size_t offset = 54 + (bits == 8 ? 1024 : 0);
  std::vector<uint8_t> b(offset + stride * size_t(height));
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, uint32_t(b.size()), 4);
  Put(b, 10, uint32_t(offset), 4);
  Put(b, 14, 40, 4);
  Put(b, 18, uint32_t(width), 4);
  Put(b, 22, uint32_t(height), 4);
  Put(b, 26, 1, 2);
  Put(b, 28, uint32_t(bits), 2);
  Put(b, 34, uint32_t(stride * size_t(height)), 4);
  // A short palette leaves its remaining entries black; entries past 256 are ignored.
  for (size_t i = 0; bits == 8 && i < palette.size() && i < 256; ++i) Put(b, 54 + 4 * i, palette[i], 4);
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + stride * size_t(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) Put(b, row + bpp * size_t(x), pixel(x, y), int(bpp));
  }
  return b;
}

}  // namespace mivo_test
