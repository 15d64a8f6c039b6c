// Dates packed in one 32-bit number (year * 65536 + month * 256 + day, 0 = no date), valid
// from 1 January 1971 to 31 December 2091, and the local time.
#pragma once

#include <cstdint>

typedef int32_t PackedDate;

// The years MakeDate accepts; it forces other years to the nearer end. The ceiling lies far
// enough ahead that "today" never freezes (the diary's appointment key holds these years too).
constexpr int kFirstDateYear = 1971, kLastDateYear = 2091;

// Date orders of the user's date format: day-month-year, month-day-year, year-month-day.
enum DateOrder { kOrderDMY = 0, kOrderMDY = 1, kOrderYMD = 2 };

extern const char kDayNames[7][20];
extern const char kMonthNames[13][20];  // index 1..12

PackedDate MakeDate(int year, int month, int day);
PackedDate Today();
int DateDay(PackedDate d);
int DateMonth(PackedDate d);
int DateYear(PackedDate d);
int DaysInMonth(PackedDate d);
int DayOfYear(PackedDate d);
int WeekDay(PackedDate d);
int WeekOfYear(PackedDate d);
int32_t DaysBetween(PackedDate a, PackedDate b);
void DayName(PackedDate d, char* out);
void MonthName(PackedDate d, char* out);
PackedDate StepDay(PackedDate d, int direction);
PackedDate StepWeek(PackedDate d, int direction);
PackedDate StepMonth(PackedDate d, int direction);
void FormatDate(PackedDate d, int order, int weekdayForm, int dayForm, int monthForm, int yearForm,
                const char* sepWeekday, const char* sep1, const char* sep2, char* out);
// Reads a date text in the given order. A year of one or two digits takes the current
// century, one of three digits is the year less 1900 (the form written before), four digits
// stand as they are.
void ParseDate(int order, int16_t* year, int16_t* month, int16_t* day, const char* text);
// Whether year/month/day is a real day of the Gregorian calendar (years 1 to 9999).
bool IsCalendarDay(int year, int month, int day);
void TimeNow(int16_t* hour, int16_t* minute, int16_t* second, int16_t* hundredths);
