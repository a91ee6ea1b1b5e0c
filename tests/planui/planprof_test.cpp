// The vertical profile window: one value per leg point in leg order with its
// label, the graph kinds of the list, the settings it keeps, and printing.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

#include <cstring>
#include <memory>

#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "plan/plnobj.h"
#include "plan/ui/XGraph.h"
#include "plan/ui/colorpicker.h"
#include "plan/ui/planprof.h"
#include "platform/folders.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"
#include "platform/streams.h"
#include "tests/planui/dlgtest.h"
#include "tests/planui/pdftext.h"
#include "testutil.h"

namespace {

// Returns a leg of the given kind with only its ident and altitude set. Every other field is left
// as MakeLegRecord gives it.
TLegRecord Leg(uint16_t Kind, const char* Ident, double Alt)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    leg.nAlt = Alt;
    return leg;
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without stored profile settings and without the scheme file. The
        // defaults the tests expect, such as the blue series, the lines kind and the initial
        // geometry, depend on this.
        EraseSections({TfrmProfile::Section});
        std::remove(DataFilePath("VUDUDAV.INI").c_str());
    }

    // A flight from Seattle to Boise: the field elevations at both ends,
    // a climb through the flight levels and a point just under them.
    void LoadFixturePlan()
    {
        // The altitudes sit around the 18,000 ft boundary. 12000.4 is labelled in rounded feet as
        // 12000, 18000 becomes FL180, and 17999.6 rounds to 18000 but stays in feet because it is
        // under the boundary.
        for (const TLegRecord& leg : {Leg(kcAirport, "KSEA", 433), Leg(kcVor, "SEA", 12000.4),
                                      Leg(kcGps, "HAWKZ", 18000), Leg(kcVor, "LKV", 17999.6),
                                      Leg(kcAirport, "KBOI", 2871)})
            plan.AddLeg(leg);
    }

    // Builds the stored window placement: four int32 values (left, top, width, height) in native
    // byte order, then one state byte, 17 bytes in all. The form checks this exact length when it
    // loads a placement.
    std::vector<uint8_t> Placement(int Left, int Top, int Width, int Height, uint8_t State)
    {
        std::vector<uint8_t> bytes(17);
        const int32_t rect[4] = {Left, Top, Width, Height};
        std::memcpy(bytes.data(), rect, 16);
        bytes[16] = State;
        return bytes;
    }

    TFlightPlanObject plan{nullptr, " ", 0, nullptr};
};

TEST_F(ProfileTest, OneValuePerLegPointInLegOrder)
{
    LoadFixturePlan();
    TDataStore store;
    TfrmProfile form;
    form.LoadPlan(plan, store);
    const TXGraphData& d = form.Chart->Data();

    struct Point { double value; const char* label; };
    const Point points[] = {
        {433, "KSEA @ 433"},
        {12000.4, "SEA @ 12000"},
        {18000, "HAWKZ @ FL180"},    // from 18,000 ft the flight level
        {17999.6, "LKV @ 18000"},    // under it the rounded feet
        {2871, "KBOI @ 2871"},
    };
    // Points and series are counted from 1, so Value(1, i + 1) reads leg i of series 1.
    ASSERT_EQ(d.PointCount, 5);
    EXPECT_EQ(d.SeriesCount, 1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(points[i].label);
        EXPECT_DOUBLE_EQ(static_cast<double>(form.Chart->Value(1, i + 1)), points[i].value);
        EXPECT_EQ(d.XLegends[i + 1].toStdString(), points[i].label);
    }
    // The slot one past the last point reads zero.
    EXPECT_EQ(form.Chart->Value(1, 6), 0.0L);
    EXPECT_EQ(d.GraphHeader, "KSEA to KBOI");
    EXPECT_EQ(form.StatusPanel->text(), "Legs count: 5");
    EXPECT_EQ(form.windowTitle(), "Flight Plan Profile");
    EXPECT_EQ(form.Chart->ThickLineWidth, 1);
    // 18,000 x 1.1 / 20 = 990 ft a division; lines by default.
    EXPECT_EQ(d.YStep, 990.0L);
    EXPECT_EQ(d.GraphType, gkLines);
    // The series takes the stored colour (blue by default).
    EXPECT_EQ(form.Chart->GetSchemeColor(1, 1), 0xFF0000u);
}

