// The "Date - Character" text form of dates.
#include "engine/datetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "util/dates.h"

// Runs over the text three times, each time skipping to the next digit and reading one number.
// Missing numbers stay 0: "1998/12" gives the day 0. No range is checked here; IsDateCharDay does
// that.
void ParseDateCharText(const char* text, int& year, int& month, int& day) {
    int values[3] = {0, 0, 0};
    int digits = 0;
    bool negative = false;
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        while (*p && (*p < '0' || *p > '9')) {
            // Only a minus before the first number is a sign; later ones are separators.
            if (i == 0 && *p == '-') negative = true;
            ++p;
        }
        if (!*p) break;
        long v = 0;
        int n = 0;
        while (*p >= '0' && *p <= '9') {
            // Stops adding digits once the value reaches 100000, so the number stays below 1000000
            // and cannot overflow however long the text is.
            if (v < 100000) v = v * 10 + (*p - '0');
            ++p;
            ++n;
        }
        if (i == 0) digits = n;
        values[i] = static_cast<int>(v);
    }
    year = values[0];
    // The digits typed decide, not the value: "98" gives 1998, "101" gives 2001 and "-30" gives
    // 1870, but "0098" has four digits and stays 98. A year of 0 stays 0, meaning missing.
    if (year && digits < 4) year = negative ? 1900 - year : 1900 + year;
    month = values[1];
    day = values[2];
}

void DateCharText(char* out, int year, int month, int day) {
    // Numbers that fit the fixed ten-character form are written digit by digit; others go through
    // snprintf and are cut to 15 characters, the most a 16-byte buffer holds with its terminator.
    if (year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
        out[0] = static_cast<char>('0' + year / 1000);
        out[1] = static_cast<char>('0' + year / 100 % 10);
        out[2] = static_cast<char>('0' + year / 10 % 10);
        out[3] = static_cast<char>('0' + year % 10);
        out[4] = '/';
        out[5] = static_cast<char>('0' + month / 10);
        out[6] = static_cast<char>('0' + month % 10);
        out[7] = '/';
        out[8] = static_cast<char>('0' + day / 10);
        out[9] = static_cast<char>('0' + day % 10);
        out[10] = 0;
        return;
    }
    char text[40];
    int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    std::memcpy(out, text, static_cast<size_t>(std::min(n, 15)));
    out[std::min(n, 15)] = 0;
}

// Integer arithmetic throughout, with years counted from March so that the leap day comes last.
// For 2451545: b is 67, c 36465, d 99, e 306 and m 10, which gives 1 January 2000. m of 10 or 11
// is January or February of the following year, hence the m / 10 terms.
void JulianToDate(long jdn, int& year, int& month, int& day) {
    long a = jdn + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long d = (4 * c + 3) / 1461;
    long e = c - 1461 * d / 4;
    long m = (5 * e + 2) / 153;
    day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    month = static_cast<int>(m + 3 - 12 * (m / 10));
    year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

bool IsThreeNumberText(const char* text) {
    int numbers = 0;
    bool inNumber = false;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            // A number is counted at its first digit, so several separators in a row, or some at
            // either end, do no harm: "-30/06/30" has three.
            if (!inNumber) ++numbers;
            inNumber = true;
        } else if (*p == '/' || *p == '-' || *p == '.' || *p == ' ') {
            inNumber = false;
        } else {
            return false;
        }
    }
    if (numbers != 3) return false;
    return true;
}

bool IsDateCharDay(const char* text) {
    if (!IsThreeNumberText(text)) return false;
    int year = 0, month = 0, day = 0;
    ParseDateCharText(text, year, month, day);
    return IsCalendarDay(year, month, day);
}

int32_t ClampedCalendarDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month <= 0 || day <= 0) return 0;
    month = std::min(month, 12);
    day = std::min(day, 31);
    while (day > 28 && !IsCalendarDay(year, month, day)) --day;
    // Month and day each fit in their byte: 2030/2/30 becomes the 28th and packs to 133038620.
    return year * 65536 + month * 256 + day;
}
