// The calendar: which events fall on a day, the day's marks and the order of its events.
#include "calendar/calendar.h"

#include <cstdlib>
#include <cstring>

#include "calendar/lunar.h"
#include "platform/localtime.h"

// Tests plan events against days and keeps, for each day, its marks, its flag and the list of
// matching events. PLANinit loads the events, settles the current date and the first view day and
// then calls PLANbuildView, which must run again whenever either date changes. The build goes over
// the view twice, because some rules look at the marks of the neighbouring days: a scratch run
// finds those marks, then the real days are matched against it. Match lists hold indexes into the
// event table, so they go stale when the events are freed.
PlanState PlanCalendar;

namespace {

// The holiday and Sunday marks plus bit 0x00200000. Bit 0x00100000 also belongs to PLAN_MARKS but
// is left out, so a day carrying just that mark still counts as free for the substitute and
// between rules.
constexpr uint32_t kHolidayMarks = 0x00E00000;

// Counts blocks of seven days from the 1st, not calendar rows: days 1 to 7 give 0, 8 to 14 give 1
// and 29 to 31 give 4.
int32_t weekOfMonth(const PlanDate& d) { return (d.day - 1) / 7; }

// The distance has no sign, so the interval kinds repeat backwards from the event's date as well
// as forwards.
int32_t dayDistance(const PlanDate& a, const PlanDate& b) {
  int32_t d = PLANdayNumber(&a) - PLANdayNumber(&b);
  return d < 0 ? -d : d;
}

bool matches(const PlanEvent& ev, const PlanDay& day, const PlanDay* previous, const PlanDay* next) {
  const PlanDate& e = ev.date;
  const PlanDate& d = day.date;
  uint32_t kind = ev.kind & 0xFF;
  // Kinds 0x31 to 0x3F repeat every 2 to 16 weeks: 0x31 - 0x2F = 2, so the distance must be a
  // multiple of 14 days. Kinds 0x41 to 0x4F do the same with 2 to 16 days.
  if (kind >= 0x31 && kind <= 0x3F) return e.weekday == d.weekday && dayDistance(e, d) % (7 * int32_t(kind - 0x2F)) == 0;
  if (kind >= 0x41 && kind <= 0x4F) return dayDistance(e, d) % int32_t(kind - 0x3F) == 0;
  switch (kind) {
    case PLAN_KIND_DATE: return e.year == d.year && e.month == d.month && e.day == d.day;
    case PLAN_KIND_YEARLY: return e.month == d.month && e.day == d.day;
    case PLAN_KIND_YEARLY_NTH:
      return e.month == d.month && weekOfMonth(e) == weekOfMonth(d) && e.weekday == d.weekday;
    case PLAN_KIND_MONTHLY: return e.day == d.day;
    // Compares the days left in each month. An event on 31 January has 0 left and so falls on 28
    // February in a common year.
    case PLAN_KIND_MONTHLY_FROM_END: return PLANdaysInMonth(&e) - e.day == PLANdaysInMonth(&d) - d.day;
    case PLAN_KIND_MONTHLY_NTH: return weekOfMonth(e) == weekOfMonth(d) && e.weekday == d.weekday;
    case PLAN_KIND_WEEKLY: return e.weekday == d.weekday;
    case PLAN_KIND_DAILY: return true;
    case PLAN_KIND_SUBSTITUTE:
      // The day before must carry both marks at once. The day's own marks hold just what events
      // earlier in the table have added so far, so the place of this event in the table affects
      // the result.
      return previous && (previous->marks & (PLAN_MARK_HOLIDAY | PLAN_MARK_SUNDAY)) == (PLAN_MARK_HOLIDAY | PLAN_MARK_SUNDAY) &&
             !(day.marks & kHolidayMarks);
    case PLAN_KIND_SPRING_EQUINOX:
      // The date window comes first, so the solar term is looked up for at most seven days of the
      // month.
      return d.month == 3 && d.day >= 18 && d.day <= 24 && LUNisSolarTermDay(LUNjulianDay(&d), 0);
    case PLAN_KIND_AUTUMN_EQUINOX:
      return d.month == 9 && d.day >= 20 && d.day <= 26 && LUNisSolarTermDay(LUNjulianDay(&d), 180);
    case PLAN_KIND_BETWEEN: {
      auto framing = [](const PlanDay* n) { return n && (n->marks & PLAN_MARK_HOLIDAY) && !(n->marks & 0x00600000); };
      return framing(previous) && framing(next) && !(day.marks & kHolidayMarks);
    }
    default: return false;
  }
}

// Milliseconds since midnight. An event flagged for the previous day sorts below zero: 23:00
// becomes 82800000 - 86400000 = -3600000, ahead of an event at 00:00.
int64_t sortKey(const PlanEvent& ev) {
  const PlanDate& t = ev.date;
  int64_t key = ((int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  return ev.kind & PLAN_FLAG_PREVIOUS_DAY ? key - 86400000 : key;
}

// Shell sort by time of day; equal times keep the lower event index first.
void sortMatches(int32_t* list, int32_t count, const PlanEvent* events) {
  // Shell sort is not stable by itself, so the index has to be part of the comparison.
  auto before = [&](int32_t a, int32_t b) {
    int64_t ka = sortKey(events[a]), kb = sortKey(events[b]);
    return ka < kb || (ka == kb && a < b);
  };
  int32_t gap = 1;
  if (count / 3 > 1)
    while (gap < count / 3) gap = 3 * gap + 1;
  // The gaps run down 13, 4, 1. For 20 entries the start is 13, the first gap not below 20 / 3 =
  // 6; short lists start at 1, a plain insertion sort.
  for (; gap >= 1; gap /= 3) {
    for (int32_t i = gap; i < count; ++i) {
      int32_t v = list[i], j = i;
      for (; j >= gap && before(v, list[j - gap]); j -= gap) list[j] = list[j - gap];
      list[j] = v;
    }
  }
}

PlanDate movedBy(PlanDate d, int32_t n) {
  PLANaddDays(&d, n);
  return d;
}

int32_t rokuyoOf(const PlanDate& d, LunarState* state) {
  LUNlunarDate(LUNjulianDay(&d), state);
  return state->rokuyo;
}

// Matches days dates start, start + 1, ... in order, each with its neighbours.
void matchRun(PlanDay* days, int32_t count, const PlanDate& start, const PlanState* calendar) {
  for (int32_t i = 0; i < count; ++i) days[i].date = movedBy(start, i);
  // When a day is matched here, the day before already has its marks but the day after has none
  // yet. A rule that needs both neighbours can therefore match only when the caller repeats the
  // day against a finished run.
  for (int32_t i = 0; i < count; ++i)
    PLANmatchDay(&days[i], calendar, i > 0 ? &days[i - 1] : nullptr, i + 1 < count ? &days[i + 1] : nullptr);
}

void clearDays(PlanDay* days, int32_t count, const PlanState* calendar) {
  for (int32_t i = 0; i < count; ++i) PLANclearDay(&days[i], calendar);
}

void freeView(PlanState* calendar) {
  if (calendar->viewDays) clearDays(calendar->viewDays, calendar->viewCount, calendar);
  std::free(calendar->viewDays);
  calendar->viewDays = nullptr;
  calendar->viewCount = 0;
}

}  // namespace

// Keeps the date and the rokuyo, which PLANbuildView relies on when it clears the view before
// reading its first date.
int PLANclearDay(PlanDay* day, const PlanState*) {
  std::free(day->matches);
  day->matches = nullptr;
  day->matchCount = 0;
  day->marks = 0;
  day->flag = 0;
  return 1;
}

// Marks and flag are gathered even if the list cannot be allocated; the day then simply reports no
// matches. A list that is kept belongs to the day until PLANclearDay frees it.
int PLANmatchDay(PlanDay* day, const PlanState* calendar, const PlanDay* previous, const PlanDay* next) {
  PLANclearDay(day, calendar);
  int32_t* list = calendar->eventCount > 0
                      ? static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(calendar->eventCount)))
                      : nullptr;
  int32_t count = 0;
  for (int32_t i = 0; i < calendar->eventCount; ++i) {
    const PlanEvent& ev = calendar->events[i];
    if (!matches(ev, *day, previous, next)) continue;
    day->marks |= ev.kind & PLAN_MARKS;
    // The cancel bit silences its own event and does not take back a flag set by another.
    if ((ev.kind & PLAN_FLAG_DAY) && !(ev.kind & PLAN_FLAG_CANCEL_DAY)) day->flag = 1;
    if (list) list[count++] = i;
  }
  if (count == 0) {
    std::free(list);
    return 1;
  }
  sortMatches(list, count, calendar->events);
  day->matches = list;
  day->matchCount = count;
  return 1;
}

