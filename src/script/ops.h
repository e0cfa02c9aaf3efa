#pragma once
// The operators of integer expressions: how they are read and what they compute. Shared by the text
// evaluator and the compiled expressions, so the two cannot disagree.
#include <cstddef>
#include <cstdint>

enum ScrOp : uint8_t {
  SCR_OP_PAREN, SCR_OP_POS, SCR_OP_NEG, SCR_OP_NOT, SCR_OP_LNOT, SCR_OP_MUL, SCR_OP_DIV, SCR_OP_MOD,
  SCR_OP_ADD, SCR_OP_SUB, SCR_OP_SHL, SCR_OP_SHR, SCR_OP_LT, SCR_OP_LE, SCR_OP_GT, SCR_OP_GE, SCR_OP_EQ,
  SCR_OP_NE, SCR_OP_AND, SCR_OP_XOR, SCR_OP_OR, SCR_OP_LAND, SCR_OP_LOR,
};
struct ScrOpEntry {
  ScrOp op;
  uint8_t prec;
  uint8_t arity;  // 0 for '(', 1 unary, 2 binary
};

// The operator at p, if any (two-character operators first); its length goes to len. Where an operand
// is expected (operand), + - ~ ! are unary and '%' starts a system register.
inline bool SCRreadOperator(const char* p, bool operand, ScrOpEntry* e, size_t* len) {
  auto bin = [&](ScrOp op, uint8_t prec, size_t n) {
    *e = {op, prec, 2};
    *len = n;
    return true;
  };
  auto unary = [&](ScrOp op) {
    *e = {op, 15, 1};
    *len = 1;
    return true;
  };
  char c = p[0], d = c ? p[1] : 0;
  switch (c) {
    case '+': return operand ? unary(SCR_OP_POS) : bin(SCR_OP_ADD, 11, 1);
    case '-': return operand ? unary(SCR_OP_NEG) : bin(SCR_OP_SUB, 11, 1);
    case '~': return unary(SCR_OP_NOT);
    case '!': return d == '=' ? bin(SCR_OP_NE, 8, 2) : unary(SCR_OP_LNOT);
    case '*': return bin(SCR_OP_MUL, 12, 1);
    case '/': return d == '/' ? false : bin(SCR_OP_DIV, 12, 1);
    case '%': return operand ? false : bin(SCR_OP_MOD, 12, 1);
    case '<': return d == '<' ? bin(SCR_OP_SHL, 10, 2) : d == '=' ? bin(SCR_OP_LE, 9, 2) : bin(SCR_OP_LT, 9, 1);
    case '>': return d == '>' ? bin(SCR_OP_SHR, 10, 2) : d == '=' ? bin(SCR_OP_GE, 9, 2) : bin(SCR_OP_GT, 9, 1);
    case '=': return d == '=' ? bin(SCR_OP_EQ, 8, 2) : false;
    case '&': return d == '&' ? bin(SCR_OP_LAND, 4, 2) : bin(SCR_OP_AND, 7, 1);
    case '|': return d == '|' ? bin(SCR_OP_LOR, 3, 2) : bin(SCR_OP_OR, 5, 1);
    case '^': return bin(SCR_OP_XOR, 6, 1);
    default: return false;
  }
}

// Signed 32-bit arithmetic that wraps; division and remainder by 0 give 0, the quotient of the most
// negative number by -1 wraps.
inline uint32_t SCRapply2(ScrOp op, uint32_t a, uint32_t b) {
  int32_t sa = int32_t(a), sb = int32_t(b);
  switch (op) {
    case SCR_OP_MUL: return a * b;
    case SCR_OP_DIV:
      if (sb == 0) return 0;
      if (sb == -1) return 0u - a;
      return uint32_t(sa / sb);
    case SCR_OP_MOD:
      if (sb == 0 || sb == -1) return 0;
      return uint32_t(sa % sb);
    case SCR_OP_ADD: return a + b;
    case SCR_OP_SUB: return a - b;
    case SCR_OP_SHL: return a << (b & 31);
    case SCR_OP_SHR: return uint32_t(sa >> (b & 31));
    case SCR_OP_LT: return sa < sb;
    case SCR_OP_LE: return sa <= sb;
    case SCR_OP_GT: return sa > sb;
    case SCR_OP_GE: return sa >= sb;
    case SCR_OP_EQ: return a == b;
    case SCR_OP_NE: return a != b;
    case SCR_OP_AND: return a & b;
    case SCR_OP_XOR: return a ^ b;
    case SCR_OP_OR: return a | b;
    case SCR_OP_LAND: return a && b;
    case SCR_OP_LOR: return a || b;
    default: return 0;
  }
}

inline uint32_t SCRapply1(ScrOp op, uint32_t a) {
  switch (op) {
    case SCR_OP_NEG: return 0u - a;
    case SCR_OP_NOT: return ~a;
    case SCR_OP_LNOT: return a == 0;
    default: return a;
  }
}
