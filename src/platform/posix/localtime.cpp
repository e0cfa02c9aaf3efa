/*
 * Breaks the local wall-clock time into fields from a single reading, so the milliseconds belong
 * to the same second.
 */
#include "platform/localtime.h"

#include <sys/time.h>
#include <time.h>

void PLTlocalTime(PLTDateTime* out) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  *out = {local.tm_year + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec,  static_cast<int32_t>(now.tv_usec / 1000)};
}
