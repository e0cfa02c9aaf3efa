// Plan files: fields, checks, dropped lines, texts and the path search.
#include <cstring>

#include "plan_fixture.h"

namespace {

using PlanFile = PlanFixture;

TEST_F(PlanFile, ReadsAllFields) {
  // The file puts the day before the weekday, the reverse of PlanDate. The flags argument is
  // merged into the kind, 0x10 | 0x08000000, and the leading zero makes 010 octal, hence 8.
  ASSERT_EQ(load("0x10, 2005, 3, 21, 1, 9, 30, 15, 250, -7, 0x10, 010, Spring \"long text\"\r\n", 0x08000000), 1);
  ASSERT_EQ(PlanCalendar.eventCount, 1);
  const PlanEvent& e = PlanCalendar.events[0];
  EXPECT_EQ(e.kind, 0x08000010u);
  EXPECT_EQ(e.date.year, 2005);
  EXPECT_EQ(e.date.month, 3);
  EXPECT_EQ(e.date.day, 21);
  EXPECT_EQ(e.date.weekday, 1);
  EXPECT_EQ(e.date.hour, 9);
  EXPECT_EQ(e.date.minute, 30);
  EXPECT_EQ(e.date.second, 15);
  EXPECT_EQ(e.date.millisecond, 250);
  EXPECT_EQ(e.values[0], -7);
  EXPECT_EQ(e.values[1], 16);
  EXPECT_EQ(e.values[2], 8);
  EXPECT_STREQ(e.shortText, "Spring");
  EXPECT_STREQ(e.longText, "long text");
}

// Which lines survive: bad fields drop their line, the next line is read normally.
TEST_F(PlanFile, ChecksDropLines) {
  // Years run from 1 to 9999, the day must exist in its month, and the weekday may be 0 to 7. The
  // time fields are not range checked, so hour 99 and minute -5 are kept.
  struct Case {
    const char* line;
    bool kept;
  } cases[] = {
      {"0 2000 2 29 0 0 0 0 0 0 0 0 a b", true},  {"0 2004 2 29 0 0 0 0 0 0 0 0 a b", true},
      {"0 1900 2 29 0 0 0 0 0 0 0 0 a b", false}, {"0 2005 2 29 0 0 0 0 0 0 0 0 a b", false},
      {"0 2005 13 1 0 0 0 0 0 0 0 0 a b", false}, {"0 2005 0 1 0 0 0 0 0 0 0 0 a b", false},
      {"0 0 1 1 0 0 0 0 0 0 0 0 a b", false},     {"0 10000 1 1 0 0 0 0 0 0 0 0 a b", false},
      {"0 9999 12 31 7 0 0 0 0 0 0 0 a b", true}, {"0 2005 1 1 8 0 0 0 0 0 0 0 a b", false},
      {"0 2005 1 1 -1 0 0 0 0 0 0 0 a b", false}, {"0 2005 1 1 0 99 -5 0 0 0 0 0 a b", true},
      {"x 2005 1 1 0 0 0 0 0 0 0 0 a b", false},  {"0 2005 1 1 0 0 0 0 0 0 zz 0 a b", false},
  };
  for (const Case& c : cases) {
    PLANreset();
    // The good second line shows that reading resumes after a dropped one: two events if the first
    // line is kept, one if not, with "next" last either way. The load itself still returns 1.
    std::string text = std::string(c.line) + "\n0 2005 1 2 0 0 0 0 0 0 0 0 next n\n";
    ASSERT_EQ(load(text), 1);
    ASSERT_EQ(PlanCalendar.eventCount, c.kept ? 2 : 1) << c.line;
    EXPECT_STREQ(PlanCalendar.events[PlanCalendar.eventCount - 1].shortText, "next") << c.line;
  }
}

TEST_F(PlanFile, Numbers) {
  // Values are read as unsigned 32-bit numbers and stored signed, so 3000000000 becomes
  // -1294967296. Larger input saturates instead of wrapping: 99999999999 gives 0xFFFFFFFF, that is
  // -1, where wrapping would give 1215752191.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"0x10", 16}, {"010", 8}, {"-12", -12}, {"+5", 5}, {"4294967295", -1},
               {"2147483647", 2147483647}, {"3000000000", int32_t(3000000000u)}, {"99999999999", -1}};
  for (const Case& c : cases) {
    PLANreset();
    ASSERT_EQ(load(std::string("0 2005 1 1 0 0 0 0 0 ") + c.text + " 0 0 a b"), 1);
    ASSERT_EQ(PlanCalendar.eventCount, 1) << c.text;
    EXPECT_EQ(PlanCalendar.events[0].values[0], c.value) << c.text;
  }
  PLANreset();
  // The kind is unsigned and may use its full 32 bits, so the same digits that give -1 in a value
  // field stay 0xFFFFFFFF here.
  load("4294967295 2005 1 1 0 0 0 0 0 0 0 0 a b");
  ASSERT_EQ(PlanCalendar.eventCount, 1);
  EXPECT_EQ(PlanCalendar.events[0].kind, 0xFFFFFFFFu);
}

