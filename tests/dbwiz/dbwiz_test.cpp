// The builder's windows offscreen: the simulator choice over a Wine prefix
// written by hand, the area list of the main window, the check for a kind
// to convert, and a scan run from the window to its "Done".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ui/about.h"
#include "dbwiz/dbwizmain.h"
#include "dbwiz/progress.h"
#include "dbwiz/selectsim.h"
#include "dbwiz/wizutils.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"
#include "tests/common/testutil.h"

namespace {

namespace fs = std::filesystem;

// Each test runs against a prefix in its own temporary folder, with a c: link only. WINEPREFIX is
// pointed at that prefix and saved so it can be restored. KVX_REGISTRY_FILE is unset, so the hive
// files are what is read.
class Builder : public ::testing::Test {
protected:
    TTempDir dir_;
    std::string oldPrefix_;
    bool hadPrefix_ = false;

    void SetUp() override
    {
        if (const char* p = std::getenv("WINEPREFIX")) oldPrefix_ = p, hadPrefix_ = true;
        fs::create_directories(Prefix() + "/drive_c");
        fs::create_directories(Prefix() + "/dosdevices");
        fs::create_directory_symlink("../drive_c", Prefix() + "/dosdevices/c:");
        ::setenv("WINEPREFIX", Prefix().c_str(), 1);
        ::unsetenv("KVX_REGISTRY_FILE");
        // Removing the settings file keeps a typed folder saved by an earlier test from showing up
        // in the dialog.
        fs::remove(GetIniFileName());
    }
    void TearDown() override
    {
        if (hadPrefix_) ::setenv("WINEPREFIX", oldPrefix_.c_str(), 1); else ::unsetenv("WINEPREFIX");
    }
    std::string Prefix() const { return dir_.File("prefix"); }
    void SystemReg(const std::string& body)
    {
        // Only system.reg is written, and user.reg stays absent, so detection must work with the
        // machine hive alone.
        WriteFileText(Prefix() + "/system.reg", "WINE REGISTRY Version 2\n\n" + body);
    }
};

const char kFs9Key[] = "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0] 1\n";

// The registry says "C:\fs9" while the disk has FS9. The expected canonical path with a trailing
// slash shows that the registry path is matched to the disk's spelling.
TEST_F(Builder, SimulatorDialogOffersTheInstalledOneOrTheTypedFolder)
{
    fs::create_directories(Prefix() + "/drive_c/FS9");
    SystemReg(std::string(kFs9Key) + "\"EXE Path\"=\"C:\\\\fs9\"\n");
    {
        TfrmSelectSimulator d;
        EXPECT_EQ(d.DetectedCount, 1);
        EXPECT_FALSE(d.radioFsx->isEnabled());
        EXPECT_TRUE(d.radioFs2004->isEnabled());
        EXPECT_TRUE(d.radioFs2004->isChecked());
        EXPECT_FALSE(d.edtManualDir->isEnabled());
        EXPECT_EQ(d.GetSimulatorFolder(), fs::canonical(Prefix() + "/drive_c/FS9").string() + "/");
    }

    // The registry's folder is gone: the typed folder is used, and one that
    // does not exist is reported when the user presses OK.
    fs::remove_all(Prefix() + "/drive_c/FS9");
    TScriptedMessageBoxes boxes;
    std::string folder;
    // The runner replaces the dialog's modal loop with the lambda. Whatever it returns becomes the
    // dialog's result, and the previous runner is returned so it can be put back.
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& d = static_cast<TfrmSelectSimulator&>(dialog);
        EXPECT_FALSE(d.radioFs2004->isEnabled());
        EXPECT_TRUE(d.edtManualDir->isEnabled());
        d.edtManualDir->setText(QString::fromStdString(dir_.File("typed")));
        d.btnOk->click();
        return d.result();
    });
    // Pressing OK with a missing folder shows the error and leaves the dialog unaccepted, so the
    // call returns Rejected and folder stays empty.
    EXPECT_EQ(SelectSimulatorFolder(folder), QDialog::Rejected);
    SetModalRunner(previous);
    EXPECT_EQ(folder, "");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Directory " + dir_.File("typed") + " doesn't exist.");
    EXPECT_EQ(boxes.Last().Caption, "Error");
    // The typed folder is kept for the next start.
    EXPECT_EQ(GetPrivateProfileString("frmSelectSimulator", "edtManualDir", "", GetIniFileName()),
              dir_.File("typed"));
}

