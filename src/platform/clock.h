#pragma once
// The millisecond clock (wraps at 2^32, compare with signed differences) and sleep.
#include <cstdint>

uint32_t PLTtimeMs();
void PLTsleepMs(uint32_t ms);
