// The navigation-database loader and writer: the round trip of every record
// kind, the sort and the index, loading into layers that hold navaids
// already, every way a damaged file fails (adding nothing), the older
// layout, and the safe saves.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/navdbconv.h"
#include "map/navdbload.h"
#include "navtestmap.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "testutil.h"

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(WriteFileAtomic(path, bytes.data(), bytes.size()), 0);
}

template <class T>
void Append(std::vector<uint8_t>& bytes, const T& record)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), p, p + sizeof record);
}

template <class T>
void Poke(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TNavDbHeader HeaderOf(const std::vector<uint8_t>& bytes)
{
    TNavDbHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

// Offset of a section pair's offset word in the head.
constexpr size_t PairOffset(int section)
{
    return 36 + 8 * static_cast<size_t>(section);
}

} // namespace

// ---------------------------------------------------------------------------
// Round trip

TEST(NavDatabase, EveryKindRoundTripsByteForByte)
{
    TTempDir dir;
    const std::string path = dir.File("sample.kvx4");
    TNavTestMap a;
    FillSample(a);
    ASSERT_EQ(SaveNavDatabase(path, a.P), 0);
    const std::vector<uint8_t> first = ReadFileBytes(path);

    // The writer's section order, sizes worked out from the record sizes:
    // 2 NDB x 56, 2 VOR x 60, 2 ILS x 76, 2 fixes x 20, EDDF 60 + 2 x 36 +
    // 2 x 8 + 3 x 20 and EDDM 60, 2 markers x 12, DOMUX 24 + 2 x 44 and
    // ERLOK 24, one apron 12 + 4 x 8, one taxiway 16 + 2 x 8 + 3 x 8, one
    // centre 64 + 3 x 8 (the closing point is not written).
    struct Pair {
        const char* name;
        int section;
        uint32_t offset, count;
    };
    const Pair pairs[] = {
        {"NDB", nsNdb, 128, 2},          {"VOR", nsVor, 240, 2},       {"ILS", nsIls, 360, 2},
        {"fixes", nsUserWaypoint, 512, 2}, {"airports", nsAirport, 552, 2}, {"markers", nsMarker, 820, 2},
        {"GPS", nsGps, 844, 2},          {"aprons", nsApron, 980, 1},  {"taxiways", nsTaxiway, 1024, 1},
        {"centres", nsControlCenter, 1080, 1},
    };
    ASSERT_EQ(first.size(), 1168u);
    const TNavDbHeader h = HeaderOf(first);
    EXPECT_TRUE(IsValidNavDbHeader(h));
    EXPECT_EQ(h.Common.MinorVersion, 1);
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(h.Sections[p.section].Offset, p.offset);
        EXPECT_EQ(h.Sections[p.section].Count, p.count);
    }

    TNavTestMap b;
    ASSERT_EQ(b.Load(path), 0);
    EXPECT_EQ(BuildNavDatabase(b.P), first);

    // The centre's open ring of three points is read back closed.
    auto* center = dynamic_cast<TCenterObject*>(b.CenterLayer->GetObject(0));
    ASSERT_NE(center, nullptr);
    ASSERT_EQ(center->GetPointCount(), 4);
    EXPECT_EQ(center->GetPoint(3), center->GetPoint(0));
    EXPECT_EQ(center->Title, "EDGG");
}