TEST_F(PlanFile, LayoutCommentsAndCommas) {
  // A record is a run of 14 fields, not a line: the first one spans several lines with a comment
  // inside, and the next two share a line. The last has no long text when the input ends, so it is
  // dropped and three events remain.
  ASSERT_EQ(load("// header line\r\n"
                 "0x20 , 2005 ,\r\n  3 // the month\r\n 1 0 0 0 0 0 0 0 0\r\n one \"first\"\r\n"
                 "0 2005 1 1 0 0 0 0 0 0 0 0 two \"\"   0 2005 1 2 0 0 0 0 0 0 0 0 three x\n"
                 "0 2005 1 3 0 0 0 0 0 0 0 0 unfinished"),
            1);
  ASSERT_EQ(PlanCalendar.eventCount, 3);
  EXPECT_EQ(PlanCalendar.events[0].kind, 0x20u);
  EXPECT_EQ(PlanCalendar.events[0].date.month, 3);
  EXPECT_STREQ(PlanCalendar.events[0].longText, "first");
  // An empty long text leaves none, so the short text stands in for it.
  EXPECT_STREQ(PlanCalendar.events[1].longText, "two");
  EXPECT_STREQ(PlanCalendar.events[2].shortText, "three");
  EXPECT_STREQ(PlanCalendar.events[2].longText, "x");
}

TEST_F(PlanFile, Texts) {
  const std::string sjisA = "\x82\xA0";            // a double-byte character
  const std::string sjisSlash = "\x83\x5C";        // its trail byte is '\'
  // The short text holds 31 bytes plus the terminator, and a unit that does not fit is left out
  // whole. After 30 bytes a double-byte character or an escaped newline, which becomes CR LF,
  // would need 32 and is dropped; after 29 the character fits. A trail byte equal to a backslash
  // does not start an escape. An unquoted ASCII word ends where a double-byte character begins,
  // yet a token that starts with one runs on over ASCII letters.
  struct Case {
    std::string shortField, longField;
    std::string shortWant, longWant;
  } cases[] = {
      {std::string(40, 'x'), "l", std::string(31, 'x'), "l"},
      {"\"" + std::string(30, 'y') + sjisA + "\"", "l", std::string(30, 'y'), "l"},
      {"\"" + std::string(29, 'y') + sjisA + "\"", "l", std::string(29, 'y') + sjisA, "l"},
      {"s", "\"a\\nb\"", "s", "a\r\nb"},
      {"s", "\"a\\Tb\\\"c\\\\d\"", "s", "a\tb\"c\\d"},
      {"s", "\"" + sjisSlash + "\"", "s", sjisSlash},
      {"s", sjisSlash + "ab", "s", sjisSlash + "ab"},
      {"s" + sjisA, "l", "s", sjisA},
      {"\"" + std::string(30, 'z') + "\\n\"", "l", std::string(30, 'z'), "l"},
  };
  for (const Case& c : cases) {
    PLANreset();
    ASSERT_EQ(load("0 2005 1 1 0 0 0 0 0 0 0 0 " + c.shortField + " " + c.longField + "\n"), 1);
    // In the row where the short field splits into two tokens, the "l" is left over after a
    // complete record, so the check asks for at least one event.
    ASSERT_GE(PlanCalendar.eventCount, 1) << c.shortField;
    EXPECT_EQ(std::string(PlanCalendar.events[0].shortText), c.shortWant) << c.shortField;
    ASSERT_NE(PlanCalendar.events[0].longText, nullptr);
    EXPECT_EQ(std::string(PlanCalendar.events[0].longText), c.longWant) << c.longField;
  }
}

