// The printed flight plan, printed to PDF and read back with pdftotext: the
// page header, one row per leg with its values, the footer at the clock's
// time, pages continued when the plan is long, and the closest-navaid pages.
#include <gtest/gtest.h>

#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/acftblock.h"
#include "core/kvxutils.h"
#include "core/magvar.h"
#include "plan/kvxmsgs.h"
#include "plan/plnobj.h"
#include "plan/ui/planprn.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/records.h"
#include "tests/map/navtestmap.h"
#include "tests/planui/pdftext.h"
#include "testutil.h"

namespace {

// The window the printer asks for the aircraft block.
class TAircraftOwner final : public TWindowHost {
public:
    TAircraftBlock Aircraft{};
    LRESULT WindowProc(UINT Msg, WPARAM, LPARAM) override
    {
        return Msg == WM_KVX_GET_AIRCRAFT ? reinterpret_cast<LRESULT>(&Aircraft) : 0;
    }
};

struct TLegValues {
    uint16_t Kind;
    const char* Ident;
    const char* Name;
    double Lat, Lon, Alt, Freq;
    double Dist, Tdist, Ete, Tete, Fuel, Tfuel, Speed, Heading;
};

TLegRecord MakeLeg(const TLegValues& v)
{
    TLegRecord leg = MakeLegRecord(v.Kind);
    SetLegIdent(leg, v.Ident);
    SetLegName(leg, v.Name);
    leg.nLatY = v.Lat;
    leg.nLonX = v.Lon;
    leg.nAlt = v.Alt;
    leg.nFreq = v.Freq;
    leg.nDist = v.Dist;
    leg.nTdist = v.Tdist;
    leg.nEte = v.Ete;
    leg.nTete = v.Tete;
    leg.nFuel = v.Fuel;
    leg.nTFuel = v.Tfuel;
    leg.nCorrectedSpeed = v.Speed;
    leg.wCorrectedHdg = v.Heading;
    return leg;
}

class PlanPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationTitle("Korvex");
        std::memset(&owner.Aircraft, 0, sizeof owner.Aircraft);
        SetFixedString(owner.Aircraft.Name, "Boeing 737-800");
        owner.Aircraft.MaxFuel = 6875;
        owner.Aircraft.CruiseFuel = 850;
        owner.Aircraft.CruiseSpeed = 450;
        owner.Aircraft.CraftType = ctJet;
    }

    // Seattle to Boise over the Seattle VOR; the values a calculation would
    // have left in the legs, chosen so each prints differently.
    void ThreeLegs()
    {
        const TLegValues legs[] = {
            {kcAirport, "KSEA", "SEATTLE-TACOMA INTL", 47.5, -122.5, 433, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            {kcVor, "SEA", "SEATTLE", 47.25, -120.0, 18000, 116.8, 120.4, 120.4, 25.5, 25.5, 10, 10, 283.3, 94.6},
            {kcAirport, "KBOI", "BOISE AIR TERMINAL", 43.5, -116.25, 17950, 0, 250.2, 370.6, 58.9, 84.4, 20.2, 30.2,
             255, 120.4},
        };
        for (const TLegValues& v : legs)
            plan.AddLeg(MakeLeg(v));
    }

    // Prints into dir/Name.pdf at 14:07:09 on 5 March 2024.
    std::vector<std::string> Print(TPlanPrinter& Printer, const std::string& Name = "plan")
    {
        const TFixedClock clock({2024, 3, 5, 14, 7, 9});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const std::string file = dir.File(Name + ".pdf");
        printer.setOutputFileName(QString::fromStdString(file));
        EXPECT_TRUE(Printer.Print(printer));
        EXPECT_EQ(printer.docName(), "KVX Flight Plan");
        std::string error;
        auto pages = PdfPages(file, &error);
        EXPECT_FALSE(pages.empty()) << error;
        EXPECT_EQ(static_cast<int>(pages.size()), Printer.PageCount());
        return pages;
    }

    static bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

    TTempDir dir;
    TAircraftOwner owner;
    TFlightPlanObject plan{nullptr, " ", 0, nullptr};
    TMagVar magVar;
};

