// The calendar: recurrence kinds, holiday rules, the order of a day's events and the view.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "calendar/lunar.h"
#include "plan_fixture.h"

namespace {

// Adds events to the global PlanCalendar and checks which of them a given day matches. A date is
// built by ymd, where PLANnormalizeTime carries a day past the month's end into the next month;
// addEvent stores it with a kind and returns its index, and dayOn collects the indexes that match
// one day. Rules that look at the days around it need neighbours that dayOn has already matched.
// PLANreset empties the calendar between cases.
PlanDate ymd(int y, int m, int d, int h = 0, int mi = 0) {
  PlanDate date{int16_t(y), int16_t(m), 0, int16_t(d), int16_t(h), int16_t(mi), 0, 0};
  PLANnormalizeTime(&date);
  return date;
}

int32_t addEvent(uint32_t kind, PlanDate date) {
  PlanEvent e{};
  e.kind = kind;
  e.date = date;
  int32_t index = -1;
  EXPECT_EQ(PLANaddEvent(&index, &PlanCalendar, &e), 1);
  return index;
}

PlanDay dayOn(PlanDate date, const PlanDay* previous = nullptr, const PlanDay* next = nullptr) {
  PlanDay day{};
  day.date = date;
  PLANmatchDay(&day, &PlanCalendar, previous, next);
  return day;
}

using Calendar = PlanFixture;

// Kind 0x10 keeps the date, so 29 February is skipped in 2005 and not moved. 0x12 and 0x22 keep
// the weekday and its count in the month: 10 January 2005 is a second Monday, as are 9 January
// 2006 and 9 May 2005. 0x21 counts from the month's end: 30 January is the last day but one, as
// are 27 February and 29 April 2005.
TEST_F(Calendar, RecurrenceKinds) {
  // In kinds 0x3n and 0x4n the low digit is the interval less one. 0x33 repeats every 4 weeks, so
  // 13 March 2005 gives 10 April (28 days) but not 27 March (14); 0x42 repeats every 3 days. Both
  // also run backwards from the event's date. 0x50 and 0x53 cannot match here, because dayOn gets
  // no neighbours.
  struct Case {
    uint32_t kind;
    PlanDate event, tested;
    bool match;
  } cases[] = {
      {0x00, ymd(2005, 3, 1), ymd(2005, 3, 1), true},    {0x00, ymd(2005, 3, 1), ymd(2006, 3, 1), false},
      {0x10, ymd(2004, 2, 29), ymd(2008, 2, 29), true},  {0x10, ymd(2004, 2, 29), ymd(2005, 2, 28), false},
      {0x10, ymd(2004, 2, 29), ymd(2005, 3, 1), false},  {0x12, ymd(2005, 1, 10), ymd(2006, 1, 9), true},
      {0x12, ymd(2005, 1, 10), ymd(2006, 1, 16), false}, {0x20, ymd(2005, 1, 15), ymd(2007, 8, 15), true},
      {0x20, ymd(2005, 1, 15), ymd(2007, 8, 16), false}, {0x21, ymd(2005, 1, 31), ymd(2005, 2, 28), true},
      {0x21, ymd(2005, 1, 31), ymd(2004, 2, 29), true},  {0x21, ymd(2005, 1, 31), ymd(2005, 4, 30), true},
      {0x21, ymd(2005, 1, 31), ymd(2005, 4, 29), false}, {0x21, ymd(2005, 1, 30), ymd(2005, 2, 27), true},
      {0x21, ymd(2005, 1, 30), ymd(2005, 4, 29), true},  {0x21, ymd(2005, 1, 30), ymd(2005, 4, 30), false},
      {0x22, ymd(2005, 1, 10), ymd(2005, 5, 9), true},   {0x22, ymd(2005, 1, 10), ymd(2005, 5, 2), false},
      {0x30, ymd(2005, 3, 13), ymd(2005, 3, 20), true},  {0x30, ymd(2005, 3, 13), ymd(2005, 3, 21), false},
      {0x33, ymd(2005, 3, 13), ymd(2005, 4, 10), true},  {0x33, ymd(2005, 3, 13), ymd(2005, 2, 13), true},
      {0x33, ymd(2005, 3, 13), ymd(2005, 3, 27), false}, {0x3F, ymd(2005, 1, 2), ymd(2005, 4, 24), true},
      {0x3F, ymd(2005, 1, 2), ymd(2005, 4, 17), false},  {0x40, ymd(2005, 1, 2), ymd(1999, 7, 1), true},
      {0x42, ymd(2005, 1, 30), ymd(2005, 2, 2), true},   {0x42, ymd(2005, 1, 30), ymd(2005, 1, 27), true},
      {0x42, ymd(2005, 1, 30), ymd(2005, 2, 3), false},  {0x4F, ymd(2005, 1, 1), ymd(2005, 1, 17), true},
      {0x51, ymd(2000, 1, 1), ymd(2005, 3, 20), true},   {0x51, ymd(2000, 1, 1), ymd(2005, 3, 21), false},
      {0x52, ymd(2000, 1, 1), ymd(2005, 9, 23), true},   {0x52, ymd(2000, 1, 1), ymd(2005, 9, 22), false},
      {0x51, ymd(2000, 1, 1), ymd(2012, 3, 20), true},   {0x52, ymd(2000, 1, 1), ymd(2012, 9, 22), true},
      {0x60, ymd(2005, 3, 1), ymd(2005, 3, 1), false},   {0x50, ymd(2005, 3, 1), ymd(2005, 3, 1), false},
      {0x53, ymd(2005, 3, 1), ymd(2005, 3, 1), false},
  };
  for (const Case& c : cases) {
    PLANreset();
    // The added bit is a mark, which must come back in marks without the recurrence digits.
    addEvent(c.kind | 0x00100000, c.event);
    PlanDay day = dayOn(c.tested);
    EXPECT_EQ(day.matchCount, c.match ? 1 : 0) << std::hex << c.kind << std::dec << " " << c.tested.year << "-"
                                              << c.tested.month << "-" << c.tested.day;
    EXPECT_EQ(day.marks, c.match ? 0x00100000u : 0u);
    PLANclearDay(&day, &PlanCalendar);
  }
}

// A weekly Sunday mark, a yearly holiday on 2006-01-01 (a Sunday) and the substitute-holiday rule.
TEST_F(Calendar, SubstituteHoliday) {
  addEvent(0x30 | PLAN_MARK_SUNDAY, ymd(2005, 1, 2));
  addEvent(0x10 | PLAN_MARK_HOLIDAY, ymd(2005, 1, 1));
  int32_t substitute = addEvent(0x50 | PLAN_MARK_HOLIDAY, ymd(2005, 1, 1));
  PlanDay sunday = dayOn(ymd(2006, 1, 1));
  EXPECT_EQ(sunday.marks, PLAN_MARK_SUNDAY | PLAN_MARK_HOLIDAY);
  PlanDay monday = dayOn(ymd(2006, 1, 2), &sunday);
  ASSERT_EQ(monday.matchCount, 1);
  EXPECT_EQ(monday.matches[0], substitute);
  EXPECT_EQ(dayOn(ymd(2006, 1, 2)).matchCount, 0);  // no neighbour, no substitute
  PlanDay tuesday = dayOn(ymd(2006, 1, 3), &monday);
  EXPECT_EQ(tuesday.matchCount, 0);  // a holiday Monday is not a Sunday holiday
  PLANclearDay(&sunday, &PlanCalendar);
  PLANclearDay(&monday, &PlanCalendar);
  PLANclearDay(&tuesday, &PlanCalendar);

  // A Monday that already is a holiday gets no substitute.
  PLANreset();
  addEvent(0x30 | PLAN_MARK_SUNDAY, ymd(2005, 1, 2));
  addEvent(0x10 | PLAN_MARK_HOLIDAY, ymd(2005, 1, 1));
  // This makes 2 January 2006 a holiday of its own, so the single match must be this event and not
  // the rule.
  int32_t second = addEvent(0x10 | PLAN_MARK_HOLIDAY, ymd(2005, 1, 2));
  addEvent(0x50 | PLAN_MARK_HOLIDAY, ymd(2005, 1, 1));
  sunday = dayOn(ymd(2006, 1, 1));
  monday = dayOn(ymd(2006, 1, 2), &sunday);
  ASSERT_EQ(monday.matchCount, 1);
  EXPECT_EQ(monday.matches[0], second);
  PLANclearDay(&sunday, &PlanCalendar);
  PLANclearDay(&monday, &PlanCalendar);
}

TEST_F(Calendar, DayBetweenHolidays) {
  addEvent(0x10 | PLAN_MARK_HOLIDAY, ymd(2005, 5, 3));
  addEvent(0x10 | PLAN_MARK_HOLIDAY, ymd(2005, 5, 5));
  addEvent(0x30 | PLAN_MARK_SUNDAY, ymd(2005, 1, 2));
  // The rule needs both neighbours. In 2010, 3 May is a Monday and the day between counts; in 2009
  // both neighbours are holidays as well, but 3 May also carries the Sunday mark and the day does
  // not count.
  int32_t between = addEvent(0x53 | PLAN_MARK_HOLIDAY, ymd(2005, 1, 1));
  struct Case {
    int year;
    bool match;
  } cases[] = {{2005, true}, {2009, false}, {2010, true}};  // 2009: 5 May is a Tuesday, 3 May a Sunday
  for (const Case& c : cases) {
    PlanDay before = dayOn(ymd(c.year, 5, 3));
    PlanDay after = dayOn(ymd(c.year, 5, 5));
    PlanDay day = dayOn(ymd(c.year, 5, 4), &before, &after);
    EXPECT_EQ(day.matchCount == 1 && day.matches[0] == between, c.match) << c.year;
    EXPECT_EQ(dayOn(ymd(c.year, 5, 4), &before, nullptr).matchCount, 0);
    PLANclearDay(&before, &PlanCalendar);
    PLANclearDay(&after, &PlanCalendar);
    PLANclearDay(&day, &PlanCalendar);
  }
}

TEST_F(Calendar, OrderByTimeOfDay) {
  int32_t a = addEvent(0x40, ymd(2005, 1, 1, 9, 0));
  int32_t b = addEvent(0x40, ymd(2005, 1, 1, 0, 30));
  // The previous-day flag puts 23:00 before midnight, so this event sorts ahead of 00:30. The two
  // events at 9:00 keep the order in which they were added.
  int32_t c = addEvent(0x40 | PLAN_FLAG_PREVIOUS_DAY, ymd(2005, 1, 1, 23, 0));
  int32_t d = addEvent(0x40, ymd(2005, 1, 1, 9, 0));
  PlanDay day = dayOn(ymd(2005, 6, 1));
  ASSERT_EQ(day.matchCount, 4);
  EXPECT_EQ(std::vector<int32_t>(day.matches, day.matches + 4), (std::vector<int32_t>{c, b, a, d}));
  PLANclearDay(&day, &PlanCalendar);

  // Enough events for gaps above 1; ties by index.
  PLANreset();
  const int hours[] = {5, 3, 9, 3, 0, 23, 12, 5, 5, 1, 17, 3, 8, 2, 2, 20, 11, 4, 3, 6, 0, 5};
  for (int h : hours) addEvent(0x40, ymd(2005, 1, 1, h, 0));
  day = dayOn(ymd(2005, 6, 1));
  ASSERT_EQ(day.matchCount, int32_t(std::size(hours)));
  for (int i = 1; i < day.matchCount; ++i) {
    // After the reset, events are numbered from 0 in the order added, so a match is also an index
    // into hours. Hour and then index must rise strictly, which rules out duplicates too.
    int ha = hours[day.matches[i - 1]], hb = hours[day.matches[i]];
    EXPECT_TRUE(ha < hb || (ha == hb && day.matches[i - 1] < day.matches[i])) << i;
  }
  PLANclearDay(&day, &PlanCalendar);
}

TEST_F(Calendar, DayFlag) {
  // The plain event added first must not set the flag, so a 1 can come only from the second. When
  // one event has both bits, the cancelling one wins.
  struct Case {
    uint32_t kind;
    int32_t flag;
  } cases[] = {{0x40, 0}, {0x40 | PLAN_FLAG_DAY, 1}, {0x40 | PLAN_FLAG_DAY | PLAN_FLAG_CANCEL_DAY, 0}};
  for (const Case& c : cases) {
    PLANreset();
    addEvent(0x40, ymd(2005, 1, 1));
    addEvent(c.kind, ymd(2005, 1, 1));
    PlanDay day = dayOn(ymd(2005, 6, 1));
    EXPECT_EQ(day.flag, c.flag) << std::hex << c.kind;
    PLANclearDay(&day, &PlanCalendar);
  }
}

TEST_F(Calendar, InitFindsViewDayAndLoadsPlans) {
  // A plan line gives the kind, then year, month, day, weekday and hour; 15 March 2005 is a
  // Tuesday, hence the 2. The files are written here in another order than they are loaded, as the
  // event indexes below show.
  put("Dat/QB_PlanS.CPD", "0x30 2005 1 2 0 0 0 0 0 0 0 0 Sun x // every Sunday\n");
  put("Dat/QB_Plan.CPD", "0x10 2005 3 15 2 9 0 0 0 0 0 0 Day x\n");
  put("Dat/QB_PlanA.CPD", "0x40 2005 3 15 2 8 0 0 0 0 0 0 All x\n");
  PlanDate current = ymd(2005, 3, 15, 10, 0);
  ASSERT_EQ(PLANinit(&PlanCalendar, nullptr, &current), 1);
  EXPECT_EQ(PlanCalendar.loaded, 1);
  ASSERT_EQ(PlanCalendar.eventCount, 3);
  EXPECT_EQ(PlanCalendar.events[0].kind, 0x01000030u);
  EXPECT_EQ(PlanCalendar.events[1].kind, 0x04000040u);  // bit 31 only steers the search
  EXPECT_EQ(PlanCalendar.events[2].kind, 0x08000010u);
  ASSERT_EQ(PlanCalendar.viewCount, 1);
  const PlanDay& view = PlanCalendar.viewDays[0];
  EXPECT_EQ(view.date.year, 2005);
  EXPECT_EQ(view.date.month, 2);
  EXPECT_EQ(view.date.day, 26);
  EXPECT_EQ(view.date.weekday, 6);
  EXPECT_EQ(view.matchCount, 1);  // daily only
  const PlanDay& now = PlanCalendar.current;
  ASSERT_EQ(now.matchCount, 2);
  EXPECT_EQ(now.matches[0], 1);  // 08:00 before 09:00
  EXPECT_EQ(now.matches[1], 2);
  // 2005-03-15 is the sixth day of the second lunisolar month (new moon on 10 March).
  EXPECT_EQ(LunarDate.month, 2);
  EXPECT_EQ(LunarDate.day, 6);
  // Month 2 plus day 6 leaves 2 when divided by 6, and so does 1 plus 1 for the first day of a
  // lunisolar year, which is why ViewRokuyoFollowsLunarMonths expects 0 as well.
  EXPECT_EQ(now.rokuyo, 0);

  // A step of 1 moves the view from Saturday to Sunday, where the weekly event joins the daily
  // one. The marks stay 0 because the plan line sets no mark bit.
  ASSERT_EQ(PLANbuildView(&PlanCalendar, 1), 1);
  EXPECT_EQ(PlanCalendar.viewDays[0].date.day, 27);
  EXPECT_EQ(PlanCalendar.viewDays[0].date.weekday, 0);
  EXPECT_EQ(PlanCalendar.viewDays[0].marks, 0u);
  EXPECT_EQ(PlanCalendar.viewDays[0].matchCount, 2);

  EXPECT_EQ(PLANshutdown(&PlanCalendar), 1);
  EXPECT_EQ(PlanCalendar.loaded, 0);
  EXPECT_EQ(PlanCalendar.eventCount, 0);
  EXPECT_EQ(PlanCalendar.viewCount, 0);
  EXPECT_EQ(PLANbuildView(&PlanCalendar, 1), 0);  // no view to move
}

TEST_F(Calendar, InitWithViewDateAndNoPlans) {
  // Day 40 becomes 40 - 28 = 12 March inside ymd, before PLANinit sees it. With no plan file
  // written, PLANinit must still succeed.
  PlanDate view = ymd(2005, 2, 40);
  PlanDate current = ymd(2005, 3, 15);
  ASSERT_EQ(PLANinit(&PlanCalendar, &view, &current), 1);
  EXPECT_EQ(PlanCalendar.eventCount, 0);
  EXPECT_EQ(PlanCalendar.viewDays[0].date.month, 3);
  EXPECT_EQ(PlanCalendar.viewDays[0].date.day, 12);
  EXPECT_EQ(PlanCalendar.viewDays[0].matchCount, 0);
}

// A run of view days across lunisolar month starts takes each day's own rokuyo.
TEST_F(Calendar, ViewRokuyoFollowsLunarMonths) {
  PlanDate view = ymd(2004, 12, 20);
  PlanDate current = ymd(2005, 1, 1);
  ASSERT_EQ(PLANinit(&PlanCalendar, &view, &current), 1);
  const int32_t n = 75;
  // PLANinit leaves a single view day, which is grown here to 75. The old pointer is dead after
  // this call, so the new one must go back into PlanCalendar. Day 0 keeps its date, from which a
  // step of 0 rebuilds the run; only the later days are zeroed.
  PlanDay* days = static_cast<PlanDay*>(std::realloc(PlanCalendar.viewDays, sizeof(PlanDay) * n));
  ASSERT_NE(days, nullptr);
  std::memset(days + 1, 0, sizeof(PlanDay) * (n - 1));
  PlanCalendar.viewDays = days;
  PlanCalendar.viewCount = n;
  ASSERT_EQ(PLANbuildView(&PlanCalendar, 0), 1);
  for (int32_t i = 0; i < n; ++i) {
    // The expected value starts from an empty state for each date, so nothing carries over from
    // the day before.
    LunarState s{};
    LUNlunarDate(LUNjulianDay(&days[i].date), &s);
    EXPECT_EQ(days[i].rokuyo, s.rokuyo) << i;
  }
  // 51 days after 20 December: 11 to the end of the month, 31 for January and 9 more, which is the
  // first day of a lunisolar year.
  EXPECT_EQ(days[51].date.month, 2);
  EXPECT_EQ(days[51].date.day, 9);
  EXPECT_EQ(days[51].rokuyo, 0);
}

}  // namespace
