#pragma once
// The parameter-table registry's file loaders and record layouts (blit/prmtbl.h holds the registry).
#include <cstddef>
#include <cstdint>

enum : int32_t { LTBL_VALUES = 8 };

// A palette file (kind "Graph": little-endian 0x00RRGGBB words) into slot n, sized to its entries.
// An empty or missing file is reported and leaves the slot as it was; null then, count 0.
uint8_t* TBLloadPal(int32_t n, const char* name, int32_t* count);
// A line-table file (kind "Dat": text of numbers, eight to an entry) into slot n; a missing file gives
// an empty table. Null when n is out of range or the block cannot be had.
uint8_t* TBLloadLTbl(int32_t n, const char* name, int32_t* count);
// The line-table text parser behind TBLloadLTbl: appends entries of eight values to out.
void TBLparseLTbl(const char* text, size_t size, int32_t* out, size_t maxEntries, size_t* entries);
