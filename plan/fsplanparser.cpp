// Simulator plan files: telling the two formats apart, and the FS2004 text
// read (PCRE2) and written.
#include "plan/fsplanparser.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/kvxutils.h"
#include "core/latpars.h"
#include "plan/fsxplanfile.h"
#include "plan/planfiletext.h"
#include "plan/planrecs.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/savefile.h"

namespace {

// One compiled expression, shared by every read. Matching allocates its own
// match data, so reads on several threads do not meet.
class TRegex {
public:
    explicit TRegex(const std::string& Pattern)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.c_str()), PCRE2_ZERO_TERMINATED, PCRE2_MULTILINE,
                              &error, &offset, nullptr);
        if (!code_)
            throw std::logic_error("bad expression: " + Pattern);
        context_ = pcre2_match_context_create(nullptr);
        // The field groups leave little room for backtracking; the limit is a
        // guard against a pathological line all the same.
        pcre2_set_match_limit(context_, 1'000'000);
    }
    ~TRegex()
    {
        pcre2_match_context_free(context_);
        pcre2_code_free(code_);
    }
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    // Whether Text matches; Groups receives the captured groups (1..n).
    bool Match(std::string_view Text, std::vector<std::string>* Groups = nullptr) const
    {
        pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_, nullptr);
        if (!md)
            return false;
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), 0, 0, md, context_);
        if (rc > 0 && Groups) {
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
            Groups->clear();
            for (int i = 1; i < rc; ++i) {
                const PCRE2_SIZE b = ov[2 * i], e = ov[2 * i + 1];
                Groups->push_back(b == PCRE2_UNSET ? std::string() : std::string(Text.substr(b, e - b)));
            }
        }
        pcre2_match_data_free(md);
        return rc > 0;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_context* context_ = nullptr;
};

// A field: quoted (and then free to hold commas) or up to the next comma.
const char kField[] = R"(("[^"\r\n]*"|[^,\r\n]*))";

std::string FieldsPattern(int Count)
{
    std::string p = "^";
    for (int i = 0; i < Count; ++i) {
        if (i > 0)
            p += ",";
        p += kField;
    }
    return p + "$";
}

const TRegex& SectionRegex()
{
    static const TRegex re(R"(\[flightplan+\])");
    return re;
}

const TRegex& SixFieldRegex()
{
    static const TRegex re(FieldsPattern(6));
    return re;
}

const TRegex& NineFieldRegex()
{
    static const TRegex re(FieldsPattern(9));
    return re;
}

// A field as its value: blanks around it and the quotes of a quoted field gone.
std::string FieldValue(const std::string& Field)
{
    std::string f = TrimText(Field);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"')
        f = TrimText(std::string_view(f).substr(1, f.size() - 2));
    return f;
}

// Lines as a text list splits them: at CR LF, a lone CR or a lone LF.
std::vector<std::string_view> SplitLines(std::string_view Text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\r' && Text[i] != '\n')
            continue;
        lines.push_back(Text.substr(start, i - start));
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < Text.size())
        lines.push_back(Text.substr(start));
    return lines;
}

bool ParseCoordinateBytes(const std::string& Bytes, long double& Value, bool IsLongitude)
{
    std::string buffer = Bytes;  // the parser cleans it in place
    return ParseCoordinateText(buffer.data(), Value, IsLongitude) == TLatLonParseResult::Ok;
}

// The names the writer gives computed climb and descent points.
constexpr char kTopOfClimbName[] = "T/C";
constexpr char kTopOfDescentName[] = "T/D";

