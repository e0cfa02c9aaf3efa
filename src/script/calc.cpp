#include "script/calc.h"

#include <cmath>

#include "script/errors.h"
#include "script/interp.h"
#include "script/text.h"

namespace {

enum Op : uint8_t {
  OP_PAREN, OP_POS, OP_NEG, OP_NOT, OP_LNOT, OP_MUL, OP_DIV, OP_MOD, OP_ADD, OP_SUB, OP_SHL, OP_SHR,
  OP_LT, OP_LE, OP_GT, OP_GE, OP_EQ, OP_NE, OP_AND, OP_XOR, OP_OR, OP_LAND, OP_LOR,
};
struct OpEntry {
  Op op;
  uint8_t prec;
  uint8_t arity;
};
constexpr int kStack = 64;
constexpr int kMaxNesting = 32;  // '@[' and '%Name(' nest expressions
int gDepth = 0;

bool isComment(const char* p) { return p[0] == '/' && p[1] == '/'; }

// The operator at p, if any (two-character operators first); its length goes to len. Where an operand
// is expected, + - ~ ! are unary and '%' starts a system register.
bool readOperator(const char* p, bool operand, OpEntry* e, size_t* len) {
  auto bin = [&](Op op, uint8_t prec, size_t n) {
    *e = {op, prec, 2};
    *len = n;
    return true;
  };
  auto unary = [&](Op op) {
    *e = {op, 15, 1};
    *len = 1;
    return true;
  };
  char c = p[0], d = c ? p[1] : 0;
  switch (c) {
    case '+': return operand ? unary(OP_POS) : bin(OP_ADD, 11, 1);
    case '-': return operand ? unary(OP_NEG) : bin(OP_SUB, 11, 1);
    case '~': return unary(OP_NOT);
    case '!': return d == '=' ? bin(OP_NE, 8, 2) : unary(OP_LNOT);
    case '*': return bin(OP_MUL, 12, 1);
    case '/': return d == '/' ? false : bin(OP_DIV, 12, 1);
    case '%': return operand ? false : bin(OP_MOD, 12, 1);
    case '<': return d == '<' ? bin(OP_SHL, 10, 2) : d == '=' ? bin(OP_LE, 9, 2) : bin(OP_LT, 9, 1);
    case '>': return d == '>' ? bin(OP_SHR, 10, 2) : d == '=' ? bin(OP_GE, 9, 2) : bin(OP_GT, 9, 1);
    case '=': return d == '=' ? bin(OP_EQ, 8, 2) : false;
    case '&': return d == '&' ? bin(OP_LAND, 4, 2) : bin(OP_AND, 7, 1);
    case '|': return d == '|' ? bin(OP_LOR, 3, 2) : bin(OP_OR, 5, 1);
    case '^': return bin(OP_XOR, 6, 1);
    default: return false;
  }
}

uint32_t apply2(Op op, uint32_t a, uint32_t b) {
  int32_t sa = int32_t(a), sb = int32_t(b);
  switch (op) {
    case OP_MUL: return a * b;
    case OP_DIV:
      if (sb == 0) return 0;
      if (sb == -1) return 0u - a;
      return uint32_t(sa / sb);
    case OP_MOD:
      if (sb == 0 || sb == -1) return 0;
      return uint32_t(sa % sb);
    case OP_ADD: return a + b;
    case OP_SUB: return a - b;
    case OP_SHL: return a << (b & 31);
    case OP_SHR: return uint32_t(sa >> (b & 31));
    case OP_LT: return sa < sb;
    case OP_LE: return sa <= sb;
    case OP_GT: return sa > sb;
    case OP_GE: return sa >= sb;
    case OP_EQ: return a == b;
    case OP_NE: return a != b;
    case OP_AND: return a & b;
    case OP_XOR: return a ^ b;
    case OP_OR: return a | b;
    case OP_LAND: return a && b;
    case OP_LOR: return a || b;
    default: return 0;
  }
}

uint32_t apply1(Op op, uint32_t a) {
  switch (op) {
    case OP_NEG: return 0u - a;
    case OP_NOT: return ~a;
    case OP_LNOT: return a == 0;
    default: return a;
  }
}

struct Eval {
  uint32_t val[kStack];
  OpEntry ops[kStack];
  int nv = 0, no = 0;
  bool failed = false;
  bool opErrorShown = false;

