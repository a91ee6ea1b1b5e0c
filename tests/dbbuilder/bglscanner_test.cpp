// The BGL reader: navaid records read back field for field, waypoints with
// their airways, the scan flags, the magnetic-variation grid, and malformed
// files that must be logged and survived.
//
// Positions are chosen so that their packed scenery form is exact:
//   45°N 120°W      -> 243,000,000 / -648,000,000 (x 5,400,000)
//   22.5°N 11.25°E  -> 121,500,000 / 60,750,000   (22°30'00", 11°15'00")
//   33.75°S 150°E   -> -182,250,000 / 810,000,000 (33°45'00")
// Region codes: "K1" = 22 x 38 + 3 = 839, "K2" = 840, "PA" = 27 x 38 + 12 = 1038.
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>
#include <string>
#include <vector>

#include "dbbuilder/bglscanner.h"
#include "dbtestdata.h"
#include "platform/savefile.h"
#include "tools/samplescenery/bglwrite.h"

namespace {

constexpr int32_t kLat45 = 243000000, kLon120W = -648000000;
constexpr int32_t kLat22 = 121500000, kLon11 = 60750000;
constexpr int32_t kLat33S = -182250000, kLon150 = 810000000;
constexpr uint16_t kK1 = 839, kK2 = 840, kPA = 1038;

constexpr int32_t kAllFlags = sfVor | sfNdb | sfGps | sfMarkers | sfIls;

struct TLogLine {
    TBglLogLevel Level;
    std::string Text;
};

class BglScannerTest : public TOwnDataFolder {
protected:
    // Writes the bytes as a scenery file and scans it with the flags.
    void Scan(const std::vector<uint8_t>& bytes, int32_t flags = kAllFlags)
    {
        const std::string path = Out("scenery.bgl");
        ASSERT_TRUE(SaveBytes(path, bytes));
        scanner_.Flags = flags;
        scanner_.LogSink = [this](TBglLogLevel level, const std::string& text) { log_.push_back({level, text}); };
        scanner_.AnalyzeBgl(path);
        EXPECT_FALSE(scanner_.Mapper.IsOpen());
    }

