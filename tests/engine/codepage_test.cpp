// The code pages of table text: the language bytes of the common code pages name them, each
// decodes its letters to UTF-8 and encodes them back, and a letter without a place is refused.
#include <gtest/gtest.h>

#include <string>

#include "engine/formats/codepage.h"
#include "platform/cp1252.h"

namespace {

TEST(CodePages, CommonLanguageBytesNameTheirCodePageAndItsLettersGoBothWays) {
    struct Case {
        uint8_t language;
        int codepage;
        char byte;
        const char* utf8;
    } cases[] = {
        {0x01, 437, '\x82', "\xC3\xA9"},       // é
        {0x02, 850, '\xD0', "\xC3\xB0"},       // ð
        {0x64, 852, '\xA5', "\xC4\x85"},       // ą
        {0x65, 866, '\x80', "\xD0\x90"},       // А
        {0x26, 866, '\x80', "\xD0\x90"},       // А
        {0xC8, 1250, '\xB9', "\xC4\x85"},      // ą
        {0xC9, 1251, '\xC0', "\xD0\x90"},      // А
        {0x03, 1252, '\x80', "\xE2\x82\xAC"},  // €
        {0x57, 1252, '\x80', "\xE2\x82\xAC"},  // €
        {0xCB, 1253, '\xC1', "\xCE\x91"},      // Α
        {0xCA, 1254, '\xD0', "\xC4\x9E"},      // Ğ
        {0x7D, 1255, '\xE0', "\xD7\x90"},      // א
        {0x7E, 1256, '\xC7', "\xD8\xA7"},      // ا
        {0xCC, 1257, '\xC0', "\xC4\x84"},      // Ą
        {0x69, 620, '\x86', "\xC4\x85"},       // ą in Mazovia
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage);
        EXPECT_EQ(CodePageOfLanguageDriver(c.language), c.codepage);
        ASSERT_NE(CodePageTable(c.codepage), nullptr);
        std::string utf8;
        CodePageDecoder(c.codepage).Append(&c.byte, 1, utf8);
        EXPECT_EQ(utf8, c.utf8);
        std::string back;
        ASSERT_TRUE(CodePageEncoder(c.codepage).Encode(std::string("a") + c.utf8, back));
        EXPECT_EQ(back, std::string("a") + c.byte);
    }
    EXPECT_EQ(CodePageOfLanguageDriver(0x00), 0) << "no language byte";
}

TEST(CodePages, ALetterWithoutAPlaceIsRefusedAndMarkedOnlyForShowing) {
    CodePageEncoder cyrillic(1251);
    std::string out = "kept", missing;
    EXPECT_FALSE(cyrillic.Encode("caf\xC3\xA9", out, &missing));  // é is not in code page 1251
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(missing, "\xC3\xA9");
    EXPECT_EQ(cyrillic.EncodeMarked("caf\xC3\xA9 \xD0\x90", '?'), "caf? \xC0");
}

}  // namespace

TEST(CodePages, The1252TableIsThePlatformsOne) {
    // A dBase table in code page 1252 shows in the windows byte for byte.
    const uint16_t* engine = CodePageTable(1252);
    ASSERT_NE(engine, nullptr);
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_EQ(engine[b - 0x80], platform::Cp1252ToUnicode(static_cast<unsigned char>(b))) << std::hex << b;
}
