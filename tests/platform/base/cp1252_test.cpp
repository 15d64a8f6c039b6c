// The one Windows-1252 table and UTF-8 decoder of the platform (text drawing, the sdl host's
// text input and the system clipboard use them): every byte survives a trip through UTF-8,
// the undefined bytes stand for their C1 code points, malformed UTF-8 becomes '?'.
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1252, EveryByteSurvivesATripThroughUtf8) {
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ToUtf8(one);
        EXPECT_EQ(Utf8ToCp1252(utf8.c_str()), one) << "byte 0x" << std::hex << b;
        EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(b))), b) << std::hex << b;
    }
}

TEST(Cp1252, TheUndefinedBytesAreTheirC1CodePoints) {
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(Cp1252ToUnicode(b), b);
        const char typed[] = {static_cast<char>(0xC2), static_cast<char>(b), 0};  // U+0081 ... as UTF-8
        EXPECT_EQ(Utf8ToCp1252(typed), std::string(1, static_cast<char>(b))) << std::hex << int(b);
    }
    // The defined ones of the same row.
    EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(Cp1252ToUnicode(0x9F), 0x0178u);
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC \xC5\xB8 \xC3\xA9"), "\x80 \x9F \xE9");
}

TEST(Utf8, MalformedSequencesAndCharactersOutsideTheCodePageBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"plain", "plain"},   {"\xF0\x9F\x98\x80!", "?!"},  // outside the code page (4 bytes)
        {"\xE2\x82", "??"},                                 // cut short: each byte left is one '?'
        {"a\x80z", "a?z"},                                  // a stray continuation byte
        {"\xC3(", "?("},                                    // a lead byte without its continuation
        {"\xFF\xFEx", "??x"},                               // bytes that start no sequence
        {"\xD0\x96", "?"},                                  // Cyrillic: no place in the code page
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Utf8, EncodesEachLength) {
    char out[4];
    const uint32_t points[] = {0x41, 0xE9, 0x20AC, 0x1F600};
    const char* want[] = {"A", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (int i = 0; i < 4; ++i) {
        int n = EncodeUtf8(points[i], out);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), want[i]);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(want[i]);
        uint32_t back = 0;
        ASSERT_TRUE(DecodeUtf8(p, &back));
        EXPECT_EQ(back, points[i]);
        EXPECT_EQ(*p, 0) << "moved past the sequence";
    }
}
