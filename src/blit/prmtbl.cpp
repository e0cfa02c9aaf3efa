// The parameter-table registry.
#include "blit/prmtbl.h"

#include <cstdlib>

PrmTblSlotRec PrmTblSlot[PRM_TBL_SLOTS];

uint8_t* TBLalloc(int32_t n, uint32_t size) {
  // Doubles as the range check. The old block is gone even if the allocation then fails.
  if (!TBLfree(n)) return nullptr;
  // Size 0 still gets a block, but TBLget refuses it at its default need of 1.
  auto* p = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!p) return nullptr;
  PrmTblSlot[n] = {size, p};
  return p;
}

int TBLfree(int32_t n) {
  if (n < 0 || n >= PRM_TBL_SLOTS) return 0;
  std::free(PrmTblSlot[n].data);
  // Cleared so that freeing twice is harmless.
  PrmTblSlot[n] = {0, nullptr};
  return 1;
}

const PrmTblSlotRec* TBLget(int64_t n, uint64_t need) {
  if (n < 0 || n >= PRM_TBL_SLOTS) return nullptr;
  const PrmTblSlotRec& s = PrmTblSlot[n];
  return s.data && s.size >= need ? &s : nullptr;
}

void TBLreset() {
  for (int32_t n = 0; n < PRM_TBL_SLOTS; ++n) TBLfree(n);
}
