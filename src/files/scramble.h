#pragma once
// The word-wise scrambler of pack members and save files: data padded to whole words, an 8-byte trailer
// (length, stamp) appended, every word transformed last to first under a rolling state started from a key.
#include <cstddef>
#include <cstdint>

struct ScrambleTrailer {
  uint32_t length;  // of the data before scrambling
  uint32_t stamp;
};
static_assert(sizeof(ScrambleTrailer) == 8 && offsetof(ScrambleTrailer, stamp) == 4);

enum : int { FIL_KEY_GIVEN = 0, FIL_KEY_NAME_HASH = 1, FIL_KEY_CLOCK = 2 };
// The key value start-up gives the pack key; packs are readable only with the key they were made with.
inline constexpr uint32_t FILstartupKeyValue = 0x5A3C96E1u;

extern uint32_t ScrambleKey;
extern uint32_t ScrambleStamp;

// Mode 0, 1 or 2; any other value keeps the current mode.
void FILsetPackKeyMode(int mode);
void FILsetSaveKeyMode(int mode);
// Derives the key (or the stamp) by its mode: the value itself, the hash of the name the value points at,
// or the clock.
void FILmakePackKey(intptr_t value);
void FILmakeSaveKey(intptr_t value);

// Total size of the scrambled form of length bytes: rounded up to a word, plus the trailer.
constexpr uint64_t FILscrambledSize(uint64_t length) { return ((length + 3) & ~uint64_t{3}) + 8; }
// Scrambles size bytes in place; the buffer holds capacity bytes. 0 when the scrambled form does not fit.
int FILscramble(uint8_t* buffer, uint32_t* size, uint32_t capacity);
// The word transform alone, over total bytes (whole words) with the trailer already in place.
void FILscrambleWords(uint8_t* buffer, uint32_t total);
// Unscrambles in place; 1 with *size the original length, 0 when the trailer does not check (the size is
// kept; a buffer shorter than the trailer or not whole words is left untouched).
int FILunscramble(uint8_t* buffer, uint32_t* size);

uint32_t FILnameHash(const char* name);
void FILresetScramble();
