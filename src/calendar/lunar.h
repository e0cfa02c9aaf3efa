#pragma once
// Lunisolar astronomy: the sun's and moon's longitudes, solar terms, new moons, the lunisolar date and rokuyo.
// Day values: the Julian day of the local clock (9 hours ahead of Universal Time) minus 0.5, so the integer part
// changes at local midnight.
#include <cstdint>

#include "calendar/date.h"

struct LunarState {
  int32_t year;
  int32_t leap;
  int32_t month;
  int32_t day;
  int32_t monthLength;
  int32_t rokuyo;
};

struct SolarTerm {
  double time;
  double longitude;
};

extern LunarState LunarDate;
extern const char* const RokuyoNames[6];  // Shift-JIS

double LUNjulianDay(const PlanDate* date);
void LUNdateFromJulianDay(PlanDate* date, double j);
double LUNnormalizeDegrees(double x);
double LUNsunLongitude(double t);
double LUNmoonLongitude(double t);
int LUNisSolarTermDay(double j, double angle);
void LUNlastSolarTerm90(double j, SolarTerm* out);
void LUNlastSolarTerm30(double j, SolarTerm* out);
double LUNnewMoon(double j);
void LUNlunarDate(double j, LunarState* state);
int32_t LUNrokuyoIndex(int32_t month, int32_t day);
