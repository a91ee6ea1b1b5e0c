// The main window's plan file commands, run offscreen through their actions
// with the file dialogs answered through the modal seam: what each command
// writes and reads, the title, the current file, the format Save writes
// back, the recent-plans list and the save question.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/container.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "plan/oldplan.h"
#include "plan/planrecs.h"
#include "plan/plnobj.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "tests/app/mainfixture.h"

namespace {

// Settings section that StoredFolder reads from. The tests below find each command's last folder
// stored under the command's action name as the key.
const char* const Form = "frmKvxMain";
// The New command's question, compared word for word with the box the scripted answers record.
const std::string PlanQuestion = "Current flight plan has been modified. Save it?";

// Builds an airport leg whose ident and name are the same text. The position is given in plain
// degrees, for example 50.0333 and 8.5706 for EDDF.
TLegRecord Airport(const char* Ident, double Lat, double Lon)
{
    TLegRecord leg = MakeLegRecord(kcAirport);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Ident);
    leg.nLatY = Lat;
    leg.nLonX = Lon;
    return leg;
}

// An edit as the user makes one; the idle update then enables Save.
void Changed(TfrmKvxMain& W)
{
    // Setting the flag alone leaves Save disabled until the actions are refreshed. Calling
    // UpdateActions here does what the idle loop would, so a test can check Save without running
    // the event loop.
    W.FlightPlan()->SetModified(true);
    W.UpdateActions();
}

// Frankfurt to Munich, marked changed as an edit leaves it.
void MakeRoute(TfrmKvxMain& W)
{
    // Clearing first means the route never depends on what the window held before. Changed comes
    // last, so the plan ends marked modified after Recalculate.
    W.FlightPlan()->Clear();
    W.FlightPlan()->AddLeg(Airport("EDDF", 50.0333, 8.5706));
    W.FlightPlan()->AddLeg(Airport("EDDM", 48.3538, 11.7861));
    W.FlightPlan()->Recalculate();
    Changed(W);
}

// The idents of the user's legs (not the computed climb and descent points).
std::vector<std::string> Idents(TfrmKvxMain& W)
{
    // UserLegIndex is negative for legs the plan computed itself, and those are skipped. A
    // computed route from EDDF to EDDM therefore still gives {"EDDF", "EDDM"}.
    std::vector<std::string> idents;
    for (int i = 0; i < W.FlightPlan()->LegCount(); ++i)
        if (W.FlightPlan()->UserLegIndex(i) >= 0)
            idents.push_back(LegIdent(*W.FlightPlan()->GetLeg(i)));
    return idents;
}

std::string Title(TfrmKvxMain& W) { return W.windowTitle().toStdString(); }

std::string StoredFolder(const char* Key)
{
    // An empty string is returned when the key was never written, so a command that stored nothing
    // fails the comparison with the folder.
    TDataStore store;
    return store.ReadString(Form, Key, "");
}

void Trigger(TfrmKvxMain& W, const char* Action) { W.Action(Action)->trigger(); }

// A first-generation file of the older binary format with two airports.
std::string WriteOlderPlan(const std::string& Path)
{
    // Zeroing the record first writes every field not set here as zeros.
    TLegacyLegRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.wType = kcAirport;
    std::memcpy(rec.Ident, "EDDF", 4);
    rec.Lat = 50.0333;
    rec.Lon = 8.5706;
    std::vector<uint8_t> bytes(8, 0);
    // The second header word is the byte length of the whole file: the 8-byte header plus the two
    // records.
    const uint32_t end = 8 + 2 * sizeof rec;
    const uint32_t header[2] = {LegacyPlanMagic1, end};
    std::memcpy(bytes.data(), header, sizeof header);  // little-endian, as the format is
    // The fields are changed only after each copy is appended, so the first record on disk is EDDF
    // and the second is EDDM.
    for (int i = 0; i < 2; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(&rec);
        bytes.insert(bytes.end(), p, p + sizeof rec);
        std::memcpy(rec.Ident, "EDDM", 4);
        rec.Lat = 48.3538;
        rec.Lon = 11.7861;
    }
    // A write failure is recorded, but the path is still returned so the caller's steps run and
    // fail visibly.
    EXPECT_EQ(WriteFileAtomic(Path, bytes.data(), bytes.size()), 0);
    return Path;
}

