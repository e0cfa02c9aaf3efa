// Lunisolar astronomy: day values, solar terms, new moons and lunisolar dates with their rokuyo.
#include <gtest/gtest.h>

#include <cmath>

#include "calendar/lunar.h"

namespace {

PlanDate ymd(int y, int m, int d, int h = 0) {
  return {int16_t(y), int16_t(m), 0, int16_t(d), int16_t(h), 0, 0, 0};
}

TEST(Lunar, JulianDayAndBack) {
  PlanDate d = ymd(2000, 1, 1);
  // Day values are whole at midnight and reach .5 at noon, half a day below the astronomical
  // Julian day, which is 2451545.0 at noon on this date.
  EXPECT_EQ(LUNjulianDay(&d), 2451544.0);
  d.hour = 12;
  EXPECT_EQ(LUNjulianDay(&d), 2451544.5);
  struct Case {
    int y, m, d;
  } cases[] = {{2000, 1, 1}, {2000, 2, 29}, {2004, 12, 31}, {1900, 3, 1}, {2005, 3, 20}, {2100, 2, 28}};
  for (const Case& c : cases) {
    PlanDate in = ymd(c.y, c.m, c.d, 18);
    in.minute = 30;
    PlanDate out{};
    LUNdateFromJulianDay(&out, LUNjulianDay(&in));
    EXPECT_EQ(out.year, c.y);
    EXPECT_EQ(out.month, c.m);
    EXPECT_EQ(out.day, c.d) << c.y << "-" << c.m;
    EXPECT_EQ(out.hour, 18);
    // 18:30 is 18.5/24 of a day, which has no exact binary form, so the minute may come back one
    // off.
    EXPECT_NEAR(out.minute, 30, 1);
  }
}

TEST(Lunar, NormalizeDegrees) {
  // Whole negative turns end on 360 while whole positive turns end on 0, so callers cannot assume
  // a result below 360.
  EXPECT_EQ(LUNnormalizeDegrees(-720), 360);
  EXPECT_EQ(LUNnormalizeDegrees(720), 0);
  EXPECT_DOUBLE_EQ(LUNnormalizeDegrees(-90), 270);
  EXPECT_DOUBLE_EQ(LUNnormalizeDegrees(370), 10);
}

TEST(Lunar, EquinoxDays) {
  // The angle is the sun's longitude, 0 at the spring and 180 at the autumn equinox, and the
  // neighbouring days must give 0. Days are Japanese ones: the autumn equinox of 2005 fell late on
  // 22 September in UTC, which is already the 23rd in Japan.
  struct Case {
    int y, m, d;
    double angle;
    int want;
  } cases[] = {{2005, 3, 20, 0, 1},   {2005, 3, 19, 0, 0},   {2005, 3, 21, 0, 0},
               {2005, 9, 23, 180, 1}, {2005, 9, 22, 180, 0}, {2005, 9, 24, 180, 0},
               {2004, 3, 20, 0, 1},   {2012, 3, 20, 0, 1},   {2012, 9, 22, 180, 1}};
  for (const Case& c : cases) {
    PlanDate d = ymd(c.y, c.m, c.d);
    EXPECT_EQ(LUNisSolarTermDay(LUNjulianDay(&d), c.angle), c.want) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(Lunar, NewMoonAndSolarTerm) {
  // The new moon of 2005-02-09 (JST about 07:28) and the spring equinox of 2005 (JST 2005-03-20 21:33).
  PlanDate d = ymd(2005, 2, 20);
  // The search runs backwards from the given day, here 11 days. In UTC this new moon still belongs
  // to 8 February, so the expected 9 also pins the result to Japanese time.
  double moon = LUNnewMoon(LUNjulianDay(&d));
  PlanDate m{};
  LUNdateFromJulianDay(&m, moon);
  EXPECT_EQ(m.month, 2);
  EXPECT_EQ(m.day, 9);
  d = ymd(2005, 4, 1);
  SolarTerm term{};
  // Looks back to the latest multiple of 90 degrees, so 1 April yields the equinox at longitude 0,
  // not the solstice at 90 still to come.
  LUNlastSolarTerm90(LUNjulianDay(&d), &term);
  EXPECT_EQ(term.longitude, 0);
  LUNdateFromJulianDay(&m, term.time);
  EXPECT_EQ(m.month, 3);
  EXPECT_EQ(m.day, 20);
  EXPECT_EQ(m.hour, 21);
}

// Lunisolar dates of known days (the old-calendar tables published for these years).
TEST(Lunar, LunarDates) {
  // The lunisolar year lags the civil one until its own new year: 1 January 2005 is still day 21
  // of month 11 of 2004. A leap month repeats the number of the month before it with leap set to
  // 1, as on 24 June 2017, and month 6 then clears the flag.
  struct Case {
    int y, m, d;
    int year, leap, month, day, rokuyo;
  } cases[] = {
      {2005, 2, 9, 2005, 0, 1, 1, 0},    {2004, 3, 21, 2004, 1, 2, 1, 1},  {2005, 1, 1, 2004, 0, 11, 21, 0},
      {2005, 2, 8, 2004, 0, 12, 30, 4},  {2017, 6, 24, 2017, 1, 5, 1, 4},  {2017, 6, 23, 2017, 0, 5, 29, 2},
      {2017, 7, 23, 2017, 0, 6, 1, 5},
  };
  for (const Case& c : cases) {
    PlanDate d = ymd(c.y, c.m, c.d);
    LunarState s{};
    LUNlunarDate(LUNjulianDay(&d), &s);
    EXPECT_EQ(s.year, c.year) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(s.leap, c.leap) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(s.month, c.month) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(s.day, c.day) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(s.rokuyo, c.rokuyo) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_TRUE(s.monthLength == 29 || s.monthLength == 30) << s.monthLength;
  }
}

TEST(Lunar, RokuyoIndexAndNames) {
  // The expected values follow (month + day - 2) % 6, so month 12, day 30 gives 40 % 6 = 4.
  EXPECT_EQ(LUNrokuyoIndex(1, 1), 0);
  EXPECT_EQ(LUNrokuyoIndex(12, 30), 4);
  EXPECT_EQ(LUNrokuyoIndex(6, 1), 5);
  EXPECT_STREQ(RokuyoNames[0], "\x90\xE6\x8F\x9F");
  EXPECT_STREQ(RokuyoNames[4], "\x91\xE5\x88\xC0");
}

}  // namespace
