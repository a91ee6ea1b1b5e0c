// Procedure points as legs and legs as points, and the conversions of a plan
// into an airport's procedure file: written and read back through the
// procedure reader, other procedures kept, names matched without regard to
// case, the question before a name is replaced, and failures that leave the
// file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plan/procedures.h"
#include "plan/sidstar.h"
#include "platform/errors.h"
#include "platform/savefile.h"
#include "programdir.h"
#include "testutil.h"

namespace {

// Builds a leg of the given kind from its ident, name, position, frequency and altitude.
// GroundSpeed goes into nCorrectedSpeed, which the point conversion reads as the point's speed.
TLegRecord Leg(uint16_t Kind, const char* Ident, const char* Name, double Lat, double Lon, double Freq = 0,
               double Alt = 0, double GroundSpeed = 0)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Name);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    leg.nFreq = Freq;
    leg.nAlt = Alt;
    leg.nCorrectedSpeed = GroundSpeed;
    return leg;
}

// Every point of a WAYPOINT list as the plan reads it.
std::vector<TProcedurePoint> ReadPoints(const TXMLWAYPOINTTypeList& List)
{
    // A point that fails to read is still appended, and its index goes into the failure message,
    // so list sizes can still be compared.
    std::vector<TProcedurePoint> points;
    for (int i = 0; i < List.Count(); ++i) {
        TProcedurePoint p;
        EXPECT_TRUE(ReadProcedurePoint(List.Items(i), p)) << i;
        points.push_back(p);
    }
    return points;
}

std::vector<std::string> Names(const TXMLProcedureTypeList& List)
{
    // Collects the description attribute of each procedure, in file order.
    std::vector<std::string> names;
    for (int i = 0; i < List.Count(); ++i)
        names.push_back(List.Items(i).description());
    return names;
}

// KSEA's file as another writer left it, under an upper-case name: two
// departures, an arrival with a transition, and a comment.
const char* const kKsea = R"(<?xml version="1.0" encoding="UTF-8"?>
<DPSTAR>
  <!-- written by hand -->
  <DP description="SEA1">
    <WAYPOINT kind="I" freq="0" id="A" name="A" lat="0" lon="0" alt="0" speed="0"/>
  </DP>
  <DP description="Civet 5A">
    <WAYPOINT kind="I" freq="0" id="B" name="B" lat="0" lon="0" alt="0" speed="0"/>
  </DP>
  <STAR description="ARR9">
    <WAYPOINT kind="V" freq="116800000" id="SEA" name="SEATTLE" lat="0" lon="0" alt="0" speed="0"/>
    <TRANSITION Description="EAST">
      <WAYPOINT kind="I" freq="0" id="E1" name="E1" lat="0" lon="0" alt="0" speed="0"/>
    </TRANSITION>
    <TRANSITION Description="WEST">
      <WAYPOINT kind="I" freq="0" id="W1" name="W1" lat="0" lon="0" alt="0" speed="0"/>
    </TRANSITION>
  </STAR>
</DPSTAR>
)";

class ConvertTest : public ::testing::Test {
protected:
    // program_ is declared before over_, so the temporary directory exists when the override is
    // built from its path. On teardown the override goes first.
    ConvertTest() : over_(program_.Path())
    {
        // A plan that starts at an airport, passes a VOR and an NDB of
        // procedure kinds and ends at a GPS point.
        legs_ = {Leg(kcAirport, "KSEA", "SEATTLE TACOMA", 47.5, -122.3, 0, 433, 0),
                 Leg(kcVor, "SEA", "SEATTLE", 47.25, -122.5, 116.8, 3000.5, 180.5),
                 Leg(kcApproachNdb, "NOLLA", "NOLLA", 47.0, -122.75, 362, 4000, 181.5),
                 Leg(kcGps, "FIX1", "K1.FIX1", 46.75, -123.0, 0, 5000, 200)};
    }
    // Procedure files live in the dpstar folder of the overridden program directory. That folder
    // does not exist until a conversion makes it.
    std::string Folder() const { return program_.File("dpstar"); }

