// The expression compiler follows SCRcalc and the term readers step by step; where they would report
// an error, read a system register or overflow a stack, the compile gives up and the text is read.
#include "script/expr.h"

#include "script/cache.h"
#include "script/calc.h"
#include "script/interp.h"
#include "script/ops.h"
#include "script/regs.h"
#include "script/text.h"

namespace {

constexpr int kStack = 64;       // the evaluator's value and operator stacks
constexpr int kMaxDepth = 16;    // nested expressions; the evaluator allows 32
constexpr int kRunStack = 256;   // values of all nested expressions at once

bool isComment(const char* p) { return p[0] == '/' && p[1] == '/'; }

// State of one compile, shared by its nested expressions. Once ok is false the loops stop, and the
// code gathered so far must not be run.
struct Compiler {
  std::vector<ScrCode>* code;
  ScrCompileInfo* info;
  bool ok = true;
  int depth = 0;

  // Appends a step or folds it into the constants before it. A constant as the last step is also
  // the top value, so "2+3" becomes the single constant 5, and "@[5]+3" becomes SCR_C_REGK 5
  // followed by SCR_C_BINARY_K with 3.
  void emit(uint8_t op, int32_t v = 0) {
    size_t n = code->size();
    ScrCode* last = n ? &code->back() : nullptr;
    bool lastConst = last && last->op == SCR_C_CONST;
    if ((op == SCR_C_REG || op == SCR_C_LOCAL) && lastConst) {  // at a constant index: one step
      last->op = op == SCR_C_REG ? SCR_C_REGK : SCR_C_LOCALK;
    } else if (op == SCR_C_UNARY && lastConst) {
      last->v = int32_t(SCRapply1(ScrOp(v), uint32_t(last->v)));
    } else if (op == SCR_C_BINARY && lastConst && n > 1 && (*code)[n - 2].op == SCR_C_CONST) {
      ScrCode& a = (*code)[n - 2];
      a.v = int32_t(SCRapply2(ScrOp(v), uint32_t(a.v), uint32_t(last->v)));
      code->pop_back();
    } else if (op == SCR_C_BINARY && lastConst) {  // a constant right operand rides along
      *last = {SCR_C_BINARY_K, uint8_t(v), last->v};
    } else {
      code->push_back(op == SCR_C_UNARY || op == SCR_C_BINARY ? ScrCode{op, uint8_t(v), 0} : ScrCode{op, 0, v});
    }
  }

  const char* skipComma(const char* p) {
    p = SCRskipBlanks(p);
    if (*p == ',') {
      info->more = true;
      p = SCRskipBlanks(p + 1);
    }
    return p;
  }

  // SCRdefnum: a constant must be found, or the text reports it.
  const char* defnum(const char* p) {
    size_t n = SCRidentLen(p);
    int32_t v = 0;
    if (!SCRlookupConst(ScrCurSlot, p, n, &v)) ok = false;
    info->consts = true;
    emit(SCR_C_CONST, v);
    return SCRskipBlanks(p + n);
  }

  // An inner expression whose reader presets 0.
  const char* inner(const char* p) {
    bool any;
    p = calc(p, &any);
    // The index step that follows needs a value to work on, even when the bracket held no term.
    if (!any) emit(SCR_C_CONST, 0);
    return p;
  }
  const char* bracket(const char* p) {
    p = inner(p);
    return *p == ']' ? p + 1 : p;
  }

  // The index of a variable (readVarRef); local tells where it lives.
  const char* varIndex(const char* text, bool* local) {
    // Leaves one value, the index, on every path. A register may be a constant with a bracket
    // added: with NAME defined as 100, "@NAME[2]" gives 100 + 2, folded to 102. Behind "@@" a
    // digit run, a bracket or a constant is the whole index.
    const char* p = text + 1;
    *local = *p == '@';
    if (*local) {
      ++p;
      if (SCRisDigit(*p)) {
        uint32_t n = 0;
        while (SCRisDigit(*p)) n = n * 10 + uint32_t(*p++ - '0');
        emit(SCR_C_CONST, int32_t(n));
      } else if (*p == '[') {
        p = bracket(p + 1);
      } else {
        p = defnum(p);
      }
      return SCRskipBlanks(p);
    }
    if (*p == '[') return SCRskipBlanks(bracket(p + 1));
    p = defnum(p);
    if (*p == '[') {
      p = bracket(p + 1);
      emit(SCR_C_BINARY, SCR_OP_ADD);
    }
    return SCRskipBlanks(p);
  }

