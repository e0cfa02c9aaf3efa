// Seeds for the include fuzzer: a main script, two included scripts and a define file, 0 bytes between.
#include <cstdio>
#include <string>
#include <vector>

#include "support/seed_files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  // Each row holds main.vqs, a.vqs, b.vqs and d.def, in the order the fuzz target cuts them. The
  // second row includes itself, and in the third a.vqs and b.vqs include each other.
  const std::string parts[][4] = {
      {"#incdef d.def\n#include a.vqs\n:start\n@[1] = LIMIT + 1;\nWait 1\nJump \"start\"\n",
       "@[2] = 3;\n#include b.vqs\n", "#define INNER 4\n@[3] = INNER;\n", "#define LIMIT 10\n#define TWICE LIMIT * 2\n"},
      {"#include main.vqs\n@[1] = 1;\n", "", "", ""},
      {"#include a.vqs\n#include a.vqs\n#incdef d.def\n#incdef d.def\n", "#include b.vqs\n", "#include a.vqs\n",
       "#incdef d.def\n#define X\n"},
      {"#define A 1\n#A = 5\n:l\n@[A] = #A;\n", "", "", ""},
  };
  int n = 0;
  for (const auto& p : parts) {
    // The separator is a char because a "\0" literal would append nothing. Empty parts keep their
    // separators, so later parts still land under the right names.
    std::string s = p[0] + '\0' + p[1] + '\0' + p[2] + '\0' + p[3];
    MivoSaveSeed(argv[1], "seed" + std::to_string(n++), std::vector<uint8_t>(s.begin(), s.end()));
  }
  return 0;
}
