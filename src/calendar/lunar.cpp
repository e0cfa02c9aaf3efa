// Lunisolar astronomy from short periodic series for the ecliptic longitudes of the sun and the moon.
// Doubles on x86-64 are computed in SSE2 at 53 bits already, so no precision control is needed.
#include "calendar/lunar.h"

#include <cmath>
#include <cstdlib>

// Converts between calendar dates and day values, and derives the lunisolar date from the
// positions of sun and moon. Both longitudes are sums of cosine terms over time in centuries of
// 36525 days from 2451545.0. The searches for solar terms and new moons step through time in
// proportion to the angle still left, until a step is within a second. LUNlunarDate builds on both
// searches: it anchors the months at the last equinox or solstice, numbers five of them from there
// and picks the one holding the given day.
LunarState LunarDate;
const char* const RokuyoNames[6] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                                    "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};

namespace {

// One cosine term: amplitude a in degrees, rate w in degrees per century and phase p in degrees.
struct Term {
  double a, w, p;
};

const Term kSunTerms[] = {
    {1.9147, 35999.05, 267.52}, {0.02, 71998.1, 265.1}, {0.002, 32964, 158}, {0.0018, 19, 159},
    {0.0018, 445267, 208},      {0.0015, 45038, 254},   {0.0013, 22519, 352}, {0.0007, 3035, 110},
    {0.0007, 9038, 64},         {0.0007, 65929, 45},    {0.0006, 33718, 316}, {0.0005, 155, 118},
    {0.0005, 2281, 221},        {0.0004, 29930, 48},    {0.0004, 31557, 161},
};

const Term kMoonTerms[] = {
    {6.2888, 477198.868, 44.963}, {1.274, 413335.35, 10.74}, {0.6583, 890534.22, 145.7},
    {0.2136, 954397.74, 179.93},  {0.1851, 35999.05, 87.53}, {0.1144, 966404, 276.5},
    {0.0588, 63863.5, 124.2},     {0.0571, 377336.3, 13.2},  {0.0533, 1367733.1, 280.7},
    {0.0458, 854535.2, 148.2},    {0.0409, 441199.8, 47.4},  {0.0347, 445267.1, 27.9},
    {0.0304, 513197.9, 222.5},    {0.0154, 75870, 41},       {0.0125, 1443603, 52},
    {0.011, 489205, 142},         {0.0107, 1303870, 246},    {0.01, 1431597, 315},
    {0.0085, 826671, 111},        {0.0079, 449334, 188},     {0.0068, 926533, 323},
    {0.0052, 31932, 107},         {0.005, 481266, 205},      {0.004, 133, 29},
    {0.004, 1331734, 283},        {0.004, 1844932, 56},      {0.0038, 1781068, 21},
    {0.0037, 541062, 259},        {0.0028, 1934, 145},       {0.0027, 918399, 182},
    {0.0026, 1379739, 17},        {0.0024, 99863, 122},      {0.0023, 922466, 163},
    {0.0022, 818536, 151},        {0.0021, 71998, 85},       {0.0021, 341337, 16},
    {0.0021, 990397, 357},        {0.0018, 401329, 274},     {0.0016, 1856938, 152},
    {0.0012, 1267871, 249},       {0.0011, 1920802, 186},    {0.0009, 858602, 129},
    {0.0008, 1403732, 98},        {0.0007, 27864, 127},      {0.0007, 405201, 50},
    {0.0007, 485333, 186},        {0.0007, 790672, 114},     {0.0006, 111869, 38},
    {0.0006, 2258267, 156},       {0.0005, 509131, 242},     {0.0005, 1745069, 24},
    {0.0005, 1908795, 90},        {0.0004, 12006, 187},      {0.0004, 39871, 223},
    {0.0003, 4067, 70},           {0.0003, 349472, 337},     {0.0003, 381404, 354},
    {0.0003, 549197, 220},        {0.0003, 958465, 340},     {0.0003, 1808933, 58},
    {0.0003, 2322131, 191},
};

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kZone = 0.375;  // 9 hours
constexpr double kSecond = 1.0 / 86400.0;

double cosDeg(double x) { return std::cos(LUNnormalizeDegrees(x) * kRad); }

template <size_t N>
double series(const Term (&terms)[N], double t) {
  double sum = 0;
  for (const Term& k : terms) sum += k.a * cosDeg(k.w * t + k.p);
  return sum;
}

// A day value split at the local day's start, as the iterations step it.
struct Split {
  // t1 holds whole days and t2 the day fraction moved back 9 hours to Universal Time. Keeping them
  // apart saves precision for steps of about a second; centuries() adds the 0.5 that day values
  // leave out.
  double t1, t2;
  explicit Split(double j) : t1(std::trunc(j)), t2(j - std::trunc(j) - kZone) {}
  double centuries() const { return ((t2 + 0.5) + (t1 - 2451545.0)) / 36525.0; }
  double value() const { return t1 + t2 + kZone; }
  void subtract(double dt) {
    double whole = std::trunc(dt);
    t1 -= whole;
    t2 -= dt - whole;
    // Borrowing a day leaves the sum t1 + t2 unchanged.
    if (t2 < 0) t1 -= 1, t2 += 1;
  }
};

void lastSolarTerm(double j, double step, SolarTerm* out) {
  Split s(j);
  // The target is fixed before the loop, rounding down to a multiple of step: longitude 100 with
  // step 30 gives 90, so the first step goes back about 10.1 days.
  double target = step * std::trunc(LUNsunLongitude(s.centuries()) / step);
  double dt;
  do {
    double d = LUNsunLongitude(s.centuries()) - target;
    // Takes the short way round at 0 degrees: longitude 359.9 against target 0 becomes -0.1, a
    // small step forward instead of almost a year back.
    if (d > 180) d -= 360;
    else if (d < -180) d += 360;
    dt = d * (365.2 / 360.0);
    s.subtract(dt);
  } while (std::fabs(dt) > kSecond);
  out->time = s.value();
  out->longitude = target;
}

int64_t day(double j) { return static_cast<int64_t>(std::trunc(j)); }

}  // namespace

