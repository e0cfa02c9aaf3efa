/*
 * Walks Shift-JIS names one character at a time. A lead byte and the byte after it move as a pair,
 * so a trail byte of 0x5C is not mistaken for a '\' separator.
 */
#include "sound/names.h"

namespace {
unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
}  // namespace

int SNDnameEqual(const char* a, const char* b, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned char x = a[i], y = b[i];
    if (SNDisLead(x) && i + 1 < n && a[i + 1]) {
      // Testing x first keeps b from being read past its terminator when b ends here.
      if (x != y || a[i + 1] != b[i + 1]) return 0;
      i += 2;
      continue;
    }
    if (fold(x) != fold(y)) return 0;
    if (!x) return 1;
    ++i;
  }
  return 1;
}

const char* SNDfilePart(const char* name) {
  const char* part = name;
  for (const char* p = name; *p;) {
    if (SNDisLead(static_cast<unsigned char>(*p)) && p[1]) {
      p += 2;
      continue;
    }
    if (*p == '\\' || *p == ':') part = p + 1;
    ++p;
  }
  return part;
}

const char* SNDextension(const char* name) {
  const char* dot = nullptr;
  // Starting at the file part keeps a folder's dot from counting: "a.b\c" gives null.
  for (const char* p = SNDfilePart(name); *p;) {
    if (SNDisLead(static_cast<unsigned char>(*p)) && p[1]) {
      p += 2;
      continue;
    }
    if (*p == '.') dot = p + 1;
    ++p;
  }
  return dot;
}
