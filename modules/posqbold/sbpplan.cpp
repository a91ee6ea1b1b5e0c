// Reading older SquawkBox FMS plan files.
#include "modules/posqbold/sbpplan.h"

#include "modules/modlib/importtext.h"
#include "modules/modlib/legtext.h"

namespace {

// Lines are read up to 1,023 characters; the rest of a longer line is
// dropped. Idents keep at most 7 characters.
constexpr size_t MaxLine = 1023;
constexpr size_t MaxIdent = 7;

std::string ColonsAsBlanks(std::string Text)
{
    for (char& c : Text)
        if (c == ':')
            c = ' ';
    return Text;
}

// The header: departure, destination and a number.
bool ScanHeader(const std::string& Line, std::string& Departure)
{
    const std::string text = ColonsAsBlanks(Line);
    const char* cursor = text.c_str();
    std::string destination;
    int32_t number = 0;
    return scan_word(cursor, Departure, MaxIdent) && scan_word(cursor, destination, MaxIdent) &&
           scan_int(cursor, number);
}

// A waypoint line: the kind letter (the line's very first character), the
// ident, latitude and longitude. False for any other line, and for a
// position that is no place on the globe.
bool ScanWaypoint(const std::string& Line, TSbpWaypoint& Out)
{
    const std::string text = ColonsAsBlanks(upper_case_text(Line));
    if (text.empty() || text[0] == '\0')
        return false;
    Out.Kind = text[0];
    const char* cursor = text.c_str() + 1;
    return scan_word(cursor, Out.Ident, MaxIdent) && scan_double(cursor, Out.Latitude) &&
           scan_double(cursor, Out.Longitude) && is_plan_position(Out.Latitude, Out.Longitude);
}

} // namespace

bool read_sbp_plan(std::string_view Text, TSbpPlan& Plan)
{
    Plan = TSbpPlan();
    const std::vector<std::string> lines = text_lines(Text, MaxLine, TLongLine::Cut);
    if (lines.empty() || !ScanHeader(lines.front(), Plan.Departure))
        return false;
    for (const std::string& line : lines) {
        TSbpWaypoint w;
        if (ScanWaypoint(line, w))
            Plan.Waypoints.push_back(std::move(w));
    }
    return true;
}
