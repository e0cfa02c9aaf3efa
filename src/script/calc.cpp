/*
 * Evaluates an integer expression straight from script text with a value stack and an operator
 * stack. SCRcalc alternates between expecting an operand and an operator, reduces pending
 * operators when one of equal or lower precedence arrives, and settles the rest at the end. It
 * returns the position after the argument and its ',', with ScrMoreArgs set when it took that ','
 * itself. Terms may nest further calls, which share gDepth.
 */
#include "script/calc.h"

#include <cmath>

#include "script/errors.h"
#include "script/interp.h"
#include "script/ops.h"
#include "script/text.h"

namespace {

constexpr int kStack = 64;
constexpr int kMaxNesting = 32;  // '@[' and '%Name(' nest expressions
int gDepth = 0;

bool isComment(const char* p) { return p[0] == '/' && p[1] == '/'; }

struct Eval {
  uint32_t val[kStack];
  ScrOpEntry ops[kStack];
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
  void pushOp(ScrOpEntry e) {
    if (no == kStack) return fail("Calc Operator Stack Overflow\n");
    ops[no++] = e;
  }
  // Pops and applies the top operator.
  void reduceOne() {
    ScrOpEntry e = ops[--no];
    // A '(' still open at the end of the expression is dropped without effect.
    if (e.arity == 0) return;
    if (nv < e.arity) {
      opError();  // the game closes; the value is not settled
      nv = 0;
      val[nv++] = 0;
      return;
    }
    if (e.arity == 1) {
      val[nv - 1] = SCRapply1(e.op, val[nv - 1]);
    } else {
      val[nv - 2] = SCRapply2(e.op, val[nv - 2], val[nv - 1]);
      --nv;
    }
  }
};

}  // namespace

int32_t SCRdoubleToInt(double v) {
  // The range test is negated so that NaN fails it too; converting a value outside int32 would be
  // undefined.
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
    ScrOpEntry e;
    size_t len;
    if (*p == '(') {
      ev.pushOp({SCR_OP_PAREN, 0, 0});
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
    } else if (SCRreadOperator(p, operand, &e, &len)) {
      // Reducing on equal precedence groups operators from the left: in x op y op z the first pair
      // is settled before the second op is pushed. A prefix operator reduces nothing, as its
      // operand is still to come.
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
      // Reported here only before the first term; after one, an unreadable character just ends the
      // expression.
      if (operand && !anyTerm && *p && !SCRisSpace(*p) && *p != ';' && *p != ',' && *p != ')' && !isComment(p))
        ev.opError();
      break;
    }
  }
  while (ev.no > 0 && !ev.failed) ev.reduceOne();
  p = SCRskipBlanks(p);
  // A term that already took its ',' ended the argument, so a second ',' is left for the next one.
  if (!termComma && *p == ',') {  // at most one ',' per argument
    p = SCRskipBlanks(p + 1);
    ScrMoreArgs = 1;
  }
  // Without a term, or after a failure, *out keeps what the caller put there, which is how
  // defaults survive.
  if (anyTerm && ev.nv > 0 && out && !ev.failed) *out = int32_t(ev.val[ev.nv - 1]);
  --gDepth;
  return p;
}
