#include "files/fpk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

PackSlot PackSlots[FPK_SLOTS];

namespace {

bool readExact(PLTFile* f, void* buffer, size_t n) { return PLTread(f, buffer, n) == static_cast<int64_t>(n); }

// Lower-cases A to Z in eight bytes that are all below 0x80 (so no sum carries into the next byte): a byte
// is a capital when adding 0x3F reaches bit 7 ('A' and up) and adding 0x25 does not ('[' and up).
uint64_t lowerAscii(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101u;
  return w | ((w + 0x3F * ones) & ~(w + 0x25 * ones) & 0x80 * ones) >> 2;
}

void foldedKey(const char* name, size_t n, char key[12]) {
  std::memset(key, 0, 12);
  size_t len = 0;
  while (len < n && len < 12 && name[len]) ++len;
  std::memcpy(key, name, len);
  uint64_t head;
  uint32_t tail;
  std::memcpy(&head, key, 8);
  std::memcpy(&tail, key + 8, 4);
  if ((head | tail) & 0x8080808080808080u) {  // a double-byte name: its trail bytes are not letters
    PLTfoldName(key, len);
    return;
  }
  head = lowerAscii(head);
  tail = static_cast<uint32_t>(lowerAscii(tail));
  std::memcpy(key, &head, 8);
  std::memcpy(key + 8, &tail, 4);
}

bool fail(uint32_t error) {
  FileError = error;
  return false;
}

// Entries whose extension is FPK are nested packs. Only a name ending in ".FPK" (any case) can be one, which
// leaves the full test to the few that do.
bool isNestedPack(const PackEntry& e) {
  const size_t len = strnlen(e.name, sizeof e.name);
  const auto is = [](char c, char upper) { return c == upper || c == upper + ('a' - 'A'); };
  if (len < 4 || e.name[len - 4] != '.' || !is(e.name[len - 3], 'F') || !is(e.name[len - 2], 'P') ||
      !is(e.name[len - 1], 'K'))
    return false;
  char name[sizeof e.name + 1] = {};
  std::memcpy(name, e.name, sizeof e.name);
  return FILequalNoCase(FILfindExtension(name), "FPK");
}

// The order of memcmp over the 12 key bytes, as two big-endian words.
bool keyBefore(const PackKey& a, const PackKey& b) {
  uint64_t ha, hb;
  uint32_t la, lb;
  std::memcpy(&ha, a.key, 8);
  std::memcpy(&hb, b.key, 8);
  if (ha != hb) return __builtin_bswap64(ha) < __builtin_bswap64(hb);
  std::memcpy(&la, a.key + 8, 4);
  std::memcpy(&lb, b.key + 8, 4);
  return __builtin_bswap32(la) < __builtin_bswap32(lb);
}

void clearSlots(int first, int count) {
  for (int s = first; s < first + count; ++s) FPKclearSlot(s);
}

}  // namespace

void FPKclearSlot(int slot) {
  if (slot < 0 || slot >= FPK_SLOTS) return;
  PackSlot& p = PackSlots[slot];
  p.path[0] = '\0';
  decltype(p.dir)().swap(p.dir);
  decltype(p.index)().swap(p.index);
  p.count = p.nested = 0;
  p.word = 0;
  p.prefix[0] = '\0';
  p.prefixKey[0] = '\0';
  p.base = p.end = 0;
}

void FPKunmountAll() {
  for (int s = 0; s < FPK_SLOTS; ++s) FPKclearSlot(s);
}

int FPKreadDirectory(PLTFile* file, int slot, const char* path, const char* prefix, uint64_t base,
                     uint64_t end) {
  FPKclearSlot(slot);
  if (slot < 0 || slot >= FPK_SLOTS || !path || !prefix) return fail(FIL_ERR_PACK_READ);
  FpkHeader h;
  if (!PLTseek(file, base) || end < base + 12 || !readExact(file, &h, 12)) return fail(FIL_ERR_PACK_READ);
  if (std::memcmp(h.magic, "FPK", 4) != 0 || std::memcmp(h.version, "0100", 4) != 0)
    return fail(FIL_ERR_PACK_HEADER);
  if (h.headerSize < sizeof(FpkHeader) || h.headerSize - 12 > FPK_HEADER_BUFFER)
    return fail(FIL_ERR_PACK_HEADER);
  char rest[FPK_HEADER_BUFFER + 1] = {};
  uint32_t restSize = h.headerSize - 12;
  if (end < base + h.headerSize || !readExact(file, rest, restSize)) return fail(FIL_ERR_PACK_READ);
  uint32_t count, word;
  std::memcpy(&count, rest, 4);
  std::memcpy(&word, rest + 4, 4);
  const char* folder = rest + 8;
  size_t folderRoom = restSize - 8;
  size_t folderLen = strnlen(folder, folderRoom);
  if (folderRoom && folderLen == folderRoom) return fail(FIL_ERR_PACK_HEADER);  // no terminator
  size_t prefixLen = std::strlen(prefix);
  if (prefixLen + folderLen >= FIL_PATH_MAX || std::strlen(path) >= FIL_PATH_MAX) return fail(FIL_ERR_PACK_HEADER);
  uint64_t dirBytes = uint64_t{count} * sizeof(PackEntry);
  if (base + h.headerSize + dirBytes > end) return fail(FIL_ERR_PACK_READ);  // the directory runs past the file

  PackSlot& p = PackSlots[slot];
  try {
    p.dir.resize(count);
    p.index.resize(count);
  } catch (const std::bad_alloc&) {
    FPKclearSlot(slot);
    return fail(FIL_ERR_PACK_MEMORY);
  }
  if (!readExact(file, p.dir.data(), dirBytes)) {
    FPKclearSlot(slot);
    return fail(FIL_ERR_PACK_READ);
  }
  int64_t fileSize = PLTfileSize(file);
  uint64_t limit = fileSize < 0 ? end : std::min<uint64_t>(static_cast<uint64_t>(fileSize), UINT32_MAX);
  // One pass: bounds, keys, nested packs, and whether the packer's order (by folded name) already holds.
  bool sorted = true;
  uint32_t nested = 0;
  for (uint32_t i = 0; i < count; ++i) {
    PackEntry& e = p.dir[i];
    uint64_t at = std::min<uint64_t>(base + e.offset, limit);
    e.offset = static_cast<uint32_t>(at);
    e.size = static_cast<uint32_t>(std::min<uint64_t>(e.size, limit - at));  // sizes from the file are not trusted
    foldedKey(e.name, sizeof e.name, p.index[i].key);
    p.index[i].index = i;
    if (i && keyBefore(p.index[i], p.index[i - 1])) sorted = false;
    if (isNestedPack(e)) ++nested;
  }
  if (!sorted) std::stable_sort(p.index.begin(), p.index.end(), keyBefore);
  std::memcpy(p.path, path, std::strlen(path) + 1);
  std::memcpy(p.prefix, prefix, prefixLen);
  std::memcpy(p.prefix + prefixLen, folder, folderLen);
  p.prefix[prefixLen + folderLen] = '\0';
  std::memcpy(p.prefixKey, p.prefix, prefixLen + folderLen + 1);
  PLTfoldName(p.prefixKey, prefixLen + folderLen);
  p.count = count;
  p.nested = nested;
  p.word = word;
  p.base = base;
  p.end = end;
  return 1;
}

