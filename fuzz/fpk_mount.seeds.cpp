// Writes the seed corpus of fuzz_fpk_mount: small packs, a folder prefix, nesting and a scrambled member.
#include <string>
#include <vector>

#include "files/fpk.h"
#include "support/fpk_writer.h"
#include "support/seed_files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  MivoSaveSeed(dir, "empty", FpkBuild({}));
  MivoSaveSeed(dir, "one", FpkBuild({{"a.txt", FpkBytes("alpha")}}));
  // The second name has exactly 12 characters, the most the fuzz target reads from a directory
  // entry, so no terminator can be relied on there.
  MivoSaveSeed(dir, "folder", FpkBuild({{"BG01.BMP", FpkBytes("bg")}, {"abcdefghijkl", FpkBytes("12")}}, {"Graph\\"}));
  std::vector<uint8_t> inner = FpkBuild({{"in.txt", FpkBytes("inner")}}, {"In\\"});
  std::vector<uint8_t> middle = FpkBuild({{"m.txt", FpkBytes("m")}, {"deep.fpk", inner}});
  // The inner pack is reached twice, directly as a.fpk and one level deeper through b.FPK, whose
  // upper-case extension varies the name's case.
  MivoSaveSeed(dir, "nested", FpkBuild({{"top.txt", FpkBytes("top")}, {"a.fpk", inner}, {"b.FPK", middle}}));
  MivoSaveSeed(dir, "scrambled", FpkBuild({{"s.dat", FpkBytes("secret"), FPK_SCRAMBLED}}));
  return 0;
}
