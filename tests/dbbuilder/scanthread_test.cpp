// The scan of a folder tree into a navigation database: a small scenery
// scanned whole (airways linked, every section of the file walkable), the
// fixed file order whatever the file system lists, a failed write reported
// as a failure, and stop requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dbbuilder/scanthread.h"
#include "dbtestdata.h"
#include "platform/savefile.h"
#include "tools/samplescenery/bglwrite.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kAllData = sfVor | sfNdb | sfGps | sfCenters | sfAirports | sfTaxi | sfMarkers | sfIls;

// What the callbacks saw.
struct TSeen {
    std::vector<std::string> Captions, Texts, Failures;
    std::vector<int> FailCodes;
    int Done = 0;
    int Ranges = 0;

    TScanCallbacks Callbacks()
    {
        TScanCallbacks c;
        c.Caption = [this](const std::string& t) { Captions.push_back(t); };
        c.Text = [this](const std::string& t) { Texts.push_back(t); };
        c.Range = [this](int32_t, int32_t) { ++Ranges; };
        c.Done = [this] { ++Done; };
        c.Failed = [this](int code, const std::string& m) {
            FailCodes.push_back(code);
            Failures.push_back(m);
        };
        return c;
    }
    bool SawText(const std::string& t) const
    {
        for (const std::string& s : Texts)
            if (s == t)
                return true;
        return false;
    }
};

TBglAirport Airport(const std::string& icao, const std::string& name, double lat, double lon)
{
    TBglAirport a;
    a.Icao = icao;
    a.Name = name;
    a.Lat = BglLat(lat);
    a.Lon = BglLon(lon);
    TBglRunway r;
    r.Number = 16;
    r.Lat = a.Lat;
    r.Lon = a.Lon;
    r.LengthM = 3000;
    a.Runways.push_back(r);
    a.Frequencies.push_back({6, 119900000, "TOWER"});
    TBglParking p;
    p.Lat = a.Lat;
    p.Lon = a.Lon;
    a.Parkings.push_back({false, {p}, {}});
    return a;
}

std::vector<uint8_t> AirportFile(const std::vector<TBglAirport>& airports)
{
    TBglFileWriter w;
    TBglSubsection& s = w.AddSection(bwAirportSection).AddSubsection();
    for (const TBglAirport& a : airports)
        s.Add(AirportRecord(a));
    return w.Build();
}

// A VOR, an ILS, an NDB, a marker and an airway J1 from ALPHA (45N 120W)
// to BRAVO (33.75N 120W); both latitudes are exact in the packed form.
std::vector<uint8_t> NavaidFile()
{
    TBglFileWriter w;
    TBglVor vor;
    vor.Ident = "SEA";
    vor.Region = "K1";
    vor.Lat = BglLat(47.5);
    vor.Lon = BglLon(-122.25);
    vor.FreqHz = 116800000;
    TBglVor ils = vor;
    ils.Type = 4;
    ils.Ident = "ISEA";
    ils.Localizer = TBglLocalizer{160, 5};
    w.AddSection(bwVorSection).AddSubsection().Add(VorRecord(vor)).Add(VorRecord(ils));
    TBglNdb ndb;
    ndb.Ident = "NB";
    ndb.Region = "K1";
    ndb.Name = "NDB";
    w.AddSection(bwNdbSection).AddSubsection().Add(NdbRecord(ndb));
    w.AddSection(bwMarkerSection).AddSubsection().Add(MarkerRecord({2, BglLon(-122), BglLat(47), 0, 0, "", "K1"}));

    TBglWaypoint alpha;
    alpha.Ident = "ALPHA";
    alpha.Region = "K1";
    alpha.Lat = BglLat(45);
    alpha.Lon = BglLon(-120);
    alpha.Airways.push_back({2, "J1", {3, "BRAVO", "K1", "", 5000}, {}});
    TBglWaypoint bravo = alpha;
    bravo.Ident = "BRAVO";
    bravo.Lat = BglLat(33.75);
    bravo.Airways = {{2, "J1", {}, {3, "ALPHA", "K1", "", 5000}}};
    w.AddSection(bwWaypointSection).AddSubsection().Add(WaypointRecord(alpha)).Add(WaypointRecord(bravo));
    return w.Build();
}

std::vector<uint8_t> CentreFile()
{
    TBglBoundary b;
    b.Frequency = TBglFrequency{10, 125100000, "SEATTLE CENTER"};
    b.Name = "ZSE";
    b.Lines.push_back({{1, BglLat(45), BglLon(-125)}, {2, BglLat(49), BglLon(-125)}, {2, BglLat(49), BglLon(-117)},
                       {2, BglLat(45), BglLon(-125)}});
    TBglFileWriter w;
    TBglSection& s = w.AddSection(bwBoundarySection);
    s.AddSubsection().Add(BoundaryRecord(b));
    s.IndexAll();
    return w.Build();
}

