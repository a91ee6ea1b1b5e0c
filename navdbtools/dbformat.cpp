// Number and runway texts of the database window (see dbformat.h).
#include "navdbtools/dbformat.h"

#include <cmath>

#include "core/kvxconst.h"
#include "core/navdbrec.h"
#include "platform/numbers.h"
#include "platform/stepcut.h"

namespace {

// The whole degrees without sign and the first Digits decimals, both cut.
// Positions come from whole 1/5,400,000 degrees, so an exact decimal such as
// 0.000125 (675 units) is held a hair below itself: the cut takes it as
// the step it stands for.
struct TDegreeParts {
    int64_t Whole;
    int64_t Decimals;
};

TDegreeParts Split(long double Degrees, int Digits)
{
    int64_t scale = 1;
    for (int i = 0; i < Digits; ++i)
        scale *= 10;
    const int64_t steps = CutToSteps(Degrees, scale);
    return {steps / scale, steps % scale};
}

std::string SignChar(long double Degrees)
{
    return Degrees < 0 ? "-" : " ";
}

std::string SignedText(const char* Pattern, long double Degrees)
{
    const TDegreeParts p = Split(Degrees, 6);
    return SignChar(Degrees) + Format(Pattern, {p.Whole, p.Decimals});
}

// Padded on the left with blanks to Width, or cut to its first Width characters.
std::string Field(const std::string& Text, size_t Width)
{
    if (Text.size() >= Width)
        return Text.substr(0, Width);
    return std::string(Width - Text.size(), ' ') + Text;
}

// The designator letter; nothing for no designator or a code past the table.
std::string DesignatorLetter(int Code)
{
    const char c = RunwayDesignatorChar(Code);
    return c == ' ' ? std::string() : std::string(1, c);
}

} // namespace

std::string FormatLatitudeText(long double Degrees)
{
    return SignedText("%0.2d.%0.6d", Degrees);
}

std::string FormatLongitudeText(long double Degrees)
{
    return SignedText("%0.3d.%0.6d", Degrees);
}

std::string FormatSignedDegreesText(long double Degrees)
{
    return SignedText("%d.%0.6d", Degrees);
}

std::string FormatDegrees7(long double Degrees)
{
    const TDegreeParts p = Split(Degrees, 7);
    return (Degrees < 0 ? "-" : "") + Format("%d.%0.7d", {p.Whole, p.Decimals});
}

std::string FormatLatitudeField(long double Degrees)
{
    return Field(FormatSignedDegreesText(Degrees), 10);
}

std::string FormatLongitudeField(long double Degrees)
{
    return Field(FormatSignedDegreesText(Degrees), 11);
}

std::string FormatElevationField(int32_t Feet)
{
    if (Feet >= 0)
        return Format("%0.5d", {Feet});
    return "-" + Format("%0.4d", {-static_cast<int64_t>(Feet)});
}

std::string FormatRunwayIdent(const _tag_rwy_rec& Runway)
{
    return std::to_string(Runway.Number) + DesignatorLetter(Runway.Designator);
}

std::string FormatReverseRunwayIdent(const _tag_rwy_rec& Runway)
{
    return std::to_string(Runway.SecondaryNumber()) + DesignatorLetter(Runway.SecondaryDesignator());
}

std::string FormatRunwayIdent2(const _tag_rwy_rec& Runway)
{
    return Format("%0.2d", {int{Runway.Number}}) + DesignatorLetter(Runway.Designator);
}

std::string FormatReverseRunwayIdent2(const _tag_rwy_rec& Runway)
{
    return FormatReverseRunwayIdent(Runway);
}

std::string IlsFlagsText(uint16_t Flags)
{
    std::string text;
    if (Flags & 0x02)
        text += "GS ";
    if (Flags & 0x04)
        text += "DME ";
    if (Flags & 0x08)
        text += "LOC/BK";
    return text;
}
