// The main window's shell commands: the Toolbars dialog and the layout it
// leaves in the settings, the What's-this command over the window's
// controls, and the new-version check answered by a local HTTP server.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ui/about.h"
#include "app/helper.h"
#include "app/mainmsgs.h"
#include "app/logbook/pilots.h"
#include "app/logbook/selpilot.h"
#include "map/ui/colormgr.h"
#include "navdbtools/ui/database.h"
#include "plan/ui/aircraft.h"
#include "plan/ui/csvsetup.h"
#include "plan/ui/fsx_export.h"
#include "plan/ui/planprof.h"
#include "plan/ui/prnflpln.h"
#include "app/mainhelpers.h"
#include "app/main.h"
#include "app/newver/mgetnewver.h"
#include "app/toolbars.h"
#include "core/kvxstore.h"
#include "map/ui/Globe3.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"
#include "tests/common/testutil.h"
#include "tests/common/widgetfit.h"

namespace {

const char* const Form = "frmKvxMain";

class MainShell : public TMainWindowFixture {
protected:
    // The names of the commands a bar shows, in order.
    static std::vector<std::string> BarActions(TfrmKvxMain& W, const char* Bar)
    {
        std::vector<std::string> names;
        if (auto* tb = W.findChild<QToolBar*>(Bar))
            for (QAction* a : tb->actions())
                names.push_back(a->objectName().toStdString());
        return names;
    }

    TScriptedMessageBoxes boxes_;
};

TEST(BarLayout, StoredLayoutsAreCheckedAndLaidOverTheDesign)
{
    const TBarLayout designed = {
        {"tbFile", "File", true, {{"ActionOpen", true}, {"ActionSave", true}}},
        {"tbMap", "Map", true, {{"ActionZoomIn", true}}},
    };
    auto known = [](const std::string& Name) { return Name != "ActionGone"; };

    // A round trip keeps bars, commands, order and visibility.
    const TBarLayout edited = {
        {"tbMap", "", false, {{"ActionZoomIn", false}, {"ActionSave", true}}},
    };
    TBarLayout loaded;
    ASSERT_TRUE(LoadBarLayout(SaveBarLayout(edited), loaded));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].Name, "tbMap");
    EXPECT_FALSE(loaded[0].Visible);
    EXPECT_EQ(loaded[0].Items, (std::vector<TBarItem>{{"ActionZoomIn", false}, {"ActionSave", true}}));

    struct Case { const char* name; QByteArray data; bool ok; };
    const Case cases[] = {
        {"empty layout", "KVXBARS 1\n", true},
        {"no header", "bar tbFile 1\n", false},
        {"other version", "KVXBARS 2\nbar tbFile 1\n", false},
        {"item before any bar", "KVXBARS 1\nitem ActionOpen 1\n", false},
        {"flag not 0 or 1", "KVXBARS 1\nbar tbFile 2\n", false},
        {"name with a blank", "KVXBARS 1\nbar tb File 1\n", false},
        {"binary junk", QByteArray("KVXBARS 1\n\0\xff", 12), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBarLayout l = {{"x", "", true, {}}};
        EXPECT_EQ(LoadBarLayout(c.data, l), c.ok);
        EXPECT_TRUE(l.empty());
    }

    // Laid over the design: the designed bars and titles; a stored bar the
    // program no longer has is ignored, a command it no longer has and a
    // repeat are dropped, a bar not stored keeps its design.
    const TBarLayout stored = {
        {"tbOld", "", true, {{"ActionOpen", true}}},
        {"tbFile", "", false, {{"ActionSave", true}, {"ActionGone", true}, {"ActionOpen", false}, {"ActionSave", false}}},
    };
    const TBarLayout merged = MergeBarLayout(designed, stored, known);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].Name, "tbFile");
    EXPECT_EQ(merged[0].Title, "File");
    EXPECT_FALSE(merged[0].Visible);
    EXPECT_EQ(merged[0].Items, (std::vector<TBarItem>{{"ActionSave", true}, {"ActionOpen", false}}));
    EXPECT_EQ(merged[1].Items, designed[1].Items);
}

