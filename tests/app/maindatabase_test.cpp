// The database commands of the main window, offscreen: View Database over
// the navaids in the map view, Find in Database with each method, the
// window's sort, query, centring and sending to the plan observed on the
// plan and the map, and Save Database read back by the loader. The modal
// windows are answered through the modal seam, which hands each window to
// the test while it is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "navdbtools/ui/database.h"
#include "plan/plnobj.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/find.h"
#include "plan/ui/lbform.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"
#include "tests/map/navtestmap.h"

namespace {

using V = std::vector<std::string>;

// The rows of the window as their texts.
V RowTexts(TfrmKvxDb& Form)
{
    V texts;
    for (int r = 0; r < Form.lstNavaids->model()->rowCount(); ++r)
        texts.push_back(Form.lstNavaids->model()->index(r, 0).data().toString().toStdString());
    return texts;
}

std::string Status(TfrmKvxDb& Form, int Panel)
{
    return Form.StatusPanels[Panel]->text().toStdString();
}

V LegIdents(TfrmKvxMain& W)
{
    V idents;
    for (const TLegRecord& leg : W.FlightPlan()->Legs())
        idents.emplace_back(leg.szId, strnlen(leg.szId, sizeof leg.szId));
    return idents;
}

// Every record of a loaded database, in layer order, as bytes: two loads of
// the same navaids give the same bytes.
std::string Records(const TNavTestMap& Map)
{
    std::string bytes;
    auto put = [&bytes](const auto& record) {
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    };
    for (const TGlobeLayer* layer : Map.Layers()) {
        bytes += "layer " + std::to_string(layer->ObjectCount()) + "\n";
        for (TGlobeObject* o : layer->Objects()) {
            if (auto* ndb = dynamic_cast<TNdbObject*>(o)) {
                put(ndb->Record());
            } else if (auto* vor = dynamic_cast<TVorObject*>(o)) {
                put(vor->Record());
            } else if (auto* ils = dynamic_cast<TIlsObject*>(o)) {
                put(ils->Record());
            } else if (auto* fix = dynamic_cast<TFixObject*>(o)) {
                put(fix->Record());
            } else if (auto* marker = dynamic_cast<TMarkerObject*>(o)) {
                put(marker->Record());
            } else if (auto* gps = dynamic_cast<TGpsObject*>(o)) {
                put(gps->Record());
                for (const auto& s : gps->Segments())
                    put(s);
            } else if (auto* airport = dynamic_cast<TAirportObject*>(o)) {
                put(airport->Record());
                for (const auto& r : airport->Runways())
                    put(r);
                for (const auto& f : airport->Frequencies())
                    put(f);
                for (const auto& p : airport->Parkings())
                    put(p);
            } else if (auto* centre = dynamic_cast<TCenterObject*>(o)) {
                put(centre->Record());
            }
            bytes += o->Title;
            for (int i = 0; i < o->GetPointCount(); ++i)
                put(o->GetPoint(i));
        }
    }
    return bytes;
}

class MainDatabase : public TMainWindowFixture {
protected:
    // A flat map at 100 pixels a degree centred on 8.5 E, 50 N, with six
    // navaids in view (the NDB among them) and two at New York, out of view.
    std::unique_ptr<TfrmKvxMain> Start()
    {
        auto w = TMainWindowFixture::Start(1000, 800);
        window_ = w.get();
        // Every navaid layer shown.
        for (const char* name : {"ActionViewNdb", "ActionViewVor", "ActionViewAirports", "ActionViewIls",
                                 "ActionViewGps", "ActionViewFixes"})
            if (!w->Action(name)->isChecked())
                w->Action(name)->trigger();
        w->Action("ActionSsNone")->trigger();
        w->Action("ActionCartesian")->trigger();
        w->Map->SetZoom(100.0L / GlobeUnitsPerDegree);
        w->Map->CenterOn(Units(8.5), Units(50));
        Add<TAirportObject>(w->AirportLayer(), AirportRec("EDDF", 50.0, 8.6, "FRANKFURT MAIN"));
        Add<TAirportObject>(w->AirportLayer(), AirportRec("KJFK", 40.6, -73.8, "JOHN F KENNEDY INTL"));
        Add<TNdbObject>(w->NdbLayer(), NdbRec("FR", "ED", 50.2, 8.3, 415, "FRANKFURT"));
        Add<TVorObject>(w->VorLayer(), VorRec("FFM", "ED", 50.1, 8.4, 114'200'000, "FRANKFURT"));
        Add<TVorObject>(w->VorLayer(), VorRec("JFK", "K6", 40.6, -73.8, 115'900'000, "KENNEDY"));
        Add<TIlsObject>(w->IlsLayer(), IlsRec("IFRA", 50.0, 8.55, ilsLocalizer, "FRANKFURT 25R"));
        Add<TGpsObject>(w->GpsLayer(), GpsRec("DOLIP", "ED", 49.9, 8.7));
        Add<TFixObject>(w->FixLayer(), FixRec("MYFIX", 50.3, 8.5));
        w->Map->grab();
        return w;
    }

