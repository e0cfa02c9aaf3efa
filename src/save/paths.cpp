#include <cstdio>
#include <cstring>

#include "files/fileio.h"
#include "save/ifile.h"
#include "save/save.h"

SaveKindNames SaveKind[SAV_KIND_COUNT];

void SAVcopyCut(char* dst, size_t cap, const char* src) {
  size_t n = 0;
  while (src[n]) {
    size_t step = FILisLead(static_cast<unsigned char>(src[n])) && src[n + 1] ? 2 : 1;
    if (n + step > cap - 1) break;
    n += step;
  }
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

namespace {

// The longest extension of each kind, in bytes.
constexpr size_t kExtLimit[SAV_KIND_COUNT] = {3, 3, 7};

// Whether the text's last character is a '\' (a trail byte of a double-byte character is none).
bool endsInBackslash(const char* s) {
  bool last = false;
  while (*s) {
    last = *s == '\\';
    s += FILisLead(static_cast<unsigned char>(*s)) && s[1] ? 2 : 1;
  }
  return last;
}

// The kind's folder and a '\' unless the folder is empty or ends in one.
size_t putFolder(char* out, const char* folder) {
  size_t n = std::strlen(folder);
  std::memcpy(out, folder, n);
  if (n && !endsInBackslash(folder)) out[n++] = '\\';
  return n;
}

}  // namespace

int SAVsetKindNames(int32_t kind, const char* folder, const char* base, const char* ext, const char* magic) {
  if (kind < 0 || kind >= SAV_KIND_COUNT) return 0;
  SaveKindNames& k = SaveKind[kind];
  SAVcopyCut(k.folder, sizeof k.folder, folder);
  SAVcopyCut(k.base, sizeof k.base, base);
  SAVcopyCut(k.ext, kExtLimit[kind] + 1, ext);
  std::memset(k.magic, 0, sizeof k.magic);
  std::memcpy(k.magic, magic, strnlen(magic, sizeof k.magic));
  return 1;
}

int SAVmakePath(char* path, uint8_t* magic, int32_t kind) {
  const int32_t which = kind == -1 ? SAV_KIND_GLOBAL : kind >= 0x10000 ? SAV_KIND_CUSTOM : SAV_KIND_SLOT;
  const SaveKindNames& k = SaveKind[which];
  if (magic) std::memcpy(magic, k.magic, sizeof k.magic);
  if (!path) return 1;
  // Every part is cut to its capacity, so the whole fits SAV_PATH_CAP.
  char* p = path;
  if (which != SAV_KIND_GLOBAL) p += putFolder(p, k.folder);  // the global folder takes no part in the path
  const size_t baseLen = std::strlen(k.base);
  std::memcpy(p, k.base, baseLen);
  p += baseLen;
  if (which != SAV_KIND_GLOBAL) {
    static const char kHex[] = "0123456789ABCDEF";
    *p++ = kHex[(kind >> 4) & 0xF];
    *p++ = kHex[kind & 0xF];
  }
  *p++ = '.';
  std::strcpy(p, k.ext);
  return 1;
}

void SAVremoveTemporaries() {
  for (const int32_t kind : {-1, 0, 0x10000}) {
    char path[SAV_PATH_CAP];
    SAVmakePath(path, nullptr, kind);
    const char* name = FILfindFileName(path);
    path[name > path ? name - path - 1 : 0] = 0;  // the folder, without the separator before the name
    FILremoveTemporaries(path);
  }
}

int SAVloadFile(const char* path, std::vector<uint8_t>& out) {
  if (FILgameTakesWrites()) return FILloadWhole(path, out);
  const char* root = FILsecondaryRoot();
  char disk[FIL_DISK_PATH_MAX];
  if (*root && std::snprintf(disk, sizeof disk, "%s/%s", root, path) < int(sizeof disk) && FILexists(disk)) {
    PLTFile* f = FILopenRead(disk);
    if (!f) return 0;
    const int64_t n = PLTfileSize(f);
    bool ok = n >= 0 && n <= int64_t{UINT32_MAX};
    if (ok) {
      out.resize(size_t(n));
      ok = PLTread(f, out.data(), out.size()) == n;
    }
    PLTclose(f);
    return ok;
  }
  return FILloadWhole(path, out);
}
