// Reading Level-D 767 route files.
#include "modules/polvl767/ldsroute.h"

#include <pcre2posix.h>

#include <algorithm>
#include <cstring>

#include "modules/modlib/importtext.h"
#include "modules/modlib/legtext.h"

namespace {

// Lines longer than this come in pieces, as a reader with a buffer of 1,024
// bytes takes them.
constexpr size_t MaxLine = 1023;
// Longest ident and airport ident taken from a line; longer ones are cut.
constexpr size_t MaxIdent = 15;
// Longest airway, latitude and longitude text taken.
constexpr size_t MaxField = 31;

// A compiled expression, freed with the object.
class TRouteExpression {
public:
    explicit TRouteExpression(const char* Pattern)
    {
        compiled_ = regcomp(&regex_, Pattern, REG_ICASE | REG_EXTENDED) == 0;
    }
    ~TRouteExpression()
    {
        if (compiled_)
            regfree(&regex_);
    }
    TRouteExpression(const TRouteExpression&) = delete;
    TRouteExpression& operator=(const TRouteExpression&) = delete;

    bool Compiled() const { return compiled_; }
    // The groups 1 to Groups of the line; false when the line does not match.
    bool Match(const std::string& Line, size_t Groups, std::vector<std::string>& Fields) const
    {
        // Each group follows a comma, so a line with fewer commas cannot
        // match. Said at once, this spares the matcher trying every way of
        // sharing out the commas a long line does have, which grows with
        // their number.
        const size_t length = std::strlen(Line.c_str());  // the matcher stops at a zero byte
        if (static_cast<size_t>(std::count(Line.begin(), Line.begin() + static_cast<std::ptrdiff_t>(length), ',')) <
            Groups)
            return false;
        std::vector<regmatch_t> m(Groups + 1);
        if (!compiled_ || regexec(&regex_, Line.c_str(), m.size(), m.data(), 0) != 0)
            return false;
        Fields.assign(Groups, std::string());
        for (size_t g = 1; g <= Groups; ++g) {
            if (m[g].rm_so < 0 || m[g].rm_eo < m[g].rm_so || static_cast<size_t>(m[g].rm_eo) > Line.size())
                continue;
            Fields[g - 1] = Line.substr(static_cast<size_t>(m[g].rm_so), static_cast<size_t>(m[g].rm_eo - m[g].rm_so));
        }
        return true;
    }

private:
    regex_t regex_{};
    bool compiled_ = false;
};

// The brackets of the header form a character class: the first character is
// H, L, a blank or a bar. Every group is greedy, so the surplus fields of a
// longer line stay in the first group.
const char* const HeaderPattern = "^[H | L],(.*),(.*),(.*),(.*)$";
const char* const Waypoint11Pattern = "^[W],(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*)$";
const char* const Waypoint10Pattern = "^[W],(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*)$";
const char* const Waypoint9Pattern = "^[W],(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*),(.*)$";

std::string Cut(const std::string& Text, size_t Max) { return Text.substr(0, Max); }

} // namespace

bool read_lds_route(std::string_view Text, TLdsRoute& Route)
{
    Route = TLdsRoute();
    const TRouteExpression header(HeaderPattern);
    const TRouteExpression waypoint11(Waypoint11Pattern);
    const TRouteExpression waypoint10(Waypoint10Pattern);
    const TRouteExpression waypoint9(Waypoint9Pattern);
    if (!header.Compiled() || !waypoint11.Compiled() || !waypoint10.Compiled() || !waypoint9.Compiled())
        return false;
    std::vector<std::string> fields;
    for (const std::string& piece : text_lines(Text, MaxLine, TLongLine::Pieces)) {
        const std::string line = upper_case_text(piece);
        if (!Route.HasHeader) {
            if (!header.Match(line, 4, fields) || fields[0].empty() || fields[1].empty())
                continue;
            Route.HasHeader = true;
            Route.Departure = Cut(fields[0], MaxIdent);
            Route.Arrival = Cut(fields[1], MaxIdent);
            continue;
        }
        if (!waypoint11.Match(line, 11, fields) && !waypoint10.Match(line, 10, fields) &&
            !waypoint9.Match(line, 9, fields))
            continue;
        TLdsWaypoint w;
        w.Ident = Cut(fields[0], MaxIdent);
        w.Airway = Cut(fields[1], MaxField);
        w.Latitude = leading_double(Cut(fields[3], MaxField).c_str());
        w.Longitude = leading_double(Cut(fields[4], MaxField).c_str());
        if (is_plan_position(w.Latitude, w.Longitude))
            Route.Waypoints.push_back(std::move(w));
    }
    return true;
}
