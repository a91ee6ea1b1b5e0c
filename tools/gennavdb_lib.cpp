// The synthetic navigation database: random numbers, flat-earth geometry
// over short distances, and one maker per kind of navaid. No expression makes
// two random draws except through ?: or &&, whose order C++ fixes: the order
// in which the operands of "+" or the arguments of a call are evaluated is
// left open, and a different order would give a different file.
#include "tools/gennavdb_lib.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kvxconst.h"
#include "platform/errors.h"

// ---- Random numbers -------------------------------------------------------------

uint64_t TGenRandom::Next()
{
    State += 0x9E3779B97F4A7C15ull;
    uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t TGenRandom::Below(uint32_t N) { return static_cast<uint32_t>(((Next() >> 32) * N) >> 32); }

int32_t TGenRandom::Between(int32_t Lo, int32_t Hi)
{
    if (Hi < Lo)
        return Lo;
    return static_cast<int32_t>(Lo + static_cast<int64_t>(Below(static_cast<uint32_t>(int64_t{Hi} - Lo + 1))));
}

double TGenRandom::Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

std::string GenAirportPrefix(const char* Region)
{
    if (Region[0] == 'K' && Region[1] >= '1' && Region[1] <= '7')
        return "K";
    return std::string(Region, 2);
}

namespace {

// ---- Geometry ----------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;
constexpr double kUnitsPerDegree = 5400000.0;  // the database's 1/5,400,000 degree
constexpr double kMetresPerDegree = 111120.0;  // 60 NM of 1852 m, along a meridian
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerNm = 1852.0;

// Coefficients of the sine's Taylor series, (-1)^k / (2k + 1)!, worked out
// by the compiler.
struct TSineSeries {
    double C[10];
    constexpr TSineSeries() : C{}
    {
        double c = 1.0;
        for (int k = 0; k < 10; ++k) {
            C[k] = c;
            c = -c / ((2.0 * k + 2.0) * (2.0 * k + 3.0));
        }
    }
};
constexpr TSineSeries kSine;

// Sine of an angle in degrees: folded into [-90, 90] and summed as its
// Taylor series up to x^19, whose remainder at 90 degrees is below 1e-15.
// Only exactly rounded operations, so every machine gets the same bits.
double SinDeg(double degrees)
{
    double d = degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);  // [-180, 180)
    if (d > 90.0)
        d = 180.0 - d;
    else if (d < -90.0)
        d = -180.0 - d;
    const double x = d * (kPi / 180.0);
    const double x2 = x * x;
    double sum = kSine.C[9];
    for (int k = 8; k >= 0; --k)
        sum = sum * x2 + kSine.C[k];
    return sum * x;
}

double CosDeg(double degrees) { return SinDeg(degrees + 90.0); }

double Normalise360(double degrees) { return degrees - 360.0 * std::floor(degrees / 360.0); }
double NormaliseLon(double lon) { return lon - 360.0 * std::floor((lon + 180.0) / 360.0); }
double ClampLat(double lat) { return std::clamp(lat, -89.9, 89.9); }

struct TPoint {
    double Lat;  // degrees, north positive
    double Lon;  // degrees, east positive
};

int32_t ToUnits(double degrees) { return static_cast<int32_t>(std::llround(degrees * kUnitsPerDegree)); }
double FromUnits(int32_t units) { return units / kUnitsPerDegree; }

// The east-west share of a degree of longitude at Lat, kept away from zero
// so that offsets near the poles stay finite.
double LonScale(double lat) { return std::max(CosDeg(lat), 0.02); }

// The point Metres from P along the true Bearing, on a flat local map: close
// enough over an airport and still plausible over an airspace outline.
TPoint Offset(TPoint p, double bearing, double metres)
{
    const double north = metres * CosDeg(bearing) / kMetresPerDegree;
    const double east = metres * SinDeg(bearing) / (kMetresPerDegree * LonScale(p.Lat));
    return {ClampLat(p.Lat + north), NormaliseLon(p.Lon + east)};
}

uint16_t TurnFraction16(double degrees)
{
    return static_cast<uint16_t>(std::llround(Normalise360(degrees) * 65536.0 / 360.0) & 0xFFFF);
}

// Two's complement for negative angles, as magnetic variation is read.
uint16_t SignedTurnFraction16(double degrees)
{
    return static_cast<uint16_t>(static_cast<int16_t>(std::llround(degrees * 65536.0 / 360.0)));
}

uint32_t TurnFraction32(double degrees)
{
    return static_cast<uint32_t>(std::llround(Normalise360(degrees) * 4294967296.0 / 360.0) & 0xFFFFFFFFll);
}

// Magnetic variation in degrees, east positive: a smooth made-up field within
// about 16 degrees either way (westerly over the eastern United States,
// easterly over its west coast), so that navaids close together agree.
double MagVarAt(TPoint p) { return 16.0 * SinDeg((p.Lon + 95.0) * -2.0) * CosDeg(p.Lat * 0.7); }

// A variation (degrees, east positive) as the database keeps it: the value
// copied from the scenery, which stores variation west positive.
uint16_t SceneryMagVar16(double eastDegrees) { return SignedTurnFraction16(-eastDegrees); }

// ---- Regions and names -----------------------------------------------------------

// Picks regions by weight.
class TRegionPicker {
public:
    TRegionPicker()
    {
        uint32_t sum = 0;
        for (const TGenRegion& r : GenRegions()) {
            sum += static_cast<uint32_t>(r.Weight);
            Cumulative.push_back(sum);
        }
    }
    const TGenRegion& Pick(TGenRandom& random) const
    {
        const uint32_t v = random.Below(Cumulative.back());
        const auto it = std::upper_bound(Cumulative.begin(), Cumulative.end(), v);
        return GenRegions()[static_cast<size_t>(it - Cumulative.begin())];
    }

private:
    std::vector<uint32_t> Cumulative;
};

// -1 to 1, denser towards 0: the middle of a region's box is where its land is.
double Spread(TGenRandom& random)
{
    const double a = random.Unit();
    const double b = random.Unit();
    return a + b - 1.0;
}

TPoint PointIn(const TGenRegion& region, TGenRandom& random)
{
    const double lat = region.Lat + Spread(random) * region.HalfLat;
    const double lon = region.Lon + Spread(random) * region.HalfLon;
    return {ClampLat(lat), NormaliseLon(lon)};
}

template <typename T, size_t N>
const T& PickOne(const T (&items)[N], TGenRandom& random)
{
    return items[random.Below(N)];
}

// A value from a table of (value, weight) pairs.
struct TWeighted {
    int Value;
    int Weight;
};

template <size_t N>
int PickWeighted(const TWeighted (&items)[N], TGenRandom& random)
{
    int total = 0;
    for (const TWeighted& w : items)
        total += w.Weight;
    int v = static_cast<int>(random.Below(static_cast<uint32_t>(total)));
    for (const TWeighted& w : items) {
        if (v < w.Weight)
            return w.Value;
        v -= w.Weight;
    }
    return items[N - 1].Value;
}

char Letter(TGenRandom& random) { return static_cast<char>('A' + random.Below(26)); }
char Digit(TGenRandom& random) { return static_cast<char>('0' + random.Below(10)); }

// A made-up place name of two or three syllables ("Brandel", "Koutharin").
std::string MakeName(TGenRandom& random)
{
    static const char* const onsets[] = {"B", "Br", "C",  "Ch", "D", "Dr", "F", "G",  "Gr", "H", "K", "L", "M",
                                         "N", "P",  "Pr", "R",  "S", "Sh", "St", "T", "Tr", "V", "W", "Z"};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "a", "e", "o", "ai", "ou", "ea"};
    static const char* const codas[] = {"", "", "", "n", "r", "l", "s", "m", "rd", "nt", "ck", "th"};
    std::string name;
    const int syllables = random.Chance(60) ? 2 : 3;
    // A third syllable only while the name stays short enough for the
    // record's name field with a suffix such as " International".
    for (int i = 0; i < syllables && (i < 2 || name.size() <= 7); ++i) {
        std::string onset = PickOne(onsets, random);
        if (i > 0)
            onset[0] = static_cast<char>(onset[0] - 'A' + 'a');
        name += onset;
        name += PickOne(vowels, random);
        name += PickOne(codas, random);
    }
    return name;
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Unique keys: idents of up to Length characters, alone (airports,
// waypoints) or within their region (VOR, NDB). One bit per key, over the
// packed ident (38 symbols a character) and the region code (below 1444):
// 10 MB for five-letter idents or three letters per region.
class TKeySet {
public:
    TKeySet(int length, bool byRegion)
    {
        uint64_t idents = 1;
        for (int i = 0; i < length; ++i)
            idents *= 38;
        Regions = byRegion ? MaxRegionCode + 1 : 1;
        Bits.assign((idents * Regions + 63) / 64, 0);
    }
    // False when the key is taken (or the ident does not fit the set).
    bool Insert(std::string_view ident, uint16_t region = 0)
    {
        const uint64_t packed = EncodeIdent(ident) >> 5;
        if (packed == 0 || region >= Regions)
            return false;
        const uint64_t key = packed * Regions + region;
        if (key / 64 >= Bits.size())
            return false;
        uint64_t& word = Bits[key / 64];
        const uint64_t bit = uint64_t{1} << (key % 64);
        if (word & bit)
            return false;
        word |= bit;
        return true;
    }

private:
    uint64_t Regions;
    std::vector<uint64_t> Bits;
};

// Past this many tries the ident room of the options' limits is nowhere near
// full, so running out means a fault in the generator, not bad luck.
constexpr int kMaxIdentTries = 100000;

[[noreturn]] void OutOfIdents(const char* kind)
{
    throw std::length_error(std::string("gennavdb: no free ") + kind + " ident left");
}

// A VHF communication frequency on the 25 kHz raster, 118.000 to 136.975 MHz, in Hz.
int32_t ComFrequency(TGenRandom& random) { return 118000000 + 25000 * static_cast<int32_t>(random.Below(760)); }

// The kinds of stream drawn from the seed; each kind has its own, so that
// changing one count leaves the other kinds as they were.
enum TStream : uint64_t {
    stAirports = 1,
    stIls,
    stVors,
    stNdbs,
    stWaypoints,
    stAirways,
    stCentres,
};

TGenRandom Stream(uint64_t seed, TStream kind)
{
    TGenRandom mixer(seed ^ (kind * 0xD1B54A32D192ED03ull));
    return TGenRandom(mixer.Next());
}

// ---- Airports ---------------------------------------------------------------------------

enum TAirportSize { asSmall, asMedium, asLarge };

struct TGenAirport {
    std::unique_ptr<TBuilderAirport> Object;
    const TGenRegion* Region = nullptr;
    TAirportSize Size = asSmall;
    double MagVar = 0;  // degrees, east positive
};

// Runway surface codes (the surface table of kvxconst) by how often each kind of field has them.
const TWeighted SmallSurfaces[] = {
    {1, 30},  // grass
    {4, 35},  // asphalt
    {12, 8},  // dirt
    {14, 10}, // gravel
    {0, 5},   // concrete
    {7, 2},   // clay
    {21, 2},  // sand
    {13, 1},  // coral
    {17, 3},  // bituminous
    {15, 1},  // oil treated
    {22, 1},  // shale
    {24, 2},  // the builder's unknown surface
};
const TWeighted MediumSurfaces[] = {{4, 55}, {0, 30}, {17, 5}, {23, 5}, {19, 3}, {18, 2}};
const TWeighted LargeSurfaces[] = {{0, 60}, {4, 35}, {17, 5}};

// Frequency plans by airport size: type code, chance in percent, most of that type.
struct TFreqPlan {
    int32_t Type;
    uint32_t Percent;
    int32_t Most;
};
const TFreqPlan SmallFreqs[] = {{4, 60, 1}, {3, 40, 1}, {2, 15, 1}, {12, 30, 1}, {13, 10, 1}, {11, 5, 1}};
const TFreqPlan MediumFreqs[] = {{1, 80, 1},  {6, 90, 1},  {5, 85, 1},  {7, 40, 1},  {8, 50, 2}, {9, 20, 1},
                                 {3, 30, 1},  {12, 30, 1}, {13, 30, 1}, {11, 10, 1}, {4, 20, 1}};
const TFreqPlan LargeFreqs[] = {{1, 100, 2}, {6, 100, 2}, {5, 100, 3}, {7, 90, 1}, {8, 100, 3}, {9, 80, 2},
                                {10, 50, 1}, {14, 30, 1}, {15, 20, 1}, {13, 50, 1}};

template <size_t N>
void AddFrequencies(TBuilderAirport& a, const TFreqPlan (&plan)[N], TGenRandom& random)
{
    for (const TFreqPlan& p : plan) {
        if (!random.Chance(p.Percent))
            continue;
        const int32_t n = random.Between(1, p.Most);
        for (int32_t i = 0; i < n; ++i)
            a.Frequencies.Add(_tag_freq_rec{p.Type, ComFrequency(random)});
    }
}

std::string MakeAirportIdent(const TRegionPicker& regions, TKeySet& used, TGenRandom& random,
                             const TGenRegion*& region)
{
    for (int attempt = 0; attempt < kMaxIdentTries; ++attempt) {
        region = &regions.Pick(random);
        std::string ident = GenAirportPrefix(region->Code);
        ident += Letter(random);
        while (ident.size() < 4)
            ident += random.Chance(85) ? Letter(random) : Digit(random);
        if (used.Insert(ident))
            return ident;
    }
    OutOfIdents("airport");
}

// The runways: one main direction, possibly with parallels (L/R or L/C/R),
// and crossing directions for the rest. Each runway is stored by the end
// whose number is 18 or less.
void AddRunways(TGenAirport& g, TPoint centre, TGenRandom& random)
{
    TBuilderAirport& a = *g.Object;
    int count;
    switch (g.Size) {
    case asSmall: count = random.Chance(85) ? 1 : 2; break;
    case asMedium: count = random.Chance(40) ? 1 : random.Chance(75) ? 2 : 3; break;
    default: count = random.Chance(40) ? 2 : random.Chance(58) ? 3 : 4; break;
    }
    std::vector<int> groups;  // parallel runways per direction
    for (int left = count; left > 0;) {
        int n = 1;
        if (groups.empty() && left >= 2 && g.Size != asSmall && random.Chance(g.Size == asLarge ? 70 : 25))
            n = left >= 3 && g.Size == asLarge && random.Chance(25) ? 3 : 2;
        groups.push_back(n);
        left -= n;
    }
    const double mainHeading = random.Below(3600) / 10.0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        double heading = mainHeading;
        if (gi > 0)
            heading += random.Between(40, 140);
        double magnetic = Normalise360(heading - g.MagVar);
        int number = static_cast<int>(std::llround(magnetic / 10.0));
        if (number == 0)
            number = 36;
        if (number > 18) {
            heading += 180.0;
            number -= 18;
        }
        heading = Normalise360(heading);
        const TPoint groupCentre = Offset(centre, heading, random.Between(-500, 500));
        const int n = groups[gi];
        const double spacing = random.Between(300, 1200);
        for (int k = 0; k < n; ++k) {
            _tag_rwy_rec r{};
            r.Kind = kcRunway;
            r.Size = sizeof r;
            // Left of the direction of travel on the primary end is "L".
            const double across = (k - (n - 1) / 2.0) * spacing;
            const TPoint p = Offset(groupCentre, heading + 90.0, across);
            r.Lat = ToUnits(p.Lat);
            r.Lon = ToUnits(p.Lon);
            r.Elevation = a.Elevation;
            int length;
            int width;
            switch (g.Size) {
            case asSmall:
                length = random.Between(150, 450) * 10;
                width = random.Between(8, 20) * 5;
                break;
            case asMedium:
                length = random.Between(400, 850) * 10;
                width = random.Between(15, 30) * 5;
                break;
            default:
                length = gi == 0 ? random.Between(900, 1300) * 10 : random.Between(600, 1000) * 10;
                width = random.Between(30, 40) * 5;
                break;
            }
            r.Length = static_cast<int16_t>(length);
            r.Width = static_cast<int16_t>(width);
            if (g.Size == asSmall && random.Chance(2)) {
                r.Surface = 2;  // water: a seaplane base
            } else if (g.Size == asSmall && std::fabs(g.Region->Lat) > 60.0 && random.Chance(10)) {
                r.Surface = random.Chance(50) ? 8 : 9;  // snow, ice
            } else {
                r.Surface = static_cast<uint16_t>(g.Size == asSmall    ? PickWeighted(SmallSurfaces, random)
                                                  : g.Size == asMedium ? PickWeighted(MediumSurfaces, random)
                                                                       : PickWeighted(LargeSurfaces, random));
            }
            r.Heading = TurnFraction16(heading);
            r.Designator = n == 1 ? rdNone : k == 0 ? rdLeft : k == n - 1 ? rdRight : rdCenter;
            r.Number = static_cast<uint16_t>(number);
            r.MagVar = a.MagVar;
            a.Runways.Add(r);
        }
    }
}

// Parking spots in rows on a ramp beside the main runway, facing it.
void AddParkings(TGenAirport& g, TPoint centre, TGenRandom& random)
{
    TBuilderAirport& a = *g.Object;
    const double heading = a.Runways.Count() > 0 ? TurnFraction16ToDegrees(a.Runways[0].Heading) : 0.0;
    const TPoint ramp = Offset(centre, heading + 90.0, random.Between(250, 700));
    int count;
    switch (g.Size) {
    case asSmall: count = random.Between(0, 8); break;
    case asMedium: count = random.Between(6, 30); break;
    default: count = random.Between(30, 120); break;
    }
    const bool water = a.Runways.Count() > 0 && a.Runways[0].Surface == 2;
    int numbers[16] = {};   // last number used per parking type
    int gateLetter = 0;     // 0 is "A"
    int gatesInLetter = 0;
    const int perRow = 12;
    for (int k = 0; k < count; ++k) {
        int type;
        int nameCode;
        int radius;  // metres
        if (water) {
            type = 11;  // dock GA
            nameCode = 11;
            radius = 10;
        } else if (g.Size == asSmall) {
            type = random.Chance(70) ? 2 : 1;
            nameCode = 1;
            radius = random.Between(8, 12);
        } else if (g.Size == asMedium) {
            const int pick = static_cast<int>(random.Below(100));
            type = pick < 45 ? 3 : pick < 70 ? 2 : pick < 88 ? 4 : pick < 96 ? 5 : 12;
            nameCode = type == 5 || type == 12 ? 1 : static_cast<int>(random.Between(1, 9));
            radius = type == 4 ? random.Between(18, 25) : random.Between(10, 16);
        } else {
            const int pick = static_cast<int>(random.Below(100));
            type = pick < 30 ? 8 : pick < 65 ? 9 : pick < 85 ? 10 : pick < 95 ? 5 : pick < 97 ? 6 : pick < 98 ? 7 : 13;
            if (type >= 8 && type <= 10) {
                // Gates by letter, A1 .. A20, then B1 ...
                if (gatesInLetter == 20) {
                    gatesInLetter = 0;
                    gateLetter = std::min(gateLetter + 1, 25);
                }
                ++gatesInLetter;
                nameCode = 12 + gateLetter;
            } else {
                nameCode = 1;
            }
            radius = type == 10 ? random.Between(35, 40) : type == 9 ? random.Between(20, 30) : random.Between(12, 20);
        }
        const int number = nameCode >= 12 ? gatesInLetter : ++numbers[type];
        _tag_parking_rec41 p{};
        p.Marker = -1;
        p.TypeAndNumber = _tag_parking_rec41::MakeTypeAndNumber(type, number);
        p.NameWord = static_cast<uint16_t>(nameCode);
        p.Radius = static_cast<int16_t>(radius * 128);
        p.Heading = TurnFraction32(heading - 90.0);
        const double along = (k % perRow - perRow / 2.0) * 2.5 * radius;
        const double across = (k / perRow) * 80.0;
        const TPoint spot = Offset(Offset(ramp, heading, along), heading + 90.0, across);
        p.Lat = ToUnits(spot.Lat);
        p.Lon = ToUnits(spot.Lon);
        a.Parkings.Add(p);
    }
}

std::vector<TGenAirport> MakeAirports(int32_t count, const TRegionPicker& regions, TGenRandom& random)
{
    std::vector<TGenAirport> airports;
    airports.reserve(static_cast<size_t>(count));
    TKeySet used(4, false);
    for (int32_t i = 0; i < count; ++i) {
        TGenAirport g;
        g.Object = std::make_unique<TBuilderAirport>();
        TBuilderAirport& a = *g.Object;
        const std::string ident = MakeAirportIdent(regions, used, random, g.Region);
        const TPoint centre = PointIn(*g.Region, random);
        const uint32_t size = random.Below(100);
        g.Size = size < 70 ? asSmall : size < 92 ? asMedium : asLarge;
        g.MagVar = MagVarAt(centre);
        a.Kind = kcAirport;
        a.Size = sizeof(TAirportInfo);
        a.Lat = ToUnits(centre.Lat);
        a.Lon = ToUnits(centre.Lon);
        const double u = random.Unit();
        a.Elevation = static_cast<int16_t>(u * u * 6000.0);
        a.MagVar = SceneryMagVar16(g.MagVar);
        a.SetIdent(ident);
        static const char* const smallNames[] = {"Airstrip", "Field", "Airfield", "Strip", "Airpark"};
        static const char* const mediumNames[] = {"Regional", "Municipal", "Airport", "County"};
        static const char* const largeNames[] = {"Intl", "International"};
        const std::string name = MakeName(random);
        const char* suffix = g.Size == asSmall    ? PickOne(smallNames, random)
                             : g.Size == asMedium ? PickOne(mediumNames, random)
                                                  : PickOne(largeNames, random);
        a.SetName(name + " " + suffix);
        AddRunways(g, centre, random);
        switch (g.Size) {
        case asSmall: AddFrequencies(a, SmallFreqs, random); break;
        case asMedium: AddFrequencies(a, MediumFreqs, random); break;
        default: AddFrequencies(a, LargeFreqs, random); break;
        }
        AddParkings(g, centre, random);
        // The writer stores the counts too; set here so the objects are
        // whole for callers that use them without writing.
        a.RunwayCount = static_cast<uint16_t>(a.Runways.Count());
        a.FreqCount = static_cast<uint16_t>(a.Frequencies.Count());
        a.ParkingCount = static_cast<uint16_t>(a.Parkings.Count());
        airports.push_back(std::move(g));
    }
    // In the collection's order, so that every add lands at the end.
    std::sort(airports.begin(), airports.end(), [](const TGenAirport& x, const TGenAirport& y) {
        return x.Object->GetIdent() < y.Object->GetIdent();
    });
    return airports;
}

// ---- ILS ----------------------------------------------------------------------------

// Localizer channels: 108.10 to 111.95 MHz with an odd tenth (108.10,
// 108.15, 108.30 ...): 40 channels, in Hz.
int32_t LocalizerFrequency(TGenRandom& random)
{
    const int32_t c = static_cast<int32_t>(random.Below(40));
    const int32_t mhz = 108 + c / 10;
    const int32_t tenth = 1 + 2 * ((c % 10) / 2);
    const int32_t half = c % 2;
    return mhz * 1000000 + tenth * 100000 + half * 50000;
}

struct TRunwayEnd {
    int32_t Airport;
    int32_t Runway;
    bool Secondary;
};

template <typename T>
void Shuffle(std::vector<T>& items, TGenRandom& random)
{
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random.Below(static_cast<uint32_t>(i))]);
}

