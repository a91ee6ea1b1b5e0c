// Airports, their runways, frequencies, parking spots, taxiways and aprons,
// and boundaries that become control centres: each record kind written with
// the BGL writer and read back field for field; the offset hash and its
// prime sizes; malformed records that must be logged and survived.
//
// Positions are chosen so that their packed scenery form is exact:
//   45°N 120°W      -> 243,000,000 / -648,000,000 (x 5,400,000)
//   22.5°N 11.25°E  -> 121,500,000 / 60,750,000
//   33.75°S 150°E   -> -182,250,000 / 810,000,000
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbbuilder/bglscanner.h"
#include "dbtestdata.h"
#include "tools/samplescenery/bglwrite.h"

namespace {

constexpr int32_t kLat45 = 243000000, kLon120W = -648000000;
constexpr int32_t kLat22 = 121500000, kLon11 = 60750000;
constexpr int32_t kLat33S = -182250000, kLon150 = 810000000;

constexpr int32_t kAirportFlags = sfAirports | sfTaxi | sfCenters;

class BglAirportTest : public TOwnDataFolder {
protected:
    void Scan(const std::vector<uint8_t>& bytes, int32_t flags = kAirportFlags)
    {
        const std::string path = Out("scenery.bgl");
        ASSERT_TRUE(SaveBytes(path, bytes));
        scanner_.Flags = flags;
        scanner_.LogSink = [this](TBglLogLevel level, const std::string& text) {
            if (level == TBglLogLevel::Error)
                errors_ += text + "|";
            log_.push_back(text);
        };
        scanner_.AnalyzeBgl(path);
    }
    std::vector<uint8_t> OneAirport(const TBglAirport& a)
    {
        TBglFileWriter w;
        w.AddSection(bwAirportSection).AddSubsection().Add(AirportRecord(a));
        return w.Build();
    }
    TNavaids& N() { return *scanner_.Navaids; }

    // Log lines (of any level) that contain the text.
    int LogLines(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log_)
            n += line.find(text) != std::string::npos;
        return n;
    }

    TBglScanner scanner_;
    std::string errors_;
    std::vector<std::string> log_;
};

// KSEA: one of every sub-record. The values and what they must become.
TBglAirport SeaTac()
{
    TBglAirport a;
    a.Lat = BglLat(45);
    a.Lon = BglLon(-120);
    a.ElevationMm = 30480;  // 99.9988 ft -> 99
    a.MagVar = -10;         // -1820.44 -> -1820 -> 63716
    a.Icao = "KSEA";
    a.Name = "SEATTLE TACOMA INTL";

    TBglRunway r;
    r.Surface = 254;  // unknown -> 24
    r.Number = 37;    // -> 36
    r.Designator = 1;
    r.PrimaryIls = BglIdent("ISEA");
    r.SecondaryIls = BglIdent("IBEJ");
    r.Lat = BglLat(22.5);
    r.Lon = BglLon(11.25);
    r.ElevationMm = 1999;  // 6.558 ft -> 6
    r.LengthM = 3000;      // 9842.4 ft -> 9842
    r.WidthM = 45;         // 147.636 ft -> 147
    r.Heading = 90;        // 16384
    a.Runways.push_back(r);
    r.Surface = 4;
    r.Number = 40;  // -> 4
    r.Designator = 0;
    r.PrimaryIls = 0;
    r.SecondaryIls = 0;
    r.Heading = 180;  // 32768
    a.Runways.push_back(r);

    a.Frequencies.push_back({6, 119900000, "SEATTLE TOWER"});
    a.Frequencies.push_back({15, 128000000, ""});

    TBglParkings plain;
    TBglParking p;
    p.Name = 10;                        // GATE
    p.TypeAndNumber = 9 | 12 << 4;      // gate medium, number 12
    p.RadiusM = 20.5f;                  // 2624
    p.Heading = 90;                     // 1,073,741,824
    p.Lat = BglLat(22.5);
    p.Lon = BglLon(11.25);
    plain.Spots.push_back(p);
    a.Parkings.push_back(plain);

    TBglParkings extended;  // 16 more bytes an entry, airline codes after it
    extended.Extended = true;
    p.Name = 1;
    p.TypeAndNumber = 2 | 7 << 4;
    p.RadiusM = 10;    // 1280
    p.Heading = 270;   // 3,221,225,472
    p.Lat = BglLat(-33.75);
    p.Lon = BglLon(150);
    p.Airlines = {"ABC", "DEFG"};
    extended.Spots.push_back(p);
    p.Name = 2;
    p.TypeAndNumber = 3 | 8 << 4;
    p.RadiusM = -1;   // -128
    p.Heading = 360;  // a full turn: 0
    p.Airlines.clear();
    extended.Spots.push_back(p);
    a.Parkings.push_back(extended);

    a.TaxiPoints = {{1, 0, 0, BglLon(-120), BglLat(45)},
                    {1, 0, 0, BglLon(11.25), BglLat(22.5)},
                    {2, 3, 7, BglLon(150), BglLat(-33.75)}};
    a.TaxiPaths = {{0, 1, 1, {0, 0, 0}, 20.0f, 0, 0},          // width 2000 cm
                   {1, 0x1005, 0x21, {1, 2, 3}, 15.5f, 9, 9},  // type 1 in the low bits, end 5, 1550 cm
                   {0, 2, 2, {0, 0, 0}, 45.0f, 0, 0}};         // a runway path: not kept
    a.Aprons.push_back({{BglLon(-120), BglLat(45)}, {BglLon(11.25), BglLat(22.5)}, {BglLon(150), BglLat(-33.75)}});
    return a;
}