    // Error lines that contain the text.
    int Errors(const std::string& text) const
    {
        int n = 0;
        for (const TLogLine& l : log_)
            n += l.Level == TBglLogLevel::Error && l.Text.find(text) != std::string::npos;
        return n;
    }
    int Errors() const { return Errors(""); }
    bool Logged(const std::string& text) const
    {
        for (const TLogLine& l : log_)
            if (l.Text.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string LogText() const
    {
        std::string s;
        for (const TLogLine& l : log_)
            s += l.Text + "|";
        return s;
    }

    TNavaids& N() { return *scanner_.Navaids; }

    TBglScanner scanner_;
    std::vector<TLogLine> log_;
};

void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        f.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

template <typename TItems>
auto FindByIdent(const TItems& a, const std::string& ident) -> const std::remove_reference_t<decltype(*a.begin())>*
{
    for (const auto& r : a)
        if (r.GetIdent() == ident)
            return &r;
    return nullptr;
}

// ---- Navaid records ------------------------------------------------------------------

class BglNavaidsTest : public BglScannerTest {
protected:
    void SetUp() override
    {
        BglScannerTest::SetUp();
        TBglFileWriter w;
        TBglSubsection& vors = w.AddSection(bstVor).AddSubsection();

        TBglVor vor;
        vor.Type = 3;
        vor.Flags = 0x11;
        vor.Lat = BglLat(45);
        vor.Lon = BglLon(-120);
        vor.ElevationMm = 1999;  // whole metres first: 1 m -> 3 ft
        vor.FreqHz = 116800000;
        vor.RangeM = 27780;      // 14.990 NM -> 149 tenths
        vor.MagVar = -10;        // -1820.44 -> -1820 -> 63716
        vor.Ident = "SEA";
        vor.Region = "K1";
        vor.Dme = true;
        vor.Name = "SEATTLE   ";
        vors.Add(VorRecord(vor));

        TBglVor longName;
        longName.Type = 1;
        longName.Flags = 0x01;
        longName.Lat = BglLat(22.5);
        longName.Lon = BglLon(11.25);
        longName.ElevationMm = -1999;  // -1 m -> -3.28 -> -3 ft
        longName.Ident = "LONG";
        longName.Region = "K2";
        longName.Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
        vors.Add(VorRecord(longName));

        TBglVor ils;
        ils.Type = 4;
        ils.Flags = 0x04;  // back course
        ils.Lat = BglLat(22.5);
        ils.Lon = BglLon(11.25);
        ils.ElevationMm = 100000;  // replaced by the glide slope's
        ils.FreqHz = 110300000;
        ils.RangeM = 18000;        // replaced by the glide slope's
        ils.MagVar = 20;           // 3640.89 -> 3640
        ils.Ident = "ISEA";
        ils.Region = "K1";
        ils.Localizer = TBglLocalizer{90, 5};  // 16384
        ils.GlideSlope = TBglGlideSlope{BglLon(150), BglLat(-33.75), 1999, 27780, 3};  // 6 ft, 149, 546.13 -> 546
        ils.Dme = true;
        ils.Name = "ILS RWY 16L ";
        vors.Add(VorRecord(ils));

        TBglVor bare;  // an ILS with a localizer only
        bare.Type = 4;
        bare.Flags = 0x04;
        bare.Lat = BglLat(45);
        bare.Lon = BglLon(-120);
        bare.ElevationMm = 30480;  // 99.9988 -> 99 ft
        bare.FreqHz = 109900000;
        bare.RangeM = 20000;       // 10.79 NM -> 107
        bare.Ident = "IBAR";
        bare.Region = "K2";
        bare.Localizer = TBglLocalizer{180, 5};  // 32768
        vors.Add(VorRecord(bare));

        TBglNdb ndb;
        ndb.FreqHz = 415000;
        ndb.Lat = BglLat(22.5);
        ndb.Lon = BglLon(11.25);
        ndb.ElevationMm = 1999;  // 1 m -> 3 ft
        ndb.RangeM = 27780;      // 14 whole NM -> 140
        ndb.MagVar = -10;
        ndb.Ident = "AB";
        ndb.Region = "PA";
        ndb.Airport = "PANC";  // above the region's 11 bits: ignored
        ndb.Name = "ANCHOR";
        w.AddSection(bstNdb).AddSubsection().Add(NdbRecord(ndb));

        TBglSubsection& markers = w.AddSection(bstMarker).AddSubsection();
        markers.Add(MarkerRecord({0, BglLon(-120), BglLat(45), 0, 0, "", ""}));
        markers.Add(MarkerRecord({1, BglLon(11.25), BglLat(22.5), 0, 0, "", ""}));
        markers.Add(MarkerRecord({2, BglLon(150), BglLat(-33.75), 0, 0, "", ""}));
        markers.Add(MarkerRecord({3, BglLon(150), BglLat(45), 0, 0, "", ""}));  // no such marker

        Scan(w.Build());
        EXPECT_EQ(Errors(), 0) << LogText();
    }
};

TEST_F(BglNavaidsTest, VorRecordsFieldForField)
{
    ASSERT_EQ(N().Vors.Count(), 2);
    const _tag_vor_rec* v = FindByIdent(N().Vors, "SEA");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Kind, kcVor);
    EXPECT_EQ(v->Size, 60);
    EXPECT_EQ(v->Lat, kLat45);
    EXPECT_EQ(v->Lon, kLon120W);
    EXPECT_EQ(v->Elevation, 3);
    EXPECT_EQ(v->Range, 149);
    EXPECT_EQ(v->Freq, 116800000);
    EXPECT_EQ(v->GetName(), "SEATTLE");
    EXPECT_EQ(v->MagVar, 63716);
    EXPECT_EQ(v->ClassAndFlags, 0x0311);
    EXPECT_EQ(v->Region, kK1);
    EXPECT_EQ(v->Reserved, 0);

    const _tag_vor_rec* l = FindByIdent(N().Vors, "LONG");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Lat, kLat22);
    EXPECT_EQ(l->Lon, kLon11);
    EXPECT_EQ(l->Elevation, -3);
    EXPECT_EQ(l->GetName(), "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 characters
    EXPECT_EQ(l->Name[25], '\0');
    EXPECT_EQ(l->ClassAndFlags, 0x0101);
    EXPECT_EQ(l->Region, kK2);
}

TEST_F(BglNavaidsTest, IlsRecordsFieldForField)
{
    ASSERT_EQ(N().Ils.Count(), 2);
    const _tag_ils_rec* i = FindByIdent(N().Ils, "ISEA");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->Kind, kcIls);
    EXPECT_EQ(i->Size, 76);
    EXPECT_EQ(i->Lat, kLat22);
    EXPECT_EQ(i->Lon, kLon11);
    EXPECT_EQ(i->Elevation, 6);  // the glide slope's 1999 mm x 3.2808
    EXPECT_EQ(i->Range, 149);    // the glide slope's range
    EXPECT_EQ(i->Freq, 110300000);
    EXPECT_EQ(i->GetName(), "ILS RWY 16L ");  // as read, trailing blank kept
    EXPECT_EQ(i->MagVar, 3640);
    EXPECT_EQ(i->Flags, ilsLocalizer | ilsGlideSlope | ilsDme | ilsBackCourse);
    EXPECT_EQ(i->Course, 16384);
    EXPECT_EQ(i->GlideSlopeAngle, 546);
    EXPECT_EQ(i->GlideSlopeLat, kLat33S);
    EXPECT_EQ(i->GlideSlopeLon, kLon150);
    EXPECT_EQ(i->Reserved68, 0u);
    EXPECT_EQ(i->Region, kK1);
    EXPECT_EQ(i->Reserved74, 0);