// An ILS on a runway end: the localizer 300 m beyond the far end on the
// landing course, the glide-slope antenna 300 m past the threshold and 120 m
// to the side.
_tag_ils_rec MakeRunwayIls(const TGenAirport& g, const _tag_rwy_rec& rwy, bool secondary, TGenRandom& random)
{
    _tag_ils_rec r{};
    r.Kind = kcIls;
    r.Size = sizeof r;
    double course = TurnFraction16ToDegrees(rwy.Heading);
    int number = rwy.Number;
    int designator = rwy.Designator;
    if (secondary) {
        course += 180.0;
        number = rwy.SecondaryNumber();
        designator = rwy.SecondaryDesignator();
    }
    const TPoint centre{FromUnits(rwy.Lat), FromUnits(rwy.Lon)};
    const double half = rwy.Length * kMetresPerFoot / 2.0;
    const TPoint loc = Offset(centre, course, half + 300.0);
    r.Lat = ToUnits(loc.Lat);
    r.Lon = ToUnits(loc.Lon);
    r.Elevation = g.Object->Elevation;
    r.Range = 180;  // 18 NM
    r.Freq = LocalizerFrequency(random);
    std::string ident = "I";
    for (int i = 0; i < 3; ++i)
        ident += Letter(random);
    r.SetIdent(ident);
    r.MagVar = g.Object->MagVar;
    r.Flags = ilsLocalizer;
    if (random.Chance(88))
        r.Flags |= ilsGlideSlope;
    if (random.Chance(50))
        r.Flags |= ilsDme;
    if (random.Chance(5))
        r.Flags |= ilsBackCourse;
    r.Course = TurnFraction16(course);
    if (r.Flags & ilsGlideSlope) {
        r.GlideSlopeAngle = TurnFraction16(random.Between(25, 35) / 10.0);
        // On a short runway the antenna stays in the runway's first half.
        const TPoint touchdown = Offset(centre, course + 180.0, std::max(half - 300.0, half / 2.0));
        const TPoint gs = Offset(touchdown, course + 90.0, 120.0);
        r.GlideSlopeLat = ToUnits(gs.Lat);
        r.GlideSlopeLon = ToUnits(gs.Lon);
    }
    char rwyText[4] = {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10),
                       RunwayDesignatorChar(designator), '\0'};
    std::string name = (r.Flags & ilsGlideSlope) ? "ILS" : "LOC";
    if (r.Flags & ilsDme)
        name += "/DME";
    name += " RWY ";
    name += rwyText;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    r.SetName(name);
    r.Region = EncodeRegionText(g.Region->Code);
    return r;
}

