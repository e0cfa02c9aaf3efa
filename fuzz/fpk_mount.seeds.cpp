// Writes the seed corpus of fuzz_fpk_mount: small packs, a folder prefix, nesting and a scrambled member.
#include <fstream>
#include <string>
#include <vector>

#include "files/fpk.h"
#include "support/fpk_writer.h"

static void save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream(dir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  save(dir, "empty", FpkBuild({}));
  save(dir, "one", FpkBuild({{"a.txt", FpkBytes("alpha")}}));
  save(dir, "folder", FpkBuild({{"BG01.BMP", FpkBytes("bg")}, {"abcdefghijkl", FpkBytes("12")}}, {"Graph\\"}));
  std::vector<uint8_t> inner = FpkBuild({{"in.txt", FpkBytes("inner")}}, {"In\\"});
  std::vector<uint8_t> middle = FpkBuild({{"m.txt", FpkBytes("m")}, {"deep.fpk", inner}});
  save(dir, "nested", FpkBuild({{"top.txt", FpkBytes("top")}, {"a.fpk", inner}, {"b.FPK", middle}}));
  save(dir, "scrambled", FpkBuild({{"s.dat", FpkBytes("secret"), FPK_SCRAMBLED}}));
  return 0;
}