    const _tag_ils_rec* b = FindByIdent(N().Ils, "IBAR");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Flags, ilsLocalizer | ilsBackCourse);  // 9
    EXPECT_EQ(b->Elevation, 99);  // its own elevation
    EXPECT_EQ(b->Range, 107);     // its own range
    EXPECT_EQ(b->Course, 32768);
    EXPECT_EQ(b->GlideSlopeAngle, 0);
    EXPECT_EQ(b->GlideSlopeLat, 0);
    EXPECT_EQ(b->GlideSlopeLon, 0);
    EXPECT_EQ(b->GetName(), "");
    EXPECT_EQ(b->Region, kK2);
}

TEST_F(BglNavaidsTest, NdbAndMarkersFieldForField)
{
    ASSERT_EQ(N().Ndbs.Count(), 1);
    const _tag_ndb_rec& n = N().Ndbs[0];
    EXPECT_EQ(n.Kind, kcNdb);
    EXPECT_EQ(n.Size, 56);
    EXPECT_EQ(n.Lat, kLat22);
    EXPECT_EQ(n.Lon, kLon11);
    EXPECT_EQ(n.Elevation, 3);
    EXPECT_EQ(n.Range, 140);
    EXPECT_EQ(n.Freq, 415000000);
    EXPECT_EQ(n.GetIdent(), "AB");
    EXPECT_EQ(n.GetName(), "ANCHOR");
    EXPECT_EQ(n.Region, kPA);
    EXPECT_EQ(n.MagVar, 63716);

    // Inner, middle, outer in file order; the record of kind 3 adds nothing.
    ASSERT_EQ(N().Markers.Count(), 3);
    const _tag_imo_rec expected[] = {
        {kcInnerMarker, 12, kLat45, kLon120W},
        {kcMiddleMarker, 12, kLat22, kLon11},
        {kcOuterMarker, 12, kLat33S, kLon150},
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(N().Markers[k].Kind, expected[k].Kind);
        EXPECT_EQ(N().Markers[k].Size, expected[k].Size);
        EXPECT_EQ(N().Markers[k].Lat, expected[k].Lat);
        EXPECT_EQ(N().Markers[k].Lon, expected[k].Lon);
    }
}

// ---- Waypoints and airways -------------------------------------------------------------