    template <class Object, class Record>
    void Add(TGlobeLayer* Layer, const Record& R)
    {
        auto* object = new Object(Layer, nullptr);
        object->AssignRecord(R);
        window_->NavIndex().Add(object->Index(), static_cast<int16_t>(R.Kind));
    }

    // Runs the action and hands the database window to Inspect while it is
    // open; a find dialog on the way is filled with Text and Method.
    void OpenWindow(const char* Action, const std::function<void(TfrmKvxDb&)>& Inspect, const char* Text = nullptr,
                    int Method = 0)
    {
        int windows = 0;
        TAnswerDialogs answer([&](QDialog& d) {
            if (auto* find = dynamic_cast<TfrmFindDb*>(&d)) {
                find->edtFind->setText(Text);
                find->grpFilter->SetItemIndex(Method);
                find->btnOk->click();
                return find->result();
            }
            if (auto* form = dynamic_cast<TfrmKvxDb*>(&d)) {
                ++windows;
                form->FormActivate();
                Inspect(*form);
                return int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        });
        window_->Action(Action)->trigger();
        EXPECT_EQ(windows, 1);
    }

    TfrmKvxMain* window_ = nullptr;
    TScriptedMessageBoxes boxes_;
};

} // namespace

TEST_F(MainDatabase, ViewDatabaseListsTheShownKindsInTheMapView)
{
    auto w = Start();
    // Hide the NDB layer: its view command is unchecked.
    w->Action("ActionViewNdb")->trigger();
    OpenWindow("ActionViewDatabase", [](TfrmKvxDb& form) {
        EXPECT_EQ(form.windowTitle(), "Database");
        EXPECT_EQ(form.SearchMode(), smNone);
        // Index order: airports, VOR, ILS, intersections, fixes in view.
        EXPECT_EQ(RowTexts(form), (V{"EDDF @ FRANKFURT MAIN", "FFM @ FRANKFURT", "IFRA @ FRANKFURT 25R",
                                     "DOLIP @ DOLIP", "MYFIX @ MYFIX"}));
        EXPECT_EQ(Status(form, 0), "Record 1/5");
        EXPECT_EQ(form.SelectedRow(), 0);
        // The first row is selected in earnest: its details shown, the plan
        // button enabled for it.
        EXPECT_EQ(form.memDetails->toPlainText().toStdString().rfind("Airport: FRANKFURT MAIN\n", 0), 0u);
        EXPECT_EQ(Status(form, 1), "EDDF (FRANKFURT MAIN) @ 50.0000, 8.6000");
        EXPECT_TRUE(form.btnSendToPlan->isEnabled());
    });
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(MainDatabase, FindInDatabaseByEachMethod)
{
    auto w = Start();
    struct Case { const char* name; const char* text; int method; V rows; };
    const Case cases[] = {
        {"simple, any letter case", "FrankFurt", 0,
         {"EDDF @ FRANKFURT MAIN", "FR @ FRANKFURT", "FFM @ FRANKFURT"}},
        {"pattern over the whole name", "*main", 1, {"EDDF @ FRANKFURT MAIN"}},
        {"regular expression", "k.n", 2, {"KJFK @ JOHN F KENNEDY INTL", "JFK @ KENNEDY"}},
        // "T M" of FRANKFURT MAIN: a blank between; capital classes keep their meaning.
        {"expression with a blank class", "t\\sm", 2, {"EDDF @ FRANKFURT MAIN"}},
        {"expression with a non-blank class", "t\\Sm", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(
            "ActionFindDatabase", [&](TfrmKvxDb& form) { EXPECT_EQ(RowTexts(form), c.rows); }, c.text, c.method);
    }
}

TEST_F(MainDatabase, PatternThatDoesNotCompileGivesAnEmptyList)
{
    auto w = Start();
    OpenWindow(
        "ActionFindDatabase",
        [](TfrmKvxDb& form) {
            EXPECT_EQ(form.Rows().Count(), 0);
            EXPECT_EQ(Status(form, 0), "0 Record(s)");
            // Clicks and the sort do nothing on an empty list.
            form.lstNavaidsClick();
            form.grpSort->SetItemIndex(1);
            form.grpSortClick();
            form.popCenterOnClick();
            EXPECT_FALSE(form.btnSendToPlan->isEnabled());
            EXPECT_EQ(Status(form, 0), "0 Record(s)");
        },
        "(frank[", 2);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(MainDatabase, QueryAndSortInsideTheWindow)
{
    auto w = Start();
    OpenWindow("ActionViewDatabase", [&](TfrmKvxDb& form) {
        // By name: the fix has none, then "ED.DOLIP", "FRANKFURT" (twice),
        // "FRANKFURT 25R", "FRANKFURT MAIN".
        form.grpSort->SetItemIndex(1);
        form.grpSortClick();
        EXPECT_EQ(RowTexts(form)[0], "MYFIX @ MYFIX");
        EXPECT_EQ(RowTexts(form)[5], "EDDF @ FRANKFURT MAIN");
        EXPECT_EQ(Status(form, 0), "Record 1/6");
        EXPECT_EQ(form.memDetails->toPlainText().toStdString().rfind("FIX: MYFIX\n", 0), 0u);
        // By kind: the NDB first, the fix last.
        form.grpSort->SetItemIndex(2);
        form.grpSortClick();
        EXPECT_EQ(RowTexts(form).front(), "FR @ FRANKFURT");
        EXPECT_EQ(RowTexts(form).back(), "MYFIX @ MYFIX");

        // A query from the window's own button: rows in index order again,
        // the whole database searched, the first row's details shown.
        TAnswerDialogs find([](QDialog& d) {
            auto& f = dynamic_cast<TfrmFindDb&>(d);
            f.edtFind->setText("JFK");
            f.grpFilter->SetItemIndex(0);
            f.btnOk->click();
            return f.result();
        });
        form.btnQuery->click();
        EXPECT_EQ(find.Runs, 1);
        EXPECT_EQ(form.SearchText(), "jfk");
        EXPECT_EQ(RowTexts(form), (V{"KJFK @ JOHN F KENNEDY INTL", "JFK @ KENNEDY"}));
        EXPECT_EQ(Status(form, 0), "Record 1/2");
        EXPECT_EQ(form.SelectedRow(), 0);
        EXPECT_EQ(form.memDetails->toPlainText().toStdString().rfind("Airport: JOHN F KENNEDY INTL\n", 0), 0u);
        EXPECT_TRUE(form.btnSendToPlan->isEnabled());

        // A query that finds nothing leaves nothing to send.
        TAnswerDialogs none([](QDialog& d) {
            auto& f = dynamic_cast<TfrmFindDb&>(d);
            f.edtFind->setText("NOWHERE");
            f.btnOk->click();
            return f.result();
        });
        form.btnQuery->click();
        EXPECT_EQ(Status(form, 0), "0 Record(s)");
        EXPECT_TRUE(form.memDetails->toPlainText().isEmpty());
        EXPECT_EQ(form.treeRwy->topLevelItemCount(), 0);
        EXPECT_FALSE(form.btnSendToPlan->isEnabled());
    });
}

TEST_F(MainDatabase, ClickShowsDetailsAndDecidesTheSendButton)
{
    auto w = Start();
    OpenWindow("ActionViewDatabase", [&](TfrmKvxDb& form) {
        struct Case { int row; const char* first; bool send; const char* summary; };
        const Case cases[] = {
            {0, "Airport: FRANKFURT MAIN", true, "EDDF (FRANKFURT MAIN) @ 50.0000, 8.6000"},
            {3, "ILS: FRANKFURT 25R", false, "IFRA (FRANKFURT 25R) @ 50.0000, 8.5500"},
            {5, "FIX: MYFIX", true, "MYFIX @ 50.3000, 8.5000"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.first);
            form.SetSelectedRow(c.row);
            form.lstNavaidsClick();
            EXPECT_EQ(Status(form, 0), "Record " + std::to_string(c.row + 1) + "/6");
            EXPECT_EQ(Status(form, 1), c.summary);
            EXPECT_EQ(form.memDetails->toPlainText().toStdString().rfind(std::string(c.first) + "\n", 0), 0u);
            EXPECT_EQ(form.btnSendToPlan->isEnabled(), c.send);
        }
        // An airport without runways or procedure file: the runway group alone.
        form.SetSelectedRow(0);
        form.lstNavaidsClick();
        ASSERT_EQ(form.treeRwy->topLevelItemCount(), 1);
        EXPECT_EQ(form.treeRwy->topLevelItem(0)->text(0), "Runways");
    });
}

TEST_F(MainDatabase, CentreOnMovesTheMap)
{
    auto w = Start();
    OpenWindow("ActionViewDatabase", [&](TfrmKvxDb& form) {
        form.SetSelectedRow(5);  // MYFIX at 50.3 N, 8.5 E
        form.popCenterOn->trigger();
    });
    TGeoPoint centre;
    ASSERT_TRUE(w->Map->PixelToGeo(w->Map->width() / 2, w->Map->height() / 2, centre));
    EXPECT_NEAR(centre.Latitude, Units(50.3), 60'000);  // within a pixel
    EXPECT_NEAR(centre.Longitude, Units(8.5), 60'000);
}

TEST_F(MainDatabase, SendToPlanAppendsOrInsertsBeforeAChosenLeg)
{
    auto w = Start();
    TAirportObject* kjfk = dynamic_cast<TAirportObject*>(w->AirportLayer()->GetObject(1));
    w->FlightPlan()->SetAlternate(kjfk->Record());
    OpenWindow("ActionViewDatabase", [&](TfrmKvxDb& form) {
        auto send = [&](int row, QAction* command) {
            form.SetSelectedRow(row);
            form.lstNavaidsClick();
            command->trigger();
        };
        send(0, form.popAddxAsLast);    // EDDF
        send(2, form.lstPopAddAsLast);  // FFM, from the list's own menu
        send(3, form.popAddxAsLast);    // IFRA: an ILS never goes in
        send(4, form.popAddxAsLast);    // DOLIP
        EXPECT_EQ(LegIdents(*w), (V{"EDDF", "FFM", "DOLIP"}));
        // The alternate stays.
        EXPECT_TRUE(w->FlightPlan()->HasAlternate());

        // Insert before: the picker lists the legs; the chosen one is
        // pushed back; with no leg chosen the navaid goes last.
        for (const int chosen : {1, -1}) {
            SCOPED_TRACE(chosen);
            TAnswerDialogs pick([&](QDialog& d) {
                auto& picker = dynamic_cast<TfrmLbForm&>(d);
                EXPECT_EQ(picker.windowTitle(), "Insert before");
                EXPECT_EQ(picker.ListBox->item(0)->text(), "EDDF @ FRANKFURT MAIN");
                picker.ListBox->setCurrentRow(chosen);
                return int(QDialog::Accepted);
            });
            send(5, form.popInsertBefore);  // MYFIX
            EXPECT_EQ(pick.Runs, 1);
        }
        EXPECT_EQ(LegIdents(*w), (V{"EDDF", "MYFIX", "FFM", "DOLIP", "MYFIX"}));
    });
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(MainDatabase, InsertBeforeOnAnEmptyPlanAppends)
{
    auto w = Start();
    OpenWindow("ActionViewDatabase", [&](TfrmKvxDb& form) {
        TAnswerDialogs none([](QDialog&) { return int(QDialog::Rejected); });
        form.SetSelectedRow(2);  // FFM
        form.lstNavaidsClick();
        form.popInsertBefore->trigger();
        EXPECT_EQ(none.Runs, 0);  // no picker without legs
    });
    EXPECT_EQ(LegIdents(*w), (V{"FFM"}));
}

TEST_F(MainDatabase, ExportMenuHoldsTheSevenExports)
{
    auto w = Start();
    TTempDir dir;
    QStringList filters;
    QString suffix;
    OpenWindow("ActionViewDatabase", [&](TfrmKvxDb& form) {
        V names;
        for (QAction* a : form.popExport->actions()) {
            names.push_back(a->objectName().toStdString());
            EXPECT_TRUE(a->isEnabled()) << names.back();
        }
        EXPECT_EQ(names, (V{"popExportAvioGrasf", "popExportRadarContact", "popExport767Pic", "popExportSb",
                            "popExportNavDash", "popExportCsv", "popExportXml"}));
        EXPECT_EQ(form.popExportCsv->text(), "&Comma delimited file");

        // The XML export asks for its file in the main window's save dialog.
        TAnswerDialogs answers([&](QDialog& d) {
            auto* files = dynamic_cast<QFileDialog*>(&d);
            if (!files)
                return int(QDialog::Accepted);  // the export's setup: every kind
            filters = files->nameFilters();
            suffix = files->defaultSuffix();
            files->setDirectory(QString::fromStdString(dir.Path()));
            files->selectFile(QString::fromStdString(dir.File("world.xml")));
            return int(QDialog::Accepted);
        });
        form.popExportXml->trigger();
        EXPECT_EQ(answers.Runs, 2);
    });
    EXPECT_EQ(filters.value(0).toStdString().rfind("XML files", 0), 0u) << filters.join("|").toStdString();
    EXPECT_EQ(suffix, "xml");
    EXPECT_EQ(ListFolder(dir.Path()), (V{"world.xml", "world.xsd"}));
    EXPECT_NE(ReadFileText(dir.File("world.xml")).find("<AIRPORT id=\"EDDF\""), std::string::npos);
}

TEST_F(MainDatabase, SaveDatabaseWritesWhatTheLoaderReadsBack)
{
    auto w = TMainWindowFixture::Start();
    const std::string original = MakeDatabase("world.kvx4");
    ASSERT_EQ(w->LoadDatabaseFiles({original}), 1);
    w->SetDatabaseModified(true);
    const std::string saved = scratch_->File("copy.kvx4");
    {
        TPickFiles pick({saved});
        w->Action("ActionSaveDataBase")->trigger();
        EXPECT_EQ(pick.Runs, 1);
    }
    EXPECT_FALSE(w->DatabaseModified());
    {
        TDataStore store;
        EXPECT_EQ(store.ReadString("frmKvxMain", "ActionSaveDataBase", ""), scratch_->Path() + "/");
    }
    TNavTestMap before;
    TNavTestMap after;
    ASSERT_EQ(before.Load(original), 0);
    ASSERT_EQ(after.Load(saved), 0);
    EXPECT_GT(before.AirportLayer->ObjectCount(), 0);
    EXPECT_EQ(Records(after), Records(before));
    EXPECT_EQ(after.Index.Count(), before.Index.Count());
}
