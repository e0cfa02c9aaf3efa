/*
 * Finds, reads and writes the program's files across mounted packs and two folders, the game
 * folder and a secondary root. FILopenResource tries the packs in slot order, then a loose file,
 * and leaves the LastOpen variables describing its hit; FILreadResource relies on them to decide
 * whether the bytes need unscrambling. FILload and FILreadInto sit on top and pass names with the
 * FBX extension to the FBX readers. Writes go to the game folder and fall back to the secondary
 * root when denied. FILsetProgramDir has to run first, since it sets up both roots.
 */
#include "files/fileio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/fbx.h"
#include "files/fpk.h"
#include "files/resolve.h"
#include "files/scramble.h"
#include "platform/lock.h"

uint32_t FileError = 0;
int LastOpenInPack = 0;
int LastOpenScrambled = 0;
int LastOpenRoot = -1;

namespace {

char ProgramDir[FIL_DISK_PATH_MAX - FIL_PATH_MAX];
char SecondaryRoot[FIL_DISK_PATH_MAX - FIL_PATH_MAX];
int QuietErrors = 0;
int GameTakesWrites = -1;  // the outcome of the last write attempt on the game folder; -1 before any

bool copyRoot(char* dst, const char* src) {
  size_t n = src ? std::strlen(src) : 0;
  while (n > 1 && src[n - 1] == '/') --n;
  if (n >= sizeof ProgramDir) {
    std::fprintf(stderr, "FILsetProgramDir : folder name too long\n");
    dst[0] = '\0';
    return false;
  }
  std::memcpy(dst, src, n);
  dst[n] = '\0';
  return true;
}

// Opens a name relative to the game folder, else the secondary root; *root gets -1 or 0.
PLTFile* openInRoots(const char* name, int* root) {
  if (PLTFile* f = PLTopenRead(ProgramDir, name)) {
    *root = -1;
    return f;
  }
  if (!SecondaryRoot[0]) return nullptr;
  PLTFile* f = PLTopenRead(SecondaryRoot, name);
  if (f) *root = 0;
  return f;
}

// A disk path: the root it starts with and the name after it; a relative name is under the game folder.
bool splitDiskPath(const char* path, const char** root, const char** rest) {
  if (!path) return false;
  size_t best = 0;
  for (const char* r : {static_cast<const char*>(ProgramDir), static_cast<const char*>(SecondaryRoot)}) {
    size_t n = std::strlen(r);
    // The character after the root must be a separator, so /games/ab does not claim /games/abc/x.
    // The longer of two matching roots wins.
    if (n > best && std::strncmp(path, r, n) == 0 && (path[n] == '\\' || path[n] == '/')) {
      best = n;
      *root = r;
      *rest = path + n + 1;
    }
  }
  if (best) return true;
  *root = ProgramDir;
  *rest = path;
  return ProgramDir[0] != '\0';
}

bool isSeparator(char c) { return c == ':' || c == '\\' || c == '.'; }

struct Range {
  uint32_t start, count;
};

// Length 0 means the rest: total 100 and offset 30 give {30, 70}, while offset 120 gives an empty
// range at 100.
Range cutRange(uint32_t total, uint32_t offset, uint32_t length) {
  uint32_t start = std::min(offset, total);
  uint32_t avail = total - start;
  return {start, length == 0 ? avail : std::min(length, avail)};
}

bool isFbxName(const char* name) { return FILequalNoCase(FILfindExtension(name), "FBX"); }

}  // namespace

void FILsetProgramDir(const char* dir) {
  GameTakesWrites = -1;
  SecondaryRoot[0] = '\0';
  if (!copyRoot(ProgramDir, dir) || !ProgramDir[0]) return;
  char home[sizeof SecondaryRoot];
  if (!PLTdataHome(home, sizeof home)) return;
  const char* base = std::strrchr(ProgramDir, '/');
  base = base ? base + 1 : ProgramDir;
  // A game folder /opt/games/demo gives the data home followed by /mivo/demo; a plain / has no
  // last part, so root stands in.
  std::string root = std::string(home) + "/mivo/" + (*base ? base : "root");
  copyRoot(SecondaryRoot, root.c_str());
}