int PLANbuildView(PlanState* calendar, int32_t shift) {
  int32_t n = calendar->viewCount;
  if (!calendar->viewDays || n < 1) return 0;  // not started: there is no first view day to move
  // One extra day at each end, so view day i sits at work[i + 1] with its neighbours at i and i +
  // 2. It also guarantees the three slots used for the current day below.
  PlanDay* work = static_cast<PlanDay*>(std::calloc(size_t(n) + 2, sizeof(PlanDay)));
  if (!work) return 0;
  clearDays(calendar->viewDays, n, calendar);
  PlanDate start = movedBy(calendar->viewDays[0].date, shift);
  matchRun(work, n + 2, movedBy(start, -1), calendar);
  for (int32_t i = 0; i < n; ++i) {
    calendar->viewDays[i].date = movedBy(start, i);
    PLANmatchDay(&calendar->viewDays[i], calendar, &work[i], &work[i + 2]);
  }
  LunarState lunar{};
  int32_t counter = 0, length = -1, rokuyo = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The lunar date is worked out afresh only at the start and when a lunar month ends; in
    // between the rokuyo moves on by one a day. From day 28 of a 29-day month the counter goes 28,
    // 29, then 30, which triggers the next lookup.
    if (counter > length) {
      rokuyo = rokuyoOf(calendar->viewDays[i].date, &lunar);
      counter = lunar.day;
      length = lunar.monthLength;
    }
    calendar->viewDays[i].rokuyo = rokuyo;
    ++counter;
    rokuyo = (rokuyo + 1) % 6;
  }
  clearDays(work, n + 2, calendar);
  PlanDay& current = calendar->current;
  PLANclearDay(&current, calendar);
  matchRun(work, 3, movedBy(current.date, -1), calendar);
  PLANmatchDay(&current, calendar, &work[0], &work[2]);
  // Passing the global here leaves LunarDate describing the current date, not a view day.
  current.rokuyo = rokuyoOf(current.date, &LunarDate);
  clearDays(work, 3, calendar);
  std::free(work);
  return 1;
}

