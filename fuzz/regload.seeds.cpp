// Seeds for the RegLoad fuzzer: a place and a length in registers, then data of text and binary bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/seed_files.h"

namespace {

std::vector<uint8_t> seed(int32_t reg, int32_t units, const std::string& text) {
  std::vector<uint8_t> b(8 + text.size());
  std::memcpy(b.data(), &reg, 4);
  std::memcpy(b.data() + 4, &units, 4);
  std::memcpy(b.data() + 8, text.data(), text.size());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  MivoSaveSeed(argv[1], "text.bin", seed(200, 16, "hello \x82\xa0\x82\xa2 world"));
  MivoSaveSeed(argv[1], "short.bin", seed(300, 1, "abcdefgh"));
  MivoSaveSeed(argv[1], "end.bin", seed(65530, 100, std::string(64, 'x')));
  MivoSaveSeed(argv[1], "bytes.bin", seed(10, 0x7FFFFFFF, std::string("\0\1\2\xff", 4)));
  return 0;
}
