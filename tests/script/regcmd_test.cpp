/*
 * Drives the register commands one line at a time and checks the registers, work words and locals
 * they leave behind. No script is booted: command() hands a line to its handler, and the tests
 * then read RegArea directly, or through text() for strings and asFloat() for floats. The register
 * space persists within a test, so rows and commands that follow one another can build on earlier
 * results. The edge cases rest on two facts: a register holds four bytes, and 4049 is the last
 * register.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.h"
#include "script/cell.h"
#include "support/script_files.h"

namespace {

class RegCommands : public ScriptTest {
 protected:
  // The reset in the base set-up comes first, then the main cell is made current by hand, as no
  // stepper does it here; the work words and locals that RegCalc is checked on belong to that
  // task.
  void SetUp() override {
    ScriptTest::SetUp();
    ScrCurTask = CellTable[SCR_MAIN_TASK];
    ScrCurTaskId = SCR_MAIN_TASK;
  }
  // Runs one command line through its handler.
  void command(const std::string& line) {
    MivoRunCommand(line);
  }
  std::string text(int32_t reg) {
    char buf[2048];
    SCRcopyRegText(reg, buf, sizeof buf);
    return buf;
  }
  static float asFloat(int32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // Copies the bit pattern; a cast would convert the value and turn 1.5 into 1.
  static int32_t bits(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
  }
};

}  // namespace

TEST_F(RegCommands, SetStrKeepsWholeCharacters) {
  struct Case {
    const char* cmd;
    const char* text;
  } cases[] = {
      {"RegSetStr 10, 2, \"0123456789\"", "0123456"},
      {"RegSetStr 10, 2, \"012345\x83\x5C\"", "012345"},  // a lead byte would end the area: dropped
      {"RegSetStr 10, 2, \"01234\x83\x5C\"", "01234\x83\x5C"},
      {"RegSetStr 10, 1, \"\x83\x5C\x83\x5C\"", "\x83\x5C"},
      {"RegSetStr 10, 0, \"abc\"", "\x83\x5C"},  // no area: nothing written
  };
  // The order of the rows counts: the last one writes nothing and so finds the text of the row
  // before. Two registers give eight bytes, seven for text and one for the terminator.
  for (const Case& c : cases) {
    command(c.cmd);
    EXPECT_EQ(text(10), c.text) << c.cmd;
  }
  command("RegSetStr 4049, 100, \"abcdefgh\"");  // stops at the end of the space
  EXPECT_EQ(text(4049), "abc");
}

// With a field width, -1 is cut from its unsigned form 4294967295, leaving 7295 for a width of 4;
// with width 0 the sign is kept. A negative width pads with zeros instead of spaces.
TEST_F(RegCommands, SetNumFormats) {
  struct Case {
    const char* args;
    const char* text;
  } cases[] = {
      {"0, 5, 10, 1, 42", "   42"},
      {"0, -5, 10, 1, 42", "00042"},
      {"0, 3, 10, 1, 12345", "345"},
      {"0, -4, 10, 1, -1", "7295"},
      {"0, 0, 10, 1, -12", "-12"},
      {"0, 0, 10, 0, -1", "4294967295"},
      {"0, 0, 16, 0, 255", "ff"},
      {"0, 0, 2, 0, 5", "101"},
      {"0, 0, 36, 0, 35", "z"},
      {"0, 0, 0, 0, 5", ""},  // bases outside 2..36 give nothing
      {"0, 0, 1, 0, 5", ""},
      {"0, 0, 37, 0, 5", ""},
      {"1, 0, 10, 1, -7", "\x81\x7C\x82\x56"},
      {"1, 3, 16, 0, 171", "\x81\x40\x82\x81\x82\x82"},
  };
  for (const Case& c : cases) {
    command(std::string("RegSetNum 20, 16, ") + c.args);
    EXPECT_EQ(text(20), c.text) << c.args;
  }
  command("RegSetNum 20, 4, 0, 1000000, 10, 1, 5");  // a huge field stays inside the area
  EXPECT_EQ(text(20).size(), 15u);
}

// %s takes a register number, so 100 finds the text stored first and 5000, outside the space,
// gives nothing. The refused %n drops its segment without using up an argument, which leaves 7 for
// %d.
TEST_F(RegCommands, PrintfFormatsSegmentBySegment) {
  SCRputRegText(100, 8, "text", 4);
  struct Case {
    const char* cmd;
    const char* text;
  } cases[] = {
      {"RegPrintf 10, 32, \"%d-%s\", 3, 100", "3-text"},
      {"RegPrintf 10, 32, \"a%%b%05d|%-4x|%X\", 42, 255, 255", "a%b00042|ff  |FF"},
      {"RegPrintf 10, 32, \"[%n gone]%d\", 7", "[7"},
      {"RegPrintf 10, 32, \"%c%c\", 72, 105", "Hi"},
      {"RegPrintf 10, 32, \"%u\", -1", "4294967295"},
      {"RegPrintf 10, 32, \"%.2s|%5s\", 100, 100", "te| text"},
      {"RegPrintf 10, 32, \"%s\", 5000", ""},
      {"RegPrintf 10, 32, \"%99999999d\", 1", ""},  // cut to the 1024-byte result, then to the area
  };
  for (const Case& c : cases) {
    command(c.cmd);
    if (std::strstr(c.cmd, "99999999"))
      EXPECT_EQ(text(10).size(), 127u) << c.cmd;
    else
      EXPECT_EQ(text(10), c.text) << c.cmd;
  }
}

TEST_F(RegCommands, CopyFillAndLength) {
  for (int i = 0; i < 5; ++i) RegArea[i] = i + 1;
  command("RegCopy 1, 0, 4");  // overlapping upward repeats the first value
  EXPECT_EQ(RegArea[4], 1);
  // Of the hundred only 4045 to 4049 exist, so register 4049 takes register 4, which the copy
  // above made 1.
  command("RegCopy 4045, 0, 100");
  EXPECT_EQ(RegArea[4049], 1);
  command("RegCopy -2147483648, 0, 2147483647");  // nothing inside the space: nothing happens
  command("RegFill 4040, 1000000, 7");
  EXPECT_EQ(RegArea[4049], 7);
  EXPECT_EQ(RegArea[4039], 0);
  // The range is -5 to 4: the part below zero is skipped but still counted, so registers 0 to 4
  // are filled and 5 is not.
  command("RegFill -5, 10, 3");
  EXPECT_EQ(RegArea[4], 3);
  EXPECT_EQ(RegArea[5], 0);
  SCRputRegText(200, 4, "hello", 5);
  command("RegStrLen 300, 200");
  EXPECT_EQ(RegArea[300], 5);
  command("RegStrLen 300, 4050");
  EXPECT_EQ(RegArea[300], 5);
}

TEST_F(RegCommands, LoadCopiesTheFileIntoTheSpace) {
  addFile("data.dat", "ABCDEFGHIJ");
  RegArea[12] = 0x11111111;
  command("RegLoad 10, 2, \"data.dat\"");
  EXPECT_EQ(std::memcmp(&RegArea[10], "ABCDEFGH", 8), 0);
  EXPECT_EQ(RegArea[12], 0x11111111);
  command("RegLoad 10, 10, \"data.dat\"");
  EXPECT_EQ(std::memcmp(&RegArea[10], "ABCDEFGHIJ", 10), 0);
  std::memset(RegArea, 0, sizeof RegArea);
  command("RegLoad 10, 0, \"data.dat\"");  // no units: nothing
  EXPECT_EQ(RegArea[10], 0);
  command("RegLoad 4049, 100, \"data.dat\"");
  EXPECT_EQ(std::memcmp(&RegArea[4049], "ABCD", 4), 0);
  capture();
  command("RegLoad 10, 2, \"none.dat\"");
  EXPECT_NE(captured().find("none.dat"), std::string::npos);
}

// Op 0x23 divides without sign: -14 is read as 4294967282, and a seventh of that is 613566754. A
// zero divisor gives 0 for 0x13 and 0x14, and 0x99 leaves the register alone.
TEST_F(RegCommands, CalcOperandsAndOperations) {
  struct Case {
    int32_t dst, src;
    uint32_t op;
    int32_t before, want;
  } ints[] = {
      {1, 2, 0x10, 5, 12},   {1, 2, 0x11, 5, -2},  {1, 2, 0x12, 5, 35}, {1, 2, 0x13, 50, 7},
      {1, 2, 0x14, 50, 1},   {1, 2, 0x23, -14, 613566754}, {1, 2, 0x01, 8, 15},  {1, 2, 0x02, 15, 8},
      {1, 2, 0x03, 15, 7},   {1, 2, 0x04, 15, 8},  {1, 2, 0x80, 5, 1},  {1, 2, 0x00, 5, 7},
      {1, 3, 0x13, 5, 0},    {1, 3, 0x14, 5, 0},   {1, 2, 0x99, 5, 5},  {1, 9, 0x30010, 5, 14},
  };
  for (const Case& c : ints) {
    RegArea[1] = c.before;
    RegArea[2] = 7;
    RegArea[3] = 0;
    command("RegCalc " + std::to_string(c.dst) + ", " + std::to_string(c.src) + ", " + std::to_string(c.op));
    EXPECT_EQ(RegArea[1], c.want) << std::hex << c.op;
  }
  // Work words of the running cell and the task locals.
  RegArea[2] = 7;
  ScrCurTask->work[1] = 10;
  command("RegCalc 1, 2, 0x1000010");
  EXPECT_EQ(ScrCurTask->work[1], 17);
  command("RegCalc 9, 2, 0x1000010");  // no work word 9: nothing
  ScrLocals[SCR_MAIN_TASK][4] = 1;
  command("RegCalc 4, 2, 0x2000010");
  EXPECT_EQ(ScrLocals[SCR_MAIN_TASK][4], 8);
  command("RegCalc 40, 2, 0x2000010");
  command("RegCalc 5, 2, 0x3000010");  // an immediate destination stores nothing
  // Floats.
  RegArea[1] = bits(1.5f);
  RegArea[2] = bits(2.25f);
  command("RegCalc 1, 2, 0x10100010");
  EXPECT_FLOAT_EQ(asFloat(RegArea[1]), 3.75f);
  RegArea[2] = bits(-2.75f);
  command("RegCalc 3, 2, 0x00100000");
  EXPECT_EQ(RegArea[3], -2);
  RegArea[1] = bits(10.0f);
  command("RegCalc 1, 4, 0x10030013");  // divided by the number 4
  EXPECT_FLOAT_EQ(asFloat(RegArea[1]), 2.5f);
  RegArea[1] = bits(7.9f);
  RegArea[2] = 3;
  command("RegCalc 1, 2, 0x10000014");  // remainder on the truncated value, stored as a float
  EXPECT_FLOAT_EQ(asFloat(RegArea[1]), 1.0f);
  // The 5 makes a skipped store visible; 1e30 is beyond 32 bits and must give INT32_MIN.
  RegArea[1] = 5;
  RegArea[2] = bits(1e30f);
  command("RegCalc 1, 2, 0x00100000");
  EXPECT_EQ(RegArea[1], INT32_MIN);
}
