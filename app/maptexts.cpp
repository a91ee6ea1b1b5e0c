// Texts and arithmetic of the main window's map handling; see maptexts.h.
// Record text fields are Windows-1252 bytes: they are upper-cased (where a
// text calls for it) before conversion, so accented letters of the code page
// are upper-cased too.
#include "app/maptexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/kvxutils.h"
#include "core/latpars.h"
#include "core/magvar.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "platform/cp1252.h"

namespace {

// ---- Text helpers -----------------------------------------------------------------

// Upper case of one Windows-1252 byte: ASCII, the accented letters
// 0xE0-0xFE (not the division sign 0xF7), and š œ ž ÿ.
char UpperCp1252Char(char c)
{
    // Letters move down by 0x20 as in ASCII, so 0x61 becomes 0x41 and 0xE9 becomes 0xC9. The four
    // bytes in the switch below have upper-case forms elsewhere in the code page, so plain
    // subtraction cannot produce them.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    // Any byte not matched above or in these cases, digits and punctuation included, comes back as
    // it was.
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
    }
}

// A record's text field as UTF-8.
template <size_t N>
std::string RecordText(const char (&Field)[N])
{
    // FixedString is applied first, so the fixed-size array is never converted directly.
    return Cp1252ToUtf8(FixedString(Field));
}

// A record's text field upper-cased, as UTF-8.
template <size_t N>
std::string RecordUpper(const char (&Field)[N])
{
    // Case is changed on the single-byte code page text before conversion. After conversion the
    // accented letters would be two-byte sequences that this per-byte mapping cannot handle.
    std::string bytes = FixedString(Field);
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), UpperCp1252Char);
    return Cp1252ToUtf8(bytes);
}

// Upper case of UTF-8 text (titles): ASCII and the Latin-1 letters
// U+00E0-U+00FE; everything else is left as it is.
std::string UpperUtf8(const std::string& Text)
{
    // Works on a copy, byte by byte. Continuation bytes lie in 0x80-0xBF, so in well-formed UTF-8
    // neither test can land inside another character.
    std::string r = Text;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto b = static_cast<unsigned char>(r[i]);
        if (b >= 'a' && b <= 'z') {
            r[i] = static_cast<char>(b - 32);
        } else if (b == 0xC3 && i + 1 < r.size()) {
            // After lead byte 0xC3, continuation bytes 0xA0-0xBE are U+00E0-U+00FE. Subtracting
            // 0x20 gives U+00C0-U+00DE; 0xB7 is the division sign and is skipped.
            const auto n = static_cast<unsigned char>(r[i + 1]);
            if (n >= 0xA0 && n <= 0xBE && n != 0xB7)
                r[i + 1] = static_cast<char>(n - 0x20);
            // Skips the continuation byte whether or not it changed, so it is never tested as a
            // lead byte. A 0xC3 that ends the text is left alone.
            ++i;
        }
    }
    return r;
}


// Formats a single value with a printf-style pattern, using the separators given in Fs.
std::string Num(const char* Pattern, long double Value, const TFormatSettings& Fs)
{
    return Format(Pattern, {Value}, Fs);
}

// ---- Positions --------------------------------------------------------------------

struct TDegrees {
    long double Lat;
    long double Lon;
};

// Globe units to degrees at 5,400,000 per degree, so a latitude of 256,500,000 gives 47.5.
TDegrees DegreesOf(const TGeoPoint& Point)
{
    return {static_cast<long double>(Point.Latitude) / GlobeUnitsPerDegree,
            static_cast<long double>(Point.Longitude) / GlobeUnitsPerDegree};
}

// "LAT, LON" in the window's coordinate format.
std::string LatLonText(const TDegrees& P, const THintContext& Ctx)
{
    std::string text;
    // Only mode 1 selects decimal minutes; any other value takes the same form as 0.
    FormatLatLon(Ctx.LatLonMode == 1, text, P.Lat, P.Lon, Ctx.Settings);
    return text;
}

// The grid's variation at the position, one decimal and the degree sign.
std::string MagText(const TDegrees& P, const THintContext& Ctx)
{
    // Passed through SignedLongitude, as in the VOR hint and MapCenterText, so every read-out
    // shows one place's variation with the same sign.
    const long double v = Ctx.MagVar ? SignedLongitude(Ctx.MagVar->GetVariation(P.Lat, P.Lon)) : 0.0L;
    return Num("%0.1f", v, Ctx.Settings) + DegreeSign;
}