int PLANinit(PlanState* calendar, const PlanDate* viewDate, const PlanDate* currentDate) {
  freeView(calendar);
  PLANclearDay(&calendar->current, calendar);
  calendar->viewCount = 1;
  calendar->viewDays = static_cast<PlanDay*>(std::calloc(1, sizeof(PlanDay)));
  PLANfreeEvents(calendar);
  if (!calendar->viewDays) {
    calendar->viewCount = 0;
    return 0;
  }
  PLANloadFile(calendar, "QB_PlanS.CPD", 0x01000000);
  PLANloadFile(calendar, "QB_PlanE.CPD", 0x82000000);
  PLANloadFile(calendar, "QB_PlanA.CPD", 0x84000000);
  PLANloadFile(calendar, "QB_Plan.CPD", 0x08000000);
  PlanDate& current = calendar->current.date;
  if (currentDate) {
    current = *currentDate;
  } else {
    PLTDateTime now{};
    PLTlocalTime(&now);
    current = {int16_t(now.year), int16_t(now.month),  int16_t(now.weekday), int16_t(now.day),
               int16_t(now.hour), int16_t(now.minute), int16_t(now.second),  int16_t(now.millisecond)};
  }
  // Also derives the weekday, so callers may pass dates with any weekday value; the search for
  // Sunday below depends on it.
  PLANnormalizeTime(&current);
  calendar->current.rokuyo = rokuyoOf(current, &LunarDate);
  PlanDate& view = calendar->viewDays[0].date;
  if (viewDate) {
    view = *viewDate;
    PLANnormalizeTime(&view);
  } else {
    view = current;
    while (view.weekday != 0) PLANaddDays(&view, -1);
    // From Wednesday 15 June 2005 the loop stops at Sunday 12 June, and the view starts on 28 May.
    PLANaddDays(&view, -15);
  }
  PLANbuildView(calendar, 0);
  calendar->loaded = 1;
  return 1;
}

int PLANshutdown(PlanState* calendar) {
  freeView(calendar);
  PLANclearDay(&calendar->current, calendar);
  PLANfreeEvents(calendar);
  calendar->loaded = 0;
  return 1;
}

void PLANreset() {
  // Must come before the assignments, which would otherwise drop the pointers to the heap blocks.
  PLANshutdown(&PlanCalendar);
  PlanCalendar = PlanState{};
  LunarDate = LunarState{};
  std::strcpy(PlanFirstFolder, "");
  std::strcpy(PlanSecondFolder, "Dat");
}