struct TSceneryFile {
    std::string Path;
    std::vector<uint8_t> Bytes;
};

// Sub-folders come before a folder's own files and names go in byte order,
// so "sub/z/airports.bgl" is read before "dup.bgl", and "B.bgl" before "a.bgl".
std::vector<TSceneryFile> SmallScenery()
{
    return {
        {"sub/z/airports.bgl",
         AirportFile({Airport("KSEA", "SEATTLE TACOMA INTL", 47.5, -122.25), Airport("KPDX", "PORTLAND", 45.5, -122.5)})},
        {"dup.bgl", AirportFile({Airport("KSEA", "ROOT COPY", 47, -122)})},
        {"a.bgl", AirportFile({Airport("KXXX", "FROM LOWER A", 46, -121)})},
        {"B.bgl", AirportFile({Airport("KXXX", "FROM UPPER B", 46, -121)})},
        {"navaids.BGL", NavaidFile()},
        {"centres.Bgl", CentreFile()},
        {"grid/magvar.bgl", MagVarFile(MagVarGrid(3))},
        {"notes.txt", AirportFile({Airport("KTXT", "NOT A BGL", 40, -120)})},
    };
}

void WriteScenery(const std::string& root, const std::vector<TSceneryFile>& files)
{
    for (const TSceneryFile& f : files) {
        const fs::path path = fs::path(root) / f.Path;
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(SaveBytes(path.string(), f.Bytes));
    }
}

// The database's top-level records of one section with their offsets.
struct TDbFile {
    std::vector<uint8_t> Bytes;
    TNavDbHeader Header{};

    explicit TDbFile(const std::string& path) : Bytes(ReadFileBytes(path))
    {
        if (Bytes.size() >= sizeof Header)
            Header = RecordAt<TNavDbHeader>(Bytes, 0);
    }
    std::vector<size_t> Records(int section) const
    {
        std::vector<size_t> offsets;
        const TNavDbSection& s = Header.Sections[section];
        size_t pos = s.Offset;
        for (uint32_t i = 0; i < s.Count && s.IsPresent(); ++i) {
            offsets.push_back(pos);
            pos += NavDbRecordExtent(section, Bytes.data() + pos, Bytes.size() - pos, NavDbMinorVersion);
        }
        return offsets;
    }
};

class ScanThreadTest : public TOwnDataFolder {};

TEST_F(ScanThreadTest, SmallSceneryBecomesAWalkableDatabase)
{
    const std::string root = Out("scenery");
    WriteScenery(root, SmallScenery());
    const std::string output = Out("out/test.kvx4");
    fs::create_directories(Out("out"));

    TSeen seen;
    int saveError = -1;
    ASSERT_EQ(ScanFolderToDatabase(root, output, kAllData | sfLog, seen.Callbacks(), &saveError), TScanResult::Done);
    EXPECT_EQ(saveError, 0);
    EXPECT_EQ(seen.Done, 1);
    EXPECT_TRUE(seen.Failures.empty());
    EXPECT_EQ(seen.Captions, (std::vector<std::string>{"Scanning ", "Progress"}));
    EXPECT_TRUE(seen.SawText("Scanning navaids.BGL"));
    EXPECT_TRUE(seen.SawText("Scanning centres.Bgl"));
    EXPECT_FALSE(seen.SawText("Scanning notes.txt"));
    EXPECT_TRUE(seen.SawText("Writing Airports"));

    const TDbFile db(output);
    ASSERT_TRUE(IsValidNavDbHeader(db.Header));
    for (int s = 0; s < NavDbSectionCount; ++s) {
        SCOPED_TRACE(s);
        size_t length;
        EXPECT_TRUE(CheckNavDbSection(db.Bytes.data(), db.Bytes.size(), db.Header.Sections[s], s, NavDbMinorVersion,
                                      length));
    }
    struct Count {
        const char* name;
        int section;
        uint32_t count;
    };
    const Count counts[] = {
        {"airports: KPDX, KSEA, KXXX", nsAirport, 3}, {"VOR", nsVor, 1}, {"ILS", nsIls, 1}, {"NDB", nsNdb, 1},
        {"markers", nsMarker, 1}, {"waypoints", nsGps, 2}, {"control centres", nsControlCenter, 1},
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.Header.Sections[c.section].Count, c.count);
    }

    // The first file read of a duplicate wins: the sub-folder's KSEA, and
    // "B.bgl" before "a.bgl" in byte order.
    std::vector<std::string> names;
    for (size_t at : db.Records(nsAirport))
        names.push_back(RecordAt<TAirportInfo>(db.Bytes, at).GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"PORTLAND", "SEATTLE TACOMA INTL", "FROM UPPER B"}));

    // The airway is linked both ways.
    const std::vector<size_t> gps = db.Records(nsGps);
    ASSERT_EQ(gps.size(), 2u);
    const TGpsNode alpha = RecordAt<TGpsNode>(db.Bytes, gps[0]);
    ASSERT_EQ(alpha.GetIdent(), "ALPHA");
    ASSERT_EQ(alpha.RouteCount, 1);
    const _tag_rte_rec_v4 toBravo = RecordAt<_tag_rte_rec_v4>(db.Bytes, gps[0] + sizeof(TGpsNode));
    EXPECT_EQ(toBravo.GetNextIdent(), "BRAVO");
    EXPECT_EQ(toBravo.NextLat, Deg(33.75));
    EXPECT_EQ(toBravo.NextLon, Deg(-120));
    const _tag_rte_rec_v4 toAlpha = RecordAt<_tag_rte_rec_v4>(db.Bytes, gps[1] + sizeof(TGpsNode));
    EXPECT_EQ(toAlpha.PrevLat, Deg(45));

    EXPECT_EQ(ReadFileBytes(DataFolderFile("magvar.db")), MagVarGrid(3));
    // The log ends with the summary: each section of the file and its count.
    const std::string log = ReadFileText(Out("out/test.log"));
    std::string summary = "* DEBG: Saved as " + output + "\n\nSummary of converted navaids:\n";
    const std::pair<const char*, int> sections[] = {
        {"VOR", nsVor}, {"NDB", nsNdb}, {"ILS", nsIls}, {"Airports", nsAirport}, {"Intersections", nsGps},
        {"Apron Polygons", nsApron}, {"Taxiways", nsTaxiway}, {"Control Centers", nsControlCenter},
        {"Markers", nsMarker}, {"User's Waypoints", nsUserWaypoint},
    };
    for (const auto& [name, section] : sections)
        summary += std::string(name) + ": " + std::to_string(db.Header.Sections[section].Count) + "\n";
    ASSERT_GE(log.size(), summary.size());
    EXPECT_EQ(log.substr(log.size() - summary.size()), summary);
}

