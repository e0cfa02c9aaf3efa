#pragma once
// The parameter-table registry: 32 numbered data blocks that scripts build and effects read (coordinate
// maps, scatter maps, palettes, band lists, mesh grids, raster tables). Effects name a slot in a parameter.
#include <cstdint>

enum : int32_t { PRM_TBL_SLOTS = 32 };

struct PrmTblSlotRec {
  uint32_t size;  // bytes of data
  uint8_t* data;  // zero-initialised heap block, null when empty
};
extern PrmTblSlotRec PrmTblSlot[PRM_TBL_SLOTS];

// Slot n gets a zeroed block of size bytes (its old block freed first). Null when n is out of range or the
// block cannot be allocated (the slot is then empty).
uint8_t* TBLalloc(int32_t n, uint32_t size);
// Frees slot n's block and zeroes the slot; 0 when n is out of range.
int TBLfree(int32_t n);
// Slot n when it holds a block of at least `need` bytes, else null.
const PrmTblSlotRec* TBLget(int64_t n, uint64_t need = 1);
// Every slot freed.
void TBLreset();