// The leg of one waypoint value (the text after "waypoint.N="). A line that
// gives none leaves Ident naming it for the user: its ident, or the first
// field of a line that does not split into fields.
TWaypointRead WaypointLeg(const std::string& Value, const IPlanNavaidLookup& Lookup, TLegRecord& Leg,
                          std::string& Ident)
{
    std::vector<std::string> f;
    std::string type, latText, lonText;
    if (NineFieldRegex().Match(Value, &f) && f.size() == 9) {
        Ident = FieldValue(f[3]);
        type = FieldValue(f[4]);
        latText = FieldValue(f[5]);
        lonText = FieldValue(f[6]);
    } else if (SixFieldRegex().Match(Value, &f) && f.size() == 6) {
        Ident = FieldValue(f[0]);
        type = FieldValue(f[1]);
        latText = FieldValue(f[2]);
        lonText = FieldValue(f[3]);
    } else {
        Ident = FieldValue(GetToken(Value, ",", 1));
        return TWaypointRead::LeftOut;
    }
    const std::string& ident = Ident;
    const char letter = type.empty() ? '\0' : static_cast<char>(type[0] & ~0x20);  // upper case for letters
    // Climb and descent points are written as intersections by name: "T/C"
    // and "T/D" by our own writer, the plan's idents ("T.O.C", "B.O.D",
    // "T/B") by the GPS export module. They are computed anew for the plan,
    // and kept they would come twice and grow it at every save.
    if (letter == 'I' && (ident == kTopOfClimbName || ident == kTopOfDescentName || IsComputedLegIdent(ident)))
        return TWaypointRead::ComputedPoint;
    if (letter != 'A' && letter != 'I' && letter != 'N' && letter != 'V')
        return TWaypointRead::LeftOut;
    long double lat = 0, lon = 0;
    if (ident.empty() || latText.empty() || lonText.empty() || !ParseCoordinateBytes(latText, lat, false) ||
        !ParseCoordinateBytes(lonText, lon, true))
        return TWaypointRead::LeftOut;

    switch (letter) {
    case 'A':
        if (const auto r = Lookup.FindAirport(ident, lat, lon)) {
            Leg = MakeAirportLeg(*r, Lookup);
            return TWaypointRead::Leg;
        }
        break;
    case 'I':
        if (const auto r = Lookup.FindGps(ident, lat, lon)) {
            Leg = MakeGpsLeg(*r, Lookup);
            return TWaypointRead::Leg;
        }
        break;
    case 'N':
        if (const auto r = Lookup.FindNdb(ident, lat, lon)) {
            Leg = MakeNdbLeg(*r, Lookup);
            return TWaypointRead::Leg;
        }
        break;
    default:
        if (const auto r = Lookup.FindVor(ident, lat, lon)) {
            Leg = MakeVorLeg(*r, Lookup);
            return TWaypointRead::Leg;
        }
        break;
    }
    // Not in the database: a waypoint of that ident where the file puts it.
    Leg = MakeGpsLeg(MakeGpsWaypointRecord(ident, lat, lon), Lookup);
    return TWaypointRead::Leg;
}

// One header line ("key=value"), when it is one the header holds.
void ReadHeaderLine(std::string_view Line, TSimPlanHeader& H)
{
    const size_t eq = Line.find('=');
    if (eq == std::string_view::npos)
        return;
    const std::string key = AsciiLower(TrimText(Line.substr(0, eq)));
    const std::string value = Cp1252ToUtf8(TrimText(Line.substr(eq + 1)));
    if (key == "title") {
        H.Title = value;
    } else if (key == "description") {
        H.Description = value;
    } else if (key == "type") {
        H.FlightRules = value;
    } else if (key == "routetype") {
        H.RouteType = StrToIntDef(value, 0);
    } else if (key == "cruising_altitude") {
        long double alt = 0;
        if (TryStrToFloat(value, alt, InvariantFormatSettings))
            H.CruisingAlt = static_cast<double>(alt);
    } else if (key == "departure_id") {
        H.DepartureId = TrimText(GetToken(value, ",", 1));
    } else if (key == "destination_id") {
        H.DestinationId = TrimText(GetToken(value, ",", 1));
    } else if (key == "departure_position") {
        H.DeparturePosition = value;
    } else if (key == "departure_name") {
        H.DepartureName = value;
    } else if (key == "destination_name") {
        H.DestinationName = value;
    }
}

}  // namespace

bool IsFs2004PlanText(std::string_view Bytes) { return SectionRegex().Match(Bytes); }

TSimPlanResult ParseFs2004PlanText(std::string_view Bytes, const IPlanNavaidLookup& Lookup, TSimPlanData& Data)
{
    TSimPlanResult result;
    result.Format = TSimPlanFormat::Fs2004;
    TSimPlanData fresh;
    for (const std::string_view line : SplitLines(Bytes)) {
        if (AsciiLower(std::string(line)).find("waypoint.") == std::string::npos) {
            ReadHeaderLine(line, fresh.Header);
            continue;
        }
        const std::string value = GetToken(std::string(line), "=", 2);
        if (value.empty())
            continue;
        TLegRecord leg;
        std::string ident;
        switch (WaypointLeg(value, Lookup, leg, ident)) {
        case TWaypointRead::Leg:
            fresh.Legs.push_back(leg);
            break;
        case TWaypointRead::LeftOut:
            result.LeftOut.push_back(ident.empty() ? TrimText(GetToken(std::string(line), "=", 1))
                                                   : Cp1252ToUtf8(ident));
            break;
        case TWaypointRead::ComputedPoint:
            break;
        }
    }
    Data = std::move(fresh);
    return result;
}

