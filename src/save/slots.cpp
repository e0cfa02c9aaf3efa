// Save slot files and the deferred load.
#include "save/slots.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"
#include "platform/localtime.h"
#include "save/save.h"
#include "script/interp.h"

// Turns the live snapshot into a slot file and back, and carries out posted loads. A write fills
// the image, sums the snapshot and scrambles everything before the trailer; a read undoes this in
// a buffer of its own and hands over only an image that passed every check. SAVrunPendingLoad
// restores from a ring entry or from such an image, then adjusts the ring to match.
char PageHookScript[260];
char PageHookLabel[256];
int32_t SaveOptionsCopy;

namespace {

constexpr uint32_t kSlotScrambled = offsetof(SaveSlotFile, trailer);
constexpr uint32_t kSnapshotWords = sizeof(PageSnapshot) / 4;

}  // namespace

uint32_t SAVsumWords(const void* data, size_t words) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t sum = 0;
  // Built from single bytes, so neither alignment nor host byte order matters: bytes 1, 2, 0, 0
  // add 513.
  for (size_t i = 0; i < words; ++i, p += 4) sum += uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return sum;
}

int SAVwriteScrambled(const char* caller, const char* path, void* image, uint32_t plain, uint32_t cap) {
  FILmakeSaveKey(0);
  uint32_t size = plain;
  // Works in place, so the caller's image is no longer readable afterwards and must be a
  // disposable copy.
  if (!FILscramble(static_cast<uint8_t*>(image), &size, cap)) {
    std::fprintf(stderr, "%s : cannot scramble %s\n", caller, path);
    return 0;
  }
  FILwrite(path, image, size, 1);
  if (FileError != FIL_ERR_NONE) {
    std::fprintf(stderr, "%s : cannot write %s (error %u); the old file is kept\n", caller, path, FileError);
    return 0;
  }
  return 1;
}

int SAVwriteSlot(int32_t slot) {
  std::unique_ptr<SaveSlotFile> img(new (std::nothrow) SaveSlotFile{});
  char path[SAV_PATH_CAP];
  // Made before the memory test so that the message can name the file.
  SAVmakePath(path, img ? img->magic : nullptr, slot);
  if (!img) {
    std::fprintf(stderr, "SAVwriteSlot : no memory for %s\n", path);
    return 0;
  }
  img->snapshot = CurSnapshot;
  img->sum = SAVsumWords(&img->snapshot, kSnapshotWords);
  PLTDateTime t{};
  PLTlocalTime(&t);
  const int32_t parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; ++i) img->date.part[i] = uint16_t(parts[i]);
  return SAVwriteScrambled("SAVwriteSlot", path, img.get(), kSlotScrambled, sizeof *img);
}

int SAVcheckSlotImage(uint8_t* data, uint32_t size) {
  uint8_t magic[SAV_MAGIC_LEN];
  SAVmakePath(nullptr, magic, 0);
  if (!data || size != sizeof(SaveSlotFile)) return 0;
  uint32_t plain = size;
  // Must precede any look at the fields; the length that comes back has to be the 196,648 bytes
  // SAVwriteSlot scrambled.
  if (!FILunscramble(data, &plain) || plain != kSlotScrambled) return 0;
  const SaveSlotFile* img = reinterpret_cast<const SaveSlotFile*>(data);
  return SAVsumWords(&img->snapshot, kSnapshotWords) == img->sum && !std::memcmp(img->magic, magic, sizeof magic);
}

int SAVreadSlot(int32_t slot, SaveSlotFile* img) {
  char path[SAV_PATH_CAP];
  SAVmakePath(path, nullptr, slot);
  std::vector<uint8_t> data;
  if (!SAVloadFile(path, data) || !SAVcheckSlotImage(data.data(), uint32_t(data.size()))) return 0;
  // Reached only after the checks, so a failed read leaves img untouched.
  std::memcpy(img, data.data(), sizeof *img);
  return 1;
}

int SAVrunPendingLoad() {
  const uint32_t slot = ScrInterrupt & 0xFFFFFFu;
  // Cleared before the work starts, so a load that fails is not tried again.
  ScrInterrupt &= ~SAV_LOAD_POSTED;
  if (slot & SAV_RING_SLOT) {
    const int32_t index = SAVringIndex(int32_t(slot));
    if (index < 0 || !SAVrestoreSnapshot(MemoryRing.entries[index])) return 0;
    // Loading entry 3 sets pos to 4, the place right after it.
    MemoryRing.pos = index + 1;
    MemoryRing.guard = -1;
    return 1;
  }
  std::unique_ptr<SaveSlotFile> img(new (std::nothrow) SaveSlotFile);
  if (!img || !SAVreadSlot(int32_t(slot), img.get()) || !SAVrestoreSnapshot(img->snapshot)) return 0;
  // The ring is given up only once the file's snapshot has been restored.
  SAVemptyRing();
  return 1;
}
