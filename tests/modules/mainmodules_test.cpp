// The main window's Export and Import commands, run offscreen through their
// actions with real module libraries beside the program: the chooser, the
// file dialog built from the module's record, the call, what the user is
// told, and the window's own dialogs afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/kvxstore.h"
#include "core/ui/editlistbox.h"
#include "map/navaids.h"
#include "modules/modlib/modframe.h"
#include "plan/ui/lbform.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"
#include "tests/modules/maincommands.h"
#include "tests/modules/modfixture.h"

namespace {

// Fixture for the module command tests; each test copies its own libraries beside the program,
// writes the module settings it needs, and only then starts the window.
class MainModules : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        // Removed after the base setup, so each test sees only the sections it writes itself; a
        // LegLimit or Result left by an earlier test would otherwise change which boxes appear.
        std::filesystem::remove(ModulesIni());
    }

    // Copies of the modules in the program's modules folder.
    void AddModules(const std::vector<std::string>& Modules) { AddProgramModules(programDir_->Path(), Modules); }

    // The fixture plan's legs as they are (nothing recomputed), unchanged.
    void SetPlan(TfrmKvxMain& W, const std::string& Plan)
    {
        // Clearing first keeps repeated calls inside a case loop from appending, so every case
        // starts from the same seven legs.
        W.FlightPlan()->Clear();
        for (const TLegRecord& leg : ReadFixturePlan(Plan).Legs)
            W.FlightPlan()->AddLeg(leg);
    }

    static void Trigger(TfrmKvxMain& W, const char* Action)
    {
        // ASSERT_TRUE here returns only from Trigger, not from the calling test; triggering a
        // disabled QAction does nothing, so this check reports why a test then sees no dialogs or
        // boxes.
        ASSERT_TRUE(W.Action(Action)->isEnabled()) << Action;
        W.Action(Action)->trigger();
    }

    static std::vector<std::string> UserIdents(TfrmKvxMain& W)
    {
        // Only legs with a non-negative UserLegIndex are collected, in plan order; the rest are
        // skipped.
        std::vector<std::string> idents;
        for (int i = 0; i < W.FlightPlan()->LegCount(); ++i)
            if (W.FlightPlan()->UserLegIndex(i) >= 0)
                idents.push_back(LegIdent(*W.FlightPlan()->GetLeg(i)));
        return idents;
    }
};

} // namespace

// A one-leg plan gets only the warning box: neither the chooser nor the file dialog opens, which
// is why their counts must sum to zero.
TEST_F(MainModules, ExportNeedsTwoLegs)
{
    AddModules({ShippedModule("pofmcvas")});
    auto w = Start();
    w->FlightPlan()->AddLeg(ReadFixturePlan("egll_lfpg.txt").Legs.front());
    // Built before the trigger so that any dialog the command opens by mistake is counted, and an
    // unrecognised one fails the test.
    TCommandDialogs dialogs;
    TScriptedMessageBoxes boxes;
    Trigger(*w, "ActionFlightPlanExport");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Need at least two legs within flight plan for exporting");
    EXPECT_EQ(boxes.Last().Caption, w->AppTitle());
    EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(dialogs.Choosers + dialogs.FileDialogs, 0);
}

