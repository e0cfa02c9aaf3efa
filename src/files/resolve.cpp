/*
 * Searches for the file behind a name and a kind by building candidate paths in a fixed order and
 * stopping at the first that exists. FILresolvePath splits the name, then a Resolver tests each
 * candidate either through the resource lookup or as a disk path, as the caller's flags say.
 * Tried, shared at file level, collects the disk form of the candidates and is cleared when the
 * next resolution starts. FILresolveTried and FILreportMiss therefore describe the latest
 * resolution and must be called before another one.
 */
#include "files/resolve.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/fileio.h"

// Row order is search priority, since the first row that hits ends a pass. A null extension keeps
// the name's own; any other replaces it rather than being appended, so sky.bmp under the .DDS row
// becomes sky.DDS. The last row serves an empty kind, which matches no other row.
const ResourceKind ResourceKindTable[] = {
    {"Script", "", nullptr},      {"Script", "Script\\", nullptr}, {"Script", "Script\\", ".VQS"},
    {"Script", "Script\\", ".VQH"}, {"Script", "Script\\", ".VQI"}, {"Script", "Script\\", ".FBX"},
    {"Graph", "", nullptr},       {"Graph", "Graph\\", nullptr},   {"Graph", "Graph\\", ".BMP"},
    {"Graph", "Graph\\", ".DDS"}, {"Graph", "Graph\\", ".FBX"},    {"Sound", "", nullptr},
    {"Sound", "Sound\\", nullptr}, {"Sound", "Sound\\", ".WAV"},   {"Sound", "Sound\\", ".OGG"},
    {"BGM", "", nullptr},         {"BGM", "Sound\\", nullptr},     {"BGM", "Sound\\", ".WAV"},
    {"BGM", "Sound\\", ".OGG"},   {"SE", "", nullptr},             {"SE", "Sound\\", nullptr},
    {"SE", "Sound\\", ".WAV"},    {"SE", "Sound\\", ".OGG"},       {"Voice", "", nullptr},
    {"Voice", "Sound\\", nullptr}, {"Voice", "Sound\\", ".WAV"},   {"Voice", "Sound\\", ".OGG"},
    {"Movie", "", nullptr},       {"Movie", "Movie\\", nullptr},   {"Movie", "Movie\\", ".MPG"},
    {"Movie", "Movie\\", ".MPE"}, {"Movie", "Movie\\", ".MPA"},    {"Movie", "Movie\\", ".MPEG"},
    {"Movie", "Movie\\", ".AVI"}, {"Movie", "Movie\\", ".WMV"},    {"Dat", "", nullptr},
    {"Dat", "Dat\\", nullptr},    {"Dat", "Dat\\", ".DAT"},        {"Dat", "Dat\\", ".TXT"},
    {"Dat", "Dat\\", ".CPD"},     {"Dat", "Dat\\", ".FBX"},        {"", "", nullptr},
};
const int ResourceKindCount = sizeof ResourceKindTable / sizeof ResourceKindTable[0];