// Tells the two simulator formats apart by the SimBase.Document element: the FSX case expects it
// and the FS2004 case does not.
bool IsFsxText(const std::string& Path) { return ReadFileText(Path).find("<SimBase.Document") != std::string::npos; }

// Adds nothing of its own. Start, scratch_ and MakeDatabase come from the shared main window
// fixture.
class MainPlanFile : public TMainWindowFixture {};

} // namespace

TEST_F(MainPlanFile, SaveAsNewAndOpenRoundTrip)
{
    auto w = Start();
    const std::string app = w->AppTitle();
    // Ends in a slash because the folders the commands store end in one.
    const std::string folder = scratch_->Path() + "/";
    EXPECT_TRUE(w->Action("ActionOpenFlightPlan")->isEnabled());
    EXPECT_TRUE(w->Action("ActionSaveFlightPlanAs")->isEnabled());
    EXPECT_TRUE(w->Action("ActionSaveFlightTrack")->isEnabled());
    EXPECT_TRUE(w->Action("ActionInsertFlightTrack")->isEnabled());
    EXPECT_TRUE(w->Action("ActionFlightPlanExport")->isEnabled());
    EXPECT_TRUE(w->Action("ActionFlightPlanImport")->isEnabled());
    w->UpdateActions();
    // Checked after UpdateActions because the enabled state changes only when the actions are
    // refreshed.
    EXPECT_FALSE(w->Action("ActionSaveFlightPlan")->isEnabled()) << "nothing to save";
    {
        // The update handlers run when the event loop goes idle.
        w->FlightPlan()->SetModified(true);
        // A 20 ms single-shot timer ends the nested loop. While it runs, the idle update sees the
        // modified flag and enables Save with no explicit UpdateActions.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(w->Action("ActionSaveFlightPlan")->isEnabled());
        // Reset so the next Save check depends on MakeRoute's own change.
        w->FlightPlan()->SetModified(false);
    }

    MakeRoute(*w);
    w->UpdateActions();
    EXPECT_TRUE(w->Action("ActionSaveFlightPlan")->isEnabled());
    {
        // No extension typed: the default one is added.
        TPickFiles pick({scratch_->File("Trip")}, 1);
        Trigger(*w, "ActionSaveFlightPlanAs");
        ASSERT_EQ(pick.Runs, 1);
        // The save-as dialog offers four formats, as the open dialog below does.
        EXPECT_EQ(pick.Filters.size(), 4);
    }
    const std::string file = scratch_->File("Trip.kvx4");
    EXPECT_EQ(GetContainerFileKind(file), ckPlan);
    EXPECT_FALSE(w->FlightPlan()->Modified());
    EXPECT_EQ(Title(*w), app + " - trip.kvx4");
    EXPECT_FALSE(w->PlanUntitled());
    EXPECT_EQ(w->PlanFileName(), file);
    // A plan saved in the program's own format enters the recent list at once.
    EXPECT_EQ(w->fpMru.Items(), std::vector<std::string>{file});
    EXPECT_EQ(StoredFolder("ActionSaveFlightPlanAs"), folder);
    w->UpdateActions();
    EXPECT_FALSE(w->Action("ActionSaveFlightPlan")->isEnabled());

    // New on an unchanged plan asks nothing.
    {
        TScriptedMessageBoxes boxes;
        Trigger(*w, "ActionNewFlightPlan");
        EXPECT_EQ(boxes.Count(), 0u);
    }
    EXPECT_EQ(w->FlightPlan()->LegCount(), 0);
    EXPECT_EQ(Title(*w), app);
    EXPECT_TRUE(w->PlanUntitled());
    EXPECT_EQ(w->PlanFileName(), "");
    // A new plan falls back to format 1, the program's own.
    EXPECT_EQ(w->PlanFileType(), 1);

    // Cleared so the later non-empty check proves that opening refreshed the centre read-out.
    w->StatusPanels[0]->clear();
    {
        TPickFiles pick({file}, 1);
        Trigger(*w, "ActionOpenFlightPlan");
        ASSERT_EQ(pick.Runs, 1);
        EXPECT_EQ(pick.Filters.size(), 4);
    }
    EXPECT_EQ(Idents(*w), (std::vector<std::string>{"EDDF", "EDDM"}));
    EXPECT_FALSE(w->FlightPlan()->Modified());
    EXPECT_EQ(Title(*w), app + " - trip.kvx4");
    EXPECT_EQ(w->PlanFileName(), file);
    EXPECT_EQ(w->PlanFileType(), 1);
    EXPECT_FALSE(w->StatusPanels[0]->text().isEmpty()) << "centre read-out refreshed";
    EXPECT_EQ(StoredFolder("ActionOpenFlightPlan"), folder);
    EXPECT_EQ(w->fpMru.Items(), std::vector<std::string>{file}) << "listed once";

    // A file that does not read: the reader's box, nothing else changes.
    const std::string bad = scratch_->File("bad.kvx4");
    // Text content under a .kvx4 name, so the extension chooses the reader and the reader refuses
    // the content.
    WriteFileText(bad, "not a plan");
    {
        TScriptedMessageBoxes boxes;
        TPickFiles pick({bad}, 1);
        Trigger(*w, "ActionOpenFlightPlan");
        ASSERT_EQ(boxes.Count(), 1u);
        // Only the prefix is compared, because the reader may add detail after the path.
        EXPECT_EQ(boxes.Last().Text.rfind("Can't open file: " + bad, 0), 0u) << boxes.Last().Text;
    }
    EXPECT_EQ(Idents(*w), (std::vector<std::string>{"EDDF", "EDDM"}));
    EXPECT_EQ(Title(*w), app + " - trip.kvx4");
    EXPECT_EQ(w->PlanFileName(), file);
    EXPECT_EQ(w->fpMru.Items(), std::vector<std::string>{file});
}