TEST_F(BglAirportTest, AirportWithEverySubRecordFieldForField)
{
    Scan(OneAirport(SeaTac()));
    ASSERT_TRUE(errors_.empty()) << errors_;

    ASSERT_EQ(N().Airports.Count(), 1);
    const TBuilderAirport& a = *N().Airports[0];
    EXPECT_EQ(a.Kind, kcAirport);
    EXPECT_EQ(a.Size, 60);
    EXPECT_EQ(a.Lat, kLat45);
    EXPECT_EQ(a.Lon, kLon120W);
    EXPECT_EQ(a.Elevation, 99);
    EXPECT_EQ(a.MagVar, 63716);
    EXPECT_EQ(a.GetIdent(), "KSEA");
    EXPECT_EQ(a.GetName(), "SEATTLE TACOMA INTL");
    EXPECT_EQ(a.Reserved, 0);

    struct RunwayCase {
        const char* name;
        uint16_t surface, heading, designator, number;
        uint32_t primary, secondary;
    };
    const RunwayCase runways[] = {
        {"surface 254 stored as 24, number 37 as 36", 24, 16384, 1, 36, BglIdent("ISEA"), BglIdent("IBEJ")},
        {"number 40 stored as 4", 4, 32768, 0, 4, 0, 0},
    };
    ASSERT_EQ(a.Runways.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const RunwayCase& c = runways[i];
        SCOPED_TRACE(c.name);
        const _tag_rwy_rec& r = a.Runways[i];
        EXPECT_EQ(r.Kind, kcRunway);
        EXPECT_EQ(r.Size, 36);
        EXPECT_EQ(r.Lat, kLat22);
        EXPECT_EQ(r.Lon, kLon11);
        EXPECT_EQ(r.Elevation, 6);
        EXPECT_EQ(r.Surface, c.surface);
        EXPECT_EQ(r.Length, 9842);
        EXPECT_EQ(r.Width, 147);
        EXPECT_EQ(r.Heading, c.heading);
        EXPECT_EQ(r.Designator, c.designator);
        EXPECT_EQ(r.Number, c.number);
        EXPECT_EQ(r.MagVar, 63716);
        EXPECT_EQ(r.PrimaryEndValue, c.primary);
        EXPECT_EQ(r.SecondaryEndValue, c.secondary);
    }

    // Frequency codes are copied as the scenery has them.
    ASSERT_EQ(a.Frequencies.Count(), 2);
    EXPECT_EQ(a.Frequencies[0].Type, 6);
    EXPECT_EQ(a.Frequencies[0].Freq, 119900000);
    EXPECT_EQ(a.Frequencies[1].Type, 15);
    EXPECT_EQ(a.Frequencies[1].Freq, 128000000);

    struct ParkingCase {
        const char* name;
        uint16_t typeAndNumber, nameWord;
        int16_t radius;
        uint32_t heading;
        int32_t lat, lon;
    };
    const ParkingCase parkings[] = {
        {"gate: radius 20.5 m, heading 90", 9 | 12 << 4, 10, 2624, 1073741824u, kLat22, kLon11},
        {"long entry with airline codes", 2 | 7 << 4, 1, 1280, 3221225472u, kLat33S, kLon150},
        {"entry after the airline codes, a full turn", 3 | 8 << 4, 2, -128, 0, kLat33S, kLon150},
    };
    ASSERT_EQ(a.Parkings.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const ParkingCase& c = parkings[i];
        SCOPED_TRACE(c.name);
        const _tag_parking_rec41& p = a.Parkings[i];
        EXPECT_EQ(p.Marker, -1);
        EXPECT_EQ(p.TypeAndNumber, c.typeAndNumber);
        EXPECT_EQ(p.NameWord, c.nameWord);
        EXPECT_EQ(p.Radius, c.radius);
        EXPECT_EQ(p.Heading, c.heading);
        EXPECT_EQ(p.Lat, c.lat);
        EXPECT_EQ(p.Lon, c.lon);
    }

    ASSERT_EQ(N().Aprons.Count(), 1);
    const TApronObject& apron = *N().Aprons[0];
    EXPECT_EQ(apron.Kind, kcApron);
    EXPECT_EQ(apron.Size, 12);
    EXPECT_EQ(apron.GetIdent(), "KSEA");
    EXPECT_EQ(apron.PointCount, 3);
    ASSERT_EQ(apron.Points.Count(), 3);
    EXPECT_EQ(apron.Points[0].Lat, kLat45);
    EXPECT_EQ(apron.Points[0].Lon, kLon120W);
    EXPECT_EQ(apron.Points[2].Lat, kLat33S);
    EXPECT_EQ(apron.Points[2].Lon, kLon150);

    ASSERT_EQ(N().TaxiInfos.Count(), 1);
    const TTaxiInfoObject& t = *N().TaxiInfos[0];
    EXPECT_EQ(t.Kind, kcTaxiway);
    EXPECT_EQ(t.Size, 16);
    EXPECT_EQ(t.GetIdent(), "KSEA");
    EXPECT_EQ(t.PointCount, 3);
    EXPECT_EQ(t.PathCount, 2);
    EXPECT_EQ(t.Reserved, 0);
    ASSERT_EQ(t.Points.Count(), 3);
    EXPECT_EQ(t.Points[0].Lat, kLat45);
    EXPECT_EQ(t.Points[0].Lon, kLon120W);
    EXPECT_EQ(t.Points[1].Lat, kLat22);
    EXPECT_EQ(t.Points[2].Lon, kLon150);
    ASSERT_EQ(t.Paths.Count(), 2);
    EXPECT_EQ(t.Paths[0].StartPoint, 0);
    EXPECT_EQ(t.Paths[0].EndPoint, 1);
    EXPECT_EQ(t.Paths[0].Width, 2000);
    EXPECT_EQ(t.Paths[1].StartPoint, 1);
    EXPECT_EQ(t.Paths[1].EndPoint, 5);  // 0x1005 keeps its low 12 bits
    EXPECT_EQ(t.Paths[1].Width, 1550);
}

