#pragma once
// Shift-JIS character stepping for the text-input boxes and the message text: caret moves, byte position <->
// (column, row) of text wrapped at a width in bytes, filtering typed text, and escaping the '#' prefix.
#include <cstddef>
#include <cstdint>

// 0 drop, 1 keep the byte, 2 keep the byte and the one after it.
struct SjisClasses {
  uint8_t v[256];
  constexpr uint8_t operator[](uint8_t b) const { return v[b]; }
};
extern const SjisClasses SjisClassTable;

// The code page's lead bytes: 0x81-0x9F and 0xE0-0xFC.
inline bool IMEisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Size of the character at pos: 2 for a lead byte, 0 at the terminator, else 1 (to both outputs).
int IMEnextChar(int* size, int* size2, const char* text, int pos);
// Start of the character ending at pos; its size to both outputs.
int IMEprevChar(int* size, int* size2, const char* text, int pos);
void IMEposToCell(int* column, int* row, int* atEnd, int limit, int width, const char* text, int pos);
void IMEcellToPos(int* pos, int* atEnd, int limit, int width, const char* text, int column, int row);
// Both write at most cap bytes including the terminator (cap > 0) and return the length written.
int IMEfilterSjis(char* dst, const char* src, size_t cap);
int IMEescapeHash(char* dst, const char* src, size_t cap);
