// The two conversion dialogs: what they remember, the checks of their fields
// with the messages, and a conversion that reaches the airport's procedure
// file (the file's contents are the conversion's own tests).
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "core/kvxstore.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "dlgtest.h"
#include "plan/sidstar.h"
#include "plan/ui/cvttrans.h"
#include "plan/ui/dlgctrls.h"
#include "plan/ui/sidstar.h"
#include "platform/msgbox.h"
#include "programdir.h"
#include "tests/plan/plansetup.h"
#include "testutil.h"

namespace {

const char* const kKbbb = R"(<?xml version="1.0"?>
<DPSTAR>
  <DP description="DEP1"/>
  <STAR description="ARR1">
    <TRANSITION Description="EAST"/>
  </STAR>
  <STAR description="ARR2"/>
</DPSTAR>
)";

class ConvertFormsTest : public ::testing::Test {
protected:
    ConvertFormsTest() : over_(program_.Path())
    {
        std::filesystem::create_directories(program_.File("dpstar"));
        WriteFileText(program_.File("dpstar/KBBB.xml"), kKbbb);
        rig.AddAirports({0, 1});
    }
    std::string File(const char* Name) const { return program_.File(std::string("dpstar/") + Name); }

    TTempDir program_;
    TProgramDirOverride over_;
    TPlanRig rig;
};

TEST_F(ConvertFormsTest, DpStarRemembersTypeAndName)
{
    EraseSections({"frmDpStar"});
    {
        TDataStore store;
        store.WriteInteger("frmDpStar", "grpType", 7);
        store.WriteString("frmDpStar", "edtName", "CIVET 5A");
        TfrmDpStar form;
        form.SetDataStore(&store);
        // A stored type past the last is the last.
        EXPECT_EQ(form.grpType->ItemIndex(), 2);
        EXPECT_EQ(form.edtName->text(), "CIVET 5A");
        form.grpType->SetItemIndex(1);
        form.edtName->setText("ARR 9");
    }
    TDataStore store;
    EXPECT_EQ(store.ReadInteger("frmDpStar", "grpType", -1), 1);
    EXPECT_EQ(store.ReadString("frmDpStar", "edtName", ""), "ARR 9");
}

TEST_F(ConvertFormsTest, DpStarChecksItsFieldsThenConverts)
{
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDNO});
    TfrmDpStar form;
    form.SetFlightPlan(&rig.plan);
    form.cmbIcao->addItem("KBBB");
    form.cmbIcao->setCurrentIndex(-1);
    form.edtName->setText("ARR2");
    form.grpType->SetItemIndex(1);

    form.btnConvert->click();
    EXPECT_EQ(boxes.Last().Text, "ICAO field may not be empty. You need to specify an Airport ICAO.");
    EXPECT_EQ(boxes.Last().Flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    form.cmbIcao->setCurrentIndex(0);
    form.edtName->setText("   ");
    form.btnConvert->click();
    EXPECT_EQ(boxes.Last().Text, "Name field may not be empty. You need to specify a DP-Star Name.");
    EXPECT_EQ(ReadFileText(File("KBBB.xml")), kKbbb);

    // The arrival exists (in another case): asked with the typed name; No keeps it.
    form.edtName->setText("arr2");
    EXPECT_EQ(Press(form, form.btnConvert), kStillOpen);
    EXPECT_EQ(boxes.Last().Text, "Star arr2 already exists. Overwrite it?");
    EXPECT_EQ(LoadDPSTAR(File("KBBB.xml")).STAR()[1].WAYPOINT().Count(), 0);
    // A new approach is written with one point per leg, computed ones included.
    form.grpType->SetItemIndex(2);
    form.edtName->setText("ILS 27");
    form.btnConvert->click();
    const TXMLDPSTARType root = LoadDPSTAR(File("KBBB.xml"));
    ASSERT_EQ(root.APPROACH().Count(), 1);
    EXPECT_EQ(root.APPROACH()[0].WAYPOINT().Count(), rig.plan.LegCount());
    EXPECT_EQ(boxes.Count(), 3u);
}

TEST_F(ConvertFormsTest, TransitionDialogListsAndConverts)
{
    TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK, IDYES});
    TfrmConvertTransition form;
    form.SetFlightPlan(&rig.plan);
    form.lstAirports->addItem("KAAA");  // no procedure file
    form.lstAirports->addItem("KBBB");

    auto procedures = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < form.lstProcedure->count(); ++i)
            names.push_back(form.lstProcedure->item(i)->text().toStdString());
        return names;
    };
    form.lstAirports->setCurrentRow(0);
    form.grpTransKind->SetItemIndex(1);
    form.grpTransKindClick();
    EXPECT_TRUE(procedures().empty());
    form.btnConvert->click();
    EXPECT_EQ(boxes.Last().Text, "No STAR available for selected airport");
    EXPECT_EQ(boxes.Last().Flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));

    form.lstAirports->setCurrentRow(1);
    form.lstAirportsClick();
    EXPECT_EQ(procedures(), (std::vector<std::string>{"ARR1", "ARR2"}));
    form.grpTransKind->SetItemIndex(0);
    form.grpTransKindClick();
    EXPECT_EQ(procedures(), std::vector<std::string>{"DEP1"});
    form.grpTransKind->SetItemIndex(1);
    form.grpTransKindClick();

    form.btnConvert->click();
    EXPECT_EQ(boxes.Last().Text, "Transition name field may not be empty");
    form.edtTransName->setText("east");
    form.btnConvert->click();
    // No procedure chosen yet: the list says what it wants.
    EXPECT_EQ(boxes.Last().Text, "Select the procedure you want to add transition to");
    EXPECT_EQ(ReadFileText(File("KBBB.xml")), kKbbb);

    form.lstProcedure->setCurrentRow(0);
    EXPECT_EQ(Press(form, form.btnConvert), kStillOpen);
    EXPECT_EQ(boxes.Last().Text, "EAST already exists. Overwrite it?");
    const TXMLTRANSITIONTypeList t = LoadDPSTAR(File("KBBB.xml")).STAR()[0].TRANSITION();
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t[0].Description(), "east");
    EXPECT_EQ(t[0].Count(), rig.plan.LegCount());
}

}  // namespace
