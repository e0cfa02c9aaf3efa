#pragma once
// The calendar: events read from the plan files, matched to days by their recurrence kinds and holiday rules.
#include <cstdint>

#include "calendar/date.h"

// PlanKind codes (the low byte of an event's kind word).
constexpr uint32_t PLAN_KIND_DATE = 0x00, PLAN_KIND_YEARLY = 0x10, PLAN_KIND_YEARLY_NTH = 0x12,
                   PLAN_KIND_MONTHLY = 0x20, PLAN_KIND_MONTHLY_FROM_END = 0x21, PLAN_KIND_MONTHLY_NTH = 0x22,
                   PLAN_KIND_WEEKLY = 0x30, PLAN_KIND_DAILY = 0x40, PLAN_KIND_SUBSTITUTE = 0x50,
                   PLAN_KIND_SPRING_EQUINOX = 0x51, PLAN_KIND_AUTUMN_EQUINOX = 0x52, PLAN_KIND_BETWEEN = 0x53;
// Kind-word bits above the kind.
constexpr uint32_t PLAN_FLAG_DAY = 0x100;             // sets the day's flag
constexpr uint32_t PLAN_FLAG_PREVIOUS_DAY = 0x400;    // the event's time belongs to the previous day
constexpr uint32_t PLAN_MARKS = 0x00F00000;
constexpr uint32_t PLAN_MARK_HOLIDAY = 0x00800000;
constexpr uint32_t PLAN_MARK_SUNDAY = 0x00400000;
constexpr uint32_t PLAN_FLAG_CANCEL_DAY = 0x40000000;  // cancels PLAN_FLAG_DAY

int PLANinit(PlanState* calendar, const PlanDate* viewDate, const PlanDate* currentDate);
int PLANshutdown(PlanState* calendar);
int PLANbuildView(PlanState* calendar, int32_t shift);
int PLANmatchDay(PlanDay* day, const PlanState* calendar, const PlanDay* previous, const PlanDay* next);
int PLANclearDay(PlanDay* day, const PlanState* calendar);
// Shuts the calendar down and restores the default plan folders.
void PLANreset();
