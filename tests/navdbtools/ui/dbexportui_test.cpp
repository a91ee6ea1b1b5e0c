// The database window's Export menu, offscreen: the setup dialog each
// command shows (caption, boxes disabled or hidden, the CSV groups), the
// choices and the last folder stored where and when each export keeps
// them, cancelling at either step, the XML file asked through the main
// window, and a failed export told in a message box with the caption back.
// The dialogs are answered through the modal seam.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/kvxstore.h"
#include "core/ui/LabeledEdit.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/ui/database.h"
#include "plan/ui/csvsetup.h"
#include "plan/ui/dlgctrls.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "tests/common/testutil.h"
#include "tests/map/navtestmap.h"

namespace {

using V = std::vector<std::string>;

// THost stands in for the main window. It shows every navaid kind, puts every object in view, and
// answers the XML save dialog with XmlFile, recording the folder it was offered.
class THost : public IKvxDbHost {
public:
    std::string XmlFile;  // empty: the save dialog is cancelled
    // The folder passed on the last AskXmlExportFile call; the XML test expects the stored last
    // folder there, with its trailing slash.
    std::string AskedFolder;
    bool NavaidKindShown(int) override { return true; }
    bool ObjectInView(TGlobeObject&) override { return true; }
    void CenterMapOn(int32_t, int32_t) override {}
    uint8_t CoordinateFormat() override { return 0; }
    QObject* LegList() override { return nullptr; }
    bool AskXmlExportFile(const std::string& InitialFolder, std::string& FileName) override
    {
        AskedFolder = InitialFolder;
        FileName = XmlFile;
        return !XmlFile.empty();
    }
};

// What the setup dialog looked like when it was shown.
struct TSetupSeen {
    std::string Caption;
    // Object names of the checkboxes that were disabled or hidden, in the order findChildren
    // returned them; the tests compare these lists whole, order included.
    V Disabled, Hidden;
    // True only when neither grpCsvSetup nor grpInternational is hidden.
    bool CsvGroupsShown = false;
};

// Answers the setup dialog (OK after Adjust, or Cancel) and the folder
// picker (Folder, or Cancel when empty).
class TAnswers {
public:
    // When false, the setup dialog is rejected before Adjust runs, so no choice is changed.
    bool SetupOk = true;
    // Runs on the setup dialog just before it is accepted, so whatever it sets is what the form
    // reads back.
    std::function<void(TfrmCsvSetup&)> Adjust;
    std::string Folder;
    TSetupSeen Seen;
    // The picker's first selected file as it opens, which is where it starts; empty when nothing
    // is selected.
    std::string PickerStart;
    // Counts every modal dialog shown, setup and picker alike, so a test can tell whether an
    // export stopped after the first.
    int Dialogs = 0;

    TAnswers()
    {
        // The runner already in place is kept and put back by the destructor, so TAnswers objects
        // can nest. In the CSV test "again" replaces "answers" while both live, and scope order
        // destroys them in reverse.
        previous_ = SetModalRunner([this](QDialog& d) {
            ++Dialogs;
            if (auto* setup = dynamic_cast<TfrmCsvSetup*>(&d)) {
                Seen.Caption = setup->windowTitle().toStdString();
                Seen.CsvGroupsShown = !setup->grpCsvSetup->isHidden() && !setup->grpInternational->isHidden();
                // The boxes are recorded before the answer is chosen, so a cancelled dialog is
                // described too.
                for (QCheckBox* box : setup->findChildren<QCheckBox*>()) {
                    if (!box->isEnabled())
                        Seen.Disabled.push_back(box->objectName().toStdString());
                    if (box->isHidden())
                        Seen.Hidden.push_back(box->objectName().toStdString());
                }
                if (!SetupOk)
                    return int(QDialog::Rejected);
                if (Adjust)
                    Adjust(*setup);
                return int(QDialog::Accepted);
            }
            if (auto* picker = dynamic_cast<QFileDialog*>(&d)) {
                PickerStart = picker->selectedFiles().value(0).toStdString();
                if (Folder.empty())
                    return int(QDialog::Rejected);
                // Clicking Open lets QFileDialog accept through its own handling, and
                // picker->result() passes on whether it took the folder.
                picker->selectFile(QString::fromStdString(Folder));
                picker->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
                return picker->result();
            }
            // Any other dialog marks the test failed but is still rejected, so the export can run
            // to its end.
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
            return int(QDialog::Rejected);
        });
    }
    ~TAnswers() { SetModalRunner(previous_); }

private:
    TModalRunner previous_;
};

// Each test gets a form wired to the sample map's six navaid layers, with THost as main window and
// a data store it reads and writes.
class DbExportMenu : public ::testing::Test {
protected:
    DbExportMenu()
    {
        FillSample(map);
        form.SetMainForm(&host);
        form.SetNavLayer(map.NdbLayer, kcNdb);
        form.SetNavLayer(map.IlsLayer, kcIls);
        form.SetNavLayer(map.VorLayer, kcVor);
        form.SetNavLayer(map.AirportLayer, kcAirport);
        form.SetNavLayer(map.GpsLayer, kcGps);
        form.SetNavLayer(map.FixLayer, kcFix);
        form.SetDataStore(&store);
        form.setWindowTitle("Database");
        // The settings file outlives each test: start from no choices.
        for (const char* section : {"frmKvxDb", "frmCsvSetup", "Directories", "frmCsvSetup.CSV.Export.Setup",
                                    "frmCsvSetup.767.Pilot.In.Command.Export.Setup", "frmCsvSetup.SQUAWKBOX.Export.Setup",
                                    "frmCsvSetup.NAVDASH.Export.Setup", "frmCsvSetup.XML.Export.Setup",
                                    "frmCsvSetup.AvioGrasf.Export.Setup"})
            store.EraseSection(section);
    }

