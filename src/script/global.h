#pragma once
// The persistent flags and values beside the registers: global flags and values, the read pages and the
// choice records that the global data file keeps. The file and the setters that rewrite it are the save
// module's (save/save.h); reading needs only the tables.
#include <cstddef>
#include <cstdint>

enum : int32_t { SAV_GBL_FLAGS = 1024, SAV_GBL_VALUES = 1280, SAV_READ_PAGES = 32000, SAV_CHOICES = 256 };

struct ChoiceRecord {
  uint32_t page;     // history page id with bits 28-31 clear; 0 = free record
  uint32_t choices;  // bit k: choice k taken; bit 16+k: choice k drawn in the alternative colour
};
static_assert(sizeof(ChoiceRecord) == 8 && offsetof(ChoiceRecord, choices) == 4);

extern uint32_t GlobalFlags[SAV_GBL_FLAGS / 32];
extern uint32_t GlobalValues[SAV_GBL_VALUES];
extern uint32_t ReadPageBits[SAV_READ_PAGES / 32];
extern ChoiceRecord ChoiceRecords[SAV_CHOICES];

// Readers give 0 outside the ranges.
int SAVisPageRead(int32_t page);
int SAVtestGblFlag(int32_t f);
int32_t SAVgetGblValue(int32_t i);

// Bit n of a table of count bits: 0 outside the range.
int SCRtestGblBit(const uint32_t* words, int32_t n, int32_t count);
// Sets (on) or clears bit n; 1 when it changed, 0 when it was so already or n is outside the range.
int SCRchangeGblBit(uint32_t* words, int32_t n, int32_t count, int on);

// Every table cleared (the save module's reset).
void SCRclearGlobals();
