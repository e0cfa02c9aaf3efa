// Terms: numbers, variables, named constants and system registers; the '@' and '$' statements and
// the text readers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/fix.h"
#include "script/cache.h"
#include "script/calc.h"
#include "script/errors.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

namespace {

// ScrMoreArgs is only set here and not cleared, so it tells whether a comma has been passed since
// it was last zeroed.
const char* skipComma(const char* p) {
  p = SCRskipBlanks(p);
  if (*p == ',') {
    ScrMoreArgs = 1;
    p = SCRskipBlanks(p + 1);
  }
  return p;
}

int digitValue(char c) {
  if (SCRisDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base in use, so a character that is no digit ends the loop in SCRreadNumber.
  return 99;
}

// A variable's place: register or local, by index.
struct VarRef {
  bool local = false;
  int32_t index = 0;
  // The form that was read: 1 for a name, 2 for [expression], 3 for name[expression], 4 for a
  // local.
  int kind = 0;
};

// '@' forms (or '$' forms, without locals); text at the sigil.
const char* readVarRef(const char* text, VarRef* ref, bool allowLocal) {
  const char* p = text + 1;
  // A second '@' selects a local, whose index is a decimal number, a bracketed expression or a
  // named constant. For '$' statements allowLocal is false and this branch is skipped.
  if (allowLocal && *p == '@') {
    ++p;
    ref->local = true;
    ref->kind = 4;
    if (SCRisDigit(*p)) {
      uint32_t n = 0;
      while (SCRisDigit(*p)) n = n * 10 + uint32_t(*p++ - '0');
      ref->index = int32_t(n);
    } else if (*p == '[') {
      p = SCRcalc(p + 1, &ref->index);
      if (*p == ']') ++p;
    } else {
      p = SCRdefnum(p, &ref->index);
    }
    return SCRskipBlanks(p);
  }
  if (*p == '[') {
    ref->kind = 2;
    p = SCRcalc(p + 1, &ref->index);
    if (*p == ']') ++p;
    return SCRskipBlanks(p);
  }
  ref->kind = 1;
  // The name is a constant whose value is the register index; there is no separate table of
  // variables here.
  p = SCRdefnum(p, &ref->index);
  if (*p == '[') {
    int32_t e = 0;
    p = SCRcalc(p + 1, &e);
    if (*p == ']') ++p;
    // The bracket is an offset from the named index: a constant of 100 with [5] refers to register
    // 105. The unsigned sum wraps instead of overflowing.
    ref->index = int32_t(uint32_t(ref->index) + uint32_t(e));
    ref->kind = 3;
  }
  return SCRskipBlanks(p);
}

int32_t readRef(const VarRef& r) { return r.local ? SCRgetLocal(r.index) : SCRgetReg(r.index); }
void writeRef(const VarRef& r, int32_t v) { r.local ? SCRsetLocal(r.index, v) : SCRsetReg(r.index, v); }

// System registers, in lookup order.
enum SysReg {
  SR_MOUSEY, SR_MOUSEX, SR_MOUSEBL, SR_MOUSEBR, SR_RANDOM, SR_RANDOM2, SR_AINBOX, SR_FILEFLAG, SR_PADALL,
  SR_BITMASK, SR_SINMUL, SR_COSMUL, SR_ANG, SR_DIST, SR_SQRT, SR_BITSHL, SR_BITSHR,
};
struct SysRegDef {
  const char* name;
  int args;
};
// A row's position is its SysReg value, because SCRsysreg passes the found index to sysValue. The
// table and the enum must therefore keep the same order. args is how many expressions are read
// between the parentheses.
constexpr SysRegDef kSysRegs[] = {
    {"MouseY", 0}, {"MouseX", 0}, {"MouseBL", 0}, {"MouseBR", 0}, {"Random", 1}, {"Random2", 1},
    {"AINBOX", 4}, {"FileFlag", 0}, {"PADALL", 0}, {"BitMask", 2}, {"SinMul", 2}, {"CosMul", 2},
    {"Ang", 2},    {"Dist", 2},     {"Sqrt", 1},    {"BitSHL", 2},  {"BitSHR", 2},
};

int32_t mouseX() { return ScrHook.mouseX ? ScrHook.mouseX() : 0; }
int32_t mouseY() { return ScrHook.mouseY ? ScrHook.mouseY() : 0; }
uint32_t padAll() { return ScrHook.padAll ? ScrHook.padAll() : 0; }

// f is a fraction in 65536ths: 100 times 32768 gives 3276800, divided down to 50. The product
// keeps only its low 32 bits, and the signed division rounds toward zero.
int32_t mulFix(int32_t v, int32_t f) { return int32_t(uint32_t(v) * uint32_t(f)) / 65536; }

int32_t sysValue(int id, const int32_t* a) {
  constexpr double kPi = 3.14159265358979323846;
  switch (id) {
    case SR_MOUSEY: return mouseY();
    case SR_MOUSEX: return mouseX();
    // The result is the bit itself, 16 or 0, not 1 or 0; the right button likewise gives 32 or 0.
    case SR_MOUSEBL: return int32_t(padAll() & 16);
    case SR_MOUSEBR: return int32_t(padAll() & 32);
    case SR_RANDOM: return int32_t(FIXrandom(uint32_t(a[0])));
    case SR_RANDOM2: return int32_t(FIXrandom2(uint32_t(a[0])));
    case SR_AINBOX: {
      // The 64-bit values keep position plus size from overflowing. The far edges are excluded: x
      // 10 with width 20 covers 10 to 29.
      int64_t mx = mouseX(), my = mouseY();
      return a[0] <= mx && mx < int64_t(a[0]) + a[2] && a[1] <= my && my < int64_t(a[1]) + a[3];
    }
    case SR_FILEFLAG: return 0;
    case SR_PADALL: return int32_t(padAll());
    // Clears in the first value the bits set in the second: 15 and 5 give 10.
    case SR_BITMASK: return a[0] & ~a[1];
    case SR_SINMUL: return mulFix(a[1], FIXsin(a[0]));
    case SR_COSMUL: return mulFix(a[1], FIXcos(a[0]));
    // A full turn is 65536 units, with x first and y second. For 0, 1 the result is 16384; for 0,
    // -1 it is -16384, which the mask turns into 49152.
    case SR_ANG: return SCRdoubleToInt(std::atan2(double(a[1]), double(a[0])) * 32768.0 / kPi) & 0xFFFF;
    case SR_DIST: return SCRdoubleToInt(std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1]));
    case SR_SQRT: return SCRdoubleToInt(std::sqrt(double(a[0])));
    // The count is taken modulo 32, since a shift by 32 or more is undefined in C++.
    case SR_BITSHL: return int32_t(uint32_t(a[0]) << (a[1] & 31));
    // The shift is unsigned, so zeros enter from the left for negative values too.
    case SR_BITSHR: return int32_t(uint32_t(a[0]) >> (a[1] & 31));
    default: return 0;
  }
}

}  // namespace

