// Seeds for the line-table fuzzer: full and short entries, repeats, comments, signs, hex and Shift-JIS.
#include <cstdio>
#include <string>
#include <vector>

#include "support/seed_files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  const char* seeds[] = {
      "1, 2, 3, 4, 5, 6, 7, 8\n9 10 11 12 13 14 15 16\n",
      "0x10, -3, +4, *, *, 7\n\n*, 2\n// a comment\n5, 6, 7, 8, 9, 10, 11, 12, 13\n",
      "\x83\x5c 1, 2 // \x82\xa0\n3\r\n-2147483648, 4294967295, 99999999999\n",
      "*\n*\n*\n",
  };
  int n = 0;
  for (const std::string s : seeds)
    MivoSaveSeed(argv[1], "seed" + std::to_string(n++), std::vector<uint8_t>(s.begin(), s.end()));
  return 0;
}