  // SCRreadTermComma.
  const char* term(const char* text, bool* comma) {
    *comma = false;
    const char* p = SCRskipBlanks(text);
    bool neg = *p == '-';
    if (neg) p = SCRskipBlanks(p + 1);
    if (SCRisDigit(*p)) {
      int32_t v;
      p = SCRreadNumber(p, &v);
      emit(SCR_C_CONST, v);
    } else if (*p == '@') {
      bool local;
      p = varIndex(p, &local);
      emit(local ? SCR_C_LOCAL : SCR_C_REG);
    } else if (*p == '%') {
      ok = false;  // system registers may have effects of their own
      return p;
    } else {
      p = defnum(p);
    }
    if (neg) emit(SCR_C_UNARY, SCR_OP_NEG);
    p = SCRskipBlanks(p);
    *comma = *p == ',';
    return skipComma(p);
  }

  // SCRcalc: the same parse, emitting each reduction where the evaluator would apply it.
  const char* calc(const char* text, bool* any) {
    *any = false;
    if (++depth > kMaxDepth) {
      ok = false;
      return text;
    }
    // Only operators are stacked here. The values exist as emitted code, and nv counts how many
    // this level holds.
    ScrOpEntry ops[kStack];
    int no = 0, nv = 0;
    auto reduce = [&] {
      ScrOpEntry e = ops[--no];
      // An unclosed '(' gets here at the end of the expression and is dropped without code, so
      // "(2+3" gives 5.
      if (e.arity == 0) return;
      if (nv < e.arity) {
        ok = false;  // "Operator Error"
        return;
      }
      emit(e.arity == 1 ? SCR_C_UNARY : SCR_C_BINARY, e.op);
      nv -= e.arity - 1;
    };
    const char* p = SCRskipBlanks(text);
    bool operand = true, anyTerm = false, termComma = false;
    while (ok) {
      p = SCRskipBlanks(p);
      ScrOpEntry e;
      size_t len;
      if (*p == '(') {
        if (no == kStack) ok = false;
        else ops[no++] = {SCR_OP_PAREN, 0, 0};
        ++p;
        operand = true;
      } else if (*p == ')') {
        int i = no - 1;
        while (i >= 0 && ops[i].arity != 0) --i;
        // A ')' without its '(' ends the expression and stays unread.
        if (i < 0) break;
        while (ok && ops[no - 1].arity != 0) reduce();
        --no;
        ++p;
        operand = false;
      } else if (SCRreadOperator(p, operand, &e, &len)) {
        // Operators to the left of the same or higher precedence are emitted first, so "8-3-2"
        // becomes 5-2 = 3. A unary operator reduces nothing, as its operand is still to come.
        if (e.arity == 2)
          while (ok && no > 0 && ops[no - 1].prec >= e.prec) reduce();
        if (no == kStack) ok = false;
        else ops[no++] = e;
        p += len;
        operand = true;
      } else if (operand && *p && !SCRisSpace(*p) && *p != ';' && *p != ',' && !isComment(p) &&
                 (SCRisIdent(*p) || *p == '@' || *p == '%')) {
        bool comma;
        p = term(p, &comma);
        if (nv == kStack) ok = false;
        ++nv;
        anyTerm = true;
        operand = false;
        // The term has passed the comma already. termComma keeps the check after the loop from
        // taking another, so "1,,2" leaves the second comma unread.
        if (comma) {
          termComma = true;
          break;
        }
      } else {
        if (operand && !anyTerm && *p && !SCRisSpace(*p) && *p != ';' && *p != ',' && *p != ')' && !isComment(p))
          ok = false;  // "Operator Error"
        break;
      }
    }
    while (ok && no > 0) reduce();
    p = SCRskipBlanks(p);
    // Catches a comma after a ')', as in "(1),2", which no term has seen.
    if (!termComma && *p == ',') {
      p = SCRskipBlanks(p + 1);
      info->more = true;
    }
    // A '(' may follow a value without an operator: "2(3)" leaves both 2 and 3, and the last one
    // counts, so the values below it are dropped.
    if (anyTerm && nv > 1) emit(SCR_C_KEEP_TOP, nv - 1);
    *any = anyTerm;
    --depth;
    return p;
  }
};

// The most values the code holds at once must fit the run stack.
bool fits(const std::vector<ScrCode>& code) {
  // A level may hold 64 values and 16 levels may nest, up to 1024 against the 256 of the run
  // stack, and SCRevalCode does not check. Steps not named here replace the top value in place.
  int h = 0;
  for (const ScrCode& c : code) {
    if (c.op == SCR_C_CONST || c.op == SCR_C_REGK || c.op == SCR_C_LOCALK) ++h;
    if (c.op == SCR_C_BINARY) --h;
    if (c.op == SCR_C_KEEP_TOP) h -= c.v;
    if (h > kRunStack) return false;
  }
  return true;
}

// Gives a compiled expression its shape.
void shape(ScrExpr* e) {
  // Works on the folded code, so "@[5]+3" becomes SCR_SHAPE_REG_ADD with a = 5 and b = 3. Locals
  // and longer code keep SCR_SHAPE_CODE.
  const std::vector<ScrCode>& c = e->code;
  e->shape = SCR_SHAPE_CODE;
  if (c.size() == 1 && (c[0].op == SCR_C_CONST || c[0].op == SCR_C_REGK)) {
    e->shape = c[0].op == SCR_C_CONST ? SCR_SHAPE_CONST : SCR_SHAPE_REG;
    e->a = c[0].v;
  } else if (c.size() == 2 && c[0].op == SCR_C_REGK && c[1].op == SCR_C_BINARY_K) {
    e->shape = c[1].sub == SCR_OP_ADD ? SCR_SHAPE_REG_ADD : SCR_SHAPE_REG_OP;
    e->op = c[1].sub;
    e->a = c[0].v;
    e->b = c[1].v;
  }
}

}  // namespace

