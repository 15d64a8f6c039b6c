// The "Date - Character" text form: year/month/day with the full year ("1998/12/31",
// "2001/01/05", "1870/06/30").
#pragma once

#include <cstdint>

// The date of a Julian day number (the day count of Visual FoxPro date-times).
void JulianToDate(long jdn, int& year, int& month, int& day);

// Whether a text is three numbers with separators ('/', '-', '.', ' ') between them and
// nothing else: the shape of a typed date.
bool IsThreeNumberText(const char* text);

// Writes the text of a date into out (at least 16 bytes, NUL-terminated).
void DateCharText(char* out, int year, int month, int day);
// Reads the year, month and day numbers of such a text; 0 for any that is missing. A year of
// four digits stands as it is; a shorter one is the form written before, the year less 1900
// ("98/12/31", "101/01/05", "-30/06/30" for 1870).
void ParseDateCharText(const char* text, int& year, int& month, int& day);
// Whether a typed text is a date of this form: three numbers with separators between them
// ("/", "-", "." or blanks) and nothing else, read as ParseDateCharText reads them, naming a
// real calendar day.
bool IsDateCharDay(const char* text);

// A date of any year made a real calendar day by clamping only what is out of range: the
// month to 1..12 and the day to the month's length (2030/2/30 is 2030/02/28), the year kept.
// Answers the packed date (year * 65536 + month * 256 + day), or 0 when the year lies outside
// 1..9999 or any of the three is missing.
int32_t ClampedCalendarDate(int year, int month, int day);