// Frequencies: records hold Hz; NDB records kHz x 1,000,000.
std::string MHz(int64_t Hz, const char* Pattern, const TFormatSettings& Fs)
{
    // 114,200,000 Hz with "%0.3f" prints 114.200. An NDB record holding 350,000,000 prints 350.00
    // with "%0.2f", which reads as kHz.
    return Num(Pattern, Hz / 1'000'000.0L, Fs);
}

std::string Feet(int16_t Elevation, const TFormatSettings& Fs)
{
    // Elevation is a whole number, so the decimal is always zero, as in "1200.0 ft".
    return Num("%0.1f", Elevation, Fs) + " ft";
}

// Ranges are stored in tenths of a nautical mile.
std::string RangeNm(uint16_t Range, const TFormatSettings& Fs)
{
    // A stored 250 prints "25.0 nm".
    return Num("%0.1f", Range / 10.0L, Fs) + " nm";
}

// The VOR kind word of a flags byte: bit 0 a VOR, bit 4 a DME.
const char* VorKind(uint8_t Flags)
{
    // With bit 0 clear the result is "DME" whatever bit 4 holds. So 0x11 gives "VOR/DME", 0x01
    // gives "VOR", and 0x10 gives "DME".
    if ((Flags & 0x01) == 0)
        return "DME";
    return (Flags & 0x10) != 0 ? "VOR/DME" : "VOR";
}

// ---- Hints --------------------------------------------------------------------------

std::string IlsHint(const TIlsObject& Ils, const THintContext& Ctx)
{
    const _tag_ils_rec& r = Ils.Record();
    const TDegrees p = DegreesOf(Ils.Position());
    const TFormatSettings& fs = Ctx.Settings;
    std::string t = "ILS " + RecordUpper(r.Name);
    t += "\rId:\t\t " + RecordUpper(r.Ident);
    t += "\rFreq:\t\t " + MHz(r.Freq, "%0.3f", fs);
    t += "\rASL:\t\t " + Feet(r.Elevation, fs);
    t += "\rRange:\t\t " + RangeNm(r.Range, fs);
    t += "\rAppr:\t\t " + Num("%0.1f", TurnFraction16ToDegrees(r.Course), fs) + DegreeSign;
    t += "\rMagv:\t\t " + MagText(p, Ctx);
    t += "\r" + LatLonText(p, Ctx);
    // The flags line is left out only when Flags equals ilsLocalizer exactly. Words keep a
    // trailing space, so "GS DME " can end the line.
    if (r.Flags != ilsLocalizer) {
        t += "\rFlags: ";
        if (r.Flags & ilsGlideSlope)
            t += "GS ";
        if (r.Flags & ilsDme)
            t += "DME ";
        if (r.Flags & ilsBackCourse)
            t += "LOC/BK";
    }
    return t;
}

std::string VorHint(const TVorObject& Vor, const THintContext& Ctx)
{
    const _tag_vor_rec& r = Vor.Record();
    const TDegrees p = DegreesOf(Vor.Position());
    const TFormatSettings& fs = Ctx.Settings;
    // The VOR/DME kind word comes from the flags, not from the station class switched on below.
    std::string t = std::string(VorKind(r.StationFlags())) + " " + RecordUpper(r.Name);
    t += "\rId:\t\t " + RecordUpper(r.Ident);
    t += "\rRegn:\t\t " + DecodeRegionCode(r.Region);
    t += "\rFreq:\t\t " + MHz(r.Freq, "%0.3f", fs);
    t += "\rASL:\t\t " + Feet(r.Elevation, fs);
    t += "\rRange:\t\t " + RangeNm(r.Range, fs);
    // A VOR carries its own declination, which is what its radials use.
    t += "\rMagv:\t\t " + Num("%0.1f", SignedLongitude(TurnFraction16ToDegrees(r.MagVar)), fs) + DegreeSign;
    t += "\r" + LatLonText(p, Ctx);
    // Classes 0, 4 and any others add no type line.
    switch (r.StationClass()) {
    case 1: t += "\rType: TERMINAL"; break;
    case 2: t += "\rType: LOW ALTITUDE"; break;
    case 3: t += "\rType: HIGH ALTITUDE"; break;
    case 5: t += "\rType: VOT"; break;
    default: break;
    }
    return t;
}

