#include "save/ifile.h"

#include <cstring>

IFileEntry IFile[SAV_IFILE_SLOTS];

const char* HISgetIFileName(uint32_t id) {
  if (!id) return nullptr;
  for (const IFileEntry& e : IFile)
    if (e.id == id) return e.name;
  return nullptr;
}

bool HISifileMatches(const IFileEntry& e, uint32_t mask, const int32_t* c) {
  for (int i = 0; i < 8; ++i) {
    const int32_t v = e.values[i];
    if ((mask >> i & 1) && v != c[i]) return false;
    if ((mask >> (8 + i) & 1) && v == c[i]) return false;
    if ((mask >> (16 + i) & 1) && v < c[i]) return false;
    if ((mask >> (24 + i) & 1) && !(v & c[i])) return false;
  }
  return true;
}

const IFileEntry* HISfindIFile(int32_t n, uint32_t mask, const int32_t* c) {
  for (const IFileEntry& e : IFile)
    if (e.id && HISifileMatches(e, mask, c) && n-- == 0) return &e;
  return nullptr;
}

void HISresetIFiles(int32_t number) {
  for (IFileEntry& e : IFile)
    if (number == -1 || e.id == static_cast<uint32_t>(number) + 1) {
      e.id = 0;
      e.name[0] = 0;
    }
}
