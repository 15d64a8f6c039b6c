// Packed dates: construction and clamping, calendar values, steps, formatting and parsing.
#include "util/dates.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/win.h"

namespace {

// The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte, so D(2003, 3,
// 5) is 0x07D30305. Nothing is checked, which lets the tests build impossible dates such as month
// 13.
constexpr PackedDate D(int y, int m, int d) { return y * 65536 + m * 256 + d; }

// Integer division drops the last two digits, so 2024 gives 2000. Expectations for short years are
// built on this because they follow the clock's century.
int Century() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t.wYear / 100 * 100;
}

TEST(Dates, MakeDateClampsIntoTheValidRange) {
    int c = Century();
    struct Case {
        int y, m, d;
        PackedDate expect;
    } cases[] = {
        // clang-format off
        {1998, 2, 30, D(1998, 2, 28)}, {2000, 2, 30, D(2000, 2, 29)}, {1965, 6, 10, D(1971, 1, 1)},
        {2030, 6, 10, D(2030, 6, 10)}, {1970, 12, 31, D(1971, 1, 1)}, {1971, 1, 1, D(1971, 1, 1)},
        {2027, 12, 31, D(2027, 12, 31)}, {1999, 13, 5, D(1999, 12, 5)}, {1999, -4, 5, D(1999, 1, 5)},
        {1999, 4, 31, D(1999, 4, 30)},  {1999, 4, -3, D(1999, 4, 1)},    {0, 4, 3, 0},
        {1999, 0, 3, 0},                {1999, 4, 0, 0},
        {5, 3, 1, D(c + 5, 3, 1)},      {98, 6, 1, D(2091, 12, 31)},  // 98 is 2098 in this century
        {2028, 1, 1, D(2028, 1, 1)},   {2091, 12, 31, D(2091, 12, 31)}, {2092, 1, 1, D(2091, 12, 31)},
        {2088, 2, 30, D(2088, 2, 29)},
    };
    // clang-format on
    for (const Case& k : cases) EXPECT_EQ(MakeDate(k.y, k.m, k.d), k.expect) << k.y << "-" << k.m << "-" << k.d;

    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(Today(), MakeDate(t.wYear, t.wMonth, t.wDay));
}

