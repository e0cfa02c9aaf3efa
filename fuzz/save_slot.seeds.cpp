// Writes the seed corpus of the slot file fuzzer: an intact slot file, the same cut short, grown, and
// with one bit of its snapshot flipped.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "files/scramble.h"
#include "save/save.h"
#include "save/slots.h"
#include "support/seed_files.h"

// Fills one slot file, sums its snapshot and scrambles it in memory, then saves it with three
// variants. The short and long ones are made from the scrambled image, one byte off the right
// size; the flipped one is altered before scrambling.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  SAVreset();
  auto f = std::make_unique<SaveSlotFile>();
  std::memset(f.get(), 0, sizeof *f);
  f->snapshot.regs[100] = 1234;
  f->snapshot.cellList[0] = 13;
  f->snapshot.callDepth[SCR_MAIN_ROW] = 1;
  std::strcpy(f->snapshot.callFrames[SCR_MAIN_ROW][0].script, "page.vqs");
  f->sum = SAVsumWords(&f->snapshot, sizeof f->snapshot / 4);
  f->date = {{2026, 12, 19, 7, 0, 0}};
  std::memcpy(f->magic, "MivoS100", 8);
  std::vector<uint8_t> image(sizeof *f);
  std::memcpy(image.data(), f.get(), sizeof *f);
  std::vector<uint8_t> flipped = image;
  // The stored sum stays as it was, so this copy's snapshot no longer matches it once unscrambled.
  flipped[24 + 400] ^= 4;
  for (std::vector<uint8_t>* b : {&image, &flipped}) {
    // n goes in as the plain length; the bytes from trailer on are room for what scrambling adds.
    uint32_t n = offsetof(SaveSlotFile, trailer);
    FILscramble(b->data(), &n, uint32_t(b->size()));
  }
  MivoSaveSeed(argv[1], "intact.dat", image);
  MivoSaveSeed(argv[1], "short.dat", std::vector<uint8_t>(image.begin(), image.end() - 1));
  std::vector<uint8_t> longer = image;
  longer.push_back(0);
  MivoSaveSeed(argv[1], "long.dat", longer);
  MivoSaveSeed(argv[1], "flipped.dat", flipped);
  return 0;
}
