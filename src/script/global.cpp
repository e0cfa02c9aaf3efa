/*
 * Keeps the tables of global flags, values, read pages and choice records, all zero at start, and
 * gives range-checked access to single bits and values. Bits are packed 32 to a word: bit 37 is
 * bit 5 of word 1.
 */
#include "script/global.h"

#include <cstring>

uint32_t GlobalFlags[SAV_GBL_FLAGS / 32];
uint32_t GlobalValues[SAV_GBL_VALUES];
uint32_t ReadPageBits[SAV_READ_PAGES / 32];
ChoiceRecord ChoiceRecords[SAV_CHOICES];

int SCRtestGblBit(const uint32_t* words, int32_t n, int32_t count) {
  return n >= 0 && n < count && (words[n / 32] >> (n % 32) & 1u);
}

int SCRchangeGblBit(uint32_t* words, int32_t n, int32_t count, int on) {
  if (n < 0 || n >= count || SCRtestGblBit(words, n, count) == (on ? 1 : 0)) return 0;
  // Toggling is enough: the test above lets through only a bit that differs from on.
  words[n / 32] ^= 1u << (n % 32);
  return 1;
}

int SAVisPageRead(int32_t page) { return SCRtestGblBit(ReadPageBits, page, SAV_READ_PAGES); }
int SAVtestGblFlag(int32_t f) { return SCRtestGblBit(GlobalFlags, f, SAV_GBL_FLAGS); }
int32_t SAVgetGblValue(int32_t i) {
  return i >= 0 && i < SAV_GBL_VALUES ? static_cast<int32_t>(GlobalValues[i]) : 0;
}

void SCRclearGlobals() {
  std::memset(GlobalFlags, 0, sizeof GlobalFlags);
  std::memset(GlobalValues, 0, sizeof GlobalValues);
  std::memset(ReadPageBits, 0, sizeof ReadPageBits);
  std::memset(ChoiceRecords, 0, sizeof ChoiceRecords);
}
