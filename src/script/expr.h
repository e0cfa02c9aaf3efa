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

// An expression whose code pushes its value; none when the text held no term (the reader's default
// then stays).
struct ScrExpr {
  std::vector<ScrCode> code;
  bool any = false;
};

// A variable statement '@...=...': the target's index and the value.
struct ScrAssign {
  std::vector<ScrCode> index;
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
// The same, with the commonest shapes (a number, a register, a register and a constant) inline.
inline int32_t SCRevalExpr(const std::vector<ScrCode>& code) {
  const ScrCode& c = code[0];
  if (code.size() == 1) {
    if (c.op == SCR_C_CONST) return c.v;
    if (c.op == SCR_C_REGK) return SCRgetReg(c.v);
  } else if (code.size() == 2 && c.op == SCR_C_REGK && code[1].op == SCR_C_BINARY_K) {
    return int32_t(SCRapply2(ScrOp(code[1].sub), uint32_t(SCRgetReg(c.v)), uint32_t(code[1].v)));
  }
  return SCRevalCode(code);
}
void SCRrunAssign(const ScrAssign& a);