TEST_F(BglScannerTest, WaypointsCarryTheirAirwaySegments)
{
    TBglWaypoint alpha;
    alpha.Type = 1;
    alpha.Lat = BglLat(45);
    alpha.Lon = BglLon(-120);
    alpha.MagVar = -10;
    alpha.Ident = "ALPHA";
    alpha.Region = "K1";
    alpha.Airport = "KSEA";
    // 3000 m x 0.65536 = 1966.08, 1500 m -> 983.04, 100 m -> 65.536.
    alpha.Airways.push_back({bawJet, "J501", {2, "BRAVO", "K1", "", 3000}, {}});
    alpha.Airways.push_back({bawVictor, "V23", {}, {1, "CHARL", "K2", "", 1500}});
    alpha.Airways.push_back({bawBoth, "T1234567", {3, "DELTA", "K1", "", 100}, {3, "ECHO", "K1", "", 0}});
    alpha.Airways.push_back({0, "X9", {3, "FOXT", "K1", "", 100}, {}});  // unknown airway type: no segment

    TBglWaypoint bravo;
    bravo.Type = 2;
    bravo.Lat = BglLat(22.5);
    bravo.Lon = BglLon(11.25);
    bravo.Ident = "BRAVO";
    bravo.Region = "K1";

    TBglWaypoint again = alpha;  // same key, read later: dropped
    again.Airways.clear();

    TBglFileWriter w;
    TBglSubsection& sub = w.AddSection(bstWaypoint).AddSubsection();
    sub.Add(WaypointRecord(alpha)).Add(WaypointRecord(bravo)).Add(WaypointRecord(again));
    Scan(w.Build());
    EXPECT_EQ(Errors(), 0) << LogText();

    ASSERT_EQ(N().GpsNodes.Count(), 2);
    const TGpsNodeObject& a = *N().GpsNodes[0];  // "ALPHA.K1" before "BRAVO.K1"
    EXPECT_EQ(a.Kind, kcGps);
    EXPECT_EQ(a.TypeWord, 0x0100);
    EXPECT_EQ(a.Lat, kLat45);
    EXPECT_EQ(a.Lon, kLon120W);
    EXPECT_EQ(a.GetIdent(), "ALPHA");
    EXPECT_EQ(a.Region, kK1);
    EXPECT_EQ(a.Reserved20, 0);

    struct Seg {
        uint16_t kind;
        const char* name;
        const char* next;
        uint16_t nextRegion;
        uint16_t nextAlt;
        const char* prev;
        uint16_t prevRegion;
        uint16_t prevAlt;
    };
    const Seg expected[] = {
        {kcJetRoute, "J501", "BRAVO", kK1, 1966, "", 0, 0},
        {kcVictorAirway, "V23", "", 0, 0, "CHARL", kK2, 983},
        {kcJetRoute, "T1234567", "DELTA", kK1, 65, "ECHO", kK1, 0},
        {kcVictorAirway, "T1234567", "DELTA", kK1, 65, "ECHO", kK1, 0},
    };
    ASSERT_EQ(a.Segments.Count(), 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const _tag_rte_rec_v4& s = a.Segments[k];
        const Seg& e = expected[k];
        EXPECT_EQ(s.Kind, e.kind);
        EXPECT_EQ(s.GetName(), e.name);
        EXPECT_EQ(s.GetNextIdent(), e.next);
        EXPECT_EQ(s.NextIdent & 0x1F, 0u);  // the neighbour's type bits are not part of the ident
        EXPECT_EQ(s.NextRegion, e.nextRegion);
        EXPECT_EQ(s.NextAltitude, e.nextAlt);
        EXPECT_EQ(s.GetPrevIdent(), e.prev);
        EXPECT_EQ(s.PrevIdent & 0x1F, 0u);
        EXPECT_EQ(s.PrevRegion, e.prevRegion);
        EXPECT_EQ(s.PrevAltitude, e.prevAlt);
        // Positions are the linking's to fill.
        EXPECT_EQ(s.PrevLat | s.PrevLon | s.NextLat | s.NextLon, 0);
    }
    EXPECT_EQ(a.Segments[1].PrevIdent, EncodeIdent("CHARL"));

    const TGpsNodeObject& b = *N().GpsNodes[1];
    EXPECT_EQ(b.GetIdent(), "BRAVO");
    EXPECT_EQ(b.TypeWord, 0x0200);
    EXPECT_EQ(b.Lat, kLat22);
    EXPECT_EQ(b.Lon, kLon11);
    EXPECT_EQ(b.Segments.Count(), 0);
}

// ---- Scan flags and dispatch -------------------------------------------------------------

// Counts the calls to the airport and boundary readers.
class TDispatchScanner : public TBglScanner {
public:
    int Airports = 0;
    int Boundaries = 0;

protected:
    bool AnalyzeAirport(uint32_t, uint32_t) override
    {
        ++Airports;
        return true;
    }
    void AnalyzeBoundaries(uint32_t, uint32_t, uint32_t) override { ++Boundaries; }
};