TEST_F(ProfileTest, ADestinationAtSeaLevelIsAPointToo)
{
    // A field elevation of 0 still counts as a point. The third legend, "KHQM @ 0", proves it.
    plan.AddLeg(Leg(kcAirport, "KBFI", 21));
    plan.AddLeg(Leg(kcGps, "TOC", 9500));
    plan.AddLeg(Leg(kcAirport, "KHQM", 0));
    TDataStore store;
    TfrmProfile form;
    form.LoadPlan(plan, store);
    EXPECT_EQ(form.Chart->Data().PointCount, 3);
    EXPECT_EQ(form.Chart->Data().XLegends[3], "KHQM @ 0");
}

TEST(ProfileLabels, HeaderOfTwoSixCharacterIdentsKeepsBoth)
{
    EXPECT_EQ(ProfileHeader(Leg(kcGps, "ABCDEF", 0), Leg(kcGps, "UVWXYZ", 0)).toStdString(), "ABCDEF to UVWXYZ");
    // The ident field holds six characters and no terminator when full.
    TLegRecord full = Leg(kcVor, "", 25000);
    // All six ident characters are filled with no terminator, and the name field also gets a
    // character. The label must still show exactly the six ident characters.
    std::memcpy(full.szId, "ABCDEF", 6);
    full.szName[0] = 'X';
    EXPECT_EQ(ProfilePointLabel(full).toStdString(), "ABCDEF @ FL250");
}

