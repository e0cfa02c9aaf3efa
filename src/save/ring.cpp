// The memory ring of recent page snapshots, its file, and the save thumbnail.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "compose/compose.h"
#include "files/fileio.h"
#include "files/scramble.h"
#include "platform/localtime.h"
#include "save/save.h"
#include "save/slots.h"
#include "scene/scene.h"
#include "scene/thumbnail.h"
#include "script/regs.h"

MemoryRingRec MemoryRing;
void (*SavComposeFrame)();

namespace {

constexpr uint32_t kRingScrambled = offsetof(MemoryRingFile, trailer);
constexpr size_t kRingWords = sizeof(MemoryRingRec) / 4;
constexpr int32_t kRingFileKind = 0x10000;
constexpr int32_t kThumbSurf = 309;
constexpr uint32_t kFrameSurf = 1001;

RingDate now() {
  PLTDateTime t{};
  PLTlocalTime(&t);
  return {uint16_t(t.year), uint16_t(t.month), uint16_t(t.weekday), uint16_t(t.day),
          uint16_t(t.hour), uint16_t(t.minute), uint16_t(t.second), uint16_t(t.millisecond)};
}

}  // namespace

void SAVemptyRing() { MemoryRing.count = MemoryRing.pos = MemoryRing.guard = 0; }

// Slots count back from the newest entry, using the low 16 bits only. With five entries, slot 0
// gives index 4, slot 4 gives index 0 and slot 5 gives -1.
int32_t SAVringIndex(int32_t slot) {
  const int32_t index = MemoryRing.count - (slot & 0xFFFF) - 1;
  return index >= 0 && index < MemoryRing.count ? index : -1;
}

int32_t SAVpushRing() {
  MemoryRingRec& r = MemoryRing;
  // Each push sets the guard, so further pushes are refused until it is cleared elsewhere.
  if (r.guard) return -1;
  // A full ring drops its oldest entry. Entries and dates must move together, since they share an
  // index.
  if (r.pos == SAV_RING_ENTRIES) {
    std::memmove(&r.entries[0], &r.entries[1], sizeof(PageSnapshot) * (SAV_RING_ENTRIES - 1));
    std::memmove(&r.dates[0], &r.dates[1], sizeof(RingDate) * (SAV_RING_ENTRIES - 1));
    --r.pos;
    --r.count;
  }
  const int32_t index = r.pos;
  r.dates[index] = now();
  r.guard = 1;
  r.entries[index] = CurSnapshot;
  // The count follows the position: pushing at position 3 makes both 4, and entries that lay
  // beyond the new position no longer count.
  r.count = ++r.pos;
  return index;
}

int SAVwriteRingFile() {
  std::unique_ptr<MemoryRingFile> img(new (std::nothrow) MemoryRingFile{});
  char path[SAV_PATH_CAP];
  // The path is built before the allocation is tested, so that the error message can name the
  // file.
  SAVmakePath(path, img ? img->magic : nullptr, kRingFileKind);
  if (!img) {
    std::fprintf(stderr, "SAVwriteRingFile : no memory for %s\n", path);
    return 0;
  }
  img->ring = MemoryRing;
  // The sum covers the plain words and must be taken before scrambling; the reader checks it after
  // unscrambling.
  img->sum = SAVsumWords(&img->ring, kRingWords);
  return SAVwriteScrambled("SAVwriteRingFile", path, img.get(), kRingScrambled, sizeof *img);
}

int SAVparseRingImage(uint8_t* data, uint32_t size) {
  uint8_t magic[SAV_MAGIC_LEN];
  SAVmakePath(nullptr, magic, kRingFileKind);
  uint32_t plain = size;
  const MemoryRingFile* img = reinterpret_cast<const MemoryRingFile*>(data);
  // The order matters: the size is checked before the image is touched, and the sum and magic are
  // readable only after the data is unscrambled in place. Count and position are range-checked
  // because both lead to array indices.
  const bool ok = data && size == sizeof(MemoryRingFile) && FILunscramble(data, &plain) && plain == kRingScrambled &&
                  SAVsumWords(&img->ring, kRingWords) == img->sum && !std::memcmp(img->magic, magic, sizeof magic) &&
                  img->ring.count >= 0 && img->ring.count <= SAV_RING_ENTRIES && img->ring.pos >= 0 &&
                  img->ring.pos <= SAV_RING_ENTRIES;
  if (!ok) {
    // A rejected image empties the ring instead of leaving the earlier entries in it.
    SAVemptyRing();
    return 0;
  }
  MemoryRing = img->ring;
  return 1;
}

int SAVreadRingFile() {
  char path[SAV_PATH_CAP];
  SAVmakePath(path, nullptr, kRingFileKind);
  std::vector<uint8_t> data;
  const int found = SAVloadFile(path, data);
  FILremove(path);  // read once: a damaged file is gone as well
  if (!found) {
    SAVemptyRing();
    return 0;
  }
  return SAVparseRingImage(data.data(), uint32_t(data.size()));
}

int SAVmakeThumbnail() {
  if (!SnapshotTaken) return 0;
  // With this register at 0 no thumbnail is made, yet the result is still success; 0 is returned
  // only when no snapshot was taken.
  if (!RegArea[285]) return 1;
  const bool showCells = !RegArea[1502];
  if (showCells) {
    CELshowGroup(1, 3, 1, 0);
    SnapFlag = kThumbSurf;
    OvlMerge = 0;
  }
  FrameOutIndex = 0;
  if (SavComposeFrame) SavComposeFrame();
  // When shrinking fails, the snapshot keeps the thumbnail it already had.
  if (IMGshrinkThumb(ThumbBufA, kThumbSurf, THUMB_W, THUMB_H, 2, 2))
    std::memcpy(CurSnapshot.thumb, ThumbBufA, sizeof CurSnapshot.thumb);
  // The group switch and the surface number set for the thumbnail are put back under the same
  // condition.
  if (showCells) {
    CELshowGroup(1, 3, 0, 0);
    SnapFlag = kFrameSurf;
  }
  return 1;
}

void SAVresetSlots() {
  // Clears the stored pages and dates too, where SAVemptyRing resets only the counters and the
  // guard.
  std::memset(&MemoryRing, 0, sizeof MemoryRing);
  PageHookScript[0] = PageHookLabel[0] = 0;
  SaveOptionsCopy = 0;
  SAVresetSnapshot();
}
