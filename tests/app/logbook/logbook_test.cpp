// The logbook windows offscreen: the pilots manager, the pilot choice, the
// entries window (typing, posting, Ctrl+Up, the aircraft picker, airports
// collected from plan files of every kind read) and the report's sums; the
// Log-Book commands from the main window, also on a logbook they must refuse.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/logbook/lbcontrols.h"
#include "app/logbook/lbreport.h"
#include "app/logbook/logbook.h"
#include "app/logbook/pilots.h"
#include "app/logbook/selpilot.h"
#include "core/acftfile.h"
#include "core/container.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "plan/planfile.h"
#include "plan/planrecs.h"
#include "core/ui/editlistbox.h"
#include "plan/ui/lbform.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"
#include "tests/app/logbook/lbfixture.h"
#include "tests/app/mainfixture.h"
#include "tests/common/widgetfit.h"
#include "tests/plan/oldplan_writer.cpp"

namespace {

using TStrings = std::vector<std::string>;
using TRows = std::vector<TStrings>;

// Types into a bound edit as the user does, replacing what it shows.
void Type(QLineEdit* Edit, const QString& Text)
{
    // selectAll comes first so the typed keys replace the old text. For empty text, Delete clears
    // the selection, because keyClicks with nothing to type would leave the text as it was.
    Edit->selectAll();
    if (Text.isEmpty())
        QTest::keyClick(Edit, Qt::Key_Delete);
    else
        QTest::keyClicks(Edit, Text);
}

// Asserts the button is enabled first, because a disabled button ignores click and would hide a
// wrong dataset state. The ASSERT only returns from this helper, but the failure is still
// recorded.
void Click(TLbNavigator* Navigator, TLbNavigateBtn Button)
{
    ASSERT_TRUE(Navigator->Button(Button)->isEnabled());
    Navigator->Button(Button)->click();
}

// The main window with the logbook's data module made as at start-up.
class LogbookWindows : public TMainWindowFixture {
protected:
    // The main window fixture sets up first; then the logbook file is ensured and its path kept
    // for raw reads.
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        ASSERT_EQ(EnsureLogbookFile(), 0);
        path_ = GetLogbookFileName();
    }
    // The reverse of SetUp: the data module is freed before the main window fixture tears down.
    void TearDown() override
    {
        FreeLbDataModule();
        TMainWindowFixture::TearDown();
    }
    std::string path_;
};

TEST_F(LogbookWindows, PilotsManagerAddsRenamesAndKeepsAPilotWhoHasEntries)
{
    qlonglong anna = 0;
    {
        TRawDb db(path_);
        anna = db.AddPilot("Anna");
        db.AddPilot("Bob");
        db.AddEntry(anna, 1, 0, 0);
        db.AddEntry(anna, 2, 0, 0);
    }
    // Quotes, a statement separator and a comment: stored as typed.
    const QString tricky = QStringLiteral("O'Hara \"Ace\"; DROP TABLE logs; --");
    // The one scripted answer, IDOK, is used by the confirmation for deleting Bob; Anna's refusal
    // is a second, separate box.
    auto w = Start();
    TScriptedMessageBoxes boxes({IDOK});
    std::vector<std::string> counters;
    bool held = false;
    // Runs in place of each modal dialog; any dialog other than the Pilots Manager is rejected at
    // once.
    TAnswerDialogs answer([&](QDialog& d) {
        auto* form = dynamic_cast<TfrmPilots*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        // The connection must be open while the window is up; the checks after trigger show it is
        // closed afterwards.
        held = form->ADOConnection.Connected();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Pilots Manager"));
        // Records the record counter after each step, building the list compared after the window
        // closes.
        auto counter = [&] { counters.push_back(form->lblRecordInfo->text().toStdString()); };
        counter();
        EXPECT_EQ(form->edtFirstName->text(), QStringLiteral("Anna"));
        EXPECT_EQ(form->lblPilotId->text(), QString::number(anna));
        // Anna has two entries: refused, with the number.
        Click(form->DBNavigator, TLbNavigateBtn::Delete);
        Click(form->DBNavigator, TLbNavigateBtn::Next);
        counter();
        // Bob has none: asked, answered OK, gone.
        Click(form->DBNavigator, TLbNavigateBtn::Delete);
        counter();
        // The new, unposted row is already counted, so the counter reads "Record 2 of 2" with Anna
        // and the new row.
        Click(form->DBNavigator, TLbNavigateBtn::Insert);
        counter();
        Type(form->edtFirstName, tricky);
        Type(form->edtCity, QStringLiteral("Graz"));
        Click(form->DBNavigator, TLbNavigateBtn::Post);
        counter();
        // Rename Anna; moving away posts the change.
        Click(form->DBNavigator, TLbNavigateBtn::First);
        Type(form->edtFirstName, QStringLiteral("Anna K."));
        // Moving to the last record posts Anna's rename before the move.
        Click(form->DBNavigator, TLbNavigateBtn::Last);
        counter();
        // A change not posted is dropped with the window.
        Type(form->edtNickName, QStringLiteral("lost"));
        // Rejecting closes the window, so the unposted nick name must not reach the file.
        return int(QDialog::Rejected);
    });
    w->Action("ActionPilots")->trigger();
    EXPECT_EQ(answer.Runs, 1);
    EXPECT_TRUE(held);
    // Trace: start on Anna (1 of 2), Next to Bob (2 of 2), Bob deleted (1 of 1), Insert (2 of 2),
    // Post (2 of 2), then rename and Last (2 of 2).
    EXPECT_EQ(counters, (TStrings{"Record 1 of 2", "Record 2 of 2", "Record 1 of 1", "Record 2 of 2",
                                  "Record 2 of 2", "Record 2 of 2"}));
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The refusal names the pilot and her number of entries.
    EXPECT_NE(calls[0].Text.find("\"Anna\" has 2 log entries and cannot be deleted"), std::string::npos)
        << calls[0].Text;
    EXPECT_EQ(calls[1].Text, "Delete record?");

    TRawDb db(path_);
    // In ID order: Anna renamed, with nick_name NULL because "lost" was never posted, then the new
    // pilot with the tricky name stored as typed and the city Graz.
    EXPECT_EQ(db.Rows("SELECT pilot_name, nick_name, city FROM pilots ORDER BY ID"),
              (TRows{{"Anna K.", "NULL", "NULL"}, {tricky.toStdString(), "NULL", "Graz"}}));
    // Anna's two entries stay with her.
    EXPECT_EQ(db.Value("SELECT count(*) FROM logs WHERE pilot = ?", {anna}), "2");
    // Nothing holds the file once the window is gone.
    EXPECT_EQ(LogbookSideFiles(), TStrings{});
}

