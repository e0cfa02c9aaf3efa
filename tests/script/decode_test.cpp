// The decoded-statement cache changes nothing a script can see: generated scripts run with it on and off
// must leave the same registers, locals, tasks and boxes after every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "script/cell.h"
#include "script/decode.h"
#include "script/tasks.h"

namespace {

// What a frame leaves behind.
struct Seen {
  std::vector<int32_t> regs, locals;
  std::vector<std::string> boxes;                 // shown during the frame
  std::vector<std::vector<uint32_t>> tasks;       // the main task's record, then each cell task's
  std::vector<uint32_t> calls;                    // call-stack depths and frames
  int ended = 0;

  // Compares each member, so a field added to Seen joins the comparison of the two runs by itself.
  bool operator==(const Seen&) const = default;
};

// Copies a task record as raw 32-bit words, so a difference in any byte of it counts without the
// fields being named. The vector holds sizeof(Cell) / 4 words while the copy takes all the bytes,
// so the size of Cell must stay a multiple of four.
std::vector<uint32_t> words(const Cell* c) {
  std::vector<uint32_t> w(sizeof(Cell) / 4);
  std::memcpy(w.data(), c, sizeof(Cell));
  return w;
}

// Takes the snapshot after one SCRstep. boxMark is the caller's position in the list of boxes: it
// moves past those copied here, so a box is counted in one frame only and the next call starts
// behind it.
Seen look(size_t& boxMark, int ended) {
  Seen s;
  s.regs.assign(RegArea, RegArea + SCR_REG_COUNT);
  s.locals.assign(ScrLocals[SCR_MAIN_TASK], ScrLocals[SCR_MAIN_TASK] + SCR_LOCAL_COUNT);
  const auto& boxes = PLTheadlessBoxes();
  for (; boxMark < boxes.size(); ++boxMark) s.boxes.push_back(boxes[boxMark].text);
  if (CellTable[SCR_MAIN_TASK]) s.tasks.push_back(words(CellTable[SCR_MAIN_TASK]));
  for (int32_t i = 0; i < CellTaskCount; ++i)
    if (const Cell* c = CellTable[CellTaskList[i]]) s.tasks.push_back(words(c));
  // A row gives its depth first and then its frame offsets, so stacks of different depth cannot
  // read alike. The second bound stops at SCR_CALL_DEPTH frames even if depth says more.
  for (const CallStackRow& r : CallStack) {
    s.calls.push_back(r.depth);
    for (uint32_t d = 0; d < r.depth && d < SCR_CALL_DEPTH; ++d) s.calls.push_back(uint32_t(r.frames[d].pcOffset));
  }
  s.ended = ended;
  return s;
}

// Random scripts over the whole language the cache compiles, and a little it does not.
class Generator {
 public:
  // The seed fixes the sequence of draws, so a failing seed can be run again. Where strings are
  // joined with +, the order of the calls to pick() is left to the compiler, so another build may
  // turn the same seed into other text; the boot script printed with a failure is the surer
  // record.
  explicit Generator(uint32_t seed) : rng_(seed) { errors_ = pick(4) == 0; }

  // The boot script and a second script that a call enters (its load redefines a constant).
  std::string boot() {
    std::string s;
    s += "#P0 = " + std::to_string(pick(50)) + "\n#P1=7\n";  // before the defines, whose '#' takes the next '='
    s += "#define D0 " + std::to_string(pick(9)) + "\n#define D1 D0 * 2 + 1\n#define BASE 40\n";
    s += ":Start\n";
    labels_ = 1 + pick(5);
    for (int l = 0; l < labels_; ++l) {
      s += ":L" + std::to_string(l) + "\n";
      int n = 2 + pick(6);
      for (int i = 0; i < n; ++i) s += statement(l);
    }
    // Falling through the labels above leads into this loop, which yields once a pass and counts
    // in register 0. It also keeps the text from running on into S0 and S1, which end with Return
    // and are meant to be called.
    s += ":End\nWait 1\n@[0] = @[0] + 1;\nJump \"End\"\n";
    for (int k = 0; k < 2; ++k) s += ":S" + std::to_string(k) + "\n" + assign() + assign() + "Return\n";
    return s;
  }
  // D0 is 10 to 18 here and 0 to 8 in boot(), so the ranges never meet and loading this script
  // gives the constant a new value under statements that may already have run.
  std::string sub() {
    return "#P0 = 3\n#P1 = 4\n#define D0 " + std::to_string(pick(9) + 10) + "\n:Entry\n" + assign() + "Return\n:Other\n" + assign() + "Return\n";
  }

