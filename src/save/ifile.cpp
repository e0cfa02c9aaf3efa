/*
 * Answers lookups in the fixed table of registered files by id, by a masked test of the values or
 * by name, and frees slots again. The searches walk the table in slot order, so the lower slot
 * comes first among duplicates. The value and name searches test the id before the rest of an
 * entry, because freeing a slot leaves its old values in place.
 */
#include "save/ifile.h"

#include <cstring>

#include "files/fileio.h"
#include "script/text.h"

IFileEntry IFile[SAV_IFILE_SLOTS];

const char* HISgetIFileName(uint32_t id) {
  if (!id) return nullptr;
  for (const IFileEntry& e : IFile)
    if (e.id == id) return e.name;
  return nullptr;
}

bool HISifileMatches(const IFileEntry& e, uint32_t mask, const int32_t* c) {
  // Each mask byte selects one test per value: equal, not equal, at least, shares a bit. Mask
  // 0x00010002 asks for values[1] == c[1] and values[0] >= c[0]; mask 0 passes every entry.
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

size_t HISstemLength(const char* name) {
  const char* ext = FILfindExtension(name);
  return *ext ? size_t(ext - name) : std::strlen(name);
}

bool HISsameStem(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n;) {
    if (!a[i] || !b[i]) return false;
    const size_t len = SCRcharLen(a + i);
    if (len == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (SCRlower(a[i]) != SCRlower(b[i])) {
      return false;
    }
    i += len;
  }
  return true;
}

bool HISnameMatches(const char* registered, const char* fileName) {
  const size_t n = HISstemLength(registered);
  // An empty stem is refused here, since HISsameStem with n = 0 would agree with any file name.
  return n && HISsameStem(registered, FILfindFileName(fileName), n);
}

uint32_t HISfindIFileByName(const char* fileName) {
  for (const IFileEntry& e : IFile)
    if (e.id && HISnameMatches(e.name, fileName)) return e.id;
  return 0;
}

void HISresetIFiles(int32_t number) {
  for (IFileEntry& e : IFile)
    if (number == -1 || e.id == static_cast<uint32_t>(number) + 1) {
      e.id = 0;
      e.name[0] = 0;
    }
}