TEST(NavDatabase, EmptyDatabaseIsValid)
{
    TTempDir dir;
    const std::string path = dir.File("empty.kvx4");
    TNavTestMap a;
    ASSERT_EQ(SaveNavDatabase(path, a.P), 0);
    EXPECT_EQ(ReadFileBytes(path).size(), 128u);
    TNavTestMap b;
    TScriptedMessageBoxes boxes;
    EXPECT_EQ(b.Load(path), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(b.Index.Count(), 0);
}

// ---------------------------------------------------------------------------
// Index, sort, regions

TEST(NavDatabase, LoadIndexesEveryKindAndCollectsRegions)
{
    TTempDir dir;
    const std::string path = dir.File("sample.kvx4");
    TNavTestMap a;
    FillSample(a);
    ASSERT_EQ(SaveNavDatabase(path, a.P), 0);

    TNavTestMap b;
    b.Map.Paints = 0;
    ASSERT_EQ(b.Load(path), 0);
    EXPECT_EQ(b.Map.Paints, 1);  // one update bracket around the whole load
    // User waypoints as read, then airports, NDB, VOR, ILS, GPS waypoints.
    const std::vector<std::pair<int32_t, int16_t>> expected = {{0, 23}, {1, 23}, {0, 4}, {1, 4}, {0, 1}, {1, 1},
                                                               {0, 3},  {1, 3},  {0, 2}, {1, 2}, {0, 9}, {1, 9}};
    EXPECT_EQ(b.Snapshot().Index, expected);
    EXPECT_EQ(b.Regions, (TRegionList{"ED", "LF"}));
    EXPECT_EQ(b.AirportLayer->GetObject(0)->Title, "EDDF");
    EXPECT_EQ(b.VorLayer->GetObject(1)->Title, "ffm");
    EXPECT_EQ(b.FixLayer->GetObject(0)->Title, "myhome");
}

TEST(NavDatabase, SortsByIdentFollowedByTheDecimalRegionCode)
{
    TTempDir dir;
    const std::string path = dir.File("unsorted.kvx4");
    TNavTestMap a;
    // Keys "AB200", "AB13", "AB12": as text the decimal code sorts "AB" with
    // region 12 first, then "AB1" with region 3, then "AB" with region 200.
    const std::pair<const char*, uint16_t> ndbs[] = {{"AB", 200}, {"AB1", 3}, {"AB", 12}};
    for (const auto& [ident, region] : ndbs) {
        _tag_ndb_rec r = NdbRec(ident, "", 50, 8, 400);
        r.Region = region;
        (new TNdbObject(a.NdbLayer, a.P.Ndb))->AssignRecord(r);
    }
    (new TAirportObject(a.AirportLayer, a.P.Airport))->AssignRecord(AirportRec("EDDM", 48, 11));
    (new TAirportObject(a.AirportLayer, a.P.Airport))->AssignRecord(AirportRec("EDDF", 50, 8));
    // ILS sort by ident alone and keep the file order of equal idents.
    (new TIlsObject(a.IlsLayer, a.P.Ils))->AssignRecord(IlsRec("IMUN", 48.3, 11.7));
    (new TIlsObject(a.IlsLayer, a.P.Ils))->AssignRecord(IlsRec("IFRA", 50.1, 8.5));
    (new TIlsObject(a.IlsLayer, a.P.Ils))->AssignRecord(IlsRec("IFRA", 50.2, 8.6));
    ASSERT_EQ(SaveNavDatabase(path, a.P), 0);

    TNavTestMap b;
    ASSERT_EQ(b.Load(path), 0);
    const auto ndb = [&](int i) { return dynamic_cast<TNdbObject*>(b.NdbLayer->GetObject(i))->Record(); };
    EXPECT_EQ(ndb(0).GetIdent(), "AB");
    EXPECT_EQ(ndb(0).Region, 12);
    EXPECT_EQ(ndb(1).GetIdent(), "AB1");
    EXPECT_EQ(ndb(2).Region, 200);
    EXPECT_EQ(b.AirportLayer->GetObject(0)->Title, "EDDF");
    const auto ils = [&](int i) { return dynamic_cast<TIlsObject*>(b.IlsLayer->GetObject(i))->Record(); };
    EXPECT_EQ(ils(0).GetIdent(), "IFRA");
    EXPECT_EQ(ils(0).Lat, Units(50.1));
    EXPECT_EQ(ils(1).Lat, Units(50.2));
    EXPECT_EQ(ils(2).GetIdent(), "IMUN");
}

TEST(NavDatabase, SecondLoadMergesAndKeepsEveryHolderValid)
{
    TTempDir dir;
    const std::string path = dir.File("sample.kvx4");
    TNavTestMap a;
    FillSample(a);
    ASSERT_EQ(SaveNavDatabase(path, a.P), 0);

    TNavTestMap b;
    ASSERT_EQ(b.Load(path), 0);
    TGlobeObject* firstEddm = b.AirportLayer->GetObject(1);
    ASSERT_EQ(b.Load(path), 0);

    // Each sorted layer holds both loads in key order.
    ASSERT_EQ(b.AirportLayer->ObjectCount(), 4);
    const char* airports[] = {"EDDF", "EDDF", "EDDM", "EDDM"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.AirportLayer->GetObject(i)->Title, airports[i]);
    EXPECT_EQ(b.AirportLayer->GetObject(2), firstEddm);  // moved by the sort, not replaced

    // Every object is indexed once, and every entry names an object of its kind.
    const std::pair<int16_t, TGlobeLayer*> kinds[] = {{kcNdb, b.NdbLayer}, {kcIls, b.IlsLayer},  {kcVor, b.VorLayer},
                                                      {kcAirport, b.AirportLayer}, {kcGps, b.GpsLayer}, {kcFix, b.FixLayer}};
    std::set<std::pair<int16_t, TGlobeObject*>> seen;
    for (const TNavIndexEntry& e : b.Index.Items()) {
        TGlobeLayer* layer = nullptr;
        for (const auto& [kind, l] : kinds)
            layer = kind == e.Kind ? l : layer;
        ASSERT_NE(layer, nullptr);
        TGlobeObject* object = layer->GetObject(e.ObjectIndex);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(dynamic_cast<TNavaidObject*>(object)->KindCode, e.Kind);
        EXPECT_TRUE(seen.insert({e.Kind, object}).second) << "indexed twice";
    }
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_EQ(b.Regions, (TRegionList{"ED", "LF"}));
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(NavDatabase, DamagedFileAddsNothing)
{
    TTempDir dir;
    const std::string good = dir.File("good.kvx4");
    TNavTestMap sample;
    FillSample(sample);
    ASSERT_EQ(SaveNavDatabase(good, sample.P), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(good);

    using Edit = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* name;
        Edit edit;
        int result;
        const char* message;  // the box's second line, "" for none
    };
    const Case cases[] = {
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, 38, "Error Code 38"},
        {"cut inside the head", [](std::vector<uint8_t>& b) { b.resize(100); }, -3, "Invalid database format"},
        {"cut inside the last section", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }, 38,
         "Error Code 38"},
        {"count past the end", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, PairOffset(nsNdb) + 4, 1000); }, 38,
         "Error Code 38"},
        {"huge count", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, PairOffset(nsGps) + 4, 0xFFFFFFFF); }, 38,
         "Error Code 38"},
        {"offset past the end", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, PairOffset(nsVor), 100000); }, 38,
         "Error Code 38"},
        {"offset inside the head", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, PairOffset(nsIls), 64); }, -3,
         "Invalid database format"},
        // EDDM (at 552 + 208) announces 60,000 runways: 2 MB that are not there.
        {"sub-record count past the end", [](std::vector<uint8_t>& b) { Poke<uint16_t>(b, 552 + 208 + 16, 60000); },
         38, "Error Code 38"},
        // The VOR pair names the NDB records.
        {"section of another kind",
         [](std::vector<uint8_t>& b) {
             Poke<uint32_t>(b, PairOffset(nsVor), 128);
             Poke<uint32_t>(b, PairOffset(nsVor) + 4, 2);
         },
         -3, "Invalid database format"},
        {"wrong magic", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, 4, 0x12345678); }, -3,
         "Invalid database format"},
        {"another container kind", [](std::vector<uint8_t>& b) { Poke<uint32_t>(b, 16, ckPlan); }, -3,
         "Invalid database format"},
        {"newer minor version", [](std::vector<uint8_t>& b) { Poke<uint16_t>(b, 10, 2); }, -3,
         "Invalid database format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = bytes;
        c.edit(damaged);
        const std::string path = dir.File("damaged.kvx4");
        WriteBytes(path, damaged);

        // Layers that already hold a database keep exactly what they had.
        TNavTestMap m;
        ASSERT_EQ(m.Load(good), 0);
        const TNavTestMap::TSnapshot before = m.Snapshot();
        TScriptedMessageBoxes boxes;
        EXPECT_EQ(m.Load(path), c.result);
        EXPECT_TRUE(m.Snapshot() == before);
        ASSERT_EQ(boxes.Count(), 1u);
        const std::string text = boxes.Last().Text;
        EXPECT_EQ(text.rfind("Can't read from file: " + path + "\r", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(boxes.Last().Flags & MB_ICONERROR, MB_ICONERROR);
        // The check alone finds the same fault with the same message.
        EXPECT_EQ(CheckNavDatabase(path), c.result);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Last().Text, text);
    }
    EXPECT_EQ(CheckNavDatabase(good), 0);

    // A file that cannot be opened gives the system's code, without a message.
    TNavTestMap m;
    TScriptedMessageBoxes boxes;
    EXPECT_EQ(CheckNavDatabase(dir.File("missing.kvx4")), 2);
    EXPECT_EQ(m.Load(dir.File("missing.kvx4")), 2);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(m.Index.Count(), 0);
}

