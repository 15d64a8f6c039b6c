// Packed dates (year * 65536 + month * 256 + day) in the range 1 January 1971 to 31 December
// 2091, their names, steps, formatting and parsing, and the local time.
#include "dates.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win.h"

// Turns calendar dates into single packed integers and back, with the stepping, counting, naming
// and text conversion that work on them. MakeDate is the gate for new values: it clips its input
// into the supported range, and the Step functions hand it their results, so stepping past either
// end stays on the first or last date. Functions that take a packed date first test it with Valid
// or mask out bad parts, and answer 0 or an empty string for a bad one. Day counts and weekdays go
// through DayNumber, a plain count of days. Only the local clock is read from outside.
const char kDayNames[7][20] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Entry 0 is empty so that a month number from 1 to 12 indexes the table directly.
const char kMonthNames[13][20] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                  "July", "August",  "September", "October", "November", "December"};

namespace {
const int kDaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The plain divide-by-four leap test is enough for the packed range: the only century year in it,
// 2000, is a leap year.
int LengthOf(int year, int month) { return month == 2 && year % 4 == 0 ? 29 : kDaysPerMonth[month]; }

// First year of the current century by the local clock, such as 2000 for 2024; it completes short
// years.
int Century() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wYear / 100 * 100;
}

// A date every reader accepts: not 0, day 1..31, month 1..12.
bool Valid(PackedDate d) {
    int day = d & 0xFF, month = (d >> 8) & 0xFF;
    return d != 0 && day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Days since 1 January 1970 of a civil date (proleptic Gregorian; days beyond the month's end
// run on into the next month, as the local-time conversion does).
long DayNumber(int y, int m, int d) {
    // Years are counted from March, so the leap day falls at the end and month lengths follow one
    // formula. 1 March 1970 gives era 4, yoe 370 and doy 0, so doe is 135139 and the result 584388
    // + 135139 - 719468 = 59, the 31 + 28 days before it.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long DayNumber(PackedDate d) { return DayNumber(DateYear(d), DateMonth(d), DateDay(d)); }

int WeekDayOf(int y, int m, int d) {
    long n = DayNumber(y, m, d);  // 1 January 1970 was a Thursday
    // The added 7 keeps the remainder from going negative for days before 1970; 4 is Thursday with
    // Sunday as 0.
    return static_cast<int>(((n % 7) + 7 + 4) % 7);
}
}  // namespace

// A zero part means no date and gives 0. Other values are clipped: 31 April becomes 30 April, and
// a year outside the range gives the first or last supported date whatever the month and day.
PackedDate MakeDate(int year, int month, int day) {
    if (year == 0 || month == 0 || day == 0) return 0;
    // Must come before the range checks, or a short year such as 24 would be clipped to the first
    // supported year.
    if (year < 100) year += Century();
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    if (year < kFirstDateYear) return kFirstDateYear * 65536 + 1 * 256 + 1;
    if (year > kLastDateYear) return kLastDateYear * 65536 + 12 * 256 + 31;
    int length = LengthOf(year, month);
    if (day > length) day = length;
    if (day < 1) day = 1;
    return year * 65536 + month * 256 + day;
}

PackedDate Today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return MakeDate(t.wYear, t.wMonth, t.wDay);
}

int DateDay(PackedDate d) {
    int day = d & 0xFF;
    return day >= 1 && day <= 31 ? day : 0;
}

int DateMonth(PackedDate d) {
    int month = (d >> 8) & 0xFF;
    return month >= 1 && month <= 12 ? month : 0;
}

int DateYear(PackedDate d) { return d == 0 ? 0 : d >> 16; }

int DaysInMonth(PackedDate d) { return Valid(d) ? LengthOf(DateYear(d), DateMonth(d)) : 0; }

// Adds the full months before this one to the day: 1 March 2024 is 1 + 31 + 29 = 61.
int DayOfYear(PackedDate d) {
    if (!Valid(d)) return 0;
    int n = DateDay(d);
    for (int m = 1; m < DateMonth(d); ++m) n += LengthOf(DateYear(d), m);
    return n;
}

// 0 stands for Sunday as well as for an invalid date, so callers that must tell them apart check
// the date first, as DayName does.
int WeekDay(PackedDate d) { return Valid(d) ? WeekDayOf(DateYear(d), DateMonth(d), DateDay(d)) : 0; }

// Weeks start on Sunday and week 1 is the one holding 1 January. In 2024, which began on a Monday,
// 6 January gives 13 / 7 = 1 and 7 January gives 14 / 7 = 2.
int WeekOfYear(PackedDate d) {
    if (!Valid(d)) return 0;
    return (DayOfYear(d) - 1 + WeekDayOf(DateYear(d), 1, 1) + 7) / 7;
}

// Positive when a is the later date; 0 can also mean that either date is invalid.
int32_t DaysBetween(PackedDate a, PackedDate b) {
    if (!Valid(a) || !Valid(b)) return 0;
    return static_cast<int32_t>(DayNumber(a) - DayNumber(b));
}

// The buffer needs room for 10 bytes, the longest name being "Wednesday".
void DayName(PackedDate d, char* out) {
    if (!out) return;
    std::strcpy(out, Valid(d) ? kDayNames[WeekDay(d)] : "");
}

void MonthName(PackedDate d, char* out) {
    if (!out) return;
    std::strcpy(out, Valid(d) ? kMonthNames[DateMonth(d)] : "");
}

PackedDate StepDay(PackedDate d, int direction) {
    if (!Valid(d)) return 0;
    int y = DateYear(d), m = DateMonth(d), day = DateDay(d);
    if (direction < 0) {
        if (day > 1) return MakeDate(y, m, day - 1);
        if (m == 1) return MakeDate(y - 1, 12, 31);
        return MakeDate(y, m - 1, LengthOf(y, m - 1));
    }
    if (direction > 0) {
        if (day < LengthOf(y, m)) return MakeDate(y, m, day + 1);
        if (m == 12) return MakeDate(y + 1, 1, 1);
        return MakeDate(y, m + 1, 1);
    }
    // Direction 0 still passes through MakeDate, so a day beyond the month's end is clipped.
    return MakeDate(y, m, day);
}

PackedDate StepWeek(PackedDate d, int direction) {
    if (!Valid(d)) return 0;
    int y = DateYear(d), m = DateMonth(d), day = DateDay(d);
    if (direction < 0) {
        if (day >= 8) return MakeDate(y, m, day - 7);
        int py = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
        // Counts back from the end of the previous month: 3 March 2024 gives 3 + 29 - 7 = 25
        // February.
        return MakeDate(py, pm, day + LengthOf(py, pm) - 7);
    }
    if (direction > 0) {
        int length = LengthOf(y, m);
        if (day + 7 <= length) return MakeDate(y, m, day + 7);
        if (m == 12) return MakeDate(y + 1, 1, day + 7 - length);
        return MakeDate(y, m + 1, day + 7 - length);
    }
    return MakeDate(y, m, day);
}

// The day is passed on unchanged and MakeDate shortens it where needed, so 31 January steps to the
// end of February, and stepping back does not restore the 31.
PackedDate StepMonth(PackedDate d, int direction) {
    if (!Valid(d)) return 0;
    int y = DateYear(d), m = DateMonth(d), day = DateDay(d);
    if (direction < 0) return m == 1 ? MakeDate(y - 1, 12, day) : MakeDate(y, m - 1, day);
    if (direction > 0) return m == 12 ? MakeDate(y + 1, 1, day) : MakeDate(y, m + 1, day);
    return MakeDate(y, m, day);
}

// A form number not handled leaves its part empty, but sep1 and sep2 are still written. With order
// 0, forms 1, 2, 3, 2 and separators ", ", " ", " ", 5 March 2024 becomes "Tue, 05 Mar 2024". The
// buffer must hold 64 bytes.
void FormatDate(PackedDate d, int order, int weekdayForm, int dayForm, int monthForm, int yearForm,
                const char* sepWeekday, const char* sep1, const char* sep2, char* out) {
    if (!out) return;
    out[0] = 0;
    if (!Valid(d) || order < 0 || order > 2) return;
    char weekday[20] = "", day[16] = "", month[20] = "", year[16] = "";
    const char* dayName = kDayNames[WeekDay(d)];
    if (weekdayForm == 1)
        std::snprintf(weekday, sizeof weekday, "%.3s", dayName);
    else if (weekdayForm == 2)
        std::snprintf(weekday, sizeof weekday, "%s", dayName);
    if (dayForm == 1)
        std::snprintf(day, sizeof day, "%d", DateDay(d));
    else if (dayForm == 2)
        std::snprintf(day, sizeof day, "%02d", DateDay(d));
    const char* monthName = kMonthNames[DateMonth(d)];
    switch (monthForm) {
        case 1: std::snprintf(month, sizeof month, "%d", DateMonth(d)); break;
        case 2: std::snprintf(month, sizeof month, "%02d", DateMonth(d)); break;
        case 3: std::snprintf(month, sizeof month, "%.3s", monthName); break;
        case 4: std::snprintf(month, sizeof month, "%s", monthName); break;
        default: break;
    }
    if (yearForm == 1)
        std::snprintf(year, sizeof year, "%d", DateYear(d) % 100);
    else if (yearForm == 2)
        std::snprintf(year, sizeof year, "%d", DateYear(d));
    const char* parts[3][3] = {{day, month, year}, {month, day, year}, {year, month, day}};
    const char* const* p = parts[order];
    std::string s;
    if (weekday[0]) {
        s += weekday;
        s += sepWeekday ? sepWeekday : "";
    }
    s += p[0];
    s += sep1 ? sep1 : "";
    s += p[1];
    s += sep2 ? sep2 : "";
    s += p[2];
    // Every form in use fits in a title (63 characters).
    std::snprintf(out, 64, "%s", s.c_str());
}

void ParseDate(int order, int16_t* year, int16_t* month, int16_t* day, const char* text) {
    // Stands in for each output the caller leaves null, so the code below can store without
    // checks.
    int16_t dummy;
    if (!year) year = &dummy;
    if (!month) month = &dummy;
    if (!day) day = &dummy;
    *year = *month = *day = 0;
    if (!text) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", text);
    const char* p = buf;
    while (*p == ' ') ++p;
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // Any run of non-digits separates two numbers. Before the first number only spaces are
        // skipped, so other leading text makes that number 0.
        if (i > 0)
            while (*p && (*p < '0' || *p > '9')) ++p;
        int v = 0;
        // Stops growing before it can overflow, however many digits follow; 3276 followed by 9
        // gives 32769, which the next line cuts to 32767 to fit the 16-bit results.
        for (; *p >= '0' && *p <= '9'; ++p, ++digits[i]) v = v < 3277 ? v * 10 + (*p - '0') : 32767;
        numbers[i] = v > 32767 ? 32767 : v;
    }
    int y, m, d, yearDigits;
    switch (order) {
        case kOrderDMY: d = numbers[0], m = numbers[1], y = numbers[2], yearDigits = digits[2]; break;
        case kOrderMDY: m = numbers[0], d = numbers[1], y = numbers[2], yearDigits = digits[2]; break;
        case kOrderYMD: y = numbers[0], m = numbers[1], d = numbers[2], yearDigits = digits[0]; break;
        // An unknown order leaves the zeros already stored.
        default: return;
    }
    // Three digits count from 1900, so "124" is 2024. One or two digits fall in the current
    // century, while "0024" has four and stays 24.
    if (yearDigits == 3)
        y += 1900;
    else if (y < 100 && yearDigits < 3)
        y += Century();
    *year = static_cast<int16_t>(y);
    *month = static_cast<int16_t>(m);
    *day = static_cast<int16_t>(d);
}

// Uses the full Gregorian leap rule, as years here run from 1 to 9999: 29 February is refused for
// 1900 and accepted for 2000.
bool IsCalendarDay(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 ? (leap ? 29 : 28) : kDaysPerMonth[month]);
}

// All values come from one clock reading, so they belong together; null outputs are skipped.
void TimeNow(int16_t* hour, int16_t* minute, int16_t* second, int16_t* hundredths) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    if (hour) *hour = static_cast<int16_t>(t.wHour);
    if (minute) *minute = static_cast<int16_t>(t.wMinute);
    if (second) *second = static_cast<int16_t>(t.wSecond);
    if (hundredths) *hundredths = static_cast<int16_t>(t.wMilliseconds / 10);
}