TEST_F(BglScannerTest, FlagsChooseWhatIsRead)
{
    TBglFileWriter w;
    TBglSubsection& vors = w.AddSection(bstVor).AddSubsection();
    TBglVor vor;
    vor.Ident = "VVV";
    vors.Add(VorRecord(vor));
    TBglVor ils;
    ils.Type = 4;
    ils.Ident = "III";
    vors.Add(VorRecord(ils));
    TBglNdb ndb;
    ndb.Ident = "NN";
    w.AddSection(bstNdb).AddSubsection().Add(NdbRecord(ndb));
    w.AddSection(bstMarker).AddSubsection().Add(MarkerRecord({}));
    TBglWaypoint wp;
    wp.Ident = "WWW";
    w.AddSection(bstWaypoint).AddSubsection().Add(WaypointRecord(wp));
    w.AddSection(bstAirport).AddSubsection();
    w.AddSection(bstBoundary);
    const std::vector<uint8_t> file = w.Build();
    const std::string path = Out("flags.bgl");
    ASSERT_TRUE(SaveBytes(path, file));

    struct Case {
        const char* name;
        int32_t flags;
        int vor, ils, ndb, markers, gps, airports, boundaries;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, 0, 0},
        {"VOR only: an ILS station is never a VOR", sfVor, 1, 0, 0, 0, 0, 0, 0},
        {"ILS only", sfIls, 0, 1, 0, 0, 0, 0, 0},
        {"NDB", sfNdb, 0, 0, 1, 0, 0, 0, 0},
        {"markers", sfMarkers, 0, 0, 0, 1, 0, 0, 0},
        {"waypoints", sfGps, 0, 0, 0, 0, 1, 0, 0},
        {"airports", sfAirports, 0, 0, 0, 0, 0, 1, 0},
        {"control centres", sfCenters, 0, 0, 0, 0, 0, 0, 1},
        {"everything", 0x1FF, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDispatchScanner s;
        s.Flags = c.flags;
        s.AnalyzeBgl(path);
        EXPECT_EQ(s.Navaids->Vors.Count(), c.vor);
        EXPECT_EQ(s.Navaids->Ils.Count(), c.ils);
        EXPECT_EQ(s.Navaids->Ndbs.Count(), c.ndb);
        EXPECT_EQ(s.Navaids->Markers.Count(), c.markers);
        EXPECT_EQ(s.Navaids->GpsNodes.Count(), c.gps);
        EXPECT_EQ(s.Airports, c.airports);
        EXPECT_EQ(s.Boundaries, c.boundaries);
    }
}

// ---- Magnetic variation grid ------------------------------------------------------------------

TEST_F(BglScannerTest, GridIsReadAfterItsHeaderOrAtTheOffset)
{
    const std::vector<uint8_t> grid = MagVarGrid(1);
    // A headerless grid whose first two cells happen to read 360 and 181.
    std::vector<uint8_t> lookalike = MagVarGrid(2);
    lookalike[0] = 0x68, lookalike[1] = 0x01, lookalike[2] = 0xB5, lookalike[3] = 0x00;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> grid;
    };
    const Case cases[] = {
        {"simulators' layout: after the 360 x 181 header at 128", MagVarFile(grid), grid},
        {"headerless, ending the file", OldFormatFile(grid, 200), grid},
        {"headerless, first cells 360 and 181", OldFormatFile(lookalike, 200), lookalike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        Scan(c.file);
        EXPECT_EQ(Errors(), 0) << LogText();
        EXPECT_EQ(ReadFileBytes(DataFolderFile("magvar.db")), c.grid);
        EXPECT_TRUE(Logged("Successfully written 130320 bytes to ")) << LogText();
    }
}