TEST_F(BglAirportTest, LongFormDeleteRecordAndLongNames)
{
    // Kind 0x3C: the name sub-record begins at +56, after a delete
    // sub-record here; a name of 50 characters is cut to the 30 of the field
    // and the airports after it are read as usual.
    TBglAirport a;
    a.LongForm = true;
    a.DeleteSize = 20;
    a.Lat = BglLat(22.5);
    a.Lon = BglLon(11.25);
    a.ElevationMm = -1999;  // -6.558 ft -> -6
    a.Icao = "CYVR";
    a.Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn";
    a.Runways.push_back({});
    a.Frequencies.push_back({1, 124600000, "ATIS"});

    TBglAirport b;
    b.Icao = "KPDX";
    b.Name = "PORTLAND";

    TBglFileWriter w;
    w.AddSection(bwAirportSection).AddSubsection().Add(AirportRecord(a)).Add(AirportRecord(b));
    Scan(w.Build());
    ASSERT_TRUE(errors_.empty()) << errors_;

    ASSERT_EQ(N().Airports.Count(), 2);
    const TBuilderAirport& cyvr = *N().Airports[0];
    EXPECT_EQ(cyvr.GetIdent(), "CYVR");
    EXPECT_EQ(cyvr.Lat, kLat22);
    EXPECT_EQ(cyvr.Elevation, -6);
    EXPECT_EQ(std::string(cyvr.Name, 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(cyvr.Runways.Count(), 1);
    ASSERT_EQ(cyvr.Frequencies.Count(), 1);
    EXPECT_EQ(cyvr.Frequencies[0].Freq, 124600000);
    EXPECT_EQ(N().Airports[1]->GetName(), "PORTLAND");
}

// An airport record of a kind the reader does not take, 100 bytes long.
// Its head is longer than that of kind 0x03: where that one has its name
// sub-record (+52), this one holds a word that would read as a name of
// 65,535 bytes, far past the record.
TBglBytes NewerAirportRecord(uint16_t kind)
{
    TBglBytes b;
    b.U16(kind).U32(100).Zeros(46).U16(0x19).U32(0xFFFF).Zeros(42);
    return b;
}

TEST_F(BglAirportTest, AirportRecordsOfOtherKindsAreSkippedWhole)
{
    TBglAirport sea, pdx, bfi;
    sea.Icao = "KSEA";
    pdx.Icao = "KPDX";
    pdx.LongForm = true;
    bfi.Icao = "KBFI";
    TBglFileWriter w;
    w.AddSection(bwAirportSection)
        .AddSubsection()
        .Add(AirportRecord(sea))
        .Add(NewerAirportRecord(0x56))
        .Add(AirportRecord(pdx))
        .Add(NewerAirportRecord(0x56))
        .Add(NewerAirportRecord(0x57))
        .Add(AirportRecord(bfi));
    Scan(w.Build());
    EXPECT_TRUE(errors_.empty()) << errors_;
    ASSERT_EQ(N().Airports.Count(), 3);
    EXPECT_EQ(N().Airports[0]->GetIdent(), "KBFI");
    EXPECT_EQ(N().Airports[1]->GetIdent(), "KPDX");
    EXPECT_EQ(N().Airports[2]->GetIdent(), "KSEA");
    // Each kind once, however many records of it there are.
    EXPECT_EQ(LogLines("Airport record of kind 0x0056"), 1);
    EXPECT_EQ(LogLines("Airport record of kind 0x0057"), 1);

    // A record of another kind still has to fit its block.
    TBglBytes cut = NewerAirportRecord(0x56);
    cut.PatchU32(2, 1000);
    TBglFileWriter bad;
    bad.AddSection(bwAirportSection).AddSubsection().Add(AirportRecord(sea)).Add(cut);
    scanner_.Navaids = std::make_unique<TNavaids>();
    errors_.clear();
    Scan(bad.Build());
    EXPECT_EQ(N().Airports.Count(), 1);
    EXPECT_NE(errors_.find("runs past"), std::string::npos) << errors_;
}

TEST_F(BglAirportTest, TaxiFlagAndTaxiDataPerAirport)
{
    // KSEA has taxiways and an apron; KBFI, read after it, has none and must
    // not inherit KSEA's buffered taxi data.
    TBglAirport bfi;
    bfi.Icao = "KBFI";
    bfi.Name = "BOEING FIELD";
    TBglFileWriter w;
    w.AddSection(bwAirportSection).AddSubsection().Add(AirportRecord(SeaTac())).Add(AirportRecord(bfi));
    const std::vector<uint8_t> file = w.Build();

    struct Case {
        const char* name;
        int32_t flags;
        int aprons, taxiways, parkings;
    };
    const Case cases[] = {
        {"taxi flag set", sfAirports | sfTaxi, 1, 1, 3},
        {"taxi flag clear: parkings still read", sfAirports, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanner_.Navaids = std::make_unique<TNavaids>();
        Scan(file, c.flags);
        EXPECT_TRUE(errors_.empty()) << errors_;
        ASSERT_EQ(N().Airports.Count(), 2);
        EXPECT_EQ(N().Aprons.Count(), c.aprons);
        ASSERT_EQ(N().TaxiInfos.Count(), c.taxiways);
        if (c.taxiways > 0) {
            EXPECT_EQ(N().TaxiInfos[0]->GetIdent(), "KSEA");
        }
        EXPECT_EQ(N().Airports[1]->GetIdent(), "KSEA");  // sorted: KBFI first
        EXPECT_EQ(N().Airports[1]->Parkings.Count(), c.parkings);
    }
}

TEST_F(BglAirportTest, DuplicateAirportIsDroppedWithItsGroundLayout)
{
    TBglAirport first;
    first.Icao = "KSEA";
    first.Name = "FIRST";
    TBglAirport second = SeaTac();
    second.Name = "SECOND";
    TBglFileWriter w;
    w.AddSection(bwAirportSection).AddSubsection().Add(AirportRecord(first)).Add(AirportRecord(second));
    Scan(w.Build());
    ASSERT_EQ(N().Airports.Count(), 1);
    EXPECT_EQ(N().Airports[0]->GetName(), "FIRST");
    EXPECT_EQ(N().Airports[0]->Runways.Count(), 0);
    EXPECT_EQ(N().Aprons.Count(), 0);
    EXPECT_EQ(N().TaxiInfos.Count(), 0);
}

// ---- Boundaries ------------------------------------------------------------------------

TBglBoundary Centre(const char* name, std::vector<uint8_t> pointTypes)
{
    TBglBoundary b;
    b.Type = 1;
    b.Fields[2] = 1234;      // +16: lower
    b.Fields[5] = 18288000;  // +28: upper
    b.Frequency = TBglFrequency{10, 125100000, "SEATTLE CENTER"};
    b.Name = name;
    std::vector<TBglBoundaryPoint> line;
    const double lats[] = {45, 22.5, -33.75};
    const double lons[] = {-120, 11.25, 150};
    for (size_t i = 0; i < pointTypes.size(); ++i)
        line.push_back({pointTypes[i], BglLat(lats[i % 3]), BglLon(lons[i % 3])});
    b.Lines.push_back(line);
    return b;
}

TEST_F(BglAirportTest, BoundariesBecomeControlCentres)
{
    TBglFileWriter w;
    TBglSection& s = w.AddSection(bwBoundarySection);
    TBglSubsection& sub = s.AddSubsection();
    sub.Add(BoundaryRecord(Centre("ZSE", {1, 2, 2, 2})));           // 0: three line points
    TBglBoundary noFreq = Centre("NOFREQ", {1, 2, 2});
    noFreq.Frequency.reset();
    sub.Add(BoundaryRecord(noFreq));                                  // 1: no frequency
    sub.Add(BoundaryRecord(Centre("ARCS", {1, 3, 4, 5, 6})));        // 2: no line points
    TBglBoundary full = Centre("ABCDEFGHIJ", {2});
    full.Frequency->Name = "0123456789012345678901234567890123456789";
    full.Type = 16;
    sub.Add(BoundaryRecord(full));                                    // 3: full name fields
    s.Index = {{0, 0}, {0, 1}, {0, 0}, {0, 2}, {0, 0}, {0, 3}};     // ZSE listed three times
    Scan(w.Build());
    ASSERT_TRUE(errors_.empty()) << errors_;

    ASSERT_EQ(N().Centers.Count(), 2);
    const TControlCenterObject& c = *N().Centers[0];
    EXPECT_EQ(c.Kind, kcControlCenter);
    EXPECT_EQ(c.Size, 64);
    EXPECT_EQ(c.Freq, 125100000u);
    EXPECT_EQ(c.PointCount, 3);
    EXPECT_EQ(c.BoundaryKind, 1);
    EXPECT_EQ(c.GetName(), "ZSE");
    EXPECT_EQ(c.GetLongName(), "SEATTLE CENTER");
    EXPECT_EQ(c.LowerAltitude, 1234);
    EXPECT_EQ(c.UpperAltitude, 18288000);
    ASSERT_EQ(c.Points.Count(), 3);  // the start point (type 1) is not kept
    EXPECT_EQ(c.Points[0].Lat, kLat22);
    EXPECT_EQ(c.Points[0].Lon, kLon11);
    EXPECT_EQ(c.Points[1].Lat, kLat33S);
    EXPECT_EQ(c.Points[2].Lon, kLon120W);

    const TControlCenterObject& f = *N().Centers[1];
    EXPECT_EQ(std::string(f.Name, 8), "ABCDEFGH");  // full: no terminator
    EXPECT_EQ(std::string(f.LongName, 32), "01234567890123456789012345678901");
    EXPECT_EQ(f.BoundaryKind, 16);
    EXPECT_EQ(f.PointCount, 1);
}

// ---- Offset hash -------------------------------------------------------------------------

TEST(BglOffsetHash, NextPrime)
{
    struct Case {
        const char* name;
        uint32_t n, prime;
    };
    const Case cases[] = {
        {"0 stays", 0, 0},
        {"2 stays", 2, 2},
        {"3 is prime", 3, 3},
        {"4 raised to the next odd prime", 4, 5},
        {"largest table prime", 4099, 4099},
        {"above the table: 4101 = 3 x 1367, 4103 = 11 x 373, ...", 4100, 4111},
        {"67 squared is no prime", 4489, 4493},
        {"9973 is prime", 9973, 9973},
        {"just above 4099 squared: returned, raised to odd", 16801802, 16801803},
        {"far above", 20000000, 20000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextPrime(c.n), c.prime);
    }
}

TEST(BglOffsetHash, AddsEachOffsetOnceAndProbesPastCollisions)
{
    TOffsetHash h;
    h.HashCreate(4);  // 5 slots
    ASSERT_EQ(h.SlotCount(), 5u);
    EXPECT_TRUE(h.HashAdd(7));    // slot 2
    EXPECT_TRUE(h.HashAdd(12));   // 12 mod 5 = 2: on to slot 3
    EXPECT_TRUE(h.HashAdd(9));    // slot 4
    EXPECT_TRUE(h.HashAdd(14));   // 14 mod 5 = 4: wraps to slot 0
    EXPECT_FALSE(h.HashAdd(12));
    EXPECT_FALSE(h.HashAdd(14));
    EXPECT_TRUE(h.HashAdd(0));    // 0 marks an empty slot: never found
    EXPECT_TRUE(h.HashAdd(0));
    uint32_t slot;
    EXPECT_TRUE(h.HashFind(14, slot));
    EXPECT_EQ(slot, 0u);
    EXPECT_TRUE(h.HashFind(12, slot));
    EXPECT_EQ(slot, 3u);
    EXPECT_FALSE(h.HashFind(3, slot));  // slot 3, 4, 0 taken: the free slot 1
    EXPECT_EQ(slot, 1u);
    h.HashFree();
    EXPECT_EQ(h.SlotCount(), 0u);
}

// ---- Malformed records ------------------------------------------------------------------

// An airport section of two subsections (A, B, C) and (D), then a VOR
// section, then a boundary section with two centres. Each case damages one
// part; the parts before the damage stay, the file goes on after it.
TEST_F(BglAirportTest, MalformedRecordsAreLoggedAndSurvived)
{
    struct Parts {
        TBglBytes a, b, c, d, vor, zse, zlc;
    };
    auto parts = [] {
        Parts p;
        TBglAirport apt;
        apt.Icao = "KAAA";
        apt.Name = "A";
        p.a = AirportRecord(apt);
        TBglAirport full = SeaTac();  // sub-records from +52 + 6 + 19 (name "SEATTLE TACOMA INTL")
        full.Icao = "KBBB";
        p.b = AirportRecord(full);
        apt.Icao = "KCCC";
        p.c = AirportRecord(apt);
        apt.Icao = "KDDD";
        p.d = AirportRecord(apt);
        TBglVor v;
        v.Ident = "VOR";
        p.vor = VorRecord(v);
        p.zse = BoundaryRecord(Centre("ZSE", {1, 2, 2}));
        p.zlc = BoundaryRecord(Centre("ZLC", {1, 2, 2}));
        return p;
    };
    auto build = [](const Parts& p, TBglLayout* layout) {
        TBglFileWriter w;
        TBglSection& airports = w.AddSection(bwAirportSection);
        airports.AddSubsection().Add(p.a).Add(p.b).Add(p.c);
        airports.AddSubsection().Add(p.d);
        w.AddSection(bwVorSection).AddSubsection().Add(p.vor);
        TBglSection& centres = w.AddSection(bwBoundarySection);
        centres.AddSubsection().Add(p.zse).Add(p.zlc);
        centres.IndexAll();
        return w.Build(layout);
    };
    // Offsets inside KBBB: name at 52 (size 25), runways at 77 and 121
    // (44 bytes each), frequencies at 165 (25 bytes) and 190 (12), parking
    // at 202 (8 + 20) and 230 (8 + 44 + 36), taxi points at 318 (8 + 3 x 12),
    // paths at 362 (8 + 3 x 20), apron at 430 (9 + 3 x 8).
    constexpr size_t kName = 52, kRunway = 77, kParking2 = 230, kPaths = 362, kApron = 430;
    using TPartsEdit = void (*)(Parts&);
    using TImageEdit = void (*)(std::vector<uint8_t>&, const TBglLayout&);
    struct Case {
        const char* name;
        TPartsEdit parts;
        TImageEdit image;
        int airports, vors, centres;
        const char* error;  // nullptr: no error line
    };
    const Case cases[] = {
        {"clean file", nullptr, nullptr, 4, 1, 2, nullptr},
        {"airport of size 0", [](Parts& p) { p.b.PatchU32(2, 0); }, nullptr, 1, 1, 2, "has size 0"},
        {"airport past its block", [](Parts& p) { p.c.PatchU32(2, 1000); }, nullptr, 2, 1, 2, "runs past"},
        {"airport shorter than its head", [](Parts& p) { p.b.PatchU32(2, 40); }, nullptr, 1, 1, 2,
         "less than the 58 bytes"},
        {"name past its airport", [](Parts& p) { p.b.PatchU32(kName + 2, 5000); }, nullptr, 1, 1, 2,
         "airport name sub-record"},
        {"name shorter than its head", [](Parts& p) { p.b.PatchU32(kName + 2, 3); }, nullptr, 1, 1, 2,
         "airport name sub-record"},
        {"sub-record of size 0", [](Parts& p) { p.b.PatchU32(kRunway + 2, 0); }, nullptr, 1, 1, 2,
         "airport sub-record at offset"},
        {"runway too short for its fields", [](Parts& p) { p.b.PatchU32(kRunway + 2, 40); }, nullptr, 1, 1, 2,
         "less than the 44 bytes"},
        {"parking airline codes past the sub-record", [](Parts& p) { p.b.Data.at(kParking2 + 8 + 3) = 200; },
         nullptr, 1, 1, 2, "Parking sub-record of KBBB"},
        {"taxiway path count past the sub-record", [](Parts& p) { p.b.PatchU16(kPaths + 6, 4); }, nullptr, 1, 1, 2,
         "Taxiway path sub-record of KBBB"},
        {"apron point count past the sub-record", [](Parts& p) { p.b.PatchU16(kApron + 7, 9); }, nullptr, 1, 1, 2,
         "Apron sub-record of KBBB"},
        {"boundary line count past its sub-record",
         [](Parts& p) { p.zlc.PatchU16(p.zlc.Size() - 3 * 10 - 2, 50); }, nullptr, 4, 1, 1,
         "Boundary line sub-record"},
        {"boundary record past the file", [](Parts& p) { p.zse.PatchU32(2, 0x7FFFFFFF); }, nullptr, 4, 1, 0,
         "boundary record at offset"},
        {"boundary index entry outside the file", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout& l) {
             for (int i = 0; i < 4; ++i)
                 f.at(l[2].IndexOffset + i) = 0xFF;
         },
         4, 1, 0, "An exception has been caught"},
        {"boundary block smaller than its table", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout& l) { f.at(l[2].EntryOffset + 16) = 8; }, 4, 1, 0,
         "does not fit its block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parts p = parts();
        if (c.parts)
            c.parts(p);
        TBglLayout layout;
        std::vector<uint8_t> file = build(p, &layout);
        if (c.image)
            c.image(file, layout);
        scanner_.Navaids = std::make_unique<TNavaids>();
        errors_.clear();
        Scan(file, kAirportFlags | sfVor);
        EXPECT_EQ(N().Airports.Count(), c.airports);
        EXPECT_EQ(N().Vors.Count(), c.vors);
        EXPECT_EQ(N().Centers.Count(), c.centres);
        if (c.error) {
            EXPECT_NE(errors_.find(c.error), std::string::npos) << errors_;
        } else {
            EXPECT_TRUE(errors_.empty()) << errors_;
        }
    }
}

} // namespace