 private:
  int pick(int n) { return int(rng_() % uint32_t(n)); }
  std::string gap() { return pick(3) ? " " : ""; }

  std::string number() {
    switch (pick(6)) {
      case 0: return "0x" + std::string(1, "0123456789ABCDEFabcdef"[pick(22)]) + "F";
      case 1: return "0" + std::to_string(pick(8));
      case 2: return "4294967295";
      case 3: return "2147483648";
      default: return std::to_string(pick(40));
    }
  }
  std::string reg() { return "@[" + gap() + std::to_string(pick(32)) + gap() + "]"; }
  // Nesting ends by itself: past depth 2 the draw is limited to the first four cases, none of
  // which calls expr() or term(). A term at depth 2 can still open one more level, whose terms
  // have depth 3 and so are plain.
  std::string term(int depth) {
    switch (pick(depth > 2 ? 4 : 13)) {
      case 0: return number();
      case 1: return reg();
      case 2: return std::string(1, "DP"[pick(2)]) + std::to_string(pick(2));
      case 3: return "@@" + std::to_string(pick(6));
      case 4: return "@[(" + expr(depth + 1) + ") & 31]";
      case 5: return "@@[" + expr(depth + 1) + "]";
      case 6: return "(" + gap() + expr(depth + 1) + gap() + ")";
      case 7: return std::string(1, "-+~!"[pick(4)]) + term(depth + 1);
      case 8: return "BASE[" + std::to_string(pick(8)) + "]";  // not a variable: a constant, then garbage
      case 9: return "@BASE[" + std::to_string(pick(8)) + "]";
      case 10: return pick(4) || !errors_ ? "%Random(" + std::to_string(1 + pick(9)) + ")" : "%Nothing";
      case 11: return pick(6) || !errors_ ? "D1" : "Missing";  // a constant no script defines
      default: return number();
    }
  }
  // Joins one to four terms without regard to their values: a zero divisor or an oversized shift
  // can come out, and both runs must then agree. The 18 in the operator draw is the length of kOps
  // and must change with it.
  std::string expr(int depth = 0) {
    static const char* const kOps[] = {"+",  "-",  "*",  "/",  "%",  "<<", ">>", "<",  "<=", ">",
                                       ">=", "==", "!=", "&",  "^",  "|",  "&&", "||"};
    std::string e = term(depth);
    for (int n = pick(4); n > 0; --n) e += gap() + kOps[pick(18)] + gap() + term(depth);
    if (!pick(12)) e += " (" + term(depth + 1) + ")";  // an operand then '(': the last value is the result
    if (errors_ && !pick(20)) e += pick(2) ? " +" : " )";  // an operator error, or a ')' that ends the expression
    return e;
  }
  // Depth 2 keeps a computed index short, but nothing masks it, so a write can aim outside the
  // registers, and both runs must treat that alike too.
  std::string target() {
    switch (pick(5)) {
      case 0: return "@@" + std::to_string(pick(6));
      case 1: return "@BASE[" + std::to_string(pick(8)) + "]";
      case 2: return "@[" + expr(2) + "]";
      default: return reg();
    }
  }
  std::string assign() { return target() + gap() + "=" + gap() + expr() + ";" + (pick(5) ? "" : " // note") + "\n"; }
  std::string label(int upTo) { return "\"L" + std::to_string(pick(upTo + 1)) + "\""; }

  std::string statement(int l) {
    switch (pick(20)) {
      case 0: return "RegFill " + std::to_string(pick(30)) + ", " + std::to_string(pick(4)) + ", " + expr() + "\n";
      case 1: return "RegCopy " + std::to_string(pick(30)) + ",\n    " + std::to_string(pick(30)) + ", 3\n";
      case 2: return "RegSetStr " + std::to_string(40 + pick(10)) + ", 3, \"ab" + std::to_string(pick(9)) + "\"\n";
      case 3: return "If " + expr() + ", " + label(labels_ - 1) + "\n";
      case 4: return "Loop " + std::to_string(1 + pick(4)) + ", " + label(l) + "\n";
      case 5: return pick(8) || !errors_ ? "Jump " + label(labels_ - 1) + "\n" : "Jump \"Nowhere\"\n";
      case 6: return "Call \"S" + std::to_string(pick(2)) + "\"\n";
      case 7: return "Wait " + std::to_string(pick(3)) + "\n";
      // Loading sub.vqs moves D0 from 0..8 to 10..18, so the same Switch can take another branch
      // on a later pass.
      case 8: return "Switch " + expr() + "\ncase 1\n" + assign() + "case D0\n" + assign() + "endswitch\n";
      case 9: return "If2 " + expr() + "\n" + assign() + "else\n" + assign() + "endif\n";
      case 10: return "On " + expr() + ", " + label(labels_ - 1) + ", " + label(labels_ - 1) + "\n";
      case 11: return "ExtCall \"sub\", \"" + std::string(pick(2) ? "Entry" : "Other") + "\"\n";
      case 12: return "$[" + std::to_string(50 + pick(10)) + "] = \"x" + std::to_string(pick(99)) + "\";\n";
      case 13: return "RegSetStr 60, 2, " + std::to_string(40 + pick(20)) + "\n";
      case 14: return "CallSub \"S" + std::to_string(pick(2)) + "\", " + expr() + ", " + expr() + "\n";
      default: return assign();
    }
  }

