// Bounded copies, trimming, the plain-text test and the clamps.
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Checks the string helpers and the numeric clamps, mostly by running tables of inputs and
// expected results through a loop. The helpers that edit text work in place, so these tests hand
// them writable copies; the plain-text test reads its argument and answers 1 or 0.
TEST(Strings, StrCopyNCutsAndAlwaysTerminates) {
    struct Case {
        const char* src;
        int n;
        const char* expect;
    } cases[] = {{"hello", 0, ""}, {"hello", 3, "hel"}, {"hello", 5, "hello"}, {"hi", 10, "hi"}, {"x", -1, ""}};
    for (const Case& c : cases) {
        char buf[16];
        // The filler leaves no zero byte behind, so the comparison passes only if StrCopyN writes
        // the terminator itself, even for a count of 0 or -1.
        std::memset(buf, '#', sizeof buf);
        StrCopyN(buf, c.src, c.n);
        EXPECT_STREQ(buf, c.expect) << c.src << " n=" << c.n;
    }
    char buf[4] = "abc";
    StrCopyN(buf, nullptr, 3);
    EXPECT_STREQ(buf, "");
}

TEST(Strings, TrimOnlyBlanks) {
    struct Case {
        const char* in;
        const char* left;
        const char* right;
    } cases[] = {
        {"  ab c  ", "ab c  ", "  ab c"},
        {"", "", ""},
        {"    ", "", ""},
        {"\tx\t", "\tx\t", "\tx\t"},  // tabs are not blanks here
        {"abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        // Both trims edit their buffer, so each side gets its own copy.
        std::string l = c.in, r = c.in;
        TrimLeft(l.data());
        TrimRight(r.data());
        EXPECT_STREQ(l.c_str(), c.left) << '"' << c.in << '"';
        EXPECT_STREQ(r.c_str(), c.right) << '"' << c.in << '"';
    }
}

TEST(Strings, IsPlainTextAndStrUpper) {
    EXPECT_EQ(IsPlainText("Name\twith tab"), 1);
    EXPECT_EQ(IsPlainText(""), 1);
    EXPECT_EQ(IsPlainText("caf\xE9"), 1) << "8-bit characters are text";
    EXPECT_EQ(IsPlainText("bell\a"), 0);
    EXPECT_EQ(IsPlainText("cr\r"), 0);
    // The longest accepted text is 256 characters; one more is refused whatever it holds.
    EXPECT_EQ(IsPlainText(std::string(256, 'a').c_str()), 1);
    EXPECT_EQ(IsPlainText(std::string(257, 'a').c_str()), 0);

    char name[] = "cust.x00 \xe9";
    StrUpper(name);
    EXPECT_STREQ(name, "CUST.X00 \xe9");
}

TEST(Strings, Clamps) {
    EXPECT_EQ(MaxI(-3, 2), 2);
    EXPECT_EQ(MinI(-3, 2), -3);
    EXPECT_EQ(MaxS(7, -7), 7);
    EXPECT_EQ(MinS(7, -7), -7);
    EXPECT_EQ(MaxF(1.5f, 2.5f), 2.5f);
    EXPECT_EQ(MinF(1.5f, 2.5f), 1.5f);
    EXPECT_EQ(MinF(2.5f, 1.5f), 1.5f);

    struct Case {
        float in;
        int32_t out;
    } rounds[] = {{2.5f, 3}, {2.49f, 2}, {-2.5f, -2}, {-2.51f, -3}, {0.0f, 0}, {-0.4f, 0}, {1e12f, INT32_MAX}};
    // Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2. Values too large
    // for the result stop at INT32_MAX.
    for (const Case& c : rounds) EXPECT_EQ(RoundF(c.in), c.out) << c.in;
    EXPECT_EQ(RoundF(std::nanf("")), 0);

    float a = 1, b = 2;
    SwapF(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

}  // namespace
