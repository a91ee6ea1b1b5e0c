// The main window's profile, plan printing and print preview commands: what
// each asks, what it remembers, and what reaches the paper (PDF files read
// back with pdftotext).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <string>
#include <vector>

#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "plan/planrecs.h"
#include "plan/plnobj.h"
#include "map/ui/Globe3.h"
#include "plan/ui/XGraph.h"
#include "plan/ui/planprof.h"
#include "plan/ui/prevfrm.h"
#include "plan/ui/prnflpln.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "tests/app/mainfixture.h"
#include "tests/planui/pdftext.h"

namespace {

// Builds an airport-kind leg from an ident, a name and a position; latitude goes in nLatY and
// longitude in nLonX.
TLegRecord Airport(const char* Ident, const char* Name, double Lat, double Lon)
{
    TLegRecord leg = MakeLegRecord(kcAirport);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Name);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    return leg;
}

// Adds to the main-window fixture a helper that loads a fixed two-airport plan.
class MainPrint : public TMainWindowFixture {
protected:
    // Frankfurt to Munich; the calculation adds the top of climb and the
    // begin of descent.
    void TwoAirports(TfrmKvxMain& W)
    {
        // Clearing first means the plan holds only these airports and the points the calculation
        // adds, whatever an earlier step left in it.
        W.FlightPlan()->Clear();
        W.FlightPlan()->AddLeg(Airport("EDDF", "FRANKFURT MAIN", 50.0333, 8.5706));
        W.FlightPlan()->AddLeg(Airport("EDDM", "MUENCHEN", 48.3538, 11.7861));
        // After this the plan has more than two legs, so the tests read LegCount instead of
        // assuming two.
        W.FlightPlan()->Recalculate();
    }
};

TEST_F(MainPrint, ProfileNeedsTwoLegsAndShowsOnePointPerLeg)
{
    auto w = Start(640, 480);
    {
        // Both the scripted boxes and the dialog answerer live only inside this block, so the
        // warning and the zero runs belong to the empty-plan attempt alone.
        TScriptedMessageBoxes boxes;
        TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
        w->Action("ActionProfile")->trigger();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, "Need at least two legs within flight plan for flight plan profile");
        EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(none.Runs, 0);
    }

    TwoAirports(*w);
    // The count is taken after recalculation, so it includes the added climb and descent points
    // that the profile must also show.
    const int legs = w->FlightPlan()->LegCount();
    ASSERT_GE(legs, 2);
    std::vector<std::string> labels;
    TAnswerDialogs answer([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmProfile*>(&dialog);
        EXPECT_NE(form, nullptr);
        // The chart's legends are read from index 1 through PointCount, one per point, while the
        // form is still alive inside the answer callback.
        if (form)
            for (int p = 1; p <= form->Chart->Data().PointCount; ++p)
                labels.push_back(form->Chart->Data().XLegends[p].toStdString());
        return int(QDialog::Rejected);
    });
    w->Action("ActionProfile")->trigger();
    EXPECT_EQ(answer.Runs, 1);
    ASSERT_EQ(static_cast<int>(labels.size()), legs);
    // rfind with start 0 returns 0 only when the label begins with the prefix, so these are
    // starts-with checks on the first and last points.
    EXPECT_EQ(labels.front().rfind("EDDF @ ", 0), 0u);
    EXPECT_EQ(labels.back().rfind("EDDM @ ", 0), 0u);
    // The window kept its settings when it was freed.
    TDataStore store;
    // A fresh store is read after the dialog has been destroyed, so these values can only come
    // from what the profile window wrote on its way out.
    EXPECT_TRUE(store.ValueExists(TfrmProfile::Section, "Placement"));
    EXPECT_TRUE(store.ValueExists(TfrmProfile::Section, "GraphKind"));
}