double LUNnormalizeDegrees(double x) {
  if (x >= 0) return x - 360.0 * std::trunc(x / 360.0);
  // Negative angles are measured back from a full turn: -30 gives 330.
  return 360.0 - (-x - 360.0 * std::trunc(-x / 360.0));
}

double LUNsunLongitude(double t) {
  double base = LUNnormalizeDegrees(LUNnormalizeDegrees(36000.7695 * t) + 280.4659);
  // The extra term shares rate and phase with the first entry of kSunTerms, so it makes that
  // amplitude shrink slowly as t grows.
  return LUNnormalizeDegrees(series(kSunTerms, t) - 0.0048 * t * cosDeg(35999.05 * t + 267.52) + base);
}

double LUNmoonLongitude(double t) {
  double base = LUNnormalizeDegrees(LUNnormalizeDegrees(481267.8809 * t) + 218.3162);
  return LUNnormalizeDegrees(series(kMoonTerms, t) + base);
}

double LUNjulianDay(const PlanDate* date) {
  double y = date->year, m = date->month;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. 2000-01-01 becomes year 1999, month 13 and yields 2451544.
  if (m < 3) y -= 1, m += 12;
  return std::trunc(365.25 * y) + std::trunc(y * 0.0025) - std::trunc(y * 0.01) + std::trunc(30.59 * (m - 2)) +
         1721088 + date->day + date->hour / 24.0 + date->minute / 1440.0 + date->second / 86400.0 +
         date->millisecond / 86400000.0;
}

void LUNdateFromJulianDay(PlanDate* date, double j) {
  // Reverses LUNjulianDay through centuries (b), years (c) and months (e). For 2451544, b is 68, c
  // is 99 and e is 11, so f is 1 and the result is 2000-01-01.
  double a = std::trunc(j + 68570);
  double b = std::trunc(a / 36524.25);
  a -= std::trunc(36524.25 * b + 0.75);
  double c = std::trunc((a + 1) / 365.2425);
  double d = a - std::trunc(365.25 * c) + 31;
  double e = std::trunc(d / 30.59);
  double f = std::trunc(e / 11);
  date->day = static_cast<int16_t>(d - std::trunc(30.59 * e));
  date->month = static_cast<int16_t>(e - 12 * f + 2);
  date->year = static_cast<int16_t>(c + 100 * b + f - 4900);
  // Needs year and month already stored, since the month length is taken from the same record.
  if (date->month == 2 && date->day >= 29) date->day = static_cast<int16_t>(PLANdaysInMonth(date));
  int64_t ms = static_cast<int64_t>((j - std::floor(j)) * 86400000.0);
  date->hour = static_cast<int16_t>(ms / 3600000);
  date->minute = static_cast<int16_t>(ms / 60000 % 60);
  date->second = static_cast<int16_t>(ms / 1000 % 60);
  date->millisecond = static_cast<int16_t>(ms % 1000);
}

int LUNisSolarTermDay(double j, double angle) {
  double n = std::trunc(j);
  // Local midnight is n + 0.125 in Universal Time: the 0.5 put back, less 9 hours. l1 and l2 are
  // the sun at the start of this day and of the next.
  double l1 = LUNsunLongitude((n - 2451545) / 36525 + 0.125 / 36525);
  double l2 = LUNsunLongitude((n + 1 - 2451545) / 36525 + 0.125 / 36525);
  double a = LUNnormalizeDegrees(angle);
  // On the day the sun passes 360, for example from 359.6 to 0.6, the range is in two pieces.
  if (l1 > l2) return a >= l1 || a < l2;
  return l1 <= a && a < l2;
}

void LUNlastSolarTerm90(double j, SolarTerm* out) { lastSolarTerm(j, 90, out); }
void LUNlastSolarTerm30(double j, SolarTerm* out) { lastSolarTerm(j, 30, out); }