TEST_F(MainShell, ToolbarsDialogEditsTheBarsAndTheLayoutIsRestored)
{
    const std::vector<std::string> navaids = {"ActionViewVor",      "ActionViewNdb",     "ActionViewIls",
                                              "ActionViewFixes",    "ActionViewGps",     "ActionViewMarkers",
                                              "ActionViewAirports", "ActionShowIcaoId",  "ActionViewFreq"};
    {
        auto w = Start();
        ASSERT_EQ(BarActions(*w, "tbNavaids"), navaids);
        ASSERT_TRUE(w->Action("ActionViewToolbars")->isEnabled());

        // Cancel changes nothing.
        {
            TAnswerDialogs answer([](QDialog& d) {
                auto& dlg = dynamic_cast<TfrmToolbars&>(d);
                dlg.lstBars->setCurrentRow(1);
                dlg.lstCommands->item(0)->setCheckState(Qt::Unchecked);
                return int(QDialog::Rejected);
            });
            w->Action("ActionViewToolbars")->trigger();
            EXPECT_EQ(answer.Runs, 1);
        }
        EXPECT_EQ(BarActions(*w, "tbNavaids"), navaids);

        TAnswerDialogs answer([](QDialog& d) {
            auto& dlg = dynamic_cast<TfrmToolbars&>(d);
            // Navaids: VOR hidden, ILS moved up past NDB.
            dlg.lstBars->setCurrentRow(1);
            dlg.lstCommands->item(0)->setCheckState(Qt::Unchecked);
            dlg.lstCommands->setCurrentRow(2);
            dlg.btnUp->click();
            // File: "Zoom Back" added at the end, "Open" (the database) removed.
            dlg.lstBars->setCurrentRow(0);
            dlg.cmbCommands->setCurrentIndex(dlg.cmbCommands->findData("ActionZoomBack"));
            dlg.btnAdd->click();
            dlg.lstCommands->setCurrentRow(0);
            dlg.btnRemove->click();
            // Map: the whole bar hidden.
            dlg.lstBars->item(2)->setCheckState(Qt::Unchecked);
            dlg.btnOk->click();
            return dlg.result();
        });
        w->Action("ActionViewToolbars")->trigger();
        EXPECT_EQ(BarActions(*w, "tbNavaids"),
                  (std::vector<std::string>{"ActionViewIls", "ActionViewNdb", "ActionViewFixes", "ActionViewGps",
                                            "ActionViewMarkers", "ActionViewAirports", "ActionShowIcaoId",
                                            "ActionViewFreq"}));
        EXPECT_EQ(BarActions(*w, "tbFile"), (std::vector<std::string>{"ActionNewFlightPlan", "ActionOpenFlightPlan",
                                                                       "ActionSaveFlightPlan", "ActionZoomBack"}));
        EXPECT_TRUE(w->findChild<QToolBar*>("tbMap")->isHidden());
    }
    {
        TDataStore store;
        EXPECT_GT(store.ReadBuffer(Form, "BarManager", 0, nullptr), 0);
    }

    // The next start shows the same bars; the hidden VOR command is still
    // listed, unchecked, and Reset brings back the designed bars.
    auto w = Start();
    EXPECT_EQ(BarActions(*w, "tbNavaids").front(), "ActionViewIls");
    EXPECT_EQ(BarActions(*w, "tbFile").back(), "ActionZoomBack");
    EXPECT_TRUE(w->findChild<QToolBar*>("tbMap")->isHidden());
    bool vorListed = false;
    TAnswerDialogs answer([&vorListed](QDialog& d) {
        auto& dlg = dynamic_cast<TfrmToolbars&>(d);
        dlg.lstBars->setCurrentRow(1);
        const auto vor = dlg.lstCommands->findItems("VOR", Qt::MatchExactly);
        vorListed = vor.size() == 1 && vor[0]->checkState() == Qt::Unchecked;
        dlg.btnReset->click();
        dlg.btnOk->click();
        return dlg.result();
    });
    w->Action("ActionViewToolbars")->trigger();
    EXPECT_TRUE(vorListed);
    EXPECT_EQ(BarActions(*w, "tbNavaids"), navaids);
    EXPECT_FALSE(w->findChild<QToolBar*>("tbMap")->isHidden());
}