// A file read ahead (PrefetchNavDatabase) loads as if read by the load
// itself: its fault is shown by the load, not by the thread, and a file
// changed, replaced or removed since is read again, never the old bytes.
TEST(NavDatabase, ReadAheadServesOnlyTheUnchangedFile)
{
    TTempDir dir;
    TNavTestMap sample;
    FillSample(sample);
    const std::string good = dir.File("good.kvx4");
    ASSERT_EQ(SaveNavDatabase(good, sample.P), 0);
    const std::vector<uint8_t> goodBytes = ReadFileBytes(good);
    std::vector<uint8_t> damagedBytes = goodBytes;
    damagedBytes.resize(damagedBytes.size() - 10);
    // What a map holds: its navaids as a file, its index and its regions.
    using TContentOf = std::tuple<std::vector<uint8_t>, std::vector<std::pair<int32_t, int16_t>>, TRegionList>;
    const auto contentOf = [](const TNavTestMap& m) {
        return TContentOf{BuildNavDatabase(m.P), m.Snapshot().Index, m.Regions};
    };
    TNavTestMap reference, nothing;
    ASSERT_EQ(reference.Load(good), 0);
    const TContentOf loaded = contentOf(reference), empty = contentOf(nothing);

    enum TContent { cGood, cDamaged, cMissing };
    struct Case {
        const char* name;
        TContent readAhead;  // the file when it is read ahead
        TContent loaded;     // the file when it is loaded
        int result;
    };
    const Case cases[] = {
        {"unchanged", cGood, cGood, 0},
        {"damaged, unchanged", cDamaged, cDamaged, 38},
        {"damaged since", cGood, cDamaged, 38},
        {"mended since", cDamaged, cGood, 0},
        {"removed since", cGood, cMissing, 2},
        {"made since", cMissing, cGood, 0},
    };
    const auto put = [&](const std::string& path, TContent content) {
        std::remove(path.c_str());
        if (content != cMissing)
            WriteBytes(path, content == cGood ? goodBytes : damagedBytes);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("startup.kvx4");
        put(path, c.readAhead);
        TScriptedMessageBoxes boxes;
        PrefetchNavDatabase(path);
        WaitForNavDatabasePrefetch();
        put(path, c.loaded);
        TNavTestMap m;
        EXPECT_EQ(m.Load(path), c.result);
        EXPECT_TRUE(contentOf(m) == (c.result == 0 ? loaded : empty));
        // One message for a damaged file, shown by the load; none otherwise.
        EXPECT_EQ(boxes.Count(), c.loaded == cDamaged ? 1u : 0u);
    }

    // A read ahead of one file gives way to a load of another, and frees
    // its mapping: the file read ahead loads afterwards as any other.
    const std::string other = dir.File("other.kvx4");
    WriteBytes(other, goodBytes);
    PrefetchNavDatabase(good);
    TNavTestMap first, second;
    EXPECT_EQ(first.Load(other), 0);
    EXPECT_EQ(second.Load(good), 0);
    EXPECT_TRUE(contentOf(first) == loaded);
    EXPECT_TRUE(contentOf(second) == loaded);
    PrefetchNavDatabase(good);
    DropNavDatabasePrefetch();
    EXPECT_EQ(CheckNavDatabase(good), 0);
}

