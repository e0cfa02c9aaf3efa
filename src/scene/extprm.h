#pragma once
// Effect parameter slots: one slot per cell drawn through an extended effect. The renderer hands
// parameter 0 and parameters 1..18 of the cell's slot to the effect blitter.
#include <cstddef>
#include <cstdint>

enum : int32_t { EXT_PRM_SLOTS = 1501, EXT_PRM_COUNT = 19 };

// Handle 0 is slot 0: never handed out, never written, so it reads as all-zero parameters. Owner 0
// marks a free slot. The page snapshot stores the 20 words in this order.
struct ExtPrmSlotRec {
  uint32_t owner;
  int32_t prm[EXT_PRM_COUNT];
};
static_assert(sizeof(ExtPrmSlotRec) == 80);
static_assert(offsetof(ExtPrmSlotRec, prm) == 4);
extern ExtPrmSlotRec ExtPrmSlot[EXT_PRM_SLOTS];

// The slot already owned by cell, else the first free one made its own; 0 when all are owned.
uint32_t CELallocExtPrm(uint32_t cell);
// The slot becomes free; its parameters stay. Handle 0 (or beyond the table) is ignored.
int CELfreeExtPrm(uint32_t handle);
// Frees every owned slot whose cell no longer exists.
void CELpurgeExtPrm();
// Applies op to parameter index of the slot and returns the parameter afterwards; 0 for handle 0, a
// handle beyond the table or an index outside 0..18.
int32_t CELopExtPrm(uint32_t handle, int32_t index, int32_t value, int32_t op);
// Parameters 0..18 of a handle, null beyond the table (the composition's effectParams hook).
const int32_t* CELextParams(uint32_t handle);
// Every slot free and zero.
void CELresetExtPrm();
