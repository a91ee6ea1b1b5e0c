// The dialog that inserts a GPS intersection or fix by coordinates.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "core/kvxstore.h"
#include "dlgtest.h"
#include "plan/plandlgs.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/insgps.h"
#include "platform/msgbox.h"

TEST(frmInsertGps, AcceptsAGoodPointAndStoresKindAndRegionSwitch)
{
    EraseSections({"frmInsertGps"});
    TModalAnswer answer([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Insert GPS Fix");
        auto* lat = d.findChild<QLineEdit*>("edtLatitude");
        auto* lon = d.findChild<QLineEdit*>("edtLongitude");
        auto* id = d.findChild<QLineEdit*>("edtIcaoId");
        auto* kind = d.findChild<TRadioGroup*>("grpKind");
        auto* regions = d.findChild<QComboBox*>("cmbRegions");
        auto* useRegion = d.findChild<QCheckBox*>("chkUseRegion");
        // Preset: the position in decimal minutes, the default kind and switch,
        // the regions sorted with the first selected.
        EXPECT_EQ(lat->text().toStdString(), "N47\xC2\xB0 30.00");
        EXPECT_EQ(lon->text().toStdString(), "W08\xC2\xB0 15.00");
        EXPECT_EQ(kind->ItemIndex(), 0);
        EXPECT_TRUE(regions->isEnabled());
        EXPECT_TRUE(useRegion->isChecked());
        EXPECT_EQ(regions->count(), 3);
        EXPECT_EQ(regions->currentText(), "ED");
        EXPECT_EQ(id->maxLength(), 7);

        id->setText(" SWISS7 ");
        regions->setCurrentIndex(2);
        useRegion->setChecked(false);
        return Press(d, d.findChild<QPushButton*>("btnOk"));
    });
    TInsertGpsResult r;
    {
        TDataStore store;
        ASSERT_TRUE(ExecuteInsertGps(nullptr, store, 47.5L, -8.25L, true, {"LS", "ED", "LF"}, r));
    }
    EXPECT_EQ(r.Kind, 0);
    EXPECT_NEAR(static_cast<double>(r.Latitude), 47.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(r.Longitude), -8.25, 1e-9);
    EXPECT_EQ(r.Ident, "SWISS");  // an intersection ident has at most 5 characters
    EXPECT_FALSE(r.UseRegion);
    EXPECT_EQ(r.Region, "LS");
    TDataStore store;
    EXPECT_EQ(store.ReadInteger("frmInsertGps", "grpKind", -1), 0);
    EXPECT_FALSE(store.ReadBool("frmInsertGps", "chkUseRegion", true));
}

TEST(frmInsertGps, BadCoordinatesAndEmptyIdentKeepTheDialogOpen)
{
    TScriptedMessageBoxes boxes;
    TfrmInsertGps form;
    form.edtLatitude->setText("91");
    form.edtLongitude->setText("E8:30");
    form.edtIcaoId->setText("FIX01");
    EXPECT_EQ(Press(form, form.btnOk), kStillOpen);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Decimal value out of range in Latitude field");
    EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(form.Latitude, 0);

    form.edtLatitude->setText("N47:30");
    form.edtLongitude->setText("E181:00");
    EXPECT_EQ(Press(form, form.btnOk), kStillOpen);
    EXPECT_EQ(boxes.Last().Text, "Degree value out of range in Longitude field");

    form.edtLongitude->setText("E8:30");
    form.edtIcaoId->setText("  ");
    EXPECT_EQ(Press(form, form.btnOk), kStillOpen);
    EXPECT_EQ(boxes.Last().Text, "Field may not be empty");
    EXPECT_EQ(form.Latitude, 0);

    form.edtIcaoId->setText("FIX01");
    EXPECT_EQ(Press(form, form.btnOk), QDialog::Accepted);
    EXPECT_EQ(boxes.Count(), 3u);
    EXPECT_NEAR(static_cast<double>(form.Latitude), 47.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(form.Longitude), 8.5, 1e-9);
}

// The database keeps idents in Windows-1252, one byte a letter: an ident
// is cut to its 5 or 7 letters after the conversion, and one the code page
// cannot hold is refused.
TEST(frmInsertGps, IdentsInWindows1252)
{
    struct Case {
        const char* name;
        int kind;
        const char* typed;   // UTF-8
        const char* stored;  // Windows-1252; nullptr: refused
    };
    const Case cases[] = {
        {"accented intersection, cut to five letters", gkIntersection, " \u00C9T\u00C9\u00C0\u00D6\u00DC",
         "\xC9T\xC9\xC0\xD6"},
        {"accented fix, all seven letters", gkFix, "\u00C9T\u00C9\u00C0\u00D6\u00DC\u00C8",
         "\xC9T\xC9\xC0\xD6\xDC\xC8"},
        {"euro sign and curly quote of the code page", gkFix, "\u20AC\u2019A", "\x80\x92" "A"},
        {"letters the code page has not", gkFix, "\u6771\u4EAC", nullptr},
        {"one such letter among others", gkIntersection, "AB\u0141C", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EraseSections({"frmInsertGps"});
        TScriptedMessageBoxes boxes;
        TModalAnswer answer([&c](QDialog& d) {
            d.findChild<QLineEdit*>("edtLatitude")->setText("47.5");
            d.findChild<QLineEdit*>("edtLongitude")->setText("8.5");
            d.findChild<QLineEdit*>("edtIcaoId")->setText(QString::fromUtf8(c.typed));
            d.findChild<TRadioGroup*>("grpKind")->SetItemIndex(c.kind);
            const int pressed = Press(d, d.findChild<QPushButton*>("btnOk"));
            return pressed == kStillOpen ? Press(d, d.findChild<QPushButton*>("btnCancel")) : pressed;
        });
        TInsertGpsResult r;
        TDataStore store;
        const bool accepted = ExecuteInsertGps(nullptr, store, 0, 0, false, {}, r);
        if (c.stored) {
            ASSERT_TRUE(accepted);
            EXPECT_EQ(r.Ident, c.stored);
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            EXPECT_FALSE(accepted);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().Text, "Field may hold only characters of the Windows-1252 code page");
            EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
        }
    }
}

TEST(frmInsertGps, RegionBoxOnlyForIntersections)
{
    TfrmInsertGps form;
    form.grpKind->Button(1)->click();
    EXPECT_FALSE(form.cmbRegions->isEnabled());
    form.grpKind->Button(0)->click();
    EXPECT_TRUE(form.cmbRegions->isEnabled());
}

TEST(frmInsertGps, CancelKeepsTheSettings)
{
    EraseSections({"frmInsertGps"});
    {
        TDataStore store;
        store.WriteInteger("frmInsertGps", "grpKind", 3);  // read as a fix
    }
    TModalAnswer answer([](QDialog& d) {
        auto* kind = d.findChild<TRadioGroup*>("grpKind");
        EXPECT_EQ(kind->ItemIndex(), 1);
        EXPECT_FALSE(d.findChild<QComboBox*>("cmbRegions")->isEnabled());
        kind->Button(0)->click();
        return Press(d, d.findChild<QPushButton*>("btnCancel"));
    });
    TInsertGpsResult r;
    {
        TDataStore store;
        EXPECT_FALSE(ExecuteInsertGps(nullptr, store, 0, 0, false, {}, r));
    }
    TDataStore store;
    EXPECT_EQ(store.ReadInteger("frmInsertGps", "grpKind", -1), 3);
    EXPECT_FALSE(store.ValueExists("frmInsertGps", "chkUseRegion"));
}