TEST_F(ScanThreadTest, ListingOrderDoesNotChangeTheDatabase)
{
    // The same files created in opposite orders, in folders of their own.
    std::vector<TSceneryFile> files = SmallScenery();
    WriteScenery(Out("one"), files);
    std::reverse(files.begin(), files.end());
    WriteScenery(Out("two"), files);
    fs::create_directories(Out("db1"));
    fs::create_directories(Out("db2"));

    TSeen seen;
    ASSERT_EQ(ScanFolderToDatabase(Out("one"), Out("db1/a.kvx4"), kAllData, seen.Callbacks()), TScanResult::Done);
    ASSERT_EQ(ScanFolderToDatabase(Out("two"), Out("db2/a.kvx4"), kAllData, seen.Callbacks()), TScanResult::Done);
    const std::vector<uint8_t> one = ReadFileBytes(Out("db1/a.kvx4"));
    EXPECT_GT(one.size(), NavDbHeaderSize);
    EXPECT_EQ(one, ReadFileBytes(Out("db2/a.kvx4")));
}

TEST_F(ScanThreadTest, LinkedFoldersAreScannedOnceAndDeadLinksLogged)
{
    // Scenery linked in from elsewhere, twice; a link back up the tree; a
    // link to a folder that is gone; a link to itself.
    const std::string root = Out("scenery");
    WriteScenery(Out("elsewhere"), {{"navaids.bgl", NavaidFile()}});
    WriteScenery(root, {{"local/airports.bgl", AirportFile({Airport("KSEA", "SEATTLE", 47.5, -122.25)})}});
    fs::create_directory_symlink(Out("elsewhere"), root + "/linked");
    fs::create_directory_symlink(Out("elsewhere"), root + "/linked-again");
    fs::create_directory_symlink("..", root + "/local/up");
    fs::create_directory_symlink(Out("gone"), root + "/dead");
    fs::create_symlink("self", root + "/self");
    fs::create_directories(Out("out"));

    TSeen seen;
    std::vector<std::string> errors, traces;
    TScanCallbacks callbacks = seen.Callbacks();
    callbacks.Log = [&](TBglLogLevel Level, const std::string& Text) {
        if (Level == TBglLogLevel::Error)
            errors.push_back(Text);
        else if (Level == TBglLogLevel::Trace && Text.find("scanned before") != std::string::npos)
            traces.push_back(Text);
    };
    ASSERT_EQ(ScanFolderToDatabase(root, Out("out/db.kvx4"), kAllData, callbacks), TScanResult::Done);

    EXPECT_EQ(std::count(seen.Texts.begin(), seen.Texts.end(), "Scanning navaids.bgl"), 1);
    EXPECT_EQ(std::count(seen.Texts.begin(), seen.Texts.end(), "Scanning airports.bgl"), 1);
    const TDbFile db(Out("out/db.kvx4"));
    EXPECT_EQ(db.Header.Sections[nsVor].Count, 1u);
    EXPECT_EQ(db.Header.Sections[nsAirport].Count, 1u);
    EXPECT_EQ(errors, (std::vector<std::string>{root + "/dead is a link that leads nowhere; not scanned",
                                                root + "/self is a link that leads nowhere; not scanned"}));
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "Folder " + root + "/linked-again/ was scanned before; links lead to it more than once",
                          "Folder " + root + "/local/up/ was scanned before; links lead to it more than once"}));
}

