#pragma once
// Calendar dates and the plan files (".CPD") that list the calendar's events.
#include <cstdint>

// A calendar record: proleptic Gregorian, 1 January 0001 to 31 December 9999; weekday 0 = Sunday.
struct PlanDate {
  int16_t year, month, weekday, day, hour, minute, second, millisecond;
};
static_assert(sizeof(PlanDate) == 16);

struct PlanEvent {
  uint32_t kind;  // PlanKind in the low byte, flags and marks above (calendar.h)
  PlanDate date;
  int32_t values[3];
  char shortText[32];
  char* longText;  // heap, or null
};

struct PlanDay {
  PlanDate date;
  int32_t rokuyo;
  uint32_t marks;
  int32_t matchCount;
  int32_t* matches;  // event indexes sorted by time of day; null when none
  int32_t flag;
};

struct PlanState {
  int32_t loaded;
  int32_t eventCount;
  PlanEvent* events;
  PlanDay current;
  int32_t viewCount;
  PlanDay* viewDays;
};

extern PlanState PlanCalendar;
// The folders searched for plan files: the first (empty by default), then the second ("Dat").
extern char PlanFirstFolder[260];
extern char PlanSecondFolder[260];

int32_t PLANdaysInMonth(const PlanDate* date);
int32_t PLANdayNumber(const PlanDate* date);
int PLANnormalizeTime(PlanDate* date);
int PLANaddDays(PlanDate* date, int32_t n);

int PLANloadFile(PlanState* calendar, const char* name, uint32_t flags);
int PLANaddEvent(int32_t* outIndex, PlanState* calendar, const PlanEvent* event);
int PLANfreeEvents(PlanState* calendar);

// Tokenizer over plan-file text; each returns the text after the token and the blanks and comments behind it.
const char* PLANskipBlanks(const char* text);
const char* PLANskipToken(const char* text);
const char* PLANreadToken(char* buffer, const char* text);
const char* PLANreadTokenN(char* buffer, int32_t size, const char* text);
int32_t PLANtokenSize(const char* text);
