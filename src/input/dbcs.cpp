/*
 * Steps through mixed one- and two-byte text, measuring columns in bytes. Stepping and both cell
 * conversions share one size rule, and the conversions also share one wrapping walk, so caret and
 * hit position agree. The two copy routines stop before a character that would not fit whole.
 */
#include "input/dbcs.h"

namespace {

constexpr uint8_t classOf(int b) {
  if (b < 32 || b == 127 || b == 128 || b == 160 || b > 252) return 0;
  if ((b >= 129 && b <= 159) || b >= 224) return 2;
  return 1;
}



uint8_t at(const char* text, int pos) { return static_cast<uint8_t>(text[pos]); }

// Size of the character at pos; a lead byte before the terminator counts as one byte so no walk passes the end.
int charSize(const char* text, int pos) {
  // Tested first, so the read at pos + 1 below stays within the terminated string.
  if (at(text, pos) == 0) return 0;
  return IMEisLeadByte(at(text, pos)) && at(text, pos + 1) != 0 ? 2 : 1;
}

// Shared walk of the wrapped layout: calls stop(p, column, row, size) before each character (after wrapping);
// returns the position where it stopped.
template <class Stop>
int walkCells(const char* text, int limit, int width, int* column, int* row, Stop stop) {
  int p = 0, col = 0, r = 0;
  for (;;) {
    int sz = charSize(text, p);
    if (sz == 0) break;
    // A character wraps whole: at width 5, a third two-byte character moves down since 4 + 2 > 5.
    // From limit on, nothing wraps.
    if (p < limit && col + sz > width) col = 0, ++r;
    if (stop(p, col, r)) break;
    col += sz;
    p += sz;
  }
  *column = col;
  *row = r;
  return p;
}

}  // namespace

constexpr SjisClasses SjisClassTable = [] {
  SjisClasses t{};
  for (int b = 0; b < 256; ++b) t.v[b] = classOf(b);
  return t;
}();

int IMEnextChar(int* size, int* size2, const char* text, int pos) {
  int sz = charSize(text, pos);
  *size = *size2 = sz;
  return pos + sz;
}

int IMEprevChar(int* size, int* size2, const char* text, int pos) {
  int last = 0;
  // Walks from the start because a trail byte can look like a lead byte, so stepping backwards is
  // ambiguous.
  for (int p = 0; pos >= 1 && p < pos;) {
    int sz = charSize(text, p);
    if (sz == 0) break;
    p += sz;
    last = sz;
  }
  *size = *size2 = last;
  return pos - last;
}

void IMEposToCell(int* column, int* row, int* atEnd, int limit, int width, const char* text, int pos) {
  int p = walkCells(text, limit, width, column, row, [&](int q, int, int) { return q >= pos; });
  // A caret after a full row belongs to the next one: width 4, four single bytes, pos 4 gives
  // column 0, row 1.
  if (p < limit && *column >= width) *column = 0, ++*row;
  *atEnd = at(text, p) == 0 && p > 0;
}

// A column beyond a row's end yields the next row's first character, or the terminator.
void IMEcellToPos(int* pos, int* atEnd, int limit, int width, const char* text, int column, int row) {
  int c = 0, r = 0;
  *pos = walkCells(text, limit, width, &c, &r,
                   [&](int, int col, int rw) { return rw > row || (rw == row && col >= column); });
  *atEnd = at(text, *pos) == 0 && *pos > 0;
}

int IMEfilterSjis(char* dst, const char* src, size_t cap) {
  size_t n = 0;
  for (size_t i = 0; src[i] != 0;) {
    uint8_t cls = SjisClassTable[static_cast<uint8_t>(src[i])];
    size_t len = cls == 2 ? 2 : cls;
    if (cls == 2 && src[i + 1] == 0) break;
    if (n + len >= cap) break;
    for (size_t k = 0; k < len; ++k) dst[n++] = src[i + k];
    // A dropped byte has len 0, so the source must still advance by one.
    i += cls == 0 ? 1 : len;
  }
  dst[n] = 0;
  return static_cast<int>(n);
}

int IMEescapeHash(char* dst, const char* src, size_t cap) {
  size_t n = 0;
  for (size_t i = 0; src[i] != 0;) {
    bool lead = IMEisLeadByte(static_cast<uint8_t>(src[i]));
    if (lead && src[i + 1] == 0) break;
    size_t len = lead ? 2 : 1;
    size_t extra = src[i] == '#' ? 1 : 0;
    // Counts the added '#' with its character, so an escaped pair is never cut: "a#b" with cap 4
    // gives "a##".
    if (n + extra + len >= cap) break;
    if (extra) dst[n++] = '#';
    for (size_t k = 0; k < len; ++k) dst[n++] = src[i + k];
    i += len;
  }
  dst[n] = 0;
  return static_cast<int>(n);
}