const char* FILprogramDir() { return ProgramDir; }
void FILsetSecondaryRoot(const char* dir) { copyRoot(SecondaryRoot, dir); }
const char* FILsecondaryRoot() { return SecondaryRoot; }

int FILgameTakesWrites() {
  // Probes once and keeps the answer until the game folder is set again; FILwrite replaces it with
  // what a real write shows.
  if (GameTakesWrites < 0) GameTakesWrites = PLTfolderTakesWrites(ProgramDir);
  return GameTakesWrites;
}

int FILquietErrors() { return QuietErrors; }
void FILsetQuietErrors(int quiet) { QuietErrors = quiet ? 1 : 0; }

// The file comes back open, positioned on the first byte, and the caller closes it. For a pack
// member that is the pack itself at the member's offset, so reads must stop after *size bytes.
PLTFile* FILopenResource(const char* name, uint32_t* size) {
  LastOpenInPack = 0;
  LastOpenScrambled = 0;
  if (!name || !*name) return nullptr;
  int root = -1;
  for (int s = 0; s < FPK_SLOTS; ++s) {
    uint32_t i;
    if (!FPKfindEntry(name, &i, s)) continue;
    PLTFile* f = openInRoots(PackSlots[s].path, &root);
    if (!f) continue;  // the pack file is gone: a later pack may hold the name
    const PackEntry& e = PackSlots[s].dir[i];
    if (!PLTseek(f, e.offset)) {
      PLTclose(f);
      continue;
    }
    if (size) *size = e.size;
    LastOpenInPack = 1;
    LastOpenScrambled = (e.flags & FPK_SCRAMBLED) ? 1 : 0;
    LastOpenRoot = root;
    return f;
  }
  PLTFile* f = openInRoots(name, &root);
  if (!f) return nullptr;
  int64_t n = PLTfileSize(f);
  if (n < 0 || n > UINT32_MAX) {
    PLTclose(f);
    return nullptr;
  }
  if (size) *size = static_cast<uint32_t>(n);
  LastOpenRoot = root;
  return f;
}

int FILresourceExists(const char* name) {
  uint32_t size;
  PLTFile* f = FILopenResource(name, &size);
  PLTclose(f);
  return f ? 1 : 0;
}

uint8_t* FILreadResource(const char* name, uint8_t* into, uint32_t capacity, uint32_t* size, uint32_t offset,
                         uint32_t length) {
  auto failWith = [](uint32_t error) -> uint8_t* {
    FileError = error;
    return nullptr;
  };
  uint32_t total = 0;
  PLTFile* f = FILopenResource(name, &total);
  if (!f) return failWith(FIL_ERR_NOT_FOUND);
  // A scrambled member unscrambles only whole: read it all into a buffer of ours, then take the range.
  bool scrambled = LastOpenScrambled;
  Range r = scrambled ? Range{0, total} : cutRange(total, offset, length);
  bool direct = into && !scrambled;
  // A plain resource is read straight into the caller's buffer; one too small leaves data null,
  // reported below as FIL_ERR_MEMORY.
  uint8_t* data = direct ? (r.count <= capacity ? into : nullptr)
                         : static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(r.count, 1), 1));
  // A short read counts as a failure. The file is closed before the results are looked at, so the
  // returns below leave no handle open.
  bool ok = data && PLTskip(f, r.start) && PLTread(f, data, r.count) == static_cast<int64_t>(r.count);
  PLTclose(f);
  if (!data) return failWith(FIL_ERR_MEMORY);
  uint32_t got = r.count;
  if (ok && scrambled && (ok = FILunscramble(data, &got) == 1)) {  // a member that does not check is no data
    // got now holds the unscrambled length, and the range is cut from that. The rest of the buffer
    // is zeroed up to the total bytes allocated.
    r = cutRange(got, offset, length);
    std::memmove(data, data + r.start, r.count);
    std::memset(data + r.count, 0, total - r.count);
    got = r.count;
  }
  if (!ok) {
    if (!direct) std::free(data);
    return failWith(FIL_ERR_READ);
  }
  // Only a scrambled member with a caller's buffer gets here; the capacity is checked against the
  // cut range, not the whole member.
  if (into && !direct) {
    bool fits = got <= capacity;
    if (fits) std::memcpy(into, data, got);
    std::free(data);
    if (!fits) return failWith(FIL_ERR_MEMORY);
  }
  if (size) *size = got;
  return into ? into : data;
}