const char* SCRreadNumber(const char* text, int32_t* out) {
  const char* p = text;
  uint32_t base = 10;
  // "0x" is a prefix only when a hexadecimal digit follows; otherwise the 0 is read alone and
  // reading stops at the 'x'. Another leading 0 means octal: "010" is 8, and "09" gives 0 and
  // stops at the 9.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  uint64_t v = 0;
  for (; digitValue(*p) < int(base); ++p) {
    v = v * base + uint64_t(digitValue(*p));
    if (v > 0xFFFFFFFFu) v = 0x100000000u;  // saturates: kept below as all ones
  }
  if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
  // Values from 0x80000000 up come out negative: 0xFFFFFFFF, like anything larger, becomes -1.
  if (out) *out = int32_t(uint32_t(v));
  return SCRskipBlanks(p);
}

const char* SCRreadVar(const char* text, int32_t* out, int* kind) {
  VarRef r;
  const char* p = readVarRef(text, &r, true);
  if (out) *out = readRef(r);
  if (kind) *kind = r.kind;
  return p;
}

// Looks the identifier up among the constants of the current slot. An unknown name shows an error,
// sets the stop bit in ScrResult and yields 0, but the position still moves past the name so that
// the calling reader can finish.
const char* SCRdefnum(const char* text, int32_t* out) {
  size_t n = SCRidentLen(text);
  int32_t v = 0;
  if (!SCRlookupConst(ScrCurSlot, text, n, &v)) {
    char msg[320];
    std::snprintf(msg, sizeof msg, "Defnum not found : ");
    size_t m = std::strlen(msg);
    SCRcopyText(msg + m, sizeof msg - m, text, std::strlen(text));
    SCRerrorBox(msg);
    ScrResult |= SCR_R_STOP;
    v = 0;
  }
  if (out) *out = v;
  return SCRskipBlanks(text + n);
}

const char* SCRsysreg(const char* text, int32_t* out) {
  size_t n = SCRidentLen(text);
  const char* p = text + n;
  int id = -1;
  for (int i = 0; i < int(sizeof kSysRegs / sizeof kSysRegs[0]); ++i)
    if (SCRmatchIdent(text, kSysRegs[i].name)) {
      id = i;
      break;
    }
  if (id < 0) {
    SCRerrorBox("Sysreg not found");
    ScrResult |= SCR_R_STOP;
    if (out) *out = 0;
    return SCRskipBlanks(p);
  }
  // Starts at zero so that sysValue gets defined values even when the text ends before all
  // arguments are read.
  int32_t a[4] = {0, 0, 0, 0};
  if (kSysRegs[id].args > 0) {
    while (*p && *p != '(') p += SCRcharLen(p);
    if (*p) ++p;
    // Each call starts where the one before it stopped; whatever is left up to the ')' is then
    // skipped.
    for (int i = 0; i < kSysRegs[id].args; ++i) p = SCRcalc(p, &a[i]);
    while (*p && *p != ')') p += SCRcharLen(p);
    if (*p) ++p;
  }
  if (out) *out = sysValue(id, a);
  return SCRskipBlanks(p);
}

