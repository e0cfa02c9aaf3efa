// Seeds for the palette fuzzer: four command words, then palettes of 256, 3 and 1 entries and a cut one.
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/seed_files.h"

namespace {

std::vector<uint8_t> seed(const int32_t (&words)[4], size_t entries, size_t extra) {
  std::vector<uint8_t> b(16 + entries * 4 + extra);
  std::memcpy(b.data(), words, sizeof words);
  for (size_t i = 16; i < b.size(); ++i) b[i] = uint8_t(i * 37);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  MivoSaveSeed(argv[1], "full.bin", seed({0, 256, 0x00FF00FF, 0x0203}, 256, 0));
  MivoSaveSeed(argv[1], "three.bin", seed({1, 2, 0x123456, 0x0101}, 3, 0));
  MivoSaveSeed(argv[1], "one.bin", seed({-5, 0x7FFFFFFF, 0, 0x0704}, 1, 0));
  MivoSaveSeed(argv[1], "cut.bin", seed({2, 1, 0, 0x0002}, 2, 3));
  MivoSaveSeed(argv[1], "empty.bin", seed({0, 0, 0, 0}, 0, 0));
  return 0;
}