// A localizer away from any airport, for counts beyond the runway ends there are.
_tag_ils_rec MakeLoneIls(const TRegionPicker& regions, TGenRandom& random)
{
    const TGenRegion& region = regions.Pick(random);
    const TPoint p = PointIn(region, random);
    _tag_ils_rec r{};
    r.Kind = kcIls;
    r.Size = sizeof r;
    r.Lat = ToUnits(p.Lat);
    r.Lon = ToUnits(p.Lon);
    r.Range = 180;
    r.Freq = LocalizerFrequency(random);
    std::string ident = "I";
    for (int i = 0; i < 3; ++i)
        ident += Letter(random);
    r.SetIdent(ident);
    r.SetName("LOC");
    r.MagVar = SceneryMagVar16(MagVarAt(p));
    r.Flags = ilsLocalizer;
    r.Course = TurnFraction16(random.Below(3600) / 10.0);
    r.Region = EncodeRegionText(region.Code);
    return r;
}

// Runway ends of the medium and large airports come first, the rest after,
// each group in a shuffled order.
void MakeIls(int32_t count, const std::vector<TGenAirport>& airports, const TRegionPicker& regions,
             TGenRandom& random, TNavaids& navaids)
{
    std::vector<TRunwayEnd> preferred;
    std::vector<TRunwayEnd> others;
    for (size_t i = 0; i < airports.size(); ++i) {
        const TGenAirport& g = airports[i];
        for (int32_t k = 0; k < g.Object->Runways.Count(); ++k) {
            const bool good = g.Size != asSmall && g.Object->Runways[k].Length >= 5000;
            for (bool secondary : {false, true})
                (good ? preferred : others).push_back({static_cast<int32_t>(i), k, secondary});
        }
    }
    Shuffle(preferred, random);
    Shuffle(others, random);
    preferred.insert(preferred.end(), others.begin(), others.end());
    for (int32_t i = 0; i < count; ++i) {
        if (static_cast<size_t>(i) < preferred.size()) {
            const TRunwayEnd& e = preferred[static_cast<size_t>(i)];
            const TGenAirport& g = airports[static_cast<size_t>(e.Airport)];
            navaids.AddIls(MakeRunwayIls(g, g.Object->Runways[e.Runway], e.Secondary, random));
        } else {
            navaids.AddIls(MakeLoneIls(regions, random));
        }
    }
}