    TTempDir program_;
    TProgramDirOverride over_;
    std::vector<TLegRecord> legs_;
};

TEST(ProcedureLegs, PointsBecomeLegsOfTheirType)
{
    struct Case {
        const char* name;
        int type;
        TProcedurePointKind point;
        uint16_t kind;
        double freq;
    };
    // Kinds 15 to 17 are DP VOR, NDB and other, 20 to 22 are STAR, and 27 to 29 are approach. Each
    // row pairs a procedure type and point kind with the leg kind it must produce.
    const Case cases[] = {
        {"DP VOR", pkDP, TProcedurePointKind::ppVor, 15, 113.9},
        {"DP NDB", pkDP, TProcedurePointKind::ppNdb, 16, 415},
        {"DP other", pkDP, TProcedurePointKind::ppOther, 17, 0},
        {"STAR VOR", pkSTAR, TProcedurePointKind::ppVor, 20, 113.9},
        {"STAR NDB", pkSTAR, TProcedurePointKind::ppNdb, 21, 415},
        {"STAR other", pkSTAR, TProcedurePointKind::ppOther, 22, 0},
        {"approach VOR", pkAPPROACH, TProcedurePointKind::ppVor, 27, 113.9},
        {"approach NDB", pkAPPROACH, TProcedurePointKind::ppNdb, 28, 415},
        {"approach other", pkAPPROACH, TProcedurePointKind::ppOther, 29, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProcedurePoint p;
        p.Kind = c.point;
        // Point frequencies are leg frequencies times 10^6: 113900000 becomes 113.9 and 415000000
        // becomes 415. Other points get 0 whatever the point holds.
        p.Freq = c.point == TProcedurePointKind::ppVor ? 113900000 : 415000000;  // ignored for other points
        p.Id = "LONGID9";
        p.Name = "Caf\xC3\xA9 ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // "Café ..." in UTF-8, 31 characters
        // Positions are degrees times 5,400,000: 47.5 × 5,400,000 = 256,500,000, and −122.3 ×
        // 5,400,000 = −660,420,000.
        p.Lat = 256500000;                                  // 47.5
        p.Lon = -660420000;                                 // -122.3
        p.Alt = 3000;
        p.Speed = 180;
        const TLegRecord leg = MakeProcedureLeg(p, c.type);
        EXPECT_EQ(leg.wType, c.kind);
        EXPECT_EQ(leg.Size, LegRecordSize);
        EXPECT_DOUBLE_EQ(leg.nFreq, c.freq);
        // Identifiers are cut to six characters.
        EXPECT_EQ(LegIdent(leg), "LONGID");
        // The leg keeps Windows-1252 bytes: 30 characters, é as 0xE9.
        EXPECT_EQ(LegName(leg), "Caf\xE9 ABCDEFGHIJKLMNOPQRSTUVWXY");
        EXPECT_DOUBLE_EQ(leg.nLatY, 47.5);
        EXPECT_DOUBLE_EQ(leg.nLonX, -122.3);
        // The point's altitude fills nAlt, nOriginalAlt and nManualAlt, and its speed fills both
        // nManualSpeed and nCorrectedSpeed.
        EXPECT_EQ(leg.nAlt, 3000);
        EXPECT_EQ(leg.nOriginalAlt, 3000);
        EXPECT_EQ(leg.nManualAlt, 3000);
        EXPECT_EQ(leg.nManualSpeed, 180);
        EXPECT_EQ(leg.nCorrectedSpeed, 180);
        EXPECT_EQ(leg.wMagDev, 0);
    }
}

TEST(ProcedureLegs, LegsBecomePointsByTheirKind)
{
    struct Case {
        const char* name;
        uint16_t kind;
        TProcedurePointKind point;
    };
    // NDB kinds 1, 16, 21, 28, 31, 34 and 37 map to NDB points, and VOR kinds 3, 15, 20, 27, 30,
    // 33 and 36 map to VOR points. Every other listed kind, including airport, ILS and top of
    // climb, becomes an other point.
    const Case cases[] = {
        {"NDB", 1, TProcedurePointKind::ppNdb},        {"DP NDB", 16, TProcedurePointKind::ppNdb},
        {"STAR NDB", 21, TProcedurePointKind::ppNdb},  {"approach NDB", 28, TProcedurePointKind::ppNdb},
        {"approach transition NDB", 31, TProcedurePointKind::ppNdb},
        {"departure transition NDB", 34, TProcedurePointKind::ppNdb},
        {"arrival transition NDB", 37, TProcedurePointKind::ppNdb},
        {"VOR", 3, TProcedurePointKind::ppVor},        {"DP VOR", 15, TProcedurePointKind::ppVor},
        {"STAR VOR", 20, TProcedurePointKind::ppVor},  {"approach VOR", 27, TProcedurePointKind::ppVor},
        {"approach transition VOR", 30, TProcedurePointKind::ppVor},
        {"departure transition VOR", 33, TProcedurePointKind::ppVor},
        {"arrival transition VOR", 36, TProcedurePointKind::ppVor},
        {"airport", 4, TProcedurePointKind::ppOther},  {"ILS", 2, TProcedurePointKind::ppOther},
        {"intersection", 9, TProcedurePointKind::ppOther},
        {"top of climb", 11, TProcedurePointKind::ppOther},
        {"jet route", 13, TProcedurePointKind::ppOther}, {"user fix", 23, TProcedurePointKind::ppOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every leg gets frequency 113.9, so the result shows which kinds keep it: 113,900,000 for
        // VOR and NDB points, 0 for others.
        const TProcedurePoint p =
            ProcedurePointFromLeg(Leg(c.kind, "ID", "Caf\xE9", 47.5, -122.3, 113.9, 3000.5, 181.5));
        EXPECT_EQ(p.Kind, c.point);
        EXPECT_EQ(p.Freq, c.point == TProcedurePointKind::ppOther ? 0 : 113900000);
        // The Windows-1252 name comes back in UTF-8.
        EXPECT_EQ(p.Name, "Caf\xC3\xA9");
        EXPECT_EQ(p.Lat, 256500000);
        EXPECT_EQ(p.Lon, -660420000);
        // Halves to even.
        EXPECT_EQ(p.Alt, 3000);
        EXPECT_EQ(p.Speed, 182);
    }
}

TEST_F(ConvertTest, NewFileReadsBackAsThePlan)
{
    // The folder must not exist beforehand, so the test also shows that the conversion creates it.
    ASSERT_FALSE(std::filesystem::exists(Folder()));
    int asked = 0;
    const TConvertOutcome r =
        ConvertToProcedure(legs_, "KSEA", pkDP, "CIVET 5A", [&](const std::string&) { return ++asked, true; });
    EXPECT_EQ(r, TConvertOutcome::Written);
    EXPECT_EQ(asked, 0);
    // The folder is made; the file takes the ident in lower case.
    EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"ksea.xml"});
    const std::string text = ReadFileText(Folder() + "/ksea.xml");
    // An rfind at 0 checks that the file begins with the declaration, standalone attribute
    // included.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << text;

    const TXMLDPSTARType root = LoadDPSTAR(Folder() + "/ksea.xml");
    ASSERT_EQ(root.DP().Count(), 1);
    EXPECT_EQ(root.DP()[0].description(), "CIVET 5A");
    const std::vector<TProcedurePoint> points = ReadPoints(root.DP()[0].WAYPOINT());
    ASSERT_EQ(points.size(), legs_.size());
    for (size_t i = 0; i < legs_.size(); ++i) {
        SCOPED_TRACE(i);
        // Each point read back must equal the direct conversion of its leg, so writing and reading
        // lose nothing beyond that conversion.
        const TProcedurePoint expected = ProcedurePointFromLeg(legs_[i]);
        EXPECT_EQ(points[i].Kind, expected.Kind);
        EXPECT_EQ(points[i].Id, expected.Id);
        EXPECT_EQ(points[i].Name, expected.Name);
        EXPECT_EQ(points[i].Lat, expected.Lat);
        EXPECT_EQ(points[i].Lon, expected.Lon);
        EXPECT_EQ(points[i].Alt, expected.Alt);
        EXPECT_EQ(points[i].Speed, expected.Speed);
        EXPECT_EQ(points[i].Freq, expected.Freq);
    }
    // The approach NDB is written as an NDB with its frequency.
    EXPECT_EQ(points[2].Kind, TProcedurePointKind::ppNdb);
    EXPECT_EQ(points[2].Freq, 362000000);
    // The attributes in the writers' order.
    EXPECT_NE(text.find("<WAYPOINT kind=\"V\" freq=\"116800000\" id=\"SEA\" name=\"SEATTLE\" lat=\"255150000\" "
                        "lon=\"-661500000\" alt=\"3000\" speed=\"180\""),
              std::string::npos)
        << text;
}