TEST_F(PlanPrintTest, OnePageWithTheHeaderOneRowPerLegAndTheFooter)
{
    ThreeLegs();
    TPlanPrinter printer(plan, false, true, &magVar);
    printer.SetOwnerWindow(owner.Handle());
    const auto pages = Print(printer);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& page = pages[0];

    EXPECT_TRUE(Has(PdfLineWith(page, "Departure:"), "SEATTLE-TACOMA INTL"));
    EXPECT_TRUE(Has(PdfLineWith(page, "Arrival:"), "BOISE AIR TERMINAL"));
    // 6875 gal / 850 gal/h x 450 kt = 3639.7 nm.
    EXPECT_TRUE(Has(page, "Plane: Boeing 737-800 (average range 3640 nm)"));
    for (const char* caption : {"Legs", "Leg type", "Alt", "Pos", "Hdg", "Freq", "Dist NM", "Spd KTS", "Fuel", "Time"})
        EXPECT_TRUE(Has(page, caption)) << caption;
    // The plan's fuel, 30.2 gal of jet fuel at 6.7 lb = 202 lb, and its time.
    const std::string totals = PdfLineWith(page, " 202");
    EXPECT_TRUE(Has(totals, "01:24")) << totals;

    struct Row { const char* ident; std::vector<std::string> upper; std::vector<std::string> lower; };
    const Row rows[] = {
        // The first row names the cells of the estimated and actual values.
        {"KSEA", {"APT", "433", "ACT/TOT", "EST", "EST", "EST"},
         {"Seattle-tacoma Intl", "N47", "30.00", "W122", "n/a", "REM", "ACT", "ACT"}},
        {"SEA", {"VOR", "FL180", "95", "120/120", "283", "67", "00:25"}, {"Seattle", "116.80", "250"}},
        {"KBOI", {"APT", "17950", "120", "250/371", "255", "135", "00:58"}, {"Boise Air Terminal", "n/a", " 0"}},
    };
    // The rows follow one another in leg order: the upper half of a row is
    // the line with its ident, the lower half what follows up to the next row.
    const std::vector<std::string> lines = PdfLines(page);
    std::vector<size_t> starts;
    size_t at = 0;
    for (const Row& row : rows) {
        const std::string ident = std::string(" ") + row.ident + " ";
        while (at < lines.size() && !Has(" " + lines[at] + " ", ident))
            ++at;
        ASSERT_LT(at, lines.size()) << row.ident;
        starts.push_back(at++);
    }
    starts.push_back(lines.size());
    for (size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(rows[r].ident);
        const std::string& upper = lines[starts[r]];
        for (const std::string& value : rows[r].upper)
            EXPECT_TRUE(Has(upper, value)) << value << " in " << upper;
        std::string lower;
        for (size_t i = starts[r] + 1; i < starts[r + 1] && i < starts[r] + 4; ++i)
            lower += lines[i] + "\n";
        for (const std::string& value : rows[r].lower)
            EXPECT_TRUE(Has(lower, value)) << value << " in " << lower;
    }
    EXPECT_TRUE(Has(page, "Generated by Korvex on 03-05-2024 at 14:07:09"));
    EXPECT_TRUE(Has(page, "Page 1"));
}

TEST_F(PlanPrintTest, APlanThatCannotBeComputedPrintsNoHeadingsTimesOrFuel)
{
    // As the nav log and the map's labels show it: every figure the wind
    // triangle gives, but the length of the route, is "---". A 2,000 kt wind
    // leaves the aircraft no heading.
    ThreeLegs();
    TAircraftBlock jet = owner.Aircraft;
    jet.RecordMark = AircraftRecordMark;
    jet.CruiseAlt = 35000;
    jet.ClimbSpeed = jet.DescentSpeed = 300;
    jet.ClimbRate = jet.DescentRate = 2000;
    plan.SetAircraft(jet);
    for (const char* ident : {"KSEA", "SEA", "KBOI"})
        plan.Winds().Put(ident, 90, 2000);
    plan.Calculate();
    ASSERT_FALSE(plan.FiguresValid());

    TPlanPrinter printer(plan, false, false, &magVar);
    printer.SetOwnerWindow(owner.Handle());
    const auto pages = Print(printer);
    ASSERT_EQ(pages.size(), 1u);
    const auto count = [](const std::string& Line) {
        int n = 0;
        for (size_t at = Line.find("---"); at != std::string::npos; at = Line.find("---", at + 3))
            ++n;
        return n;
    };
    // The totals in the head (fuel and time), then each row but the first:
    // heading, fuel and time.
    const std::string head = PdfLineWith(pages[0], "Pos");
    EXPECT_EQ(count(head), 2) << head;
    for (const std::string ident : {"SEA", "KBOI"}) {
        std::string row;
        for (const std::string& line : PdfLines(pages[0]))
            if (Has(" " + line + " ", " " + ident + " "))
                row = line;
        EXPECT_EQ(count(row), 3) << ident << ": " << row;
        EXPECT_EQ(row.find(':'), std::string::npos) << row;
    }
}

