/*
 * Checks the script expression evaluator in two ways: against tables of fixed results, and against
 * random expression trees whose value is worked out alongside their text. Further tests cover how
 * arguments are split, when a default is kept, and which errors set the stop bit in ScrResult.
 * Expressions reach SCRcalc directly through eval, or one argument at a time through ScrArgs.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixture.h"
#include "script/calc.h"

namespace {

class Calc : public ScriptTest {};

// The preset shows whether SCRcalc stored anything: an empty expression leaves 12345 in place.
int32_t eval(const char* text, int32_t preset = 12345) {
  int32_t v = preset;
  SCRcalc(text, &v);
  return v;
}

// Expression trees with C's precedence, evaluated directly in wrapping 32-bit arithmetic.
struct Gen {
  std::mt19937 rng{20240601};
  struct Bin {
    const char* text;
    int prec;
  };
  static constexpr Bin kOps[] = {{"*", 12}, {"/", 12}, {"%", 12}, {"+", 11}, {"-", 11}, {"<<", 10}, {">>", 10},
                                 {"<", 9},  {"<=", 9}, {">", 9},  {">=", 9}, {"==", 8}, {"!=", 8},  {"&", 7},
                                 {"^", 6},  {"|", 5},  {"&&", 4}, {"||", 3}};

  // Arithmetic is done unsigned so that overflow wraps instead of being undefined; division, right
  // shift and ordering use the signed copies. Shift counts are taken modulo 32, so 1 << 33 is 1 <<
  // 1 = 2.
  static uint32_t apply(const std::string& op, uint32_t a, uint32_t b) {
    int32_t sa = int32_t(a), sb = int32_t(b);
    if (op == "*") return a * b;
    if (op == "/") return uint32_t(sa / sb);
    if (op == "%") return uint32_t(sa % sb);
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "<<") return a << (b & 31);
    if (op == ">>") return uint32_t(sa >> (b & 31));
    if (op == "<") return sa < sb;
    if (op == "<=") return sa <= sb;
    if (op == ">") return sa > sb;
    if (op == ">=") return sa >= sb;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "&") return a & b;
    if (op == "^") return a ^ b;
    if (op == "|") return a | b;
    if (op == "&&") return a && b;
    return a || b;
  }

  // Returns the text, its value and its precedence (16 for a leaf or a parenthesised tree).
  std::string make(int depth, uint32_t* value, int* prec) {
    int pick = int(rng() % 10);
    if (depth == 0 || pick < 2) {
      uint32_t v = rng() % 3 == 0 ? rng() : rng() % 100;
      *value = v;
      *prec = 16;
      return rng() % 2 ? std::to_string(v) : "0x" + [&] { char b[16]; std::snprintf(b, sizeof b, "%X", v); return std::string(b); }();
    }
    if (pick < 4) {
      static const char* kUnary[] = {"-", "~", "!", "+"};
      const char* u = kUnary[rng() % 4];
      uint32_t v;
      int p;
      std::string s = make(depth - 1, &v, &p);
      // An operand that is itself unary has precedence 15 and gets no parentheses, so texts such
      // as "--5" occur and must read as two minus signs.
      if (p < 15) s = "(" + s + ")";
      *value = *u == '-' ? 0u - v : *u == '~' ? ~v : *u == '!' ? uint32_t(v == 0) : v;
      *prec = 15;
      return std::string(u) + s;
    }
    const Bin& op = kOps[rng() % (sizeof kOps / sizeof kOps[0])];
    uint32_t a, b;
    int pa, pb;
    std::string sa = make(depth - 1, &a, &pa), sb = make(depth - 1, &b, &pb);
    std::string o = op.text;
    if ((o == "/" || o == "%") && (b == 0 || int32_t(b) == -1)) o = "+";  // undefined in C
    int p = op.prec;
    // The operator may just have become "+", so its precedence is looked up again; keeping 12
    // instead of 11 would put the parentheses in the wrong places.
    for (const Bin& k : kOps)
      if (o == k.text) p = k.prec;
    // Operators of equal precedence group from the left, so an equal left operand needs no
    // parentheses but an equal right one does: 2 - (3 - 4) is 3, while 2 - 3 - 4 is -5.
    if (pa < p) sa = "(" + sa + ")";
    if (pb <= p) sb = "(" + sb + ")";
    *value = apply(o, a, b);
    *prec = p;
    return sa + " " + o + " " + sb;
  }
};

}  // namespace

TEST_F(Calc, Expressions) {
  SCRsetDefine("TEN", 3, 10);
  // Rules beyond precedence: decimals too large for 32 bits stop at 4294967295, which reads as -1;
  // a leading 0 means octal, so "08" gives 0; defines are found in either case; ';' and "//" end
  // the expression; dividing by zero gives 0 without stopping the script.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"1+2*3", 7}, {"(1+2)*3", 9}, {"2-3-4", -5}, {"-2*3", -6}, {"1<<33", 2}, {"-8>>1", -4}, {"7/-2", -3},
      {"7%-2", 1}, {"!0", 1}, {"3&&0", 0}, {"0x10", 16}, {"010", 8}, {"4294967295", -1}, {"99999999999", -1},
      {"2147483648", INT32_MIN}, {"0x", 0}, {"08", 0}, {"1 == 1 && 2 < 3", 1}, {"5 != 5 || 0", 0},
      {"6 & 3 ^ 1 | 8", 11}, {"~0", -1}, {"- 5", -5}, {"--5", 5}, {"TEN*ten", 100}, {"ten // 7", 10},
      {"((((1))))", 1}, {"1 + 2 ; 9", 3}, {"7/0", 0}, {"7%0", 0}, {"-2147483648/-1", INT32_MIN},
      {"2147483647+1", INT32_MIN}, {"65536*65536", 0}, {"3 >= 3", 1}, {"-3 <= -4", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.value) << c.text;
  EXPECT_EQ(ScrResult & SCR_R_STOP, 0u);
}

TEST_F(Calc, AgreesWithCExpressionTrees) {
  Gen g;
  for (int i = 0; i < 3000; ++i) {
    uint32_t want;
    int prec;
    std::string text = g.make(4, &want, &prec);
    ASSERT_EQ(uint32_t(eval(text.c_str())), want) << text;
  }
}

TEST_F(Calc, ReadersStopAfterOneArgument) {
  const char* text = "5, 6";
  int32_t a = 0, b = 0;
  const char* p = SCRcalc(text, &a);
  EXPECT_STREQ(p, "6");
  SCRcalc(p, &b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);

  // Blanks alone separate arguments, but an operator joins the next one.
  int32_t x = 0;
  EXPECT_STREQ(SCRcalc("1 2", &x), "2");
  EXPECT_EQ(x, 1);
  EXPECT_EQ(eval("1 -2"), -1);

  // The ',' after one term ends only that expression: the next argument is a whole expression.
  ScrArgs args("1, 2 + 3, @[1]*2");
  // Set after args was built, and still seen: an argument is evaluated when calc() reaches it,
  // giving 21 * 2 = 42.
  RegArea[1] = 21;
  EXPECT_EQ(args.calc(), 1);
  EXPECT_EQ(args.calc(), 5);
  EXPECT_EQ(args.calc(), 42);
}

TEST_F(Calc, EmptyArgumentsKeepTheirDefaults) {
  capture();
  ScrArgs args(",, 7,)");
  EXPECT_EQ(args.calc(-1), -1);
  EXPECT_EQ(args.calc(-2), -2);
  EXPECT_EQ(args.calc(-3), 7);
  EXPECT_EQ(args.calc(-4), -4);
  ScrArgs gap("7, , 9");  // one ',' per argument: the gap is an argument of its own
  EXPECT_EQ(gap.calc(-1), 7);
  EXPECT_EQ(gap.calc(-1), -1);
  EXPECT_EQ(gap.calc(-1), 9);
  EXPECT_EQ(eval(""), 12345);
  EXPECT_EQ(eval(") + 1"), 12345);
  std::string err = captured();
  EXPECT_EQ(err.find("Operator Error"), std::string::npos) << err;
}

TEST_F(Calc, GarbageAndOverflowsAreReported) {
  struct Case {
    std::string text;
    const char* report;
    bool stops;
  } cases[] = {
      {"]", "Operator Error", false},
      {"1 + ", "Operator Error", false},
      {std::string(70, '(') + "1", "Calc Operator Stack Overflow", true},
      {"@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[@[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
       "Calc Nesting Overflow", true},
  };
  for (const Case& c : cases) {
    // The stop bit is cleared before each case, or one that stops would make the next seem to stop
    // too.
    ScrResult = 0;
    capture();
    eval(c.text.c_str());
    std::string err = captured();
    EXPECT_NE(err.find(c.report), std::string::npos) << c.text << " -> " << err;
    EXPECT_EQ((ScrResult & SCR_R_STOP) != 0, c.stops) << c.text;
  }
  // 64 values fit; the 65th overflows the value stack.
  std::string many;
  for (int i = 0; i < 65; ++i) many += "1+(";
  ScrResult = 0;
  capture();
  eval(many.c_str());
  EXPECT_NE(captured().find("Stack Overflow"), std::string::npos);
}