uint8_t* FILload(const char* name, uint32_t* size, uint32_t offset, uint32_t length) {
  FileError = FIL_ERR_NONE;
  if (!name) {
    FileError = FIL_ERR_NOT_FOUND;
    return nullptr;
  }
  if (isFbxName(name)) return FBXload(name, size, offset, length);
  return FILreadResource(name, nullptr, 0, size, offset, length);
}

void FILreadInto(const char* name, void* buffer, uint32_t capacity, uint32_t* size, uint32_t offset,
                 uint32_t length) {
  FileError = FIL_ERR_NONE;
  if (!name || !buffer) {
    FileError = FIL_ERR_NOT_FOUND;
    return;
  }
  if (isFbxName(name)) return FBXreadInto(name, buffer, capacity, size, offset, length);
  FILreadResource(name, static_cast<uint8_t*>(buffer), capacity, size, offset, length);
}

void FILfree(void* buffer) { std::free(buffer); }

namespace {

template <class Byte>
int loadWhole(const char* name, std::vector<Byte>& out) {
  uint32_t size = 0;
  uint8_t* data = FILload(name, &size, 0, 0);
  if (!data) return 0;
  out.assign(data, data + size);
  FILfree(data);
  return 1;
}

}  // namespace

int FILloadWhole(const char* name, std::vector<uint8_t>& out) { return loadWhole(name, out); }
int FILloadWhole(const char* name, std::vector<char>& out) { return loadWhole(name, out); }

void FILwrite(const char* name, const void* buffer, uint32_t size, int makeFolders) {
  FileError = FIL_ERR_NONE;
  if (!buffer && size) {
    FileError = FIL_ERR_WRITE;
    return;
  }
  int r = PLTwriteFile(ProgramDir, name, buffer, size, makeFolders ? PLT_MAKE_FOLDERS : 0);
  // Other results do not settle whether the folder takes writes, so the cached answer stays.
  if (r == PLT_WRITE_OK || r == PLT_WRITE_DENIED) GameTakesWrites = r == PLT_WRITE_OK;
  // A copy left from a time the game folder refused writes is older now: it must not shadow this one.
  if (r == PLT_WRITE_OK && SecondaryRoot[0]) PLTremoveFile(SecondaryRoot, name);
  // Folders are made here whatever makeFolders says, as the secondary root may not exist yet. r
  // then carries this second result into the checks below.
  if (r == PLT_WRITE_DENIED && SecondaryRoot[0])
    r = PLTwriteFile(SecondaryRoot, name, buffer, size, PLT_MAKE_FOLDERS | PLT_MAKE_ROOT);
  if (r == PLT_WRITE_CREATE || r == PLT_WRITE_DENIED) FileError = FIL_ERR_CREATE;
  if (r == PLT_WRITE_IO) FileError = FIL_ERR_WRITE;
}

int FILremoveTemporaries(const char* folder) {
  // Without the instance lock nothing is removed, since the temporaries may belong to another
  // running instance.
  if (!PLTholdsInstanceLock()) return 0;
  const int game = PLTremoveTemporaries(ProgramDir, folder);
  return game + (SecondaryRoot[0] ? PLTremoveTemporaries(SecondaryRoot, folder) : 0);
}