// A taxiway without paths is left out, and so are the points that follow
// its record: the next record is read where it really starts.
TEST(NavDatabase, TaxiwayWithoutPathsIsSkippedWithItsPoints)
{
    TTempDir dir;
    const std::string path = dir.File("taxi.kvx4");
    TNavTestMap a;
    auto* bare = new TTaxiObject(a.TaxiLayer, a.P.Taxi);
    bare->Title = "EDDF";
    bare->AssignEntries({}, {{Units(50.0), Units(8.5)}, {Units(50.1), Units(8.6)}});
    auto* full = new TTaxiObject(a.TaxiLayer, a.P.Taxi);
    full->Title = "EDDM";
    full->AssignEntries({{0, 1, 1800}}, {{Units(48.3), Units(11.7)}, {Units(48.4), Units(11.8)}});
    ASSERT_EQ(SaveNavDatabase(path, a.P), 0);

    TNavTestMap b;
    ASSERT_EQ(b.Load(path), 0);
    ASSERT_EQ(b.TaxiLayer->ObjectCount(), 1);
    auto* taxi = dynamic_cast<TTaxiObject*>(b.TaxiLayer->GetObject(0));
    ASSERT_NE(taxi, nullptr);
    EXPECT_EQ(taxi->Title, "EDDM");
    ASSERT_EQ(taxi->PointCount(), 2);
    EXPECT_EQ(taxi->Points()[1].Lat, Units(48.4));
    EXPECT_EQ(taxi->Position(), MakeGeoPoint(Units(11.7), Units(48.3)));
}