// ---- VOR and NDB ------------------------------------------------------------------

// VOR channels in Hz: 108.00 to 111.85 with an even tenth (the odd tenths are
// the localizers'), then every 50 kHz from 112.00 to 117.95.
int32_t VorFrequency(bool terminal, TGenRandom& random)
{
    if (terminal) {
        const int32_t c = static_cast<int32_t>(random.Below(40));
        return (108 + c / 10) * 1000000 + 2 * ((c % 10) / 2) * 100000 + (c % 2) * 50000;
    }
    return 112000000 + 50000 * static_cast<int32_t>(random.Below(120));
}

// A region and an ident of Letters letters, unique together.
std::string MakeRegionIdent(const TRegionPicker& regions, TKeySet& used, int letters, TGenRandom& random,
                            const TGenRegion*& region, const char* kind)
{
    for (int attempt = 0; attempt < kMaxIdentTries; ++attempt) {
        region = &regions.Pick(random);
        std::string ident;
        for (int i = 0; i < letters; ++i)
            ident += Letter(random);
        if (used.Insert(ident, EncodeRegionText(region->Code)))
            return ident;
    }
    OutOfIdents(kind);
}

void MakeVors(int32_t count, const TRegionPicker& regions, TGenRandom& random, TNavaids& navaids)
{
    std::vector<_tag_vor_rec> vors;
    vors.reserve(static_cast<size_t>(count));
    TKeySet used(3, true);
    for (int32_t i = 0; i < count; ++i) {
        const TGenRegion* region;
        const std::string ident = MakeRegionIdent(regions, used, 3, random, region, "VOR");
        const TPoint p = PointIn(*region, random);
        _tag_vor_rec r{};
        r.Kind = kcVor;
        r.Size = sizeof r;
        r.Lat = ToUnits(p.Lat);
        r.Lon = ToUnits(p.Lon);
        const double u = random.Unit();
        r.Elevation = static_cast<int16_t>(u * u * 5000.0);
        const uint32_t kind = random.Below(100);
        const int stationClass = kind < 20 ? 1 : kind < 60 ? 2 : 3;  // terminal, low, high
        r.Range = static_cast<uint16_t>((stationClass == 1 ? 25 : stationClass == 2 ? 40 : 130) * 10);
        r.Freq = VorFrequency(stationClass == 1, random);
        r.SetIdent(ident);
        r.SetName(Upper(MakeName(random)));
        r.MagVar = SceneryMagVar16(MagVarAt(p));
        const int flags = 0x01 | (random.Chance(85) ? 0x10 : 0);  // VOR, DME
        r.ClassAndFlags = static_cast<uint16_t>(stationClass << 8 | flags);
        r.Region = EncodeRegionText(region->Code);
        vors.push_back(r);
    }
    std::sort(vors.begin(), vors.end(),
              [](const _tag_vor_rec& x, const _tag_vor_rec& y) { return CompareVor(&x, &y) < 0; });
    for (const _tag_vor_rec& r : vors)
        navaids.AddVor(r);
}