TEST_F(Builder, WithoutASimulatorTheTypedFolderIsTheWayIn)
{
    // No registry file at all. OK with no folder, then with one that is
    // not there: the message each time, and the dialog stays; then a
    // folder that exists.
    const std::string sim = dir_.File("my sim");
    fs::create_directories(sim);
    TScriptedMessageBoxes boxes;
    std::string folder;
    std::vector<std::string> afterOk;
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& d = static_cast<TfrmSelectSimulator&>(dialog);
        EXPECT_EQ(d.DetectedCount, 0);
        EXPECT_FALSE(d.radioFsx->isEnabled());
        EXPECT_FALSE(d.radioFs2004->isEnabled());
        EXPECT_TRUE(d.edtManualDir->isEnabled());
        // The empty text produces the message with two spaces. The third entry shows that
        // surrounding spaces are trimmed and a trailing slash is added before the folder is
        // returned.
        for (const std::string& typed : {std::string(), dir_.File("missing"), "  " + sim + " "}) {
            d.edtManualDir->setText(QString::fromStdString(typed));
            d.btnOk->click();
            afterOk.push_back(d.result() == QDialog::Accepted ? "accepted" : "open");
        }
        return d.result();
    });
    EXPECT_EQ(SelectSimulatorFolder(folder), QDialog::Accepted);
    SetModalRunner(previous);
    EXPECT_EQ(afterOk, (std::vector<std::string>{"open", "open", "accepted"}));
    EXPECT_EQ(folder, sim + "/");
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[0].Text, "Directory  doesn't exist.");
    EXPECT_EQ(boxes.Calls()[1].Text, "Directory " + dir_.File("missing") + " doesn't exist.");
}

// Area.002 comes last in the file and is listed first. It starts checked although it is inactive.
TEST_F(Builder, MainWindowListsAreasAndNeedsAKindToConvert)
{
    const std::string sim = dir_.File("sim");
    fs::create_directories(sim);
    WriteFileText(sim + "/scenery.cfg",
                  "[Area.001]\nTitle=World\nLocal=Scenery\\World\nLayer=1\n"
                  "[Area.002]\nTitle=Addon\nLocal=Addon Scenery\nLayer=2\nActive=FALSE\n");
    TfrmDbWizMain w;
    w.SetSimulatorFolder(sim + "/");
    w.LoadAreas();
    ASSERT_EQ(w.lstAreas->topLevelItemCount(), 2);
    EXPECT_EQ(w.lstAreas->topLevelItem(0)->text(1), "Addon");
    EXPECT_EQ(w.lstAreas->topLevelItem(0)->checkState(0), Qt::Checked);
    // Invert flips every box, so World, checked before, ends unchecked.
    w.btnInvertClick();
    EXPECT_EQ(w.lstAreas->topLevelItem(1)->checkState(0), Qt::Unchecked);

    // The log box is turned on after all kinds are cleared, so a checked log option alone does not
    // let the scan start, and no output file is created.
    for (QCheckBox* box : w.grpScanWhat->findChildren<QCheckBox*>()) box->setChecked(false);
    w.chkLog->setChecked(true);
    TScriptedMessageBoxes boxes;
    EXPECT_FALSE(w.StartScan(sim + "/", dir_.File("out.kvx4")));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "You haven't selected any navaid to convert!");
    EXPECT_EQ(boxes.Last().Caption, "?");
    EXPECT_FALSE(fs::exists(dir_.File("out.kvx4")));
}

TEST_F(Builder, ScanFromTheWindowEndsWithDone)
{
    const std::string sim = dir_.File("sim");
    fs::create_directories(sim + "/Scenery/World");
    WriteFileText(sim + "/scenery.cfg", "[Area.001]\nTitle=World\nLocal=Scenery\\World\nLayer=1\n");
    TfrmDbWizMain w;
    w.SetSimulatorFolder(sim + "/");
    w.LoadAreas();
    std::string label;
    std::vector<std::string> button;
    // The scan reports through the event loop, so events are pumped while waiting. The 20-second
    // limit turns a hang into a failure instead of a stuck test.
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& p = static_cast<TfrmProgress&>(dialog);
        button.push_back(p.btnCancel->text().toStdString());
        QElapsedTimer timer;
        timer.start();
        while (!p.Finished() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        label = p.lblMessage->text().toStdString();
        EXPECT_EQ(p.ProgressBar->Position(), p.ProgressBar->Max());
        // Done: the button closes the window, nothing is left to cancel.
        button.push_back(p.btnCancel->text().toStdString());
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(w.StartScan(sim + "/", dir_.File("out.kvx4")));
    SetModalRunner(previous);
    EXPECT_EQ(label, "Done");
    EXPECT_EQ(button, (std::vector<std::string>{"Cancel", "Close"}));
    EXPECT_TRUE(fs::exists(dir_.File("out.kvx4")));
}

TEST_F(Builder, AbortDuringTheWalkWritesNothing)
{
    // Enough folders that the walk is still going when the user cancels.
    const std::string sim = dir_.File("sim");
    for (int i = 0; i < 3000; ++i) fs::create_directories(sim + "/Scenery/d" + std::to_string(i));
    WriteFileText(sim + "/scenery.cfg", "[Area.001]\nTitle=World\nLocal=Scenery\nLayer=1\n");
    TfrmDbWizMain w;
    w.SetSimulatorFolder(sim + "/");
    w.LoadAreas();
    // The scripted answers are consumed in order: No to the first abort question, then Yes to the
    // second.
    TScriptedMessageBoxes boxes({IDNO, IDYES});
    std::string label;
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& p = static_cast<TfrmProgress&>(dialog);
        p.btnCancel->click();  // No: the scan goes on
        p.btnCancel->click();  // Yes
        QElapsedTimer timer;
        timer.start();
        while (p.ScanThread->IsRunning() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass delivers the updates queued as the thread stopped, so the label read below
        // is final.
        QCoreApplication::processEvents();
        label = p.lblMessage->text().toStdString();
        return p.result();
    });
    EXPECT_TRUE(w.StartScan(sim + "/", dir_.File("out.kvx4")));
    SetModalRunner(previous);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[0].Text, "Scan is still in progress. Do you want to abort?");
    EXPECT_EQ(boxes.Calls()[0].Caption, "Confirm");
    EXPECT_NE(label, "Done");
    EXPECT_FALSE(fs::exists(dir_.File("out.kvx4")));
}