TEST_F(MainPlanFile, SaveWritesBackTheSimulatorFormatTheFileWasOpenedIn)
{
    // Each case is written in one simulator format, reopened, and saved again with Save.
    struct Case {
        const char* name;
        int saveAsKind;  // the format the file is made in
        bool fsx;
    };
    // Format index 2 writes the FSX XML text and index 3 writes the FS2004 form, which IsFsxText
    // must not match.
    const Case cases[] = {
        {"FSX plan", 2, true},
        {"FS2004 plan", 3, false},
    };
    // Built once and loaded into each case's fresh window, where the first two airports become the
    // route.
    const std::string database = MakeDatabase("world.kvx4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Start();
        // Altitude mode is set to aircraft before saving, so the automatic mode found after
        // reopening must come from opening the simulator file.
        w->Action("ActionAltitudeAircraft")->trigger();
        // A simulator plan names its airports: reading it back finds them
        // in the loaded database.
        ASSERT_EQ(w->LoadDatabaseFiles({database}), 1);
        w->FlightPlan()->InsertNavaid(0, {kcAirport, 0});
        w->FlightPlan()->InsertNavaid(1, {kcAirport, 1});
        const std::vector<std::string> route = Idents(*w);
        ASSERT_EQ(route.size(), 2u);
        Changed(*w);
        const std::string file = scratch_->File(std::string(c.name) + ".pln");
        {
            TScriptedMessageBoxes boxes({IDNO});  // no departure position
            TPickFiles pick({file}, c.saveAsKind);
            Trigger(*w, "ActionSaveFlightPlanAs");
        }
        ASSERT_EQ(IsFsxText(file), c.fsx);
        Trigger(*w, "ActionNewFlightPlan");

        {
            TScriptedMessageBoxes boxes;
            // Both cases are opened with picker index 3, and both leave PlanFileType at 3. Yet the
            // FSX file is written back as FSX, so the format Save writes follows the file that was
            // read.
            TPickFiles pick({file}, 3);
            Trigger(*w, "ActionOpenFlightPlan");
            EXPECT_EQ(boxes.Count(), 0u);
        }
        // The computed climb and descent points written with it are not
        // read back as waypoints of the route.
        EXPECT_EQ(Idents(*w), route);
        EXPECT_EQ(w->FlightPlan()->GetLeg(0)->wType, kcAirport);
        EXPECT_TRUE(w->Action("ActionAltitudeAutomatic")->isChecked());
        EXPECT_EQ(w->FlightPlan()->AltitudeMode(), amAutomatic);
        EXPECT_EQ(w->PlanFileType(), 3);
        // Simulator plans do not enter the recent list, unlike the program's own plans.
        EXPECT_TRUE(w->fpMru.Items().empty()) << "only own plans are listed";

        // Save goes back to the same file in the same format, asking for no file.
        Changed(*w);
        // Removed so the checks below prove that Save wrote the file again, not that the old file
        // survived.
        std::filesystem::remove(file);
        {
            TScriptedMessageBoxes boxes({IDNO});
            // Any file dialog would be rejected and counted, so zero runs shows Save reused the
            // current path.
            TAnswerDialogs dialogs([](QDialog&) { return int(QDialog::Rejected); });
            Trigger(*w, "ActionSaveFlightPlan");
            EXPECT_EQ(dialogs.Runs, 0);
        }
        EXPECT_EQ(IsFsxText(file), c.fsx);
        EXPECT_NE(ReadFileText(file).find(route.back()), std::string::npos);
        EXPECT_FALSE(w->FlightPlan()->Modified());
        // Cleared so the window is destroyed with no pending change.
        w->FlightPlan()->SetModified(false);
    }
}

