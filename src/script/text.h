#pragma once
// Character classes and the line scanner of script text (Shift-JIS bytes).
#include <cstddef>
#include <cstdint>

inline bool SCRisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool SCRisTrail(unsigned char c) { return c >= 0x40 && c != 0x7F && c <= 0xFC; }
inline bool SCRisBlank(char c) { return c == ' ' || c == '\t'; }
inline bool SCRisSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool SCRisBreak(char c) { return c == '\r' || c == '\n'; }
inline bool SCRisAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool SCRisDigit(char c) { return c >= '0' && c <= '9'; }
inline bool SCRisIdent(char c) { return SCRisAlpha(c) || SCRisDigit(c) || c == '_'; }
inline char SCRlower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Length of the character at p: 2 for a lead byte with a trail byte after it, else 1 (0 at the end).
inline size_t SCRcharLen(const char* p) {
  if (!*p) return 0;
  return SCRisLead(static_cast<unsigned char>(p[0])) && SCRisTrail(static_cast<unsigned char>(p[1])) ? 2 : 1;
}
inline const char* SCRskipBlanks(const char* p) {
  while (SCRisBlank(*p)) ++p;
  return p;
}
// Position of the end of the line at p (its CR, LF or 0), stepping by characters.
const char* SCRlineEnd(const char* p);
// Over the CR and LF characters at p.
inline const char* SCRskipBreaks(const char* p) {
  while (SCRisBreak(*p)) ++p;
  return p;
}
// Length of the identifier (letters, digits, '_') at p.
inline size_t SCRidentLen(const char* p) {
  size_t n = 0;
  while (SCRisIdent(p[n])) ++n;
  return n;
}

// Kinds of script line.
enum : int {
  SCR_LINE_END = 0, SCR_LINE_HASH = 16, SCR_LINE_INCLUDE = 17, SCR_LINE_INCDEF = 18, SCR_LINE_DEFINE = 19,
  SCR_LINE_LABEL = 32, SCR_LINE_ASSIGN = 48, SCR_LINE_ASSIGN_STR = 49, SCR_LINE_MESSAGE = 64,
  SCR_LINE_COMMAND = 80,
};
enum : size_t { SCR_STATEMENT_CAP = 8192 };

// Scans the next statement from p into buf (cut at cap - 1 bytes, at a character boundary); kind gets
// its line kind; start (when given) the position of its first character. Returns the position after it.
const char* SCRscanLine(const char* p, char* buf, size_t cap, int* kind, const char** start = nullptr);

// Case-insensitive identifier comparison: equal up to where both continue with a non-identifier byte.
bool SCRmatchIdent(const char* a, const char* b, size_t* len = nullptr);
// Case-insensitive equality of the first n (at most 255) bytes of text with keyword.
bool SCRmatchKeyword(const char* text, const char* keyword, size_t n);
// Every ':' and '/' of path becomes '\', in place (at character boundaries).
void SCRnormPath(char* path);
// Copies at most cap - 1 bytes of src into dst and a 0, never cutting a character in two.
size_t SCRcopyText(char* dst, size_t cap, const char* src, size_t len);
// Case-insensitive equality of two texts, folding single-byte letters only.
bool SCRequalNoCase(const char* a, const char* b);
// Cuts the extension (from the last '.' after the last '\') off name, in place.
void SCRcutExtension(char* name);