TEST_F(PlanPrintTest, BlankEndNamesAndNoAnsweringWindow)
{
    const TLegValues legs[] = {
        {kcGps, "AAAAA", "", 47.5, -122.5, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {kcGps, "BBBBB", "   ", 47.6, -122.0, 5000, 0, 20, 20, 5, 5, 2, 2, 240, 80},
    };
    for (const TLegValues& v : legs)
        plan.AddLeg(MakeLeg(v));
    // Without a window to ask there is no plane line, and the plan's own
    // aircraft weighs the fuel: a piston aircraft at 6.0 lb a gallon.
    plan.GetAircraft()->CraftType = ctProp;
    TPlanPrinter printer(plan, false, false, &magVar);
    const auto pages = Print(printer);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Has(PdfLineWith(pages[0], "Departure:"), "---"));
    EXPECT_TRUE(Has(PdfLineWith(pages[0], "Arrival:"), "---"));
    EXPECT_FALSE(Has(pages[0], "Plane:"));
    EXPECT_FALSE(Has(pages[0], "Page 1"));
    EXPECT_TRUE(Has(PdfLineWith(pages[0], "BBBBB"), "12"));  // 2 gal x 6.0 lb
}

TEST_F(PlanPrintTest, ALongPlanContinuesOnTheNextPages)
{
    for (int i = 1; i <= 40; ++i) {
        char ident[8];
        std::snprintf(ident, sizeof ident, "WP%03d", i);
        plan.AddLeg(MakeLeg({kcGps, ident, "", 47.0 + i * 0.1, -122.0, 9000, 0, 6, 6.0 * i, 1, 1.0 * i, 1, 1.0 * i,
                             360, 90}));
    }
    TPlanPrinter printer(plan, false, true, &magVar);
    printer.SetOwnerWindow(owner.Handle());
    const auto pages = Print(printer);
    ASSERT_GE(pages.size(), 2u);

    int next = 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // Every page starts anew with the page header and the legs header.
        EXPECT_TRUE(Has(pages[p], "Departure:"));
        EXPECT_TRUE(Has(pages[p], "Plane: Boeing 737-800"));
        EXPECT_TRUE(Has(pages[p], "Leg type"));
        EXPECT_TRUE(Has(pages[p], "Page " + std::to_string(p + 1)));
        const int first = next;
        for (const std::string& line : PdfLines(pages[p])) {
            char ident[8];
            std::snprintf(ident, sizeof ident, "WP%03d", next);
            if (Has(line, ident))
                ++next;
        }
        EXPECT_GT(next, first) << "a page without legs";
    }
    // Every leg once, in order, and the footer after the last.
    EXPECT_EQ(next, 41);
    EXPECT_TRUE(Has(pages.back(), "Generated by Korvex"));
    EXPECT_FALSE(Has(pages.front(), "Generated by"));
}