TEST_F(BglScannerTest, MagvarDbIsReplacedOnlyByAPlausibleCompleteGrid)
{
    const std::vector<uint8_t> oldGrid = MagVarGrid(1);
    const std::vector<uint8_t> newGrid = MagVarGrid(2);
    auto headerless = [&](int extraBytes) {
        std::vector<uint8_t> f = OldFormatFile(newGrid, 200);
        f.resize(f.size() + extraBytes);
        return f;
    };
    auto withHeader = [&](int extraBytes, uint16_t columns, uint16_t rows) {
        std::vector<uint8_t> f = MagVarFile(newGrid);
        f.resize(f.size() + extraBytes);
        f[128] = static_cast<uint8_t>(columns), f[129] = static_cast<uint8_t>(columns >> 8);
        f[130] = static_cast<uint8_t>(rows), f[131] = static_cast<uint8_t>(rows >> 8);
        return f;
    };
    auto noise = [] {
        // Bytes of no scenery kind, long enough for a grid, with an offset at 110.
        std::vector<uint8_t> f(200000);
        uint32_t x = 12345;
        for (uint8_t& b : f)
            b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
        f[1] = 0;
        PutU32(f, 110, 128);
        return f;
    };
    auto farOffset = [] {
        std::vector<uint8_t> f(114, 0);
        f[110] = 0xF0, f[111] = 0xFF, f[112] = 0xFF, f[113] = 0xFF;  // 0xFFFFFFF0
        return f;
    };
    auto wrongMagic = [&] {
        std::vector<uint8_t> f = OldFormatFile(newGrid, 200);
        f[1] = 2;  // looks like the header, but the u32 at 16 is not the magic
        return f;
    };
    const char* const noGrid = "holds no magnetic variation grid at offset";
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool failWrite;
        bool replaced;
        const char* error;
    };
    const Case cases[] = {
        {"headerless grid cut off by one byte", headerless(-1), false, false, noGrid},
        {"one byte after a headerless grid", headerless(1), false, false, noGrid},
        {"grid after its header cut off by one byte", withHeader(-1, 360, 181), false, false, noGrid},
        {"header of 359 columns", withHeader(0, 359, 181), false, false, noGrid},
        {"header of 180 rows", withHeader(0, 360, 180), false, false, noGrid},
        {"random bytes with an offset at 110", noise(), false, false, noGrid},
        {"grid offset far past the end", farOffset(), false, false, noGrid},
        {"the write fails", MagVarFile(newGrid), true, false, "Could not write"},
        {"byte 1 is 2 but no magic: old format", wrongMagic(), false, true, nullptr},
        {"header with room to spare after the grid", withHeader(100, 360, 181), false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string magvar = DataFolderFile("magvar.db");
        ASSERT_EQ(WriteFileAtomic(magvar, oldGrid.data(), oldGrid.size()), 0);
        log_.clear();
        if (c.failWrite)
            InjectWriteFault(ENOSPC, 1000);
        Scan(c.file);
        ClearWriteFault();
        EXPECT_EQ(ReadFileBytes(magvar), c.replaced ? newGrid : oldGrid);
        if (c.error)
            EXPECT_EQ(Errors(c.error), 1) << LogText();
        else
            EXPECT_EQ(Errors(), 0) << LogText();
        // No temporary file is left beside it.
        EXPECT_EQ(ListFolder(std::filesystem::path(magvar).parent_path().string()),
                  std::vector<std::string>{"magvar.db"});
    }
}

TEST_F(BglScannerTest, OldFormatWithoutGridIsTracedOnly)
{
    Scan(OldFormatFile({}, 0));
    EXPECT_EQ(Errors(), 0);
    EXPECT_TRUE(Logged("seems not to be a valid fs2004/fsx BGL")) << LogText();
    EXPECT_FALSE(FileExists(DataFolderFile("magvar.db")));
}

// ---- Malformed files ------------------------------------------------------------------------------

