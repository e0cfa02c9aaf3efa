/*
 * Time and sleep in milliseconds, both handed to the headless clock when that mode is on;
 * otherwise the count is monotonic and wraps after about 49.7 days.
 */
#include "platform/clock.h"

#include <time.h>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/internal.h"

uint32_t PLTtimeMs() {
  if (PLTisHeadless()) return PLTheadlessTime();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

void PLTsleepMs(uint32_t ms) {
  if (PLTisHeadless()) return PLTheadlessAdvance(ms);
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}