TEST_F(MainPlanFile, ASimulatorPlanOfNothingPlacedKeepsThePlanItsFileAndItsAltitudes)
{
    // An FSX plan of two VORs whose positions do not read (latitude 95).
    const std::string file = scratch_->File("vors.pln");
    // Latitude 95 lies beyond the 90-degree range, so neither waypoint can be placed. The degree
    // sign is written as UTF-8 bytes.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document><FlightPlan.FlightPlan>";
    for (const char* vor : {"FFM", "KPT"})
        text += std::string("<ATCWaypoint id=\"") + vor +
                "\"><ATCWaypointType>VOR</ATCWaypointType>"
                "<WorldPosition>N95\xC2\xB0 0' 0.00\",E8\xC2\xB0 0' 0.00\",+000000.00</WorldPosition>"
                "<ICAO><ICAOIdent>" + vor + "</ICAOIdent></ICAO></ATCWaypoint>";
    text += "</FlightPlan.FlightPlan></SimBase.Document>\r\n";
    WriteFileText(file, text);

    auto w = Start();
    w->Action("ActionAltitudeAircraft")->trigger();
    MakeRoute(*w);
    const std::string title = Title(*w);
    const int fileType = w->PlanFileType();
    {
        // Two boxes appear: the save question for the changed route, then the report that nothing
        // could be placed.
        TScriptedMessageBoxes boxes({IDNO});  // the changed plan is not saved
        TPickFiles pick({file}, 3);
        Trigger(*w, "ActionOpenFlightPlan");
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Last().Text,
                  "No waypoint of " + file + " could be placed; the flight plan is unchanged.");
    }
    // The failed open touches nothing: route, modified flag, altitude mode, file type and title
    // all stay as they were.
    EXPECT_EQ(Idents(*w), (std::vector<std::string>{"EDDF", "EDDM"}));
    EXPECT_TRUE(w->FlightPlan()->Modified());
    EXPECT_TRUE(w->Action("ActionAltitudeAircraft")->isChecked());
    EXPECT_EQ(w->FlightPlan()->AltitudeMode(), amAircraft);
    EXPECT_EQ(w->PlanFileType(), fileType);
    EXPECT_EQ(Title(*w), title);
    w->FlightPlan()->SetModified(false);
}