TEST_F(LogbookWindows, PilotChoicePreselectsTheRememberedPilotAndRemembersTheChoice)
{
    auto w = Start();
    int32_t id = 0;
    std::string name;
    // No pilot: no dialog, no pilot; a deleted logbook comes back empty.
    std::remove(path_.c_str());
    {
        TAnswerDialogs answer([](QDialog&) { return int(QDialog::Accepted); });
        EXPECT_FALSE(w->SelectPilot(id, name));
        // Without a pilot the id is set to -1.
        EXPECT_EQ(id, -1);
        EXPECT_EQ(answer.Runs, 0);
        // The removed logbook is made again, empty, which is why no dialog runs.
        EXPECT_TRUE(FileExists(path_));
    }
    std::vector<qlonglong> ids;
    {
        TRawDb db(path_);
        for (const char* pilot : {"Anna", "Bob", "Carla"})
            ids.push_back(db.AddPilot(pilot));
    }
    struct Case {
        const char* name;
        int remembered;  // -1: none stored
        int pick;        // the item chosen in the dialog, -1 to cancel
        int preselected;
        int stored;      // the index kept afterwards
    };
    // Trace: a remembered 7 is past the last index 2 and preselects 2, and -5 preselects 0. A
    // cancel leaves the key reading -1, while a choice stores the index picked.
    const Case cases[] = {
        {"nothing remembered", -1, -1, 0, -1},
        {"past the end", 7, 1, 2, 1},
        {"remembered", 1, 1, 1, 1},
        {"negative", -5, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // EraseSection gives each case only its own remembered value; the store lives in its
            // own scope, apart from the one that reads the result.
            TDataStore store;
            store.EraseSection("frmSelectPilot");
            if (c.remembered != -1)
                store.WriteInteger("frmSelectPilot", "cmbPilots", c.remembered);
        }
        int shown = -2;
        TStrings items;
        TAnswerDialogs answer([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmSelectPilot&>(d);
            // The preselected index is read before the answer changes anything.
            shown = dialog.cmbPilots->currentIndex();
            for (int i = 0; i < dialog.cmbPilots->count(); ++i)
                items.push_back(dialog.cmbPilots->itemText(i).toStdString());
            if (c.pick < 0)
                return int(QDialog::Rejected);
            dialog.cmbPilots->setCurrentIndex(c.pick);
            // Clicking OK runs the dialog's own close check instead of forcing a result; result()
            // then tells whether it accepted.
            dialog.btnOk->click();
            return dialog.result();
        });
        const bool chosen = w->SelectPilot(id, name);
        EXPECT_EQ(shown, c.preselected);
        EXPECT_EQ(items, (TStrings{"Anna", "Bob", "Carla"}));
        EXPECT_EQ(chosen, c.pick >= 0);
        // The id returned is the chosen pilot's database ID, not the item's index.
        EXPECT_EQ(id, c.pick >= 0 ? ids[static_cast<size_t>(c.pick)] : -1);
        TDataStore store;
        // The index stored is the item chosen, not the pilot ID.
        EXPECT_EQ(store.ReadInteger("frmSelectPilot", "cmbPilots", -1), c.stored);
        // SelectPilot closes the connection again before it returns.
        EXPECT_FALSE(LbDataModule()->ADOConnection.Connected());
    }
    // name holds the last case's choice, index 2, Carla.
    EXPECT_EQ(name, "Carla");
}