    TNavTestMap map;
    THost host;
    TDataStore store;
    TfrmKvxDb form;
    // A temporary folder for the exports of one test; each test has its own fixture.
    TTempDir dir;
};

} // namespace

TEST_F(DbExportMenu, EachCommandAsksWithItsSetupAndKeepsItsFolder)
{
    struct Case {
        const char* name;
        // A pointer to the form's action member, so one loop drives every command.
        QAction* TfrmKvxDb::*action;
        const char* caption;
        V disabled;
        const char* section;  // of the last folder
        // The key under section that holds the last folder.
        const char* key;
        V files;
    };
    // Radar contact shares the 767 setup caption. Radar contact, 767 and aviograsf store their
    // folder under frmKvxDb; squawkbox, navdash and csv store it under frmCsvSetup.
    const Case cases[] = {
        {"radar contact", &TfrmKvxDb::popExportRadarContact, "767.Pilot.In.Command.Export.Setup",
         {"chkExportAirports", "chkExportRunways", "chkExportIls"}, "frmKvxDb", "popExportRadarContact",
         {"fixes.txt", "navs.txt"}},
        {"767", &TfrmKvxDb::popExport767Pic, "767.Pilot.In.Command.Export.Setup", {"chkExportRunways"}, "frmKvxDb",
         "popExport767Pic", {"airports.dat", "fmc_ident.TXT", "wpNavAPT.txt", "wpNavAid.txt", "wpNavFix.txt"}},
        {"squawkbox", &TfrmKvxDb::popExportSb, "SQUAWKBOX.Export.Setup", {"chkExportRunways", "chkExportIls"},
         "frmCsvSetup", "popExportSb", {"airports.dat", "fixes.dat", "ndb.dat", "vor.dat"}},
        {"navdash", &TfrmKvxDb::popExportNavDash, "NAVDASH.Export.Setup", {"chkExportRunways", "chkExportIls"},
         "frmCsvSetup", "popExportNavDash", {"apt.txt", "fix.txt", "nav.txt"}},
        {"aviograsf", &TfrmKvxDb::popExportAvioGrasf, "AvioGrasf.Export.Setup", {}, "frmKvxDb",
         "popExportAvioGrasf", {"navaid.txt", "navairpt.txt", "navarw.txt", "navfix.txt"}},
        {"csv", &TfrmKvxDb::popExportCsv, "CSV.Export.Setup", {}, "frmCsvSetup", "LastCsvExport",
         {"kvxapts.csv", "kvxfixes.csv", "kvxils.csv", "kvxndb.csv", "kvxrwys.csv", "kvxvor.csv", "kvxwpt.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so ListFolder sees only that command's files.
        TTempDir target;
        TAnswers answers;
        answers.Folder = target.Path();
        QAction* action = form.*c.action;
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(answers.Seen.Caption, c.caption);
        EXPECT_EQ(answers.Seen.Disabled, c.disabled);
        // Only the CSV command shows the CSV groups.
        EXPECT_EQ(answers.Seen.CsvGroupsShown, std::string(c.name) == "csv");
        // Every box starts checked the first time.
        EXPECT_EQ(ListFolder(target.Path()), c.files);
        // The picked path is stored with "/" appended.
        EXPECT_EQ(store.ReadString(c.section, c.key, ""), target.Path() + "/");
        EXPECT_EQ(form.windowTitle().toStdString(), "Database");
    }
}

TEST_F(DbExportMenu, ChoicesAreStoredOnOkAndCancelWritesNothing)
{
    const std::string section = "frmCsvSetup.CSV.Export.Setup";
    {
        SCOPED_TRACE("cancel in the setup dialog");
        TAnswers answers;
        answers.SetupOk = false;
        form.popExportCsv->trigger();
        // Cancelling the setup means the folder picker never opens.
        EXPECT_EQ(answers.Dialogs, 1);
        V keys;
        store.ReadSection(section, keys);
        EXPECT_TRUE(keys.empty());
    }
    {
        SCOPED_TRACE("cancel in the folder picker: the choices stay");
        TAnswers answers;
        answers.Adjust = [](TfrmCsvSetup& s) {
            s.chkExportVor->setChecked(false);
            s.chkQuoteStrings->setChecked(false);
            s.edtFieldSeparator->setText(",");
        };
        form.popExportCsv->trigger();
        // Setup and then the picker, which cancels because Folder is empty. The choices were still
        // stored on OK.
        EXPECT_EQ(answers.Dialogs, 2);
        EXPECT_FALSE(store.ReadBool(section, "chkExportVor", true));
        EXPECT_TRUE(store.ReadBool(section, "chkExportNdb", false));
        EXPECT_FALSE(store.ReadBool(section, "chkQuoteStrings", true));
        EXPECT_EQ(store.ReadString(section, "edtFieldSeparator", ""), ",");
        // The "none" default coming back shows that no last folder was stored.
        EXPECT_EQ(store.ReadString("frmCsvSetup", "LastCsvExport", "none"), "none");
        // The form's ExportFlags follow the boxes: VOR was unchecked and NDB left as it was.
        EXPECT_EQ(form.ExportFlags & efVor, 0u);
        EXPECT_NE(form.ExportFlags & efNdb, 0u);
    }
    {
        SCOPED_TRACE("the next export starts from them, in the last folder");
        TAnswers answers;
        answers.Folder = dir.Path();
        form.popExportCsv->trigger();
        EXPECT_EQ(ListFolder(dir.Path()),
                  (V{"kvxapts.csv", "kvxfixes.csv", "kvxils.csv", "kvxndb.csv", "kvxrwys.csv", "kvxwpt.csv"}));
        // "Id,Lat,Lon\r\n" is 12 characters: a comma separator, no quotes around strings, and a
        // CRLF line end.
        EXPECT_EQ(ReadFileText(dir.File("kvxfixes.csv")).substr(0, 12), "Id,Lat,Lon\r\n");
        TAnswers again;
        again.SetupOk = true;
        form.popExportCsv->trigger();
        // The second picker starts in the folder of the first export. Here it has no trailing
        // slash, although the stored value has one.
        EXPECT_EQ(again.PickerStart, dir.Path());
    }
    {
        SCOPED_TRACE("a blank separator becomes \";\"");
        TAnswers answers;
        answers.Adjust = [](TfrmCsvSetup& s) { s.edtFieldSeparator->setText(" "); };
        form.popExportCsv->trigger();
        // A separator of a single blank is stored as ";".
        EXPECT_EQ(store.ReadString(section, "edtFieldSeparator", ""), ";");
    }
}

TEST_F(DbExportMenu, XmlAsksTheMainWindowForItsFile)
{
    TAnswers answers;
    // THost hands this name back from the save dialog, so the XML goes there.
    host.XmlFile = dir.File("world.xml");
    form.popExportXml->trigger();
    EXPECT_EQ(answers.Seen.Caption, "XML.Export.Setup");
    EXPECT_EQ(answers.Seen.Hidden, V{"chkExportIls"});
    // A schema file with the same base name is written next to the XML.
    EXPECT_EQ(ListFolder(dir.Path()), (V{"world.xml", "world.xsd"}));
    // The XML export keeps its last folder under Directories, not under the form's own section.
    EXPECT_EQ(store.ReadString("Directories", "LastXmlExport", ""), dir.Path() + "/");
    // These six flags follow from the shown boxes all starting checked.
    EXPECT_EQ(form.ExportFlags, efVor | efNdb | efIntersections | efFixes | efAirports | efRunways);

    // Cancelled in the save dialog: nothing written, the folder offered again.
    TAnswers again;
    host.XmlFile.clear();
    form.popExportXml->trigger();
    // The second save dialog is offered the folder stored by the first export.
    EXPECT_EQ(host.AskedFolder, dir.Path() + "/");
}

TEST_F(DbExportMenu, AFailedExportIsToldAndTheCaptionComesBack)
{
    struct Case {
        const char* name;
        QAction* TfrmKvxDb::*action;
        const char* section;
        const char* key;
        bool folderKept;  // stored before the files are written
    };
    const Case cases[] = {
        {"squawkbox keeps the folder", &TfrmKvxDb::popExportSb, "frmCsvSetup", "popExportSb", true},
        {"aviograsf does not", &TfrmKvxDb::popExportAvioGrasf, "frmKvxDb", "popExportAvioGrasf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir target;
        // A file already in the folder, so the check can show that the failed export leaves only
        // what was there before.
        WriteFileText(target.File("kept.txt"), "x");
        TAnswers answers;
        answers.Folder = target.Path();
        TScriptedMessageBoxes boxes;
        // Writes fail with ENOSPC only during the trigger; the fault is cleared right after, so
        // later cases write normally.
        InjectWriteFault(ENOSPC);
        (form.*c.action)->trigger();
        ClearWriteFault();
        // The failure is reported exactly once, and the text names the target folder.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Last().Text.find("Can't write file " + target.Path() + "/"), std::string::npos)
            << boxes.Last().Text;
        EXPECT_EQ(ListFolder(target.Path()), V{"kept.txt"});
        // Squawkbox stores the folder before writing, so it is kept even on failure; aviograsf
        // stores it only after a successful write.
        EXPECT_EQ(store.ReadString(c.section, c.key, "") == target.Path() + "/", c.folderKept);
        // The caption is put back even after a failed export.
        EXPECT_EQ(form.windowTitle().toStdString(), "Database");
    }
}
