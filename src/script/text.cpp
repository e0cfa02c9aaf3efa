/*
 * Splits script text into statements and supplies the comparisons and copies that other script
 * code builds on. SCRscanLine chooses by the first character after the blanks, lets a copy helper
 * collect the statement in an Out buffer, then moves past the end of the line. Scans over free
 * text step by SCRcharLen, because the second byte of a double-byte character can equal an ASCII
 * sign such as '\'. Nothing is remembered between calls; the returned pointer is the whole
 * scanning position.
 */
#include "script/text.h"

#include <cstring>

const char* SCRlineEnd(const char* p) {
  while (*p && !SCRisBreak(*p)) p += SCRcharLen(p);
  return p;
}

// Both texts must reach a non-identifier byte together: "ang(" matches "Ang", but "Angle" does
// not, as 'l' is left over. len gets the length of the common part even when the result is false.
bool SCRmatchIdent(const char* a, const char* b, size_t* len) {
  size_t n = 0;
  while (SCRisIdent(a[n]) && SCRisIdent(b[n]) && SCRlower(a[n]) == SCRlower(b[n])) ++n;
  if (len) *len = n;
  return !SCRisIdent(a[n]) && !SCRisIdent(b[n]);
}

bool SCRmatchKeyword(const char* text, const char* keyword, size_t n) {
  if (n > 255) n = 255;
  for (size_t i = 0; i < n; ++i) {
    if (SCRlower(text[i]) != SCRlower(keyword[i])) return false;
    // Both texts ended at the same byte, so they are equal and nothing past the 0 may be read.
    if (!text[i]) return true;
  }
  return true;
}

void SCRnormPath(char* path) {
  for (char* p = path; *p; p += SCRcharLen(p))
    if (*p == ':' || *p == '/') *p = '\\';
}

size_t SCRcopyText(char* dst, size_t cap, const char* src, size_t len) {
  if (cap == 0) return 0;
  size_t n = 0;
  while (n < len && src[n]) {
    // A lead byte counts as two only when its second byte lies within len. With cap 4 and two
    // double-byte characters the first is taken, the second fails 2 + 2 > 3, and the 0 goes to
    // dst[2].
    size_t c = SCRisLead(static_cast<unsigned char>(src[n])) && n + 1 < len && src[n + 1] ? 2 : 1;
    if (n + c > cap - 1) break;
    n += c;
  }
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return n;
}

namespace {

// "#word" followed by white space, the word not starting a double-byte character.
bool isDirective(const char* p, const char* word) {
  size_t n = std::strlen(word);
  return SCRmatchKeyword(p, word, n) && SCRisSpace(p[n]);
}

// Once full is set nothing more is added, not even a shorter piece that would fit, so the buffer
// holds an unbroken beginning of the text.
struct Out {
  char* buf;
  size_t cap;
  size_t n = 0;
  bool full = false;
  void put(const char* s, size_t len) {  // whole characters; the first that does not fit ends it
    // The >= keeps one byte for the final 0: with cap 8 and n 5, three more bytes are refused.
    if (full || n + len >= cap) {
      full = true;
      return;
    }
    std::memcpy(buf + n, s, len);
    n += len;
  }
  // A run of whole characters; cut at the last character that fits.
  void putRun(const char* s, const char* e) {
    if (full) return;
    size_t len = size_t(e - s);
    if (n + len < cap) {
      std::memcpy(buf + n, s, len);
      n += len;
      return;
    }
    for (; s < e; s += SCRcharLen(s)) put(s, SCRcharLen(s));
  }
  void end() { buf[n < cap ? n : cap - 1] = 0; }
};

// The word argument of a directive: a quoted text or a run of word characters.
const char* copyWord(const char* p, Out& o) {
  if (*p == '"') {
    for (++p; *p && *p != '"' && !SCRisBreak(*p); p += SCRcharLen(p)) o.put(p, SCRcharLen(p));
    return *p == '"' ? p + 1 : p;
  }
  while (SCRisIdent(*p) || *p == ':' || *p == '.' || *p == '\\') o.put(p++, 1);
  return p;
}

// '@' and '$' statements run to the next ';', possibly over lines.
const char* copyToSemicolon(const char* p, Out& o) {
  const char* s = p;
  while (*p && *p != ';') p += SCRcharLen(p);
  o.putRun(s, p);
  return p;
}

// A command line, joined over lines that end with ','.
const char* copyCommand(const char* p, Out& o) {
  for (;;) {
    bool comma = false;
    const char* s = p;
    while (*p && !SCRisBreak(*p)) {
      size_t c = SCRcharLen(p);
      // Only the last character of the line counts, so a blank after the comma prevents the join.
      comma = c == 1 && *p == ',';
      p += c;
    }
    o.putRun(s, p);
    if (!comma || !*p) return p;
    // The next line that is not empty, its leading blanks skipped.
    const char* q = p;
    // Empty lines and indentation vanish from the joined text: "cmd 1,", an empty line and "  2"
    // give "cmd 1,2".
    do q = SCRskipBlanks(SCRskipBreaks(q));
    while (SCRisBreak(*q));
    if (!*q) return q;
    p = q;
  }
}

}  // namespace