// Sections VOR (2), NDB (subsections of 2 and 1), waypoints (2), markers (1).
// Each case damages one record before the build, or the built image.
TEST_F(BglScannerTest, MalformedFilesAreLoggedAndSurvived)
{
    struct Parts {
        TBglBytes vor1, vor2, ndb1, ndb2, ndb3, wp1, wp2, marker;
    };
    auto parts = [] {
        Parts p;
        TBglVor v;
        v.Ident = "GOOD";
        v.Name = "GOOD";
        p.vor1 = VorRecord(v);
        v.Ident = "SECND";
        v.Name = "SECOND";
        p.vor2 = VorRecord(v);  // name sub-record at +40
        TBglNdb n;
        n.Name = "NDB";
        n.Ident = "NA";
        p.ndb1 = NdbRecord(n);
        n.Ident = "NB";
        p.ndb2 = NdbRecord(n);
        n.Ident = "NC";
        p.ndb3 = NdbRecord(n);
        TBglWaypoint w;
        w.Ident = "WPA";
        p.wp1 = WaypointRecord(w);
        w.Ident = "WPB";
        w.Airways.push_back({bawJet, "J1", {2, "WPA", "K1", "", 0}, {}});
        p.wp2 = WaypointRecord(w);
        p.marker = MarkerRecord({});
        return p;
    };
    auto build = [](const Parts& p, TBglLayout* layout) {
        TBglFileWriter w;
        w.AddSection(bstVor).AddSubsection().Add(p.vor1).Add(p.vor2);
        TBglSection& ndbs = w.AddSection(bstNdb);
        ndbs.AddSubsection().Add(p.ndb1).Add(p.ndb2);
        ndbs.AddSubsection().Add(p.ndb3);
        w.AddSection(bstWaypoint).AddSubsection().Add(p.wp1).Add(p.wp2);
        w.AddSection(bstMarker).AddSubsection().Add(p.marker);
        return w.Build(layout);
    };
    using TPartsEdit = void (*)(Parts&);
    using TImageEdit = void (*)(std::vector<uint8_t>&, const TBglLayout&);

    struct Case {
        const char* name;
        TPartsEdit parts;
        TImageEdit image;
        int vors, ndbs, gps, markers;
        const char* error;  // nullptr: no error line
    };
    const Case cases[] = {
        {"clean file", nullptr, nullptr, 2, 3, 2, 1, nullptr},
        {"record of size 0", [](Parts& p) { p.ndb2.PatchU32(2, 0); }, nullptr, 2, 1, 2, 1, "has size 0"},
        {"record past its block", [](Parts& p) { p.ndb2.PatchU32(2, uint32_t(p.ndb2.Size()) + 100); }, nullptr,
         2, 1, 2, 1, "runs past"},
        {"record shorter than its fields", [](Parts& p) { p.ndb2.PatchU32(2, 20); }, nullptr, 2, 1, 2, 1,
         "less than the 40 bytes"},
        {"NDB name past its record", [](Parts& p) { p.ndb2.PatchU32(42, 200); }, nullptr, 2, 1, 2, 1,
         "NDB name sub-record"},
        {"VOR sub-record of size 0", [](Parts& p) { p.vor2.PatchU32(42, 0); }, nullptr, 1, 3, 2, 1,
         "name sub-record at offset"},
        {"airway entries past the waypoint", [](Parts& p) { p.wp2.Data.at(7) = 9; }, nullptr, 2, 3, 1, 1,
         "airway entries run past"},
        {"records past the end of the file", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout& l) {
             PutU32(f, l[1].TableOffset + 16 + 12, 0x7FFFFFFF);  // second NDB subsection's size
         },
         2, 2, 0, 0, "An exception has been caught"},
        {"subsection table past the end of the file", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout& l) {
             PutU32(f, l[2].EntryOffset + 8, 0x10000000);  // waypoint subsections
         },
         2, 3, 0, 0, "An exception has been caught"},
        {"subsection table outside the file", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout& l) {
             PutU32(f, l[3].EntryOffset + 12, 0xFFFFFF00);  // marker table offset
         },
         2, 3, 2, 0, "lies outside the file"},
        {"section table past the end of the file", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout&) { PutU32(f, 20, 0xFFFFFFFF); }, 0, 0,
         0, 0, "An exception has been caught"},
        {"header cut off after the magic", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout&) { f.resize(22); }, 0, 0, 0, 0,
         "An exception has been caught"},
        {"header cut off before the magic", nullptr,
         [](std::vector<uint8_t>& f, const TBglLayout&) { f.resize(10); }, 0, 0, 0, 0,
         "An exception has been caught"},
        {"empty file", nullptr, [](std::vector<uint8_t>& f, const TBglLayout&) { f.clear(); },
         0, 0, 0, 0, "Error 13"},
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
        log_.clear();
        Scan(file);
        EXPECT_EQ(N().Vors.Count(), c.vors);
        EXPECT_EQ(N().Ndbs.Count(), c.ndbs);
        EXPECT_EQ(N().GpsNodes.Count(), c.gps);
        EXPECT_EQ(N().Markers.Count(), c.markers);
        if (c.error) {
            EXPECT_EQ(Errors(c.error), 1) << LogText();
        } else {
            EXPECT_EQ(Errors(), 0) << LogText();
        }
    }
}

// ---- Files that change under the scan ---------------------------------------------

// Cuts its file short when the first airport comes up, as an installer
// rewriting the scenery while the builder runs would.
class TCuttingScanner : public TBglScanner {
public:
    std::string CutPath;

protected:
    bool AnalyzeAirport(uint32_t Offset, uint32_t Size) override
    {
        if (!CutPath.empty()) {
            EXPECT_EQ(::truncate(CutPath.c_str(), 100), 0);
            CutPath.clear();
        }
        return TBglScanner::AnalyzeAirport(Offset, Size);
    }
};