std::string NdbHint(const TNdbObject& Ndb, const THintContext& Ctx)
{
    const _tag_ndb_rec& r = Ndb.Record();
    const TDegrees p = DegreesOf(Ndb.Position());
    const TFormatSettings& fs = Ctx.Settings;
    // Decoded once, because the same text serves both the Regn line and the country lookup.
    const std::string region = DecodeRegionCode(r.Region);
    std::string t = "NDB " + RecordUpper(r.Name);
    t += "\rId: " + RecordUpper(r.Ident);
    t += "\rRegn: " + region;
    t += "\rFreq: " + MHz(r.Freq, "%0.2f", fs);
    t += "\rAlt: " + Feet(r.Elevation, fs);
    t += "\rRange: " + RangeNm(r.Range, fs);
    t += "\rMag: " + MagText(p, Ctx);
    t += "\r" + LatLonText(p, Ctx);
    // An unset function and an empty name both leave the country line out.
    if (Ctx.CountryName) {
        const std::string country = Ctx.CountryName(region);
        if (!country.empty())
            t += "\r(" + country + ")";
    }
    return t;
}

// An airway altitude word in feet: 65,536 is 100,000 metres.
std::string AirwayAltitude(uint16_t Word, const TFormatSettings& Fs)
{
    // The word scales 65,536 to 100,000 m, then 3.2808399 converts metres to feet. Word 6,554
    // gives about 10,000.6 m, which is 32,810.4 ft and prints "FL328 ". Word 3,277 gives about
    // 16,405 ft and prints "16405 ".
    const long double feet = Word * 100'000.0L / 65'536.0L * 3.2808399L;
    // At 18,000 ft and above the altitude prints as a flight level in hundreds of feet, rounded by
    // "%0.0f". Both forms end in a space.
    if (feet >= 18'000)
        return Num("FL%0.0f ", feet / 100, Fs);
    return Num("%0.0f ", feet, Fs);
}

// One airway through the waypoint: "\rH: UL607 ERLOK-DOMUX-KOVAN / FL350  to 5006 ".
std::string AirwayLine(const _tag_rte_rec_v4& Seg, const std::string& Ident, const TFormatSettings& Fs)
{
    // Only kcVictorAirway counts as low; every other kind prints "H: ".
    std::string t = Seg.Kind == kcVictorAirway ? "\rL: " : "\rH: ";
    t += RecordText(Seg.Name) + " ";
    // A zero neighbour ident leaves out both the neighbour and its dash, so a segment at the end
    // of an airway prints "UL607 ERLOK-DOMUX" or "UL607 DOMUX-KOVAN".
    if (Seg.PrevIdent != 0)
        t += DecodeIdent(Seg.PrevIdent) + "-";
    t += Ident;
    if (Seg.NextIdent != 0)
        t += "-" + DecodeIdent(Seg.NextIdent);
    t += " / ";
    // A zero altitude is left out. A present PrevAltitude adds one space of its own after the one
    // AirwayAltitude already ends with.
    if (Seg.PrevAltitude > 0)
        t += AirwayAltitude(Seg.PrevAltitude, Fs) + " ";
    if (Seg.NextAltitude > 0)
        t += "to " + AirwayAltitude(Seg.NextAltitude, Fs);
    return t;
}

std::string GpsHint(const TGpsObject& Gps, const THintContext& Ctx)
{
    const TGpsNode& r = Gps.Record();
    const TDegrees p = DegreesOf(Gps.Position());
    // Upper-cased on the code page bytes before conversion, as RecordUpper does for fixed fields.
    std::string regIdent = FormatRegionIdent(&r);
    std::transform(regIdent.begin(), regIdent.end(), regIdent.begin(), UpperCp1252Char);
    regIdent = Cp1252ToUtf8(regIdent);
    const std::string ident = RecordUpper(r.Ident);
    std::string t = "GPS " + regIdent;
    t += "\rId: " + ident;
    t += "\rRegn: " + regIdent;
    t += "\rMag: " + MagText(p, Ctx);
    // The trailing "\r" starts the kind line. When no kind text is added, that line stays empty.
    t += "\r" + LatLonText(p, Ctx) + "\r";
    // The kind line is added only for a TypeWord below 2048. Entry 0 of the table adds no text.
    if (r.TypeWord < 2048) {
        static const char* const kinds[] = {"",        "Kind: NAMED", "Kind: UNNAMED", "Kind: VOR",
                                            "Kind: NDB", "Kind: OFF-ROUTE", "Kind: IAF", "Kind: FAF"};
        t += kinds[r.WaypointType()];
    }
    const auto segments = Gps.Segments();
    // This "\r" plus the "\r" each AirwayLine starts with leaves a blank line before the airways.
    // The upper-cased ident is the middle name of each segment line.
    if (!segments.empty()) {
        t += "\r";
        for (const _tag_rte_rec_v4& seg : segments)
            t += AirwayLine(seg, ident, Ctx.Settings);
    }
    return t;
}

std::string FixHint(const TFixObject& Fix, const THintContext& Ctx)
{
    const TDegrees p = DegreesOf(Fix.Position());
    std::string t = "Fix " + RecordUpper(Fix.Record().Ident);
    t += "\rMag: " + MagText(p, Ctx);
    t += "\r" + LatLonText(p, Ctx);
    return t;
}

// Designator letters by code; codes past the table have none.
const char* RunwayLetter(int Code)
{
    static const char* const letters[] = {"", "L", "R", "C", "H", "A", "B"};
    // Out-of-range codes, negative ones included, give no letter rather than reading outside the
    // table. Code 0 gives none as well, so Number 9 with Designator 1 prints "9L".
    return Code >= 0 && Code < 7 ? letters[Code] : "";
}

std::string AirportHint(const TAirportObject& Apt, const THintContext& Ctx)
{
    const TAirportInfo& r = Apt.Record();
    const TDegrees p = DegreesOf(Apt.Position());
    const TFormatSettings& fs = Ctx.Settings;
    const std::string icao = RecordUpper(r.Ident);
    std::string t = "AIRPORT " + icao + ", " + RecordUpper(r.Name);
    // The region is the ICAO ident's first two letters.
    t += "\rRegn: " + icao.substr(0, std::min<size_t>(2, icao.size()));
    // The region is at most the first two bytes of the upper-cased ident, fewer for a shorter
    // ident.
    t += "\rAlt: " + Feet(r.Elevation, fs) + ", Mag: " + MagText(p, Ctx);
    t += "\r" + LatLonText(p, Ctx);
    const auto runways = Apt.Runways();
    if (!runways.empty()) {
        // Each pair is added with a leading space, so two spaces follow the colon before the first
        // pair.
        t += "\rRunway: ";
        for (const _tag_rwy_rec& rwy : runways) {
            t += " " + std::to_string(rwy.Number) + RunwayLetter(rwy.Designator) + "/" +
                 std::to_string(RunwaySecondaryNumber(rwy.Number)) + RunwayLetter(rwy.SecondaryDesignator());
        }
    }
    const auto freqs = Apt.Frequencies();
    if (!freqs.empty()) {
        t += "\r";
        // The "\r" goes between entries only, so the last frequency ends the hint.
        for (size_t i = 0; i < freqs.size(); ++i) {
            if (i > 0)
                t += "\r";
            t += FrequencyTypeName(freqs[i].Type) + ": " + MHz(freqs[i].Freq, "%0.2f", fs);
        }
    }
    return t;
}

} // namespace

