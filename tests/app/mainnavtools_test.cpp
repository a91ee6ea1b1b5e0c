// The main window's navaid tools: a GPS intersection or fix typed in by
// position, and a fix on a VOR or NDB radial. The dialogs are answered
// through the modal seam; the new points are read back from the layers.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>

#include "app/main.h"
#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/floatedit.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/insgps.h"
#include "plan/ui/vor_rad.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"

namespace {

// Long double keeps products such as 10 x Gu exact before the casts to int32_t below; 10 degrees
// is 54,000,000 units.
constexpr long double Gu = 5'400'000.0L;  // globe units per degree

// The fixture adds a check on the navaid index and a scripted message-box recorder, whose Count()
// must stay zero when a command raises no box.
class MainNavTools : public TMainWindowFixture {
protected:
    // Expects the last index entry to name the last object of Layer with Kind.
    static void ExpectIndexedLast(TfrmKvxMain& W, TGlobeLayer* Layer, int IndexBefore, int16_t Kind)
    {
        // An ASSERT here returns only from this helper, so the calling test goes on after a
        // failure; entries count from zero, so the new one sits at IndexBefore.
        ASSERT_EQ(W.NavIndex().Count(), IndexBefore + 1);
        const TNavIndexEntry& e = W.NavIndex().Item(IndexBefore);
        EXPECT_EQ(e.Kind, Kind);
        // ObjectIndex is a position in Layer's object list, so the newest object, last in the
        // list, is at size minus one: with three objects the entry must say 2.
        EXPECT_EQ(e.ObjectIndex, static_cast<int32_t>(Layer->Objects().size()) - 1);
    }

