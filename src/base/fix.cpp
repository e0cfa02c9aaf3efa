/*
 * Supplies integer random numbers and table-driven trigonometry. Two independent generators keep
 * their state at file level: a one-word congruential step whose tempered output becomes its next
 * state, and an MT19937 that produces 624 outputs at a time and seeds itself on first use. The
 * cosine and polar tables are built on first call and kept; sine is read from the cosine table a
 * quarter turn earlier.
 */
#include "base/fix.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "platform/clock.h"

namespace {

uint32_t gState;

// The Mersenne Twister keeps its own block and index; 625 means not seeded yet.
struct Twister {
  uint32_t mt[624];
  uint32_t out[624];
  uint32_t index = 625;

  void seed(uint32_t s) {
    mt[0] = s;
    for (uint32_t i = 1; i < 624; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
    // Marks the block as used up, so the next draw regenerates before it reads out[].
    index = 624;
  }
  void regenerate() {
    // Works in place and must run upwards: from i = 227 on, the word 397 places ahead wraps round
    // to one already renewed in this pass.
    for (int i = 0; i < 624; ++i) {
      uint32_t y = (mt[i] & 0x80000000u) | (mt[(i + 1) % 624] & 0x7FFFFFFFu);
      mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0);
    }
    for (int i = 0; i < 624; ++i) {
      uint32_t y = mt[i];
      y ^= y >> 11;
      y ^= (y << 7) & 0x9D2C5680u;
      y ^= (y << 15) & 0xEFC60000u;
      y ^= y >> 18;
      out[i] = y;
    }
    index = 0;
  }
  uint32_t next() {
    if (index == 625) seed(5489);
    if (index >= 624) regenerate();
    return out[index++];
  }
};
Twister gTwister;

uint32_t temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t clockSeed() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  uint32_t year = uint32_t(t.tm_year + 1900), month = uint32_t(t.tm_mon + 1), day = uint32_t(t.tm_mday);
  return year + day * month + PLTtimeMs() + uint32_t(t.tm_hour) * uint32_t(t.tm_wday) -
         uint32_t(t.tm_sec) * uint32_t(t.tm_min);
}

// Quarter-wave table: cos(i * (pi/2) / 4096) * 65536 with pi/2 in single precision.
const int32_t* cosTable() {
  static int32_t table[4097];
  static bool built = false;
  if (!built) {
    const double halfPi = double(1.5707964f);
    for (int i = 0; i <= 4096; ++i) table[i] = int32_t(std::cos(i * halfPi / 4096.0) * 65536.0);
    // Holds a quarter turn at exactly 0; this 4097th entry is needed because the mirrored quarters
    // index downwards from 4096.
    table[4096] = 0;
    built = true;
  }
  return table;
}

struct Polar {
  uint32_t angle, length;
};
const Polar* polarTable() {
  static std::vector<Polar> table;
  if (table.empty()) {
    // Row and column 256 serve interpolation only: FIXpolar reduces its coordinates below 256 and
    // then reads the neighbour at +1.
    table.resize(257 * 257);
    constexpr double kPi = 3.14159265358979323846;
    for (int y = 0; y <= 256; ++y)
      for (int x = 0; x <= 256; ++x)
        table[size_t(y) * 257 + size_t(x)] = {uint32_t(std::atan2(double(y), double(x)) * 32768.0 / kPi + 0.5),
                                              uint32_t(std::sqrt(double(x) * x + double(y) * y) * 256.0 + 0.5)};
  }
  return table.data();
}

}  // namespace

void FIXseedRandom() { gState = clockSeed(); }
void FIXsetRandomState(uint32_t s) { gState = s; }
uint32_t FIXgetRandomState() { return gState; }

uint32_t FIXrandom(uint32_t n) {
  uint32_t y = temper(gState * 1103515245u + 12345u);
  gState = y;
  if (n == 0) return 0;
  // The upper half of this draw is joined to sixteen bits of a second one, so the state advances
  // twice for a large n.
  if (n > 65536) return (FIXrandom(65536) + (y & 0xFFFF0000u)) % n;
  return (y >> 16) % n;
}

void FIXseedRandom2() { gTwister.seed(clockSeed()); }
void FIXsetRandom2Seed(uint32_t s) { gTwister.seed(s); }

uint32_t FIXrandom2(uint32_t n) {
  uint32_t v = gTwister.next();
  // The draw precedes the zero test, so n = 0 still uses up one output.
  return n == 0 ? 0 : v % n;
}

int32_t FIXcos(int32_t angle) {
  const int32_t* t = cosTable();
  uint32_t a = uint32_t(angle) & 0xFFFF;
  if (a < 16384) return t[a >> 2];
  // Mirrored quarter: angle 24576 gives index 4096 - 2048 = 2048 and the result -46340.
  if (a < 32768) return -t[4096 - ((a - 16384) >> 2)];
  if (a < 49152) return -t[(a - 32768) >> 2];
  return t[4096 - ((a - 49152) >> 2)];
}

int32_t FIXsin(int32_t angle) { return FIXcos(int32_t(uint32_t(angle) - 16384u)); }

void FIXpolar(int32_t* angle, int32_t* length, int32_t x, int32_t y) {
  const Polar* t = polarTable();
  // Negating in unsigned arithmetic keeps INT32_MIN from overflowing; its magnitude is 2147483648.
  uint32_t ax = x < 0 ? 0u - uint32_t(x) : uint32_t(x), ay = y < 0 ? 0u - uint32_t(y) : uint32_t(y);
  // Both coordinates are halved equally often, which keeps the direction: (1001, 302) needs s = 2
  // and becomes cell (250, 75) with remainders 1 and 2.
  uint32_t s = 0;
  while ((ax >> s) >= 256 || (ay >> s) >= 256) ++s;
  uint32_t X = ax >> s, Y = ay >> s, a, len;
  auto at = [&](uint32_t i, uint32_t j) { return t[size_t(j) * 257 + i]; };
  if (s == 0) {
    a = at(X, Y).angle;
    len = at(X, Y).length;
  } else {
    uint32_t m = 1u << s, fx = ax & (m - 1), fy = ay & (m - 1);
    auto lerp = [&](auto get) {
      return ((get(at(X + 1, Y)) * fx + get(at(X, Y)) * (m - fx)) * (m - fy) +
              (get(at(X + 1, Y + 1)) * fx + get(at(X, Y + 1)) * (m - fx)) * fy) / m / m;
    };
    a = lerp([](Polar p) { return p.angle; });
    len = lerp([s](Polar p) { return p.length << s; });
  }
  // The table covers one quadrant, the signs restore the others: (-1, -1) goes from 8192 to 24576
  // to 40960.
  if (x < 0) a = (32768 - a) & 0xFFFF;
  if (y < 0) a = (0u - a) & 0xFFFF;
  if (angle) *angle = int32_t(a);
  if (length) *length = int32_t(len);
}

void FIXreset() {
  gState = 0;
  // The index alone is enough, since the next draw then reseeds the whole block.
  gTwister.index = 625;
}