TEST_F(MainPlanFile, SaveAsksForAFileWhenItCannotWriteTheCurrentOne)
{
    struct Case {
        const char* name;
        bool olderPlan;  // else after New
    };
    // The older binary plan cannot be written back in its own format, and a new plan has no file
    // yet. Both make Save ask for a target.
    const Case cases[] = {
        {"older binary plan", true},
        {"new plan", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Start();
        const std::string old = WriteOlderPlan(scratch_->File("old.pln"));
        // Kept to show the older file is left byte for byte untouched.
        const std::vector<uint8_t> oldBytes = ReadFileBytes(old);
        if (c.olderPlan) {
            TScriptedMessageBoxes boxes;
            // Format index 2 opens the older binary plan written by WriteOlderPlan.
            TPickFiles pick({old}, 2);
            Trigger(*w, "ActionOpenFlightPlan");
            EXPECT_EQ(boxes.Count(), 0u);
            ASSERT_EQ(Idents(*w), (std::vector<std::string>{"EDDF", "EDDM"}));
            EXPECT_EQ(w->PlanFileName(), old);
            Changed(*w);
        } else {
            Trigger(*w, "ActionNewFlightPlan");
            MakeRoute(*w);
        }
        const std::string copy = scratch_->File("copy.kvx4");
        {
            TScriptedMessageBoxes boxes;
            TPickFiles pick({copy}, 1);
            // Save shows the file dialog here, the dialog picks copy.kvx4, and the current file
            // moves there.
            Trigger(*w, "ActionSaveFlightPlan");
            EXPECT_EQ(pick.Runs, 1);
            EXPECT_EQ(boxes.Count(), 0u);
        }
        EXPECT_EQ(ReadFileBytes(old), oldBytes);
        EXPECT_EQ(GetContainerFileKind(copy), ckPlan);
        EXPECT_EQ(w->PlanFileName(), copy);
        EXPECT_EQ(Title(*w), w->AppTitle() + " - copy.kvx4");
        std::filesystem::remove(copy);
    }
}

TEST_F(MainPlanFile, FailedSaveKeepsTheCurrentFileAndTheChanges)
{
    auto w = Start();
    MakeRoute(*w);
    const std::string file = scratch_->File("route.kvx4");
    {
        TPickFiles pick({file}, 1);
        Trigger(*w, "ActionSaveFlightPlanAs");
    }
    ASSERT_EQ(w->PlanFileName(), file);
    const std::vector<uint8_t> saved = ReadFileBytes(file);
    const std::string title = Title(*w);
    // Makes the plan differ from what was saved, so an unchanged file on disk proves no partial
    // write took place.
    w->FlightPlan()->AddLeg(Airport("EDDB", 52.3667, 13.5033));
    Changed(*w);

    struct Case {
        const char* name;
        const char* action;
        std::string target;  // the file the command writes to
    };
    const Case cases[] = {
        {"save as", "ActionSaveFlightPlanAs", scratch_->File("other.kvx4")},
        {"save", "ActionSaveFlightPlan", file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedMessageBoxes boxes;
        TPickFiles pick({c.target}, 1);
        // Every write now fails with ENOSPC, which the message reports as Windows error 112
        // (ERROR_DISK_FULL). The fault is cleared right after the command, so later steps can
        // write again.
        InjectWriteFault(ENOSPC);
        Trigger(*w, c.action);
        ClearWriteFault();
        // The full disk may also refuse the settings file: that box is the
        // store's own; the plan's failure is reported once.
        std::vector<std::string> saveBoxes;
        // Boxes are filtered by prefix because the settings store may add its own failure box when
        // it is refused too.
        for (const TMessageBoxCall& call : boxes.Calls())
            if (call.Text.rfind("Can't save file", 0) == 0)
                saveBoxes.push_back(call.Text);
        ASSERT_EQ(saveBoxes.size(), 1u);
        EXPECT_EQ(saveBoxes[0], "Can't save file: " + c.target + "\rError Code 112\r(" +
                                    SysErrorMessage(ERROR_DISK_FULL) + ")");
        EXPECT_TRUE(w->FlightPlan()->Modified());
        EXPECT_EQ(Title(*w), title);
        EXPECT_EQ(w->PlanFileName(), file);
        // The recent list keeps only the earlier saved file, and the target of the failed Save As
        // is never created.
        EXPECT_EQ(w->fpMru.Items(), std::vector<std::string>{file});
        EXPECT_EQ(ReadFileBytes(file), saved);
        EXPECT_FALSE(FileExists(scratch_->File("other.kvx4")));
    }

    // A simulator plan must start at an airport: the plan refuses with its own
    // box and the command adds none.
    w->FlightPlan()->Clear();
    // A route that starts at a VOR, used to check that the simulator format refuses such a plan.
    TLegRecord vor = MakeLegRecord(kcVor);
    SetLegIdent(vor, "FFM");
    vor.nLatY = 50.05;
    vor.nLonX = 8.63;
    w->FlightPlan()->AddLeg(vor);
    w->FlightPlan()->AddLeg(Airport("EDDM", 48.3538, 11.7861));
    Changed(*w);
    {
        TScriptedMessageBoxes boxes;
        // Index 2 is the FSX format, which requires an airport as the first leg.
        TPickFiles pick({scratch_->File("vor.pln")}, 2);
        Trigger(*w, "ActionSaveFlightPlanAs");
        EXPECT_EQ(boxes.Count(), 1u);
        for (const TMessageBoxCall& call : boxes.Calls())
            EXPECT_EQ(call.Text.find("Can't save file"), std::string::npos);
    }
    EXPECT_EQ(w->PlanFileName(), file);
    EXPECT_EQ(Title(*w), title);
    w->FlightPlan()->SetModified(false);
}

TEST_F(MainPlanFile, RecentPlansKeepTenNewestFirstAndSurviveARestart)
{
    std::vector<std::string> files;
    auto w = Start();
    MakeRoute(*w);
    // Eleven files are written straight through the plan with SaveToFile, which returns 0 on
    // success. No command runs, so the recent list stays empty until the opens below.
    for (int i = 0; i < 11; ++i) {
        files.push_back(scratch_->File("plan" + std::to_string(i) + ".kvx4"));
        ASSERT_EQ(w->FlightPlan()->SaveToFile(files.back(), 1), 0);
    }
    // Each open puts its file on top, so after the eleventh open the list runs from plan10 down.
    for (const std::string& f : files) {
        TPickFiles pick({f}, 1);
        Trigger(*w, "ActionOpenFlightPlan");
    }
    // The list holds ten entries, newest first: plan10 through plan1, with plan0 pushed out.
    std::vector<std::string> expected(files.rbegin(), files.rbegin() + 10);
    EXPECT_EQ(w->fpMru.Items(), expected) << "plan0 dropped";

    // Older plans and simulator plans are not listed.
    const std::string old = WriteOlderPlan(scratch_->File("old.pln"));
    {
        // Format index 2 opens the older binary file, which is not listed.
        TPickFiles pick({old}, 2);
        Trigger(*w, "ActionOpenFlightPlan");
    }
    EXPECT_EQ(w->fpMru.Items(), expected);

    // An entry opened from the list moves to the top.
    w->fpMruClick(files[3]);
    EXPECT_EQ(w->PlanFileName(), files[3]);
    EXPECT_EQ(w->PlanFileType(), 1);
    EXPECT_EQ(Title(*w), w->AppTitle() + " - plan3.kvx4");
    expected.erase(std::find(expected.begin(), expected.end(), files[3]));
    expected.insert(expected.begin(), files[3]);
    EXPECT_EQ(w->fpMru.Items(), expected);

    // An entry that no longer opens: the reader's box; the current file and
    // title stay, and the entry moves to the top like an opened one.
    std::filesystem::remove(files[5]);
    {
        TScriptedMessageBoxes boxes;
        w->fpMruClick(files[5]);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    expected.erase(std::find(expected.begin(), expected.end(), files[5]));
    expected.insert(expected.begin(), files[5]);
    EXPECT_EQ(w->fpMru.Items(), expected);
    EXPECT_EQ(w->PlanFileName(), files[3]);
    EXPECT_EQ(Title(*w), w->AppTitle() + " - plan3.kvx4");
    EXPECT_EQ(w->mnuRecentPlans->actions().front()->text().toStdString(), files[5]);

    // The menu lists the entries and opens them.
    w->fpMruClick(files[3]);
    // Reopening plan3 puts it back above plan5, which simply swaps the first two entries.
    std::swap(expected[0], expected[1]);
    const QList<QAction*> entries = w->mnuRecentPlans->actions();
    ASSERT_GE(entries.size(), 10);
    EXPECT_EQ(entries[0]->text().toStdString(), files[3]);
    // Triggers the third menu entry. Events are processed before checking, in case the open is
    // delivered through the event queue.
    entries[2]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w->PlanFileName(), expected[2]);
    // Moves the opened third entry to the front: {a, b, c, ...} becomes {c, a, b, ...}.
    std::rotate(expected.begin(), expected.begin() + 2, expected.begin() + 3);
    EXPECT_EQ(w->fpMru.Items(), expected);

    // The first window is destroyed, and a new one must read the list back from stored settings.
    w.reset();
    auto again = Start();
    EXPECT_EQ(again->fpMru.Items(), expected);
    EXPECT_EQ(again->mnuRecentPlans->actions().front()->text().toStdString(), expected.front());

    again->Action("ActionClearFpMru")->trigger();
    EXPECT_TRUE(again->fpMru.Items().empty());
    // Once the list is emptied, the recent-plans submenu is hidden as well.
    EXPECT_FALSE(again->mnuRecentPlans->menuAction()->isVisible());
}

TEST_F(MainPlanFile, NewAsksAboutAChangedPlan)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        bool cleared;
    };
    // The plan is untitled, so Yes leads to a file dialog. Answered as rejected, that dialog keeps
    // the plan and its changes.
    const Case cases[] = {
        {"cancel keeps the plan", {IDCANCEL}, false},
        {"no throws the changes away", {IDNO}, true},
        {"yes but the file dialog cancelled keeps the plan", {IDYES}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Start();
        MakeRoute(*w);
        TScriptedMessageBoxes boxes(c.answers);
        TAnswerDialogs dialogs([](QDialog&) { return int(QDialog::Rejected); });
        Trigger(*w, "ActionNewFlightPlan");
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, PlanQuestion);
        const std::vector<std::string> route = {"EDDF", "EDDM"};
        EXPECT_EQ(Idents(*w), c.cleared ? std::vector<std::string>() : route);
        // The flag is expected cleared only when the changes were thrown away; otherwise it stays
        // set.
        EXPECT_EQ(w->FlightPlan()->Modified(), !c.cleared);
        w->FlightPlan()->SetModified(false);
    }
}