  std::mt19937 rng_;
  bool errors_;  // a script of four may hold errors (most of them end the program)
  int labels_ = 1;
};

class Decode : public ScriptTest {
 protected:
  // play() changes both settings, and tests that set neither, such as
  // AReloadedSlotIsDecodedAfresh, must not inherit them.
  void TearDown() override {
    SCRsetDecodeCache(1);
    ScrStatementLimit = 0;
    ScriptTest::TearDown();
  }

  // Boots the files afresh and plays n frames, looking after each.
  std::vector<Seen> play(const std::vector<std::pair<std::string, std::string>>& files, bool cache, int n) {
    // The framework calls SetUp once per test, but a test can play several times, so each run
    // resets here. It has to come first: it clears the added files and the script state that the
    // lines below fill in.
    SetUp();
    SCRsetDecodeCache(cache);
    ScrStatementLimit = 400;  // generated jumps may loop without a wait
    for (const auto& [name, text] : files) addFile(name, text);
    std::vector<Seen> seen;
    size_t mark = PLTheadlessBoxes().size();
    if (SCRstartMain("system.vqs") != 1) return seen;
    for (int i = 0; i < n; ++i) {
      int ended = SCRstep();
      seen.push_back(look(mark, ended));
      if (ended) break;
    }
    return seen;
  }

  void expectSame(const std::vector<std::pair<std::string, std::string>>& files, int frames, const std::string& what) {
    std::vector<Seen> off = play(files, false, frames), on = play(files, true, frames);
    // Two failed boots would both give no frames and compare equal, so the reference run, the one
    // without the cache, must have at least one.
    ASSERT_FALSE(off.empty()) << what;
    ASSERT_EQ(on.size(), off.size()) << what << files[0].second;
    for (size_t f = 0; f < off.size(); ++f) {
      // Checked apart from the whole record, as this prints the differing texts while the
      // comparison below only says true or false.
      EXPECT_EQ(on[f].boxes, off[f].boxes) << what << " frame " << f << "\n" << files[0].second;
      ASSERT_TRUE(on[f] == off[f]) << what << " frame " << f << "\n" << files[0].second;
    }
  }
};

TEST_F(Decode, GeneratedScriptsRunAlikeWithTheCacheOnAndOff) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    Generator g(seed);
    std::string boot = g.boot();
    std::string sub = g.sub();
    expectSame({{"system.vqs", boot}, {"sub.vqs", sub}}, 24, "seed " + std::to_string(seed));
    // An ASSERT in expectSame leaves only that function; without this check the remaining seeds
    // would run on after a failure.
    if (HasFatalFailure()) return;
  }
}

