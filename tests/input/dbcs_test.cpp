#include "input/dbcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/font.h"
#include "script/text.h"

namespace {

// ソ ダ ボ マ: their trail bytes are '\', '_', '{' and '}'.
const char Traps[] = "\x83\x5c\x83\x5f\x83\x7b\x83\x7d";

TEST(Dbcs, LeadBytesAgreeWithIconvForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    bool iconvLead = PLTcp932ByteKind(static_cast<uint8_t>(b)) == 2;
    EXPECT_EQ(IMEisLeadByte(static_cast<uint8_t>(b)), iconvLead);
    EXPECT_EQ(SjisClassTable[static_cast<uint8_t>(b)] == 2, iconvLead);
  }
}

TEST(Dbcs, TrailBytesAgreeWithIconvForEveryByte) {
  // A byte is a trail byte when it completes a pair after some lead byte.
  for (int t = 0; t < 256; ++t) {
    bool iconvTrail = false;
    for (int b = 0x81; b <= 0xFC && !iconvTrail; ++b)
      iconvTrail = IMEisLeadByte(static_cast<uint8_t>(b)) && PLTcp932ToUnicode(static_cast<uint32_t>(b << 8 | t)) != 0;
    EXPECT_EQ(SCRisTrail(static_cast<unsigned char>(t)), iconvTrail) << t;
  }
}

TEST(Dbcs, TrailBytesThatLookLikeSyntaxAreStillCharacters) {
  int size = -1, size2 = -1;
  for (int pos : {0, 2, 4, 6}) {
    EXPECT_EQ(IMEnextChar(&size, &size2, Traps, pos), pos + 2);
    EXPECT_EQ(size, 2);
    EXPECT_NE(PLTcp932ToUnicode(static_cast<uint8_t>(Traps[pos]) << 8 | static_cast<uint8_t>(Traps[pos + 1])), 0u);
  }
  EXPECT_EQ(PLTcp932ToUnicode(0x835c), 0x30BDu);  // ソ
  EXPECT_EQ(PLTcp932ToUnicode('\\'), static_cast<uint32_t>('\\'));  // CP932 keeps the backslash
  EXPECT_EQ(IMEprevChar(&size, &size2, Traps, 8), 6);
  EXPECT_EQ(size, 2);
  char out[32];
  EXPECT_EQ(IMEescapeHash(out, Traps, sizeof out), 8);  // no '#' inserted, nothing split
  EXPECT_STREQ(out, Traps);
}

TEST(Dbcs, StepsAndTerminator) {
  int size = -1, size2 = -1;
  EXPECT_EQ(IMEnextChar(&size, &size2, "ab", 2), 2);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(size2, 0);
  EXPECT_EQ(IMEnextChar(&size, &size2, "a\x82", 1), 2);  // a lone lead byte never steps past the end
  EXPECT_EQ(size, 1);
  EXPECT_EQ(IMEprevChar(&size, &size2, "a\x82\xa0", 3), 1);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(IMEprevChar(&size, &size2, "ab", 0), 0);
  EXPECT_EQ(size, 0);
}

TEST(Dbcs, CellsOfWrappedText) {
  const std::string five = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";  // あいうえお
  const std::string six = five + "\x82\xa9";
  struct Case {
    std::string text;
    int limit, width, pos, column, row, atEnd;
  } cases[] = {
      {five, 100, 10, 10, 0, 1, 1},  // full row wraps after the walk
      {five, 10, 10, 10, 10, 0, 1},  // at the limit no wrap
      {six, 100, 10, 10, 0, 1, 0},   // the sixth character starts row 1
      {six, 100, 10, 12, 2, 1, 1},
      {"abc", 100, 2, 1, 1, 0, 0},
      {"abc", 100, 2, 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    int column = -1, row = -1, atEnd = -1;
    IMEposToCell(&column, &row, &atEnd, c.limit, c.width, c.text.c_str(), c.pos);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(atEnd, c.atEnd);
  }
  int pos = -1, atEnd = -1;
  IMEcellToPos(&pos, &atEnd, 100, 10, six.c_str(), 0, 1);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(atEnd, 0);
  IMEcellToPos(&pos, &atEnd, 100, 10, six.c_str(), 3, 0);  // inside a two-byte character: the next one
  EXPECT_EQ(pos, 4);
  IMEcellToPos(&pos, &atEnd, 100, 10, six.c_str(), 5, 7);
  EXPECT_EQ(pos, 12);
  EXPECT_EQ(atEnd, 1);
}

TEST(Dbcs, FilterAndEscape) {
  struct Case {
    const char* src;
    const char* filtered;
    const char* escaped;
  } cases[] = {
      {"a\tb\r\nc", "abc", "a\tb\r\nc"},
      {"\xb1\xb2", "\xb1\xb2", "\xb1\xb2"},  // half-width katakana stay
      {"a#b", "a#b", "a##b"},
      {"x\x82", "x", "x"},                    // lone lead byte at the end dropped
      {"\x7f\x80\xa0\xfd" "z", "z", "\x7f\x80\xa0\xfd" "z"},
      {"\x82#", "\x82#", "\x82#"},          // '#' as a trail byte is no prefix
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    char out[64];
    EXPECT_EQ(IMEfilterSjis(out, c.src, sizeof out), static_cast<int>(std::strlen(c.filtered)));
    EXPECT_STREQ(out, c.filtered);
    EXPECT_EQ(IMEescapeHash(out, c.src, sizeof out), static_cast<int>(std::strlen(c.escaped)));
    EXPECT_STREQ(out, c.escaped);
  }
  char small[4];
  EXPECT_EQ(IMEescapeHash(small, "###", sizeof small), 2);  // never splits an escaped pair
  EXPECT_STREQ(small, "##");
}

}  // namespace