TEST(Dates, PartsAndCalendarValues) {
    PackedDate d = D(2003, 3, 5);
    EXPECT_EQ(DateDay(d), 5);
    EXPECT_EQ(DateMonth(d), 3);
    EXPECT_EQ(DateYear(d), 2003);
    EXPECT_EQ(DateYear(0), 0);
    EXPECT_EQ(DateDay(D(2003, 3, 40)), 0);
    EXPECT_EQ(DateMonth(D(2003, 13, 4)), 0);

    struct Case {
        PackedDate d;
        int daysInMonth, dayOfYear, weekDay, week;
    } cases[] = {
        // clang-format off
        {D(2000, 1, 1), 31, 1, 6, 1},      {D(2000, 2, 10), 29, 41, 4, 7},   {D(2000, 12, 31), 31, 366, 0, 54},
        {D(1999, 2, 1), 28, 32, 1, 6},     {D(1971, 1, 1), 31, 1, 5, 1},     {D(2027, 12, 31), 31, 365, 5, 53},
        {D(2024, 1, 7), 31, 7, 0, 2},      {0, 0, 0, 0, 0},                  {D(2001, 14, 1), 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& k : cases) {
        EXPECT_EQ(DaysInMonth(k.d), k.daysInMonth) << std::hex << k.d;
        EXPECT_EQ(DayOfYear(k.d), k.dayOfYear) << std::hex << k.d;
        EXPECT_EQ(WeekDay(k.d), k.weekDay) << std::hex << k.d;
        EXPECT_EQ(WeekOfYear(k.d), k.week) << std::hex << k.d;
    }

    // The weekday agrees with the local-time conversion for every day of the valid range.
    for (PackedDate x = D(1971, 1, 1); x != D(2091, 12, 31); x = StepDay(x, 1)) {
        std::tm tm{};
        tm.tm_year = DateYear(x) - 1900;
        tm.tm_mon = DateMonth(x) - 1;
        tm.tm_mday = DateDay(x);
        tm.tm_isdst = -1;
        ASSERT_NE(std::mktime(&tm), -1);
        ASSERT_EQ(WeekDay(x), tm.tm_wday) << std::hex << x;
        ASSERT_EQ(DayOfYear(x), tm.tm_yday + 1) << std::hex << x;
    }

    EXPECT_EQ(DaysBetween(D(2000, 3, 1), D(2000, 2, 28)), 2);
    EXPECT_EQ(DaysBetween(D(1999, 1, 1), D(2000, 1, 1)), -365);
    EXPECT_EQ(DaysBetween(D(2027, 12, 31), D(1971, 1, 1)), 20818);
    EXPECT_EQ(DaysBetween(D(2003, 3, 5), D(2003, 3, 5)), 0);
}

TEST(Dates, Names) {
    // The old contents make it visible that an invalid date writes an empty string and does not
    // leave the buffer as it was.
    char out[32] = "junk";
    DayName(D(2003, 3, 5), out);
    EXPECT_STREQ(out, "Wednesday");
    DayName(0, out);
    EXPECT_STREQ(out, "");
    MonthName(D(2003, 9, 5), out);
    EXPECT_STREQ(out, "September");
    MonthName(D(2003, 13, 5), out);
    EXPECT_STREQ(out, "");
}

TEST(Dates, Steps) {
    struct Case {
        PackedDate (*step)(PackedDate, int);
        PackedDate from;
        int dir;
        PackedDate to;
    } cases[] = {
        {StepDay, D(2000, 3, 1), -1, D(2000, 2, 29)},
        {StepDay, D(1998, 12, 31), 1, D(1999, 1, 1)},
        {StepDay, D(1999, 1, 1), -1, D(1998, 12, 31)},
        {StepDay, D(1999, 4, 30), 5, D(1999, 5, 1)},
        {StepDay, D(1971, 1, 1), -1, D(1971, 1, 1)},
        {StepDay, D(1999, 2, 31), 0, D(1999, 2, 28)},
        {StepWeek, D(2027, 12, 28), 1, D(2028, 1, 4)},
        {StepWeek, D(2091, 12, 28), 1, D(2091, 12, 31)},
        {StepDay, D(2027, 12, 31), 1, D(2028, 1, 1)},
        {StepMonth, D(2091, 12, 15), 1, D(2091, 12, 31)},
        {StepWeek, D(1999, 3, 3), -1, D(1999, 2, 24)},
        {StepWeek, D(2000, 3, 3), -1, D(2000, 2, 25)},
        {StepWeek, D(1999, 1, 5), -1, D(1998, 12, 29)},
        {StepWeek, D(1999, 12, 29), 1, D(2000, 1, 5)},
        {StepWeek, D(1999, 4, 23), 1, D(1999, 4, 30)},
        {StepWeek, D(1999, 4, 8), -1, D(1999, 4, 1)},
        {StepMonth, D(1999, 1, 31), 1, D(1999, 2, 28)},
        {StepMonth, D(1999, 1, 15), -1, D(1998, 12, 15)},
        {StepMonth, D(1999, 12, 15), 1, D(2000, 1, 15)},
        {StepMonth, D(2000, 3, 31), -1, D(2000, 2, 29)},
        {StepMonth, D(1971, 1, 20), -1, D(1971, 1, 1)},
        {StepDay, 0, 1, 0},
        {StepWeek, 0, -1, 0},
        {StepMonth, 0, 0, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(k.step(k.from, k.dir), k.to) << std::hex << k.from << " dir " << k.dir;
}

TEST(Dates, FormatDate) {
    struct Case {
        PackedDate d;
        // Order 0 is day-month-year, 1 month-day-year, 2 year-month-day, and another value gives
        // an empty string. For day and month, 1 prints the bare number and 2 pads it to two
        // digits; month 3 and 4 print the short and full name. Year 1 turns 2003 into "3" and year
        // 2 prints it in full. Weekday 1 and 2 are the short and full name. With 9 a part is left
        // out but s1 and s2 remain, hence "--".
        int order, wd, day, month, year;
        const char *sw, *s1, *s2, *out;
    } cases[] = {
        {D(2003, 3, 5), 0, 0, 1, 1, 1, "", "/", "/", "5/3/3"},
        {D(2003, 3, 5), 1, 0, 2, 2, 2, "", "/", "/", "03/05/2003"},
        {D(2003, 3, 5), 2, 0, 2, 2, 2, "", " / ", " / ", "2003 / 03 / 05"},
        {D(2003, 3, 5), 0, 2, 1, 4, 2, "  ", "  ", ", ", "Wednesday  5  March, 2003"},
        {D(2003, 9, 15), 1, 1, 1, 3, 1, " ", " ", " ", "Mon Sep 15 3"},
        {D(2010, 11, 7), 0, 9, 9, 9, 9, "x", "-", "-", "--"},
        {D(2003, 3, 5), 3, 0, 1, 1, 1, "", "/", "/", ""},
        {0, 0, 2, 1, 1, 1, "", "/", "/", ""},
    };
    for (const Case& k : cases) {
        // The prefilled text proves that the cases expecting "" really write the terminator.
        char out[64] = "junk";
        FormatDate(k.d, k.order, k.wd, k.day, k.month, k.year, k.sw, k.s1, k.s2, out);
        EXPECT_STREQ(out, k.out);
    }
}

TEST(Dates, ParseDate) {
    int c = Century();
    // A missing part comes back as 0, except the year, which falls back to the current century:
    // "7/8" gives c, month 8, day 7. Month names are not read, so "5 March" has month 0. An
    // unknown order sets all three parts to 0.
    struct Case {
        int order;
        const char* text;
        int y, m, d;
    } cases[] = {
        {1, "12-25-98", c + 98, 12, 25},
        {0, "  25/12/1998", 1998, 12, 25},
        {2, "1998.12.25", 1998, 12, 25},
        {0, "5 March", c, 0, 5},
        {0, "7/8", c, 8, 7},
        {0, "", c, 0, 0},
        {5, "1/2/2003", 0, 0, 0},
        {0, "31/2/2001 extra 99", 2001, 2, 31},               // no range check here
        {0, "1/1                            2001", c, 1, 1},  // only 31 characters are read
    };
    for (const Case& k : cases) {
        // Starting at -1 tells a part that was set to 0 from one that was never written.
        int16_t y = -1, m = -1, d = -1;
        ParseDate(k.order, &y, &m, &d, k.text);
        EXPECT_EQ(y, k.y) << k.text;
        EXPECT_EQ(m, k.m) << k.text;
        EXPECT_EQ(d, k.d) << k.text;
    }
}

// The number of digits decides, not the value. One or two digits are added to the current century,
// three are added to 1900 (105 gives 2005, 199 gives 2099), and four are taken as written. So
// "98", "098" and "0098" can be three different years.
TEST(Dates, ParseDateTakesTheYearByItsDigits) {
    int c = Century();
    struct Case {
        int order;
        const char* text;
        int y;
    } cases[] = {
        {2, "5/01/02", c + 5},  {2, "26/12/24", c + 26}, {2, "105/07/12", 2005},  {2, "098/12/31", 1998},
        {2, "126/12/24", 2026}, {2, "1870/06/30", 1870}, {2, "1653/05/22", 1653}, {0, "22/05/1653", 1653},
        {1, "05/22/199", 2099}, {2, "0098/01/01", 98},
    };
    for (const Case& k : cases) {
        int16_t y = -1, m = -1, d = -1;
        ParseDate(k.order, &y, &m, &d, k.text);
        EXPECT_EQ(y, k.y) << k.text;
    }
}

TEST(Dates, IsCalendarDay) {
    // This check is not bound to the range of packed dates, so 1653 passes. It follows the full
    // leap rule, under which 2000 has a 29 February and 1900 does not; year 0 is refused.
    EXPECT_TRUE(IsCalendarDay(1653, 5, 22));
    EXPECT_TRUE(IsCalendarDay(2000, 2, 29));
    EXPECT_FALSE(IsCalendarDay(1900, 2, 29));
    EXPECT_FALSE(IsCalendarDay(2023, 2, 30));
    EXPECT_FALSE(IsCalendarDay(2023, 13, 1));
    EXPECT_FALSE(IsCalendarDay(0, 1, 1));
}

TEST(Dates, TimeNow) {
    int16_t h = -1, m = -1, s = -1, hs = -1;
    TimeNow(&h, &m, &s, &hs);
    EXPECT_TRUE(h >= 0 && h < 24);
    EXPECT_TRUE(m >= 0 && m < 60);
    // The limit of 61 admits second 60, a leap second.
    EXPECT_TRUE(s >= 0 && s < 61);
    EXPECT_TRUE(hs >= 0 && hs < 100);
}

}  // namespace