// ---- Hints and status texts ------------------------------------------------------------

std::string NavaidHintText(const TNavaidObject& Object, const THintContext& Context)
{
    // The casts are tried in this order and the first match decides.
    if (const auto* ils = dynamic_cast<const TIlsObject*>(&Object))
        return IlsHint(*ils, Context);
    if (const auto* vor = dynamic_cast<const TVorObject*>(&Object))
        return VorHint(*vor, Context);
    if (const auto* ndb = dynamic_cast<const TNdbObject*>(&Object))
        return NdbHint(*ndb, Context);
    if (const auto* gps = dynamic_cast<const TGpsObject*>(&Object))
        return GpsHint(*gps, Context);
    if (const auto* fix = dynamic_cast<const TFixObject*>(&Object))
        return FixHint(*fix, Context);
    if (const auto* apt = dynamic_cast<const TAirportObject*>(&Object))
        return AirportHint(*apt, Context);
    return {};
}

std::string SelectedObjectText(const TGlobeObject* Object, const TFormatSettings& Settings)
{
    if (!Object)
        return {};
    // Titles are already UTF-8, so they use UpperUtf8. Record names here stay as stored, except
    // for the control centre below.
    const std::string title = UpperUtf8(Object->Title);
    if (const auto* vor = dynamic_cast<const TVorObject*>(Object)) {
        const _tag_vor_rec& r = vor->Record();
        return std::string(VorKind(r.StationFlags())) + ", " + title + " (" + RecordText(r.Name) +
               "), " + MHz(r.Freq, "%0.3f", Settings);
    }
    if (const auto* ndb = dynamic_cast<const TNdbObject*>(Object)) {
        const _tag_ndb_rec& r = ndb->Record();
        return "NDB, " + title + " (" + RecordText(r.Name) + "), " + MHz(r.Freq, "%0.2f", Settings);
    }
    if (const auto* ils = dynamic_cast<const TIlsObject*>(Object)) {
        const _tag_ils_rec& r = ils->Record();
        return "ILS, " + title + " (" + RecordText(r.Name) + "), " + MHz(r.Freq, "%0.3f", Settings);
    }
    if (const auto* apt = dynamic_cast<const TAirportObject*>(Object))
        return "APT, " + title + " (" + RecordText(apt->Record().Name) + ")";
    if (const auto* gps = dynamic_cast<const TGpsObject*>(Object))
        return "INT, " + title + " (" + Cp1252ToUtf8(FormatRegionIdent(&gps->Record())) + ")";
    // A control centre's text ignores the title, using its record's ident, long name and
    // frequency.
    if (const auto* center = dynamic_cast<const TCenterObject*>(Object)) {
        const TControlCenterInfo& r = center->Record();
        return RecordUpper(r.Name) + " (" + RecordUpper(r.LongName) + ") - " + MHz(r.Freq, "%0.3f", Settings);
    }
    return title;
}

