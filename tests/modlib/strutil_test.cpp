// Text helpers: trimming, padding, tokens, copies and thousands grouping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "envguard.h"
#include "modules/modlib/strutil.h"

TEST(Trim, RightAndLeft)
{
    // rtrim drops trailing bytes 0..32 and keeps the letters of the code page
    // above 127; ltrim drops leading bytes outside 33..127.
    struct Case { const char* name; const char* in; const char* right; const char* left; };
    const Case cases[] = {
        {"empty", "", "", ""},
        {"blanks only", "   ", "", ""},
        {"blanks and tabs", "\t ab c \t", "\t ab c", "ab c \t"},
        {"high bytes", "\xA0" "x\xE9", "\xA0" "x\xE9", "x\xE9"},
        {"accented last letters", "\xC9T\xC9  ", "\xC9T\xC9", "T\xC9  "},
        {"every byte from 0x80 up stays", "a\x80\xFF\x01", "a\x80\xFF", "a\x80\xFF\x01"},
        {"control characters", "ab\x1F\r\n", "ab", "ab\x1F\r\n"},
        {"DEL is kept", "\x7F" "a\x7F", "\x7F" "a\x7F", "\x7F" "a\x7F"},
        {"nothing to trim", "KSEA", "KSEA", "KSEA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A guard byte before the text must never be touched.
        char buf[32];
        buf[0] = ' ';
        std::strcpy(buf + 1, c.in);
        EXPECT_STREQ(rtrim(buf + 1), c.right);
        EXPECT_EQ(buf[0], ' ');
        std::strcpy(buf + 1, c.in);
        EXPECT_STREQ(ltrim(buf + 1), c.left);
        std::strcpy(buf + 1, c.in);
        EXPECT_STREQ(strip_leading_nonprint(buf + 1), c.left);
        EXPECT_EQ(buf[0], ' ');
    }
}

TEST(Padding, AlignedFields)
{
    struct Case { const char* name; const char* source; int alignment, width; const char* out; };
    const Case cases[] = {
        {"left", "ab", 0, 5, "ab   "},
        {"centre, odd blank to the left", "ab", 1, 5, "  ab "},
        {"centre, even", "ab", 1, 6, "  ab  "},
        {"right", "ab", 2, 5, "   ab"},
        {"exactly the width", "abcde", 1, 5, "abcde"},
        {"longer is cut", "abcdefg", 2, 4, "abcd"},
        {"width 0", "ab", 0, 0, ""},
        {"negative width", "ab", 0, -3, ""},
        {"unknown alignment leaves the destination", "ab", 7, 5, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char out[16];
        std::strcpy(out, "unchanged");
        pad_text(out, c.source, c.alignment, c.width);
        EXPECT_STREQ(out, c.out);
    }

    char out[16];
    pad_right(out, "KSEA", 6);
    EXPECT_STREQ(out, "KSEA  ");
    pad_right(out, "KSEATTLE", 4);
    EXPECT_STREQ(out, "KSEA");
    pad_right(out, "KSEA", 0);
    EXPECT_STREQ(out, "");
}

TEST(Tokens, NthToken)
{
    struct Case { const char* name; const char* text; const char* delims; int n; const char* token; };
    const Case cases[] = {
        {"first", "KSEA,KPDX,KLAX", ",", 1, "KSEA"},
        {"n below 1 means the first", "KSEA,KPDX", ",", 0, "KSEA"},
        {"third", "KSEA,KPDX,KLAX", ",", 3, "KLAX"},
        {"runs of delimiters count as one", ",,KSEA;, ;KPDX", ",; ", 2, "KPDX"},
        {"fewer tokens", "KSEA,KPDX", ",", 3, ""},
        {"only delimiters", ",,,", ",", 1, ""},
        {"empty text", "", ",", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char text[32];
        std::strcpy(text, c.text);
        char out[32];
        EXPECT_EQ(nth_token(out, text, c.delims, c.n), out);
        EXPECT_STREQ(out, c.token);
        EXPECT_STREQ(text, c.text);  // the text itself is left alone
    }
}

TEST(Copies, BoundedAndDoubleZero)
{
    char out[16];
    std::memset(out, 'x', sizeof(out));
    copy_chars(out, "ABCDEF", 3);
    EXPECT_EQ(std::string(out, 5), "ABCxx");

    copy_n_terminated(out, "ABCDEF", 4);
    EXPECT_STREQ(out, "ABCD");
    copy_n_terminated(out, "AB", 4);
    EXPECT_STREQ(out, "AB");
    copy_n_terminated(out, "AB", 0);
    EXPECT_STREQ(out, "");

    // One more zero two bytes after the terminator; the byte between stays.
    std::memset(out, 'x', sizeof(out));
    copy_double_nul(out, "ab");
    EXPECT_EQ(std::string(out, 5), std::string("ab\0x\0", 5));
    concat_double_nul(out, "cd");
    EXPECT_EQ(std::string(out, 7), std::string("abcd\0x\0", 7));
}

TEST(Edits, ReplaceAndInsert)
{
    char text[32] = "N47.5;E008.5";
    replace_char(text, '.', ',');
    EXPECT_STREQ(text, "N47,5;E008,5");

    std::strcpy(text, "KSEA");
    insert_text("->", text, 2);
    EXPECT_STREQ(text, "KS->EA");
    insert_text("[", text, 0);
    insert_text("]", text, static_cast<int>(std::strlen(text)));
    EXPECT_STREQ(text, "[KS->EA]");
    insert_text("x", text, 99);  // beyond the end: nothing
    insert_text("x", text, -1);
    EXPECT_STREQ(text, "[KS->EA]");
}

TEST(Thousands, GroupsOfThree)
{
    // The tests run in the C locale, which has no thousands separator: ","
    // then stands in.
    const TEnvGuard locale("LC_ALL", "C");
    struct Case { const char* name; long long value; const char* text; };
    const Case cases[] = {
        {"zero", 0, "0"},
        {"three digits", 999, "999"},
        {"four digits", 1000, "1,000"},
        {"seven digits", 1234567, "1,234,567"},
        {"negative", -1234567, "-1,234,567"},
        {"smallest", -9223372036854775807LL - 1, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char out[28];
        thousands_text(out, c.value);
        EXPECT_STREQ(out, c.text);
    }
}