    TScriptedMessageBoxes boxes_;
};

// Every case runs the dialog on the same window, so layer sizes and the index count are read again
// before each run and compared relatively.
TEST_F(MainNavTools, InsertGpsAddsIntersectionOrFix)
{
    struct Case {
        const char* name;
        int kind;           // the dialog's kind: 0 intersection, 1 fix
        bool useRegion;
        const char* ident;  // typed
        // The ident as the record holds it after the cut to the kind's length.
        const char* storedIdent;
        uint16_t region;    // "K1": K is 22, 1 is 3 -> 22 x 38 + 3
    };
    // ABCDEFGHI shows the cut: ABCDE as an intersection, ABCDEFG as a user waypoint; the user
    // waypoint has useRegion set yet expects region 0.
    const Case cases[] = {
        {"intersection with region", 0, true, "ABCDEFGHI", "ABCDE", 839},
        {"intersection without region", 0, false, "ABCDEFGHI", "ABCDE", 0},
        {"user waypoint", 1, true, "ABCDEFGHI", "ABCDEFG", 0},
        // Idents go into the database in Windows-1252, five or seven letters.
        {"accented intersection", 0, false, "\u00C9T\u00C9\u00C0\u00D6\u00DC\u00C8", "\xC9T\xC9\xC0\xD6", 0},
        {"accented user waypoint", 1, false, "\u00C9T\u00C9\u00C0\u00D6\u00DC\u00C8",
         "\xC9T\xC9\xC0\xD6\xDC\xC8", 0},
    };
    auto w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each run so the modified flag checked below comes from this insert alone.
        w->SetDatabaseModified(false);
        const size_t gpsBefore = w->GpsLayer()->Objects().size();
        const size_t fixBefore = w->FixLayer()->Objects().size();
        const int indexBefore = w->NavIndex().Count();
        // The lambda gets the dialog the action opens, fills it and returns its result as the
        // modal return value; Runs counts the calls.
        TAnswerDialogs answer([&](QDialog& d) {
            auto& form = dynamic_cast<TfrmInsertGps&>(d);
            form.edtLatitude->setText("47.5");
            form.edtLongitude->setText("-8.25");
            form.edtIcaoId->setText(c.ident);
            form.grpKind->SetItemIndex(c.kind);
            form.chkUseRegion->setChecked(c.useRegion);
            // K1 is appended and then selected by index, so the chosen entry is K1 whatever the
            // list held before.
            form.cmbRegions->addItem("K1");
            form.cmbRegions->setCurrentIndex(form.cmbRegions->count() - 1);
            form.btnOk->click();
            return form.result();
        });
        // Triggering the action by its object name opens the dialog through the seam set up above.
        w->Action("ActionInsertGpsFix")->trigger();
        ASSERT_EQ(answer.Runs, 1);
        EXPECT_EQ(boxes_.Count(), 0u);
        EXPECT_TRUE(w->DatabaseModified());

        if (c.kind == 0) {
            ASSERT_EQ(w->GpsLayer()->Objects().size(), gpsBefore + 1);
            EXPECT_EQ(w->FixLayer()->Objects().size(), fixBefore);
            auto* o = dynamic_cast<TGpsObject*>(w->GpsLayer()->Objects().back());
            ASSERT_NE(o, nullptr);
            const TGpsNode& r = o->Record();
            EXPECT_EQ(r.Kind, 9);
            EXPECT_EQ(r.TypeWord, 24);
            EXPECT_EQ(r.Lat, 256'500'000);  // 47.5 x 5,400,000
            EXPECT_EQ(r.Lon, -44'550'000);  // -8.25 x 5,400,000
            // The typed nine letters or seven accented ones compare against the shortened,
            // converted form.
            EXPECT_EQ(r.GetIdent(), c.storedIdent);
            EXPECT_EQ(r.Region, c.region);
            EXPECT_EQ(r.RouteCount, 0);
            // The index entry carries the same kind, 9, as the record.
            ExpectIndexedLast(*w, w->GpsLayer(), indexBefore, 9);
        } else {
            ASSERT_EQ(w->FixLayer()->Objects().size(), fixBefore + 1);
            EXPECT_EQ(w->GpsLayer()->Objects().size(), gpsBefore);
            auto* o = dynamic_cast<TFixObject*>(w->FixLayer()->Objects().back());
            ASSERT_NE(o, nullptr);
            const _tag_fix_rec& r = o->Record();
            EXPECT_EQ(r.Kind, 23);
            EXPECT_EQ(r.Size, 20);
            EXPECT_EQ(r.Lat, 256'500'000);
            EXPECT_EQ(r.Lon, -44'550'000);
            EXPECT_EQ(r.GetIdent(), c.storedIdent);
            // A fix is indexed with 23, the same value as its record Kind.
            ExpectIndexedLast(*w, w->FixLayer(), indexBefore, 23);
        }
        // The kind and the region switch are kept for the next time.
        TDataStore store;
        // The defaults are set opposite to the expected values, -1 for the kind and !useRegion for
        // the switch, so a missing key fails rather than passing by chance.
        EXPECT_EQ(store.ReadInteger("frmInsertGps", "grpKind", -1), c.kind);
        EXPECT_EQ(store.ReadBool("frmInsertGps", "chkUseRegion", !c.useRegion), c.useRegion);
    }
}

