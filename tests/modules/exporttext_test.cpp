// Leg and position texts of the text exports, each worked by hand.
#include <gtest/gtest.h>

#include <string>

#include "modules/modlib/coordtext.h"
#include "modules/modlib/legtext.h"

// Upper case in Windows-1252: the accented letters have their capitals in
// the code page too; the sharp s, the micro sign and everything not a
// letter stay.
TEST(ExportText, UpperCaseInTheCodePage)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ascii", "Paris Charles de Gaulle", "PARIS CHARLES DE GAULLE"},
        {"digits and marks", "rwy 09/27 - St.", "RWY 09/27 - ST."},
        {"accented", "Gen\xE8ve Cointrin", "GEN\xC8VE COINTRIN"},
        {"last accented", "\xFE\xE0", "\xDE\xC0"},
        {"division sign stays", "\xF7", "\xF7"},
        {"s z oe with marks", "\x9A\x9E\x9C", "\x8A\x8E\x8C"},
        {"y diaeresis", "\xFF", "\x9F"},
        {"sharp s and micro stay", "\xDF\xB5", "\xDF\xB5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upper_case_text(c.in), c.out);
    }
}

// The degree-and-minute texts cut to their last digit: a position is never
// shown a step further than it lies, but a value that binary holds a hair
// below its decimal step (51.05, 51.3) still reads as that step.
TEST(ExportText, CoordinateTexts)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        // ACS GPS: letters N and E only above 0, degrees in three columns.
        {"acs north", acs_coordinate_text(51.5, false), "N 51* 30.00"},
        {"acs west", acs_coordinate_text(-0.25, true), "W  0* 15.00"},
        {"acs zero latitude", acs_coordinate_text(0, false), "S  0* 0.00"},
        {"acs zero longitude", acs_coordinate_text(0, true), "W  0* 0.00"},
        {"acs minutes cut", acs_coordinate_text(0.8126, true), "E  0* 48.75"},  // 48.756
        {"acs held below the step", acs_coordinate_text(51.05, false), "N 51* 3.00"},
        {"acs last minute", acs_coordinate_text(-179.99999, true), "W179* 59.99"},
        // Vas FMC: six decimals cut, the sign kept between -1 and 0.
        {"vas half", vas_coordinate_text(51.5), "51.500000"},
        {"vas small west", vas_coordinate_text(-0.25), "-0.250000"},
        {"vas south", vas_coordinate_text(-12.75), "-12.750000"},
        {"vas cut", vas_coordinate_text(50.9999996), "50.999999"},
        {"vas held below the step", vas_coordinate_text(51.3), "51.300000"},
        {"vas a hair west", vas_coordinate_text(-0.0000004), "-0.000000"},
        {"vas antimeridian", vas_coordinate_text(180), "180.000000"},
        // CIVA INS: N and E for 0, tenths of a minute cut.
        {"ins north", ins_latitude_text(51.4775), "N 51*28.6"},
        {"ins west", ins_longitude_text(-0.4619), "W 00*27.7"},
        {"ins zero", ins_latitude_text(0), "N 00*00.0"},
        {"ins zero longitude", ins_longitude_text(0), "E 00*00.0"},
        {"ins held below the step", ins_latitude_text(51.05), "N 51*03.0"},
        {"ins three digits", ins_longitude_text(-179.99), "W 179*59.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// A text as one field of a line: without quoting its separators, double
// quotes and line breaks become blanks; with quoting its double quotes are
// doubled, and the spreadsheet style quotes only a text that needs it.
TEST(ExportText, FieldTexts)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"bar format", separated_field_text("A:B|C", "|"), "A:B C"},
        {"colon format", separated_field_text("A:B|C", ":"), "A B|C"},
        {"comma format, quote too", separated_field_text("X,Y\"Z", ","), "X Y Z"},
        {"line breaks", separated_field_text("A\r\nB", ","), "A  B"},
        {"nothing to blank", separated_field_text("Caf\xE9 \xE9t\xE9", ","), "Caf\xE9 \xE9t\xE9"},
        {"quoted", quoted_field_text("Say \"Hi\""), "\"Say \"\"Hi\"\"\""},
        {"quoted empty", quoted_field_text(""), "\"\""},
        {"csv plain", csv_field_text("A;B", ','), "A;B"},
        {"csv separator", csv_field_text("A,B", ','), "\"A,B\""},
        {"csv quote", csv_field_text("A\"B", ';'), "\"A\"\"B\""},
        {"csv line break", csv_field_text("A\nB", ';'), "\"A\nB\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}
