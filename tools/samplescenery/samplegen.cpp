// The sample scenery generator; see samplegen.h.
//
// Everything random comes from a SplitMix64 stream seeded by a hash of a
// name (an airport's ICAO ident, an airway's end points), so a record does
// not change when an unrelated one is added. Distances are on a sphere of
// 3440.065 NM; positions are rounded to the scenery's packed units.
#include "tools/samplescenery/samplegen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>
#include <string_view>

#include "platform/savefile.h"
#include "tools/samplescenery/bglwrite.h"

namespace {

constexpr double kRad = std::numbers::pi / 180.0;
constexpr double kEarthNm = 3440.065;  // mean radius in nautical miles
constexpr double kMetresPerNm = 1852.0;
constexpr double kMetresPerFoot = 0.3048;
// Airway entry types.
constexpr uint8_t kVictor = 1, kJet = 2, kBoth = 3;

// Positions back from the scenery's packed form, for what is placed
// relative to a runway.
double PackedLat(uint32_t packed) { return 90.0 - packed * 180.0 / 536870912.0; }
// Inverts BglLon, with 805306368 as 3 x 2^28. Half of it, 402653184, gives 180 - 180 = 0 degrees.
double PackedLon(uint32_t packed) { return packed * 360.0 / 805306368.0 - 180.0; }

// ---- Randomness ------------------------------------------------------------------------

uint64_t Fnv1a(std::string_view text)
{
    // Starts from a fixed 64-bit constant, then for each byte XORs the byte in and multiplies by a
    // fixed constant. The same text therefore always gives the same hash, and so the same random
    // stream.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

class TRandom {
public:
    // The whole state is one 64-bit word, set from the hash of the seed text. Two generators
    // seeded with the same text produce identical streams.
    explicit TRandom(std::string_view seed) : state_(Fnv1a(seed)) {}
    uint64_t Next()
    {
        // Each call adds a fixed odd increment to the state and then scrambles a copy. The state
        // itself only ever advances by the increment.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, n)
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // [lo, hi)
    double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_;
};

// ---- Geometry on the sphere ---------------------------------------------------------------

struct TPos {
    double Lat = 0, Lon = 0;
};

// Uses the haversine form. std::min clamps sqrt(h) to 1 so that rounding near antipodal points
// cannot push asin out of its domain. One degree of latitude gives 3440.065 x pi / 180, about
// 60.04 NM.
double DistanceNm(TPos a, TPos b)
{
    const double dlat = (b.Lat - a.Lat) * kRad, dlon = (b.Lon - a.Lon) * kRad;
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(a.Lat * kRad) * std::cos(b.Lat * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * kEarthNm * std::asin(std::min(1.0, std::sqrt(h)));
}

// Initial true course from a to b, degrees [0, 360).
double CourseDeg(TPos a, TPos b)
{
    const double dlon = (b.Lon - a.Lon) * kRad;
    const double y = std::sin(dlon) * std::cos(b.Lat * kRad);
    const double x = std::cos(a.Lat * kRad) * std::sin(b.Lat * kRad) -
                     std::sin(a.Lat * kRad) * std::cos(b.Lat * kRad) * std::cos(dlon);
    const double c = std::atan2(y, x) / kRad;
    return c < 0 ? c + 360 : c;
}

// Solves the direct problem on the sphere. metres is first turned into an angular distance in
// radians: metres / 1852 / 3440.065.
TPos Destination(TPos from, double courseDeg, double metres)
{
    const double d = metres / kMetresPerNm / kEarthNm;
    const double lat1 = from.Lat * kRad, lon1 = from.Lon * kRad, c = courseDeg * kRad;
    const double lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(c));
    const double lon2 =
        lon1 + std::atan2(std::sin(c) * std::sin(d) * std::cos(lat1), std::cos(d) - std::sin(lat1) * std::sin(lat2));
    // std::remainder folds the longitude into [-180, 180], so points east of the antimeridian come
    // back as negative longitudes.
    return {lat2 / kRad, std::remainder(lon2 / kRad, 360.0)};
}

// The point at fraction f of the great circle from a to b.
TPos Between(TPos a, TPos b, double f)
{
    // Works by course and distance rather than interpolating coordinates, so the point lies on the
    // great circle. If a equals b the distance is 0 and a is returned.
    return Destination(a, CourseDeg(a, b), DistanceNm(a, b) * f * kMetresPerNm);
}

double Normalize360(double d)
{
    // fmod keeps the sign of d, so -30 gives -30 and the next line makes it 330. A value of 370
    // gives 10.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360 : d;
}

// ---- Names and regions ---------------------------------------------------------------------

// The ICAO region of an ISO region code: the north-western states K1, the
// south-western K2, Canada CY.
std::string RegionOf(const TSampleAirport& a)
{
    // Any country other than CA falls through to the US split, so a non-US, non-Canadian row still
    // gets K1.
    if (a.Country == "CA")
        return "CY";
    static const std::set<std::string> k2 = {"US-CA", "US-NV", "US-UT", "US-AZ"};
    return k2.count(a.Region) ? "K2" : "K1";
}

// Chooses by latitude alone, for generated fixes that have no airport row. 49 and above gives CY,
// below 42 gives K2, so 45 gives K1.
std::string RegionAt(TPos p)
{
    if (p.Lat >= 49.0)
        return "CY";
    return p.Lat < 42.0 ? "K2" : "K1";
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Five letters that can be spoken: consonant, vowel, consonant, vowel, consonant.
std::string MakeFixName(TRandom& r)
{
    static const char consonants[] = "BCDFGHJKLMNPRSTVWZ";
    static const char vowels[] = "AEIOU";
    std::string s;
    // Even positions take one of the 18 consonants and odd positions one of the 5 vowels. The
    // Below bounds match the string lengths, excluding the terminating zero.
    for (int i = 0; i < 5; ++i)
        s += i % 2 ? vowels[r.Below(5)] : consonants[r.Below(18)];
    return s;
}

// ---- The generated data before it is written ------------------------------------------------

struct TNavaid {
    std::string Ident, Region, Airport, Name;
    TPos Pos;
    int ElevationFt = 0;
    double MagVar = 0;  // degrees, east positive
    bool High = false;
};

struct TFix {
    std::string Ident, Region, Airport;
    TPos Pos;
    uint8_t Type = 1;          // waypoint type
    uint8_t NeighbourType = 3; // as an airway neighbour: 2 VOR, 1 NDB, 3 other
    double MagVar = 0;  // degrees, east positive
    std::vector<TBglAirway> Airways;
};

class TGenerator {
public:
    TGenerator(const std::vector<TSampleAirport>& airports, const TWmmModel& model, double year)
        : airports_(airports), model_(model), year_(year)
    {
    }

    TSampleScenery Build();

private:
    double MagVarAt(TPos p) const { return EvaluateWmm(model_, p.Lat, p.Lon, 0.0, year_).Declination; }
    std::string UniqueIdent(std::string wanted, std::set<std::string>& used, TRandom& r, size_t length);
    void Airport(const TSampleAirport& a, TBglAirport& out);
    void Navaids(const TSampleAirport& a, const TBglAirport& apt);
    void Airways();
    void Boundaries(TBglSection& section);

    const std::vector<TSampleAirport>& airports_;
    const TWmmModel& model_;
    double year_;
    TSampleScenery result_;

    std::set<std::string> navaidIdents_, fixIdents_;
    std::vector<TBglVor> vorRecords_;  // VORs and ILS
    std::vector<TBglNdb> ndbRecords_;
    std::vector<TBglMarker> markers_;
    std::vector<TNavaid> vors_;
    std::vector<TFix> fixes_;
};

// Keeps wanted when it has exactly length characters and is not yet in used. Otherwise it draws
// random letters A-Z until it finds such an ident. If every ident of that length were taken, the
// loop would never end.
std::string TGenerator::UniqueIdent(std::string wanted, std::set<std::string>& used, TRandom& r, size_t length)
{
    while (wanted.size() != length || used.count(wanted)) {
        wanted.clear();
        for (size_t i = 0; i < length; ++i)
            wanted += static_cast<char>('A' + r.Below(26));
    }
    // Recording the ident makes later calls sharing this set avoid it. VORs, NDBs and ILS share
    // navaidIdents_, while fixes use fixIdents_.
    used.insert(wanted);
    return wanted;
}

void TGenerator::Airport(const TSampleAirport& a, TBglAirport& apt)
{
    // The stream is seeded by the ICAO ident alone. An airport's runways, frequencies and layout
    // therefore stay the same when other rows are added.
    TRandom r(a.Icao);
    const bool large = a.Type == "large_airport";
    const TPos centre{a.Lat, a.Lon};
    const double magVar = MagVarAt(centre);
    const int32_t elevationMm = static_cast<int32_t>(std::lround(a.ElevationFt * kMetresPerFoot * 1000));

    apt.Lat = BglLat(a.Lat);
    apt.Lon = BglLon(a.Lon);
    apt.ElevationMm = elevationMm;
    apt.MagVar = SceneryMagVar(magVar);
    apt.Icao = a.Icao;
    apt.Name = a.Name;

    // Runways: the first on a random heading, a parallel one 400 m aside at
    // large airports, sometimes a crossing one.
    const double heading = std::floor(r.Uniform(0, 180));
    // Large airports get 2 or 3 runways, others 1 or 2.
    const int count = large ? 2 + r.Below(2) : 1 + r.Below(2);
    for (int i = 0; i < count; ++i) {
        TBglRunway w;
        double h = heading;
        TPos c = centre;
        uint8_t designator = 0;
        // At a large airport the second runway is a parallel, 400 m to the right of the first
        // along its heading. At a small airport the second runway takes the crossing branch below.
        if (i == 1 && large) {
            c = Destination(centre, heading + 90, 400);
            designator = 2;  // right of the first, seen along the heading
        } else if (i >= 1) {
            // A crossing runway turns 60 to 119 whole degrees from the first. Its centre is moved
            // 250 m to the left of its own heading.
            h = Normalize360(heading + 60 + std::floor(r.Uniform(0, 60)));
            c = Destination(centre, h - 90, 250);
        }
        if (i == 0 && large)
            designator = 1;
        // Numbers from the magnetic heading in tens, with 0 shown as 36. Heading 95 with 15 E
        // variation gives 80, runway 8. Heading 5 with 10 E variation gives 355, which rounds to
        // 36, then 0 modulo 36, then 36.
        int number = static_cast<int>(std::lround(Normalize360(h - magVar) / 10.0)) % 36;
        w.Number = static_cast<uint8_t>(number == 0 ? 36 : number);
        w.Designator = designator;
        w.Surface = r.Below(3) == 0 ? 0 : 4;  // concrete or asphalt
        w.Lat = BglLat(c.Lat);
        w.Lon = BglLon(c.Lon);
        w.ElevationMm = elevationMm;
        w.LengthM = static_cast<float>(std::floor(large ? r.Uniform(2700, 3700) : r.Uniform(1500, 2600)));
        w.WidthM = large ? 45.0f : 30.0f;
        w.Heading = static_cast<float>(h);
        apt.Runways.push_back(w);
    }
    result_.Runways += count;

    // Frequencies: 25 kHz channels from 118.000 to 135.975 MHz.
    auto channel = [&r] { return 118000000u + 25000u * static_cast<uint32_t>(r.Below(720)); };
    const std::vector<std::pair<uint16_t, const char*>> kinds =
        large ? std::vector<std::pair<uint16_t, const char*>>{{1, "ATIS"},     {7, "CLEARANCE"}, {5, "GROUND"},
                                                             {6, "TOWER"},    {8, "APPROACH"},  {9, "DEPARTURE"}}
              : std::vector<std::pair<uint16_t, const char*>>{{6, "TOWER"}, {5, "GROUND"}, {12, "AWOS"}};
    for (const auto& [type, name] : kinds)
        apt.Frequencies.push_back({type, channel(), Upper(a.Municipality).substr(0, 16) + " " + name});

    // The ground layout beside the first runway: a parallel taxiway, two
    // connectors, an apron with its parking spots.
    const TBglRunway& first = apt.Runways.front();
    const double h = first.Heading;
    const double half = first.LengthM / 2;
    const double side = large ? 180 : 120;
    // The first runway is centred on the airport position. start and end lie 150 m in from each
    // runway end.
    const TPos start = Destination(centre, h + 180, half - 150);  // the first runway lies on the centre
    const TPos end = Destination(centre, h, half - 150);
    TPos parallel[5];
    for (int i = 0; i < 5; ++i)
        parallel[i] = Destination(Between(start, end, i / 4.0), h - 90, side);
    for (int i = 0; i < 5; ++i)
        apt.TaxiPoints.push_back({1, 0, 0, BglLon(parallel[i].Lon), BglLat(parallel[i].Lat)});
    // The taxi paths below refer to these points by their position in TaxiPoints. Points 0-4 are
    // on the parallel taxiway and 5-6 on the runway, so adding a point earlier would shift every
    // path's indexes.
    apt.TaxiPoints.push_back({2, 0, 0, BglLon(start.Lon), BglLat(start.Lat)});  // 5: on the runway
    apt.TaxiPoints.push_back({2, 0, 0, BglLon(end.Lon), BglLat(end.Lat)});      // 6
    const float width = large ? 23.0f : 15.0f;
    // Paths 0-1, 1-2, 2-3, 3-4 make the parallel taxiway. 0-5 and 4-6 connect its ends to the
    // runway.
    for (uint16_t i = 0; i < 4; ++i)
        apt.TaxiPaths.push_back({i, static_cast<uint16_t>(i + 1), 1, {0, 0, 0}, width, 0, 0});
    apt.TaxiPaths.push_back({0, 5, 1, {0, 0, 0}, width, 0, 0});
    apt.TaxiPaths.push_back({4, 6, 1, {0, 0, 0}, width, 0, 0});
    apt.TaxiPaths.push_back({5, 6, 2, {0, 0, 0}, first.WidthM, 0, 0});  // the runway itself: not a taxiway

    const double apronLength = large ? 400 : 150, apronDepth = large ? 150 : 60;
    // The apron's near edge lies 60 m beyond the middle taxiway point, on the side away from the
    // runway. Its far edge is apronDepth further out.
    const TPos apronNear = Destination(parallel[2], h - 90, 60);
    const TPos apronFar = Destination(apronNear, h - 90, apronDepth);
    std::vector<TBglPoint> apron;
    // Four corners in turn: near back, near forward, far forward, far back, each half the apron
    // length along the runway heading.
    for (TPos p : {Destination(apronNear, h + 180, apronLength / 2), Destination(apronNear, h, apronLength / 2),
                   Destination(apronFar, h, apronLength / 2), Destination(apronFar, h + 180, apronLength / 2)})
        apron.push_back({BglLon(p.Lon), BglLat(p.Lat)});
    apt.Aprons.push_back(apron);

    TBglParkings spots;
    const int n = large ? 10 : 4;
    for (int i = 0; i < n; ++i) {
        TBglParking p;
        // At large airports spots 0-5 are gates and the rest ramp spots. Small airports get four
        // ramp spots.
        const bool gate = large && i < 6;
        p.Name = gate ? 10 : 1;                            // GATE or PARKING
        const int type = gate ? 8 + i % 3 : 1 + i % 3;    // gate small/medium/heavy, ramp GA
        // The type goes in the low 4 bits and the spot number (from 1) above them. Gate i = 4 has
        // type 9 and number 5, so 9 | 80 = 89.
        p.TypeAndNumber = static_cast<uint16_t>(type | (i + 1) << 4);
        p.RadiusM = gate ? 18.0f + 6.0f * (i % 3) : 10.0f;
        p.Heading = static_cast<float>(Normalize360(h + 90));
        const TPos at = Destination(Between(Destination(apronFar, h + 180, apronLength / 2 - 20),
                                            Destination(apronFar, h, apronLength / 2 - 20), (i + 0.5) / n),
                                    h + 90, 25);
        p.Lon = BglLon(at.Lon);
        p.Lat = BglLat(at.Lat);
        if (gate)
            p.Airlines = {"SMP"};
        spots.Spots.push_back(p);
    }
    apt.Parkings.push_back(spots);
}

// Must run after Airport has filled apt, because the ILS is built from apt's first runway. The
// random stream is seeded apart from Airport's, so the two do not disturb each other.
void TGenerator::Navaids(const TSampleAirport& a, const TBglAirport& apt)
{
    TRandom r(a.Icao + "/navaids");
    const bool large = a.Type == "large_airport";
    const std::string region = RegionOf(a);
    const TPos centre{a.Lat, a.Lon};
    const double magVar = MagVarAt(centre);
    const std::string city = Upper(a.Municipality).substr(0, 25);
    // pick depends only on the ICAO ident. Whether an airport gets a VOR, a high VOR or an NDB
    // therefore never depends on other rows.
    const uint64_t pick = Fnv1a(a.Icao);

    // A VOR at every large airport and at about every third other one.
    if (large || pick % 3 == 0) {
        TNavaid v;
        // Wants the last three characters of the ICAO ident, so KSEA asks for SEA. A clash or a
        // short ident makes UniqueIdent draw random letters.
        v.Ident = UniqueIdent(a.Icao.substr(a.Icao.size() - 3), navaidIdents_, r, 3);
        v.Region = region;
        v.Name = city;
        v.Pos = Destination(centre, r.Uniform(0, 360), r.Uniform(2, 8) * kMetresPerNm);
        v.ElevationFt = a.ElevationFt;
        v.MagVar = MagVarAt(v.Pos);
        // A high VOR is record type 3 with a 130 NM range, and others are type 2 with 40 NM.
        v.High = large || pick % 2 == 0;
        TBglVor rec;
        rec.Type = v.High ? 3 : 2;
        rec.Flags = 0x11;  // VOR with DME
        rec.Lon = BglLon(v.Pos.Lon);
        rec.Lat = BglLat(v.Pos.Lat);
        rec.ElevationMm = static_cast<int32_t>(std::lround(v.ElevationFt * kMetresPerFoot * 1000));
        // Chooses among 120 channels 50 kHz apart, from 112.00 to 117.95 MHz.
        rec.FreqHz = 112000000u + 50000u * static_cast<uint32_t>(r.Below(120));
        rec.RangeM = static_cast<float>((v.High ? 130 : 40) * kMetresPerNm);
        rec.MagVar = SceneryMagVar(v.MagVar);
        rec.Ident = v.Ident;
        rec.Region = region;
        rec.Dme = true;
        rec.Name = city;
        vorRecords_.push_back(rec);
        vors_.push_back(v);
        ++result_.Vors;
    }

    // An NDB at about every fourth airport.
    if (pick % 4 == 1) {
        TBglNdb n;
        // Below(216) gives 0-215, so frequencies run from 200 to 415 kHz in 1 kHz steps.
        n.FreqHz = 1000u * static_cast<uint32_t>(200 + r.Below(216));  // 200-415 kHz
        const TPos p = Destination(centre, r.Uniform(0, 360), r.Uniform(3, 6) * kMetresPerNm);
        n.Lon = BglLon(p.Lon);
        n.Lat = BglLat(p.Lat);
        n.ElevationMm = static_cast<int32_t>(std::lround(a.ElevationFt * kMetresPerFoot * 1000));
        n.RangeM = static_cast<float>(25 * kMetresPerNm);
        n.MagVar = SceneryMagVar(MagVarAt(p));
        // Asks for the ICAO ident's last two characters, in the same namespace as the VOR idents.
        n.Ident = UniqueIdent(a.Icao.substr(a.Icao.size() - 2), navaidIdents_, r, 2);
        n.Region = region;
        n.Name = city;
        ndbRecords_.push_back(n);
        ++result_.Ndbs;
    }

    // An ILS on the first runway of the large airports, with markers, and
    // its final approach and initial approach fixes.
    if (large) {
        const TBglRunway& w = apt.Runways.front();
        // The runway record holds only packed positions, so its centre is read back as degrees.
        // The ILS geometry then uses exactly the stored centre.
        const TPos centreRwy{PackedLat(w.Lat), PackedLon(w.Lon)};
        // The threshold is half a length back along the heading. The localizer stands 300 m past
        // the far end. The glide slope is 300 m in from the threshold and 120 m to the right.
        const TPos threshold = Destination(centreRwy, w.Heading + 180, w.LengthM / 2);
        const TPos localizer = Destination(centreRwy, w.Heading, w.LengthM / 2 + 300);
        const TPos glide = Destination(Destination(threshold, w.Heading, 300), w.Heading + 90, 120);
        TBglVor ils;
        ils.Type = 4;
        ils.Flags = 0;
        ils.Lon = BglLon(localizer.Lon);
        ils.Lat = BglLat(localizer.Lat);
        ils.ElevationMm = w.ElevationMm;
        static const uint32_t kIlsChannels[] = {108100000, 108300000, 108500000, 108700000, 108900000, 109100000,
                                                109300000, 109500000, 109700000, 109900000, 110100000, 110300000,
                                                110500000, 110700000, 110900000, 111100000, 111300000, 111500000};
        ils.FreqHz = kIlsChannels[r.Below(18)];
        ils.RangeM = static_cast<float>(18 * kMetresPerNm);
        ils.MagVar = SceneryMagVar(magVar);
        ils.Ident = UniqueIdent("I" + a.Icao.substr(1, 3), navaidIdents_, r, 4);
        ils.Region = region;
        ils.Airport = a.Icao;
        ils.Localizer = TBglLocalizer{w.Heading, 5};
        ils.GlideSlope = TBglGlideSlope{BglLon(glide.Lon), BglLat(glide.Lat), w.ElevationMm,
                                        static_cast<float>(10 * kMetresPerNm), 3.0f};
        ils.Dme = true;
        const char* side = w.Designator == 1 ? "L" : w.Designator == 2 ? "R" : "";
        ils.Name = "ILS RWY " + std::to_string(w.Number) + side;
        vorRecords_.push_back(ils);
        ++result_.Ils;

        // Both markers lie on the extended centreline before the threshold. The inner marker, 0,
        // is not generated.
        for (uint8_t which : {uint8_t{2}, uint8_t{1}}) {  // outer 4 NM, middle 0.5 NM out
            const TPos m = Destination(threshold, w.Heading + 180, (which == 2 ? 4.0 : 0.5) * kMetresPerNm);
            markers_.push_back({which, BglLon(m.Lon), BglLat(m.Lat), w.ElevationMm, w.Heading, "", region});
        }
        // Type 7 is placed 5 NM out and type 6 12 NM out. Each gets its own stream seeded by the
        // ICAO ident plus the type digit.
        for (auto [type, nm] : {std::pair<uint8_t, double>{7, 5.0}, std::pair<uint8_t, double>{6, 12.0}}) {
            TFix f;
            f.Pos = Destination(threshold, w.Heading + 180, nm * kMetresPerNm);
            TRandom fr(a.Icao + std::to_string(type));
            f.Ident = UniqueIdent(MakeFixName(fr), fixIdents_, fr, 5);
            f.Region = region;
            f.Airport = a.Icao;
            f.Type = type;
            f.MagVar = magVar;
            fixes_.push_back(f);
        }
    }
}

// Must run after every airport's Navaids call, since it uses all VORs and fixes. It must also run
// before Build turns fixes_ into waypoint records, because it attaches airway entries to them.
void TGenerator::Airways()
{
    // Every VOR is a waypoint too.
    const size_t vorFix0 = fixes_.size();
    // VOR i becomes fix vorFix0 + i. The index arithmetic below depends on nothing else being
    // appended between these fixes.
    for (const TNavaid& v : vors_) {
        TFix f;
        f.Ident = v.Ident;
        f.Region = v.Region;
        f.Pos = v.Pos;
        f.Type = 3;
        f.NeighbourType = 2;
        f.MagVar = v.MagVar;
        fixes_.push_back(f);
        // Adding the VOR idents stops any later generated fix from taking the same name.
        fixIdents_.insert(v.Ident);
    }

    // Edges to the three nearest VORs within 220 NM, each once.
    std::set<std::pair<size_t, size_t>> edges;
    // Each VOR picks up to three nearest others within 220 NM. Storing each pair as (min, max) in
    // a set keeps an edge once. A VOR can still end up with more than three edges when others pick
    // it.
    for (size_t i = 0; i < vors_.size(); ++i) {
        std::vector<std::pair<double, size_t>> near;
        for (size_t j = 0; j < vors_.size(); ++j) {
            const double d = DistanceNm(vors_[i].Pos, vors_[j].Pos);
            if (j != i && d < 220)
                near.push_back({d, j});
        }
        std::sort(near.begin(), near.end());
        for (size_t k = 0; k < near.size() && k < 3; ++k)
            edges.insert({std::min(i, near[k].second), std::max(i, near[k].second)});
    }

    // Each edge as a run of waypoints: the two VORs and a named fix about
    // every 45 NM between them.
    struct TLeg {
        size_t A, B;
        std::vector<size_t> Nodes;  // fix indexes from A to B
        bool Used = false;
    };
    std::vector<TLeg> legs;
    for (auto [i, j] : edges) {
        TLeg leg{i, j, {vorFix0 + i}};
        const TPos a = vors_[i].Pos, b = vors_[j].Pos;
        // Places floor(d / 45) fixes at equal fractions. A 100 NM edge gets 2 fixes, at 1/3 and
        // 2/3.
        const int between = static_cast<int>(DistanceNm(a, b) / 45);
        for (int k = 1; k <= between; ++k) {
            TFix f;
            f.Pos = Between(a, b, static_cast<double>(k) / (between + 1));
            // The seed joins both VOR idents and the fix number, so a fix's name depends only on
            // its own leg.
            TRandom fr(vors_[i].Ident + vors_[j].Ident + std::to_string(k));
            f.Ident = UniqueIdent(MakeFixName(fr), fixIdents_, fr, 5);
            f.Region = RegionAt(f.Pos);
            f.MagVar = MagVarAt(f.Pos);
            leg.Nodes.push_back(fixes_.size());
            fixes_.push_back(f);
        }
        leg.Nodes.push_back(vorFix0 + j);
        legs.push_back(leg);
    }

    // Legs chained into airways: from each unused leg, carry on at either end
    // along the unused leg that bends least (less than 50 degrees).
    auto oriented = [&](const TLeg& leg, size_t from) {
        std::vector<size_t> n = leg.Nodes;
        if (from != leg.A)
            std::reverse(n.begin(), n.end());
        return n;
    };
    auto extend = [&](std::vector<size_t>& chain) {
        for (;;) {
            // Chains always end on a VOR, since every leg starts and ends at one. Subtracting
            // vorFix0 therefore gives that VOR's index in vors_.
            const size_t last = chain.back() - vorFix0;
            // A chain always has at least two nodes (a leg's two VORs), so chain.size() - 2 is
            // valid.
            const double inbound = CourseDeg(fixes_[chain[chain.size() - 2]].Pos, fixes_[chain.back()].Pos);
            TLeg* best = nullptr;
            double bestTurn = 50;
            for (TLeg& leg : legs) {
                if (leg.Used || (leg.A != last && leg.B != last))
                    continue;
                const std::vector<size_t> n = oriented(leg, last);
                // remainder folds the course change into [-180, 180] before fabs. Inbound 80 and
                // outbound 120 turns 40 and qualifies, while outbound 140 turns 60 and is rejected
                // by the 50-degree limit.
                const double turn = std::fabs(std::remainder(CourseDeg(fixes_[n[0]].Pos, fixes_[n[1]].Pos) - inbound, 360.0));
                if (turn < bestTurn) {
                    bestTurn = turn;
                    best = &leg;
                }
            }
            if (!best)
                return;
            best->Used = true;
            const std::vector<size_t> n = oriented(*best, last);
            chain.insert(chain.end(), n.begin() + 1, n.end());
        }
    };
    int airway = 0;
    for (TLeg& leg : legs) {
        if (leg.Used)
            continue;
        leg.Used = true;
        // Grows the chain forward, reverses it to grow from the other end, then reverses again, so
        // the chain runs in the first leg's direction.
        std::vector<size_t> chain = leg.Nodes;
        extend(chain);
        std::reverse(chain.begin(), chain.end());
        extend(chain);
        std::reverse(chain.begin(), chain.end());

        // Airway 3 is jet J504. Airway 5 is both, V306. Airway 12 is both, V313, since 12 % 4 is 0
        // and 12 % 7 is 5. Other numbers such as 0 are victor, V101.
        const uint8_t type = airway % 4 == 3 ? kJet : airway % 7 == 5 ? kBoth : kVictor;
        const std::string name = type == kJet ? "J" + std::to_string(501 + airway)
                                                    : "V" + std::to_string((type == kBoth ? 301 : 101) + airway);
        // This gives 18000 ft = 5486.4 m for jets and 8000 ft = 2438.4 m otherwise.
        const float minAlt = static_cast<float>((type == kJet ? 18000 : 8000) * kMetresPerFoot);
        for (size_t k = 0; k < chain.size(); ++k) {
            TBglAirway e;
            e.Type = type;
            e.Name = name;
            // The last fix has no next neighbour and the first no previous one. Those sides keep
            // the default type 0.
            if (k + 1 < chain.size()) {
                const TFix& n = fixes_[chain[k + 1]];
                e.Next = {n.NeighbourType, n.Ident, n.Region, n.Airport, minAlt};
            }
            if (k > 0) {
                const TFix& p = fixes_[chain[k - 1]];
                e.Prev = {p.NeighbourType, p.Ident, p.Region, p.Airport, minAlt};
            }
            fixes_[chain[k]].Airways.push_back(e);
        }
        ++airway;
    }
    result_.Airways = airway;
}

void TGenerator::Boundaries(TBglSection& section)
{
    struct TArea {
        const char* Name;
        const char* Long;
        uint8_t Type;
        uint32_t FreqHz;  // 0: no frequency, no control centre
        double South, North, West, East;
    };
    // Each area is a latitude and longitude box drawn as a closed ring below.
    const TArea areas[] = {
        {"ZSE", "SEATTLE CENTER", 1, 125100000, 42.0, 49.0, -126.0, -116.5},
        {"CZVR", "VANCOUVER CENTRE", 1, 132450000, 49.0, 51.0, -126.0, -114.0},
        {"ZLC", "SALT LAKE CENTER", 1, 128250000, 40.0, 49.0, -116.5, -110.0},
        {"ZOA", "OAKLAND CENTER", 1, 127800000, 40.0, 42.0, -126.0, -116.5},
        {"R6701", "", 16, 0, 47.0, 47.3, -122.7, -122.4},  // restricted area: no frequency
    };
    TBglSubsection& sub = section.AddSubsection();
    for (const TArea& a : areas) {
        TBglBoundary b;
        b.Type = a.Type;
        // Fields[2] lands at +16 and Fields[5] at +28, the lower and upper altitudes the builder
        // copies. 18288000 mm is 60000 ft.
        b.Fields[2] = 0;                                      // lower, millimetres
        b.Fields[5] = a.FreqHz ? 18288000u : 1524000u;        // upper: FL600, or 5000 ft
        if (a.FreqHz)
            b.Frequency = TBglFrequency{10, a.FreqHz, a.Long};
        b.Name = a.Name;
        // The ring: a start point, then line points round the edges (one a
        // degree), back to the start.
        std::vector<TBglBoundaryPoint> line;
        auto add = [&line](uint8_t type, double lat, double lon) { line.push_back({type, BglLat(lat), BglLon(lon)}); };
        add(1, a.South, a.West);
        // Uses at least one step per side, and otherwise one per started degree. ZSE spans 7 by
        // 9.5 degrees, so 7 and 10 steps, giving 1 + 7 + 10 + 7 + 10 = 35 points, the last equal
        // to the start. R6701 gets 5 points.
        const int stepsLat = std::max(1, static_cast<int>(std::ceil(a.North - a.South)));
        const int stepsLon = std::max(1, static_cast<int>(std::ceil(a.East - a.West)));
        for (int i = 1; i <= stepsLat; ++i)
            add(2, a.South + (a.North - a.South) * i / stepsLat, a.West);
        for (int i = 1; i <= stepsLon; ++i)
            add(2, a.North, a.West + (a.East - a.West) * i / stepsLon);
        for (int i = 1; i <= stepsLat; ++i)
            add(2, a.North - (a.North - a.South) * i / stepsLat, a.East);
        for (int i = 1; i <= stepsLon; ++i)
            add(2, a.South, a.East - (a.East - a.West) * i / stepsLon);
        b.Lines.push_back(line);
        sub.Add(BoundaryRecord(b));
        // Only areas with a frequency count, so the restricted area is left out.
        result_.Centers += a.FreqHz != 0;
    }
    // Runs after every record is added, so the index lists all five.
    section.IndexAll();
}

TSampleScenery TGenerator::Build()
{
    TBglFileWriter airportFile;
    TBglSection& airportSection = airportFile.AddSection(bwAirportSection);
    int inSubsection = 0;
    for (const TSampleAirport& a : airports_) {
        TBglAirport apt;
        Airport(a, apt);
        Navaids(a, apt);
        // Thirty-two airports a subsection, as a real file spreads them.
        if (inSubsection++ % 32 == 0)
            airportSection.AddSubsection();
        // Airport and then Navaids must both run first: Navaids reads the finished apt before it
        // is packed here.
        airportSection.Subsections.back().Add(AirportRecord(apt));
        ++result_.Airports;
    }
    Airways();

    TBglFileWriter navaidFile;
    // Navaid sections are written only when they have records. The waypoint section below is
    // always written, even if empty.
    if (!vorRecords_.empty()) {
        TBglSubsection& s = navaidFile.AddSection(bwVorSection).AddSubsection();
        for (const TBglVor& v : vorRecords_)
            s.Add(VorRecord(v));
    }
    if (!ndbRecords_.empty()) {
        TBglSubsection& s = navaidFile.AddSection(bwNdbSection).AddSubsection();
        for (const TBglNdb& n : ndbRecords_)
            s.Add(NdbRecord(n));
    }
    if (!markers_.empty()) {
        TBglSubsection& s = navaidFile.AddSection(bwMarkerSection).AddSubsection();
        for (const TBglMarker& m : markers_)
            s.Add(MarkerRecord(m));
    }

    TBglFileWriter airwayFile;
    TBglSubsection& wps = airwayFile.AddSection(bwWaypointSection).AddSubsection();
    for (const TFix& f : fixes_) {
        TBglWaypoint w;
        w.Type = f.Type;
        w.Lon = BglLon(f.Pos.Lon);
        w.Lat = BglLat(f.Pos.Lat);
        w.MagVar = SceneryMagVar(f.MagVar);
        w.Ident = f.Ident;
        w.Region = f.Region;
        w.Airport = f.Airport;
        w.Airways = f.Airways;
        wps.Add(WaypointRecord(w));
    }
    result_.Waypoints = static_cast<int>(fixes_.size());

    TBglFileWriter centreFile;
    Boundaries(centreFile.AddSection(bwBoundarySection));

    result_.Files.push_back({"scenery/airports.bgl", airportFile.Build()});
    result_.Files.push_back({"scenery/navaids.bgl", navaidFile.Build()});
    result_.Files.push_back({"scenery/airways.bgl", airwayFile.Build()});
    result_.Files.push_back({"scenery/centres.bgl", centreFile.Build()});
    result_.Files.push_back({"magvar/magvar.bgl", MagVarFile(GridBytes(MagVarGridValues(model_, year_)))});
    // The scenery list of a simulator folder, so the builder can be pointed
    // at the sample as at an installed simulator (Windows line ends, as the
    // simulators write it).
    const std::string cfg =
        "[General]\r\nTitle=Korvex sample scenery\r\n\r\n"
        "[Area.001]\r\nTitle=Sample magnetic variation\r\nLocal=magvar\r\nLayer=1\r\nActive=TRUE\r\n\r\n"
        "[Area.002]\r\nTitle=Sample region\r\nLocal=scenery\r\nLayer=2\r\nActive=TRUE\r\n";
    // Inserted at the front, so WriteSampleScenery writes scenery.cfg before the scenery files.
    result_.Files.insert(result_.Files.begin(), {"scenery.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end())});
    return result_;
}

// ---- CSV -----------------------------------------------------------------------------------

// One record of RFC 4180 text from pos; false at the end of the text.
bool NextCsvRecord(const std::string& text, size_t& pos, std::vector<std::string>& fields)
{
    // A quote starts quoted text anywhere in a field. Inside quotes a doubled quote is a literal
    // quote, and commas, CR and LF are kept. Outside quotes CR is dropped and LF ends the record.
    // The line a,"b,""c""" gives a and b,"c.
    fields.clear();
    if (pos >= text.size())
        return false;
    std::string field;
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (quoted) {
            if (c == '"') {
                if (pos < text.size() && text[pos] == '"') {
                    field += '"';
                    ++pos;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            field += c;
        }
    }
    // The last field is always pushed, so a blank line yields one empty field and a final line
    // without LF still counts.
    fields.push_back(field);
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed and the value finite, so 12x, nan and inf are refused.
    // Leading spaces are accepted, since strtod skips them.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool ValidIdent(const std::string& s)
{
    // Accepts only 3 or 4 characters, each an uppercase letter or a digit. Lowercase idents are
    // refused.
    if (s.size() < 3 || s.size() > 4)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

bool ReadSampleAirports(const std::string& CsvText, std::vector<TSampleAirport>& Airports, std::string& Error)
{
    static const std::vector<std::string> header = {"ident",         "type",        "name",
                                                    "latitude_deg",  "longitude_deg", "elevation_ft",
                                                    "iso_country",   "iso_region",  "municipality"};
    size_t pos = 0;
    std::vector<std::string> f;
    // The header must match these nine names exactly and in this order.
    if (!NextCsvRecord(CsvText, pos, f) || f != header) {
        Error = "the first line is not the expected header";
        return false;
    }
    std::vector<TSampleAirport> out;
    // Counts records, not physical lines. A quoted field spanning lines makes later error numbers
    // lag behind the text.
    int line = 1;
    while (NextCsvRecord(CsvText, pos, f)) {
        ++line;
        // Blank lines are skipped but still counted, so error line numbers stay aligned.
        if (f.size() == 1 && f[0].empty())
            continue;
        TSampleAirport a;
        double elevation = 0;
        if (f.size() != header.size() || !ValidIdent(f[0]) || !ParseNumber(f[3], a.Lat) ||
            !ParseNumber(f[4], a.Lon) || std::fabs(a.Lat) > 90 || std::fabs(a.Lon) > 180 ||
            !ParseNumber(f[5], elevation)) {
            Error = "line " + std::to_string(line) + " is not an airport row";
            return false;
        }
        a.Icao = f[0];
        a.Type = f[1];
        a.Name = f[2];
        a.ElevationFt = static_cast<int>(std::lround(elevation));
        a.Country = f[6];
        a.Region = f[7];
        // When the municipality is empty the airport name is used, so frequency and navaid names
        // are never empty for that reason.
        a.Municipality = f[8].empty() ? f[2] : f[8];
        out.push_back(a);
    }
    // Airports is replaced only after every row has parsed, so on failure the caller's vector is
    // unchanged.
    Airports = std::move(out);
    return true;
}

TSampleScenery BuildSampleScenery(const std::vector<TSampleAirport>& Airports, const TWmmModel& Model,
                                  double DecimalYear)
{
    return TGenerator(Airports, Model, DecimalYear).Build();
}

int WriteSampleScenery(const TSampleScenery& Scenery, const std::string& Folder)
{
    for (const TSampleFile& f : Scenery.Files) {
        const std::string path = Folder + "/" + f.Path;
        // Creates the file's folder first, taken as everything before the last '/'. Writing stops
        // at the first nonzero code, which is returned.
        if (int rc = ForceDirectories(path.substr(0, path.find_last_of('/'))))
            return rc;
        if (int rc = WriteFileAtomic(path, f.Bytes.data(), f.Bytes.size()))
            return rc;
    }
    return 0;
}