TEST_F(ConvertTest, ExistingFileKeepsItsOtherProcedures)
{
    // The file sits under an upper-case name, so the lookup by ident must ignore case.
    std::filesystem::create_directories(Folder());
    WriteFileText(Folder() + "/KSEA.xml", kKsea);
    struct Case {
        const char* name;
        int type;
        std::string procedure;
        bool answer;
        TConvertOutcome outcome;
        std::vector<std::string> asked;  // the names the question got
        std::vector<std::string> dps;
        std::vector<std::string> stars;
    };
    // The cases run in order on one file, each starting from what the previous one left.
    // Reordering them changes the expected lists.
    const Case cases[] = {
        {"a new departure goes last", pkDP, "NEW1", true, TConvertOutcome::Written, {},
         {"SEA1", "Civet 5A", "NEW1"}, {"ARR9"}},
        // The same name in another case asks; No keeps the procedure where it is.
        {"kept on No", pkDP, "CIVET 5A", false, TConvertOutcome::Kept, {"Civet 5A"},
         {"SEA1", "Civet 5A", "NEW1"}, {"ARR9"}},
        // Yes replaces it and moves it to the end of its list.
        {"replaced on Yes", pkDP, "civet 5a", true, TConvertOutcome::Written, {"Civet 5A"},
         {"SEA1", "NEW1", "civet 5a"}, {"ARR9"}},
        {"an approach in a file without any", pkAPPROACH, "ILS16R", true, TConvertOutcome::Written, {},
         {"SEA1", "NEW1", "civet 5a"}, {"ARR9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        // The callback records the name it is asked about, which is the stored spelling: the
        // request for "civet 5a" asks about "Civet 5A".
        const TConvertOutcome r = ConvertToProcedure(legs_, "KSEA", c.type, c.procedure, [&](const std::string& n) {
            asked.push_back(n);
            return c.answer;
        });
        EXPECT_EQ(r, c.outcome);
        EXPECT_EQ(asked, c.asked);
        // The file found without regard to case is the one written: no second file.
        EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"KSEA.xml"});
        const TXMLDPSTARType root = LoadDPSTAR(Folder() + "/KSEA.xml");
        EXPECT_EQ(Names(root.Procedures(pkDP)), c.dps);
        EXPECT_EQ(Names(root.Procedures(pkSTAR)), c.stars);
        // The arrival's transitions and points are untouched.
        ASSERT_EQ(root.STAR()[0].TRANSITION().Count(), 2);
        EXPECT_EQ(root.STAR()[0].TRANSITION()[1].Description(), "WEST");
        EXPECT_EQ(ReadPoints(root.STAR()[0].WAYPOINT())[0].Freq, 116800000);
    }
    // After all cases, the replaced departure at index 2 and the new approach each hold one point
    // per plan leg.
    const TXMLDPSTARType root = LoadDPSTAR(Folder() + "/KSEA.xml");
    EXPECT_EQ(root.DP()[2].WAYPOINT().Count(), static_cast<int>(legs_.size()));
    ASSERT_EQ(root.APPROACH().Count(), 1);
    EXPECT_EQ(root.APPROACH()[0].WAYPOINT().Count(), static_cast<int>(legs_.size()));
}

