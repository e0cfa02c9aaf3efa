/*
 * Checks how script text reads and writes the engine's variables: registers, per-task locals,
 * packed texts, system registers, defined names and text arguments. Statements go in through
 * SCRassign or SCRassignStr, and results come back through eval or straight from RegArea. The
 * registers are global, so within a test later steps see what earlier ones stored.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"
#include "script/calc.h"
#include "script/cell.h"

namespace {

class Vars : public ScriptTest {
 protected:
  // The result starts at 0, so a 0 from here can also mean that SCRcalc stored nothing.
  int32_t eval(const char* text) {
    int32_t v = 0;
    SCRcalc(text, &v);
    return v;
  }
};

int32_t gMouseX, gMouseY;
uint32_t gPad;

}  // namespace

TEST_F(Vars, AssignAndReadEveryForm) {
  // The number after the name is its length. With BASE as 100, @BASE[2+1] is register 100 + 3 =
  // 103.
  SCRsetDefine("BASE", 4, 100);
  SCRsetDefine("L", 1, 5);
  struct Case {
    const char* statement;
    const char* read;
    int32_t value;
  } cases[] = {
      {"@[7] = 3 * 4;", "@[7]", 12},
      {"@BASE = 9;", "@[100]", 9},
      {"@BASE[2+1] = -1;", "@[103]", -1},
      {"@BASE [1] = 44;", "@[101]", 44},
      {"@@3 = 33;", "@@3", 33},
      {"@@[1+1] = 22;", "@@2", 22},
      {"@@L = 55;", "@@[5]", 55},
      {"@[8] += 2;", "@[8]", 2},  // only '=' assigns
      {"@[9] = @[7] + @BASE[3];", "@[9]", 11},
  };
  // Row order matters: the last row adds registers 7 and 103 from earlier rows, 12 + -1 = 11.
  for (const Case& c : cases) {
    SCRassign(c.statement);
    EXPECT_EQ(eval(c.read), c.value) << c.statement;
  }
  // A nonzero start value makes a wrongly stored 0 show up.
  RegArea[10] = 77;
  SCRassign("@[10] = ;");
  EXPECT_EQ(RegArea[10], 77);  // an empty right side keeps the value
  SCRassign("@[10] 5;");
  EXPECT_EQ(RegArea[10], 77);  // no '=': nothing stored
}

TEST_F(Vars, OutOfRangeIndexesReadZeroAndWriteNothing) {
  int32_t before[SCR_REG_COUNT];
  std::memcpy(before, RegArea, sizeof before);
  // 4050 is the first index past the registers. 2147483647 times 4 bytes no longer fits 32 bits,
  // so a check made after scaling could miss it.
  for (const char* s : {"@[-1] = 5;", "@[4050] = 5;", "@[2147483647] = 5;", "@@32 = 5;", "@@[-1] = 5;"})
    SCRassign(s);
  EXPECT_EQ(std::memcmp(before, RegArea, sizeof before), 0);
  EXPECT_EQ(eval("@[4050]"), 0);
  EXPECT_EQ(eval("@[-7]"), 0);
  EXPECT_EQ(eval("@@99"), 0);
}

TEST_F(Vars, LocalsBelongToTheirTask) {
  ScrCurTaskId = 7;
  SCRassign("@@3 = 70;");
  ScrCurTaskId = 8;
  EXPECT_EQ(eval("@@3"), 0);
  SCRassign("@@3 = 80;");
  // Task 7 must still read 70, which shows that the 80 went to a slot of task 8.
  ScrCurTaskId = 7;
  EXPECT_EQ(eval("@@3"), 70);
}

TEST_F(Vars, CharacterTextTwoBytesPerRegister) {
  // "ソ" is 0x83 0x5C: its trail byte is '\'. "ダ" 0x83 0x5F ends with '_'.
  SCRassignStr("$[20] \"\x83\x5C\x83\x5F\";");
  // The first byte is the low one: 0x83 + 256 * 0x5C = 0x5C83.
  EXPECT_EQ(RegArea[20], 0x5C83);
  EXPECT_EQ(RegArea[21], 0x5F83);
  EXPECT_EQ(RegArea[22], 0);
  // The closing quote counts only at a two-byte boundary; an odd tail is stored as it is.
  SCRassignStr("$[30] \"ab\"c\";");
  EXPECT_EQ(RegArea[30], 'a' + 256 * 'b');
  EXPECT_EQ(RegArea[31], 0);
  SCRassignStr("$[4049] \"abcd\";");  // stops at the end of the space
  EXPECT_EQ(RegArea[4049], 'a' + 256 * 'b');
}

TEST_F(Vars, PackedTextsAreBoundedByTheSpace) {
  char buf[64];
  // Unlike the $[n] form, packed text uses all four bytes of a register, hence the offset of 4049
  // * 4.
  std::memcpy(reinterpret_cast<char*>(RegArea) + 4049 * 4, "wxyz", 4);  // no terminator before the end
  EXPECT_EQ(SCRcopyRegText(4049, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "wxyz");
  EXPECT_EQ(SCRcopyRegText(4050, buf, sizeof buf), 0u);
  EXPECT_EQ(SCRcopyRegText(-1, buf, sizeof buf), 0u);
  SCRputRegText(40, 4, "hello", 5);
  EXPECT_EQ(SCRgetRegStr("x40", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(SCRcopyRegText(40, buf, 3), 2u);  // cut to the caller's buffer
}

TEST_F(Vars, SystemRegisters) {
  ScrHook.mouseX = [] { return gMouseX; };
  ScrHook.mouseY = [] { return gMouseY; };
  ScrHook.padAll = [] { return gPad; };
  gMouseX = 14;
  gMouseY = 10;
  // %MouseBL and %MouseBR are expected as their bits of this word, 16 and 32, not as 1.
  gPad = 16 | 32 | 4;
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"%Ang(1, 0)", 0}, {"%Ang(0, 1)", 16384}, {"%Ang(-1, 0)", 32768}, {"%Ang(0, -1)", 49152},
      {"%Dist(3, 4)", 5}, {"%Dist(2147483647, 2147483647)", INT32_MIN}, {"%Sqrt(15)", 3},
      {"%Sqrt(-1)", INT32_MIN}, {"%SinMul(16384, 100)", 100}, {"%CosMul(32768, 100)", -100},
      {"%BitSHR(-1, 28)", 15}, {"%BitSHL(1, 33)", 2}, {"%BitMask(15, 6)", 9}, {"%AINBOX(10, 10, 5, 5)", 1},
      {"%MouseX + %mousey", 24}, {"%MouseBL", 16}, {"%MouseBR", 32}, {"%PADALL", 52}, {"%FileFlag", 0},
      {"%Random(1)", 0}, {"%Random2(1)", 0}, {"%Dist(3, 4) * 2", 10}, {"%ANG(0,1)+1", 16385},
  };
  // A full turn is 65536, so a quarter is 16384. Shift counts wrap at 32, making a shift by 33 a
  // shift by 1, and the right shift fills with zeros. Results an int32_t can't hold, such as the
  // root of -1, read as INT32_MIN.
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.value) << c.text;
  // The box starts at 10 and is 5 wide, so 14 is the last column inside and 15 is out.
  gMouseX = 15;
  EXPECT_EQ(eval("%AINBOX(10, 10, 5, 5)"), 0);
  EXPECT_EQ(ScrResult & SCR_R_STOP, 0u);
}

TEST_F(Vars, UnknownNamesStopTheTask) {
  for (const char* text : {"%Nope", "UNDEFINED + 1", "@NOPE[1]"}) {
    // Cleared for each text, or the stop bit of the one before would satisfy the check.
    ScrResult = 0;
    capture();
    EXPECT_EQ(eval(text), text[0] == 'U' ? 1 : 0) << text;  // the term reads 0
    std::string err = captured();
    EXPECT_NE(err.find(text[0] == '%' ? "Sysreg not found" : "Defnum not found : "), std::string::npos) << err;
    EXPECT_NE(ScrResult & SCR_R_STOP, 0u) << text;
  }
}

TEST_F(Vars, TextArguments) {
  SCRputRegText(100, 8, "packed", 6);
  struct Case {
    const char* args;
    const char* first;
    const char* second;
  } cases[] = {
      {"\"lit\", 100", "lit", "packed"},
      {"100 \"x\"", "packed", "x"},
      {"\"\x83\x5C\" , \"b\"", "\x83\x5C", "b"},  // the trail byte of ソ ends nothing
      {"-1, 4050", "", ""},
      {", \"b\"", "", "b"},
      {"\"open\n", "open", ""},
  };
  for (const Case& c : cases) {
    ScrArgs a(c.args);
    char x[16], y[16];
    // Each call takes the next argument, either a quoted literal or a register number whose packed
    // text is read.
    a.str(x, sizeof x);
    a.str(y, sizeof y);
    EXPECT_STREQ(x, c.first) << c.args;
    EXPECT_STREQ(y, c.second) << c.args;
  }
  char small[4];
  ScrArgs a("\"\x83\x5C\x83\x5Fxyz\"");
  // Three bytes would fit beside the terminator, but the third is the lead byte of the second
  // character, so only 2 are copied.
  EXPECT_EQ(a.str(small, sizeof small), 2u);  // never half a character
  char w[32];
  ScrArgs b("Script\\a.vqs, next");
  // An unquoted word ends at the comma, and the position moves past the comma and the blank.
  b.word(w, sizeof w);
  EXPECT_STREQ(w, "Script\\a.vqs");
  EXPECT_STREQ(b.pos(), "next");
}
