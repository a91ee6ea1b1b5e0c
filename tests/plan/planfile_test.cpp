// Own plan and track files: which elements a plan is written as, round trips
// through the container, every way a file can fail to be a plan (the
// caller's data stays as it was), failed saves (the old file stays and the
// failure is reported), the open-error boxes and the format a plain save uses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "core/container.h"
#include "core/kvxutils.h"
#include "plan/planfile.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

std::string Bytes(const TLegRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }
std::string Bytes(const TAircraftBlock& b) { return std::string(reinterpret_cast<const char*>(&b), sizeof b); }

TLegRecord Leg(uint16_t kind, const char* ident, double lat, double lon)
{
    TLegRecord leg = MakeLegRecord(kind);
    SetLegIdent(leg, ident);
    SetLegName(leg, ident);
    leg.nLatY = lat;
    leg.nLonX = lon;
    leg.nAlt = 5000;
    leg.wWindHdg = 45;
    leg.wWindVel = 12;
    return leg;
}

TLegRecord AirportLeg(const char* ident, double lat, double lon) { return Leg(kcAirport, ident, lat, lon); }

TPlanFileData SamplePlan()
{
    TPlanFileData d;
    d.AltitudeMode = amAutomatic;
    d.HasAircraft = true;
    std::memset(&d.Aircraft, 0, sizeof d.Aircraft);
    d.Aircraft.RecordMark = 2;
    d.Aircraft.MaxFuel = 56;
    d.Aircraft.CruiseSpeed = 122;
    d.Aircraft.CraftType = ctProp;
    SetFixedString(d.Aircraft.Name, "Cessna 172", false);
    d.HasAlternate = true;
    d.Alternate = AirportLeg("KPDX", 45.5, -122.5);
    d.Legs = {AirportLeg("KSEA", 47.5, -122.25), Leg(kcVor, "SEA", 47.25, -122.25),
              Leg(kcNdb, "OL", 46.75, -122.75), AirportLeg("KPDX", 45.5, -122.5)};
    return d;
}

// A data set that no read should leave changed.
TPlanFileData Sentinel()
{
    TPlanFileData d;
    d.AltitudeMode = amManual;
    d.HasAircraft = true;
    SetFixedString(d.Aircraft.Name, "untouched", false);
    d.Legs = {Leg(kcFix, "KEEP", 1, 2)};
    return d;
}