TEST_F(MainPrint, ThePlanGoesToAPdfFileWithTheOptionsOfTheDialog)
{
    auto w = Start(640, 480);
    {
        // Fewer than two legs: nothing at all.
        TScriptedMessageBoxes boxes;
        TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
        w->Action("ActionPrintFlightPlan")->trigger();
        EXPECT_EQ(none.Runs, 0);
        EXPECT_EQ(boxes.Count(), 0u);
    }

    TwoAirports(*w);
    // The PDF lands in the fixture's scratch directory, where PdfPages reads it back.
    const std::string pdf = scratch_->File("plan.pdf");
    std::vector<std::string> asked;
    bool numbersFirst = false, navsFirst = false;
    {
        // One callback serves both dialogs the command opens. It records each dialog's objectName,
        // accepts the print form with navaids unchecked, and points the file dialog at the scratch
        // PDF.
        TAnswerDialogs answer([&](QDialog& dialog) {
            asked.push_back(dialog.objectName().toStdString());
            if (auto* form = dynamic_cast<TfrmPrintFlightPlan*>(&dialog)) {
                numbersFirst = form->chkPrintNumbers->isChecked();
                navsFirst = form->chkPrintNavs->isChecked();
                EXPECT_TRUE(form->PrintsToFile());
                form->chkPrintNavs->setChecked(false);
                return int(QDialog::Accepted);
            }
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            // Any other dialog is rejected, which the check of the asked list below would then
            // show.
            if (!files)
                return int(QDialog::Rejected);
            files->setDirectory(QString::fromStdString(scratch_->Path()));
            files->selectFile(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
        w->Action("ActionPrintFlightPlan")->trigger();
    }
    // The options form comes first and the save dialog second; the first run starts with both
    // boxes checked.
    EXPECT_EQ(asked, (std::vector<std::string>{"frmPrintFlightPlan", "SaveDialog"}));
    EXPECT_TRUE(numbersFirst);
    EXPECT_TRUE(navsFirst);

    std::string error;
    const auto pages = PdfPages(pdf, &error);
    // With navaids unchecked, the plan fits on one page; a second page would mean the unchecked
    // option was ignored.
    ASSERT_EQ(pages.size(), 1u) << error;  // no navaid pages
    EXPECT_NE(PdfLineWith(pages[0], "Departure:").find("FRANKFURT MAIN"), std::string::npos);
    EXPECT_NE(PdfLineWith(pages[0], "Arrival:").find("MUENCHEN"), std::string::npos);
    EXPECT_NE(pages[0].find("Plane: " + FixedString(w->Aircraft().Name)), std::string::npos);
    EXPECT_NE(pages[0].find("Page 1"), std::string::npos);
    // One row per leg, in leg order.
    size_t at = 0;
    // Each search starts just past the previous match, so the idents must appear in the same order
    // as the legs.
    for (int i = 0; i < w->FlightPlan()->LegCount(); ++i) {
        const std::string ident = LegIdent(*w->FlightPlan()->GetLeg(i));
        const size_t found = pages[0].find(ident, at);
        ASSERT_NE(found, std::string::npos) << ident;
        at = found + ident.size();
    }

    // The next time the dialog shows the choices made; cancelling it
    // prints nothing and stores nothing.
    {
        // The second run checks that the form comes back with the accepted choices: numbers on,
        // navaids off.
        TAnswerDialogs answer([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmPrintFlightPlan*>(&dialog);
            EXPECT_NE(form, nullptr);
            if (form) {
                EXPECT_TRUE(form->chkPrintNumbers->isChecked());
                EXPECT_FALSE(form->chkPrintNavs->isChecked());
                form->chkPrintNumbers->setChecked(false);
            }
            return int(QDialog::Rejected);
        });
        w->Action("ActionPrintFlightPlan")->trigger();
        EXPECT_EQ(answer.Runs, 1);
    }
    TDataStore store;
    // Numbers are still true in the store even though the cancelled run unchecked them, because
    // only the accepted first run saved its choices.
    EXPECT_TRUE(store.ReadBool("frmPrintFlightPlan", "chkPrintNumbers", false));
    EXPECT_FALSE(store.ReadBool("frmPrintFlightPlan", "chkPrintNavs", true));
}

TEST_F(MainPrint, ThePreviewShowsTheMapAndPrintsItThroughTheMapPrinter)
{
    auto w = Start(640, 480);
    const std::string pdf = scratch_->File("map.pdf");
    // Every rendering of the map: whether the window held its printing flag
    // and at what resolution the map drew.
    std::vector<std::pair<bool, int>> renders;
    // Each time the map renders, the hook records whether the window held its printing flag and
    // the canvas resolution.
    w->Map->OnRender = [&](TCustomGlobe3*) { renders.emplace_back(w->Printing(), w->Map->GetCanvas().PixelsPerInch()); };
    int previewDpi = 0;
    TAnswerDialogs answer([&](QDialog& dialog) {
        if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&dialog)) {
            EXPECT_EQ(preview->windowTitle(), "Print Preview");
            previewDpi = preview->PrinterDpiX;
            preview->show();
            // A new zoom index redraws the page; clearing renders before that means only drawing
            // done for the preview page is counted.
            preview->ZoomBox->setCurrentIndex(1);
            renders.clear();
            // The page is drawn once control is back in the event loop.
            QCoreApplication::processEvents();
            // Grabbing the page widget forces a paint, so a render happens even if the event loop
            // has not drawn it yet.
            preview->PB1->grab();
            EXPECT_FALSE(renders.empty()) << "the page shows the map";
            // Print opens the print dialog while the preview is still running, which is why the
            // answerer runs twice.
            preview->mPrint->trigger();
            return int(QDialog::Rejected);
        }
        if (dynamic_cast<QPrintDialog*>(&dialog)) {
            // Accepting with PDF output makes the map print into the scratch file instead of to a
            // real printer.
            w->Printer().setOutputFormat(QPrinter::PdfFormat);
            w->Printer().setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    w->Action("ActionPrintPreview")->trigger();
    EXPECT_EQ(answer.Runs, 2);
    // The page and the print both drew as for the printer, with the flag held.
    ASSERT_GE(renders.size(), 2u);
    // The preview draws at the printer's resolution, which is higher than the 96 of a screen, so
    // the equality check on each render below means something.
    EXPECT_GT(previewDpi, 96);
    for (const auto& [printing, dpi] : renders) {
        EXPECT_TRUE(printing);
        EXPECT_EQ(dpi, previewDpi);
    }
    // Once both the preview and the print have finished, the printing flag is no longer held.
    EXPECT_FALSE(w->Printing());
    EXPECT_EQ(w->Printer().docName().toStdString(), "Korvex Map");
    std::string error;
    EXPECT_EQ(PdfPages(pdf, &error).size(), 1u) << error;
}

}  // namespace
