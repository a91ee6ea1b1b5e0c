// The centre-at dialog: first use, refusals by the coordinate parser (the
// latitude first), and the texts remembered across uses, also on Cancel.
#include <gtest/gtest.h>

#include "core/kvxutils.h"
#include "core/ui/LabeledEdit.h"
#include "map/ui/centerat.h"
#include "mapdlgtest.h"
#include "platform/msgbox.h"

using namespace mapdlg;

namespace {

// Each test starts from the fixture; SetUp erases the frmCenterAt section, so every test sees the
// first-use defaults and no texts remembered by an earlier test.
class CenterAt : public ::testing::Test {
protected:
    void SetUp() override { EraseSections({"frmCenterAt"}); }
};

} // namespace

TEST_F(CenterAt, FirstUseCentresOnTheOrigin)
{
    TScriptedMessageBoxes boxes;
    TfrmCenterAt form;
    EXPECT_EQ(form.windowTitle(), "Center map");
    EXPECT_EQ(form.edtLatitude->text(), "0:0:0");
    EXPECT_EQ(form.edtLongitude->text(), "0:0:0");
    EXPECT_EQ(form.btnOk->text(), "OK");
    EXPECT_EQ(form.btnCancel->toolTip(), "Discard changes and return");
    // Setting both fields to 99 shows that OK overwrites them with the parsed values; "0:0:0"
    // gives 0 for each.
    form.Latitude = form.Longitude = 99;

    EXPECT_EQ(Click(form, form.btnOk), QDialog::Accepted);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(form.Latitude, 0.0L);
    EXPECT_EQ(form.Longitude, 0.0L);
    // A fresh store reads back the texts saved under section frmCenterAt, keys edtLatitude and
    // edtLongitude.
    TDataStore store;
    EXPECT_EQ(store.ReadString("frmCenterAt", "edtLatitude", ""), "0:0:0");
    EXPECT_EQ(store.ReadString("frmCenterAt", "edtLongitude", ""), "0:0:0");
}

TEST_F(CenterAt, RefusesTextsTheParserRejectsLatitudeFirst)
{
    struct Case { const char* name; const char* lat; const char* lon; const char* message; };
    // In the first case both texts are bad, yet only the latitude message appears, because the
    // latitude is checked first and one box is shown.
    const Case cases[] = {
        {"latitude 91, longitude bad too", "91", "abc", "Decimal value out of range in Latitude field"},
        {"empty latitude", "", "10", "Invalid or empty string in Latitude field"},
        {"longitude beyond 180", "N47:30", "W190", "Decimal value out of range in Longitude field"},
        {"empty longitude", "47.5", "", "Invalid or empty string in Longitude field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedMessageBoxes boxes;
        TfrmCenterAt form;
        form.edtLatitude->setText(c.lat);
        form.edtLongitude->setText(c.lon);
        // A refused OK leaves the dialog at kStillOpen with exactly one error box, captioned with
        // the application title.
        EXPECT_EQ(Click(form, form.btnOk), kStillOpen);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, c.message);
        EXPECT_EQ(boxes.Last().Caption, GetApplicationTitle());
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
    }
}

TEST_F(CenterAt, AcceptedTextsGiveDegreesAndComeBackNextTime)
{
    TScriptedMessageBoxes boxes;
    {
        TfrmCenterAt form;
        form.edtLatitude->setText("N47:30");    // 47 + 30/60
        // The W prefix makes the longitude negative, so "W122.25" gives -122.25.
        form.edtLongitude->setText("W122.25");
        ASSERT_EQ(Click(form, form.btnOk), QDialog::Accepted);
        EXPECT_NEAR(static_cast<double>(form.Latitude), 47.5, 1e-12);
        EXPECT_NEAR(static_cast<double>(form.Longitude), -122.25, 1e-12);
    }
    // The new dialog shows the texts exactly as typed, not the degrees they were parsed into.
    TfrmCenterAt again;
    EXPECT_EQ(again.edtLatitude->text(), "N47:30");
    EXPECT_EQ(again.edtLongitude->text(), "W122.25");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(CenterAt, CancelClosesWithoutCheckingAndKeepsTheTexts)
{
    TScriptedMessageBoxes boxes;
    {
        TfrmCenterAt form;
        form.edtLatitude->setText("garbage");
        form.edtLongitude->setText("12:3x");
        // Cancel rejects without parsing, so the invalid texts raise no box, but they are still
        // saved.
        EXPECT_EQ(Click(form, form.btnCancel), QDialog::Rejected);
    }
    EXPECT_EQ(boxes.Count(), 0u);
    // The window's close box and Esc take the same path.
    {
        TfrmCenterAt form;
        EXPECT_EQ(form.edtLatitude->text(), "garbage");
        EXPECT_EQ(form.edtLongitude->text(), "12:3x");
        form.edtLongitude->setText("still bad");
        // Setting kStillOpen first makes the later check prove that reject() itself sets Rejected.
        form.setResult(kStillOpen);
        form.reject();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(boxes.Count(), 0u);
    TfrmCenterAt last;
    // The text changed just before reject() is the one remembered.
    EXPECT_EQ(last.edtLongitude->text(), "still bad");
}
