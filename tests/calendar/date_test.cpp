// Date arithmetic: month lengths, day numbers, weekdays, normalising and stepping by days.
#include <gtest/gtest.h>

#include "calendar/date.h"

namespace {

// The third PlanDate field is the weekday, left at 0 here, so a test that depends on it must set
// it or have it computed. The casts are needed because a braced list rejects narrowing from int.
PlanDate ymd(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return {int16_t(y), int16_t(m), 0, int16_t(d), int16_t(h), int16_t(mi), int16_t(s), int16_t(ms)};
}

// Century years are the edge case: 1900 and 2100 divide by 100 but not by 400 and keep 28 days,
// while 1600 and 2000 get 29.
TEST(Date, DaysInMonth) {
  struct Case {
    int y, m, days;
  } cases[] = {{2000, 2, 29}, {2004, 2, 29}, {1900, 2, 28}, {2005, 2, 28}, {2005, 1, 31},
               {2005, 4, 30}, {2005, 12, 31}, {1600, 2, 29}, {2100, 2, 28}};
  for (const Case& c : cases) {
    PlanDate d = ymd(c.y, c.m, 1);
    EXPECT_EQ(PLANdaysInMonth(&d), c.days) << c.y << "-" << c.m;
  }
}

// Weekdays checked against Python's datetime (isoweekday() % 7).
TEST(Date, DayNumberAndWeekday) {
  // Day 1 is 1 January of year 1, and number % 7 gives the weekday with 0 for Sunday: 731947 % 7 =
  // 6, a Saturday.
  struct Case {
    int y, m, d, number, weekday;
  } cases[] = {{1, 1, 1, 1, 1},           {2005, 1, 1, 731947, 6},  {2000, 2, 29, 730179, 2},
               {2000, 3, 1, 730180, 3},   {1900, 3, 1, 693655, 4},  {9999, 12, 31, 3652059, 5},
               {2005, 3, 15, 732020, 2},  {2026, 12, 19, 739969, 6}};
  for (const Case& c : cases) {
    PlanDate d = ymd(c.y, c.m, c.d, 13, 59);
    EXPECT_EQ(PLANdayNumber(&d), c.number) << c.y << "-" << c.m << "-" << c.d;
    ASSERT_EQ(PLANnormalizeTime(&d), 1);
    EXPECT_EQ(d.weekday, c.weekday) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(Date, NormalizeTimeCarriesBothWays) {
  // Day 60 of February 2005 passes 28 + 31 = 59 days and lands on 1 April; day 0 is the last day
  // of the month before. Results outside years 1 to 9999 are clamped to the first or last
  // representable moment.
  struct Case {
    PlanDate in, out;
  } cases[] = {
      {ymd(2005, 12, 31, 23, 59, 59, 1001), ymd(2006, 1, 1, 0, 0, 0, 1)},
      {ymd(2005, 3, 1, 0, 0, 0, -1), ymd(2005, 2, 28, 23, 59, 59, 999)},
      {ymd(2004, 3, 0), ymd(2004, 2, 29)},
      {ymd(2005, 13, 1), ymd(2006, 1, 1)},
      {ymd(2005, 0, 15), ymd(2004, 12, 15)},
      {ymd(2005, 1, 32), ymd(2005, 2, 1)},
      {ymd(2005, 1, 1, -1), ymd(2004, 12, 31, 23)},
      {ymd(2005, 2, 60), ymd(2005, 4, 1)},
      {ymd(0, 6, 1), ymd(1, 1, 1)},
      {ymd(1, 1, 1, 0, 0, 0, -1), ymd(1, 1, 1)},
      {ymd(9999, 12, 31, 24), ymd(9999, 12, 31, 23, 59, 59, 999)},
  };
  for (const Case& c : cases) {
    PlanDate d = c.in;
    // A stale weekday must be overwritten: the row ending on 2005-02-28 has to come out as 1.
    d.weekday = 5;
    ASSERT_EQ(PLANnormalizeTime(&d), 1);
    PlanDate want = c.out;
    EXPECT_EQ(d.year, want.year);
    EXPECT_EQ(d.month, want.month);
    EXPECT_EQ(d.day, want.day);
    EXPECT_EQ(d.hour, want.hour);
    EXPECT_EQ(d.minute, want.minute);
    EXPECT_EQ(d.second, want.second);
    EXPECT_EQ(d.millisecond, want.millisecond);
    EXPECT_EQ(d.weekday, PLANdayNumber(&d) % 7);
  }
  EXPECT_EQ(PLANnormalizeTime(nullptr), 0);
}

TEST(Date, NormalizeNewYearWeekday) {
  PlanDate d = ymd(2005, 12, 31, 23, 59, 59, 999);
  d.millisecond += 2;
  PLANnormalizeTime(&d);
  EXPECT_EQ(d.weekday, 0);
}

TEST(Date, AddDays) {
  struct Case {
    PlanDate from;
    int n;
    PlanDate to;
  } cases[] = {
      {ymd(2005, 3, 1), -1, ymd(2005, 2, 28)},     {ymd(2004, 3, 1), -1, ymd(2004, 2, 29)},
      {ymd(2005, 12, 31), 1, ymd(2006, 1, 1)},     {ymd(2005, 1, 1), -1, ymd(2004, 12, 31)},
      {ymd(2005, 1, 31), 29, ymd(2005, 3, 1)},     {ymd(2005, 3, 15), -400, ymd(2004, 2, 9)},
      {ymd(2000, 1, 1), 366, ymd(2001, 1, 1)},     {ymd(2005, 3, 15), 0, ymd(2005, 3, 15)},
  };
  for (const Case& c : cases) {
    PlanDate d = c.from;
    // PLANaddDays shifts the weekday already stored, so the 0 left by ymd has to be replaced by
    // the real one before stepping.
    PLANnormalizeTime(&d);
    ASSERT_EQ(PLANaddDays(&d, c.n), 1);
    EXPECT_EQ(d.year, c.to.year) << c.n;
    EXPECT_EQ(d.month, c.to.month) << c.n;
    EXPECT_EQ(d.day, c.to.day) << c.n;
    EXPECT_EQ(d.weekday, PLANdayNumber(&d) % 7) << c.n;
  }
}

// The weekday moves by n mod 7 whatever the day was, and the year is not clamped.
TEST(Date, AddDaysKeepsWeekdayArithmeticAndYear) {
  // Stepping back from the first day reaches year 0, where PLANnormalizeTime would clamp to 1-1-1.
  PlanDate d = ymd(1, 1, 1);
  d.weekday = 1;
  PLANaddDays(&d, -1);
  EXPECT_EQ(d.year, 0);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.weekday, 0);
  PlanDate e = ymd(2005, 3, 1);
  // 1 March 2005 is really a Tuesday (2). The wrong 3 survives a step of -14, a multiple of 7,
  // which shows that the weekday is not recomputed from the date.
  e.weekday = 3;
  PLANaddDays(&e, -14);
  EXPECT_EQ(e.weekday, 3);
}

}  // namespace
