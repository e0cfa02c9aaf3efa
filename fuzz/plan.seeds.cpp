// Writes the seed corpus of the plan-file fuzzer: events of every kind, comments, quoted and double-byte texts.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  const char* seeds[] = {
      "0x10 2005 3 20 0 9 0 0 0 0 0 0 Day \"long\\ntext\"\r\n",
      "// comment\r\n0x30,2005,1,2,0,0,0,0,0,1,2,3,Sun,x\r\n0x00500050 2005 1 1 0 0 0 0 0 0 0 0 s l\r\n",
      "0x00800010 2004 2 29 0 23 59 59 999 -1 0x7FFFFFFF 4294967295 \"\x82\xA0\x83\\\" \x83\\ab\n",
      "0x51 2000 1 1 0 0 0 0 0 0 0 0 a b 0x52 2000 1 1 0 0 0 0 0 0 0 0 c d\n0 2005 13 1 0 0 0 0 0 0 0 0 bad x\n",
      "0x433 2005 3 13 0 0 30 0 0 0 0 0 \"unterminated\\",
  };
  int n = 0;
  for (const char* s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++) + ".cpd", std::ios::binary) << s;
  return 0;
}
