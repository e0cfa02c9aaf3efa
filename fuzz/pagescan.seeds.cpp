// Seeds for the page-scan fuzzer: pages among message blocks, comments, Shift-JIS text and the file end.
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
      ":start\nIPageStart 1\n{6\nhello\n}\nIPageEnd 6, 0\nIPageStart 2, 0x1000\n",
      "; IPageStart 9\n// IPageStart 8\n{6 IPageStart 7 \x83\x7d}\n;IPageStart 31999, -1\nipagestart 0\n",
      "IPageStart 5\n#fileend\nIPageStart 6\n",
      "\x83\x49PageStart 4\n{\x83\x7b}IPageStart 32000\nIPageStart -1\nIPageStart 3 + 4 * 2, 7\n",
      "#include other.vqs\nIPageStart 12\n",
  };
  int n = 0;
  for (const std::string s : seeds)
    MivoSaveSeed(argv[1], "seed" + std::to_string(n++), std::vector<uint8_t>(s.begin(), s.end()));
  return 0;
}
