#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.h"
#include "script/calc.h"
#include "script/cell.h"
#include "script/text.h"

namespace {

class Cache : public ScriptTest {
 protected:
  int32_t define(const char* name) {
    int32_t v = -999;
    SCRlookupConst(-1, name, std::strlen(name), &v);
    return v;
  }
  // The text right after the label, up to the end of its line.
  std::string labelLine(int32_t slot, const char* name) {
    int64_t t = SCRlabelTarget(slot, name);
    if (t < 0) return "(none)";
    const char* p = SCRslotText(slot) + t;
    return std::string(p, SCRlineEnd(p));
  }
};

}  // namespace

TEST_F(Cache, ScanLineKinds) {
  struct Case {
    const char* text;
    int kind;
    const char* statement;
    const char* rest;  // what follows the statement
  } cases[] = {
      {"  Wait 1\r\nNext", SCR_LINE_COMMAND, "Wait 1", "Next"},
      {"Foo 1,\n\n   2,\n 3\nNext", SCR_LINE_COMMAND, "Foo 1,2,3", "Next"},
      {"Foo 1, \nNext", SCR_LINE_COMMAND, "Foo 1, ", "Next"},
      {"Foo 1,", SCR_LINE_COMMAND, "Foo 1,", ""},
      {"; comment\n// too\n 9 digits\nBar", SCR_LINE_COMMAND, "Bar", ""},
      {"@[1] = 2; rest\nNext", SCR_LINE_ASSIGN, "@[1] = 2;", "Next"},
      {"@[1] =\n 2 ;\nNext", SCR_LINE_ASSIGN, "@[1] =\n 2 ;", "Next"},
      {"$[1] \"ab\";\nNext", SCR_LINE_ASSIGN_STR, "$[1] \"ab\"", "Next"},
      {"{1 text\nNext", SCR_LINE_MESSAGE, "", "1 text\nNext"},
      {":Start here\nNext", SCR_LINE_LABEL, "Start", "Next"},
      {"#include \"a.vqs\"\nNext", SCR_LINE_INCLUDE, "a.vqs", "Next"},
      {"#INCDEF defs.h\nNext", SCR_LINE_INCDEF, "defs.h", "Next"},
      {"#define A 1+2\nNext", SCR_LINE_DEFINE, "A=1", "Next"},
      {"#includex a\nNext", SCR_LINE_HASH, "", "Next"},
      {"#LIMIT = 25\nNext", SCR_LINE_HASH, "", "Next"},
      {"Say \x83\x5C\nNext", SCR_LINE_COMMAND, "Say \x83\x5C", "Next"},  // trail byte '\' is no escape
      {"", SCR_LINE_END, "", ""},
      {"\n\n  \n", SCR_LINE_END, "", ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    int kind = -1;
    const char* rest = SCRscanLine(c.text, buf, sizeof buf, &kind);
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_STREQ(buf, c.statement) << c.text;
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
  // A statement longer than the buffer is cut; scanning still ends after it.
  std::string longLine = "Foo " + std::string(100, 'x') + "\nNext";
  char small[16];
  int kind;
  EXPECT_STREQ(SCRscanLine(longLine.c_str(), small, sizeof small, &kind), "Next");
  EXPECT_EQ(std::strlen(small), 15u);
}

TEST_F(Cache, DefinesIncludesAndLabels) {
  addFile("defs.h", "#define FROMFILE 40\n  #define indented 41\n");
  addFile("part.vqs", "#define INC 5\n:Included\nWait 1");  // no line break at its end
  addFile("main.vqs",
          "#define A 1+2\n"
          "#define B A*2\n"
          "#incdef defs.h\n"
          "#incdef DEFS.H\n"
          "#include part.vqs\n"
          "Joined\n"
          "#include part.vqs\n"
          ":Start\n"
          " :Indented\n"
          ":Dup first\n"
          ":dup second\n");
  int32_t s = SCRloadScript("main.vqs");
  ASSERT_GE(s, 0);
  EXPECT_EQ(define("A"), 3);
  EXPECT_EQ(define("B"), 6);
  EXPECT_EQ(define("FROMFILE"), 40);
  EXPECT_EQ(define("indented"), 41);
  EXPECT_EQ(define("INC"), 5);
  // The included file is spliced twice; its unterminated last line joins the next line.
  std::string text = SCRslotText(s);
  EXPECT_NE(text.find("Wait 1Joined"), std::string::npos) << text;
  EXPECT_NE(text.find("Wait 1:Start"), std::string::npos) << text;
  EXPECT_EQ(labelLine(s, "Included"), "");
  EXPECT_EQ(labelLine(s, "Indented"), "(none)");
  EXPECT_EQ(labelLine(s, "DUP"), " first");
  EXPECT_EQ(labelLine(s, "start"), "(none)");  // joined onto the included line: not in column 1
  EXPECT_EQ(SCRslotLabelCount(s), 4u);
  // Defines outlive their script.
  SCRfreeSlot(s);
  EXPECT_EQ(define("B"), 6);
}

TEST_F(Cache, PerScriptConstants) {
  addFile("c.vqs", "#LIMIT = 25\n#NEG=-3\n#define X 1\n#HIDDEN = 7\n#define Y 2\n");
  int32_t s = SCRloadScript("c.vqs");
  ASSERT_GE(s, 0);
  int32_t v = 0;
  EXPECT_EQ(SCRlookupConst(s, "LIMIT", 5, &v), 1);
  EXPECT_EQ(v, 25);
  EXPECT_EQ(SCRlookupConst(s, "neg", 3, &v), 1);
  EXPECT_EQ(v, 3);  // the sign is not read
  // The define line takes its value from the next '=' below, which hides the line it stood on.
  EXPECT_EQ(SCRlookupConst(s, "define", 6, &v), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(SCRlookupConst(s, "HIDDEN", 6, &v), 0);
  // The running script's constants come before the defines.
  SCRsetDefine("LIMIT", 5, 99);
  ScrCurSlot = s;
  SCRcalc("limit", &v);
  EXPECT_EQ(v, 25);
}

TEST_F(Cache, LoadErrorsAndNames) {
  struct Case {
    std::string name;
    bool loads;
  } cases[] = {
      {"missing.vqs", false},
      {std::string(28, 'a') + ".vqs", false},  // 32 bytes: too long for the name fields
      {std::string(27, 'a') + ".vqs", true},
  };
  addFile(std::string(28, 'a') + ".vqs", "Wait 1\n");
  addFile(std::string(27, 'a') + ".vqs", "Wait 1\n");
  for (const Case& c : cases) {
    capture();
    int32_t s = SCRloadScript(c.name.c_str());
    std::string err = captured();
    EXPECT_EQ(s >= 0, c.loads) << c.name;
    if (!c.loads) {
      EXPECT_NE(err.find(c.name), std::string::npos) << err;
    }
  }
  addFile("b.vqs", "#include nothere.vqs\nWait 2\n");
  capture();
  int32_t s = SCRloadScript("b.vqs");
  EXPECT_NE(captured().find("nothere.vqs"), std::string::npos);
  EXPECT_GE(s, 0);
  EXPECT_STREQ(SCRslotBaseName(s), "b");
  EXPECT_STREQ(SCRslotFileName(s), "b.vqs");
}

TEST_F(Cache, SelfIncludeStops) {
  addFile("loop.vqs", "#include loop.vqs\nWait 1\n");
  capture();
  int32_t s = SCRloadScript("loop.vqs");
  captured();
  ASSERT_GE(s, 0);
  EXPECT_LT(SCRslotSize(s), 100000u);
}

TEST_F(Cache, FindsByBaseNameInAnyCaseAndSkipsFreeSlots) {
  addFile("one.vqs", "Wait 1\n");
  addFile("two.vqs", "Wait 1\n");
  int32_t a = SCRloadScript("one.vqs"), b = SCRloadScript("two.vqs");
  EXPECT_EQ(SCRfindSlot("ONE"), a);
  EXPECT_EQ(SCRfindSlot("one.dat"), a);
  EXPECT_EQ(SCRfindSlot("dir\\one.vqs"), -1);  // a folder never matches a base name
  SCRfreeSlot(a);                               // a free slot now stands before "two"
  EXPECT_EQ(SCRfindSlot("two.vqs"), b);
  EXPECT_EQ(SCRloadScript("TWO.VQS"), b);
}

TEST_F(Cache, EvictsTheLeastRecentlyUsedSlotNoTaskRuns) {
  for (int i = 0; i < 53; ++i) addFile("s" + std::to_string(i) + ".vqs", ":L\nWait 1\n");
  ASSERT_GE(SCRloadScript("s0.vqs"), 0);
  CellTable[SCR_MAIN_TASK]->scriptSlot = SCRfindSlot("s0");
  for (int i = 1; i < 52; ++i) ASSERT_GE(SCRloadScript(("s" + std::to_string(i) + ".vqs").c_str()), 0);
  // All 52 slots are used; s0 is the least recent but runs the main task, so s1 goes.
  ASSERT_GE(SCRloadScript("s52.vqs"), 0);
  EXPECT_GE(SCRfindSlot("s0"), 0);
  EXPECT_EQ(SCRfindSlot("s1"), -1);
  EXPECT_GE(SCRfindSlot("s2"), 0);
}

TEST_F(Cache, TasksHoldAtMost51SlotsSoALoadFindsOne) {
  for (int i = 0; i < 53; ++i) addFile("s" + std::to_string(i) + ".vqs", "Wait 1\n");
  for (int i = 0; i < 52; ++i) {
    int32_t s = SCRloadScript(("s" + std::to_string(i) + ".vqs").c_str());
    ASSERT_GE(s, 0);
    if (i == 0) {
      CellTable[SCR_MAIN_TASK]->scriptSlot = s;
      continue;
    }
    ScrCurSlot = s;
    CELalloc(i);
    ASSERT_EQ(CELstartTask(i, "x", 0), i <= 50 ? 1 : 0);
  }
  // 1 + 50 tasks hold 51 slots; one slot stays free to take.
  EXPECT_GE(SCRloadScript("s52.vqs"), 0);
  CellTable[SCR_MAIN_TASK]->scriptSlot = SCRfindSlot("s52");
  addFile("s53.vqs", "Wait 1\n");
  EXPECT_GE(SCRloadScript("s53.vqs"), 0);  // s0 is no longer held
}