TEST_F(ProfileTest, TheKindListSelectsTheGraphKindAndStoredKindsAreBroughtIntoRange)
{
    LoadFixturePlan();
    struct Case { const char* name; int stored; int index; int kind; };
    // Stored kinds outside 0..5 are clamped to the list. 9 selects the last item (index 5) and -3
    // selects the first (index 0).
    const Case cases[] = {
        {"lines", 0, 0, gkLines},
        {"bars", 1, 1, gkBars},
        {"stacked bars", 2, 2, gkStackedBars},
        {"marks", 3, 3, gkMarks},
        {"lines with marks", 4, 4, gkLinesWithMarks},
        {"bars with average", 5, 5, gkBarsWithAverage},
        {"9 is the last item", 9, 5, gkBarsWithAverage},
        {"-3 is the first item", -3, 0, gkLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh store and form, so the stored kind is read when LoadPlan runs.
        TDataStore store;
        store.WriteInteger(TfrmProfile::Section, KeyGraphKind, c.stored);
        TfrmProfile form;
        form.LoadPlan(plan, store);
        EXPECT_EQ(form.cmbGraphKind->currentIndex(), c.index);
        EXPECT_EQ(form.Chart->Data().GraphType, c.kind);
    }

    // A choice in the list applies at once.
    TDataStore store;
    TfrmProfile form;
    form.LoadPlan(plan, store);
    // In Qt, setCurrentIndex alone does not emit activated. The test emits it to act as a user's
    // choice.
    form.cmbGraphKind->setCurrentIndex(1);
    emit form.cmbGraphKind->activated(1);
    EXPECT_EQ(form.Chart->Data().GraphType, gkBars);
}

TEST_F(ProfileTest, StackedBarsOfANegativeAltitudeKeepThePreviousKind)
{
    plan.AddLeg(Leg(kcAirport, "OJAI", -1250));
    plan.AddLeg(Leg(kcAirport, "OJAM", 2500));
    TDataStore store;
    TfrmProfile form;
    form.LoadPlan(plan, store);
    // The scripted boxes are created after LoadPlan, so Count covers only what the kind change
    // shows.
    TScriptedMessageBoxes boxes;
    form.cmbGraphKind->setCurrentIndex(2);
    // The handler is called directly. With a negative altitude, stacked bars are refused and the
    // previous kind, lines, stays.
    form.cmbGraphKindChange();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Not supported for negative values.");
    EXPECT_EQ(form.Chart->Data().GraphType, gkLines);
}

TEST_F(ProfileTest, PlacementColourAndKindAreKeptWhenTheWindowCloses)
{
    LoadFixturePlan();
    {
        TDataStore store;
        TMemoryStream placement(Placement(30, 40, 700, 500, 0));
        store.WriteBinaryStream(TfrmProfile::Section, KeyPlacement, placement);
        store.WriteInteger(TfrmProfile::Section, KeyChartColor, 0x00FF00);
        store.WriteInteger(TfrmProfile::Section, KeyGraphKind, 3);
        // A value the window does not write itself. After the window closes it is expected to be
        // gone from the section.
        store.WriteString(TfrmProfile::Section, "Stale", "gone");
    }
    {
        TDataStore store;
        // The form is held in a unique_ptr so the test can choose when it is destroyed. Destroying
        // it is when the settings are written.
        auto form = std::make_unique<TfrmProfile>();
        form->LoadPlan(plan, store);
        EXPECT_EQ(form->geometry(), QRect(30, 40, 700, 500));
        EXPECT_EQ(form->mnuColor->Color(), 0x00FF00u);
        EXPECT_EQ(form->cmbGraphKind->currentIndex(), 3);

        // A new colour goes to the scheme file at once.
        form->mnuColor->Pick(0x0000FF);
        TIniFile scheme(DataFilePath("VUDUDAV.INI"));
        EXPECT_EQ(scheme.ReadString("Scheme1", "1", ""), "clRed");
        form->cmbGraphKind->setCurrentIndex(1);
        form->setGeometry(50, 60, 640, 480);
        // The tool bar's close button closes; freeing the window stores.
        form->btnOk->trigger();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        form.reset();
    }
    TDataStore store;
    TMemoryStream placement;
    // ReadBinaryStream returns the byte count, and a full placement is 17 bytes.
    ASSERT_EQ(store.ReadBinaryStream(TfrmProfile::Section, KeyPlacement, placement), 17);
    EXPECT_EQ(placement.Data(), Placement(50, 60, 640, 480, 0));
    EXPECT_EQ(store.ReadInteger(TfrmProfile::Section, KeyChartColor, 0), 0x0000FF);
    EXPECT_EQ(store.ReadInteger(TfrmProfile::Section, KeyGraphKind, 0), 1);
    EXPECT_FALSE(store.ValueExists(TfrmProfile::Section, "Stale"));
}

TEST_F(ProfileTest, APlacementOfAnotherSizeIsIgnored)
{
    LoadFixturePlan();
    TDataStore store;
    std::vector<uint8_t> bytes = Placement(30, 40, 700, 500, 0);
    // With its state byte dropped, the placement is 16 bytes. The form must reject it and keep its
    // geometry.
    bytes.pop_back();
    TMemoryStream placement(bytes);
    store.WriteBinaryStream(TfrmProfile::Section, KeyPlacement, placement);
    TfrmProfile form;
    const QRect before = form.geometry();
    form.LoadPlan(plan, store);
    EXPECT_EQ(form.geometry(), before);
    // The width the form has when no valid placement is loaded.
    EXPECT_EQ(form.width(), 829);
}

TEST_F(ProfileTest, PrintRunsThePrintDialogAndPrintsTheGraph)
{
    LoadFixturePlan();
    TTempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    TDataStore store;
    TfrmProfile form;
    form.LoadPlan(plan, store);
    form.SetPrintDialog(&dialog);

    bool accept = false;
    // The answer runs in place of the modal dialog. It sets the printer's output as the dialog
    // would. A cancelled run is given its own file name, so any output printed despite the cancel
    // would show up there.
    TModalAnswer modal([&](QDialog& d) {
        EXPECT_EQ(&d, &dialog);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir.File(accept ? "profile.pdf" : "cancelled.pdf")));
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    form.btnPrint->trigger();
    // A Rejected answer must print nothing, so the cancelled file stays empty or absent.
    EXPECT_TRUE(ReadFileBytes(dir.File("cancelled.pdf")).empty());
    accept = true;
    form.btnPrint->trigger();
    // The dialog ran once per button press, including the cancelled one.
    EXPECT_EQ(modal.Runs(), 2);
    const auto pages = PdfPages(dir.File("profile.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("KSEA to KBOI"), std::string::npos);
    // 19800 is the top axis label, division 20 times 990 ft.
    EXPECT_NE(pages[0].find("19800"), std::string::npos);  // division 20 of 990 ft
}

}  // namespace