const char* SCRscanLine(const char* p, char* buf, size_t cap, int* kind, const char** start) {
  Out o{buf, cap};
  for (;;) {
    p = SCRskipBlanks(p);
    // Set again on each pass, so skipped lines do not count and it ends at the line that gave the
    // statement.
    if (start) *start = p;
    char c = *p;
    int k = -1;
    if (c == 0) {
      k = SCR_LINE_END;
    } else if (c == '#') {
      const char* d = p + 1;
      if (isDirective(d, "include") || isDirective(d, "incdef")) {
        k = SCRmatchKeyword(d, "include", 7) ? SCR_LINE_INCLUDE : SCR_LINE_INCDEF;
        copyWord(SCRskipBlanks(d + (k == SCR_LINE_INCLUDE ? 7 : 6)), o);
      } else if (isDirective(d, "define")) {
        k = SCR_LINE_DEFINE;
        const char* q = SCRskipBlanks(d + 6);
        q = SCRskipBlanks(copyWord(q, o));
        // The name and value are rejoined with '=': "#define MAX 10" is returned as "MAX=10".
        o.put("=", 1);
        copyWord(q, o);
      } else {
        k = SCR_LINE_HASH;
      }
    } else if (c == ':') {
      k = SCR_LINE_LABEL;
      o.put(p + 1, SCRidentLen(p + 1));
    } else if (c == '@' || c == '$') {
      k = c == '@' ? SCR_LINE_ASSIGN : SCR_LINE_ASSIGN_STR;
      p = copyToSemicolon(p, o);
      // The copy stopped before the ';', so it is put back for '@' statements; SCRassign steps
      // over it.
      if (c == '@') o.put(";", 1);
    } else if (c == '{') {
      *kind = SCR_LINE_MESSAGE;
      o.end();
      // Only the brace is consumed and buf is empty; the message text itself is left at the
      // returned position.
      return p + 1;
    } else if (SCRisAlpha(c)) {
      k = SCR_LINE_COMMAND;
      p = copyCommand(p, o);
    }
    // The rest of the line is dropped, such as text after a ';' or a label. At the end of the text
    // p does not move, so further calls give SCR_LINE_END again.
    p = SCRskipBreaks(SCRlineEnd(p));
    if (k >= 0) {
      *kind = k;
      o.end();
      return p;
    }
  }
}

bool SCRequalNoCase(const char* a, const char* b) {
  for (;;) {
    size_t n = SCRcharLen(a);
    if (n != SCRcharLen(b)) return false;
    if (n == 0) return true;
    // Double-byte characters must match exactly, since a second byte may look like a letter and
    // must not be folded.
    if (n == 2 ? (a[0] != b[0] || a[1] != b[1]) : SCRlower(*a) != SCRlower(*b)) return false;
    a += n;
    b += n;
  }
}

// A '\' forgets any dot before it, so "a.b\c" stays whole while "a\b.c.vqs" becomes "a\b.c".
void SCRcutExtension(char* name) {
  char* dot = nullptr;
  for (char* p = name; *p; p += SCRcharLen(p))
    if (*p == '.' || *p == '\\') dot = *p == '.' ? p : nullptr;
  if (dot) *dot = 0;
}
