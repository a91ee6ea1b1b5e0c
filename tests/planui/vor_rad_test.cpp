// The dialog that places a user fix on a VOR or NDB radial.
#include <gtest/gtest.h>

#include <QPushButton>

#include "core/kvxstore.h"
#include "core/ui/floatedit.h"
#include "dlgtest.h"
#include "plan/ui/vor_rad.h"
#include "platform/msgbox.h"

TEST(frmInsertVorRadial, RefusesOkWithoutIdentThenStoresDistanceAndRadial)
{
    EraseSections({"frmInsertVorRadial"});
    {
        TDataStore store;
        store.WriteFloat("frmInsertVorRadial", "edtVorDistance", 12.5);
        store.WriteFloat("frmInsertVorRadial", "edtRadial", 400);  // beyond the edit's maximum
    }
    TScriptedMessageBoxes boxes;
    TModalAnswer answer([&boxes](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Insert VOR radial");
        auto* dist = d.findChild<TFloatEdit*>("edtVorDistance");
        auto* radial = d.findChild<TFloatEdit*>("edtRadial");
        auto* id = d.findChild<QLineEdit*>("edtIcaoId");
        auto* ok = d.findChild<QPushButton*>("btnOk");
        EXPECT_DOUBLE_EQ(static_cast<double>(dist->Value()), 12.5);
        EXPECT_NEAR(static_cast<double>(radial->MaxValue()), 359.999999, 1e-12);
        EXPECT_NEAR(static_cast<double>(radial->Value()), 360.0, 0.05);  // 359.999999 shown with one decimal

        EXPECT_EQ(Press(d, ok), kStillOpen);
        EXPECT_EQ(boxes.Last().Text, "Icao Id field may not be empty");
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);

        dist->SetValue(25.3L);
        radial->SetValue(270);
        id->setText("R270D25");
        return Press(d, ok);
    });
    TVorRadialResult r;
    {
        TDataStore store;
        ASSERT_TRUE(ExecuteInsertVorRadial(nullptr, store, r));
    }
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_NEAR(static_cast<double>(r.Distance), 25.3, 1e-9);
    EXPECT_NEAR(static_cast<double>(r.Radial), 270, 1e-9);
    EXPECT_EQ(r.Ident, "R270D25");
    TDataStore store;
    EXPECT_NEAR(store.ReadFloat("frmInsertVorRadial", "edtVorDistance", 0), 25.3, 1e-9);
    EXPECT_NEAR(store.ReadFloat("frmInsertVorRadial", "edtRadial", 0), 270, 1e-9);
}

// The ident is kept in Windows-1252, cut to seven letters after the
// conversion; one the code page cannot hold is refused like an empty one.
TEST(frmInsertVorRadial, IdentInWindows1252)
{
    TScriptedMessageBoxes boxes;
    TModalAnswer answer([&boxes](QDialog& d) {
        auto* id = d.findChild<QLineEdit*>("edtIcaoId");
        auto* ok = d.findChild<QPushButton*>("btnOk");
        id->setText(QString::fromUtf8("\u6771\u4EAC"));
        EXPECT_EQ(Press(d, ok), kStillOpen);
        EXPECT_EQ(boxes.Last().Text, "Icao Id field may hold only characters of the Windows-1252 code page");
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);

        id->setText(QString::fromUtf8("\u00C9T\u00C9\u00C0\u00D6\u00DC\u00C8"));
        return Press(d, ok);
    });
    TVorRadialResult r;
    TDataStore store;
    ASSERT_TRUE(ExecuteInsertVorRadial(nullptr, store, r));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(r.Ident, "\xC9T\xC9\xC0\xD6\xDC\xC8");
}

TEST(frmInsertVorRadial, CancelClosesWithoutIdentAndKeepsTheSettings)
{
    EraseSections({"frmInsertVorRadial"});
    {
        TDataStore store;
        store.WriteFloat("frmInsertVorRadial", "edtVorDistance", 40);
    }
    TScriptedMessageBoxes boxes;
    TModalAnswer answer([](QDialog& d) {
        d.findChild<TFloatEdit*>("edtVorDistance")->SetValue(99);
        return Press(d, d.findChild<QPushButton*>("btnCancel"));
    });
    TVorRadialResult r;
    {
        TDataStore store;
        EXPECT_FALSE(ExecuteInsertVorRadial(nullptr, store, r));
    }
    EXPECT_EQ(boxes.Count(), 0u);
    TDataStore store;
    EXPECT_NEAR(store.ReadFloat("frmInsertVorRadial", "edtVorDistance", 0), 40, 1e-9);
    EXPECT_FALSE(store.ValueExists("frmInsertVorRadial", "edtRadial"));
}