// The whole chain: the chooser lists the export modules sorted, the file
// dialog comes from the chosen module's record, the module writes the plan
// through the window's messages, the user is told, and the window's own
// dialogs show their own folders and filters again.
TEST_F(MainModules, ExportThroughTheChooser)
{
    // Five libraries go in, but only three entries appear in the export chooser, so the others
    // must be left out of that list.
    AddModules({ShippedModule("pofmcvas"), TestModule("tstexport"), TestModule("tstdialog"),
                TestModule("tstimport"), TestModule("tstnoentry")});
    // A text file with a library suffix; the listing must still show the same three entries with
    // it present.
    WriteFileText(programDir_->File("modules/notalibrary.so"), "text");
    const std::string start = scratch_->File("start");
    std::filesystem::create_directories(start);
    // POFMCVAS gets a start folder, expected later as the file dialog's directory; TSTEXPORT is
    // renamed "aardvark route", which keeps its version and sorts first in the chooser.
    WriteModulesIni("[POFMCVAS]\r\nLastPath=" + start + "/\r\n[TSTEXPORT]\r\nName=aardvark route\r\n");
    const std::string openFolder = scratch_->File("plans");
    std::filesystem::create_directories(openFolder);
    {
        // The store exists only in this block, so it is gone before Start; the folder it records
        // is later expected as the Open dialog's directory.
        TDataStore store;
        store.WriteString("frmKvxMain", "ActionOpenFlightPlan", openFolder + "/");
    }
    auto w = Start();
    SetPlan(*w, "egll_lfpg.txt");
    const std::string file = scratch_->File("route.fmc");

    TScriptedMessageBoxes boxes;
    {
        // Scoped so this runner is destroyed and restores the previous one before the Open
        // dialog's runner is built, keeping the two sets of recorded values apart.
        TCommandDialogs dialogs;
        // The full entry text, so the exact match is used and the prefix fallback is not needed.
        dialogs.Entry = "Vas FMC, v.4.0.0.1";
        dialogs.File = file;
        Trigger(*w, "ActionFlightPlanExport");

        EXPECT_EQ(dialogs.ChooserTitle, "Export flight plan");
        EXPECT_EQ(dialogs.ChooserLabel, "Export to");
        // Sorted without regard to case.
        EXPECT_EQ(dialogs.Entries,
                  (QStringList{"aardvark route, v.1.2.3.4", "Test Dialog, v.0.9.0.2", "Vas FMC, v.4.0.0.1"}));
        ASSERT_EQ(dialogs.FileDialogs, 1);
        EXPECT_TRUE(dialogs.Saving);
        ASSERT_EQ(dialogs.Filters.size(), 2);
        // Only the start of the first filter is compared; what follows it and the second filter
        // are not checked.
        EXPECT_TRUE(dialogs.Filters[0].startsWith("Vas FMC Files (*.fmc)")) << dialogs.Filters[0].toStdString();
        EXPECT_EQ(dialogs.Directory.toStdString(), start);
        EXPECT_EQ(dialogs.Suffix, "fmc");
    }
    EXPECT_EQ(ReadFileText(file), ReadFileText(ModulesSource("golden/pofmcvas/egll_lfpg.fmc")));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "File " + file + " successfully saved");
    EXPECT_EQ(boxes.Last().Caption, w->AppTitle());
    EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONINFORMATION));
    // LastPath now holds the folder of the chosen file, the scratch folder plus a slash, in place
    // of the start folder written to the settings.
    EXPECT_EQ(GetPrivateProfileString("POFMCVAS", "LastPath", "", ModulesIni()), scratch_->Path() + "/");
    // Exporting leaves the plan's seven legs in place.
    EXPECT_EQ(w->FlightPlan()->LegCount(), 7);

    // The window's own dialog afterwards: its folder and filters, not the module's.
    TCommandDialogs open;
    // This runner's File is empty, so PickFile cancels and no plan is opened; only what the dialog
    // showed is recorded.
    Trigger(*w, "ActionOpenFlightPlan");
    ASSERT_EQ(open.FileDialogs, 1);
    EXPECT_EQ(open.Directory.toStdString(), openFolder);
    EXPECT_TRUE(open.Filters.front().contains("*.kvx4"));
    EXPECT_FALSE(open.Filters.join("|").contains("*.fmc"));
    EXPECT_EQ(open.Suffix, "kvx4");
}

