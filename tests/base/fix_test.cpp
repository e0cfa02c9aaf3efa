/*
 * Pins the number helpers to exact results: two random generators, the table-based cosine and
 * sine, and the polar conversion. Expected values are known outputs, recomputations inside the
 * test or hand-set cases. The generators keep state between calls, so the random tests reset or
 * seed them first, and the order of the draws matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/fix.h"

TEST(Fix, Random2IsTheMersenneTwister) {
  FIXreset();
  EXPECT_EQ(FIXrandom2(0), 0u);  // n = 0 still takes an output: 3499211612 is consumed
  EXPECT_EQ(FIXrandom2(0xFFFFFFFFu), 581869302u);
  EXPECT_EQ(FIXrandom2(0xFFFFFFFFu), 3890346734u);
  std::mt19937 ref(12345);
  FIXsetRandom2Seed(12345);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(FIXrandom2(0xFFFFFFFFu), ref() % 0xFFFFFFFFu) << i;
}

TEST(Fix, RandomIsATemperedCongruence) {
  FIXsetRandomState(1);
  uint32_t x = 1u * 1103515245u + 12345u;
  uint32_t y = x ^ (x >> 11);
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  EXPECT_EQ(FIXrandom(100), (y >> 16) % 100);
  // The tempered word, not the plain congruence result, becomes the next state.
  EXPECT_EQ(FIXgetRandomState(), y);
  FIXsetRandomState(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(FIXrandom(1), 0u);
  uint32_t s = FIXgetRandomState();
  EXPECT_EQ(FIXrandom(0), 0u);
  EXPECT_NE(FIXgetRandomState(), s);  // still advances
  for (int i = 0; i < 1000; ++i) EXPECT_LT(FIXrandom(100000), 100000u);
}

// A full turn is 65536 units and 1.0 is also 65536; the table steps by 4 units, so angle 3 still
// reads entry 0.
TEST(Fix, CosineAndSineAtTheQuadrants) {
  struct Case {
    int32_t angle, cos, sin;
  } cases[] = {
      {0, 65536, 0}, {16384, 0, 65536}, {32768, -65536, 0}, {49152, 0, -65536}, {65536, 65536, 0},
      {-16384, 0, -65536}, {3, 65536, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FIXcos(c.angle), c.cos) << c.angle;
    EXPECT_EQ(FIXsin(c.angle), c.sin) << c.angle;
  }
  // The table is computed in double with pi/2 rounded to single precision.
  EXPECT_EQ(FIXcos(8192), int32_t(std::cos(2048 * double(1.5707964f) / 4096) * 65536));
  EXPECT_EQ(FIXcos(8192 + 16384), -FIXcos(8192));
}

TEST(Fix, Polar) {
  struct Case {
    int32_t x, y, angle, length;
  } cases[] = {
      {0, 0, 0, 0}, {-1, 0, 32768, 256}, {0, -1, 49152, 256}, {1, 0, 0, 256}, {0, 1, 16384, 256},
  };
  for (const Case& c : cases) {
    int32_t a = -1, l = -1;
    FIXpolar(&a, &l, c.x, c.y);
    EXPECT_EQ(a, c.angle) << c.x << "," << c.y;
    EXPECT_EQ(l, c.length) << c.x << "," << c.y;
  }
  int32_t a, l;
  FIXpolar(&a, &l, 3, 4);
  // Lengths carry 8 fraction bits: 5 * 256 = 1280.
  EXPECT_EQ(l, 1280);
  EXPECT_EQ(a, int32_t(std::atan2(4.0, 3.0) * 32768 / M_PI + 0.5));
  FIXpolar(nullptr, &l, 300, 0);
  EXPECT_EQ(l, 76800);
  FIXpolar(&a, nullptr, -3, -4);
  // Mirrors the angle of (3, 4), which is 9672, across both axes: 32768 - 9672 = 23096, then 65536
  // - 23096 = 42440.
  EXPECT_EQ(a, (0x10000 - ((32768 - int32_t(std::atan2(4.0, 3.0) * 32768 / M_PI + 0.5)) & 0xFFFF)) & 0xFFFF);
}