TEST(SelectPilotDialog, OkNeedsAPilotInTheListAndOneSelected)
{
    // Records the refusals instead of showing them.
    TScriptedMessageBoxes boxes;
    TfrmSelectPilot dialog;
    // With an empty list OK is refused, while Cancel passes.
    EXPECT_FALSE(dialog.FormCloseQuery(QDialog::Accepted));
    EXPECT_TRUE(dialog.FormCloseQuery(QDialog::Rejected));
    dialog.cmbPilots->addItem(QStringLiteral("Anna"), 4);
    // An item with no selection is refused too.
    dialog.cmbPilots->setCurrentIndex(-1);
    EXPECT_FALSE(dialog.FormCloseQuery(QDialog::Accepted));
    dialog.cmbPilots->setCurrentIndex(0);
    EXPECT_TRUE(dialog.FormCloseQuery(QDialog::Accepted));
    // PilotIdAt reads the ID stored as the item's data; an index past the list gives -1.
    EXPECT_EQ(dialog.PilotIdAt(0), 4);
    EXPECT_EQ(dialog.PilotIdAt(1), -1);
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text, "Pilots table is empty. Please add at least one pilot!\r(Click on Log-Book->Pilots menu)");
    EXPECT_EQ(calls[1].Text, "You haven't selected any pilot. Please select one first!");
    for (const auto& call : calls)
        EXPECT_EQ(call.Flags, MB_OK | MB_ICONERROR);
}

// The answers of the pilot choice (the first pilot) and of one other window.
std::function<int(QDialog&)> ChooseFirstPilotThen(std::function<int(QDialog&)> Next)
{
    // Answers the pilot choice with its first item and hands every other dialog to Next, so a
    // command that first asks for the pilot reaches the window under test.
    return [Next](QDialog& d) {
        if (auto* choice = dynamic_cast<TfrmSelectPilot*>(&d)) {
            choice->cmbPilots->setCurrentIndex(0);
            return int(QDialog::Accepted);
        }
        return Next(d);
    };
}