TEST_F(Builder, AboutButtonOpensTheBuildersAboutWindow)
{
    TfrmDbWizMain w;
    // A fixed geometry makes the centring check independent of where the window would otherwise
    // open.
    w.setGeometry(140, 90, 377, 439);
    const QPoint centre = w.geometry().center();
    int opened = 0;
    std::vector<std::string> urls;
    // The opener records every URL instead of opening it, so the empty list at the end shows that
    // no URL was opened. The old opener is put back afterwards.
    const TfrmAbout::TUrlOpener oldOpener = TfrmAbout::SetUrlOpener([&](const std::string& url) {
        urls.push_back(url);
        return true;
    });
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto* about = dynamic_cast<TfrmAbout*>(&dialog);
        EXPECT_NE(about, nullptr);
        if (!about) return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(about->parentWidget(), &w);
        // A difference of at most 2 pixels allows for integer rounding of the two centres.
        EXPECT_LE((about->geometry().center() - centre).manhattanLength(), 2);
        EXPECT_FALSE(about->Variant().WebLink);
        about->show();
        about->btnUrl->click();  // no handler: nothing opens, the window stays
        EXPECT_TRUE(about->isVisible());
        about->btnOk->click();
        return about->result();
    });
    w.btnAbout->click();
    SetModalRunner(previous);
    TfrmAbout::SetUrlOpener(oldOpener);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(urls.empty());
}
// The offsets 188 and 219 are half of 377 and 439, rounded down, so the first builder sits centred
// in the free area. QRect's bottomRight is inclusive, so subtracting 376 and 438 places the
// builder's last pixel on the area's last pixel.
TEST_F(Builder, AboutWindowStaysOnTheScreen)
{
    // Centred on the builder where it can be; moved onto the screen's free
    // area where the builder sits at an edge.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case { const char* name; QPoint builder; bool centred; };
    const Case cases[] = {
        {"middle of the screen", area.center() - QPoint(188, 219), true},
        {"top left corner",      area.topLeft(), false},
        {"bottom right corner",  area.bottomRight() - QPoint(376, 438), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmDbWizMain w;
        w.setGeometry(QRect(c.builder, QSize(377, 439)));
        QRect about;
        const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
            about = dialog.geometry();
            return int(QDialog::Rejected);
        });
        w.btnAbout->click();
        SetModalRunner(previous);
        EXPECT_TRUE(area.contains(about)) << about.x() << "," << about.y();
        // The about box is expected to be centred on the builder exactly when it still fits on the
        // screen there.
        EXPECT_EQ((about.center() - w.geometry().center()).manhattanLength() <= 2, c.centred);
    }
}

TEST(OvxProgressBar, ScalesItsRangeOntoTheBar)
{
    // Scaled maps pos within min to max onto 0 to 65535, rounding half up. 3 of 9 gives 65535 / 3
    // = 21845. 1 of 2 gives 32767.5, which rounds to 32768. An empty range gives -1.
    struct Case { const char* name; int32_t min, max, pos, scaled; };
    const Case cases[] = {
        {"a third of 0..9", 0, 9, 3, 21845},
        {"full", 0, 9, 9, 65535},
        {"empty range", 5, 5, 5, -1},
        {"rounds half up", 0, 2, 1, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TOvxProgressBar::Scaled(c.min, c.max, c.pos), c.scaled);
    }
    TOvxProgressBar bar;
    bar.SetMax(9);
    // A position above the maximum is held at the maximum, and lowering the maximum pulls the
    // position down with it.
    bar.SetPosition(12);  // clamped
    EXPECT_EQ(bar.Position(), 9);
    bar.SetMax(4);
    EXPECT_EQ(bar.Position(), 4);
}

}  // namespace
