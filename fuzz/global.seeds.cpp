// Writes the seed corpus of the global file fuzzer: an intact file, and the same cut short and grown.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/scramble.h"
#include "save/save.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  GlobalDataFile f{};
  // The eight characters fill header bytes 12 to 19 without a terminator, and must be in place
  // before the header is scrambled.
  std::memcpy(f.header + 12, "MivoG100", 8);
  uint32_t n = 20;
  // Only the header is scrambled; the tables set below stay plain in the image.
  FILscramble(f.header, &n, sizeof f.header);
  f.flags[0] = 0x21;
  f.values[8] = 2;
  f.readPages[3] = 0x80000001u;
  f.choices[0] = {7, 0x10001};
  std::vector<uint8_t> image(sizeof f);
  std::memcpy(image.data(), &f, sizeof f);
  auto put = [&](const char* name, const std::vector<uint8_t>& b) {
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  put("intact.dat", image);
  // This file and long.dat miss the exact structure size by one byte on either side, so a size
  // check that is off by one shows up.
  put("short.dat", std::vector<uint8_t>(image.begin(), image.end() - 1));
  std::vector<uint8_t> longer = image;
  longer.push_back(0);
  put("long.dat", longer);
  return 0;
}