TSimPlanResult ParseSimPlanText(std::string_view Bytes, const IPlanNavaidLookup& Lookup, TSimPlanData& Data)
{
    if (IsFs2004PlanText(Bytes))
        return ParseFs2004PlanText(Bytes, Lookup, Data);
    return ParseFsxPlanText(Bytes, Lookup, Data);
}

TSimPlanResult TFsFlightPlanParser::Read(TSimPlanData& Data)
{
    TSimPlanResult result;
    std::string bytes;
    uint64_t size = 0;
    if (const int code = ReadWholeFile(fileName_, bytes, MaxSimPlanFileBytes, &size)) {
        result.Code = code;
        result.Detail = code == ERROR_FILE_TOO_LARGE ? FileTooLargeText(fileName_, size) : SysErrorMessage(code);
        return result;
    }
    // Memory for the legs of a file within the size limit is no real risk,
    // but a reader lets no allocation failure through to the open command.
    try {
        return ParseSimPlanText(bytes, lookup_, Data);
    } catch (const std::bad_alloc&) {
        result.Code = ERROR_NOT_ENOUGH_MEMORY;
        result.Detail = SysErrorMessage(result.Code);
        return result;
    }
}

// ---- Writing ----------------------------------------------------------------------

namespace {

// Header text for a "key=value" line: single-byte, on one line.
std::string LineText(const std::string& Utf8)
{
    std::string t = Utf8ToCp1252(Utf8);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return t;
}

// A waypoint field from a leg's single-byte text: a comma would split it, a
// line break end the line.
std::string FieldText(std::string Bytes)
{
    for (char& c : Bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == ',')
            c = ' ';
    return Bytes;
}

// Latitude, longitude and altitude: "N47* 26.99', W122* 18.57', +000433.00".
std::string DecMinPositionText(const TLegRecord& Leg)
{
    std::string lat, lon, alt;
    FormatLatitudeDecMin(lat, Leg.nLatY);
    FormatLongitudeDecMin(lon, Leg.nLonX);
    FormatSignedFixed(alt, Leg.nAlt);
    return lat + ", " + lon + ", " + alt;
}

std::string WaypointName(const TLegRecord& Leg)
{
    switch (Leg.wType) {
    case kcTopOfClimb: return kTopOfClimbName;
    case kcBeginOfDescent:
    case kcTopAndDescent: return kTopOfDescentName;
    default: return FieldText(LegIdent(Leg));
    }
}

const char* TypeLetter(int Kind)
{
    if (IsVorKind(Kind))
        return "V";
    if (IsNdbKind(Kind))
        return "N";
    if (Kind == kcAirport)
        return "A";
    return "I";
}

}  // namespace

std::string Fs2004PlanText(const TSimPlanData& Data)
{
    const TSimPlanHeader& h = Data.Header;
    std::string out;
    const auto line = [&out](const std::string& Text) {
        out += Text;
        out += "\r\n";
    };
    line("[flightplan]");
    line("title=" + LineText(h.Title));
    line("description=" + LineText(h.Description));
    line("type=" + LineText(h.FlightRules));
    line("routetype=0");
    line(Format("cruising_altitude=%0.0f", {h.CruisingAlt}, InvariantFormatSettings));
    if (!Data.Legs.empty())
        line("departure_id=" + FieldText(LineText(h.DepartureId)) + ", " + DecMinPositionText(Data.Legs.front()));
    if (!h.DeparturePosition.empty())
        line("departure_position=" + LineText(h.DeparturePosition));
    if (!Data.Legs.empty())
        line("destination_id=" + FieldText(LineText(h.DestinationId)) + ", " + DecMinPositionText(Data.Legs.back()));
    line("departure_name=" + LineText(h.DepartureName));
    line("destination_name=" + LineText(h.DestinationName));
    for (size_t i = 0; i < Data.Legs.size(); ++i) {
        const TLegRecord& leg = Data.Legs[i];
        std::string text = "waypoint." + std::to_string(i) + "=" + WaypointName(leg) + ", " + TypeLetter(leg.wType) +
                           ", " + DecMinPositionText(leg) + ", ";
        if (IsAirwayKind(leg.wType))
            text += FieldText(LegName(leg));
        line(text);
    }
    return out;
}

TSimPlanResult WriteFs2004PlanFile(const std::string& FileName, const TSimPlanData& Data)
{
    TSimPlanResult result;
    result.Format = TSimPlanFormat::Fs2004;
    result.Code = CheckSimPlanLegs(Data.Legs);
    if (result.Code != 0)
        return result;
    result.Code = WriteFileAtomic(FileName, Fs2004PlanText(Data));
    if (result.Code != 0)
        result.Detail = SysErrorMessage(result.Code);
    return result;
}