int FILremove(const char* name) {
  const int game = PLTremoveFile(ProgramDir, name);
  // Both roots are handled, because a copy left in the secondary root would be found again once
  // the game folder's is gone.
  const int secondary = SecondaryRoot[0] && PLTremoveFile(SecondaryRoot, name);
  return game || secondary;
}

PLTFile* FILopenRead(const char* path) {
  const char* root;
  const char* rest;
  PLTFile* f = splitDiskPath(path, &root, &rest) ? PLTopenRead(root, rest) : nullptr;
  if (!f) FileError = FIL_ERR_OPEN;
  return f;
}

int FILexists(const char* path) {
  const char* root;
  const char* rest;
  if (!splitDiskPath(path, &root, &rest)) return 0;
  PLTFile* f = PLTopenRead(root, rest);
  PLTclose(f);
  return f ? 1 : 0;
}

int FILmapPath(const char* path, char* out, size_t cap) {
  const char* root;
  const char* rest;
  return splitDiskPath(path, &root, &rest) ? PLTmapName(root, rest, out, cap) : 0;
}

// Scans forward because the second byte of a two-byte character can equal a backslash, which a
// backward search would misread. The answer is the last separator before end that has a character
// after it, so trailing separators are passed over; start comes back when there is none.
const char* FILprevSeparator(const char* end, const char* start) {
  const char* answer = start;
  const char* p = start;
  while (p < end && *p) {
    if (isSeparator(*p)) {
      while (p < end && *p && isSeparator(*p)) ++p;
      if (p < end && *p) answer = p - 1;
      continue;
    }
    p += (FILisLead(static_cast<unsigned char>(*p)) && p[1]) ? 2 : 1;
  }
  return answer;
}

const char* FILfindExtension(const char* path) {
  const char* end = path + std::strlen(path);
  const char* sep = FILprevSeparator(end, path);
  // dir\pic.FBX gives FBX; for dir.a\pic the last separator is the backslash, so the result is the
  // empty string at the end.
  return *sep == '.' ? sep + 1 : end;
}

const char* FILfindFileName(const char* path) {
  const char* end = path + std::strlen(path);
  const char* sep = FILprevSeparator(end, path);
  while (*sep == '.' && sep != path) sep = FILprevSeparator(sep, path);
  // The loop above has stepped back over the dots: dir\b.c.d goes from .d to .c to the backslash
  // and yields b.c.d.
  return (*sep == ':' || *sep == '\\') ? sep + 1 : path;
}

// Frees the old block even when the new allocation fails, so block is not to be used afterwards.
// Size 0 still allocates one byte.
void* FILrealloc(uint32_t flags, void* block, size_t oldSize, size_t newSize) {
  void* fresh = (flags & FIL_HEAP_ZERO_MEMORY) ? std::calloc(std::max<size_t>(newSize, 1), 1)
                                                : std::malloc(std::max<size_t>(newSize, 1));
  if (fresh && block) std::memcpy(fresh, block, std::min(oldSize, newSize));
  std::free(block);
  return fresh;
}

bool FILequalNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  std::string x = a, y = b;
  if (x.size() != y.size()) return false;
  PLTfoldName(x.data(), x.size());
  PLTfoldName(y.data(), y.size());
  return x == y;
}

// Both root folders keep their values, so files can be opened again without another
// FILsetProgramDir.
void FILreset() {
  FPKunmountAll();
  FileError = FIL_ERR_NONE;
  LastOpenInPack = 0;
  LastOpenScrambled = 0;
  LastOpenRoot = -1;
  QuietErrors = 0;
  GameTakesWrites = -1;
  FILresetScramble();
  FILsetResolveProbe(nullptr);
  PLTforgetListings();
  PLTsetWriteFault(PLT_FAULT_NONE);
}
