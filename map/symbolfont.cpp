// Font families of this platform for the faces the map names, and the
// translation of symbol-font character codes into Unicode symbols.
#include "map/symbolfont.h"

#include <QList>

#include <array>
#include <string>

#include "platform/cp1252.h"

namespace {

// The face every symbol-font code is drawn in after translation.
const char* const SymbolFamily = "DejaVu Sans";

bool SameTextAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Unicode symbols for the symbol-font codes 0x20 to 0xFF, one row of sixteen
// per line, chosen by the picture each code shows. Where Unicode has no exact
// picture (leaves, quilt squares) the nearest symbol stands in.
constexpr std::array<char32_t, 224> SymbolCodes = {
    // 0x20: space, pencil, scissors, cutting scissors, glasses, bell, book, candle,
    //       telephone, telephone sign, envelope, stamped envelope, four mailboxes
    0x0020, 0x270F, 0x2702, 0x2701, 0x1F453, 0x1F514, 0x1F56E, 0x1F56F,
    0x260E, 0x2706, 0x2709, 0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED,
    // 0x30: folders, pages, filing cabinet, hourglass, keyboard, mouse, trackball,
    //       computer, hard disk, two floppies, tape reel, writing hand
    0x1F4C1, 0x1F4C2, 0x1F4C4, 0x1F5CF, 0x1F5D0, 0x1F5C4, 0x231B, 0x2328,
    0x1F5B0, 0x1F5B2, 0x1F5B3, 0x1F5B4, 0x1F5AB, 0x1F5AC, 0x2707, 0x270D,
    // 0x40: left writing hand, hands, faces, bomb, skull, flag
    0x1F58E, 0x270C, 0x1F44C, 0x1F44D, 0x1F44E, 0x261C, 0x261E, 0x261D,
    0x261F, 0x270B, 0x263A, 0x1F610, 0x2639, 0x1F4A3, 0x2620, 0x2690,
    // 0x50: pennant, airplane, sun, droplet, snowflake, crosses, stars, om, wheel, Aries, Taurus
    0x1F6A9, 0x2708, 0x263C, 0x1F4A7, 0x2744, 0x1F546, 0x271E, 0x1F548,
    0x2720, 0x2721, 0x262A, 0x262F, 0x0950, 0x2638, 0x2648, 0x2649,
    // 0x60: zodiac Gemini to Pisces, two ampersands, circles and squares
    0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F, 0x2650, 0x2651,
    0x2652, 0x2653, 0x0026, 0x0026, 0x25CF, 0x274D, 0x25A0, 0x25A1,
    // 0x70: squares, lozenges, diamonds, clear, escape, command, florettes, quotes
    0x25A1, 0x2751, 0x2752, 0x2B27, 0x29EB, 0x25C6, 0x2756, 0x2B25,
    0x2327, 0x2353, 0x2318, 0x2740, 0x273F, 0x275D, 0x275E, 0x25AF,
    // 0x80: circled digits 0 to 10, negative circled digits 0 to 4
    0x24EA, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466,
    0x2467, 0x2468, 0x2469, 0x24FF, 0x2776, 0x2777, 0x2778, 0x2779,
    // 0x90: negative circled digits 5 to 10, leaves, dots
    0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F, 0x2767, 0x2619,
    0x2619, 0x2767, 0x2766, 0x2766, 0x2766, 0x2766, 0x00B7, 0x2022,
    // 0xA0: small square, rings, fisheye, bullseye, squares, stars
    0x25AA, 0x25CB, 0x2B55, 0x25EF, 0x25C9, 0x25CE, 0x274D, 0x25AA,
    0x25FB, 0x2726, 0x2726, 0x2605, 0x2736, 0x2734, 0x2739, 0x2735,
    // 0xB0: position marks, cusps, query, circled star, shadowed star, clocks 1 to 9
    0x2316, 0x2316, 0x27E1, 0x2311, 0x2370, 0x272A, 0x2730, 0x1F550,
    0x1F551, 0x1F552, 0x1F553, 0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558,
    // 0xC0: clocks 10 to 12, ribbon arrows, quilt squares, leaves
    0x1F559, 0x1F55A, 0x1F55B, 0x2BB0, 0x2BB1, 0x2BB2, 0x2BB3, 0x2BB4,
    0x2BB5, 0x2BB6, 0x2BB7, 0x25A3, 0x25A9, 0x2619, 0x2619, 0x2767,
    // 0xD0: leaves, erase keys, arrowheads, circled arrows, wide-headed left
    0x2767, 0x2619, 0x2619, 0x2767, 0x2767, 0x232B, 0x2326, 0x2B98,
    0x27A2, 0x2B99, 0x2B9B, 0x2B88, 0x27B2, 0x2B89, 0x2B8B, 0x2190,
    // 0xE0: wide-headed and heavy arrows, white left arrow
    0x2192, 0x2191, 0x2193, 0x2196, 0x2197, 0x2199, 0x2198, 0x2B05,
    0x2794, 0x2B06, 0x2B07, 0x2B09, 0x2B08, 0x2B0B, 0x2B0A, 0x21E6,
    // 0xF0: white arrows, rectangles, cross, check mark, ballot boxes, window
    0x21E8, 0x21E7, 0x21E9, 0x2B04, 0x21F3, 0x2B01, 0x2B00, 0x2B03,
    0x2B02, 0x25AD, 0x25AB, 0x2717, 0x2713, 0x2612, 0x2611, 0x229E,
};

// The symbol-font code a character stands for, or -1.
int SymbolCodeOf(char32_t c)
{
    if (c >= 0x20 && c <= 0xFF)
        return static_cast<int>(c);
    if (c >= 0xF020 && c <= 0xF0FF)
        return static_cast<int>(c - 0xF000);
    // Text converted from the 8-bit code page carries codes 0x80-0x9F as
    // other characters (0x80 is the euro sign).
    for (int b = 0x80; b <= 0x9F; ++b)
        if (Cp1252ToUnicode(static_cast<unsigned char>(b)) == c)
            return b;
    return -1;
}

} // namespace

bool IsSymbolFontName(std::string_view faceName)
{
    return SameTextAscii(faceName, "WingDings");
}

QString PlatformFontFamily(std::string_view faceName)
{
    if (IsSymbolFontName(faceName))
        return QString::fromLatin1(SymbolFamily);
    // Metric-compatible stand-ins: text keeps the width it was laid out for.
    if (SameTextAscii(faceName, "Arial"))
        return QStringLiteral("Liberation Sans");
    if (SameTextAscii(faceName, "Times New Roman"))
        return QStringLiteral("Liberation Serif");
    if (SameTextAscii(faceName, "Courier New"))
        return QStringLiteral("Liberation Mono");
    // Faces Linux does not ship: a user-interface face and a display face.
    if (SameTextAscii(faceName, "Tahoma") || SameTextAscii(faceName, "Glass Gauge"))
        return QStringLiteral("DejaVu Sans");
    return QString::fromUtf8(faceName.data(), static_cast<qsizetype>(faceName.size()));
}

QString SymbolFontText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const int code = SymbolCodeOf(c);
        const char32_t symbol = code >= 0 ? SymbolCodes[static_cast<size_t>(code - 0x20)] : c;
        out.append(QString::fromUcs4(&symbol, 1));
    }
    return out;
}
