// Writes the seed corpus of the picture fuzzer: small bitmaps of every depth and odd widths.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/bmp_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  std::vector<uint32_t> palette(256);
  // The multiplier gives red, green and blue different steps, so a reader that swaps channels
  // changes the colour: entry 2 is 0x020406.
  for (int i = 0; i < 256; ++i) palette[i] = uint32_t(i) * 0x010203u;
  int n = 0;
  // BMP rows are padded to four bytes, and these widths vary the padding: at 24 bits, 17 pixels
  // take 51 bytes plus one.
  for (int bits : {8, 16, 24, 32})
    for (int w : {1, 3, 17})
      for (int h : {1, 4}) {
        auto b = mivo_test::WriteBmp(w, h, bits, [](int x, int y) { return uint32_t(x * 31 + y * 7) * 0x010101u; },
                                     palette);
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++) + ".bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
      }
  return 0;
}