// The first character after an optional minus picks the reader: a digit a number, '@' a variable,
// '%' a system register, anything else a named constant. comma is noted before skipComma steps
// over it, so a caller can tell a finished argument from a term that an operator may follow.
const char* SCRreadTermComma(const char* text, int32_t* out, bool* comma) {
  const char* p = SCRskipBlanks(text);
  bool neg = false;
  if (*p == '-') {
    neg = true;
    p = SCRskipBlanks(p + 1);
  }
  int32_t v = 0;
  if (SCRisDigit(*p))
    p = SCRreadNumber(p, &v);
  else if (*p == '@')
    p = SCRreadVar(p, &v, nullptr);
  else if (*p == '%')
    p = SCRsysreg(p + 1, &v);
  else
    p = SCRdefnum(p, &v);
  // Negating as unsigned keeps the lowest 32-bit value defined; it stays itself.
  if (neg) v = int32_t(0u - uint32_t(v));
  if (out) *out = v;
  p = SCRskipBlanks(p);
  *comma = *p == ',';
  return skipComma(p);
}

const char* SCRreadTerm(const char* text, int32_t* out) {
  bool comma;
  return SCRreadTermComma(text, out, &comma);
}

// Takes either a quoted text, which ends at the closing quote or the line's end, or an expression
// giving the register where the text begins.
const char* SCRreadStr(const char* text, char* buf, size_t cap) {
  const char* p = SCRskipBlanks(text);
  if (*p == '"') {
    const char* s = ++p;
    while (*p && *p != '"' && !SCRisBreak(*p)) p += SCRcharLen(p);
    SCRcopyText(buf, cap, s, size_t(p - s));
    if (*p == '"') ++p;
    return skipComma(p);
  }
  int32_t reg = -1;
  p = SCRcalc(p, &reg);
  SCRcopyRegText(reg, buf, cap);
  return p;
}

// Unlike SCRreadStr, text without quotes is taken literally as a word and never evaluated. The
// word may be empty, in which case only blanks and a comma are passed.
const char* SCRreadWord(const char* text, char* buf, size_t cap) {
  const char* p = SCRskipBlanks(text);
  const char* s;
  if (*p == '"') {
    s = ++p;
    while (*p && *p != '"' && !SCRisBreak(*p)) p += SCRcharLen(p);
    SCRcopyText(buf, cap, s, size_t(p - s));
    if (*p == '"') ++p;
  } else {
    s = p;
    while (SCRisIdent(*p) || *p == ':' || *p == '.' || *p == '\\') ++p;
    SCRcopyText(buf, cap, s, size_t(p - s));
  }
  return skipComma(p);
}

const char* SCRassign(const char* text) {
  VarRef r;
  const char* p = readVarRef(text, &r, true);
  while (*p && *p != '=') p += SCRcharLen(p);
  if (!*p) return p;  // no '=': nothing is stored
  // v starts as the current value, so nothing is written when SCRcalc leaves it alone or arrives
  // at the same number.
  int32_t v = readRef(r);
  int32_t before = v;
  p = SCRcalc(SCRskipBlanks(p + 1), &v);
  if (v != before) writeRef(r, v);
  p = SCRskipBlanks(p);
  return *p == ';' ? p + 1 : p;
}

const char* SCRassignStr(const char* text) {
  VarRef r;
  const char* p = readVarRef(text, &r, false);
  while (*p && *p != '"') p += SCRcharLen(p);
  if (!*p) return p;
  ++p;
  int32_t reg = r.index;
  // Pairs of bytes, one per register, until a pair that starts with the closing quote.
  while (p[0] && p[0] != '"') {
    unsigned char b0 = static_cast<unsigned char>(p[0]), b1 = static_cast<unsigned char>(p[1]);
    // The first byte goes into the low half: "AB" is stored as 65 + 256 * 66 = 16961.
    SCRsetReg(reg, int32_t(b0 + 256u * b1));
    reg = int32_t(uint32_t(reg) + 1);
    p += b1 ? 2 : 1;
  }
  // A zero register ends the text, so "AB" written from register 10 occupies 10 and 11.
  SCRsetReg(reg, 0);
  return *p ? p + 1 : p;
}

// text stands at the sigil, which is skipped; an empty text leaves the register number at -1.
size_t SCRgetRegStr(const char* text, char* buf, size_t cap) {
  int32_t reg = -1;
  if (*text) SCRcalc(text + 1, &reg);
  return SCRcopyRegText(reg, buf, cap);
}
