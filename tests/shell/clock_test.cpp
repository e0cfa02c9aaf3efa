/*
 * Checks that a sleep moves the millisecond clock by at least its length.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(Clock, AdvancesAcrossASleep) {
  uint32_t t0 = PLTtimeMs();
  PLTsleepMs(5);
  EXPECT_GE(static_cast<int32_t>(PLTtimeMs() - t0), 5);
}