void MakeNdbs(int32_t count, const TRegionPicker& regions, TGenRandom& random, TNavaids& navaids)
{
    std::vector<_tag_ndb_rec> ndbs;
    ndbs.reserve(static_cast<size_t>(count));
    TKeySet used(3, true);
    for (int32_t i = 0; i < count; ++i) {
        const TGenRegion* region;
        const int letters = random.Chance(30) ? 2 : 3;
        const std::string ident = MakeRegionIdent(regions, used, letters, random, region, "NDB");
        const TPoint p = PointIn(*region, random);
        _tag_ndb_rec r{};
        r.Kind = kcNdb;
        r.Size = sizeof r;
        r.Lat = ToUnits(p.Lat);
        r.Lon = ToUnits(p.Lon);
        const double u = random.Unit();
        r.Elevation = static_cast<int16_t>(u * u * 5000.0);
        r.Range = static_cast<uint16_t>(random.Between(15, 75) * 10);  // whole nautical miles
        // 190.0 to 535.0 kHz in half-kHz steps; the field holds kHz x 1,000,000.
        r.Freq = (190000 + 500 * static_cast<int32_t>(random.Below(691))) * 1000;
        r.SetIdent(ident);
        r.SetName(Upper(MakeName(random)));
        r.Region = EncodeRegionText(region->Code);
        r.MagVar = SceneryMagVar16(MagVarAt(p));
        ndbs.push_back(r);
    }
    std::sort(ndbs.begin(), ndbs.end(),
              [](const _tag_ndb_rec& x, const _tag_ndb_rec& y) { return CompareNdb(&x, &y) < 0; });
    for (const _tag_ndb_rec& r : ndbs)
        navaids.AddNdb(r);
}

// ---- GPS waypoints and airways ----------------------------------------------------------

struct TGenWaypoint {
    std::unique_ptr<TGpsNodeObject> Node;
    TPoint Pos;
    uint32_t PackedIdent;
    bool High;  // on the high-level network too: jet routes join only these
};

// Five letters, mostly pronounceable (consonant-vowel-consonant-vowel-
// consonant, "BOKIR"), unique over the whole world so that a neighbour's
// ident and region always name exactly one waypoint.
std::string MakeWaypointIdent(TKeySet& used, TGenRandom& random)
{
    static const char consonants[] = "BCDFGHJKLMNPRSTVWXZ";
    static const char vowels[] = "AEIOU";
    for (int attempt = 0; attempt < kMaxIdentTries; ++attempt) {
        std::string ident;
        if (attempt < 4) {
            for (int i = 0; i < 5; ++i)
                ident += i % 2 == 0 ? consonants[random.Below(sizeof consonants - 1)] : vowels[random.Below(5)];
        } else {
            for (int i = 0; i < 5; ++i)
                ident += Letter(random);
        }
        if (used.Insert(ident))
            return ident;
    }
    OutOfIdents("waypoint");
}

