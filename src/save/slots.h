#pragma once
// Save slots and the memory ring: a save writes the current page snapshot with a date into a slot file
// or pushes it into the ring of the 50 newest snapshots; the ring can be written to one file at
// shut-down and read back. A load is posted in ScrInterrupt and carried out by the next script step.
#include <cstddef>
#include <cstdint>

#include "save/snapshot.h"

enum : int32_t { SAV_RING_ENTRIES = 50, SAV_RING_SLOT = 0x800000 };

// u16 year, month, day, hour, minute, second (the slot file's date).
struct SaveDate {
  uint16_t part[6];
};
static_assert(sizeof(SaveDate) == 12);

// u16 year, month, weekday (0 Sunday), day, hour, minute, second, millisecond (a ring entry's date).
struct RingDate {
  uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};
static_assert(sizeof(RingDate) == 16 && offsetof(RingDate, day) == 6);

// The slot file image; bytes 0 to 196,647 are scrambled as one block, the trailer follows.
struct SaveSlotFile {
  uint32_t sum;  // wrapping sum of the snapshot's words
  SaveDate date;
  uint8_t magic[8];
  PageSnapshot snapshot;
  uint8_t trailer[8];
};
static_assert(sizeof(SaveSlotFile) == 0x30030);
static_assert(offsetof(SaveSlotFile, date) == 4 && offsetof(SaveSlotFile, magic) == 16);
static_assert(offsetof(SaveSlotFile, snapshot) == 24 && offsetof(SaveSlotFile, trailer) == 196648);

struct MemoryRingRec {
  PageSnapshot entries[SAV_RING_ENTRIES];  // 0 the oldest
  RingDate dates[SAV_RING_ENTRIES];
  int32_t count;  // 0..50
  int32_t pos;    // the entry the next push fills
  int32_t guard;  // 0 a push is allowed, 1 this page was pushed, -1 a ring entry was just loaded
};
static_assert(sizeof(MemoryRingRec) == 9832012);
static_assert(offsetof(MemoryRingRec, dates) == 9831200 && offsetof(MemoryRingRec, count) == 9832000);

// The ring file image; the first 9,832,024 bytes are scrambled as one block.
struct MemoryRingFile {
  uint32_t sum;  // wrapping sum of the words of the ring (offsets 12 to 9,832,023)
  uint8_t magic[8];
  MemoryRingRec ring;
  uint8_t trailer[8];
};
static_assert(sizeof(MemoryRingFile) == 9832032);
static_assert(offsetof(MemoryRingFile, ring) == 12 && offsetof(MemoryRingFile, trailer) == 9832024);

// Scrambles the first `plain` bytes of a file image (room for `cap`) with the save key and writes the
// scrambled bytes crash-safe, folders made; 0 with a message naming the caller and the file when either
// fails, the old file kept.
int SAVwriteScrambled(const char* caller, const char* path, void* image, uint32_t plain, uint32_t cap);

extern MemoryRingRec MemoryRing;
// The page-hook target of IQSaveCtrl 0x80 (called by the page start) and the options copy.
extern char PageHookScript[260];
extern char PageHookLabel[256];
extern int32_t SaveOptionsCopy;

// The wrapping sum of n little-endian words.
uint32_t SAVsumWords(const void* data, size_t words);

// Writes the current snapshot into the slot's file (folders created); 1 written, 0 refused (the old
// file stays as it was, the failure is on stderr).
int SAVwriteSlot(int32_t slot);
// Checks a slot file image: size, scrambling, sum and magic. 1 with the image unscrambled in place.
int SAVcheckSlotImage(uint8_t* data, uint32_t size);
// Reads and checks a slot's file into img; 0 for a missing, short, damaged or foreign file.
int SAVreadSlot(int32_t slot, SaveSlotFile* img);

// A ring slot's entry index (count - back - 1), or -1 outside the ring.
int32_t SAVringIndex(int32_t slot);
// Pushes the current snapshot; the entry index, or -1 when the guard forbids it.
int32_t SAVpushRing();
int SAVwriteRingFile();
int SAVreadRingFile();
// Parses a ring file image (unscrambled in place); 1 when it replaced the ring, else 0 (ring empty).
int SAVparseRingImage(uint8_t* data, uint32_t size);
void SAVemptyRing();

// The save thumbnail: composes one frame and reduces surface 309 into the snapshot.
int SAVmakeThumbnail();
// Carries out a posted load (the interpreter's hook); 1 loaded.
int SAVrunPendingLoad();

// One frame composed as the game tick does it (set by the shell; null: nothing composed).
extern void (*SavComposeFrame)();

// Ring, pending call, page hook and options back to the start-up state.
void SAVresetSlots();
