// Leg texts of the text exports that the golden files do not show apart.
#include <gtest/gtest.h>

#include <string>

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