std::vector<TGenWaypoint> MakeWaypoints(int32_t count, const TRegionPicker& regions, TGenRandom& random)
{
    std::vector<TGenWaypoint> points;
    points.reserve(static_cast<size_t>(count));
    TKeySet used(5, false);
    for (int32_t i = 0; i < count; ++i) {
        const std::string ident = MakeWaypointIdent(used, random);
        const TGenRegion& region = regions.Pick(random);
        const TPoint p = PointIn(region, random);
        TGenWaypoint w;
        w.Node = std::make_unique<TGpsNodeObject>();
        TGpsNodeObject& n = *w.Node;
        n.Kind = kcGps;
        // High byte the scenery's waypoint type: mostly named (1), some
        // unnamed (2), which the map hides unless told to show every one.
        n.TypeWord = static_cast<uint16_t>((random.Chance(88) ? 1 : GpsTypeHidden) << 8);
        n.Lat = ToUnits(p.Lat);
        n.Lon = ToUnits(p.Lon);
        n.SetIdent(ident);
        n.Region = EncodeRegionText(region.Code);
        // The stored position, so the airway geometry sees what the file holds.
        w.Pos = {FromUnits(n.Lat), FromUnits(n.Lon)};
        w.PackedIdent = EncodeIdent(ident);
        w.High = random.Chance(25);
        points.push_back(std::move(w));
    }
    // In the collection's order (its key text, compared byte by byte), so
    // that every add lands at the end. The keys are built once here rather
    // than twice per comparison.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const TGpsNode& n = *points[i].Node;
        keys.emplace_back(NavaidKey(n.Ident, sizeof n.Ident, n.Region), i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<TGenWaypoint> sorted;
    sorted.reserve(points.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(points[k.second]));
    return sorted;
}

// Waypoints by quarter-degree cell (row from the south pole, column from 180
// west), in compressed rows: the waypoints of cell c are Items[Start[c]] up
// to Items[Start[c + 1]]. Each entry carries its position, so a search reads
// one cell's waypoints from contiguous memory. A grid holds every waypoint,
// or only those on the high-level network.
class TWaypointGrid {
public:
    static constexpr int PerDegree = 4;
    static constexpr double CellSize = 1.0 / PerDegree;  // degrees
    static constexpr int Rows = 180 * PerDegree;
    static constexpr int Columns = 360 * PerDegree;

    struct TEntry {
        TPoint Pos;
        int32_t Index;  // into the waypoint list
    };

    TWaypointGrid(const std::vector<TGenWaypoint>& points, bool highOnly)
    {
        std::vector<int32_t> cellOf(points.size(), -1);
        Start.assign(Rows * Columns + 1, 0);
        for (size_t i = 0; i < points.size(); ++i) {
            if (highOnly && !points[i].High)
                continue;
            cellOf[i] = Cell(Row(points[i].Pos.Lat), Column(points[i].Pos.Lon));
            ++Start[static_cast<size_t>(cellOf[i]) + 1];
            Members.push_back(static_cast<int32_t>(i));
        }
        for (size_t c = 1; c < Start.size(); ++c)
            Start[c] += Start[c - 1];
        Items.resize(Members.size());
        std::vector<int32_t> fill(Start.begin(), Start.end() - 1);
        for (const int32_t i : Members) {
            const size_t cell = static_cast<size_t>(cellOf[static_cast<size_t>(i)]);
            Items[static_cast<size_t>(fill[cell]++)] = {points[static_cast<size_t>(i)].Pos, i};
        }
    }

    // The waypoints in the grid, by index into the waypoint list, ascending.
    const std::vector<int32_t>& All() const { return Members; }

    static int Row(double lat)
    {
        return std::clamp(static_cast<int>(std::floor((lat + 90.0) * PerDegree)), 0, Rows - 1);
    }
    static int Column(double lon)
    {
        return std::clamp(static_cast<int>(std::floor((lon + 180.0) * PerDegree)), 0, Columns - 1);
    }
    static int Cell(int row, int column) { return row * Columns + column; }

    // Calls visit with the entry of every waypoint in the cells within Rings
    // rows of the point's cell and as many columns as cover the same ground
    // distance.
    template <typename F>
    void ForNear(TPoint p, int rings, F&& visit) const
    {
        const int row = Row(p.Lat);
        const int column = Column(p.Lon);
        const int columns = std::min(Columns / 2, static_cast<int>(std::ceil(rings / LonScale(p.Lat))));
        for (int r = std::max(0, row - rings); r <= std::min(Rows - 1, row + rings); ++r) {
            for (int dc = -columns; dc <= columns; ++dc) {
                const int c = ((column + dc) % Columns + Columns) % Columns;
                const int cell = Cell(r, c);
                for (int32_t k = Start[static_cast<size_t>(cell)]; k < Start[static_cast<size_t>(cell) + 1]; ++k)
                    visit(Items[static_cast<size_t>(k)]);
            }
        }
    }

private:
    std::vector<int32_t> Start;
    std::vector<TEntry> Items;
    std::vector<int32_t> Members;
};

// East-west difference in degrees, the short way round (both in [-180, 180)).
double LonDelta(double from, double to)
{
    const double d = to - from;
    return d >= 180.0 ? d - 360.0 : d < -180.0 ? d + 360.0 : d;
}

// At most this many airways pass one waypoint.
constexpr int32_t kMaxSegmentsPerWaypoint = 8;

struct TAirwayKind {
    const char* Prefix;
    bool Jet;
};
const TAirwayKind AirwayKinds[] = {
    {"J", true}, {"Q", true}, {"UL", true}, {"UM", true}, {"UN", true}, {"L", true}, {"M", true},
    {"V", false}, {"T", false}, {"A", false}, {"B", false}, {"G", false}, {"R", false}, {"W", false},
};

// Airways as chains of neighbouring waypoints (jet routes over the
// high-level ones only): each starts at a random waypoint in a random
// direction and goes on to the nearest waypoint roughly ahead (within about
// 40 degrees), turning gently, for 3 to 20 legs. Every waypoint of a chain
// gets one segment naming the waypoints before and after it; LinkRoutes
// fills in their positions.
void MakeAirways(std::vector<TGenWaypoint>& points, TGenRandom& random, TGenNavDbReport& report)
{
    if (points.size() < 2)
        return;
    const TWaypointGrid lowGrid(points, false);
    const TWaypointGrid highGrid(points, true);
    const int32_t airways = static_cast<int32_t>(points.size() / 10) + 1;
    int32_t numbers[std::size(AirwayKinds)] = {};
    std::vector<int32_t> path;
    // Per waypoint, in small arrays of their own that stay in the cache while
    // the search reads them for every candidate: the airways through it so
    // far, and the latest of them.
    std::vector<uint8_t> segments(points.size(), 0);
    std::vector<int32_t> lastAirway(points.size(), -1);
    for (int32_t a = 0; a < airways; ++a) {
        const size_t kindIndex = random.Below(std::size(AirwayKinds));
        const TAirwayKind& kind = AirwayKinds[kindIndex];
        const std::string name = kind.Prefix + std::to_string(++numbers[kindIndex]);
        const int32_t legs = random.Between(3, 20);
        const double bearing = random.Below(360);
        double dirEast = SinDeg(bearing);
        double dirNorth = CosDeg(bearing);
        // Leg lengths in degrees of latitude (60 NM each): jet routes 30 to
        // 180 NM, low airways 9 to 120 NM.
        const double minLeg = kind.Jet ? 0.5 : 0.15;
        // Ring r of the search reaches legs of r cells.
        const int firstRing = kind.Jet ? 3 : 1;
        const int maxRings = kind.Jet ? 12 : 8;
        const TWaypointGrid& grid = kind.Jet ? highGrid : lowGrid;
        if (grid.All().size() < 2)
            continue;
        const int32_t start = grid.All()[random.Below(static_cast<uint32_t>(grid.All().size()))];
        if (segments[static_cast<size_t>(start)] >= kMaxSegmentsPerWaypoint)
            continue;
        path.assign(1, start);
        lastAirway[static_cast<size_t>(start)] = a;
        std::vector<uint16_t> altitudes;  // per leg, hundreds of feet
        for (int32_t leg = 0; leg < legs; ++leg) {
            const TGenWaypoint& cur = points[static_cast<size_t>(path.back())];
            const double scale = LonScale(cur.Pos.Lat);
            int32_t best = -1;
            double bestScore = 0;
            double bestEast = 0;
            double bestNorth = 0;
            double bestLength = 0;
            // Widen the search ring by ring until something lies ahead, so
            // legs stay short where waypoints are dense.
            for (int rings = firstRing; rings <= maxRings && best < 0; ++rings) {
                const double maxLeg = rings * TWaypointGrid::CellSize;
                grid.ForNear(cur.Pos, rings, [&](const TWaypointGrid::TEntry& e) {
                    const int32_t j = e.Index;
                    const double north = e.Pos.Lat - cur.Pos.Lat;
                    const double east = LonDelta(cur.Pos.Lon, e.Pos.Lon) * scale;
                    const double length2 = north * north + east * east;
                    if (length2 < minLeg * minLeg || length2 > maxLeg * maxLeg)
                        return;
                    const double length = std::sqrt(length2);
                    const double ahead = (east * dirEast + north * dirNorth) / length;
                    if (ahead < 0.75)
                        return;
                    const int used = segments[static_cast<size_t>(j)];
                    if (used >= kMaxSegmentsPerWaypoint || lastAirway[static_cast<size_t>(j)] == a)
                        return;
                    // Short and straight ahead is best; a waypoint that
                    // airways already pass counts a little further away, so
                    // that they do not all funnel through the same few.
                    const double score = length * (2.0 - ahead) * (1.0 + 0.25 * used);
                    if (best < 0 || score < bestScore || (score == bestScore && j < best)) {
                        best = j;
                        bestScore = score;
                        bestEast = east;
                        bestNorth = north;
                        bestLength = length;
                    }
                });
            }
            if (best < 0)
                break;
            dirEast = 0.6 * dirEast + 0.4 * bestEast / bestLength;
            dirNorth = 0.6 * dirNorth + 0.4 * bestNorth / bestLength;
            const double norm = std::sqrt(dirEast * dirEast + dirNorth * dirNorth);
            dirEast /= norm;
            dirNorth /= norm;
            path.push_back(best);
            lastAirway[static_cast<size_t>(best)] = a;
            altitudes.push_back(static_cast<uint16_t>(kind.Jet ? 180 : random.Between(2, 10) * 10));
        }
        if (path.size() < 2)
            continue;
        ++report.Airways;
        for (size_t k = 0; k < path.size(); ++k) {
            TGenWaypoint& w = points[static_cast<size_t>(path[k])];
            _tag_rte_rec_v4 s{};
            s.Kind = kind.Jet ? kcJetRoute : kcVictorAirway;
            s.SetName(name);
            if (k > 0) {
                const TGenWaypoint& prev = points[static_cast<size_t>(path[k - 1])];
                s.PrevIdent = prev.PackedIdent;
                s.PrevRegion = prev.Node->Region;
                s.PrevAltitude = altitudes[k - 1];
            }
            if (k + 1 < path.size()) {
                const TGenWaypoint& next = points[static_cast<size_t>(path[k + 1])];
                s.NextIdent = next.PackedIdent;
                s.NextRegion = next.Node->Region;
                s.NextAltitude = altitudes[k];
            }
            w.Node->Segments.Add(s);
            ++segments[static_cast<size_t>(path[k])];
            ++report.Segments;
        }
    }
    for (TGenWaypoint& w : points)
        w.Node->RouteCount = static_cast<uint16_t>(w.Node->Segments.Count());
}

// ---- Control centres ------------------------------------------------------------------

struct TCentreKind {
    uint16_t Boundary;       // boundary kind code
    const char* Tag;         // end of the short name
    const char* Label;       // end of the long name
    int32_t MinRadius;       // NM
    int32_t MaxRadius;
    int32_t LowerFeet;
    int32_t UpperFeet;
};
const TCentreKind CentreKinds[] = {
    {1, "", "Center", 120, 350, 0, 60000},
    {3, "B", "Class B", 25, 35, 0, 10000},
    {4, "C", "Class C", 10, 20, 0, 4000},
    {5, "D", "Class D", 4, 6, 0, 2500},
    {9, "TWR", "Tower", 5, 8, 0, 3000},
    {13, "APP", "Approach", 30, 60, 0, 18000},
    {14, "MOA", "MOA", 15, 40, 5000, 18000},
    {15, "R", "Restricted Area", 3, 20, 0, 12000},
    {19, "D", "Danger Area", 2, 15, 0, 8000},
    {22, "RAD", "Radar", 40, 80, 0, 25000},
};

// Altitude limits are kept as the scenery gives them, in metres x 1000.
int32_t FeetToStoredAltitude(int32_t feet) { return static_cast<int32_t>(std::llround(feet * kMetresPerFoot)) * 1000; }

void MakeCentres(int32_t count, const TRegionPicker& regions, TGenRandom& random, TNavaids& navaids)
{
    for (int32_t i = 0; i < count; ++i) {
        const TGenRegion& region = regions.Pick(random);
        const TPoint centre = PointIn(region, random);
        const TCentreKind& kind =
            random.Chance(55) ? CentreKinds[0] : CentreKinds[1 + random.Below(std::size(CentreKinds) - 1)];
        auto c = std::make_unique<TControlCenterObject>();
        c->Kind = kcControlCenter;
        c->Size = sizeof(TControlCenterInfo);
        c->Freq = static_cast<uint32_t>(ComFrequency(random));
        c->BoundaryKind = kind.Boundary;
        std::string shortName = region.Code;
        shortName += Letter(random);
        shortName += Letter(random);
        shortName += kind.Tag;
        if (kind.Boundary == 15 || kind.Boundary == 19)
            shortName += std::to_string(random.Between(1, 99));
        c->SetName(shortName);
        c->SetLongName(MakeName(random) + " " + kind.Label);
        c->LowerAltitude = FeetToStoredAltitude(kind.LowerFeet);
        c->UpperAltitude = FeetToStoredAltitude(kind.UpperFeet);
        // An irregular ring: evenly spread bearings with some jitter, the
        // radius varying by a fifth either way. The closing point is left
        // out, as the file keeps it.
        const int32_t points = kind.Boundary == 1 ? random.Between(16, 40) : random.Between(8, 24);
        const double radius = random.Between(kind.MinRadius, kind.MaxRadius) * kMetresPerNm;
        const double step = 360.0 / points;
        const double start = random.Below(360);
        for (int32_t k = 0; k < points; ++k) {
            const double jitter = (random.Unit() - 0.5) * 0.6 * step;
            const double scale = 0.8 + 0.4 * random.Unit();
            const TPoint p = Offset(centre, start + k * step + jitter, radius * scale);
            c->Points.Add(_TagPointEntry{ToUnits(p.Lat), ToUnits(p.Lon)});
        }
        c->PointCount = static_cast<uint16_t>(c->Points.Count());
        navaids.AddCenter(std::move(c));
    }
}

// ---- Options ---------------------------------------------------------------------------

struct TCountOption {
    const char* Name;
    int32_t TGenNavDbOptions::*Field;
    int32_t Max;
};
const TCountOption CountOptions[] = {
    {"--airports", &TGenNavDbOptions::Airports, GenMaxAirports},
    {"--vor", &TGenNavDbOptions::Vors, GenMaxVors},
    {"--ndb", &TGenNavDbOptions::Ndbs, GenMaxNdbs},
    {"--ils", &TGenNavDbOptions::Ils, GenMaxIls},
    {"--waypoints", &TGenNavDbOptions::Waypoints, GenMaxWaypoints},
    {"--centres", &TGenNavDbOptions::Centres, GenMaxCentres},
};

std::string RangeMessage(const TCountOption& o)
{
    return std::string(o.Name) + " needs a whole number from 0 to " + std::to_string(o.Max);
}

template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    const char* last = text.data() + text.size();
    const auto r = std::from_chars(text.data(), last, value);
    return !text.empty() && r.ec == std::errc() && r.ptr == last;
}

} // namespace

