/*
 * Checks the scrambler that packs and save files share, which works in place on whole 32-bit
 * words, and the ways its keys are made. Data is padded to a multiple of four bytes and followed
 * by an eight-byte trailer that begins with the true length, and everything is then scrambled
 * under a global key. Tests set the global key and stamp before they scramble, since both affect
 * the bytes, and unscrambling needs the same key again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"
#include "game_dir.h"

namespace {

class Scramble : public ::testing::Test {
 protected:
  void SetUp() override { FILreset(); }
  void TearDown() override { FILreset(); }
};

// Two digits for each byte, leading zero included, so the text length is twice the byte count.
std::string hex(const std::vector<uint8_t>& v) {
  std::string s;
  char b[4];
  for (uint8_t c : v) {
    std::snprintf(b, sizeof b, "%02x", c);
    s += b;
  }
  return s;
}

// Scrambles under the key and stamp in force at the call. The buffer is grown first because the
// work is done in place; the size goes in as the text length and comes back as the padded total.
std::vector<uint8_t> scrambled(const std::string& text) {
  std::vector<uint8_t> buf(text.begin(), text.end());
  buf.resize(FILscrambledSize(text.size()), 0xAA);  // the padding is zeroed whatever the buffer held
  uint32_t size = static_cast<uint32_t>(text.size());
  EXPECT_EQ(FILscramble(buf.data(), &size, static_cast<uint32_t>(buf.size())), 1);
  EXPECT_EQ(size, buf.size());
  return buf;
}

}  // namespace

// Packs and save files made today must stay readable: these bytes never change.
TEST_F(Scramble, FrozenVectors) {
  startUpKeys();
  EXPECT_EQ(ScrambleKey, FILstartupKeyValue);
  // Set after the start-up keys, which choose the clock for the stamp; a changing stamp would
  // change the expected bytes.
  ScrambleStamp = 0x12345678;
  EXPECT_EQ(hex(scrambled("")), "344e6c857e5745a2");
  // Five characters are padded to 8 and the trailer adds 8, giving 16 bytes or 32 digits; the
  // empty text above is the trailer alone.
  EXPECT_EQ(hex(scrambled("Mivo!")), "16d68f5c4a703682418e6c85865745a2");
  EXPECT_EQ(hex(scrambled("0123456789abcdef")), "74626904765908da571b7927180cdc1d54ce6c858e5745a2");
  EXPECT_EQ(FILnameHash("Mivo_gbl"), 3541948898u);
  // The names share their first 13 characters, and what follows does not change the hash.
  EXPECT_EQ(FILnameHash("a_name_longer_than_twelve"), FILnameHash("a_name_longer"));
  EXPECT_EQ(FILnameHash("\x82\xA0"), 2378463137u);  // bytes count as signed
}

TEST_F(Scramble, RoundTripsEveryLengthUpTo64) {
  for (uint32_t key : {0u, 1u, FILstartupKeyValue, 0xFFFFFFFFu}) {
    ScrambleKey = key;
    // Lengths 0 to 64 cover each remainder modulo four, and so each amount of padding, many times
    // over.
    for (uint32_t len = 0; len <= 64; ++len) {
      std::string text;
      for (uint32_t i = 0; i < len; ++i) text += static_cast<char>(i * 37 + key);
      std::vector<uint8_t> buf = scrambled(text);
      // For length 5 this is (8 & ~3) + 8 = 16, and for length 0 it is 8.
      EXPECT_EQ(buf.size(), ((len + 3) & ~3u) + 8);
      uint32_t size = static_cast<uint32_t>(buf.size());
      ASSERT_EQ(FILunscramble(buf.data(), &size), 1) << key << " " << len;
      EXPECT_EQ(size, len);
      EXPECT_EQ(std::string(buf.begin(), buf.begin() + len), text);
    }
  }
}

TEST_F(Scramble, StampIsNotCheckedButTheKeyIs) {
  ScrambleKey = 77;
  ScrambleStamp = 1;
  std::vector<uint8_t> buf = scrambled("hello world");
  ScrambleStamp = 2;
  // Unscrambling overwrites its buffer, so the first attempt runs on a copy and leaves the
  // scrambled bytes for the second key.
  std::vector<uint8_t> copy = buf;
  uint32_t size = static_cast<uint32_t>(copy.size());
  EXPECT_EQ(FILunscramble(copy.data(), &size), 1);
  EXPECT_EQ(std::string(copy.begin(), copy.begin() + size), "hello world");
  ScrambleKey = 78;
  size = static_cast<uint32_t>(buf.size());
  // A wrong key can by chance yield a length that fits, so success is allowed as long as the text
  // differs; on failure the size must stay as it was.
  if (FILunscramble(buf.data(), &size) == 1)
    EXPECT_NE(std::string(buf.begin(), buf.begin() + size), "hello world");
  else
    EXPECT_EQ(size, buf.size());
}

TEST_F(Scramble, ForgedAndCutTrailersFail) {
  ScrambleKey = FILstartupKeyValue;
  struct Case {
    const char* what;
    uint32_t total;
    // The length must round up to exactly the bytes before the trailer, so 16 bytes allow 5 to 8:
    // 9 is too long and 4 would make only 12. The huge values guard against overflow: 0xFFFFFFFD +
    // 3 wraps to 0 in 32 bits, which would seem to fit 8 bytes.
    uint32_t length;  // the forged length word
  } cases[] = {
      {"length 0xFFFFFFFD in 8 bytes", 8, 0xFFFFFFFDu},
      {"length 0xFFFFFFFF in 8 bytes", 8, 0xFFFFFFFFu},
      {"length larger than the data", 8, 4},
      {"length 9 in 16 bytes", 16, 9},
      {"length 4 in 16 bytes", 16, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(c.total, 0);
    // Writes the length low byte first into the first trailer word, then scrambles the words
    // directly, because FILscramble would write a correct trailer of its own.
    for (int i = 0; i < 4; ++i) buf[c.total - 8 + i] = static_cast<uint8_t>(c.length >> (8 * i));
    FILscrambleWords(buf.data(), c.total);
    uint32_t size = c.total;
    EXPECT_EQ(FILunscramble(buf.data(), &size), 0) << c.what;
    EXPECT_EQ(size, c.total) << c.what;
  }
  std::vector<uint8_t> buf = scrambled("abcde");
  std::vector<uint8_t> before = buf;
  uint32_t size = static_cast<uint32_t>(buf.size() - 1);  // one byte cut off
  EXPECT_EQ(FILunscramble(buf.data(), &size), 0);
  EXPECT_EQ(buf, before);  // not whole words: left untouched
  // 0 and 4 are whole words but too short for a trailer; 7 is neither whole nor long enough.
  for (uint32_t shortSize : {0u, 4u, 7u}) {
    size = shortSize;
    EXPECT_EQ(FILunscramble(buf.data(), &size), 0);
  }
  EXPECT_EQ(buf, before);
}

// Five bytes need 8 + 8 = 16, so a capacity of 15 is refused with the size unchanged and 16 just
// fits.
TEST_F(Scramble, ScrambleNeedsRoomForTheTrailer) {
  uint8_t buf[16] = {1, 2, 3, 4, 5};
  uint32_t size = 5;
  EXPECT_EQ(FILscramble(buf, &size, 15), 0);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(FILscramble(buf, &size, 16), 1);
  EXPECT_EQ(size, 16u);
}

TEST_F(Scramble, KeyModes) {
  FILsetPackKeyMode(FIL_KEY_GIVEN);
  FILmakePackKey(0x1234);
  EXPECT_EQ(ScrambleKey, 0x1234u);
  FILsetPackKeyMode(FIL_KEY_NAME_HASH);
  // In name-hash mode the integer argument carries a pointer to the name, hence the cast.
  FILmakePackKey(reinterpret_cast<intptr_t>("Mivo_gbl"));
  EXPECT_EQ(ScrambleKey, FILnameHash("Mivo_gbl"));
  FILsetPackKeyMode(-1);  // keeps the mode
  FILmakePackKey(reinterpret_cast<intptr_t>("other"));
  EXPECT_EQ(ScrambleKey, FILnameHash("other"));
  FILsetSaveKeyMode(FIL_KEY_GIVEN);
  FILmakeSaveKey(9);
  EXPECT_EQ(ScrambleStamp, 9u);
  FILsetSaveKeyMode(7);
  FILmakeSaveKey(10);
  EXPECT_EQ(ScrambleStamp, 10u);
}
