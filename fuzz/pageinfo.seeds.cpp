// Seeds for the "PageInfo" fuzzer: the route byte, four page words, then an index that points pages at
// the main script, at a missing one and past the text; one file of a wrong size.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "save/pageindex.h"
#include "support/seed_files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  auto file = std::make_unique<PageInfoFile>();
  std::memset(file.get(), 0, sizeof *file);
  file->tables.file[3] = 1;
  file->tables.offset[3] = 90;
  file->tables.file[4] = 2;
  file->tables.file[5] = 1;
  file->tables.offset[5] = 0xFFFFFFF0u;
  file->tables.file[6] = 0x7FFFFFFF;
  file->tables.attr[3] = 0x3000;
  const uint16_t pages[4] = {4, 5, 6, 7};  // page + 1
  std::vector<uint8_t> seed(1 + sizeof pages + sizeof *file);
  std::memcpy(seed.data() + 1, pages, sizeof pages);
  std::memcpy(seed.data() + 1 + sizeof pages, file.get(), sizeof *file);
  // The first eight bytes after the route byte are both the page words and the file's unread header.
  seed.erase(seed.begin() + 1 + sizeof pages, seed.begin() + 1 + 2 * sizeof pages);
  MivoSaveSeed(argv[1], "whole.bin", seed);
  seed[0] = 1;
  seed.resize(200);
  MivoSaveSeed(argv[1], "wrong_size.bin", seed);
  return 0;
}
