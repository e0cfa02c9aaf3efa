#pragma once
// Helpers shared by the scene's command files.
#include <cstdint>

#include "script/cell.h"

// The record of cell n (0..1500), or null.
Cell* CELcell(int32_t n);
// The cell-table builder of CellTSet / CellI back to empty (its entries freed).
void CELresetBuilder();
// The shared modification op codes on s; an unknown op stores s into register v when v >= 0.
void CELmodify(int32_t& s, int32_t v, int32_t op);