  void opError() {
    if (!opErrorShown) SCRreportError("Operator Error\n", nullptr);
    opErrorShown = true;
  }

  void fail(const char* msg) {
    if (!failed) {
      SCRreportError(msg, nullptr);
      ScrResult |= SCR_R_STOP;
    }
    failed = true;
  }
  void pushValue(uint32_t v) {
    if (nv == kStack) return fail("Calc Value Stack Overflow\n");
    val[nv++] = v;
  }
  void pushOp(OpEntry e) {
    if (no == kStack) return fail("Calc Operator Stack Overflow\n");
    ops[no++] = e;
  }
  // Pops and applies the top operator.
  void reduceOne() {
    OpEntry e = ops[--no];
    if (e.arity == 0) return;
    if (nv < e.arity) {
      opError();  // the game closes; the value is not settled
      nv = 0;
      val[nv++] = 0;
      return;
    }
    if (e.arity == 1) {
      val[nv - 1] = apply1(e.op, val[nv - 1]);
    } else {
      val[nv - 2] = apply2(e.op, val[nv - 2], val[nv - 1]);
      --nv;
    }
  }
};

}  // namespace

int32_t SCRdoubleToInt(double v) {
  if (!(v >= -2147483648.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

const char* SCRcalc(const char* text, int32_t* out) {
  if (gDepth >= kMaxNesting) {
    SCRreportError("Calc Nesting Overflow\n", nullptr);
    ScrResult |= SCR_R_STOP;
    return text;
  }
  ++gDepth;
  Eval ev;
  const char* p = SCRskipBlanks(text);
  bool operand = true;  // an operand is expected
  bool anyTerm = false;
  bool termComma = false;
  while (!ev.failed) {
    p = SCRskipBlanks(p);
    OpEntry e;
    size_t len;
    if (*p == '(') {
      ev.pushOp({OP_PAREN, 0, 0});
      ++p;
      operand = true;
    } else if (*p == ')') {
      int i = ev.no - 1;
      while (i >= 0 && ev.ops[i].arity != 0) --i;
      if (i < 0) break;  // not ours: the end of an argument list
      while (ev.ops[ev.no - 1].arity != 0) ev.reduceOne();
      --ev.no;
      ++p;
      operand = false;
    } else if (readOperator(p, operand, &e, &len)) {
      if (e.arity == 2)
        while (ev.no > 0 && ev.ops[ev.no - 1].prec >= e.prec) ev.reduceOne();
      ev.pushOp(e);
      p += len;
      operand = true;
    } else if (operand && *p && !SCRisSpace(*p) && *p != ';' && *p != ',' && !isComment(p) &&
               (SCRisIdent(*p) || *p == '@' || *p == '%')) {
      int32_t v = 0;
      bool comma;  // decided by this term alone: a nested argument list has its own ','
      p = SCRreadTermComma(p, &v, &comma);
      ev.pushValue(uint32_t(v));
      anyTerm = true;
      operand = false;
      if (comma) {
        termComma = true;
        break;
      }
    } else {
      if (operand && !anyTerm && *p && !SCRisSpace(*p) && *p != ';' && *p != ',' && *p != ')' && !isComment(p))
        ev.opError();
      break;
    }
  }
  while (ev.no > 0 && !ev.failed) ev.reduceOne();
  p = SCRskipBlanks(p);
  if (!termComma && *p == ',') {  // at most one ',' per argument
    p = SCRskipBlanks(p + 1);
    ScrMoreArgs = 1;
  }
  if (anyTerm && ev.nv > 0 && out && !ev.failed) *out = int32_t(ev.val[ev.nv - 1]);
  --gDepth;
  return p;
}