TEST_F(MainNavTools, InsertGpsPresetsFromMapAndDatabase)
{
    // Queued before Start so the box raised during start-up finds its answer already scripted.
    boxes_.Answer(IDNO);  // the start-up database offer
    auto w = Start(800, 600);
    // The returned count of 1 means the single file built by MakeDatabase was loaded.
    ASSERT_EQ(w->LoadDatabaseFiles({MakeDatabase("world.kvx4")}), 1);
    ASSERT_FALSE(w->Regions().empty());
    {
        TDataStore store;
        store.WriteInteger("frmInsertGps", "grpKind", 7);  // out of range: a fix
        store.WriteBool("frmInsertGps", "chkUseRegion", false);
    }
    // Longitude comes first: 10 E, 45 N, which is why the latitude text below starts with N4.
    w->CenterMapOn(static_cast<int32_t>(10 * Gu), static_cast<int32_t>(45 * Gu));
    w->Map->grab();
    const QPoint centre(w->Map->width() / 2, w->Map->height() / 2);
    // A plain click, without Alt, records the point as LastMapPoint, and the dialog then presets
    // its position from that point.
    QTest::mouseClick(w->Map, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(w->LastMapPoint(), centre);
    TGeoPoint expected;
    ASSERT_TRUE(w->Map->PixelToGeo(centre.x(), centre.y(), expected));
    // Switches the position text to degrees and decimal minutes, the form the latitude checks
    // below rely on.
    w->Action("ActionDdMm")->trigger();

    QStringList regions;
    QString latitude;
    bool regionBoxEnabled = true, useRegion = true;
    int kind = -1, selected = -1;
    TAnswerDialogs answer([&](QDialog& d) {
        auto& form = dynamic_cast<TfrmInsertGps&>(d);
        latitude = form.edtLatitude->text();
        kind = form.grpKind->ItemIndex();
        regionBoxEnabled = form.cmbRegions->isEnabled();
        useRegion = form.chkUseRegion->isChecked();
        for (int i = 0; i < form.cmbRegions->count(); ++i)
            regions << form.cmbRegions->itemText(i);
        selected = form.cmbRegions->currentIndex();
        // The preset position is accepted as it stands.
        form.edtIcaoId->setText("PRE");
        form.btnOk->click();
        return form.result();
    });
    w->Action("ActionInsertGpsFix")->trigger();
    ASSERT_EQ(answer.Runs, 1);

    // Decimal minutes with a hemisphere letter, no seconds mark.
    EXPECT_TRUE(latitude.startsWith("N4")) << latitude.toStdString();
    EXPECT_FALSE(latitude.contains('\'')) << latitude.toStdString();
    // The stored 7 opens as kind 1, and with region use stored off the region combo starts
    // disabled.
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(regionBoxEnabled);
    EXPECT_FALSE(useRegion);
    QStringList loaded;
    for (const std::string& r : w->Regions())
        loaded << QString::fromStdString(r);
    // The dialog's list is compared with the loaded regions sorted without regard to case, and its
    // first entry must be the one selected.
    loaded.sort(Qt::CaseInsensitive);
    EXPECT_EQ(regions, loaded);
    EXPECT_EQ(selected, 0);

    // The fix lies at the clicked point, within the 0.01' the preset text keeps.
    auto* fix = dynamic_cast<TFixObject*>(w->FixLayer()->Objects().back());
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->Record().GetIdent(), "PRE");
    // 0.01 minute is 1/6000 degree, and 5,400,000 / 6000 = 900 units; the extra unit allows for
    // rounding.
    EXPECT_NEAR(fix->Record().Lat, expected.Latitude, 900 + 1);
    EXPECT_NEAR(fix->Record().Lon, expected.Longitude, 900 + 1);
}

TEST_F(MainNavTools, CancelChangesNothing)
{
    auto w = Start();
    auto* vor = new TVorObject(w->VorLayer(), nullptr);
    _tag_vor_rec rec{};
    rec.Kind = kcVor;
    rec.Size = sizeof rec;
    rec.SetIdent("VVV");
    vor->AssignRecord(rec);
    w->Map->SetSelectedObject(vor);
    w->UpdateActions();  // the idle update enables the radial command for a VOR
    const size_t gps = w->GpsLayer()->Objects().size();
    const size_t fixes = w->FixLayer()->Objects().size();
    const int index = w->NavIndex().Count();

    // One answer function serves both dialogs: it types an ident into whichever one opened and
    // then rejects it, so the text must reach no layer.
    TAnswerDialogs answer([](QDialog& d) {
        if (auto* radial = dynamic_cast<TfrmInsertVorRadial*>(&d))
            radial->edtIcaoId->setText("XX");
        else
            dynamic_cast<TfrmInsertGps&>(d).edtIcaoId->setText("XX");
        return int(QDialog::Rejected);
    });
    w->Action("ActionInsertGpsFix")->trigger();
    w->Action("ActionInsertVorRadial")->trigger();
    // Two runs show that both commands opened their dialogs, so the unchanged counts come from the
    // rejection and not from a disabled action.
    EXPECT_EQ(answer.Runs, 2);
    EXPECT_EQ(w->GpsLayer()->Objects().size(), gps);
    EXPECT_EQ(w->FixLayer()->Objects().size(), fixes);
    EXPECT_EQ(w->NavIndex().Count(), index);
    // The flag is never reset in this test, so Start must leave it clear and both rejections must
    // leave it so.
    EXPECT_FALSE(w->DatabaseModified());
}