// On null, out may be half built and must not be run. A text without a term succeeds with any
// false and empty code, which must not reach SCRevalCode. The flags in info are set here but not
// cleared, so the caller starts with a fresh one.
const char* SCRcompileCalc(const char* text, ScrExpr* out, ScrCompileInfo* info) {
  out->code.clear();
  Compiler c{&out->code, info};
  const char* p = c.calc(text, &out->any);
  shape(out);
  return c.ok && fits(out->code) ? p : nullptr;
}

// text must point at the '@', which is skipped unread. Target and value compile into separate
// code, each with its own depth count.
const char* SCRcompileAssign(const char* text, ScrAssign* out, ScrCompileInfo* info) {
  *out = ScrAssign{};
  out->index.any = true;
  Compiler c{&out->index.code, info};
  const char* p = c.varIndex(text, &out->local);
  shape(&out->index);
  while (*p && *p != '=') p += SCRcharLen(p);
  // Whatever stands between the target and the '=' is passed over; without an '=' p ends at the
  // terminator.
  out->store = *p != 0;
  if (out->store) {
    Compiler v{&out->value.code, info};
    p = v.calc(SCRskipBlanks(p + 1), &out->value.any);
    shape(&out->value);
    c.ok = c.ok && v.ok && fits(out->value.code);
  }
  return c.ok && fits(out->index.code) ? p : nullptr;
}

// Needs code that passed fits and leaves a value. Registers and locals are read when their step
// runs.
int32_t SCRevalCode(const std::vector<ScrCode>& code) {
  uint32_t st[kRunStack];
  int sp = 0;
  for (const ScrCode& c : code) {
    switch (c.op) {
      case SCR_C_CONST: st[sp++] = uint32_t(c.v); break;
      case SCR_C_REG: st[sp - 1] = uint32_t(SCRgetReg(int32_t(st[sp - 1]))); break;
      case SCR_C_REGK: st[sp++] = uint32_t(SCRgetReg(c.v)); break;
      case SCR_C_LOCAL: st[sp - 1] = uint32_t(SCRgetLocal(int32_t(st[sp - 1]))); break;
      case SCR_C_LOCALK: st[sp++] = uint32_t(SCRgetLocal(c.v)); break;
      case SCR_C_UNARY: st[sp - 1] = SCRapply1(ScrOp(c.sub), st[sp - 1]); break;
      case SCR_C_BINARY:
        --sp;
        st[sp - 1] = SCRapply2(ScrOp(c.sub), st[sp - 1], st[sp]);
        break;
      case SCR_C_BINARY_K: st[sp - 1] = SCRapply2(ScrOp(c.sub), st[sp - 1], uint32_t(c.v)); break;
      case SCR_C_KEEP_TOP:
        // With 2 and 3 on the stack and c.v = 1, the 3 moves to slot 0 and sp falls to 1.
        st[sp - 1 - c.v] = st[sp - 1];
        sp -= c.v;
        break;
    }
  }
  return int32_t(st[sp - 1]);
}