namespace {

FILResolveProbe Probe = nullptr;
std::vector<std::string> Tried;  // disk forms of the last resolution's candidates

// Passes overlap, because rows with an empty subfolder rebuild candidates of the earlier pass;
// each path is listed once, at its first try, whatever its case.
void noteTried(const char* path) {
  for (const std::string& t : Tried)
    if (FILequalNoCase(t.c_str(), path)) return;
  Tried.emplace_back(path);
}

// A disk form as a native path: each '\' between characters becomes '/'.
std::string nativeForm(const std::string& path) {
  std::string out = path;
  for (size_t i = 0; i < out.size(); ++i) {
    // A CP932 trail byte can have the value of '\', so the byte after a lead byte is stepped over
    // and kept.
    if (FILisLead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      ++i;
    } else if (out[i] == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

// A candidate built from parts, bounded: one that would not fit is never tried.
struct Path {
  char s[FIL_DISK_PATH_MAX];
  size_t n = 0;
  size_t cap;
  bool over = false;
  explicit Path(size_t limit) : cap(limit) { s[0] = '\0'; }
  Path& operator+=(const char* part) {
    size_t k = std::strlen(part);
    // The >= leaves room for the terminator: with cap 260 and 255 bytes held, a part of 4 fits and
    // one of 5 does not. Once over is set, later parts are refused too, so a path with a missing
    // middle is never taken for a whole one.
    if (over || n + k >= cap) {
      over = true;
      return *this;
    }
    std::memcpy(s + n, part, k + 1);
    n += k;
    return *this;
  }
};

// The name's parts as the path splitter gives them, at character boundaries.
struct NameParts {
  char drive[3] = {};
  char dir[FIL_PATH_MAX] = {};
  char file[FIL_PATH_MAX] = {};
  char ext[FIL_PATH_MAX] = {};
};

// Cuts at the last separator and at the last dot after it: Graph\bg.v2\sky.a.bmp gives dir
// Graph\bg.v2\, file sky.a and ext .bmp. The extension keeps its dot. The length check comes first
// because the copies below rely on each part fitting its buffer.
bool splitName(const char* name, NameParts& parts) {
  if (std::strlen(name) >= FIL_PATH_MAX) return false;
  const char* p = name;
  if (p[0] && p[1] == ':') {
    std::memcpy(parts.drive, p, 2);
    p += 2;
  }
  const char* fileStart = p;
  const char* dot = nullptr;
  for (const char* q = p; *q; ++q) {
    if (*q == '\\' || *q == '/') {
      fileStart = q + 1;
      // A dot seen before this separator belonged to a folder name.
      dot = nullptr;
    } else if (*q == '.') {
      dot = q;
    } else if (FILisLead(static_cast<unsigned char>(*q)) && q[1]) {
      ++q;
    }
  }
  const char* fileEnd = dot ? dot : fileStart + std::strlen(fileStart);
  std::memcpy(parts.dir, p, static_cast<size_t>(fileStart - p));
  std::memcpy(parts.file, fileStart, static_cast<size_t>(fileEnd - fileStart));
  std::strcpy(parts.ext, fileEnd);
  return true;
}

// Carries one resolution: last is the latest candidate tried, found and foundFlags are set only by
// a hit.
struct Resolver {
  uint32_t flags;
  char last[FIL_DISK_PATH_MAX] = "";
  char found[FIL_DISK_PATH_MAX] = "";
  uint32_t foundFlags = 0;

  // Tests one candidate: rel as a resource, or root "\" disk as a disk path. Records the disk form as the
  // last candidate tried.
  bool test(const Path& rel, const char* root, const Path& disk, uint32_t hitFlags) {
    Path full(FIL_DISK_PATH_MAX);
    full += root;
    full += "\\";
    full += disk.s;
    // Leaves before last and Tried change, so an overlong candidate is not reported as tried.
    if (rel.over || disk.over || full.over) return false;
    std::memcpy(last, full.s, full.n + 1);
    noteTried(full.s);
    bool resource = (flags & FIL_RESOLVE_RESOURCE) != 0;
    if (Probe) Probe(resource ? rel.s : full.s, resource ? 0 : 1);
    // In disk mode the hit is the full path; in resource mode it is the relative name, and root
    // only shapes the recorded disk form.
    if (!resource) return hit(full.s, FILexists(full.s), hitFlags);
    if (!FILresourceExists(rel.s)) return false;
    if (!(flags & FIL_RESOLVE_SECONDARY) && LastOpenRoot >= 0) return false;  // found only under the secondary root
    uint32_t pack = (LastOpenInPack ? FIL_RESOLVE_RESOURCE : 0) | (LastOpenScrambled ? FIL_RESOLVE_SCRAMBLED : 0);
    return hit(rel.s, 1, hitFlags | pack);
  }

  bool testDisk(const char* path, uint32_t hitFlags) {
    size_t n = std::strlen(path);
    if (n >= sizeof last) return false;
    std::memcpy(last, path, n + 1);
    noteTried(path);
    if (Probe) Probe(path, 1);
    return hit(path, FILexists(path), hitFlags);
  }

  bool hit(const char* path, int exists, uint32_t hitFlags) {
    if (!exists) return false;
    std::strcpy(found, path);
    foundFlags = hitFlags;
    return true;
  }
};

Path join(std::initializer_list<const char*> parts) {
  Path p(FIL_PATH_MAX);
  for (const char* part : parts) p += part;
  return p;
}

// Tries the name as given, then every extension row of the kind without its subfolder, then the
// rows again with it, and only then repeats this under the secondary root. For sky.bmp of kind
// Graph, sky.DDS is thus tried before Graph\sky.bmp. Without the secondary flag, or with that root
// turned off, the search ends at the game folder.
bool relative(Resolver& out, const NameParts& n, const char* kind) {
  const char* M = FILprogramDir();
  const char* S = FILsecondaryRoot();
  auto records = [&](auto each) {
    for (int i = 0; i < ResourceKindCount; ++i) {
      const ResourceKind& k = ResourceKindTable[i];
      if (FILequalNoCase(k.kind, kind) && each(k, k.extension ? k.extension : n.ext)) return true;
    }
    return false;
  };
  // Passes 1 and 2 (3b and 3c under the secondary root): the kind's extensions, then also its subfolders.
  auto kindPasses = [&](const char* root, uint32_t where) {
    return records([&](const ResourceKind&, const char* x) {
             Path c = join({n.dir, n.file, x});
             return out.test(c, root, c, where | FIL_RESOLVE_KIND);
           }) ||
           records([&](const ResourceKind& k, const char* x) {
             Path c = join({k.subfolder, n.dir, n.file, x});
             return out.test(c, root, c, where | FIL_RESOLVE_KIND);
           });
  };
  Path nfe = join({n.dir, n.file, n.ext});
  if (out.test(nfe, M, nfe, 0) || kindPasses(M, 0)) return true;
  if (!(out.flags & FIL_RESOLVE_SECONDARY) || !S[0]) return false;
  return out.test(nfe, S, join({n.file, n.ext}), FIL_RESOLVE_SECONDARY) || kindPasses(S, FIL_RESOLVE_SECONDARY);
}

}  // namespace

void FILsetResolveProbe(FILResolveProbe probe) { Probe = probe; }

int FILresolvePath(char* outPath, uint32_t outSize, uint32_t* outFlags, const char* name, const char* kind,
                   uint32_t flags) {
  // Returns before Tried is cleared, so the previous resolution's list survives a call with
  // unusable arguments.
  if (!outPath || !name || outSize < 1) return 0;
  if (!kind) kind = "";
  Tried.clear();
  Resolver r{flags};
  NameParts n;
  bool found = false;
  if (!splitName(name, n)) {
    found = false;
  } else if (n.drive[0]) {
    // A drive-letter name is only ever a disk path; here it leaves the game folder and is refused.
    found = r.testDisk(name, 0);
    if (!found) std::strcpy(r.last, name);
  } else if (n.dir[0] == '\\' || n.dir[0] == '/') {
    // Relative to a drive root: on this system that is outside the game folder, so only the secondary
    // root's form can hit.
    found = FILprogramDir()[0] && r.testDisk(name, 0);
    const char* S = FILsecondaryRoot();
    if (!found && FILprogramDir()[0] && (flags & FIL_RESOLVE_SECONDARY) && S[0]) {
      Path disk(FIL_DISK_PATH_MAX);
      disk += S;
      disk += "\\";
      disk += n.file;
      disk += n.ext;
      found = !disk.over && r.testDisk(disk.s, FIL_RESOLVE_SECONDARY);
    }
  } else {
    found = FILprogramDir()[0] && relative(r, n, kind);
  }
  // A miss still fills outPath, with the last candidate tried, or an empty string when none was,
  // as for an overlong name or an unset game folder. Callers must go by the return value. A result
  // longer than outSize - 1 bytes is cut without changing that value.
  const char* result = found ? r.found : r.last;
  size_t len = std::min<size_t>(std::strlen(result), outSize - 1);
  std::memcpy(outPath, result, len);
  outPath[len] = '\0';
  if (outFlags) *outFlags = found ? r.foundFlags : 0;
  return found ? 1 : 0;
}

int FILresolveTriedCount() { return static_cast<int>(Tried.size()); }
// The pointer is good until the next resolution clears the list; an index out of range gives null.
const char* FILresolveTried(int index) {
  return index >= 0 && index < FILresolveTriedCount() ? Tried[static_cast<size_t>(index)].c_str() : nullptr;
}

void FILreportMiss(const char* function, const char* name, char* out, size_t cap) {
  // Filled before the quiet check, so the caller gets the first candidate, or the bare name when
  // nothing was tried, even while reports are silenced.
  if (cap) std::snprintf(out, cap, "%s", Tried.empty() ? name : Tried.front().c_str());
  if (FILquietErrors()) return;
  std::fprintf(stderr, "%s : %s not found; looked in:\n", function, name);
  for (const std::string& t : Tried) std::fprintf(stderr, "  %s\n", nativeForm(t).c_str());
}