std::string CheckGenNavDbOptions(const TGenNavDbOptions& Options)
{
    for (const TCountOption& o : CountOptions) {
        const int32_t v = Options.*o.Field;
        if (v < 0 || v > o.Max)
            return RangeMessage(o);
    }
    return {};
}

bool ParseGenNavDbArgs(int Count, const char* const* Args, TGenNavDbOptions& Options, std::string& Output,
                       std::string& Error)
{
    Options = TGenNavDbOptions{};
    Output.clear();
    Error.clear();
    for (int i = 0; i < Count; ++i) {
        const std::string_view arg = Args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!Output.empty()) {
                Error = "more than one output file: \"" + Output + "\" and \"" + std::string(arg) + "\"";
                return false;
            }
            if (arg.empty()) {
                Error = "the output file name is empty";
                return false;
            }
            Output = arg;
            continue;
        }
        const bool seed = arg == "--seed";
        const auto it = std::find_if(std::begin(CountOptions), std::end(CountOptions),
                                     [&](const TCountOption& o) { return arg == o.Name; });
        if (!seed && it == std::end(CountOptions)) {
            Error = "unknown option \"" + std::string(arg) + "\"";
            return false;
        }
        if (i + 1 >= Count) {
            Error = "missing value after " + std::string(arg);
            return false;
        }
        const std::string_view value = Args[++i];
        if (seed) {
            if (!ParseWhole(value, Options.Seed)) {
                Error = "--seed needs a whole number from 0 to 18446744073709551615, not \"" +
                        std::string(value) + "\"";
                return false;
            }
            continue;
        }
        int32_t n;
        if (!ParseWhole(value, n) || n < 0 || n > it->Max) {
            Error = RangeMessage(*it) + ", not \"" + std::string(value) + "\"";
            return false;
        }
        Options.*it->Field = n;
    }
    if (Output.empty()) {
        Error = "missing output file";
        return false;
    }
    return true;
}