std::string MeasureText(const TGeoPoint& Start, const TGeoPoint& End, long double GeodesicDistance,
                        const TFormatSettings& Settings)
{
    const TDegrees a = DegreesOf(Start);
    const TDegrees b = DegreesOf(End);
    // Values fill the patterns in order. One nautical mile is one minute of arc, 90,000 units, so
    // 5,400,000 units read "60.00 nm (1.0 deg)". Bearing is from Start to End in degrees.
    return Format("Distance: %0.2f nm (%0.1f deg), Bearing (%0.1f deg), Start: %0.2f, %0.2f, End: %0.2f, %0.2f",
                  {GeodesicDistance / GlobeUnitsPerMinute, GeodesicDistance / GlobeUnitsPerDegree,
                   GreatCircleCourse(a.Lat, a.Lon, b.Lat, b.Lon), a.Lat, a.Lon, b.Lat, b.Lon},
                  Settings);
}

std::string ChooserLine(const TGlobeObject& Object)
{
    std::string line;
    // Record texts are converted but not upper-cased. GPS and fix lines carry no name.
    if (const auto* apt = dynamic_cast<const TAirportObject*>(&Object)) {
        const TAirportInfo& r = apt->Record();
        line = std::string(KindCodeTag(r.Kind)) + " " + RecordText(r.Ident) + " @ " + RecordText(r.Name);
    } else if (const auto* vor = dynamic_cast<const TVorObject*>(&Object)) {
        const _tag_vor_rec& r = vor->Record();
        line = std::string(KindCodeTag(r.Kind)) + " " + RecordText(r.Ident) + " @ " + RecordText(r.Name);
    } else if (const auto* ndb = dynamic_cast<const TNdbObject*>(&Object)) {
        const _tag_ndb_rec& r = ndb->Record();
        line = std::string(KindCodeTag(r.Kind)) + " " + RecordText(r.Ident) + " @ " + RecordText(r.Name);
    } else if (const auto* gps = dynamic_cast<const TGpsObject*>(&Object)) {
        const TGpsNode& r = gps->Record();
        line = std::string(KindCodeTag(r.Kind)) + " " + RecordText(r.Ident);
    } else if (const auto* fix = dynamic_cast<const TFixObject*>(&Object)) {
        const _tag_fix_rec& r = fix->Record();
        line = std::string(KindCodeTag(r.Kind)) + " " + RecordText(r.Ident);
    } else {
        line = Object.Title;
    }
    // The cut counts UTF-8 characters, not bytes, so a two-byte letter is never split.
    return FirstUtf8Chars(line, ChooserLineLength);
}