double LUNnewMoon(double j) {
  Split s(j);
  double restart = std::trunc(j - 26);
  double dt;
  for (int counter = 1;; ++counter) {
    double t = s.centuries();
    double ls = LUNsunLongitude(t), lm = LUNmoonLongitude(t);
    double d = lm - ls;
    // The first pass must go backwards to reach the new moon before j: a moon 10 degrees behind
    // the sun counts as 350 ahead, about 28.7 days back.
    if (counter == 1 && d < 0) d = LUNnormalizeDegrees(d);
    else if (ls >= 0 && ls <= 20 && lm >= 300) d = 360 - LUNnormalizeDegrees(d);
    else if (std::fabs(d) > 40) d = LUNnormalizeDegrees(d);
    dt = d * (29.530589 / 360.0);
    s.subtract(dt);
    // No convergence after 15 passes restarts the search 26 days before j; after more than 30 it
    // gives up, so the loop always ends.
    if (counter == 15 && std::fabs(dt) > kSecond) {
      s.t1 = restart, s.t2 = 0;
    } else if (counter > 30 && std::fabs(dt) > kSecond) {
      s.t1 = j, s.t2 = 0;
      break;
    }
    if (std::fabs(dt) <= kSecond) break;
  }
  return s.value();
}

void LUNlunarDate(double j, LunarState* state) {
  SolarTerm c[4];
  LUNlastSolarTerm90(j, &c[0]);
  // 32 days is longer than the sun needs for 30 degrees but far short of 60, so searching back
  // from there finds the very next term.
  for (int i = 1; i < 4; ++i) LUNlastSolarTerm30(c[i - 1].time + 32, &c[i]);
  double n[6];
  n[0] = LUNnewMoon(c[0].time);
  for (int i = 1; i <= 4; ++i) {
    n[i] = LUNnewMoon(n[i - 1] + 30);
    // 26 days or less apart means the search fell back on the same new moon, so it is repeated
    // from further ahead.
    if (std::llabs(day(n[i - 1]) - day(n[i])) <= 26) n[i] = LUNnewMoon(n[i - 1] + 35);
  }
  // Shifts the list until n[0] opens the month containing c[0]. Whole days are compared, because a
  // month starts on the day of its new moon whatever the hour.
  if (day(n[1]) <= day(c[0].time)) {
    for (int i = 0; i < 4; ++i) n[i] = n[i + 1];
    n[4] = LUNnewMoon(n[3] + 35);
  } else if (day(n[0]) > day(c[0].time)) {
    for (int i = 4; i > 0; --i) n[i] = n[i - 1];
    n[0] = LUNnewMoon(n[0] - 27);
  }
  // c[0] to c[3] spans 90 degrees, normally three months. A fourth new moon by c[3] means one
  // extra month, which has to be leap.
  bool leapPossible = day(n[4]) <= day(c[3].time);
  struct Month {
    int32_t number, leap;
    int64_t start;
  } m[5];
  // Longitudes 0, 90, 180 and 270 give months 2, 5, 8 and 11.
  m[0] = {static_cast<int32_t>(c[0].longitude / 30) + 2, 0, day(n[0])};
  if (m[0].number > 12) m[0].number -= 12;
  for (int i = 1; i <= 4; ++i) {
    if (leapPossible && i != 1) {
      int64_t term = day(c[i - 1].time);
      if (term <= day(n[i - 1]) || term >= day(n[i])) {
        // A leap month repeats the number before it, as in 5, 6, 6, 7, 8. Clearing leapPossible
        // allows just one.
        m[i - 1].number = m[i - 2].number;
        m[i - 1].leap = 1;
        leapPossible = false;
      }
    }
    m[i] = {m[i - 1].number + 1, 0, day(n[i])};
    if (m[i].number > 12) m[i].number = 1;
  }
  int64_t today = day(j);
  int k = 0;
  while (k < 4 && m[k + 1].start <= today) ++k;
  int64_t next;
  if (k < 4) {
    next = m[k + 1].start;
  } else {
    // The fifth month has no start after it among those computed: the next new moon serves.
    n[5] = LUNnewMoon(n[4] + 30);
    if (std::llabs(day(n[4]) - day(n[5])) <= 26) n[5] = LUNnewMoon(n[4] + 35);
    next = day(n[5]);
  }
  PlanDate civil{};
  LUNdateFromJulianDay(&civil, j);
  state->leap = m[k].leap;
  state->month = m[k].number;
  state->day = static_cast<int32_t>(today - m[k].start + 1);
  state->monthLength = static_cast<int32_t>(next - m[k].start);
  state->year = civil.year;
  // Early in the civil year the lunisolar year has not turned yet: month 12 in January still
  // belongs to the year before.
  if (state->month > 9 && state->month > civil.month) --state->year;
  state->rokuyo = LUNrokuyoIndex(state->month, state->day);
}

int32_t LUNrokuyoIndex(int32_t month, int32_t day) { return ((month + day - 2) % 6 + 6) % 6; }