TEST_F(MainNavTools, RadialFixFromVorOrNdb)
{
    // 60 NM = 111,120 m on the sphere of radius 6,367,311.808 m: an arc of
    // 111120 / 6367311.808 rad = 0.99990... degrees.
    const long double arc = 111120.0L / 6367311.80827745669785L * 180.0L / 3.14159265358979323846L;
    struct Case {
        const char* name;
        bool ndb;
        // Both values follow 65536 units to the full circle: 8192 is one eighth, and 57344 is
        // 65536 minus 8192.
        uint16_t magVar;  // 8192 = 45 degrees east, 57344 = 45 degrees west
        long double radial;
        long double lat, lon;  // expected, degrees
    };
    const Case cases[] = {
        // Magnetic 135 with 45 E variation is true 090: east along the equator.
        {"VOR, variation east", false, 8192, 135, 0, 10 + arc},
        // Magnetic 315 with 45 W variation is true 000: due north.
        {"NDB, variation west", true, 57344, 315, arc, 10},
    };
    auto w = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGlobeObject* station = nullptr;
        // The record is zero-initialised, so the station lies at 0 N and only its longitude, 10 E,
        // is set.
        if (c.ndb) {
            _tag_ndb_rec r{};
            r.Kind = kcNdb;
            r.Size = sizeof r;
            r.Lon = static_cast<int32_t>(10 * Gu);
            r.MagVar = c.magVar;
            r.SetIdent("NN");
            auto* ndb = new TNdbObject(w->NdbLayer(), nullptr);
            ndb->AssignRecord(r);
            station = ndb;
        } else {
            _tag_vor_rec r{};
            r.Kind = kcVor;
            r.Size = sizeof r;
            r.Lon = static_cast<int32_t>(10 * Gu);
            r.MagVar = c.magVar;
            r.SetIdent("VV");
            auto* vor = new TVorObject(w->VorLayer(), nullptr);
            vor->AssignRecord(r);
            station = vor;
        }
        w->Map->SetSelectedObject(station);
        // Calling the update handler directly does the idle update's work, enabling the command
        // for the selected station.
        w->ActionInsertVorRadialUpdate();
        EXPECT_TRUE(w->Action("ActionInsertVorRadial")->isEnabled());
        w->SetDatabaseModified(false);
        const int indexBefore = w->NavIndex().Count();
        TAnswerDialogs answer([&](QDialog& d) {
            auto& form = dynamic_cast<TfrmInsertVorRadial&>(d);
            form.edtVorDistance->SetValue(60);
            form.edtRadial->SetValue(c.radial);
            form.edtIcaoId->setText("RADIALFIX");
            // accept() closes the dialog as accepted without going through the OK button.
            form.accept();
            return form.result();
        });
        w->Action("ActionInsertVorRadial")->trigger();
        ASSERT_EQ(answer.Runs, 1);

        auto* fix = dynamic_cast<TFixObject*>(w->FixLayer()->Objects().back());
        ASSERT_NE(fix, nullptr);
        const _tag_fix_rec& r = fix->Record();
        EXPECT_EQ(r.Kind, 23);
        EXPECT_EQ(r.Size, 20);
        // RADIALFIX is cut to seven letters, the length a fix ident keeps.
        EXPECT_EQ(r.GetIdent(), "RADIALF");
        // Two units are about 0.0000004 degrees, so the great-circle result must match the arc
        // computed above almost exactly.
        EXPECT_NEAR(r.Lat, static_cast<double>(c.lat * Gu), 2);
        EXPECT_NEAR(r.Lon, static_cast<double>(c.lon * Gu), 2);
        ExpectIndexedLast(*w, w->FixLayer(), indexBefore, 23);
        EXPECT_TRUE(w->DatabaseModified());
        TDataStore store;
        // Both entries are kept for the next opening of the dialog.
        EXPECT_DOUBLE_EQ(store.ReadFloat("frmInsertVorRadial", "edtVorDistance", 0), 60.0);
        EXPECT_DOUBLE_EQ(store.ReadFloat("frmInsertVorRadial", "edtRadial", 0), static_cast<double>(c.radial));
    }

    // Without a VOR or NDB selected the command is disabled.
    w->Map->SetSelectedObject(w->FixLayer()->Objects().back());
    w->ActionInsertVorRadialUpdate();
    EXPECT_FALSE(w->Action("ActionInsertVorRadial")->isEnabled());
}

}  // namespace
