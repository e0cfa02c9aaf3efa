#pragma once
// The system's local clock time, for the calendar's default date.
#include <cstdint>

struct PLTDateTime {
  int32_t year, month, weekday, day, hour, minute, second, millisecond;  // month 1-12, weekday 0 = Sunday
};

void PLTlocalTime(PLTDateTime* out);
