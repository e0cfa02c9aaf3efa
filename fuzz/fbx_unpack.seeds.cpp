// Writes the seed corpus of fuzz_fbx_unpack: encoder output over text, runs and noise, and hand-made blocks.
#include <string>
#include <vector>

#include "support/fbx_encoder.h"
#include "support/seed_files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  std::string text = "*start\nLoadPic 1, bg01\nLoadPic 2, bg02\n{Hello, hello, hello.}\n";
  std::vector<uint8_t> runs;
  // The division yields ten runs of 300 equal bytes, with values 0 to 9.
  for (int i = 0; i < 3000; ++i) runs.push_back(static_cast<uint8_t>(i / 300));
  std::vector<uint8_t> noise;
  // The unsigned product wraps, and the fixed start of 1 makes the same noise on each run; the top
  // byte is kept, so the first is 0x41.
  for (uint32_t i = 0, x = 1; i < 600; ++i) noise.push_back(static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24));
  MivoSaveSeed(dir, "text", FbxEncode({text.begin(), text.end()}, {"VQS", 3}));
  MivoSaveSeed(dir, "runs", FbxEncode(runs));
  MivoSaveSeed(dir, "noise", FbxEncode(noise, {"BMP", 0, false}));
  // These bytes are given literally, so this seed does not depend on what FbxEncode chooses to
  // emit.
  MivoSaveSeed(dir, "golden", FbxWrap(5, {0x38, 0x41, 0x00, 0x00, 0xC0, 0x03, 0xC0}));
  MivoSaveSeed(dir, "empty", FbxWrap(0, {}));
  return 0;
}