// ---------------------------------------------------------------------------
// The older layout

TEST(NavDatabase, MinorVersionZeroIsWidenedAndSavedAsOne)
{
    TTempDir dir;
    const std::string path = dir.File("old.kvx4");
    TNavDbHeader header = MakeNavDbHeader();
    header.Common.MinorVersion = 0;
    TAirportInfo airport = AirportRec("EDDF", 50.03, 8.57);
    airport.ParkingCount = 2;
    const _tag_parking_rec40 parkings[2] = {{_tag_parking_rec41::MakeTypeAndNumber(2, 5), 12},
                                            {_tag_parking_rec41::MakeTypeAndNumber(8, 112), 0x004B}};
    TGpsNode gps = GpsRec("DOMUX", "ED", 50.5, 9.0);
    gps.RouteCount = 1;
    _tag_rte_rec_v40 segment{};
    segment.Kind = kcJetRoute;
    segment.NextLat = Units(51);
    segment.NextLon = Units(9.5);
    std::memcpy(segment.Name, "UL607", 5);
    segment.NextIdent = EncodeIdent("KOVAN");
    segment.PrevRegion = 0x00AB'0222;  // high halves where the altitude words now are
    segment.NextRegion = 0x00CD'0333;
    header.Sections[nsAirport] = {128, 1};
    header.Sections[nsGps] = {128 + 60 + 2 * 4, 1};
    std::vector<uint8_t> old;
    Append(old, header);
    Append(old, airport);
    Append(old, parkings);
    Append(old, gps);
    Append(old, segment);
    WriteBytes(path, old);

    TNavTestMap m;
    ASSERT_EQ(m.Load(path), 0);
    auto* eddf = dynamic_cast<TAirportObject*>(m.AirportLayer->GetObject(0));
    ASSERT_NE(eddf, nullptr);
    ASSERT_EQ(eddf->Parkings().size(), 2u);
    _tag_parking_rec41 widened{};  // every byte 0 but the two old words at +2 and +4
    widened.TypeAndNumber = parkings[1].TypeAndNumber;
    widened.NameWord = 0x004B;
    EXPECT_EQ(std::memcmp(&eddf->Parkings()[1], &widened, sizeof widened), 0);
    EXPECT_EQ(eddf->Parkings()[0].ParkingNumber(), 5);
    auto* domux = dynamic_cast<TGpsObject*>(m.GpsLayer->GetObject(0));
    ASSERT_NE(domux, nullptr);
    ASSERT_EQ(domux->Segments().size(), 1u);
    EXPECT_EQ(domux->Segments()[0].PrevRegion, 0x0222);
    EXPECT_EQ(domux->Segments()[0].PrevAltitude, 0);
    EXPECT_EQ(domux->Segments()[0].NextRegion, 0x0333);
    EXPECT_EQ(domux->Segments()[0].NextAltitude, 0);

    // Saved again: minor version 1, 20-byte parking records, airports then
    // GPS waypoints in the writer's order.
    const std::vector<uint8_t> saved = BuildNavDatabase(m.P);
    TNavDbHeader expectedHeader = MakeNavDbHeader();
    expectedHeader.Sections[nsAirport] = {128, 1};
    expectedHeader.Sections[nsGps] = {128 + 60 + 2 * 20, 1};
    _tag_parking_rec41 first{};
    first.TypeAndNumber = parkings[0].TypeAndNumber;
    first.NameWord = 12;
    _tag_rte_rec_v4 converted{};
    std::memcpy(&converted, &segment, sizeof converted);
    converted.PrevAltitude = 0;
    converted.NextAltitude = 0;
    std::vector<uint8_t> expected;
    Append(expected, expectedHeader);
    Append(expected, airport);
    Append(expected, first);
    Append(expected, widened);
    Append(expected, gps);
    Append(expected, converted);
    EXPECT_EQ(saved, expected);
}

