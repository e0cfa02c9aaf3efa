#pragma once
// What the menu system's files share.
#include <cstdint>

#include "menu/menu_system.h"
#include "script/cell.h"

constexpr int32_t kGroupType = 99;

// 1 for a menu that is not made and whose last sweep changed none of its words: until something writes
// it again, every further sweep would leave it as it is, so the tick passes it by. Whatever writes a
// record clears its entry.
extern uint8_t MnuAtRest[MNU_MENUS];

// The item whose sounds, display flags and pointing item takes: word 75 with flags bit 27, else itself.
int32_t MNUreference(MenuRecord& m, int32_t item);
// Cell n when the number is above 0 and the cell exists, else null.
Cell* MNUcell(int32_t n);
