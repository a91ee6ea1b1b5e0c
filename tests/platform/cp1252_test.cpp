// Windows-1252 conversion.
#include <gtest/gtest.h>

#include "platform/cp1252.h"

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, KnownCharacters)
{
    struct Case { const char* name; unsigned char byte; const char* utf8; };
    const Case cases[] = {
        {"degree sign", 0xB0, "\xC2\xB0"},
        {"euro sign", 0x80, "\xE2\x82\xAC"},
        {"left double quote", 0x93, "\xE2\x80\x9C"},
        {"e acute", 0xE9, "\xC3\xA9"},
        {"undefined 0x81 as C1 control", 0x81, "\xC2\x81"},
        {"plain letter", 'A', "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::string(1, static_cast<char>(c.byte)));
    }
}

TEST(Cp1252, OutsideTheCodePageBecomesQuestionMark)
{
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x86\x92" "b"), "a?b");        // U+2192 arrow
    EXPECT_EQ(Utf8ToCp1252("x\xC3"), "x?");                       // truncated sequence
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");               // encoded surrogate
}

TEST(Utf8, WellFormedOnly)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ascii with a zero byte", std::string("ab\0c", 4), true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"Windows-1252 e acute", "caf\xE9", false},
        {"stray continuation byte", "\x80", false},
        {"sequence cut short at the end", "\xE2\x82", false},
        {"continuation missing in the middle", "\xC3" "a", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed) << c.name;
}