// ---------------------------------------------------------------------------
// Saving

TEST(NavDatabase, FailedSaveKeepsTheOldFile)
{
    TTempDir dir;
    const std::string path = dir.File("db.kvx4");
    TNavTestMap empty;
    ASSERT_EQ(SaveNavDatabase(path, empty.P), 0);
    const std::vector<uint8_t> old = ReadFileBytes(path);

    TNavTestMap full;
    FillSample(full);
    TScriptedMessageBoxes boxes;
    InjectWriteFault(ENOSPC, 200);
    const int rc = SaveNavDatabase(path, full.P);
    ClearWriteFault();
    EXPECT_EQ(rc, 112);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"db.kvx4"});
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text.rfind("Can't write to file: " + path + "\rError Code 112", 0), 0u)
        << boxes.Last().Text;
}

TEST(NavDatabase, StartupDatabaseAsksOnlyWhenItExists)
{
    const std::string path = GetStartupDatabaseFileName();
    std::remove(path.c_str());
    TNavTestMap m;
    FillSample(m);
    const std::vector<uint8_t> database = BuildNavDatabase(m.P);
    TNavTestMap empty;

    {
        SCOPED_TRACE("no file yet: written without a question");
        TScriptedMessageBoxes boxes;
        EXPECT_TRUE(SaveStartupDatabase(m.P));
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(ReadFileBytes(path), database);
    }
    {
        SCOPED_TRACE("answered No: nothing written");
        TScriptedMessageBoxes boxes({IDNO});
        EXPECT_FALSE(SaveStartupDatabase(empty.P));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "Save this database as startup?\r(KVX) will automatical reload it on next run)");
        EXPECT_EQ(boxes.Last().Flags & MB_YESNO, MB_YESNO);
        EXPECT_EQ(ReadFileBytes(path), database);
    }
    {
        SCOPED_TRACE("answered Yes: written");
        TScriptedMessageBoxes boxes({IDYES});
        EXPECT_TRUE(SaveStartupDatabase(empty.P));
        EXPECT_EQ(ReadFileBytes(path).size(), 128u);
    }
    std::remove(path.c_str());
}