TEST_F(LogbookWindows, EntriesWindowAddsAnEntryOfThePilotAndFillsTheAircraft)
{
    qlonglong anna = 0, bob = 0;
    {
        TRawDb db(path_);
        anna = db.AddPilot("Anna");
        bob = db.AddPilot("Bob");
        db.AddEntry(anna, 1, 0, 0, "Cessna 172");
        db.AddEntry(bob, 1, 0, 0, "Boeing 737");
    }
    // The aircraft file the picker lists.
    {
        // Two aircraft records, value-initialised apart from their names.
        TAircraftBlock a{}, b{};
        SetFixedString(a.Name, "Baron 58");
        SetFixedString(b.Name, "Beech King Air");
        struct TPair {
            TAircraftBlock a, b;
        } pair{a, b};
        // SaveAircraftFile asks the callback for each of the 2 records by index I, passing the
        // pair as the context pointer; the callback reports success for each.
        ASSERT_EQ(SaveAircraftFile(nullptr, 2, 0, &pair,
                                   [](TAircraftBlock& R, int I, void* C) {
                                       auto* p = static_cast<TPair*>(C);
                                       R = I == 0 ? p->a : p->b;
                                       return true;
                                   }),
                  0);
    }
    auto w = Start();
    TScriptedMessageBoxes boxes;
    std::vector<std::string> seen;
    TAnswerDialogs answer(ChooseFirstPilotThen([&](QDialog& d) {
        // The aircraft picker: its title and items are recorded and the second item, Beech King
        // Air, is chosen.
        if (auto* picker = dynamic_cast<TfrmLbForm*>(&d)) {
            seen.push_back(picker->windowTitle().toStdString());
            for (int i = 0; i < picker->ListBox->count(); ++i)
                seen.push_back(picker->ListBox->item(i)->text().toStdString());
            picker->ListBox->setCurrentRow(1);
            return int(QDialog::Accepted);
        }
        auto* form = dynamic_cast<TfrmKvxLogBook*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        seen.push_back(form->windowTitle().toStdString());
        seen.push_back(form->lblEntryCount->text().toStdString());
        // The window opens on Anna's only entry; Bob's entry is not listed.
        EXPECT_EQ(form->edtAircraft->text(), QStringLiteral("Cessna 172"));
        // Ctrl+Up on a stored entry does nothing.
        QTest::keyClick(form->edtAircraft, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(form->edtAircraft->text(), QStringLiteral("Cessna 172"));
        EXPECT_EQ(LbDataModule()->QueryEntries->State(), TLbDataSetState::Browse);
        // A new entry takes the aircraft of Anna's newest one.
        Click(form->Navigator, TLbNavigateBtn::Insert);
        // The aircraft comes from this pilot's newest entry: Cessna 172, not Bob's Boeing 737.
        QTest::keyClick(form->edtAircraft, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(form->edtAircraft->text(), QStringLiteral("Cessna 172"));
        Type(form->edtDepartureTime, QStringLiteral("2024-05-01 08:30"));
        Type(form->edtArrivalTime, QStringLiteral("2024-05-01 10:15"));
        Type(form->edtDay, QStringLiteral("1.75"));
        Type(form->edtCallSign, QStringLiteral("KVX12"));
        form->chkLandingSvfr->click();
        // "12,5" has a comma, which the number check refuses, so the post fails with a message and
        // the row stays in Insert.
        Type(form->edtFuel, QStringLiteral("12,5"));  // not a number: the post is refused
        Click(form->Navigator, TLbNavigateBtn::Post);
        EXPECT_EQ(LbDataModule()->QueryEntries->State(), TLbDataSetState::Insert);
        Type(form->edtFuel, QStringLiteral("125.5"));
        // With a valid fuel the post goes through and the counter reads 2/2.
        Click(form->Navigator, TLbNavigateBtn::Post);
        seen.push_back(form->lblEntryCount->text().toStdString());
        // The picker's aircraft replaces the stored one.
        form->btnGetAircraft->click();
        Click(form->Navigator, TLbNavigateBtn::Post);
        Click(form->Navigator, TLbNavigateBtn::First);
        seen.push_back(form->lblEntryCount->text().toStdString());
        return int(QDialog::Rejected);
    }));
    w->Action("ActionLogBookEntries")->trigger();
    // The sequence is the title, 1/1 before the insert, 2/2 after posting, the picker's title and
    // its two items, then 1/2 after First.
    EXPECT_EQ(seen, (TStrings{"Log-Book - Anna", "1/1", "2/2", "Select aircraft", "Baron 58", "Beech King Air",
                              "1/2"}));
    // Only the comma in the fuel raised a box.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "'12,5' is not a valid floating point value");
    // Closing the window closes both the query and the connection.
    EXPECT_FALSE(LbDataModule()->ADOConnection.Connected());
    EXPECT_FALSE(LbDataModule()->QueryEntries->Active());

    TRawDb db(path_);
    // The new entry is the only one past the two seeded IDs. The times gain seconds, and the fuel
    // is stored as a number.
    EXPECT_EQ(db.Rows("SELECT pilot, aircraft, dep_time, arr_time, pic_daytime, callsign, fuel, lan_svfr, inf_svfr "
                      "FROM logs WHERE ID > 2"),
              (TRows{{std::to_string(anna), "Beech King Air", "2024-05-01 08:30:00", "2024-05-01 10:15:00", "1.75",
                      "KVX12", "125.5", "1", "0"}}));
}

// A data module open on the entries of one pilot with one entry, for the
// entries window without the main window.
class CollectAirports : public TLogbookFixture {
protected:
    void SetUp() override
    {
        // The base SetUp empties the data folder and makes the logbook before the scratch folder
        // and rows are added.
        TLogbookFixture::SetUp();
        // The scratch folder lives in the data folder, emptied just now.
        dir_ = std::make_unique<TTempDir>();
        {
            TRawDb db(path_);
            pilot_ = db.AddPilot("Anna");
            db.AddEntry(pilot_, 1, 0, 0);
            // Every case starts from these old airports, so any value a plan does not give shows
            // up as kept.
            db.Exec("UPDATE logs SET dep_icao = 'OLD1', depicao_name = 'Old departure', dest_icao = 'OLD2', "
                    "arricao_name = 'Old destination'");
        }
        data_ = std::make_unique<TLbDataModule>();
        data_->Connect();
        data_->SetEntriesStatement(static_cast<int32_t>(pilot_));
        data_->QueryEntries->Open();
        data_->DataSource->SetEnabled(true);
    }
    void TearDown() override
    {
        // The module made here goes first, before the base TearDown frees the shared module.
        data_.reset();
        TLogbookFixture::TearDown();
    }
    // The four airport columns of the entry as the window holds them.
    TStrings Airports() const
    {
        TStrings out;
        // The order is the departure ident and name, then the destination ident and name.
        for (const char* f : {"dep_icao", "depicao_name", "dest_icao", "arricao_name"})
            out.push_back(data_->QueryEntries->AsString(f).toStdString());
        return out;
    }
    qlonglong pilot_ = 0;
    std::unique_ptr<TLbDataModule> data_;
    std::unique_ptr<TTempDir> dir_;
};

// The coordinates are fixed; only the kind, ident and name matter to the cases.
TLegRecord Leg(uint16_t Kind, const char* Ident, const char* Name)
{
    TLegRecord leg = MakeLegRecord(Kind);
    SetLegIdent(leg, Ident);
    SetLegName(leg, Name);
    leg.nLatY = 47.5;
    leg.nLonX = -122.25;
    return leg;
}

// Writes a plan in the program's own format; a failed write fails the test, and the path is
// returned so case lambdas can hand it on.
std::string OwnPlan(const std::string& Path, std::vector<TLegRecord> Legs)
{
    TPlanFileData data;
    data.Legs = std::move(Legs);
    EXPECT_TRUE(WritePlanFile(Path, data).Ok());
    return Path;
}

std::string OlderPlan(const std::string& Path, std::vector<std::pair<uint16_t, const char*>> Legs)
{
    std::vector<TLegacyStoredLeg> stored;
    for (const auto& [kind, ident] : Legs) {
        TLegacyStoredLeg s;
        // The whole stored leg is zeroed first, so every field not set below is 0.
        std::memset(&s, 0, sizeof s);
        s.wType = kind;
        s.Lat = 2000350;  // 36 degrees
        SetFixedString(s.Ident, ident);
        // The name is the ident plus " Intl", which the expected airports check for.
        SetFixedString(s.Name, std::string(ident) + " Intl");
        stored.push_back(s);
    }
    // Written in the older encoded form with the default key.
    EXPECT_TRUE(WriteLegacyBytes(Path, WriteLegacyV3File(stored, nullptr, DefaultLegacyKey())));
    return Path;
}

std::string SimPlan(const std::string& Path, const std::string& Elements)
{
    // Wraps the given elements in a simulator flight plan document.
    WriteFileText(Path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"AceXML\" "
                        "version=\"1,0\">\n<Descr>AceXML Document</Descr>\n<FlightPlan.FlightPlan>\n" +
                            Elements + "</FlightPlan.FlightPlan>\n</SimBase.Document>\n");
    return Path;
}

TEST_F(CollectAirports, AirportsComeFromEveryPlanKindRead)
{
    const TStrings old = {"OLD1", "Old departure", "OLD2", "Old destination"};
    struct Case {
        const char* name;
        std::function<std::string()> file;
        int filter;
        TStrings airports;
    };
    // Trace: an airport as first leg sets the departure and an airport as last leg sets the
    // destination; a VOR in either place keeps the old value. Filter 1 reads own plans, 2 older
    // plans and 3 simulator plans, while 4 (all files) changes nothing.
    const Case cases[] = {
        {"own plan",
         [&] {
             return OwnPlan(dir_->File("a.kvx4"), {Leg(kcAirport, "KSEA", "Seattle Tacoma Intl"),
                                                  Leg(kcVor, "SEA", "Seattle"), Leg(kcAirport, "KBOI", "Boise Air Term")});
         },
         1, {"KSEA", "Seattle Tacoma Intl", "KBOI", "Boise Air Term"}},
        {"own plan starting at a VOR",
         [&] {
             return OwnPlan(dir_->File("b.kvx4"),
                            {Leg(kcVor, "SEA", "Seattle"), Leg(kcAirport, "KBOI", "Boise Air Term")});
         },
         1, {"OLD1", "Old departure", "KBOI", "Boise Air Term"}},
        {"older plan",
         [&] { return OlderPlan(dir_->File("c.pln"), {{kcAirport, "AAAA"}, {kcVor, "VVV"}, {kcAirport, "BBBB"}}); },
         2, {"AAAA", "AAAA Intl", "BBBB", "BBBB Intl"}},
        {"older plan ending at a VOR",
         [&] { return OlderPlan(dir_->File("d.pln"), {{kcAirport, "AAAA"}, {kcVor, "VVV"}}); }, 2,
         {"AAAA", "AAAA Intl", "OLD2", "Old destination"}},
        {"older plan of the first generation, legs not numbered",
         [&] {
             std::vector<TLegacyLegRecord> legs;
             for (const auto& [kind, ident] : {std::pair{kcAirport, "AAAA"}, {kcVor, "VVV"}, {kcAirport, "BBBB"}}) {
                 TLegacyLegRecord r;
                 std::memset(&r, 0, sizeof r);
                 r.wType = kind;
                 SetFixedString(r.Ident, ident);
                 SetFixedString(r.Name, std::string(ident) + " Field");
                 legs.push_back(r);
             }
             const std::string p = dir_->File("g1.pln");
             // The first generation is written plain, marked by LegacyPlanMagic1, with names
             // ending in " Field".
             WriteLegacyBytes(p, WriteLegacyPlainFile(LegacyPlanMagic1, legs));
             return p;
         },
         2, {"AAAA", "AAAA Field", "BBBB", "BBBB Field"}},
        {"simulator plan without a destination name",
         [&] {
             // There is no DestinationName element, so the destination ident changes while its
             // name stays the old one.
             return SimPlan(dir_->File("e.pln"), "<DepartureID>KSEA</DepartureID>\n<DepartureName>Seattle "
                                                "Tacoma Intl</DepartureName>\n<DestinationID>KBOI</DestinationID>\n");
         },
         3, {"KSEA", "Seattle Tacoma Intl", "KBOI", "Old destination"}},
        {"all files", [&] { return OwnPlan(dir_->File("f.kvx4"), {Leg(kcAirport, "KSEA", "S"), Leg(kcAirport, "KBOI", "B")}); },
         4, old},
    };
    TScriptedMessageBoxes boxes;
    // One window serves all cases, bound to the fixture's data module.
    TfrmKvxLogBook form(*data_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancel drops the previous case's unposted changes, so every case starts from the old
        // airports, which the ASSERT confirms.
        data_->QueryEntries->Cancel();
        ASSERT_EQ(Airports(), old);
        form.CollectFromPlanFile(c.file(), c.filter);
        EXPECT_EQ(Airports(), c.airports);
        // The entry is changed, not yet stored.
        EXPECT_EQ(data_->QueryEntries->State(), c.airports == old ? TLbDataSetState::Browse : TLbDataSetState::Edit);
    }
    EXPECT_EQ(boxes.Count(), 0u);
    // The last case left the entry unchanged, so what reaches the file is the old airports.
    data_->QueryEntries->Post();
    TRawDb db(path_);
    EXPECT_EQ(db.Rows("SELECT dep_icao, depicao_name, dest_icao, arricao_name FROM logs"), (TRows{old}));
}

TEST_F(CollectAirports, FilesThatDoNotReadAreReportedAndChangeNothing)
{
    const TStrings old = Airports();
    // A good own plan; the first case damages a copy of its bytes.
    const std::string good = OwnPlan(dir_->File("good.kvx4"), {Leg(kcAirport, "KSEA", "S"), Leg(kcAirport, "KBOI", "B")});
    std::vector<uint8_t> bytes = ReadFileBytes(good);
    struct Case {
        const char* name;
        std::function<std::string()> file;
        int filter;
        std::string box;  // "" when the reader raises instead
    };
    const Case cases[] = {
        {"own plan, digest mismatch",
         [&] {
             std::vector<uint8_t> b = bytes;
             // Flipping the last byte leaves a file whose digest no longer matches.
             b.back() ^= 0xFF;
             const std::string p = dir_->File("digest.kvx4");
             WriteLegacyBytes(p, b);
             return p;
         },
         1, "Can't open file: %s\rMD5 Hashsums don't match"},
        {"own plan, not a container",
         [&] {
             const std::string p = dir_->File("text.kvx4");
             WriteFileText(p, std::string(100, 'x'));
             return p;
         },
         1, "Can't open file: %s\rInvalid flight plan format"},
        {"own plan, missing", [&] { return dir_->File("missing.kvx4"); }, 1, "Can't open file: %s\rError Code 2"},
        {"older plan read as own plan", [&] { return OlderPlan(dir_->File("o.pln"), {{kcAirport, "AAAA"}}); }, 1,
         "Can't open file: %s\rInvalid flight plan format"},
        {"own plan read as older plan", [&] { return good; }, 2, "Can't open file: %s\rInvalid flight plan format"},
        {"older plan cut inside its header",
         [&] {
             const std::string p = OlderPlan(dir_->File("short.pln"), {{kcAirport, "AAAA"}, {kcAirport, "BBBB"}});
             std::vector<uint8_t> whole = ReadFileBytes(p);
             whole.resize(100);
             WriteLegacyBytes(p, whole);
             return p;
         },
         2, "Can't open file: %s\rInvalid flight plan format"},
        {"own plan read as simulator plan", [&] { return good; }, 3, ""},
    };
    TfrmKvxLogBook form(*data_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh box recorder for each case, so Count covers only that case.
        TScriptedMessageBoxes boxes;
        const std::string file = c.file();
        if (c.box.empty()) {
            // Reading an own plan as a simulator plan raises instead of showing a box.
            EXPECT_ANY_THROW(form.CollectFromPlanFile(file, c.filter));
        } else {
            form.CollectFromPlanFile(file, c.filter);
            ASSERT_EQ(boxes.Count(), 1u);
            std::string expected = c.box;
            // The expected text has %s where the file path goes.
            expected.replace(expected.find("%s"), 2, file);
            // Only the prefix is compared, so any detail after it does not matter.
            EXPECT_EQ(boxes.Last().Text.substr(0, expected.size()), expected);
            EXPECT_EQ(boxes.Last().Flags & MB_ICONERROR, unsigned(MB_ICONERROR));
        }
        // A failed read changes no airport and leaves the entry in Browse.
        EXPECT_EQ(Airports(), old);
        EXPECT_EQ(data_->QueryEntries->State(), TLbDataSetState::Browse);
    }
}

TEST_F(CollectAirports, TheCollectButtonAsksForTheFileInTheRememberedFolder)
{
    const std::string plan =
        OwnPlan(dir_->File("trip.kvx4"), {Leg(kcAirport, "KSEA", "Seattle"), Leg(kcAirport, "KBOI", "Boise")});
    {
        TDataStore store;
        // The stored folder the file dialog must open in.
        store.WriteString("frmKvxMain", "OpenDialog", "/start/here/");
    }
    TfrmKvxLogBook form(*data_);
    // Names the store section and key from which the form reads the start folder and to which it
    // writes the chosen one.
    form.SetFolderKey("frmKvxMain", "OpenDialog");
    std::string filter, ext, folder;
    // Replaces the file dialog: it records what it was given and answers with the plan and filter
    // index 1, own plans.
    form.SetOpenDialog([&](const std::string& Filter, const std::string& Ext, const std::string& Folder,
                           std::string& File, int& Index) {
        filter = Filter;
        ext = Ext;
        folder = Folder;
        File = plan;
        Index = 1;
        return true;
    });
    form.btnCollect->click();
    // The filter pairs captions with patterns, separated by "|": four kinds, own plans first, with
    // kvx4 as the default extension.
    EXPECT_EQ(filter, "Flight Plan files (*.kvx4)|*.kvx4|Old KVX Plan files (*.pln)|*.pln|Flight Simulator/X Plan "
                      "files (*.pln)|*.pln|All files (*.*)|*.*");
    EXPECT_EQ(ext, "kvx4");
    EXPECT_EQ(folder, "/start/here/");
    EXPECT_EQ(Airports(), (TStrings{"KSEA", "Seattle", "KBOI", "Boise"}));
    TDataStore store;
    // The chosen file's folder, with a trailing slash, replaces the remembered one.
    EXPECT_EQ(store.ReadString("frmKvxMain", "OpenDialog", ""), dir_->Path() + "/");
}

// The entries window shown: every label and button shows its whole text.
TEST_F(LogbookWindows, EntriesWindowShowsEveryCaptionWhole)
{
    {
        TRawDb db(path_);
        db.AddEntry(db.AddPilot("Anna"), 1, 0, 0, "Cessna 172");
    }
    auto w = Start();
    TScriptedMessageBoxes boxes;
    // Starts non-empty, so a window that was never shown fails the check.
    QStringList clipped = {"not shown"};
    TAnswerDialogs answer(ChooseFirstPilotThen([&](QDialog& d) {
        if (!dynamic_cast<TfrmKvxLogBook*>(&d))
            return int(QDialog::Rejected);
        // Shown so its layout gives real sizes for ClippedControls; hidden again before the answer
        // returns.
        d.show();
        clipped = ClippedControls(d);
        d.hide();
        return int(QDialog::Rejected);
    }));
    w->Action("ActionLogBookEntries")->trigger();
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join("; ").toStdString();
}

TEST(LogbookReport, HoursShowAsWholeHoursAndRoundedMinutes)
{
    struct Case {
        const char* name;
        double hours;
        const char* shown;
    };
    // Trace: 1.75 h is 1 h and 0.75 × 60 = 45 min. 0.999 h gives 0 h and 59.94 min, which rounds
    // to 60. 123.25 h keeps all three hour digits.
    const Case cases[] = {
        {"none", 0, "00h 00m"},           {"an hour and three quarters", 1.75, "01h 45m"},
        {"half an hour", 0.5, "00h 30m"}, {"minutes round, hours truncate", 0.999, "00h 60m"},
        {"two digits at least", 123.25, "123h 15m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The format takes the hours first, then the minutes.
        EXPECT_EQ(FormatLogHours("%0.2dh %0.2dm", c.hours), c.shown);
    }
}

TEST_F(LogbookWindows, ReportSumsDayAndNightAndListsTheFlightsByDepartureTime)
{
    qlonglong anna = 0;
    {
        TRawDb db(path_);
        anna = db.AddPilot("Anna");
        db.AddPilot("Bob");
        // IFR time is flown by day or night: it is not in the total.
        db.AddEntry(anna, 1.0, 0.5, 0.75, "B", "2024-06-02 09:00:00");
        db.AddEntry(anna, 0.75, 0, 0.25, "A", "2024-05-30 17:45:00");
        // dep_icao copies the aircraft letter, so A or B shows in the grid and tells the flights
        // apart.
        db.Exec("UPDATE logs SET dep_icao = aircraft");
    }
    auto w = Start();
    struct Case {
        const char* name;
        int pilot;  // index in the choice
        TStrings labels;
        TRows grid;
    };
    // Trace for Anna: day 1.0 + 0.75 = 1.75 (01h 45m), night 0.5, total day + night 2.25 (02h
    // 15m), IFR 0.75 + 0.25 = 1.0. May 30 lists before June 2, and times show without seconds.
    const Case cases[] = {
        {"two flights", 0, {"Day: 01h 45m", "Night: 00h 30m", "Total: 02h 15m", "IFR: 01h 00m"},
         {{"2024-05-30 17:45", "A", "0.75", "0.00", "0.25"}, {"2024-06-02 09:00", "B", "1.00", "0.50", "0.75"}}},
        {"no logs", 1, {"Day: 00h 00m", "Night: 00h 00m", "Total: 00h 00m", "IFR: 00h 00m"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStrings labels;
        TRows grid;
        std::string title;
        TAnswerDialogs answer([&](QDialog& d) {
            if (auto* choice = dynamic_cast<TfrmSelectPilot*>(&d)) {
                // Picks the case's pilot by its index in the choice.
                choice->cmbPilots->setCurrentIndex(c.pilot);
                return int(QDialog::Accepted);
            }
            auto& report = dynamic_cast<TfrmLbReport&>(d);
            title = report.windowTitle().toStdString();
            for (QLabel* l : {report.lblDay, report.lblNight, report.lblTotal, report.lblIFR})
                labels.push_back(l->text().toStdString());
            const QAbstractItemModel* m = report.grdReport->model();
            EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Departure time"));
            for (int r = 0; r < m->rowCount(); ++r) {
                TStrings row;
                // Judging by the expected rows, columns 0, 2, 4, 5 and 6 hold the departure time,
                // the airport, and the day, night and IFR hours.
                for (int col : {0, 2, 4, 5, 6})
                    row.push_back(m->index(r, col).data().toString().toStdString());
                grid.push_back(row);
            }
            return int(QDialog::Rejected);
        });
        w->Action("ActionReportScreen")->trigger();
        EXPECT_EQ(title, c.pilot == 0 ? "LogBook Report - Anna" : "LogBook Report - Bob");
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(grid, c.grid);
        // Each report closes the connection again.
        EXPECT_FALSE(LbDataModule()->ADOConnection.Connected());
    }
}

TEST_F(LogbookWindows, CommandsRefuseALogbookTheyMustNotTouchAndLeaveIt)
{
    auto w = Start();
    // The commands are enabled at the start, so the refusals below come from the file check and
    // not from disabled actions.
    for (const char* action : {"ActionPilots", "ActionLogBookEntries", "ActionReportScreen"})
        EXPECT_TRUE(w->Action(action)->isEnabled()) << action;
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"not a database", [&] { WriteFileText(path_, "flight log 2024\n"); }, "is not a logbook database"},
        {"newer version",
         [&] {
             // A real logbook with a pilot and an entry, marked one version newer than the
             // program's.
             TRawDb db(path_);
             const qlonglong p = db.AddPilot("Anna");
             db.AddEntry(p, 1, 0, 0);
             db.Exec("PRAGMA user_version = " + std::to_string(LogbookSchemaVersion + 1));
         },
         "written by a newer version of the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made again from scratch for each case before make alters it.
        std::remove(path_.c_str());
        ASSERT_EQ(EnsureLogbookFile(), 0);
        c.make();
        const std::vector<uint8_t> before = ReadFileBytes(path_);
        for (const char* action : {"ActionPilots", "ActionLogBookEntries", "ActionReportScreen"}) {
            SCOPED_TRACE(action);
            TScriptedMessageBoxes boxes;
            TAnswerDialogs answer([](QDialog&) { return int(QDialog::Accepted); });
            w->Action(action)->trigger();
            // No dialog opens; each command stops at one error box.
            EXPECT_EQ(answer.Runs, 0);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_NE(boxes.Last().Text.find(c.says), std::string::npos) << boxes.Last().Text;
            EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
        }
        // The refusals leave the file byte for byte and create no side file.
        EXPECT_TRUE(ReadFileBytes(path_) == before);
        EXPECT_EQ(LogbookSideFiles(), TStrings{});
    }
}

} // namespace
