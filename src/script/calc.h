#pragma once
// The expression evaluator and the argument readers. Each reader returns the position after its
// argument, its blanks and at most one ',' with its blanks (setting ScrMoreArgs for the ',').
#include <cstddef>
#include <cstdint>

// Integer expression; out is written only when a term was read (so preset defaults survive).
const char* SCRcalc(const char* text, int32_t* out);
const char* SCRreadTerm(const char* text, int32_t* out);
// The same; comma tells whether this term itself was followed by a ','.
const char* SCRreadTermComma(const char* text, int32_t* out, bool* comma);
// Number as strtol base 0 reads it, kept as its 32-bit pattern; then blanks.
const char* SCRreadNumber(const char* text, int32_t* out);
// '@' variable term; kind 1 @name, 2 @[e], 3 @name[e], 4 @@...
const char* SCRreadVar(const char* text, int32_t* out, int* kind);
// Named constant at text (per-script constants of ScrCurSlot, then the defines); then blanks.
const char* SCRdefnum(const char* text, int32_t* out);
// '%' system register (text after the '%').
const char* SCRsysreg(const char* text, int32_t* out);
// Text argument into buf (cap bytes, always terminated).
const char* SCRreadStr(const char* text, char* buf, size_t cap);
// Bare word (letters, digits, '_', ':', '.', '\') or quoted text into buf.
const char* SCRreadWord(const char* text, char* buf, size_t cap);
// '@' and '$' statements.
const char* SCRassign(const char* text);
const char* SCRassignStr(const char* text);
// The packed text of the register named by the expression after text's first character.
size_t SCRgetRegStr(const char* text, char* buf, size_t cap);

// Double to int32 as the x87 conversion does: NaN and values out of range give 0x80000000.
int32_t SCRdoubleToInt(double v);

// Reads the resource name of kind "Dat" and copies at most cap bytes from offset into dst. Returns
// the bytes copied; 0 after the "Data Load Error" report when it cannot be read.
size_t SCRloadData(void* dst, size_t cap, const char* name, uint32_t offset);
