#pragma once
// Resource kinds and path resolution: a loose name and a kind ("Graph", "Script", "Dat", "Movie", ...) become
// the one path the file layer opens, tried in a fixed order of candidates from the kind table.
#include <cstddef>
#include <cstdint>

struct ResourceKind {
  const char* kind;
  const char* subfolder;  // ends with '\' or is empty
  const char* extension;  // with its dot, or null: the name's own extension
};

extern const ResourceKind ResourceKindTable[];
extern const int ResourceKindCount;  // records, the closing empty-kind record included

// ResolveFlags
constexpr uint32_t FIL_RESOLVE_RESOURCE = 0x100;       // in: test as resources (packs, loose files); out: in a pack
constexpr uint32_t FIL_RESOLVE_SCRAMBLED = 0x200;      // out: the pack entry is scrambled
constexpr uint32_t FIL_RESOLVE_KIND = 0x10000;         // out: found through a record of the kind table
constexpr uint32_t FIL_RESOLVE_SECONDARY = 0x1000000;  // in: search the secondary root too; out: found there
constexpr uint32_t FIL_RESOLVE_DEFAULT = 0x1010100;    // pictures, scripts, data files, palettes
constexpr uint32_t FIL_RESOLVE_DISK = 0x1010000;       // the movie player: disk only

// 1 found, 0 not. outPath gets the path found (the relative name in resource form, the game folder or the
// secondary root and the name in disk form), cut to outSize and terminated; on a miss the disk form of the
// last candidate tried and *outFlags 0. outFlags may be null.
int FILresolvePath(char* outPath, uint32_t outSize, uint32_t* outFlags, const char* name, const char* kind,
                   uint32_t flags);

// Test hook: sees every candidate in the order it is tried (diskForm 1 for a disk path).
using FILResolveProbe = void (*)(const char* candidate, int diskForm);
void FILsetResolveProbe(FILResolveProbe probe);

// The places the last FILresolvePath looked in, in disk form (a root, '\' and the name), each once and in
// the order tried; the first is the one under the game folder that a user would put the file at.
int FILresolveTriedCount();
const char* FILresolveTried(int index);
// After a miss, for the load errors: names the first place looked in (out, cut to cap) and lists every
// place on stderr as a native path under the caller's name. Nothing is listed while errors are quiet.
void FILreportMiss(const char* function, const char* name, char* out, size_t cap);