TEST_F(MainPlanFile, TracksAreSavedAndInsertedWithoutChangingTheCurrentFile)
{
    auto w = Start();
    MakeRoute(*w);
    const std::string track = scratch_->File("leg.kvx4");
    {
        TScriptedMessageBoxes boxes;
        TPickFiles pick({track}, 1);
        Trigger(*w, "ActionSaveFlightTrack");
        // The track save dialog offers two formats, and the insert dialog below offers three.
        EXPECT_EQ(pick.Filters.size(), 2);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    EXPECT_TRUE(FileExists(track));
    EXPECT_EQ(StoredFolder("ActionSaveFlightTrack"), scratch_->Path() + "/");
    // A saved track neither becomes the current file nor clears the modified flag.
    EXPECT_TRUE(w->FlightPlan()->Modified()) << "a track is not the plan's file";
    EXPECT_TRUE(w->PlanUntitled());

    w->FlightPlan()->Clear();
    w->FlightPlan()->AddLeg(Airport("EDDB", 52.3667, 13.5033));
    w->FlightPlan()->Recalculate();
    w->FlightPlan()->SetModified(false);
    const std::string title = Title(*w);
    {
        TScriptedMessageBoxes boxes;
        TPickFiles pick({track}, 1);
        Trigger(*w, "ActionInsertFlightTrack");
        EXPECT_EQ(pick.Filters.size(), 3);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    // The track's two airports follow the plan's existing leg, and the insertion marks the plan
    // modified without giving it a file.
    EXPECT_EQ(Idents(*w), (std::vector<std::string>{"EDDB", "EDDF", "EDDM"}));
    EXPECT_TRUE(w->FlightPlan()->Modified());
    EXPECT_EQ(Title(*w), title);
    EXPECT_TRUE(w->PlanUntitled());
    EXPECT_EQ(StoredFolder("ActionInsertFlightTrack"), scratch_->Path() + "/");
    w->FlightPlan()->SetModified(false);
}
