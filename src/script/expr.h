#pragma once
// Compiled expressions: what SCRcalc would compute from a text, as postfix code over the registers and
// the task-local variables. A compile succeeds only where running the code gives exactly what reading
// the text gives (value, position, ScrMoreArgs, no report); anything else is left to the text.
#include <cstdint>
#include <vector>

#include "script/ops.h"
#include "script/regs.h"

enum ScrCodeOp : uint8_t {
  SCR_C_CONST, SCR_C_REG, SCR_C_REGK, SCR_C_LOCAL, SCR_C_LOCALK, SCR_C_UNARY, SCR_C_BINARY, SCR_C_BINARY_K,
  SCR_C_KEEP_TOP,
};
struct ScrCode {
  uint8_t op;
  uint8_t sub;  // the operator of unary and binary steps
  int32_t v;
};

// The commonest expressions, run without the code: a number, a register, a register and a number.
enum : uint8_t { SCR_SHAPE_CODE, SCR_SHAPE_CONST, SCR_SHAPE_REG, SCR_SHAPE_REG_ADD, SCR_SHAPE_REG_OP };

// An expression whose code pushes its value; none when the text held no term (the reader's default
// then stays).
struct ScrExpr {
  std::vector<ScrCode> code;
  bool any = false;
  uint8_t shape = SCR_SHAPE_CODE;
  uint8_t op = 0;
  int32_t a = 0, b = 0;
};

// A variable statement '@...=...': the target's index and the value.
struct ScrAssign {
  ScrExpr index;
  bool local = false;
  bool store = false;  // an '=' follows the target (without one nothing is stored)
  ScrExpr value;
};

// What a compile met besides code.
struct ScrCompileInfo {
  bool more = false;    // a ',' was skipped: running it sets ScrMoreArgs
  bool consts = false;  // a named constant was resolved: it holds for ScrCurSlot's load and the defines
};

// Each returns the position at which the text reader would stop, or null when the text cannot be
// compiled exactly. Named constants are resolved now, from ScrCurSlot and the defines.
const char* SCRcompileCalc(const char* text, ScrExpr* out, ScrCompileInfo* info);
const char* SCRcompileAssign(const char* text, ScrAssign* out, ScrCompileInfo* info);

// Runs code that pushes one value.
int32_t SCRevalCode(const std::vector<ScrCode>& code);
// The value of an expression that has one.
[[gnu::always_inline]] inline int32_t SCRevalExpr(const ScrExpr& e) {
  switch (e.shape) {
    case SCR_SHAPE_CONST: return e.a;
    case SCR_SHAPE_REG: return SCRgetReg(e.a);
    case SCR_SHAPE_REG_ADD: return int32_t(uint32_t(SCRgetReg(e.a)) + uint32_t(e.b));
    case SCR_SHAPE_REG_OP: return int32_t(SCRapply2(ScrOp(e.op), uint32_t(SCRgetReg(e.a)), uint32_t(e.b)));
    default: return SCRevalCode(e.code);
  }
}
[[gnu::always_inline]] inline void SCRrunAssign(const ScrAssign& a) {
  if (!a.store) return;
  int32_t index = SCRevalExpr(a.index);
  int32_t before = a.local ? SCRgetLocal(index) : SCRgetReg(index);
  int32_t v = a.value.any ? SCRevalExpr(a.value) : before;
  if (v == before) return;
  a.local ? SCRsetLocal(index, v) : SCRsetReg(index, v);
}