TEST(PlanTokens, SizeCoversTheCopy) {
  const char* texts[] = {"\"a\\nb\\nc\" rest", "word_1+x", "\"unterminated", "\x82\xA0\x82\xA0", "\"\""};
  for (const char* t : texts) {
    int32_t size = PLANtokenSize(t);
    char buffer[64];
    // The non-zero fill means that strlen stops at a terminator written by the copy and not at a
    // leftover zero.
    std::memset(buffer, 0x7F, sizeof buffer);
    PLANreadToken(buffer, t);
    // The size counts decoded bytes and the terminator: the first text becomes a, CR LF, b, CR LF,
    // c, so 7 + 1 = 8.
    EXPECT_EQ(static_cast<int32_t>(std::strlen(buffer)) + 1, size) << t;
    // Even when the copy is cut to a tiny limit, the returned position must be past the whole
    // token, or the rest would be read as the next field. On char pointers EXPECT_EQ compares
    // addresses, not text.
    EXPECT_EQ(PLANskipToken(t), PLANreadTokenN(buffer, 2, t)) << t;
  }
}

TEST_F(PlanFile, PathSearch) {
  const std::string line = "0 2005 1 1 0 0 0 0 0 0 0 0 ";
  // The first folder is tried before the plain Dat folder, which serves as the fallback. Flag
  // 0x80000000 turns that fallback off, so the same file that loads in the row above is not found.
  struct Case {
    const char* file;
    const char* first;
    uint32_t flags;
    int result;
    const char* text;
  } cases[] = {
      {"Dat/QB_Plan.CPD", "", 0, 1, "plain"},
      {"Dat/QB_Plan.FBX", "", 0, 0, nullptr},  // found, but not FBX data
      {"Sub/Dat/QB_Plan.CPD", "Sub", 0, 1, "first"},
      {"Dat/QB_Plan.CPD", "Sub", 0, 1, "plain"},
      {"Dat/QB_Plan.CPD", "Sub", 0x80000000u, 0, nullptr},
      {"Other/QB_Plan.CPD", "", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    PLANreset();
    // Empties the game folder so that a file from an earlier row cannot satisfy this search.
    std::filesystem::remove_all(game);
    std::filesystem::create_directories(game);
    std::strcpy(PlanFirstFolder, c.first);
    put(c.file, line + (c.text ? c.text : "x") + " y");
    EXPECT_EQ(PLANloadFile(&PlanCalendar, "QB_Plan.CPD", c.flags), c.result) << c.file;
    if (c.text) {
      ASSERT_EQ(PlanCalendar.eventCount, 1) << c.file;
      EXPECT_STREQ(PlanCalendar.events[0].shortText, c.text);
      EXPECT_EQ(PlanCalendar.events[0].kind & 0x80000000u, 0u);
    }
  }
  PLANreset();
  put("Dat/Plain.CPD", line + "noext y");
  // A name without an extension still finds the .CPD file.
  EXPECT_EQ(PLANloadFile(&PlanCalendar, "Plain", 0), 1);
  EXPECT_EQ(PlanCalendar.eventCount, 1);
}

TEST_F(PlanFile, AddEventAndFree) {
  PlanEvent e{};
  std::strcpy(e.shortText, "hello");
  int32_t index = -1;
  // The event has no long text, so the list stores a copy of the short one. Each added event gets
  // its own copy, which is why the two pointers must differ, and index receives the position of
  // the new event.
  ASSERT_EQ(PLANaddEvent(&index, &PlanCalendar, &e), 1);
  ASSERT_EQ(PLANaddEvent(&index, &PlanCalendar, &e), 1);
  EXPECT_EQ(index, 1);
  ASSERT_NE(PlanCalendar.events[1].longText, nullptr);
  EXPECT_NE(PlanCalendar.events[0].longText, PlanCalendar.events[1].longText);
  EXPECT_STREQ(PlanCalendar.events[1].longText, "hello");
  PlanEvent empty{};
  // The index pointer may be null. With both texts empty there is nothing to copy, and the long
  // text stays null.
  ASSERT_EQ(PLANaddEvent(nullptr, &PlanCalendar, &empty), 1);
  EXPECT_EQ(PlanCalendar.events[2].longText, nullptr);
  EXPECT_EQ(PLANfreeEvents(&PlanCalendar), 1);
  EXPECT_EQ(PlanCalendar.eventCount, 0);
  EXPECT_EQ(PlanCalendar.events, nullptr);
}

}  // namespace
