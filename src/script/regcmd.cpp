// Register commands: packed texts, formatted numbers, data files, copies, fills and arithmetic.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "script/calc.h"
#include "script/command.h"
#include "script/errors.h"
#include "script/handlers.h"
#include "script/hooks.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

namespace {

// Bounds the printf result, each width and precision in it, and the field width of formatNumber.
constexpr size_t kPrintfCap = 1024;

// Digits of v in base (2..36), unsigned.
std::string digits(uint32_t v, uint32_t base) {
  // The do loop runs at least once, so 0 gives "0" and not an empty text.
  std::string s;
  do {
    uint32_t d = v % base;
    s.insert(s.begin(), char(d < 10 ? '0' + d : 'a' + d - 10));
    v /= base;
  } while (v);
  return s;
}

// The sign of width picks the padding: positive pads with spaces, negative with zeros, 0 leaves
// the digits as they are. Only base 10 with isSigned and a width of 0 or more shows a minus. Width
// -4 turns 42 into "0042", and width 3 turns 12345 into "345". A base outside 2..36 gives the
// empty text.
std::string formatNumber(int32_t width, int32_t base, int32_t isSigned, int32_t value) {
  if (base < 2 || base > 36) return {};
  std::string s;
  if (width >= 0 && isSigned && base == 10)
    s = value < 0 ? "-" + digits(0u - uint32_t(value), 10) : digits(uint32_t(value), 10);
  else
    s = digits(uint32_t(value), uint32_t(base));
  if (width != 0) {
    // Widened before negating, since the most negative int32_t has no positive counterpart.
    size_t field = width > 0 ? size_t(width) : size_t(-int64_t(width));
    if (field > kPrintfCap) field = kPrintfCap;
    if (s.size() > field) s.erase(0, s.size() - field);  // keeps the last characters
    s.insert(0, field - s.size(), width > 0 ? ' ' : '0');
  }
  return s;
}

// Each mapped character becomes two bytes, high byte first: '7' gives 0x824F + 7 = 0x8256. The
// text doubles in length, so a field of 3 needs 6 bytes in the registers.
std::string toFullWidth(const std::string& s) {
  std::string out;
  for (char c : s) {
    uint32_t code = 0;
    if (SCRisDigit(c)) code = 0x824F + uint32_t(c - '0');
    else if (c >= 'A' && c <= 'Z') code = 0x8260 + uint32_t(c - 'A');
    else if (c >= 'a' && c <= 'z') code = 0x8281 + uint32_t(c - 'a');
    else if (c == '-') code = 0x817C;
    else if (c == ' ') code = 0x8140;
    if (!code) break;  // two 0 bytes end the text
    out += char(code >> 8);
    out += char(code & 0xFF);
  }
  return out;
}

// One conversion of RegPrintf: flags, width and precision as parsed, bounded.
std::string formatOne(const char* flags, int width, int prec, char conv, int32_t v) {
  char spec[32], out[kPrintfCap + 1];
  if (conv == 's') {
    char text[kPrintfCap + 1];
    // For %s the value is a register number, and the packed text starting there is printed.
    SCRcopyRegText(v, text, sizeof text);
    // Builds the format in two passes: flags "-" give "%-*.*s", and the stars then take width and
    // precision as arguments.
    std::snprintf(spec, sizeof spec, "%%%s*.*s", flags);
    std::snprintf(out, sizeof out, spec, width, prec < 0 ? int(kPrintfCap) : prec, text);
  } else if (conv == 'c') {
    std::snprintf(spec, sizeof spec, "%%%s*c", flags);
    std::snprintf(out, sizeof out, spec, width, int(v & 0xFF));
  } else {
    // A precision of -1 passed through the star counts as not given, so these conversions need no
    // special case.
    std::snprintf(spec, sizeof spec, "%%%s*.*%c", flags, conv);
    if (conv == 'd' || conv == 'i')
      std::snprintf(out, sizeof out, spec, width, prec, int(v));
    else
      std::snprintf(out, sizeof out, spec, width, prec, unsigned(v));
  }
  return out;
}

int readCount(const char*& p) {
  int n = 0;
  while (SCRisDigit(*p)) {
    // Digits past the bound are still consumed, so the caller finds the conversion letter, but
    // they no longer grow n and cannot overflow it.
    if (n < int(kPrintfCap)) n = n * 10 + (*p - '0');
    ++p;
  }
  return n > int(kPrintfCap) ? int(kPrintfCap) : n;
}

// The format is formatted segment by segment; only the listed conversions reach snprintf.
std::string formatPrintf(const char* f, const int32_t* values) {
  std::string out;
  int next = 0;
  // Only a listed conversion takes a value; "%%" and dropped ones take none. After the tenth value
  // further conversions get 0.
  auto value = [&] { return next < 10 ? values[next++] : 0; };
  while (*f && out.size() < kPrintfCap) {
    if (*f != '%') {
      size_t n = SCRcharLen(f);
      out.append(f, n);
      f += n;
      continue;
    }
    if (f[1] == '%') {
      out += '%';
      f += 2;
      continue;
    }
    const char* p = f + 1;
    char flags[4] = {};
    int nf = 0;
    // Each flag is accepted once and in this order, which keeps flags within three characters and
    // its 0. "%0-5d" stops at the '-', which is no listed conversion, so it is dropped.
    for (char c : {'-', '#', '0'})
      if (*p == c) flags[nf++] = *p++;
    int width = readCount(p), prec = -1;
    if (*p == '.') {
      ++p;
      prec = readCount(p);
    }
    char conv = *p;
    // The test for 0 is needed because strchr also finds the terminator of its list.
    if (conv && std::strchr("diuxXcs", conv)) {
      out += formatOne(flags, width, prec, conv, value());
      f = p + 1;
    } else {  // dropped with its literal text
      // "%ld items %d" loses everything up to the second '%', and the first value goes to that %d.
      f = *p ? p + 1 : p;
      while (*f && *f != '%') f += SCRcharLen(f);
    }
  }
  if (out.size() > kPrintfCap) out.resize(kPrintfCap);
  return out;
}

// RegCalc operands.
struct Operand {
  // 0 is a register, 1 a work value of the running task, 2 a local of the running task; 3 and
  // above mean n itself.
  int kind;
  bool isFloat;
  int32_t n;
};

// Null also stands for an index out of range or no running task; such an operand reads as 0 and is
// not stored to.
int32_t* operandPlace(const Operand& o) {
  switch (o.kind) {
    case 0: return SCRregValid(o.n) ? &RegArea[o.n] : nullptr;
    case 1: return (ScrCurTask && o.n >= 0 && o.n < 4) ? &ScrCurTask->work[o.n] : nullptr;
    case 2: return (o.n >= 0 && o.n < SCR_LOCAL_COUNT) ? &ScrLocals[ScrCurTaskId][o.n] : nullptr;
    default: return nullptr;  // the number itself
  }
}

// Copies the bits without converting them: registers hold floats as their raw 32-bit pattern.
float asFloat(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
int32_t floatBits(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The operand's value: as float (from the register's bits, or converted) and as an integer.
struct Value {
  double f;
  int32_t i;
};
Value readOperand(const Operand& o) {
  int32_t* at = operandPlace(o);
  // A literal is an integer even when its float flag is set; the flag then only steers
  // SCRcomRegCalc to its float branch.
  bool immediate = o.kind >= 3;
  int32_t raw = immediate ? o.n : (at ? *at : 0);
  if (o.isFloat && !immediate) {
    float f = asFloat(raw);
    return {f, SCRdoubleToInt(f)};
  }
  return {double(raw), raw};
}

// Returns false for an unknown code and leaves *r unset, so the caller must not store it.
bool integerOp(uint32_t op, uint32_t d, uint32_t s, uint32_t* r) {
  int32_t sd = int32_t(d), ss = int32_t(s);
  switch (op) {
    case 0: *r = s; return true;
    case 1: *r = d | s; return true;
    case 2: *r = d & ~s; return true;
    case 3: *r = d & s; return true;
    case 4: *r = d ^ s; return true;
    case 16: *r = d + s; return true;
    case 17: *r = d - s; return true;
    case 18:
    // Signed and unsigned products share their low 32 bits, so both codes can use one line.
    case 34: *r = d * s; return true;
    // Dividing by -1 is done by negation because the most negative number divided by -1 would
    // overflow.
    case 19: *r = ss == 0 ? 0 : ss == -1 ? 0u - d : uint32_t(sd / ss); return true;
    case 20: *r = (ss == 0 || ss == -1) ? 0 : uint32_t(sd % ss); return true;
    // Unsigned division: 0xFFFFFFFE by 2 gives 0x7FFFFFFF here, but -1 with code 19.
    case 35: *r = s == 0 ? 0 : d / s; return true;
    case 128: *r = uint32_t(ss > 0 ? 1 : ss < 0 ? -1 : 0); return true;
    default: return false;
  }
}

}  // namespace

// Returns the bytes copied, at most cap. 0 means a failed load, which is reported, or an offset at
// or past the end, which is not.
size_t SCRloadData(void* dst, size_t cap, const char* name, uint32_t offset) {
  std::vector<char> data;
  char tried[FIL_DISK_PATH_MAX];  // a game folder and a name
  std::snprintf(tried, sizeof tried, "%s", name);
  if (!ScrReadFile || !ScrReadFile(name, "Dat", data, tried, sizeof tried)) {
    SCRreportDataError("Data Load Error:[%s]\n", tried);
    return 0;
  }
  // Must come before the subtraction, which would wrap for an offset past the end.
  if (offset >= data.size()) return 0;
  size_t n = data.size() - offset;
  if (n > cap) n = cap;
  std::memcpy(dst, data.data() + offset, n);
  return n;
}

void SCRcomRegSetStr(ScrArgs& a) {
  int32_t reg = a.calc(), units = a.calc();
  char text[4096];
  size_t n = a.str(text, sizeof text);
  SCRputRegText(reg, units, text, n);
}

void SCRcomRegSetNum(ScrArgs& a) {
  // Each declarator is evaluated in full before the next, so the arguments are read in script
  // order.
  int32_t reg = a.calc(), units = a.calc(), full = a.calc(), width = a.calc(), base = a.calc(10),
          isSigned = a.calc(), value = a.calc();
  std::string s = formatNumber(width, base, isSigned, value);
  if (full == 1) s = toFullWidth(s);
  SCRputRegText(reg, units, s.c_str(), s.size());
}

void SCRcomRegLoad(ScrArgs& a) {
  int32_t reg = a.calc(), units = a.calc();
  char file[260];
  a.str(file, sizeof file);
  if (units <= 0 || !SCRregValid(reg)) return;
  size_t room = size_t(SCR_REG_COUNT - reg) * 4;
  // Clips the request to the register space: register 4048 with 10 units leaves room for 8 bytes.
  // Registers beyond a shorter file keep their contents.
  size_t cap = size_t(units) * 4 < room ? size_t(units) * 4 : room;
  std::vector<char> buf(cap);
  size_t n = SCRloadData(buf.data(), cap, file, 0);
  SCRputRegBytes(reg, buf.data(), n);
}

void SCRcomRegPrintf(ScrArgs& a) {
  int32_t reg = a.calc(), units = a.calc();
  char format[kPrintfCap + 1];
  a.str(format, sizeof format);
  int32_t v[10] = {};
  // All ten values are read, however few the format uses.
  for (int32_t& x : v) x = a.calc();
  std::string s = formatPrintf(format, v);
  SCRputRegText(reg, units, s.c_str(), s.size());
}

// Only the part of dst..dst+n-1 inside the register space is written; reads outside give 0.
void SCRcomRegCopy(ScrArgs& a) {
  // 64-bit sums keep dst + i and src + i from overflowing for extreme arguments.
  int64_t dst = a.calc(), src = a.calc(), n = a.calc();
  // A negative dst skips the elements before register 0: dst -2 with n 5 writes registers 0 to 2
  // from src + 2 on. Copying runs upwards, so an overlap with dst above src repeats values already
  // written.
  for (int64_t i = dst < 0 ? -dst : 0; i < n && dst + i < SCR_REG_COUNT; ++i)
    RegArea[dst + i] = (src + i >= 0 && src + i < SCR_REG_COUNT) ? RegArea[src + i] : 0;
}

void SCRcomRegFill(ScrArgs& a) {
  int64_t dst = a.calc(), n = a.calc();
  int32_t value = a.calc();
  for (int64_t i = dst < 0 ? -dst : 0; i < n && dst + i < SCR_REG_COUNT; ++i) RegArea[dst + i] = value;
}

void SCRcomRegStrLen(ScrArgs& a) {
  int32_t dst = a.calc(), src = a.calc();
  // The length is in bytes, not registers or characters.
  if (SCRregValid(dst) && SCRregValid(src)) RegArea[dst] = int32_t(SCRregTextLen(src));
}

void SCRcomRegCalc(ScrArgs& a) {
  int32_t dst = a.calc(), src = a.calc();
  // Bits 0-7 hold the code, 16-19 the source kind, 20 its float flag, 24-27 the destination kind
  // and 28 its float flag. 0x00030010 adds (code 16) the literal src to integer register dst.
  uint32_t op = uint32_t(a.calc());
  Operand d{int((op >> 24) & 15), (op & 0x10000000u) != 0, dst};
  Operand s{int((op >> 16) & 15), (op & 0x100000u) != 0, src};
  int32_t* place = operandPlace(d);
  Value dv = readOperand(d), sv = readOperand(s);
  uint32_t code = op & 0xFF;
  double result;
  // Without a float flag on either side the whole calculation stays in wrapping 32-bit integers.
  if (!d.isFloat && !s.isFloat) {
    uint32_t r;
    if (!integerOp(code, uint32_t(dv.i), uint32_t(sv.i), &r)) return;
    if (place) *place = int32_t(r);
    return;
  }
  switch (code) {
    case 0: result = sv.f; break;
    case 16: result = float(dv.f) + float(sv.f); break;
    case 17: result = float(dv.f) - float(sv.f); break;
    case 18: result = float(dv.f) * float(sv.f); break;
    case 19: result = float(dv.f) / float(sv.f); break;
    case 128: result = sv.f > 0 ? 1 : sv.f < 0 ? -1 : 0; break;
    // Codes without a float form work on both operands converted to integers; unknown ones leave
    // the destination unchanged.
    default: {
      uint32_t r;
      if (code == 128 || !integerOp(code, uint32_t(dv.i), uint32_t(sv.i), &r)) return;
      result = int32_t(r);
    }
  }
  if (!place) return;
  *place = d.isFloat ? floatBits(float(result)) : SCRdoubleToInt(result);
}