std::vector<TNavaidObject*> PickNavaids(const TNavIndex& Index, const TNavLayerLookup& Layers, long double Latitude,
                                        long double Longitude)
{
    // The pickable kinds and their layers, looked up once: an index holds
    // tens of thousands of entries.
    static constexpr std::array<int, 5> kinds = {kcNdb, kcVor, kcAirport, kcGps, kcFix};
    std::array<TNavLayer*, 5> layers{};
    // An empty lookup function leaves every layer nullptr, so nothing is picked.
    for (size_t i = 0; i < kinds.size(); ++i)
        layers[i] = Layers ? Layers(kinds[i]) : nullptr;

    std::vector<TNavaidObject*> picked;
    for (const TNavIndexEntry& entry : Index.Items()) {
        const auto kind = std::find(kinds.begin(), kinds.end(), entry.Kind);
        if (kind == kinds.end())
            continue;
        TNavLayer* layer = layers[static_cast<size_t>(kind - kinds.begin())];
        // Index entries of a pickable kind whose layer is missing are skipped.
        if (!layer)
            continue;
        // Entries whose object is missing or is not a TNavaidObject are passed over.
        auto* navaid = dynamic_cast<TNavaidObject*>(layer->GetObject(entry.ObjectIndex));
        if (!navaid)
            continue;
        const TDegrees p = DegreesOf(navaid->Position());
        // This cheap window test runs before the great-circle distance. 0.2° of latitude is about
        // 22 km, so only the 5 km radius decides there. In longitude, 0.2° shrinks with the cosine
        // of latitude and falls below 5 km beyond about 77°, where the window itself narrows the
        // pick.
        if (std::fabs(p.Lat - Latitude) >= PickWindowDegrees)
            continue;
        // The short way round, so a navaid just across the date line counts.
        if (LongitudeSeparation(p.Lon, Longitude) >= PickWindowDegrees)
            continue;
        // The comparison is strict, so a navaid exactly PickRadiusMetres away is still picked.
        if (GreatCircleDistance(Latitude, Longitude, p.Lat, p.Lon) > PickRadiusMetres)
            continue;
        // Results keep index order, not distance order.
        picked.push_back(navaid);
    }
    return picked;
}

// ---- Map commands ------------------------------------------------------------------------

TMapRotation RotationStep(const TMapRotation& Current, TRotateCommand Command, int Step)
{
    TMapRotation r = Current;
    // Each case clamps only toward its own limit. Y 178 with Left and step 5 gives 180, while
    // Right on a Y of 200 gives 195. A command outside the listed cases returns Current unchanged.
    switch (Command) {
    case TRotateCommand::Left: r.Y = std::min(r.Y + Step, 180); break;
    case TRotateCommand::Right: r.Y = std::max(r.Y - Step, -180); break;
    case TRotateCommand::Top: r.X = std::min(r.X + Step, 90); break;
    case TRotateCommand::Bottom: r.X = std::max(r.X - Step, -90); break;
    case TRotateCommand::ZLeft: r.Z = std::max(r.Z - Step, -180); break;
    case TRotateCommand::ZRight: r.Z = std::min(r.Z + Step, 180); break;
    // Reset ignores Step.
    case TRotateCommand::Reset: r = {23, 0, 0}; break;
    }
    return r;
}

int32_t CenterAtToUnits(long double Degrees)
{
    // Each part keeps the sign of the whole, so the sum does too.
    const int64_t d = Trunc(Degrees);
    // With d truncated toward zero, -47.5 gives d = -47 and minutes -30, so the sum is
    // -256,500,000.
    const long double minutes = (Degrees - d) * 60;
    const int64_t m = Trunc(minutes);
    const long double seconds = (minutes - m) * 60;
    const int64_t s = Trunc(seconds);
    // One second is 1,500 units. 10.0001° leaves 0.36 s after truncation, so 540 units are rounded
    // in for 54,000,540.
    const int64_t units = d * GlobeUnitsPerDegree + m * GlobeUnitsPerMinute + s * GlobeUnitsPerSecond +
                          Round((seconds - s) * GlobeUnitsPerSecond);
    // Values beyond about ±397.68° would overflow int32 and saturate at its limits instead.
    return static_cast<int32_t>(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX));
}

