#pragma once
// Case-insensitive comparison of Shift-JIS names: ASCII letters fold, double-byte characters
// compare as they are (a trail byte that looks like a letter never folds).
#include <cstddef>

inline bool SNDisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Compares at most n bytes (n = -1: whole texts); 1 when equal.
int SNDnameEqual(const char* a, const char* b, size_t n = size_t(-1));
// The extension after the last '.' of the file part, or null.
const char* SNDextension(const char* name);
// The file part after the last '\' or ':'.
const char* SNDfilePart(const char* name);
