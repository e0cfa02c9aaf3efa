// Date arithmetic on calendar records, proleptic Gregorian.
#include "calendar/date.h"

namespace {

const int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeap(int32_t y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }

// 0 for a month outside 1 to 12, so a raw record never reads past the table.
int32_t monthLength(int32_t y, int32_t m) {
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeap(y) ? 29 : kMonthDays[m - 1];
}

int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Moves `value` into [0, unit) and returns the whole units carried out of it.
int32_t carry(int32_t* value, int32_t unit) {
  int32_t whole = floorDiv(*value, unit);
  *value -= whole * unit;
  return whole;
}

// Brings the month into 1 to 12, then carries a day outside its month into the neighbouring months.
void carryDays(int32_t* y, int32_t* m, int32_t* d) {
  --*m;
  *y += carry(m, 12);
  ++*m;
  while (*d < 1) {
    if (--*m < 1) *m = 12, --*y;
    *d += monthLength(*y, *m);
  }
  while (*d > monthLength(*y, *m)) {
    *d -= monthLength(*y, *m);
    if (++*m > 12) *m = 1, ++*y;
  }
}

}  // namespace

int32_t PLANdaysInMonth(const PlanDate* date) { return monthLength(date->year, date->month); }

int32_t PLANdayNumber(const PlanDate* date) {
  int32_t y = date->year - 1;
  int32_t n = y * 365 + y / 4 - y / 100 + y / 400 + date->day;
  for (int32_t m = 1; m < date->month; ++m) n += monthLength(date->year, m);
  return n;
}

int PLANnormalizeTime(PlanDate* date) {
  if (!date) return 0;
  int32_t y = date->year, m = date->month;
  int32_t ms = date->millisecond, s = date->second, mi = date->minute, h = date->hour;
  s += carry(&ms, 1000);
  mi += carry(&s, 60);
  h += carry(&mi, 60);
  int32_t d = date->day + carry(&h, 24);
  carryDays(&y, &m, &d);
  if (y < 1) {
    y = 1, m = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
  } else if (y > 9999) {
    y = 9999, m = 12, d = 31, h = 23, mi = 59, s = 59, ms = 999;
  }
  if (d > monthLength(y, m)) d = monthLength(y, m);
  *date = {static_cast<int16_t>(y),  static_cast<int16_t>(m),  0,
           static_cast<int16_t>(d),  static_cast<int16_t>(h),  static_cast<int16_t>(mi),
           static_cast<int16_t>(s),  static_cast<int16_t>(ms)};
  date->weekday = static_cast<int16_t>(PLANdayNumber(date) % 7);
  return 1;
}

int PLANaddDays(PlanDate* date, int32_t n) {
  int32_t step = n >= 0 ? n % 7 : 7 - static_cast<int32_t>((-static_cast<int64_t>(n)) % 7);
  date->weekday = static_cast<int16_t>((date->weekday + step) % 7);
  int32_t y = date->year, m = date->month;
  int32_t d = static_cast<int32_t>(static_cast<int64_t>(date->day) + n);
  carryDays(&y, &m, &d);
  date->year = static_cast<int16_t>(y);
  date->month = static_cast<int16_t>(m);
  date->day = static_cast<int16_t>(d);
  return 1;
}