TEST_F(ConvertTest, TransitionsAreAddedOrRewrittenInPlace)
{
    std::filesystem::create_directories(Folder());
    WriteFileText(Folder() + "/KSEA.xml", kKsea);
    // No file, no procedure of that name: nothing written.
    EXPECT_EQ(ConvertToTransition(legs_, "KBFI", pkSTAR, "ARR9", "T", nullptr), TConvertOutcome::NoFile);
    EXPECT_EQ(ConvertToTransition(legs_, "KSEA", pkAPPROACH, "ARR9", "T", nullptr), TConvertOutcome::NoProcedure);
    EXPECT_EQ(ReadFileText(Folder() + "/KSEA.xml"), kKsea);

    // A new one goes last; an existing one (matched without regard to case)
    // is rewritten where it stands on Yes and kept on No.
    EXPECT_EQ(ConvertToTransition(legs_, "ksea", pkSTAR, "arr9", "NORTH", nullptr), TConvertOutcome::Written);
    std::vector<std::string> asked;
    // ask(answer) builds a callback that logs each name asked into asked and returns answer; the
    // inner lambda holds asked by reference.
    auto ask = [&](bool answer) {
        return [&asked, answer](const std::string& n) {
            asked.push_back(n);
            return answer;
        };
    };
    EXPECT_EQ(ConvertToTransition(legs_, "KSEA", pkSTAR, "ARR9", "east", ask(false)), TConvertOutcome::Kept);
    EXPECT_EQ(ConvertToTransition(legs_, "KSEA", pkSTAR, "ARR9", "east", ask(true)), TConvertOutcome::Written);
    // Both calls asked about the stored spelling "EAST". The Yes rewrote it in place under the
    // requested spelling "east".
    EXPECT_EQ(asked, (std::vector<std::string>{"EAST", "EAST"}));

    const TXMLDPSTARType root = LoadDPSTAR(Folder() + "/KSEA.xml");
    const TXMLTRANSITIONTypeList t = root.STAR()[0].TRANSITION();
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(t[0].Description(), "east");
    EXPECT_EQ(t[1].Description(), "WEST");
    EXPECT_EQ(t[2].Description(), "NORTH");
    // The rewritten transition now holds the plan's points with SEA second, while WEST keeps its
    // single point.
    EXPECT_EQ(ReadPoints(t[0]).size(), legs_.size());
    EXPECT_EQ(ReadPoints(t[0])[1].Id, "SEA");
    EXPECT_EQ(ReadPoints(t[1]).size(), 1u);
    // The arrival's own points and the departures are as they were.
    EXPECT_EQ(root.STAR()[0].WAYPOINT().Count(), 1);
    EXPECT_EQ(Names(root.Procedures(pkDP)), (std::vector<std::string>{"SEA1", "Civet 5A"}));
    // ProcedureNames also finds the file regardless of the ident's case, and returns an empty list
    // when no file exists.
    EXPECT_EQ(ProcedureNames("ksea", pkSTAR), std::vector<std::string>{"ARR9"});
    EXPECT_TRUE(ProcedureNames("KBFI", pkSTAR).empty());
}