void ExpectSameData(const TPlanFileData& a, const TPlanFileData& b)
{
    EXPECT_EQ(a.AltitudeMode, b.AltitudeMode);
    EXPECT_EQ(a.HasAircraft, b.HasAircraft);
    EXPECT_EQ(Bytes(a.Aircraft), Bytes(b.Aircraft));
    EXPECT_EQ(a.HasAlternate, b.HasAlternate);
    if (a.HasAlternate && b.HasAlternate) {
        EXPECT_EQ(Bytes(a.Alternate), Bytes(b.Alternate));
    }
    ASSERT_EQ(a.Legs.size(), b.Legs.size());
    for (size_t i = 0; i < a.Legs.size(); ++i) {
        SCOPED_TRACE("leg " + std::to_string(i));
        EXPECT_EQ(Bytes(a.Legs[i]), Bytes(b.Legs[i]));
    }
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Every occurrence replaced (an element's name in its start and end tag).
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    for (; at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

void WriteContainer(const std::string& path, const std::string& payload, TContainerKind kind)
{
    TMemoryStream s(std::vector<uint8_t>(payload.begin(), payload.end()));
    ASSERT_EQ(WriteContainerFile(path, s, kind), 0);
}

} // namespace

TEST(PlanFile, LegsAreWrittenAsAirportElementsOrLegs)
{
    struct Case {
        const char* name;
        std::vector<TLegRecord> legs;
        bool departure, destination;
        size_t legElements;
    };
    const TLegRecord apt1 = AirportLeg("KSEA", 47.5, -122.25), apt2 = AirportLeg("KPDX", 45.5, -122.5);
    const TLegRecord vor = Leg(kcVor, "SEA", 47.25, -122.25), ndb = Leg(kcNdb, "OL", 46.75, -122.75);
    const Case cases[] = {
        {"one airport: departure only, no Legs", {apt1}, true, false, 0},
        {"one VOR: the only Leg", {vor}, false, false, 1},
        {"VOR to airport: destination only", {vor, ndb, apt2}, false, true, 2},
        {"airport to VOR: departure only", {apt1, vor}, true, false, 1},
        {"two airports: no Legs", {apt1, apt2}, true, true, 0},
        {"airport, VOR, NDB, airport", {apt1, vor, ndb, apt2}, true, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanFileData data;
        data.Legs = c.legs;
        const std::string text = PlanDocumentText(data);
        EXPECT_EQ(Occurrences(text, "<DepartureAirport>"), c.departure ? 1u : 0u);
        EXPECT_EQ(Occurrences(text, "<DestinationAirport>"), c.destination ? 1u : 0u);
        EXPECT_EQ(Occurrences(text, "<Leg>"), c.legElements);
        EXPECT_EQ(Occurrences(text, "<Legs>"), c.legElements ? 1u : 0u);
        EXPECT_EQ(Occurrences(text, "<Aircraft>"), 1u);
        EXPECT_EQ(Occurrences(text, "<AlternateAirport>"), 0u);

        TPlanFileData back;
        ASSERT_TRUE(ParsePlanDocumentText(text, back).Ok());
        ASSERT_EQ(back.Legs.size(), c.legs.size());
        for (size_t i = 0; i < c.legs.size(); ++i)
            EXPECT_EQ(LegIdent(back.Legs[i]), LegIdent(c.legs[i]));
    }
}

TEST(PlanFile, PlanFileRoundTrip)
{
    TTempDir dir;
    const std::string path = dir.File("trip.kvx4");
    const TPlanFileData plan = SamplePlan();
    ASSERT_TRUE(WritePlanFile(path, plan).Ok());
    EXPECT_EQ(GetContainerFileKind(path), ckPlan);

    TPlanFileData back = Sentinel();
    const TPlanFileResult r = ReadPlanFile(path, back);
    ASSERT_TRUE(r.Ok()) << r.Code << " " << r.Detail;
    ExpectSameData(back, plan);

    // The file holds the document as single-byte text, PlanType first.
    TMemoryStream payload;
    ASSERT_EQ(ReadContainerFile(path, payload, ckPlan), 0);
    const std::string text(payload.Data().begin(), payload.Data().end());
    EXPECT_EQ(text, PlanDocumentText(plan));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<KvxFlightPlan>\n  <PlanType value=\"0\" />\n", 0), 0u);
}

TEST(PlanFile, TrackFileRoundTrip)
{
    TTempDir dir;
    const std::string path = dir.File("trip.track.kvx4");
    std::vector<TLegRecord> legs = SamplePlan().Legs;
    legs[1].nEndLatY = 47.125;  // carried by Leg elements
    ASSERT_TRUE(WriteTrackFile(path, legs).Ok());
    EXPECT_EQ(GetContainerFileKind(path), ckTrack);

    TMemoryStream payload;
    ASSERT_EQ(ReadContainerFile(path, payload, ckTrack), 0);
    const std::string text(payload.Data().begin(), payload.Data().end());
    EXPECT_NE(text.find("<PlanType value=\"0\" />"), std::string::npos);
    EXPECT_EQ(Occurrences(text, "<Leg>"), legs.size());  // airports too
    EXPECT_EQ(text.find("Aircraft"), std::string::npos);
    EXPECT_EQ(text.find("Airport>"), std::string::npos);

    std::vector<TLegRecord> back = {Leg(kcFix, "OLD", 0, 0)};
    ASSERT_TRUE(ReadTrackFile(path, back).Ok());
    ASSERT_EQ(back.size(), legs.size());
    for (size_t i = 0; i < legs.size(); ++i)
        EXPECT_EQ(Bytes(back[i]), Bytes(legs[i]));

    // A track is not a plan, nor the other way round.
    TPlanFileData data = Sentinel();
    EXPECT_EQ(ReadPlanFile(path, data).Code, pfInvalidFormat);
    ASSERT_TRUE(WritePlanFile(dir.File("plan.kvx4"), SamplePlan()).Ok());
    EXPECT_EQ(ReadTrackFile(dir.File("plan.kvx4"), back).Code, pfInvalidFormat);
    EXPECT_EQ(back.size(), legs.size());
}

TEST(PlanFile, NothingToSaveWritesNoFile)
{
    TTempDir dir;
    TPlanFileData empty = SamplePlan();
    empty.Legs.clear();
    EXPECT_EQ(WritePlanFile(dir.File("p.kvx4"), empty).Code, pfNoLegs);
    EXPECT_EQ(WriteTrackFile(dir.File("t.kvx4"), {}).Code, pfNoLegs);
    EXPECT_TRUE(ListFolder(dir.Path()).empty());
}

TEST(PlanFile, FilesThatAreNotPlansLeaveTheDataAlone)
{
    TTempDir dir;
    const std::string good = PlanDocumentText(SamplePlan());
    auto replaced = [&](const std::string& what, const std::string& with) { return ReplaceAll(good, what, with); };

    // Files made by hand: a valid plan, then damaged on disk.
    const std::string valid = dir.File("valid.kvx4");
    WriteContainer(valid, good, ckPlan);
    const std::vector<uint8_t> validBytes = ReadFileBytes(valid);
    auto damaged = [&](const char* name, size_t keep, int flipAt) {
        std::vector<uint8_t> b = validBytes;
        if (flipAt >= 0)
            b[flipAt] ^= 0x55;
        b.resize(std::min(keep, b.size()));
        const std::string path = dir.File(name);
        WriteFileText(path, std::string(b.begin(), b.end()));
        return path;
    };
    auto payload = [&](const char* name, const std::string& text) {
        const std::string path = dir.File(name);
        WriteContainer(path, text, ckPlan);
        return path;
    };
    const std::string track = dir.File("track.kvx4");
    WriteContainer(track, good, ckTrack);

    struct Case { const char* name; std::string path; int code; };
    const Case cases[] = {
        {"missing file", dir.File("nowhere.kvx4"), 2},
        {"a track (wrong kind)", track, pfInvalidFormat},
        {"head only", damaged("head.kvx4", 64, -1), pfInvalidFormat},
        {"truncated stream", damaged("short.kvx4", validBytes.size() - 5, -1), pfInvalidFormat},
        {"shorter than a head", damaged("tiny.kvx4", 20, -1), pfInvalidFormat},
        {"stream byte changed", damaged("flip.kvx4", validBytes.size(), 70), pfDigestMismatch},
        {"garbled XML", payload("garbled.kvx4", good.substr(0, good.size() / 2)), pfInvalidFormat},
        {"plain text", payload("text.kvx4", "KSEA SEA OL KPDX"), pfInvalidFormat},
        {"empty payload", payload("empty.kvx4", ""), pfInvalidFormat},
        {"no root", payload("noroot.kvx4", "<?xml version=\"1.0\"?>\n"), pfInvalidFormat},
        {"other root", payload("other.kvx4", replaced("KvxFlightPlan>", "FlightPlan>")),
         pfInvalidFormat},
        {"no PlanType", payload("notype.kvx4", replaced("<PlanType value=\"0\" />", "")), pfInvalidFormat},
        {"PlanType not a number",
         payload("modex.kvx4", replaced("<PlanType value=\"0\"", "<PlanType value=\"auto\"")), pfInvalidFormat},
        {"Leg value not a number", payload("nan.kvx4", replaced("<nFreq>0</nFreq>\n      <szId>OL",
                                                                "<nFreq>35O</nFreq>\n      <szId>OL")),
         pfInvalidFormat},
        {"Leg value missing", payload("gap.kvx4", replaced("<nFreq>0</nFreq>\n      <szId>OL", "<szId>OL")),
         pfInvalidFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanFileData data = Sentinel();
        const TPlanFileResult r = ReadPlanFile(c.path, data);
        EXPECT_EQ(r.Code, c.code) << r.Detail;
        EXPECT_FALSE(r.Ok());
        ExpectSameData(data, Sentinel());

        if (c.path == track)
            continue;  // a sound track
        std::vector<TLegRecord> legs = Sentinel().Legs;
        EXPECT_NE(ReadTrackFile(c.path, legs).Code, 0);
        ASSERT_EQ(legs.size(), 1u);
        EXPECT_EQ(LegIdent(legs[0]), "KEEP");
    }

    // The failed open of a missing file names it.
    TPlanFileData data;
    EXPECT_NE(ReadPlanFile(dir.File("nowhere.kvx4"), data).Detail.find("nowhere.kvx4"), std::string::npos);
}

TEST(PlanFile, APlanTypeThatIsNoModeLoadsTheLegsWithoutAMode)
{
    TTempDir dir;
    const TPlanFileData plan = SamplePlan();
    const std::string good = PlanDocumentText(plan);
    struct Case { const char* name; const char* value; bool hasMode; TAltitudeMode mode; };
    const Case cases[] = {
        {"manual", "2", true, amManual},
        {"automatic", "0", true, amAutomatic},
        {"next number", "3", false, amAircraft},
        {"seven", "7", false, amAircraft},
        {"negative", "-1", false, amAircraft},
        {"largest", "2147483647", false, amAircraft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".kvx4");
        WriteContainer(path, ReplaceAll(good, "<PlanType value=\"0\"", std::string("<PlanType value=\"") + c.value + "\""),
                       ckPlan);
        TPlanFileData data = Sentinel();
        const TPlanFileResult r = ReadPlanFile(path, data);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(data.HasAltitudeMode, c.hasMode);
        EXPECT_EQ(data.AltitudeMode, c.mode);
        // Everything else reads as from any plan file.
        TPlanFileData expected = plan;
        expected.AltitudeMode = c.mode;
        ExpectSameData(data, expected);
    }
}

TEST(PlanFile, OptionalPartsThatDoNotReadAreLeftOut)
{
    const TPlanFileData plan = SamplePlan();
    const std::string good = PlanDocumentText(plan);
    auto replaced = [&](const std::string& what, const std::string& with) { return ReplaceAll(good, what, with); };
    // The departure's and destination's wType are the second and third
    // "<wType>4" after the alternate's.
    auto nth = [&](const std::string& text, const std::string& what, int n) {
        size_t at = std::string::npos;
        for (int i = 0; i < n; ++i)
            at = text.find(what, at == std::string::npos ? 0 : at + 1);
        return at;
    };
    auto replacedNth = [&](const std::string& what, int n, const std::string& with) {
        std::string t = good;
        t.replace(nth(t, what, n), what.size(), with);
        return t;
    };

    struct Case {
        const char* name;
        std::string text;
        bool aircraft, alternate;
        std::vector<std::string> idents;
    };
    const std::vector<std::string> all = {"KSEA", "SEA", "OL", "KPDX"};
    const Case cases[] = {
        {"as written", good, true, true, all},
        {"aircraft value bad", replaced("<MaxFuel>56</MaxFuel>", "<MaxFuel>lots</MaxFuel>"), false, true, all},
        {"no aircraft", replaced("Aircraft>", "Aeroplane>"), false, true, all},
        {"alternate value bad", replacedNth("<nAlt>5000000</nAlt>", 1, "<nAlt>high</nAlt>"), true, false, all},
        {"alternate not an airport", replacedNth("<wType>4</wType>", 1, "<wType>3</wType>"), true, false, all},
        {"departure value bad", replacedNth("<nAlt>5000000</nAlt>", 2, "<nAlt/>"), true, true, {"SEA", "OL", "KPDX"}},
        {"departure not an airport", replacedNth("<wType>4</wType>", 2, "<wType>3</wType>"), true, true,
         {"SEA", "OL", "KPDX"}},
        {"destination value bad", replacedNth("<nAlt>5000000</nAlt>", 3, "<nAlt>x</nAlt>"), true, true,
         {"KSEA", "SEA", "OL"}},
        {"no Legs element", replaced("Legs>", "Route>"), true, true, {"KSEA", "KPDX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanFileData data = Sentinel();
        const TPlanFileResult r = ParsePlanDocumentText(c.text, data);
        ASSERT_TRUE(r.Ok()) << r.Detail;
        EXPECT_EQ(data.HasAircraft, c.aircraft);
        if (c.aircraft) {
            EXPECT_EQ(Bytes(data.Aircraft), Bytes(plan.Aircraft));
        }
        EXPECT_EQ(data.HasAlternate, c.alternate);
        if (!c.alternate) {
            EXPECT_EQ(Bytes(data.Alternate), std::string(sizeof(TLegRecord), '\0'));
        }
        std::vector<std::string> idents;
        for (const TLegRecord& leg : data.Legs)
            idents.push_back(LegIdent(leg));
        EXPECT_EQ(idents, c.idents);
    }
}

TEST(PlanFile, FailedSaveIsReportedAndKeepsTheOldFile)
{
    TTempDir dir;
    const std::string plan = dir.File("keep.kvx4"), track = dir.File("keep.track.kvx4");
    TPlanFileData first = SamplePlan();
    first.Legs.resize(2);
    ASSERT_TRUE(WritePlanFile(plan, first).Ok());
    ASSERT_TRUE(WriteTrackFile(track, first.Legs).Ok());
    const std::vector<uint8_t> planBefore = ReadFileBytes(plan), trackBefore = ReadFileBytes(track);

    struct Case { const char* name; uint64_t allowed; };
    const Case cases[] = {{"first write fails", 0}, {"fails after the head", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InjectWriteFault(ENOSPC, c.allowed);
        const TPlanFileResult p = WritePlanFile(plan, SamplePlan());
        ClearWriteFault();
        InjectWriteFault(ENOSPC, c.allowed);
        const TPlanFileResult t = WriteTrackFile(track, SamplePlan().Legs);
        ClearWriteFault();

        EXPECT_FALSE(p.Ok());
        EXPECT_EQ(p.Code, 112) << p.Detail;  // ERROR_DISK_FULL
        EXPECT_FALSE(p.Detail.empty());
        EXPECT_FALSE(t.Ok());
        EXPECT_EQ(t.Code, 112) << t.Detail;
        EXPECT_EQ(ReadFileBytes(plan), planBefore);
        EXPECT_EQ(ReadFileBytes(track), trackBefore);
        EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"keep.kvx4", "keep.track.kvx4"}));
    }

    // A target that cannot be written at all: a folder in its place.
    const TPlanFileResult r = WritePlanFile(dir.Path(), SamplePlan());
    EXPECT_EQ(r.Code, 5);  // ERROR_ACCESS_DENIED
    EXPECT_FALSE(r.Detail.empty());
}

TEST(PlanFile, OpenErrorBoxes)
{
    TScriptedMessageBoxes boxes;
    IMessageBoxSink* previous = SetMessageBoxSink(&boxes);
    struct Case { const char* name; int code; const char* text; };
    const Case cases[] = {
        {"digest", -3, "Can't open file: /p/a.kvx4\rMD5 Hashsums don't match"},
        {"format", -2, "Can't open file: /p/a.kvx4\rInvalid flight plan format"},
        {"seek", -1, "Can't open file: /p/a.kvx4\rSeek past end of file"},
        {"system", 2, "Can't open file: /p/a.kvx4\rError Code 2\r(The system cannot find the file specified.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPlanFileOpenError("/p/a.kvx4", {c.code, "detail"});
        const TMessageBoxCall box = boxes.Last();
        EXPECT_EQ(box.Text, c.text);
        EXPECT_EQ(box.Caption, GetApplicationTitle());
        EXPECT_EQ(box.Flags, unsigned{MB_OK | MB_ICONERROR});
    }
    ShowPlanFileOpenError("/p/a.kvx4", {});
    EXPECT_EQ(boxes.Count(), 4u);  // success shows nothing
    SetMessageBoxSink(previous);
}

TEST(PlanFile, PlainSaveKeepsTheFormatTheFileWasOpenedIn)
{
    struct Case { const char* name; int openKind; TSimPlanFormat sim; TPlanSaveKind save; };
    const Case cases[] = {
        {"own plan", pokOwnPlan, TSimPlanFormat::Unknown, pskOwnPlan},
        // Index 2 of the open dialog is the older binary plan, index 2 of the
        // save dialog FSX: the older format is never written, so ask.
        {"older plan", pokLegacyPlan, TSimPlanFormat::Unknown, pskNone},
        // Index 3 opens either simulator format; index 3 saves FS2004.
        {"FSX plan", pokSimPlan, TSimPlanFormat::Fsx, pskFsxPlan},
        {"FS2004 plan", pokSimPlan, TSimPlanFormat::Fs2004, pskFs2004Plan},
        {"simulator plan of unknown format", pokSimPlan, TSimPlanFormat::Unknown, pskNone},
        {"all files opened nothing", pokAllFiles, TSimPlanFormat::Unknown, pskNone},
        {"no such index", 9, TSimPlanFormat::Fsx, pskNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveKindForOpenedFile(c.openKind, c.sim), c.save);
    }
}
