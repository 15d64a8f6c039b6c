// Number text conversions must match the C library exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/numtext.h"

// The two readers part ways on purpose: TextToLong stops at a point or an exponent, so "1e3" gives
// 1 where TextToDouble gives 1000, and it clamps to the 32-bit range. Text without a number gives
// 0, and a blank after the digits ends the number.
TEST(NumText, ReadsFieldText) {
    struct Case {
        const char* text;
        double value;
        int64_t whole;
    } cases[] = {
        {"   12.50", 12.5, 12},
        {"  -0.01", -0.01, 0},
        {"", 0, 0},
        {"********", 0, 0},
        {"  +7", 7, 7},
        {"1e3", 1000, 1},
        {"   3.14159", 3.14159, 3},
        {"99999999999", 99999999999.0, 2147483647},
        {"-99999999999", -99999999999.0, -2147483648LL},
        {"12 34", 12, 12},
        {"0.1", 0.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToDouble(c.text, static_cast<int>(std::strlen(c.text))), c.value);
        EXPECT_EQ(TextToLong(c.text, static_cast<int>(std::strlen(c.text))), c.whole);
    }
    // NULs end the text like blanks.
    EXPECT_EQ(TextToDouble("4.5\0\0", 5), 4.5);
    EXPECT_EQ(TextToLong("\0\0\0", 3), 0);
}

// The fixed seed repeats the same values on each run, so a failure can be reproduced.
TEST(NumText, MatchesTheCLibraryOnRandomValues) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int64_t> mantissa(-999999999999LL, 999999999999LL);
    char mine[64], theirs[64];
    for (int i = 0; i < 200000; ++i) {
        int decimals = static_cast<int>(rng() % 6);
        double v = static_cast<double>(mantissa(rng)) / std::pow(10.0, static_cast<double>(rng() % 8));
        // Eighths are exact in binary, so rounding to two decimals meets true ties, where a
        // careless rounding differs from the C library.
        if (i % 7 == 0) v = static_cast<double>(rng() % 100000) / 8.0;  // exact ties such as 0.125
        FixedToText(v, decimals, mine, sizeof mine);
        std::snprintf(theirs, sizeof theirs, "%.*f", decimals, v);
        ASSERT_STREQ(mine, theirs) << v << " with " << decimals;
        // Reading the printed text gives what strtod gives.
        ASSERT_EQ(TextToDouble(theirs, static_cast<int>(std::strlen(theirs))), std::strtod(theirs, nullptr)) << theirs;
    }
    int64_t longs[] = {0, -1, 2147483647, -2147483648LL, 1234567890123LL};
    for (int64_t v : longs) {
        // LongToText is given no buffer size; the longest 64-bit number needs 21 bytes with sign
        // and terminator, and mine has 64.
        LongToText(v, mine);
        std::snprintf(theirs, sizeof theirs, "%lld", static_cast<long long>(v));
        EXPECT_STREQ(mine, theirs);
    }
    EXPECT_STREQ((FixedToText(-0.001, 2, mine, sizeof mine), mine), "-0.00");
    // 1e300 prints 301 digits plus ".00", too long for the 64-byte buffers above.
    char hugeMine[400], hugeTheirs[400];
    FixedToText(1e300, 2, hugeMine, sizeof hugeMine);
    std::snprintf(hugeTheirs, sizeof hugeTheirs, "%.2f", 1e300);
    EXPECT_STREQ(hugeMine, hugeTheirs);
}