TEST_F(ConvertTest, ConversionsKeepTheFilesCommentsAndProcessingInstructions)
{
    // The shipped files open with a notice; other writers add comments and
    // instructions of their own, in and around the procedures.
    const std::string file = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Fictional procedures: not for navigation. -->
<?xml-stylesheet type="text/xsl" href="dpstar.xsl"?>
<DPSTAR>
  <!-- departures -->
  <DP description="SEA1">
    <WAYPOINT kind="I" freq="0" id="A" name="A" lat="0" lon="0" alt="0" speed="0"/>
  </DP>
  <STAR description="ARR9">
    <!-- arrival notes -->
    <WAYPOINT kind="V" freq="116800000" id="SEA" name="SEATTLE" lat="0" lon="0" alt="0" speed="0"/>
    <TRANSITION Description="EAST">
      <?editor keep="yes"?>
      <WAYPOINT kind="I" freq="0" id="E1" name="E1" lat="0" lon="0" alt="0" speed="0"/>
    </TRANSITION>
  </STAR>
</DPSTAR>
<!-- end of file -->
)";
    // Each of these texts must survive every kind of conversion.
    const char* const kept[] = {
        "<!-- Fictional procedures: not for navigation. -->",
        "<?xml-stylesheet type=\"text/xsl\" href=\"dpstar.xsl\"?>",
        "<!-- departures -->",
        "<!-- arrival notes -->",
        "<?editor keep=\"yes\"?>",
        "<!-- end of file -->",
    };
    struct Case { const char* name; std::function<TConvertOutcome()> run; };
    const Case cases[] = {
        {"new departure", [&] { return ConvertToProcedure(legs_, "KSEA", pkDP, "NEW1", nullptr); }},
        {"departure replaced", [&] {
             return ConvertToProcedure(legs_, "KSEA", pkDP, "SEA1", [](const std::string&) { return true; });
         }},
        {"new transition", [&] { return ConvertToTransition(legs_, "KSEA", pkSTAR, "ARR9", "WEST", nullptr); }},
        {"transition rewritten", [&] {
             return ConvertToTransition(legs_, "KSEA", pkSTAR, "ARR9", "EAST",
                                        [](const std::string&) { return true; });
         }},
    };
    // Each case rewrites the original file first, so the cases do not depend on one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(Folder());
        WriteFileText(Folder() + "/KSEA.xml", file);
        ASSERT_EQ(c.run(), TConvertOutcome::Written);
        const std::string text = ReadFileText(Folder() + "/KSEA.xml");
        for (const char* k : kept)
            EXPECT_NE(text.find(k), std::string::npos) << k << "\n" << text;
        // The notice stays first after the declaration, and the file reads.
        EXPECT_LT(text.find(kept[0]), text.find("<DPSTAR>"));
        EXPECT_EQ(LoadDPSTAR(Folder() + "/KSEA.xml").STAR()[0].TRANSITION()[0].Description(), "EAST");
    }
}

