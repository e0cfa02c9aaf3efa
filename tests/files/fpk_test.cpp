/*
 * Checks FPK packs from mounting to reading members by name. Most tests build an image with
 * FpkBuild, put it into a root and mount it at a slot with FPKmount, which returns the number of
 * slots used, or 0 with FileError set. A load then asks the mounted packs in slot order and turns
 * to loose files last. PackSlots, FileError and the LastOpen values are shared globals, so they
 * are checked right after the call that set them. Some tests patch the finished image to get
 * headers that the writer would not produce.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "files/fpk.h"
#include "files/scramble.h"
#include "game_dir.h"
#include "support/fpk_writer.h"

class Packs : public GameDir {
 protected:
  void pack(const std::string& rel, const std::vector<FpkMember>& members, const FpkOptions& options = {}) {
    put(game, rel, FpkBuild(members, options));
  }
  static FpkMember m(const std::string& name, const std::string& text, uint32_t flags = 0) {
    return {name, FpkBytes(text), flags};
  }
  // Asks one slot alone, so a test can tell a match in this pack from an answer by another pack or
  // a loose file.
  static bool finds(const char* name, int slot) {
    uint32_t i;
    return FPKfindEntry(name, &i, slot) == 1;
  }
};

// The prefix is part of the name, so "bg01.bmp" alone does not match. The names of 11 and 13
// characters show that a 12-character name is compared over its whole length. At this level the
// separator must be a backslash.
TEST_F(Packs, FolderPrefixAnswersInAnyCase) {
  pack("Mivo_Grp.fpk", {m("BG01.BMP", "bg"), m("abcdefghijkl", "twelve")}, {"Graph\\"});
  ASSERT_EQ(FPKmount("Mivo_Grp.fpk", 0), 1);
  for (const char* name : {"Graph\\bg01.bmp", "GRAPH\\BG01.BMP", "graph\\ABCDEFGHIJKL"}) EXPECT_TRUE(finds(name, 0)) << name;
  for (const char* name : {"bg01.bmp", "Graph\\abcdefghijk", "Graph\\abcdefghijklm", "Graph/bg01.bmp"})
    EXPECT_FALSE(finds(name, 0)) << name;
  EXPECT_EQ(load("graph\\Bg01.bmp"), "bg");
  EXPECT_EQ(LastOpenInPack, 1);
  EXPECT_EQ(load("Graph\\abcdefghijkl"), "twelve");
}

// The folder of the mount path comes first and the folder stored in the pack second: "Data\" and
// "Graph\" give "Data\Graph\".
TEST_F(Packs, MountPathFolderJoinsThePrefix) {
  pack("Data/Mivo_Grp.fpk", {m("bg01.bmp", "in data")}, {"Graph\\"});
  ASSERT_EQ(FPKmount("Data\\Mivo_Grp.fpk", 0), 1);
  EXPECT_STREQ(PackSlots[0].prefix, "Data\\Graph\\");
  EXPECT_EQ(load("data\\graph\\BG01.BMP"), "in data");
}

TEST_F(Packs, PackFileNameIsFoundCaseBlind) {
  pack("MIVO_SYS.FPK", {m("a.txt", "sys")});
  EXPECT_EQ(FPKmount("Mivo_Sys.fpk", 0), 1);
}

TEST_F(Packs, NestedPacksFillConsecutiveSlots) {
  std::vector<uint8_t> inner1 = FpkBuild({m("one.txt", "first inner")}, {"In1\\"});
  std::vector<uint8_t> inner2 =
      FpkBuild({m("two.txt", "second inner"), {"deep.fpk", FpkBuild({m("d.txt", "deepest")}, {"D\\"})}});
  pack("Mivo_Sys.fpk", {m("top.txt", "outer"), {"a.fpk", inner1}, {"b.FPK", inner2}}, {"Top\\"});
  ASSERT_EQ(FPKmount("Mivo_Sys.fpk", 2), 4);
  // Nested packs stay in the directory as members, so they count along with top.txt.
  EXPECT_EQ(PackSlots[2].count, 3u);
  EXPECT_STREQ(PackSlots[3].prefix, "Top\\In1\\");
  EXPECT_STREQ(PackSlots[5].prefix, "Top\\D\\");
  EXPECT_EQ(load("Top\\top.txt"), "outer");
  EXPECT_EQ(load("Top\\In1\\one.txt"), "first inner");
  EXPECT_EQ(load("Top\\two.txt"), "second inner");
  EXPECT_EQ(load("Top\\D\\d.txt"), "deepest");
  FPKunmountAll();
  EXPECT_EQ(load("Top\\top.txt"), "<error 32>");
}

TEST_F(Packs, MountOrderDecidesAndLooseFilesComeLast) {
  pack("Mivo_AD9.fpk", {m("same.txt", "ad9")});
  pack("Mivo_AD8.fpk", {m("same.txt", "ad8"), m("eight.txt", "ad8")});
  pack("Mivo_Sys.fpk", {m("eight.txt", "sys"), m("sys.txt", "sys")});
  put("same.txt", "loose");
  put("loose.txt", "loose");
  int used = 0;  // mounted as start-up does: each pack at the slot after those used, missing ones skipped
  for (const char* name : {"Mivo_AD9.fpk", "Mivo_AD8.fpk", "Mivo_AD7.fpk", "Mivo_Sys.fpk", "Mivo_Grp.fpk"})
    used += FPKmount(name, used);
  EXPECT_EQ(used, 3);
  EXPECT_EQ(load("same.txt"), "ad9");
  EXPECT_EQ(load("eight.txt"), "ad8");
  EXPECT_EQ(load("sys.txt"), "sys");
  EXPECT_EQ(load("loose.txt"), "loose");
  // The directory read at mounting still lists same.txt, but the pack can no longer be opened, so
  // the search has to go on and not stop with an error.
  std::filesystem::remove(game / "Mivo_AD9.fpk");  // gone after mounting: the next source answers
  EXPECT_EQ(load("same.txt"), "ad8");
  std::filesystem::remove(game / "Mivo_AD8.fpk");
  // Mivo_Sys.fpk is still mounted but has no same.txt, which leaves the loose file.
  EXPECT_EQ(load("same.txt"), "loose");
  EXPECT_EQ(LastOpenInPack, 0);
}

TEST_F(Packs, PackFromTheSecondaryRoot) {
  put(second, "Mivo_Snd.fpk", FpkBuild({m("se.wav", "second")}));
  ASSERT_EQ(FPKmount("Mivo_Snd.fpk", 0), 1);
  EXPECT_EQ(load("se.wav"), "second");
  EXPECT_EQ(LastOpenRoot, 0);
}

// Only A to Z fold: the characters beside them in the code table ('@', '[', '`', '{') stay themselves, and
// a double-byte name keeps its trail bytes, which may look like capitals.
TEST_F(Packs, NamesFoldOnlyTheirCapitals) {
  // A fold adds 0x20 to a capital, and a range one too wide would turn '@' (0x40) into '`' (0x60)
  // or '[' (0x5B) into '{' (0x7B).
  struct Case {
    const char* stored;
    const char* asked;
    bool found;
  } cases[] = {
      {"A.TXT", "a.txt", true},        {"Z.TXT", "z.txt", true},       {"@.TXT", "`.txt", false},
      {"[.TXT", "{.txt", false},       {"`.dat", "@.DAT", false},      {"{.dat", "[.DAT", false},
      {"@AZ[.TXT", "@az[.txt", true},  {"~^_].dat", "~^_].DAT", true}, {"MIXEDCASEXYZ", "mixedcasexyz", true},
      {"\x83" "AB.txt", "\x83" "Ab.TXT", true},  // the trail byte 'A' of a double-byte character is kept
      {"\x83" "AB.txt", "\x83" "ab.txt", false},
  };
  std::vector<FpkMember> members;
  // The names share one pack, so a case that expects no match must not be answered by another
  // member. The extensions see to that: "`.txt" is asked for while the stored "`.dat" differs.
  for (const Case& c : cases) members.push_back(m(c.stored, c.stored));
  pack("p.fpk", members, {"", false});
  ASSERT_EQ(FPKmount("p.fpk", 0), 1);
  for (const Case& c : cases) EXPECT_EQ(finds(c.asked, 0), c.found) << c.stored << " asked as " << c.asked;
}

// A binary search that trusted the stored order could miss a name here: '_' is 0x5F and '1' is
// 0x31, yet a_b.txt is written first.
TEST_F(Packs, LookupDoesNotNeedTheLocaleOrder) {
  // Written in an order no strcasecmp sort gives ('_' before digits, as a locale compare may sort).
  pack("p.fpk", {m("a_b.txt", "under"), m("a1b.txt", "digit"), m("A.txt", "first"), m("a.TXT", "second")},
       {"", false});
  ASSERT_EQ(FPKmount("p.fpk", 0), 1);
  EXPECT_EQ(load("A1B.TXT"), "digit");
  EXPECT_EQ(load("a_b.txt"), "under");
  EXPECT_EQ(load("a.txt"), "first");  // equal names: the first in directory order
}

TEST_F(Packs, SingleEntryAndEmptyPacks) {
  pack("one.fpk", {m("only.txt", "1")});
  pack("none.fpk", {});
  EXPECT_EQ(FPKmount("one.fpk", 0), 1);
  // A pack without members is valid and uses up a slot, so the next pack goes after it.
  EXPECT_EQ(FPKmount("none.fpk", 1), 1);
  EXPECT_TRUE(finds("ONLY.TXT", 0));
  EXPECT_FALSE(finds("other.txt", 0));
  EXPECT_FALSE(finds("only.txt", 1));
}

// The size word is set to 0x7FFFFFFF, lowest byte first. The member's data are the last bytes of
// the file, so mounting cuts the size to the 6 bytes that are there, and a load cannot ask for
// more.
TEST_F(Packs, EntrySizesAreCappedAtTheFileEnd) {
  std::vector<uint8_t> image = FpkBuild({m("a.txt", "abcdef")});
  size_t sizeField = 21 + 8;  // header of 21 bytes (empty folder), then the entry's size word
  image[sizeField] = 0xFF;
  image[sizeField + 1] = 0xFF;
  image[sizeField + 2] = 0xFF;
  image[sizeField + 3] = 0x7F;
  put(game, "big.fpk", image);
  ASSERT_EQ(FPKmount("big.fpk", 0), 1);
  EXPECT_EQ(PackSlots[0].dir[0].size, 6u);
  EXPECT_EQ(load("a.txt"), "abcdef");
}

TEST_F(Packs, ScrambledMembersComeBackPlain) {
  startUpKeys();
  pack("s.fpk", {m("sec.txt", "hidden words", FPK_SCRAMBLED)});
  ASSERT_EQ(FPKmount("s.fpk", 0), 1);
  EXPECT_EQ(load("sec.txt"), "hidden words");
  EXPECT_EQ(LastOpenScrambled, 1);
  // The offset counts plain bytes: 7 skips "hidden " with its space.
  EXPECT_EQ(load("sec.txt", 7, 0), "words");
  char buf[32];
  uint32_t size = 0;
  // Twelve bytes are enough for the plain text, as the trailer stored with a scrambled member
  // needs no room in the buffer.
  FILreadInto("sec.txt", buf, 12, &size, 0, 0);
  EXPECT_EQ(std::string(buf, size), "hidden words");
  FILreadInto("sec.txt", buf, 11, &size, 0, 0);
  EXPECT_EQ(FileError, FIL_ERR_MEMORY);
}

TEST_F(Packs, MemberThatFailsItsCheckIsAnError) {
  startUpKeys();
  pack("s.fpk", {m("sec.txt", "hidden words", FPK_SCRAMBLED)});
  ASSERT_EQ(FPKmount("s.fpk", 0), 1);
  // The key is used when a member is read, not when the pack is mounted, so a change after
  // FPKmount already matters.
  FILmakePackKey(1234);  // another key: the trailer no longer checks
  EXPECT_EQ(load("sec.txt"), "<error 33>");
  char buf[32] = {};
  uint32_t size = 5;
  FILreadInto("sec.txt", buf, sizeof buf, &size, 0, 0);
  EXPECT_EQ(FileError, FIL_ERR_READ);
  // The check fails before size is set, so the caller keeps the old value.
  EXPECT_EQ(size, 5u);
}

namespace {

// Goes through memcpy because the field may lie at an odd offset, such as 25 for an entry's offset
// word. The image must hold at least 4 bytes from there.
void put32(std::vector<uint8_t>& image, size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }

}  // namespace

// Bad values in the header give FIL_ERR_PACK_HEADER, and a file too short for what the header
// claims gives FIL_ERR_PACK_READ. The count 0x0AAAAAAB is chosen for its product: times 24 bytes
// an entry it is 2^32 + 8, which 32 bits would cut to 8, a size that fits the file. The bounds
// check must not wrap.
TEST_F(Packs, HostileHeadersFailCleanly) {
  std::vector<uint8_t> good = FpkBuild({m("a.txt", "abc")}, {"F\\"});  // header 23 bytes, entry at 23
  struct Case {
    const char* what;
    void (*edit)(std::vector<uint8_t>&);
    uint32_t error;
  } cases[] = {
      {"version 0200", [](std::vector<uint8_t>& i) { std::memcpy(i.data() + 4, "0200", 4); }, FIL_ERR_PACK_HEADER},
      {"magic", [](std::vector<uint8_t>& i) { i[3] = 'X'; }, FIL_ERR_PACK_HEADER},
      {"header size 11", [](std::vector<uint8_t>& i) { put32(i, 8, 11); }, FIL_ERR_PACK_HEADER},
      {"header size 0", [](std::vector<uint8_t>& i) { put32(i, 8, 0); }, FIL_ERR_PACK_HEADER},
      {"header size 293", [](std::vector<uint8_t>& i) { put32(i, 8, 293); }, FIL_ERR_PACK_HEADER},
      {"unterminated folder", [](std::vector<uint8_t>& i) { i[22] = 'x'; }, FIL_ERR_PACK_HEADER},
      {"count beyond the file", [](std::vector<uint8_t>& i) { put32(i, 12, 0x0AAAAAAB); }, FIL_ERR_PACK_READ},
      {"count x 24 wraps", [](std::vector<uint8_t>& i) { put32(i, 12, 0xFFFFFFFF); }, FIL_ERR_PACK_READ},
      {"truncated", [](std::vector<uint8_t>& i) { i.resize(10); }, FIL_ERR_PACK_READ},
      {"header past the end", [](std::vector<uint8_t>& i) { i.resize(21); }, FIL_ERR_PACK_READ},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = good;
    c.edit(image);
    put(game, "bad.fpk", image);
    // Cleared so that an error left by the case before cannot pass for this one's.
    FileError = 0;
    EXPECT_EQ(FPKmount("bad.fpk", 0), 0) << c.what;
    EXPECT_EQ(FileError, c.error) << c.what;
    EXPECT_TRUE(PackSlots[0].dir.empty()) << c.what;
  }
  EXPECT_EQ(FPKmount("missing.fpk", 0), 0);
  EXPECT_EQ(FileError, FIL_ERR_PACK_OPEN);
}

// The path gives 71 characters and the pack 201, each with its backslash. The joined prefix of 272
// is refused and not cut, since a cut prefix would answer to wrong names.
TEST_F(Packs, PrefixOverflowIsRefused) {
  std::string folder(200, 'f');
  std::string dir(70, 'd');
  put(game, dir + "/p.fpk", FpkBuild({m("a.txt", "x")}, {folder + "\\"}));
  EXPECT_EQ(FPKmount((dir + "\\p.fpk").c_str(), 0), 0);
  EXPECT_EQ(FileError, FIL_ERR_PACK_HEADER);
}

// The outer pack is sound, but one broken nested pack fails the whole mount, and the slot already
// filled is given back. keep.txt is therefore not found.
TEST_F(Packs, FailedMountLeavesNoSlotsBehind) {
  std::vector<uint8_t> broken = FpkBuild({m("x.txt", "x")});
  broken[4] = '9';  // a nested pack with a bad version
  pack("outer.fpk", {m("keep.txt", "outer"), {"n.fpk", broken}});
  EXPECT_EQ(FPKmount("outer.fpk", 0), 0);
  EXPECT_EQ(FileError, FIL_ERR_PACK_HEADER);
  EXPECT_EQ(load("keep.txt"), "<error 32>");
}

// With offset 0 and the size of the whole image, the member is the outer pack again, so mounting
// it would nest without end. It has to stop with an error and empty the slots it had filled on the
// way.
TEST_F(Packs, NestedPackPointingAtItsOuterPackFails) {
  std::vector<uint8_t> image = FpkBuild({m("self.fpk", "placeholder")});
  put32(image, 21 + 4, 0);  // the nested member's offset: the outer pack itself
  put32(image, 21 + 8, static_cast<uint32_t>(image.size()));
  put(game, "loop.fpk", image);
  EXPECT_EQ(FPKmount("loop.fpk", 0), 0);
  EXPECT_EQ(FileError, FIL_ERR_PACK_HEADER);
  for (const PackSlot& s : PackSlots) EXPECT_TRUE(s.dir.empty());
}

// Slot 40 takes the outer pack and the nested ones follow until the slots run out. The rest are
// left out without an error, unlike a broken nested pack, and the mount returns the slots really
// used.
TEST_F(Packs, NestingStopsAtTheLastSlot) {
  std::vector<FpkMember> members;
  std::vector<uint8_t> inner = FpkBuild({m("i.txt", "inner")});
  for (int i = 0; i < 60; ++i) members.push_back({"n" + std::to_string(100 + i) + ".fpk", inner});
  pack("many.fpk", members);
  EXPECT_EQ(FPKmount("many.fpk", 40), FPK_SLOTS - 40);
  EXPECT_EQ(PackSlots[47].count, 1u);
  EXPECT_EQ(load("i.txt"), "inner");
}