// Each case runs alike both ways; some boxes must appear (once per execution, not once per cache entry).
TEST_F(Decode, ErrorsAndConstantsRunAlike) {
  struct Case {
    const char* name;
    std::string boot, sub;
  } cases[] = {
      {"missing label, each pass", ":Start\n:Top\nJump \"Nowhere\"\nLoop 3, \"Top\"\n:Idle\nWait 1\nJump \"Idle\"\n", ""},
      {"missing constant", ":Start\n@[1] = 1;\n:Top\n@[2] = @[2] + Missing;\nWait 1\nJump \"Top\"\n", ""},
      {"operator error", ":Start\n:Top\n@[1] = 3 *;\n@[2] = @[2] + 1;\nWait 1\nJump \"Top\"\n", ""},
      {"a define changed by a load",
       "#define K 2\n:Start\n:Top\n@[1] = @[1] + K;\nRegFill 10, 1, K\nExtCall \"sub\", \"Entry\"\nWait 1\nJump \"Top\"\n",
       "#define K 40\n:Entry\nReturn\n"},
      {"per-script constants shadow defines", "#define Q 5\n#Q = 9\n:Start\n:Top\n@[1] = Q;\nWait 1\nJump \"Top\"\n", ""},
      {"locals and named variables",
       "#define V 20\n:Start\n:Top\n@@3 = @@3 + 2;\n@V[@@3 & 3] = @@3;\n@[5] = @V[1] + @@[3];\nWait 1\nJump \"Top\"\n", ""},
      {"arguments over lines", ":Start\n:Top\nRegFill 1,\n  3,\n  @[9] + 1\n@[9] = @[9] + 1;\nWait 1\nJump \"Top\"\n", ""},
      {"a comma inside an index", ":Start\n:Top\n@[1, 2] = 7;\nRegFill @[1,2], 3\nWait 1\nJump \"Top\"\n", ""},
      {"double-byte text", ":Start\n:Top\nRegSetStr 40, 2, \"\x82\xa0\x82\xa2\x82\xa4\"\nRegSetStr 44, 1, \"a\x82\xa0\"\nWait 1\nJump \"Top\"\n", ""},
      {"a label longer than its buffer", ":Start\n:Top\nJump \"" + std::string(300, 'L') + "\"\n@[1] = @[1] + 1;\nWait 1\nJump \"Top\"\n:" +
           std::string(255, 'L') + "\n@[2] = @[2] + 1;\nWait 1\nJump \"Top\"\n", ""},
      {"a statement longer than the statement buffer",
       ":Start\n:Top\nRegFill 1, 2, 1" + [] {
         std::string s;
         for (int i = 0; i < 3000; ++i) s += " +\n 1";
         return s;
       }() + "\nWait 1\nJump \"Top\"\n", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> files{{"system.vqs", c.boot}};
    if (!c.sub.empty()) files.push_back({"sub.vqs", c.sub});
    expectSame(files, 6, c.name);
  }
}

TEST_F(Decode, AMissingLabelShowsItsBoxEachTimeItRuns) {
  std::vector<Seen> seen = play({{"system.vqs", ":Start\n:Top\nJump \"Nowhere\"\nWait 1\nJump \"Top\"\n"}}, true, 4);
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) EXPECT_EQ(s.boxes, std::vector<std::string>{"Label not found : Nowhere"});
}

// The same statements run before and after a load replaces the define they use.
TEST_F(Decode, ADefineChangedByALoadIsSeenByCompiledExpressions) {
  // In the first frame both uses of K read 2, then ExtCall loads sub.vqs and redefines K; the
  // second frame runs the same two statements and must get 40. The assignment and the command
  // argument are checked separately, in registers 1 and 2.
  std::vector<Seen> seen = play({{"system.vqs", "#define K 2\n:Start\n:Top\n@[1] = K;\nRegFill 2, 1, K\n"
                                                 "ExtCall \"sub\", \"Entry\"\nWait 1\nJump \"Top\"\n"},
                                 {"sub.vqs", "#define K 40\n:Entry\nReturn\n"}},
                                true, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].regs[1], 2);
  EXPECT_EQ(seen[0].regs[2], 2);
  EXPECT_EQ(seen[1].regs[1], 40);
  EXPECT_EQ(seen[1].regs[2], 40);
}

// A slot freed and loaded again holds other text at the same offsets: nothing decoded before may be used.
TEST_F(Decode, AReloadedSlotIsDecodedAfresh) {
  ASSERT_TRUE(boot(":Start\n@[1] = 1;\nWait 1\n"));
  int32_t slot = CellTable[SCR_MAIN_TASK]->scriptSlot;
  // Running the first text gives its statements the chance to be decoded. The second text differs
  // in one digit, so its statements lie at the same offsets and a leftover entry would store 1
  // again.
  ASSERT_EQ(frames(1), 0);
  EXPECT_EQ(RegArea[1], 1);
  SCRcacheReset();  // the slot order starts again, so the same slot is taken
  addFile("system.vqs", ":Start\n@[1] = 5;\nWait 1\n");
  ASSERT_EQ(SCRloadScript("system.vqs"), slot);
  RegArea[1] = 0;
  uint32_t flags;
  ScrCurSlot = slot;
  ScrCurTask = CellTable[SCR_MAIN_TASK];
  SCRrunTask(SCRslotLabel(slot, 0) + 5, &flags);
  EXPECT_EQ(RegArea[1], 5);
}

}  // namespace
