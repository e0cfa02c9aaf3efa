// Mounts a pack image from memory (nested packs included) and looks names up in every slot filled.
#include <cstddef>
#include <cstdint>

#include "files/fpk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PLTFile* f = PLTopenMemory(data, size);
  int used = FPKmountFile(f, "Data\\fuzz.fpk", 0);
  for (int s = 0; s < used; ++s) {
    const PackSlot& p = PackSlots[s];
    for (uint32_t i = 0; i < p.count && i < 64; ++i) {
      char name[FIL_PATH_MAX + 12] = {};
      size_t n = 0;
      for (const char* c = p.prefix; *c;) name[n++] = *c++;
      for (int k = 0; k < 12 && p.dir[i].name[k]; ++k) name[n++] = p.dir[i].name[k];
      uint32_t index;
      if (!FPKfindEntry(name, &index, s) || index >= p.count) __builtin_trap();
      if (uint64_t{p.dir[index].offset} + p.dir[index].size > size) __builtin_trap();
    }
  }
  PLTclose(f);
  FPKunmountAll();
  return 0;
}