int FPKmount(const char* path, int firstSlot) {
  if (!path || firstSlot < 0 || firstSlot >= FPK_SLOTS) return 0;
  PLTFile* f = FILopenRead(path);
  if (!f && FILsecondaryRoot()[0]) f = PLTopenRead(FILsecondaryRoot(), path);
  if (!f) {
    FileError = FIL_ERR_PACK_OPEN;
    return 0;
  }
  int used = FPKmountFile(f, path, firstSlot);
  PLTclose(f);
  return used;
}

int FPKmountFile(PLTFile* f, const char* path, int firstSlot) {
  if (!f || !path || firstSlot < 0 || firstSlot >= FPK_SLOTS) return 0;
  int64_t size = PLTfileSize(f);
  size_t folderLen = static_cast<size_t>(FILfindFileName(path) - path);
  if (size < 0 || folderLen >= FIL_PATH_MAX) {
    FileError = size < 0 ? FIL_ERR_PACK_READ : FIL_ERR_PACK_HEADER;
    return 0;
  }
  char folder[FIL_PATH_MAX] = {};
  std::memcpy(folder, path, folderLen);
  bool ok = FPKreadDirectory(f, firstSlot, path, folder, 0, static_cast<uint64_t>(size));
  int used = ok ? 1 : 0;
  // Walk the slots filled so far, those this walk adds included, so packs nested in nested packs are found.
  for (int s = firstSlot; ok && s < firstSlot + used; ++s) {
    for (uint32_t i = 0; ok && PackSlots[s].nested && i < PackSlots[s].count; ++i) {
      const PackEntry e = PackSlots[s].dir[i];
      if (!isNestedPack(e)) continue;
      if (firstSlot + used >= FPK_SLOTS) {
        std::fprintf(stderr, "FPKmount : no slot left for the packs nested in %s\n", path);
        s = FPK_SLOTS;
        break;
      }
      // A nested pack lies strictly inside the pack that holds it, so nesting always ends.
      const PackSlot& outer = PackSlots[s];
      if (e.offset <= outer.base || uint64_t{e.offset} + e.size > outer.end) {
        ok = fail(FIL_ERR_PACK_HEADER);
        break;
      }
      char prefix[FIL_PATH_MAX];
      std::memcpy(prefix, outer.prefix, sizeof prefix);
      ok = FPKreadDirectory(f, firstSlot + used, path, prefix, e.offset, uint64_t{e.offset} + e.size);
      if (ok) ++used;
    }
  }
  if (!ok) {
    clearSlots(firstSlot, used + 1);  // a failed mount leaves nothing behind to be searched
    return 0;
  }
  return used;
}

int FPKfindEntry(const char* name, uint32_t* index, int slot) {
  if (!name || slot < 0 || slot >= FPK_SLOTS) return 0;
  const PackSlot& p = PackSlots[slot];
  if (p.index.empty()) return 0;
  size_t prefixLen = std::strlen(p.prefix);
  size_t nameLen = std::strlen(name);
  if (nameLen < prefixLen || nameLen - prefixLen > 12) return 0;
  if (prefixLen) {
    char want[FIL_PATH_MAX];
    std::memcpy(want, name, prefixLen);
    PLTfoldName(want, prefixLen);
    if (std::memcmp(want, p.prefixKey, prefixLen) != 0) return 0;
  }
  PackKey key;
  foldedKey(name + prefixLen, nameLen - prefixLen, key.key);
  auto it = std::lower_bound(p.index.begin(), p.index.end(), key, keyBefore);
  if (it == p.index.end() || std::memcmp(it->key, key.key, 12) != 0) return 0;
  if (index) *index = it->index;
  return 1;
}
