#pragma once
// FPK pack archives: a header, a directory of 24-byte entries and the members' bytes. Packs are mounted into
// 48 slots; nested packs (members named *.FPK) take the slots after their outer pack.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "files/fileio.h"

struct FpkHeader {
  char magic[4];    // "FPK" and a zero byte
  char version[4];  // "0100"
  uint32_t headerSize;
  uint32_t count;
  uint32_t word;
  // then the folder string, zero-terminated, up to headerSize
};
static_assert(sizeof(FpkHeader) == 20);
static_assert(offsetof(FpkHeader, headerSize) == 8 && offsetof(FpkHeader, count) == 12);

struct PackEntry {
  uint32_t flags;  // bit 0: scrambled
  uint32_t offset;
  uint32_t size;
  char name[12];  // zero-padded; 12 bytes have no terminator
};
static_assert(sizeof(PackEntry) == 24);
static_assert(offsetof(PackEntry, offset) == 4 && offsetof(PackEntry, size) == 8 && offsetof(PackEntry, name) == 12);

constexpr int FPK_SLOTS = 48;
constexpr uint32_t FPK_HEADER_BUFFER = 280;  // header bytes after the first 12
constexpr uint32_t FPK_SCRAMBLED = 1;

// An entry's folded name and its directory index, sorted by name (equal names in directory order).
struct PackKey {
  char key[12];
  uint32_t index;
};

// Grows a vector without value-initialising the new elements: a directory is filled whole right after.
template <class T>
struct FpkRawAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = FpkRawAllocator<U>;
  };
  FpkRawAllocator() = default;
  template <class U>
  FpkRawAllocator(const FpkRawAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

struct PackSlot {
  char path[FIL_PATH_MAX];  // the pack file, relative to the game folder or the secondary root
  std::vector<PackEntry, FpkRawAllocator<PackEntry>> dir;  // offsets made absolute within the pack file; sizes
                                                           // capped at the file's end
  uint32_t count;
  uint32_t word;
  char prefix[FIL_PATH_MAX];
  char prefixKey[FIL_PATH_MAX];  // the prefix folded
  std::vector<PackKey, FpkRawAllocator<PackKey>> index;
  uint64_t base, end;  // the bytes of the pack file this directory covers
  uint32_t nested;     // entries that are packs themselves
};

extern PackSlot PackSlots[FPK_SLOTS];

int FPKmount(const char* path, int firstSlot);
// The mount of an open pack file (closed by the caller) known by path.
int FPKmountFile(PLTFile* file, const char* path, int firstSlot);
int FPKreadDirectory(PLTFile* file, int slot, const char* path, const char* prefix, uint64_t base,
                     uint64_t end);
void FPKclearSlot(int slot);
void FPKunmountAll();
// Looks a full name (prefix and entry name, any case) up in one slot; the first entry in directory order wins.
int FPKfindEntry(const char* name, uint32_t* index, int slot);
