#pragma once
// The event planner command EvtCtrl: planner tables and schedule lists, byte packing, the calendar's dates
// in the script registers, and the map screen.
#include <cstdint>

#include "script/command.h"

class ScrArgs;

void SCRcomEvtCtrl(ScrArgs& a);

// The date ops on the calendar (op 0x40 moves, 0x41 sets, 0x42 reads); mask bit 31 selects the first view
// day instead of the current date.
void EVTdateOp(int32_t op, int32_t reg, uint32_t mask, int32_t viewDays, int32_t currentDays, int32_t currentMinutes);

// The calendar's command word (EvtCtrl) and its binding.
ScrBindingList CALcommandList();
void CALbindCommands();