TEST_F(PlanPrintTest, ClosestNavaidPagesForDepartureDestinationAndAlternate)
{
    ThreeLegs();
    // Around the departure (47.5 N, 122.5 W): listed are an ILS 3.8 km
    // away, an NDB 11 km and a VOR 33 km; not listed an ILS 11 km away
    // (beyond 7 km), an NDB 44 km (beyond 40 km), and two VORs exactly half
    // a degree away in latitude (56 km) and in longitude (38 km), within 70 km.
    TNavTestMap map;
    auto ils = [&](const char* Ident, double Lat, double Lon) {
        auto* o = new TIlsObject(map.IlsLayer, map.P.Ils);
        o->AssignRecord(IlsRec(Ident, Lat, Lon));
    };
    auto ndb = [&](const char* Ident, double Lat, double Lon) {
        auto* o = new TNdbObject(map.NdbLayer, map.P.Ndb);
        o->AssignRecord(NdbRec(Ident, "K1", Lat, Lon, 350));
    };
    auto vor = [&](const char* Ident, double Lat, double Lon) {
        auto* o = new TVorObject(map.VorLayer, map.P.Vor);
        o->AssignRecord(VorRec(Ident, "K1", Lat, Lon, 116800000));
    };
    vor("NEAR", 47.5, -122.0625);
    vor("LATEDG", 48.0, -122.5);
    vor("LONEDG", 47.5, -122.0);
    ndb("SE", 47.6, -122.5);
    ndb("FARN", 47.9, -122.5);
    ils("ISEA", 47.5, -122.45);
    ils("IFAR", 47.6, -122.45);
    vor("BOI", 43.5, -116.2);

    TAirportInfo alternate{};
    alternate.Kind = kcAirport;
    alternate.Size = sizeof alternate;
    alternate.Lat = Units(47.625);
    alternate.Lon = Units(-117.5);
    alternate.SetIdent("KGEG");
    alternate.SetName("SPOKANE INTL");
    plan.SetAlternate(alternate);

    TPlanPrinter printer(plan, true, true, &magVar);
    printer.SetOwnerWindow(owner.Handle());
    printer.SetNavLayer(map.VorLayer, TPlanPrinter::NavLayerVor);
    printer.SetNavLayer(map.NdbLayer, TPlanPrinter::NavLayerNdb);
    printer.SetNavLayer(map.IlsLayer, TPlanPrinter::NavLayerIls);
    const auto pages = Print(printer);
    ASSERT_EQ(pages.size(), 4u);

    const std::string& departure = pages[1];
    EXPECT_TRUE(Has(departure, "SEATTLE-TACOMA INTL - closest navaids"));
    for (const char* caption : {"ICAO", "Name", "Type", "Freq", "Range"})
        EXPECT_TRUE(Has(departure, caption)) << caption;
    EXPECT_TRUE(Has(departure, "Page 2"));
    // ILS first, then NDB, then VOR. The localizer's course 0xB600 is
    // 255.94 degrees true; the variation is 0 without a grid.
    const std::vector<std::string> expected[] = {
        {"ISEA", "ILS 25R", "ILS", "110.70", "0 on 255.9\xC2\xB0"},
        {"SE", "SE NDB", "NDB", "350.0", "25"},
        {"NEAR", "NEAR VOR", "VOR", "116.80", "130"},
    };
    size_t last = 0;
    for (const auto& cells : expected) {
        SCOPED_TRACE(cells[0]);
        const std::string line = PdfLineWith(departure, cells[1]);
        for (const std::string& cell : cells)
            EXPECT_TRUE(Has(line, cell)) << cell << " in " << line;
        const size_t at = departure.find(line);
        EXPECT_GT(at, last);
        last = at;
    }
    for (const char* absent : {"IFAR", "FARN", "LATEDG", "LONEDG", "BOI"})
        EXPECT_FALSE(Has(departure, absent)) << absent;

    EXPECT_TRUE(Has(pages[2], "BOISE AIR TERMINAL - closest navaids"));
    EXPECT_TRUE(Has(PdfLineWith(pages[2], "BOI VOR"), "116.80"));
    EXPECT_TRUE(Has(pages[3], "SPOKANE INTL - closest navaids"));
    EXPECT_TRUE(Has(pages[3], "Page 4"));
    // No page header on the navaid pages.
    EXPECT_FALSE(Has(pages[3], "Departure:"));
}

TEST_F(PlanPrintTest, IlsCoursesAcrossNorthPrintWithin0To360)
{
    ThreeLegs();
    // One variation everywhere, stored as a fraction of a turn: 2731 is
    // 15.0018 degrees, which the grid gives as -15.0018 (east); 62805 as
    // +15.0018 (west). Localizer courses: 1493 is 8.2013 degrees true,
    // 63716 is 350.0024.
    struct Case { const char* name; uint16_t variation; uint16_t course; const char* text; };
    const Case cases[] = {
        {"east variation past north", 2731, 1493, "0 on 353.2\xC2\xB0"},
        {"west variation past 360", 62805, 63716, "0 on 5.0\xC2\xB0"},
        {"between", 2731, 0xB600, "0 on 240.9\xC2\xB0"},
    };
    const std::string grid = GetDataFolder() + "/magvar.db";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(TMagVar::FileSize, '\0');
        for (size_t i = 0; i < bytes.size(); i += 2) {
            bytes[i] = static_cast<char>(c.variation & 0xFF);
            bytes[i + 1] = static_cast<char>(c.variation >> 8);
        }
        WriteFileText(grid, bytes);
        TMagVar variation;
        variation.LoadFromFile();
        ASSERT_TRUE(variation.Loaded());

        TNavTestMap map;
        _tag_ils_rec ils = IlsRec("ISEA", 47.5, -122.45);
        ils.Course = c.course;
        (new TIlsObject(map.IlsLayer, map.P.Ils))->AssignRecord(ils);
        TPlanPrinter printer(plan, true, false, &variation);
        printer.SetNavLayer(map.IlsLayer, TPlanPrinter::NavLayerIls);
        const auto pages = Print(printer);
        ASSERT_GE(pages.size(), 2u);
        const std::string line = PdfLineWith(pages[1], "ILS 25R");
        EXPECT_TRUE(Has(line, c.text)) << line;
    }
    std::remove(grid.c_str());
}

TEST(PlanPrintTime, HoursAndMinutesCutTowardZero)
{
    struct Case { const char* name; double minutes; const char* text; };
    const Case cases[] = {
        {"zero", 0, "00:00"}, {"seconds are cut", 59.9, "00:59"}, {"an hour and a half", 90.5, "01:30"},
        {"over ten hours", 605, "10:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TPlanPrinter::TimeText(c.minutes).toStdString(), c.text);
    }
}

}  // namespace
