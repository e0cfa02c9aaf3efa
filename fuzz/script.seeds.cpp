// Writes the seed corpus of fuzz_script into the folder given.
#include <cstdio>
#include <string>

namespace {

// Each entry is a whole boot script that main writes to its own numbered file; adjacent literals
// with no comma between them join into one script. The entries cover operators, macros, branches,
// calls, register text commands and includes. The name "system" matters: the fuzzer's reader
// answers it with the input itself, so those calls and the include lead back into the same script.
const char* const kSeeds[] = {
    ":Start\n@[1] = 1 + 2 * (3 - 4) / 5 % 6 << 1 >> 2 & 7 | 8 ^ 9 && 1 || 0;\nWait 1\nJump \"Start\"\n",
    "#define A 1+2\n#define B A*2\n#LIMIT = 25\n:Start\n@[A] = B + LIMIT;\n@@3 = @[3];\n$[10] \"\x83\x5C\x83\x5F\";\n",
    ":Start\n:Top\n@[1] = @[1] + 1;\nLoop 3, \"Top\"\nIf2 @[1] == 3\n@[2] = 1;\nElse\n@[2] = 2;\nEndIf\n"
    "Switch @[1]\ncase 1\n@[3] = 1;\ncase 3\n@[3] = 3;\nendswitch\nOn 1, \"A\", \"B\"\n:A\n:B\nWait 2\n",
    ":Start\nCall \"Sub\"\nCallSub \"Sub\", 2020, 1, 2, 3\nCallPush \"system\", 0\nCallPop -1, 10, 11, 12\n"
    "ReserveJump 2, -1, \"system\", \"Sub\"\nWaitR 1\nForceJump 1, 0, 1500, \"system\", \"Sub\", 4, 1\n"
    "ForceJump 0, 0\nWait 1\n:Sub\nReturn\n",
    ":Start\nRegSetStr 10, 4, \"abc\"\nRegSetNum 20, 4, 1, -5, 10, 1, -7\nRegPrintf 30, 8, \"%d-%s|%5x\", 3, 10, 255\n"
    "RegCopy 40, 10, 8\nRegFill 50, 4, 7\nRegStrLen 60, 30\nRegCalc 1, 2, 0x10100010\n"
    "@[5] = %Random(10) + %Random2(5) + %Ang(1, 1) + %Dist(3, 4) + %SinMul(100, 2);\nWait 1\n",
    "#include system.vqs\n:Start\nExtCall \"system\", \"Start\"\n{0 text}\nGetLabel \"Start\", 10, 11\nConnect \"system\"\n",
};

}  // namespace

// Returns 2 when no folder is given and 1 at the first file that cannot be opened; seeds already
// written stay there.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  int n = 0;
  for (const char* seed : kSeeds) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".vqs";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fputs(seed, f);
    std::fclose(f);
  }
  return 0;
}