std::string MapCenterText(int LatLonMode, long double Latitude, long double Longitude, long double Variation,
                          const TFormatSettings& Settings)
{
    std::string position;
    // The position text and the two decimal-degree numbers share one Settings, so their separators
    // match.
    FormatLatLon(LatLonMode == 1, position, Latitude, Longitude, Settings);
    return "Center: " + position + Format(" (%0.5f, %0.5f)", {Latitude, Longitude}, Settings) +
           Format(" - Mag: %0.1f", {SignedLongitude(Variation)}, Settings) + DegreeSign;
}

std::string MapScaleText(long double UnitsPerInch, const TFormatSettings& Settings)
{
    // Dividing by 90,000 units per minute gives nautical miles per inch, and ×10 covers ten
    // inches. 9,000 units per inch prints "Dist: 1.0 nm".
    return Format("Dist: %0.1f nm", {UnitsPerInch / GlobeUnitsPerMinute * 10}, Settings);
}

TGraticuleStep GraticuleStep(long double NmPerInch)
{
    TGraticuleStep step;
    // The tests are strict, so exactly 200 nm per inch gives 5 and exactly 100 gives 1. A
    // multiplier above 1 only ever comes with the 1° base below, giving steps of 0.125°, 0.25°,
    // 0.5°, 1°, 5° and 10°.
    step.Multiplier = NmPerInch > 200 ? 10 : NmPerInch > 100 ? 5 : 1;
    // At 8 nm per inch this gives 1,350,000 units (0.25°). Exactly 20 falls to the half-degree
    // step.
    step.BaseStep = NmPerInch > 20  ? GlobeUnitsPerDegree
                    : NmPerInch > 10 ? GlobeUnitsPerDegree / 2
                    : NmPerInch > 5  ? GlobeUnitsPerDegree / 4
                                     : GlobeUnitsPerDegree / 8;
    return step;
}

std::string GraticuleLabel(int32_t Value, bool Longitude, const TFormatSettings& Settings)
{
    // Zero is not negative, so it labels as "N0*" or "E0*".
    const char* letter = Longitude ? (Value < 0 ? "W" : "E") : (Value < 0 ? "S" : "N");
    // Whole degrees and minutes in integers, so 7.5' is exactly 7.5.
    const int64_t units = std::abs(static_cast<int64_t>(Value));
    // Taking abs in int64 keeps INT32_MIN from overflowing. 43,875,000 splits into 8 degrees and
    // 675,000 units, which is 7.5 minutes.
    const int64_t degrees = units / GlobeUnitsPerDegree;
    const int64_t rest = units % GlobeUnitsPerDegree;
    // Seconds are not shown separately but folded into the one-decimal minutes, so they can round
    // away.
    if (rest == 0)
        return Format("%s%d*", {letter, degrees}, Settings);
    return Format("%s%d* %0.1f'", {letter, degrees, static_cast<long double>(rest) / GlobeUnitsPerMinute}, Settings);
}

std::vector<TTimeZoneLabel> TimeZoneLabels()
{
    // Each text has a label near the north edge and one near the south edge, at different
    // latitudes.
    constexpr int32_t north = 89 * GlobeUnitsPerDegree;   // 480,600,000
    constexpr int32_t south = -80 * GlobeUnitsPerDegree;  // -432,000,000
    constexpr int32_t zone = 15 * GlobeUnitsPerDegree;
    std::vector<TTimeZoneLabel> labels;
    // The lambda fills the local vector by reference, adding the north label before the south one.
    auto add = [&](const std::string& text, int32_t lon) {
        labels.push_back({text, lon, north});
        labels.push_back({text, lon, south});
    };
    add("0", 0);
    // 11 × 81,000,000 = 891,000,000 stays within int32. The loop gives 22 texts; with "0" and
    // "-12" there are 24, each added twice for 48 entries.
    for (int n = 1; n <= 11; ++n) {
        add("+" + std::to_string(n), n * zone);
        add("-" + std::to_string(n), -n * zone);
    }
    // "-12" sits on the same meridian a "+12" would use, and no "+12" is added.
    add("-12", -GlobeUnitsHalfTurn);
    return labels;
}
