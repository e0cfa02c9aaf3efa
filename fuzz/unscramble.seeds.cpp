// Writes the seed corpus of fuzz_unscramble: the start-up key followed by scrambled data of a few lengths.
#include <fstream>
#include <string>
#include <vector>

#include "files/scramble.h"
#include "support/fpk_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  ScrambleKey = FILstartupKeyValue;
  ScrambleStamp = 0x2468ACE0u;
  for (size_t len : {0, 1, 5, 8, 13, 64}) {
    std::vector<uint8_t> data(len);
    for (size_t i = 0; i < len; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> seed(4);
    for (int i = 0; i < 4; ++i) seed[i] = static_cast<uint8_t>(ScrambleKey >> (8 * i));
    std::vector<uint8_t> s = FpkScramble(data);
    seed.insert(seed.end(), s.begin(), s.end());
    std::ofstream(std::string(argv[1]) + "/len" + std::to_string(len), std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  }
  return 0;
}