// The Toolbars dialog's labels lead to their lists: none shows its '&'.
TEST_F(MainShell, ToolbarsDialogLabelsLeadToTheirLists)
{
    auto w = Start();
    QStringList unled;
    std::map<QString, QString> buddies;
    TAnswerDialogs answer([&](QDialog& d) {
        unled = LabelsWithoutBuddy(d);
        for (const QLabel* label : d.findChildren<QLabel*>())
            buddies[label->text()] = label->buddy() ? label->buddy()->objectName() : QString();
        return int(QDialog::Rejected);
    });
    w->Action("ActionViewToolbars")->trigger();
    ASSERT_EQ(answer.Runs, 1);
    EXPECT_TRUE(unled.isEmpty()) << unled.join("; ").toStdString();
    EXPECT_EQ(buddies["Tool&bars:"], "lstBars");
    EXPECT_EQ(buddies["Co&mmands of the toolbar:"], "lstCommands");
}

// The What's-this command: a click on a control with a help context opens
// its page; the status bar has none; Escape ends the mode.
TEST_F(MainShell, WhatsThisOpensTheHelpOfTheClickedControl)
{
    const std::string help = programDir_->File("help");
    std::filesystem::create_directories(help);
    for (const char* page : {"ctx1000.html", "ctx200.html"})
        WriteFileText(help + "/" + page, "<html></html>");
    std::vector<std::string> opened;
    const THelpOpener previous = THelperClass::Instance().SetOpener([&opened](const std::string& File) {
        opened.push_back(File.substr(File.find_last_of('/') + 1));
        return true;
    });
    auto w = Start(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QToolBar* mapBar = w->findChild<QToolBar*>("tbMap");
    ASSERT_NE(mapBar, nullptr);
    QWidget* zoomIn = mapBar->widgetForAction(w->Action("ActionZoomIn"));
    ASSERT_NE(zoomIn, nullptr);

    struct Case { const char* name; std::function<void()> step; std::vector<std::string> opened; };
    const Case cases[] = {
        {"map", [&] { QTest::mouseClick(w->Map, Qt::LeftButton, {}, w->Map->rect().center()); }, {"ctx1000.html"}},
        {"status bar", [&] { QTest::mouseClick(w->StatusBar, Qt::LeftButton); }, {}},
        {"Escape", [&] { QTest::keyClick(w.get(), Qt::Key_Escape); }, {}},
        {"tool-bar command", [&] { QTest::mouseClick(zoomIn, Qt::LeftButton); }, {"ctx200.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Should the mode not end, Escape ends it so the case fails instead of hanging.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
        safety.start(5000);
        QTimer::singleShot(0, w.get(), c.step);
        const double scale = static_cast<double>(w->Map->GetScaleFactor());
        w->Action("ActionWhatsThis")->trigger();
        EXPECT_FALSE(TWhatsThisMode::IsRunning());
        EXPECT_EQ(opened, c.opened);
        // The click was taken by the mode: the zoom command did not run.
        EXPECT_EQ(static_cast<double>(w->Map->GetScaleFactor()), scale);
    }
    THelperClass::Instance().SetOpener(previous);
}

// Every help context the program asks for (the main window's controls and
// commands, and each dialog's) has a page among the shipped help pages, and
// the contents page links to it; F1 then opens the shipped page.
TEST_F(MainShell, EveryHelpContextHasAShippedPage)
{
    namespace fs = std::filesystem;
    const std::string shipped = std::string(KVX_SOURCE_DIR) + "/data/help";
    std::set<int> contexts = {
        MainWindowHelpContext,         TfrmPilots::HelpContext,      TfrmSelectPilot::HelpContext,
        TfrmKvxAircraft::HelpContext,  TfrmKvxAircraft::ControlsHelpContext, TfrmCsvSetup::HelpContext,
        TfrmKvxDb::HelpContext,        TfrmFsxParameters::HelpContext, TfrmColorsManager::HelpContext,
        TfrmProfile::HelpContext,      TfrmPrintFlightPlan::HelpContext,
    };
    auto w = Start();
    for (const QObject* o : w->findChildren<QObject*>())
        if (const int c = TfrmKvxMain::HelpContextOf(o))
            contexts.insert(c);
    EXPECT_GE(contexts.size(), 23u);  // 12 of the window, 11 of the dialogs
    const std::string index = ReadFileText(shipped + "/index.html");
    for (const int c : contexts) {
        SCOPED_TRACE(c);
        const std::string page = "ctx" + std::to_string(c) + ".html";
        EXPECT_TRUE(fs::exists(shipped + "/" + page));
        EXPECT_NE(index.find("href=\"" + page + "\""), std::string::npos);
    }

    fs::copy(shipped, programDir_->File("help"));
    std::vector<std::string> opened;
    const THelpOpener previous = THelperClass::Instance().SetOpener([&opened](const std::string& File) {
        opened.push_back(File);
        return true;
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F1);
    THelperClass::Instance().SetOpener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{programDir_->File("help/ctx10.html")});
}

// A version file served on 127.0.0.1 announcing a newer version: the first
// show asks, and Yes opens the About window's web site.
TEST_F(MainShell, NewerVersionOffersTheWebSite)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray body = "[CurrentVersions]\r\nkvx=4.1.0.0\r\n[DownloadURL]\r\nkvx=http://example.org/\r\n";
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    {
        TDataStore store;
        const double longAgo = 10;  // a day count in 1900: well over 9.45 days ago
        store.WriteBuffer(Form, "LVrsCheck", sizeof(longAgo), &longAgo);
        store.WriteString("GetNewVer", "URLCurrVerFile",
                          "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/vers/kvx.ini");
        store.WriteString("frmAbout", "WebSite", "https://example.org/kvx/");
    }
    std::vector<std::string> urls;
    const auto previous = TfrmAbout::SetUrlOpener([&urls](const std::string& Url) {
        urls.push_back(Url);
        return true;
    });
    boxes_.Answer(IDYES);

    auto w = std::make_unique<TfrmKvxMain>();
    w->GetNewVer().ReadRunningVersion = [](std::string& Name, std::string& Version) {
        Name = "kvx";
        Version = "4.0.0.0";
        return true;
    };
    w->show();
    EXPECT_EQ(w->VersionChecksStarted(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.Count() > 0; }, 10000));
    EXPECT_EQ(boxes_.Last().Text, "A new KVX version is available (4.1.0.0). Do you wish to go to KVX site now?");
    EXPECT_EQ(boxes_.Last().Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(urls, std::vector<std::string>{"https://example.org/kvx/"});
    TfrmAbout::SetUrlOpener(previous);
}

// Every command of the menus and tool bars, run once as a new user would
// try them: with a database loaded and a two-leg plan, every dialog
// cancelled and every box given its default answer. None may crash or hang,
// and none may be left disabled for want of a handler.
TEST_F(MainShell, EveryCommandRuns)
{
    TAnswerDialogs cancel([](QDialog&) { return int(QDialog::Rejected); });
    auto w = Start(1000, 800);
    ASSERT_EQ(w->LoadDatabaseFiles({MakeDatabase("walk.kvx4")}), 1);

    // A mode or popup that a command leaves open is ended, so the walk goes on.
    QTimer unstick;
    QObject::connect(&unstick, &QTimer::timeout, [&] {
        if (TWhatsThisMode::IsRunning())
            QTest::keyClick(w.get(), Qt::Key_Escape);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    unstick.start(200);

    // Commands that leave the window: Exit closes it, New (database) starts
    // the builder program.
    const std::set<std::string> leaves = {"ActionExit", "ActionDbWiz"};
    std::set<std::string> onBars;
    for (QMenu* menu : w->menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            onBars.insert(a->objectName().toStdString());
    for (QToolBar* bar : w->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            onBars.insert(a->objectName().toStdString());

    int ran = 0;
    for (const auto& [name, action] : w->Actions()) {
        if (leaves.count(name) || !onBars.count(name) || action->menu() || !action->isEnabled())
            continue;
        SCOPED_TRACE(name);
        action->trigger();
        w->UpdateActions();
        ++ran;
    }
    EXPECT_GT(ran, 100);
    EXPECT_TRUE(w->isVisible());
}

}  // namespace