TEST_F(ScanThreadTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const std::string root = Out("scenery");
    WriteScenery(root, {{"airports.bgl", AirportFile({Airport("KSEA", "SEATTLE", 47.5, -122.25)})}});
    const std::string output = Out("old.kvx4");
    WriteFileText(output, "the old database");

    TSeen seen;
    TScanCallbacks callbacks = seen.Callbacks();
    // The walk is done when the caption turns back to "Progress": from then
    // on every write fails as on a full disk.
    callbacks.Caption = [&seen](const std::string& t) {
        seen.Captions.push_back(t);
        if (t == "Progress")
            InjectWriteFault(ENOSPC);
    };
    int saveError = 0;
    const TScanResult result = ScanFolderToDatabase(root, output, kAllData, callbacks, &saveError);
    ClearWriteFault();
    EXPECT_EQ(result, TScanResult::Failed);
    EXPECT_EQ(saveError, 112);
    EXPECT_EQ(seen.Done, 0);
    ASSERT_EQ(seen.FailCodes, std::vector<int>{112});
    EXPECT_EQ(seen.Failures[0].rfind("Could not write " + output + ". Error 112\n(", 0), 0u) << seen.Failures[0];
    EXPECT_EQ(ReadFileText(output), "the old database");
}

TEST_F(ScanThreadTest, StopRequestsEndTheScan)
{
    const std::string root = Out("scenery");
    WriteScenery(root, SmallScenery());

    enum class When { Never, AtFirstFile, BeforeLinking, DuringWriting };
    struct Case {
        const char* name;
        When when;
        bool checked;
        bool onThread;
        TScanResult result;
        bool written;
        int airports;
    };
    const Case cases[] = {
        {"no area checked: an empty database, done", When::Never, false, false, TScanResult::Done, true, 0},
        {"stop at the first file: nothing written", When::AtFirstFile, true, false, TScanResult::Stopped, false, 0},
        {"stop on a thread of its own", When::AtFirstFile, true, true, TScanResult::Stopped, false, 0},
        {"stop after the walk: no linking, nothing written", When::BeforeLinking, true, false,
         TScanResult::Stopped, false, 0},
        {"stop while writing: written, not done", When::DuringWriting, true, false, TScanResult::Stopped, true, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = Out("stop" + std::to_string(n++) + ".kvx4");
        TSeen seen;
        TScanCallbacks callbacks = seen.Callbacks();
        TScanThread* self = nullptr;
        callbacks.Text = [&](const std::string& t) {
            if ((c.when == When::AtFirstFile && t.rfind("Scanning ", 0) == 0) ||
                (c.when == When::DuringWriting && t == "Writing Airports"))
                self->Stop();
        };
        callbacks.Caption = [&](const std::string& t) {
            if (c.when == When::BeforeLinking && t == "Progress")
                self->Stop();
        };
        TScanThread scan(kAllData, output, root + "/", callbacks);
        self = &scan;
        scan.AddArea("", c.checked);
        TScanResult result;
        if (c.onThread) {
            scan.Start();
            result = scan.Wait();
        } else {
            result = scan.Execute();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(scan.IsRunning());
        EXPECT_EQ(seen.Done, c.result == TScanResult::Done ? 1 : 0);
        EXPECT_EQ(FileExists(output), c.written);
        if (c.written) {
            EXPECT_EQ(TDbFile(output).Header.Sections[nsAirport].Count, static_cast<uint32_t>(c.airports));
        }
    }
}

TEST(ChangeFileExt, ReplacesOrAppends)
{
    struct Case {
        const char* name;
        const char* path;
        const char* out;
    };
    const Case cases[] = {
        {"extension replaced", "/a/b/db.kvx4", "/a/b/db.log"},
        {"none: appended", "/a/b/db", "/a/b/db.log"},
        {"a dot in a folder name is no extension", "/a.b/db", "/a.b/db.log"},
        {"last dot only", "x.tar.gz", "x.tar.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeFileExt(c.path, ".log"), c.out);
    }
}

} // namespace