TEST_F(BglScannerTest, AFileCutShortWhileItIsScannedIsReadAsItWas)
{
    // An airport with a long sub-record the reader skips puts the VOR
    // section's records pages past where the file is cut.
    TBglAirport airport;
    airport.Icao = "KBFI";
    airport.Name = "BOEING FIELD";
    airport.Lat = BglLat(45);
    airport.Lon = BglLon(-120);
    airport.Extra.push_back(DeleteSubRecord(20000));
    TBglFileWriter w;
    w.AddSection(bwAirportSection).AddSubsection().Add(AirportRecord(airport));
    TBglVor vor;
    vor.Lat = BglLat(22.5);
    vor.Lon = BglLon(11.25);
    vor.FreqHz = 116800000;
    vor.Ident = "SEA";
    vor.Region = "K1";
    vor.Name = "SEATTLE";
    w.AddSection(bstVor).AddSubsection().Add(VorRecord(vor));
    const std::string path = Out("cut.bgl");
    ASSERT_TRUE(SaveBytes(path, w.Build()));

    TCuttingScanner scanner;
    scanner.Flags = kAllFlags | sfAirports;
    scanner.CutPath = path;
    std::vector<std::string> errors;
    scanner.LogSink = [&](TBglLogLevel level, const std::string& text) {
        if (level == TBglLogLevel::Error)
            errors.push_back(text);
    };
    scanner.AnalyzeBgl(path);
    EXPECT_TRUE(scanner.CutPath.empty()) << "the file was cut during the scan";
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(scanner.Navaids->Airports.Count(), 1);
    ASSERT_EQ(scanner.Navaids->Vors.Count(), 1);
    EXPECT_EQ(scanner.Navaids->Vors[0].GetIdent(), "SEA");
}

TEST_F(BglScannerTest, AFileThatChangedSinceItWasListedIsSkipped)
{
    std::vector<uint8_t> bytes = OldFormatFile({}, 0);
    const std::string path = Out("changed.bgl");
    ASSERT_TRUE(SaveBytes(path, bytes));
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    struct Case { const char* name; uint32_t listed; };
    const Case cases[] = {
        {"grew since it was listed", size - 10},
        {"shrank since it was listed", size + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        scanner_.Flags = kAllFlags;
        scanner_.LogSink = [this](TBglLogLevel level, const std::string& text) { log_.push_back({level, text}); };
        scanner_.AnalyzeBgl(path, c.listed);
        ASSERT_EQ(log_.size(), 1u) << LogText();
        EXPECT_EQ(log_[0].Level, TBglLogLevel::Error);
        EXPECT_EQ(log_[0].Text, "File " + path + " changed while it was scanned and was skipped.");
        EXPECT_FALSE(scanner_.Mapper.IsOpen());
    }
    // Listed as it is, the same file is read.
    log_.clear();
    scanner_.AnalyzeBgl(path, size);
    EXPECT_TRUE(Logged("seems not to be a valid")) << LogText();
}

// ---- The log ---------------------------------------------------------------------------------------

TEST_F(BglScannerTest, LogFileHoldsPrefixedLinesWhenAsked)
{
    const std::string logPath = Out("scan.log");
    const std::string missing = Out("missing.bgl");
    {
        TBglScanner s;  // flag 8 clear: no log file
        s.SetLogFile(logPath);
        s.AnalyzeBgl(missing, 100);
    }
    EXPECT_FALSE(FileExists(logPath));

    std::vector<uint8_t> noGrid = OldFormatFile({}, 0);
    ASSERT_TRUE(SaveBytes(Out("nogrid.bgl"), noGrid));
    {
        TBglScanner s;
        s.Flags = sfLog;
        s.SetLogFile(logPath);
        s.AnalyzeBgl(missing, 100);
        s.AnalyzeBgl(Out("nogrid.bgl"));
        s.DebugEnabled = false;  // trace lines stop; errors go on
        s.AnalyzeBgl(Out("nogrid.bgl"));
        s.AnalyzeBgl(missing, 100);
        s.CloseLog();
    }
    const std::string text = ReadFileText(logPath);
    const std::string err = "* ERROR: Could not open " + missing + ". Error 2\n(";
    const std::string trace = "* TRACE: " + Out("nogrid.bgl") + " seems not to be a valid fs2004/fsx BGL\n\n";
    size_t first = text.find(err);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(err, first + 1), std::string::npos) << text;
    first = text.find(trace);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(trace, first + 1), std::string::npos) << text;
}

} // namespace
