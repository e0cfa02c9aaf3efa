/*
 * Turns a buffer into its scrambled form and back, in place, under one key shared through
 * ScrambleKey. FILscramble zero-pads the data, writes the length and ScrambleStamp behind it and
 * hands everything to FILscrambleWords; FILunscramble runs the same walk in reverse arithmetic and
 * then checks the length it recovered. Key and stamp are derived beforehand by FILmakePackKey and
 * FILmakeSaveKey according to their modes, so a mode has to be set before the matching make call.
 * The key at unscrambling must equal the one used at scrambling.
 */
#include "files/scramble.h"

#include <chrono>
#include <cstring>

#include "platform/clock.h"

// Starts both rolling values of the transform, in either direction.
uint32_t ScrambleKey = 0;
// Written as the last word of the block. That word is transformed first, so the stamp also feeds
// the state used for the words before it.
uint32_t ScrambleStamp = 0;

namespace {

// The scrambler's constants. Packs and save files are readable only with the same values: never change them.
constexpr uint32_t kMul = 0x6C078965u;    // M
constexpr uint32_t kAdd = 0x2545F491u;    // A
constexpr uint32_t kSeed = 0x811C9DC5u;   // H0
constexpr unsigned kShift = 11;           // k
constexpr uint32_t kStep = 0x9E3779B9u;   // d

// FILresetScramble restores these same two defaults; change them together.
int PackKeyMode = FIL_KEY_GIVEN;
int SaveKeyMode = FIL_KEY_NAME_HASH;

// Assembled byte by byte, so the stored form is little-endian on any host and the buffer needs no
// alignment.
uint32_t loadWord(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void storeWord(uint8_t* p, uint32_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = static_cast<uint8_t>(w >> 16);
  p[3] = static_cast<uint8_t>(w >> 24);
}

// The word w is always the plain one. FILscramble has it at hand and FILunscramble recovers it
// just before this call, which keeps both sides on the same state. Unsigned arithmetic makes the
// wrap and the right shift well defined.
uint32_t nextState(uint32_t s, uint32_t w, uint32_t p) { return ((s - w) >> kShift) ^ ((s + p) << kShift); }

uint32_t clockValue() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto day = floor<days>(now);
  year_month_day ymd{day};
  weekday wd{day};
  hh_mm_ss<seconds> tod{floor<seconds>(now - day)};
  uint32_t year = static_cast<uint32_t>(static_cast<int>(ymd.year()));
  uint32_t month = static_cast<unsigned>(ymd.month());
  uint32_t mday = static_cast<unsigned>(ymd.day());
  uint32_t dow = wd.c_encoding();
  uint32_t hour = static_cast<uint32_t>(tod.hours().count());
  uint32_t minute = static_cast<uint32_t>(tod.minutes().count());
  uint32_t second = static_cast<uint32_t>(tod.seconds().count());
  return ((second * minute) - (year + month * mday + dow * hour + PLTtimeMs())) * kMul + kAdd;
}

// The meaning of value depends on the mode: a number cut to 32 bits, a pointer to a terminated
// name, or ignored for the clock.
uint32_t derive(int mode, intptr_t value, uint32_t current) {
  switch (mode) {
    case FIL_KEY_GIVEN: return static_cast<uint32_t>(value);
    case FIL_KEY_NAME_HASH: return FILnameHash(reinterpret_cast<const char*>(value));
    case FIL_KEY_CLOCK: return clockValue();
    default: return current;
  }
}

bool validMode(int mode) { return mode >= FIL_KEY_GIVEN && mode <= FIL_KEY_CLOCK; }

}  // namespace

uint32_t FILnameHash(const char* name) {
  uint32_t h = kSeed;
  // At most 12 bytes count, so names equal in their first 12 give the same hash. A null or empty
  // name gives kSeed.
  for (int i = 0; name && i < 12 && name[i]; ++i) {
    // Sign extension is forced, so bytes from 0x80 up hash alike whether plain char is signed or
    // not.
    uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
    h = c - (c + kMul) * h + kAdd;
  }
  return h;
}

void FILsetPackKeyMode(int mode) {
  if (validMode(mode)) PackKeyMode = mode;
}

void FILsetSaveKeyMode(int mode) {
  if (validMode(mode)) SaveKeyMode = mode;
}

void FILmakePackKey(intptr_t value) { ScrambleKey = derive(PackKeyMode, value, ScrambleKey); }
void FILmakeSaveKey(intptr_t value) { ScrambleStamp = derive(SaveKeyMode, value, ScrambleStamp); }

int FILscramble(uint8_t* buffer, uint32_t* size, uint32_t capacity) {
  if (!buffer || !size) return 0;
  uint32_t length = *size;
  uint64_t total64 = FILscrambledSize(length);
  // Compared before narrowing, because a length near 4 GB rounds up past 32 bits.
  if (total64 > capacity) return 0;
  uint32_t total = static_cast<uint32_t>(total64);
  // For length 5 the total is 16: bytes 5 to 7 become zero, the length goes to 8 and the stamp to
  // 12.
  std::memset(buffer + length, 0, total - 8 - length);  // padding is zero, so the output is deterministic
  storeWord(buffer + total - 8, length);
  storeWord(buffer + total - 4, ScrambleStamp);
  FILscrambleWords(buffer, total);
  *size = total;
  return 1;
}

void FILscrambleWords(uint8_t* buffer, uint32_t total) {
  uint32_t s = ScrambleKey;
  uint32_t p = (total - 4) + ScrambleKey;
  // Goes from the last word down; stopping below 4 keeps the unsigned offset from wrapping.
  for (uint32_t at = total & ~3u; at >= 4; at -= 4) {
    uint32_t w = loadWord(buffer + at - 4);
    storeWord(buffer + at - 4, (s ^ w) + p);
    s = nextState(s, w, p);
    p -= kStep;
  }
}

int FILunscramble(uint8_t* buffer, uint32_t* size) {
  if (!buffer || !size) return 0;
  uint32_t total = *size;
  if (total < 8 || total % 4 != 0) return 0;  // not a scrambled block: leave it untouched
  uint32_t s = ScrambleKey;
  uint32_t p = (total - 4) + ScrambleKey;
  for (uint32_t at = total; at >= 4; at -= 4) {
    // Inverts (s ^ w) + p: subtract p first, then apply s.
    uint32_t w = (loadWord(buffer + at - 4) - p) ^ s;
    storeWord(buffer + at - 4, w);
    s = nextState(s, w, p);
    p -= kStep;
  }
  uint64_t length = loadWord(buffer + total - 8);  // checked in 64 bits: a forged length cannot wrap
  // The length must round up to exactly this total: a total of 16 accepts 5 to 8. On failure the
  // words have already been rewritten.
  if (length > total - 8u || FILscrambledSize(length) != total) return 0;
  *size = static_cast<uint32_t>(length);
  return 1;
}

void FILresetScramble() {
  ScrambleKey = 0;
  ScrambleStamp = 0;
  PackKeyMode = FIL_KEY_GIVEN;
  SaveKeyMode = FIL_KEY_NAME_HASH;
}