TEST_F(ConvertTest, FailuresLeaveTheFileAsItWas)
{
    std::filesystem::create_directories(Folder());
    WriteFileText(Folder() + "/KSEA.xml", kKsea);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a full disk while saving",
         [&] {
             // The fault is cleared on both the throwing and the returning path, so it never stays
             // set for later cases. The exception is rethrown so that EXPECT_THROW sees it.
             InjectWriteFault(28 /* ENOSPC */, 10);
             try {
                 ConvertToProcedure(legs_, "KSEA", pkDP, "NEW", nullptr);
             } catch (...) {
                 ClearWriteFault();
                 throw;
             }
             ClearWriteFault();
         }},
        {"an ident that names no file", [&] { ConvertToProcedure(legs_, "../KSEA", pkDP, "NEW", nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.run(), EDpStarError);
        // After each failure the file is byte for byte as before, and no other file is left in the
        // folder.
        EXPECT_EQ(ReadFileText(Folder() + "/KSEA.xml"), kKsea);
        EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"KSEA.xml"});
    }
    // A file that does not read is not replaced by a new one.
    WriteFileText(Folder() + "/KSEA.xml", "<DPSTAR><DP");
    EXPECT_THROW(ConvertToProcedure(legs_, "KSEA", pkDP, "NEW", nullptr), EDpStarError);
    EXPECT_EQ(ReadFileText(Folder() + "/KSEA.xml"), "<DPSTAR><DP");
    // A transition conversion on the unreadable file fails the same way.
    EXPECT_THROW(ConvertToTransition(legs_, "KSEA", pkSTAR, "ARR9", "T", nullptr), EDpStarError);
}

}  // namespace