// The limit is read from the settings each case, while the plan stays at seven legs.
TEST_F(MainModules, LegLimitWarning)
{
    AddModules({TestModule("tstexport")});
    auto w = Start();
    SetPlan(*w, "egll_lfpg.txt");  // 7 legs
    const std::string file = scratch_->File("limited.tst");
    const std::string warning =
        "Test Export has a limit of 6 legs. Current flight plan has 7 legs\rDo you want to export all the same?";
    struct Case {
        const char* name;
        int limit;
        int answer;  // to the warning
        bool warned;
        bool written;
    };
    // With limit 6 and seven legs the warning shows: IDNO means no file dialog and one box, IDYES
    // means the file dialog, the file, and two boxes; with limit 7 or 0 there is only the success
    // box.
    const Case cases[] = {
        {"over the limit, refused", 6, IDNO, true, false},
        {"over the limit, accepted", 6, IDYES, true, true},
        {"at the limit", 7, IDYES, false, true},
        {"no limit", 0, IDYES, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each time so that existence reflects this case alone.
        std::filesystem::remove(file);
        WriteModulesIni("[TSTEXPORT]\r\nLegLimit=" + std::to_string(c.limit) + "\r\n");
        TCommandDialogs dialogs;
        dialogs.Entry = "Test Export, v.1.2.3.4";
        dialogs.File = file;
        // c.answer is the scripted reply; in the cases without a warning, the only box is the
        // success message.
        TScriptedMessageBoxes boxes({c.answer});
        Trigger(*w, "ActionFlightPlanExport");
        if (c.warned) {
            // An ASSERT failure here ends the whole test, skipping the remaining cases.
            ASSERT_GE(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Calls().front().Text, warning);
            EXPECT_EQ(boxes.Calls().front().Caption, "WARNING!");
            EXPECT_EQ(boxes.Calls().front().Flags, unsigned(MB_YESNO | MB_ICONWARNING));
        }
        EXPECT_EQ(dialogs.FileDialogs, c.written ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(file), c.written);
        EXPECT_EQ(boxes.Count(), (c.warned ? 1u : 0u) + (c.written ? 1u : 0u));
    }
}

TEST_F(MainModules, WhatTheUserIsToldAfterAFailure)
{
    AddModules({TestModule("tstexport")});
    auto w = Start();
    SetPlan(*w, "egll_lfpg.txt");
    // An unmodified plan means the import asks no save question, so the only boxes are the
    // module's error boxes, and a result of -2 shows none.
    w->FlightPlan()->SetModified(false);
    struct Case {
        const char* name;
        const char* action;
        const char* result;
        std::vector<std::string> texts;
    };
    const std::string file = scratch_->File("failed.tst");
    WriteFileText(file, "");
    // The expected text for a result of 5, with its parts separated by carriage returns.
    const std::string denied = "Can't write to file: " + file + "\rError Code 5\r(Access is denied.)";
    const Case cases[] = {
        {"export, a system error", "ActionFlightPlanExport", "5", {denied}},
        {"export, cancelled by the module", "ActionFlightPlanExport", "-2", {}},
        {"import, a system error", "ActionFlightPlanImport", "5", {denied}},
        {"import, cancelled by the module", "ActionFlightPlanImport", "-2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteModulesIni(std::string("[TSTEXPORT]\r\nResult=") + c.result + "\r\n");
        TCommandDialogs dialogs;
        dialogs.Entry = "Test Export, v.1.2.3.4";
        dialogs.File = file;
        TScriptedMessageBoxes boxes;
        Trigger(*w, c.action);
        std::vector<std::string> texts;
        // Every box must be an error box, and all texts are compared together, so any extra box
        // fails the case.
        for (const TMessageBoxCall& box : boxes.Calls()) {
            texts.push_back(box.Text);
            EXPECT_EQ(box.Flags, unsigned(MB_OK | MB_ICONERROR));
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(dialogs.FileDialogs, 1);
    }
}

// The import: the plan is emptied first, the chooser lists the import
// modules in the folder's order, and the module adds the legs it finds in
// the window's loaded database through the window's messages.
TEST_F(MainModules, ImportThroughTheChooser)
{
    // Three libraries, of which the import chooser must list exactly two.
    AddModules({TestModule("tstexport"), TestModule("tstimport"), ShippedModule("pofmcvas")});
    auto w = Start();
    // Exactly one database file must load; the imported legs are matched against its objects.
    ASSERT_EQ(w->LoadDatabaseFiles({MakeDatabase("world.kvx4")}), 1);
    const auto* from = dynamic_cast<const TAirportObject*>(w->AirportLayer()->GetObject(0));
    const auto* to = dynamic_cast<const TAirportObject*>(w->AirportLayer()->GetObject(1));
    const auto* vor = dynamic_cast<const TVorObject*>(w->VorLayer()->GetObject(0));
    // All three casts must succeed before their records are read.
    ASSERT_TRUE(from && to && vor);
    const auto line = [](const char* Kind, const std::string& Ident, int32_t Lat, int32_t Lon) {
        // Stored coordinates are divided by 5.4e6 and printed with six decimals; for example
        // 27000000 becomes 5.000000.
        return module_format("%s %s %.6f %.6f\n", Kind, Ident.c_str(), Lat / 5.4e6, Lon / 5.4e6);
    };
    const std::string file = scratch_->File("route.wpt");
    // Four lines, and the FIX at 10.0 10.0 is not taken from the database, yet it still becomes
    // the leg NOWHR, giving four legs.
    WriteFileText(file, line("APT", from->Record().GetIdent(), from->Record().Lat, from->Record().Lon) +
                            line("VOR", vor->Record().GetIdent(), vor->Record().Lat, vor->Record().Lon) +
                            "FIX NOWHR 10.0 10.0\n" +
                            line("APT", to->Record().GetIdent(), to->Record().Lat, to->Record().Lon));
    // What the folder lists, in its own order.
    QStringList folderOrder;
    // The expected list comes from the folder's own enumeration rather than a sort, since the
    // import list keeps that order while the export list is sorted.
    EnumerateModules(programDir_->File("modules/"), true, [&](const TModuleRecord& Record, const std::string&) {
        folderOrder << QString::fromStdString(ModuleEntryText(Record));
    });

    struct Case {
        const char* name;
        const char* countLegs;
        std::string told;
    };
    // CountLegs 0 gives the message with the full path; 1 gives only the file name and the count
    // of four legs.
    const Case cases[] = {
        {"the module reports no count", "0", "File " + file + " successfully imported"},
        {"the module reports its count", "1", "File route.wpt: successfully imported 4 legs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPlan(*w, "egll_lfpg.txt");
        // Marked as modified so that the save question always comes first; the scripted IDNO
        // declines it.
        w->FlightPlan()->SetModified(true);
        WriteModulesIni(std::string("[TSTIMPORT]\r\nCountLegs=") + c.countLegs + "\r\n");
        TCommandDialogs dialogs;
        // No version in the text, so Choose selects the first entry that begins with it.
        dialogs.Entry = "Test Import";
        dialogs.File = file;
        TScriptedMessageBoxes boxes({IDNO});  // keep the changed plan? No.

        Trigger(*w, "ActionFlightPlanImport");

        EXPECT_EQ(dialogs.ChooserTitle, "Import flight plan");
        EXPECT_EQ(dialogs.ChooserLabel, "Import from");
        EXPECT_EQ(dialogs.Entries, folderOrder);
        EXPECT_EQ(dialogs.Entries.size(), 2);
        EXPECT_FALSE(dialogs.Saving);
        EXPECT_EQ(dialogs.Suffix, "wpt");
        // None of the fixture legs remain, only the four from the file, in file order.
        EXPECT_EQ(UserIdents(*w), (std::vector<std::string>{from->Record().GetIdent(), vor->Record().GetIdent(),
                                                            "NOWHR", to->Record().GetIdent()}));
        EXPECT_EQ(w->FlightPlan()->GetLeg(0)->wType, kcAirport);
        EXPECT_TRUE(w->FlightPlan()->Modified());
        EXPECT_TRUE(w->Action("ActionAltitudeAircraft")->isChecked());
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Calls()[0].Text, "Current flight plan has been modified. Save it?");
        EXPECT_EQ(boxes.Calls()[1].Text, c.told);
        EXPECT_EQ(boxes.Calls()[1].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        // After the import the title is the bare application title, with no file name.
        EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle());
    }
}

// Cancelling the chooser after the save question leaves an empty plan, no
// longer tied to the file it came from.
TEST_F(MainModules, CancelledImportLeavesAnEmptyUntitledPlan)
{
    AddModules({TestModule("tstimport")});
    auto w = Start();
    SetPlan(*w, "egll_lfpg.txt");
    const std::string saved = scratch_->File("saved.kvx4");
    // SaveToFile must return 0 here before the plan can be opened from that file.
    ASSERT_EQ(w->FlightPlan()->SaveToFile(saved, 1), 0);
    {
        TCommandDialogs dialogs;
        dialogs.File = saved;
        TScriptedMessageBoxes boxes;
        // Opening through the window's own command ties the window to the saved file, as the next
        // two assertions require.
        Trigger(*w, "ActionOpenFlightPlan");
    }
    ASSERT_EQ(w->PlanFileName(), saved);
    ASSERT_FALSE(w->FlightPlan()->Modified());

    TCommandDialogs dialogs;
    // The plan is unmodified, so no box shows before the chooser; it is still emptied even though
    // the chooser is cancelled.
    dialogs.CancelChooser = true;
    TScriptedMessageBoxes boxes;
    Trigger(*w, "ActionFlightPlanImport");

    EXPECT_EQ(dialogs.Choosers, 1);
    EXPECT_EQ(boxes.Count(), 0u);  // an unchanged plan is not asked about
    EXPECT_EQ(w->FlightPlan()->LegCount(), 0);
    EXPECT_TRUE(w->PlanUntitled());
    EXPECT_EQ(w->PlanFileName(), "");
    EXPECT_EQ(w->windowTitle().toStdString(), w->AppTitle());
}

// A module's dialog shows over the main window, and the file dialog offers
// the file name the module proposes.
TEST_F(MainModules, ModuleDialogOverTheMainWindow)
{
    AddModules({TestModule("tstdialog")});
    auto w = Start();
    SetPlan(*w, "egll_lfpg.txt");
    const std::string file = scratch_->File("note.txt");
    TCommandDialogs dialogs;
    dialogs.Entry = "Test Dialog, v.0.9.0.2";
    dialogs.File = file;
    QWidget* parent = nullptr;
    // The handler records the dialog's parent and fills edtText when that child exists; the
    // module's file then holds that text followed by CRLF.
    dialogs.ModuleDialog = [&](QDialog& Dialog) {
        parent = Dialog.parentWidget();
        if (auto* edit = Dialog.findChild<QLineEdit*>("edtText"))
            edit->setText("over the window");
        return int(QDialog::Accepted);
    };
    TScriptedMessageBoxes boxes;
    Trigger(*w, "ActionFlightPlanExport");
    EXPECT_EQ(parent, static_cast<QWidget*>(w.get()));
    // ProposedName is read before PickFile selects File, so "note.txt" is the name the module
    // proposed, not the one the test chose.
    EXPECT_EQ(dialogs.ProposedName, "note.txt");
    EXPECT_EQ(ReadFileText(file), "over the window\r\n");
    EXPECT_EQ(boxes.Last().Text, "File " + file + " successfully saved");
}