TGenNavDbReport GenerateNavaids(const TGenNavDbOptions& Options, TNavaids& Navaids)
{
    TGenNavDbOptions o = Options;
    for (const TCountOption& c : CountOptions)
        o.*c.Field = std::clamp(o.*c.Field, 0, c.Max);

    TGenNavDbReport report;
    const TRegionPicker regions;

    TGenRandom airportRandom = Stream(o.Seed, stAirports);
    std::vector<TGenAirport> airports = MakeAirports(o.Airports, regions, airportRandom);
    TGenRandom ilsRandom = Stream(o.Seed, stIls);
    MakeIls(o.Ils, airports, regions, ilsRandom, Navaids);
    for (TGenAirport& g : airports)
        Navaids.AddAirport(std::move(g.Object));

    TGenRandom vorRandom = Stream(o.Seed, stVors);
    MakeVors(o.Vors, regions, vorRandom, Navaids);
    TGenRandom ndbRandom = Stream(o.Seed, stNdbs);
    MakeNdbs(o.Ndbs, regions, ndbRandom, Navaids);

    TGenRandom waypointRandom = Stream(o.Seed, stWaypoints);
    std::vector<TGenWaypoint> points = MakeWaypoints(o.Waypoints, regions, waypointRandom);
    TGenRandom airwayRandom = Stream(o.Seed, stAirways);
    MakeAirways(points, airwayRandom, report);
    for (TGenWaypoint& w : points)
        Navaids.AddGpsNode(std::move(w.Node));

    TGenRandom centreRandom = Stream(o.Seed, stCentres);
    MakeCentres(o.Centres, regions, centreRandom, Navaids);

    report.Links = LinkRoutes(Navaids, std::string(), nullptr, nullptr);
    return report;
}

int GenerateNavDatabase(const TGenNavDbOptions& Options, const std::string& Path, TGenNavDbReport* Report)
{
    if (!CheckGenNavDbOptions(Options).empty())
        return ERROR_INVALID_PARAMETER;
    TNavaids navaids;
    const TGenNavDbReport report = GenerateNavaids(Options, navaids);
    if (Report)
        *Report = report;
    return navaids.SaveDatabase(Path, nullptr, nullptr);
}
