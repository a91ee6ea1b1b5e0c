// The aircraft database manager offscreen: opening on the aircraft file,
// browsing, creating, copying, editing, deleting, choosing the active
// aircraft, saving (the file read back each time), the close question, the
// engine type rule, the .fpa and XML imports, the export and every refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/acftfile.h"
#include "core/kvxstore.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "core/ui/floatedit.h"
#include "dlgtest.h"
#include "plan/acf_xml.h"
#include "plan/ui/aircraft.h"
#include "platform/msgbox.h"
#include "platform/records.h"
#include "platform/savefile.h"
#include "tests/plan/fpa_writer.h"
#include "testutil.h"

namespace {

const char* const kSection = "frmKvxAircraft";
const std::string kCloseQuestion = "Aircraft Database File has changed. Save it?";

TAircraftBlock Aircraft(const std::string& Name, uint16_t Type, uint32_t Speed, uint32_t MaxFuel, uint32_t Flow)
{
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    b.CraftType = Type;
    b.CruiseSpeed = Speed;
    b.MaxFuel = MaxFuel;
    b.CruiseFuel = Flow;
    b.CruiseAlt = 10000 + Speed;
    b.ClimbSpeed = static_cast<uint16_t>(Speed / 2);
    b.ClimbRate = 700;
    b.ClimbFuel = Flow + 2;
    b.DescentSpeed = static_cast<uint16_t>(Speed - 10);
    b.DescentRate = 800;
    b.DescentFuel = Flow - 1;
    b.Reliability = 90;
    b.Cost = 250;
    SetFixedString(b.Name, Name, false);
    return b;
}

// The file order; the selected record is the last one, not in name order.
// Sorted: Airbus A320 (0), Boeing 737 (1), Cessna 172 (2), Piper Cub (3).
std::vector<TAircraftBlock> FileRecords()
{
    TAircraftBlock boeing = Aircraft("Boeing 737", ctJet, 430, 6800, 800);
    boeing.Flags = afIsHeavy | afWantsCopilot;
    boeing.V1Speed = 130;
    boeing.VRSpeed = 140;
    boeing.V2Speed = 150;
    boeing.TotalNm = 3656;  // carried, as the default file does
    return {Aircraft("Cessna 172", ctProp, 120, 50, 10), Aircraft("Airbus A320", ctJet, 450, 6400, 800),
            Aircraft("Piper Cub", ctProp, 73, 12, 4), boeing};
}

bool CopyRecord(TAircraftBlock& Record, int Index, void* Context)
{
    Record = (*static_cast<const std::vector<TAircraftBlock>*>(Context))[static_cast<size_t>(Index)];
    return true;
}

void WriteFile(const std::vector<TAircraftBlock>& Records, int Selected)
{
    ASSERT_EQ(SaveAircraftFile(nullptr, static_cast<int>(Records.size()), Selected,
                               const_cast<std::vector<TAircraftBlock>*>(&Records), CopyRecord),
              0);
}

struct TFileContents {
    std::vector<std::string> Names;
    int Selected = -1;
    std::vector<TAircraftBlock> Records;
};

TFileContents ReadFile()
{
    TFileContents c;
    EXPECT_EQ(EnumerateAircraftFile(
                  nullptr,
                  [](const TAircraftBlock& Record, int Index, bool IsSelected, void* Ctx) {
                      auto* contents = static_cast<TFileContents*>(Ctx);
                      contents->Names.push_back(FixedString(Record.Name));
                      contents->Records.push_back(Record);
                      if (IsSelected)
                          contents->Selected = Index;
                      return true;
                  },
                  &c),
              0);
    return c;
}

std::vector<std::string> ListTexts(const TfrmKvxAircraft& Form)
{
    std::vector<std::string> texts;
    for (int i = 0; i < Form.lstViewCraft->count(); ++i)
        texts.push_back(Form.lstViewCraft->item(i)->text().toStdString());
    return texts;
}

// Answers the file dialogs of the scope with File; other dialogs are cancelled.
class TPickFile {
public:
    explicit TPickFile(const std::string& File)
        : answer_([this, File](QDialog& d) {
              auto* files = dynamic_cast<QFileDialog*>(&d);
              if (!files)
                  return int(QDialog::Rejected);
              Filters = files->nameFilters();
              Folder = files->directory().absolutePath().toStdString();
              Save = files->acceptMode() == QFileDialog::AcceptSave;
              if (File.empty())
                  return int(QDialog::Rejected);
              files->setDirectory(QFileInfo(QString::fromStdString(File)).absolutePath());
              files->selectFile(QString::fromStdString(File));
              return int(QDialog::Accepted);
          })
    {
    }
    int Runs() const { return answer_.Runs(); }
    QStringList Filters;
    std::string Folder;
    bool Save = false;

private:
    TModalAnswer answer_;
};

class AircraftManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        EraseSections({kSection});
        WriteFile(FileRecords(), 3);
    }
    void TearDown() override { ClearWriteFault(); }

    std::unique_ptr<TfrmKvxAircraft> Open()
    {
        auto form = std::make_unique<TfrmKvxAircraft>();
        form->Store = &store_;
        return form;
    }

    // Fills the editors as a user types.
    static void Type(TfrmKvxAircraft& F, const std::string& Name, int CraftType, int V1 = 0, int VR = 0, int V2 = 0)
    {
        F.edtPlaneName->setText(QString::fromStdString(Name));
        if (CraftType >= 0)
            F.lstCraftType->setCurrentRow(CraftType);
        F.edtV1Speed->SetValue(V1);
        F.edtVrSpeed->SetValue(VR);
        F.edtV2Speed->SetValue(V2);
    }

    TDataStore store_;
    TTempDir dir_;
};

TEST_F(AircraftManager, OpensOnTheSelectedAircraftInNameOrder)
{
    TScriptedMessageBoxes boxes;
    auto f = Open();
    EXPECT_EQ(f->objectName(), "frmKvxAircraft");
    EXPECT_EQ(f->windowTitle(), "Aircraft database manager") << "the status caption is put back";
    EXPECT_EQ(ListTexts(*f), (std::vector<std::string> {"Airbus A320", "Boeing 737", "Cessna 172", "Piper Cub"}));
    EXPECT_EQ(f->ActiveIndex, 1);
    EXPECT_EQ(FixedString(f->ActiveBlock.Name), "Boeing 737");
    EXPECT_EQ(f->SelectedIndex(), 1);
    EXPECT_FALSE(f->Modified);
    EXPECT_FALSE(f->ActiveChanged);

    // The selected aircraft is shown; browsing: editors off, list on.
    EXPECT_EQ(f->edtPlaneName->text(), "Boeing 737");
    EXPECT_EQ(f->edtCruiseSpeed->AsInteger(), 430);
    EXPECT_EQ(f->edtFuelCapacity->AsInteger(), 6800);
    EXPECT_EQ(f->edtV1Speed->AsInteger(), 130);
    EXPECT_EQ(f->sldReliability->value(), 10);  // 100 - reliability 90
    EXPECT_TRUE(f->chkHeavy->isChecked());
    EXPECT_TRUE(f->chkCopilot->isChecked());
    EXPECT_EQ(f->lstCraftType->currentRow(), 0);
    EXPECT_FALSE(f->edtPlaneName->isEnabled());
    EXPECT_FALSE(f->edtCruiseSpeed->isEnabled());
    EXPECT_FALSE(f->lstCraftType->isEnabled());
    EXPECT_TRUE(f->lstViewCraft->isEnabled());
    for (QPushButton* b : {f->btnOk, f->btnSave, f->btnNew, f->btnCopy, f->btnSet, f->btnDel, f->btnEdit,
                           f->btnImport, f->btnHelp})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f->btnUpdate->isEnabled());
    EXPECT_FALSE(f->btnCancel->isEnabled());
    // 6800 gal / 800 gal/h x 430 kt = 3655 NM (3655.0 exactly).
    EXPECT_EQ(f->StatusPanels[0]->text(), "2 of 4 - (3655 nm)");
    EXPECT_EQ(f->StatusPanels[1]->text(), "Active aircraft: 2");

    // The Cessna: 50 gal / 10 gal/h x 120 kt = 600 NM.
    f->lstViewCraft->setCurrentRow(2);
    EXPECT_EQ(f->edtPlaneName->text(), "Cessna 172");
    EXPECT_EQ(f->StatusPanels[0]->text(), "3 of 4 - (600 nm)");
    EXPECT_EQ(f->lstCraftType->currentRow(), 2);

    // Saving at once keeps the same aircraft selected, now in list order.
    f->btnSave->click();
    const TFileContents file = ReadFile();
    EXPECT_EQ(file.Names, ListTexts(*f));
    EXPECT_EQ(file.Selected, 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AircraftManager, NewAircraftIsAddedInOrderAndBecomesActive)
{
    TScriptedMessageBoxes boxes;
    auto f = Open();
    f->btnNew->click();
    EXPECT_TRUE(f->Editing());
    EXPECT_TRUE(f->edtPlaneName->isEnabled());
    EXPECT_FALSE(f->lstViewCraft->isEnabled());
    EXPECT_TRUE(f->btnUpdate->isEnabled());
    EXPECT_FALSE(f->btnOk->isEnabled());
    EXPECT_EQ(f->edtPlaneName->text(), "");

    // Refusals keep the edit open and the list as it was.
    struct Refusal {
        const char* name;
        std::string typed;
        int type;
        int v1, vr, v2;
        std::string message;
        QWidget* focus;
    };
    const Refusal refusals[] = {
        {"blank name", "   ", 1, 0, 0, 0, "Aircraft Name field may not be empty", f->edtPlaneName},
        {"no engine type", "Dash 8", -1, 0, 0, 0, "You must specify an Aircraft type!", f->lstCraftType},
        {"V1 too slow", "Dash 8", 1, 60, 100, 110, "Invalid V1 Speed Value! Must be at least 70 knots",
         f->edtV1Speed},
        {"VR too close", "Dash 8", 1, 100, 105, 120, "Vr Speed must be at least 10 knots higher than V1 Speed!",
         f->edtVrSpeed},
        {"V2 too close", "Dash 8", 1, 100, 110, 119, "V2 Speed must be at least 10 knots higher than Vr Speed!",
         f->edtV2Speed},
    };
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        f->lstCraftType->setCurrentRow(-1);
        Type(*f, r.typed, r.type, r.v1, r.vr, r.v2);
        const size_t before = boxes.Count();
        f->btnUpdate->click();
        ASSERT_EQ(boxes.Count(), before + 1);
        EXPECT_EQ(boxes.Last().Text, r.message);
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(r.focus->hasFocus());
        EXPECT_TRUE(f->Editing());
        EXPECT_EQ(f->lstViewCraft->count(), 4);
    }

    Type(*f, "Dash 8", 1, 100, 110, 120);
    f->edtCruiseSpeed->SetValue(270);
    f->edtFuelCapacity->SetValue(835);
    f->edtCruiseFuel->SetValue(167);
    f->chkCopilot->setChecked(true);
    f->sldReliability->setValue(25);
    f->btnUpdate->click();
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(ListTexts(*f),
              (std::vector<std::string> {"Airbus A320", "Boeing 737", "Cessna 172", "Dash 8", "Piper Cub"}));
    EXPECT_EQ(f->SelectedIndex(), 3);
    EXPECT_EQ(f->ActiveIndex, 3);
    EXPECT_TRUE(f->ActiveChanged);
    EXPECT_TRUE(f->Modified);
    TAircraftBlock active;
    f->GetActiveAircraft(active);
    EXPECT_EQ(FixedString(active.Name), "Dash 8");
    EXPECT_EQ(f->StatusPanels[1]->text(), "Active aircraft: 4");

    f->btnSave->click();
    EXPECT_FALSE(f->Modified);
    const TFileContents file = ReadFile();
    ASSERT_EQ(file.Names.size(), 5u);
    EXPECT_EQ(file.Selected, 3);
    const TAircraftBlock& dash = file.Records[3];
    EXPECT_EQ(dash.RecordMark, 2);
    EXPECT_EQ(dash.Flags, static_cast<uint32_t>(afWantsCopilot));
    EXPECT_EQ(dash.CraftType, ctTurboProp);
    EXPECT_EQ(dash.CruiseSpeed, 270u);
    EXPECT_EQ(dash.MaxFuel, 835u);
    EXPECT_EQ(dash.CruiseFuel, 167u);
    EXPECT_EQ(dash.Reliability, 75);
    EXPECT_EQ(dash.V1Speed, 100);
    EXPECT_EQ(dash.VRSpeed, 110);
    EXPECT_EQ(dash.V2Speed, 120);
}

TEST_F(AircraftManager, CopyStartsANewEntryFromTheSelectedOne)
{
    TScriptedMessageBoxes boxes;
    auto f = Open();
    f->lstViewCraft->setCurrentRow(2);  // Cessna 172
    f->btnCopy->click();
    EXPECT_TRUE(f->Editing());
    EXPECT_FALSE(f->EditingExisting);
    EXPECT_EQ(f->edtPlaneName->text(), "Cessna 172");
    EXPECT_EQ(f->edtCruiseSpeed->AsInteger(), 120);
    f->edtPlaneName->setText("Cessna 182");
    f->edtCruiseSpeed->SetValue(145);
    f->btnUpdate->click();
    EXPECT_EQ(ListTexts(*f), (std::vector<std::string> {"Airbus A320", "Boeing 737", "Cessna 172", "Cessna 182",
                                                          "Piper Cub"}));
    EXPECT_EQ(f->List().Block(2).CruiseSpeed, 120u) << "the original stays";
    EXPECT_EQ(f->List().Block(3).CruiseSpeed, 145u);
    EXPECT_EQ(f->List().Block(3).MaxFuel, 50u);

    // Nothing selected: the error box, and no edit begins.
    f->lstViewCraft->setCurrentRow(-1);
    f->lstViewCraft->clearSelection();
    for (QPushButton* b : {f->btnCopy, f->btnEdit, f->btnSet}) {
        SCOPED_TRACE(b->objectName().toStdString());
        b->click();
        EXPECT_EQ(boxes.Last().Text, "You need to select an entry from Aircraft ListBox\rActually none are selected");
        EXPECT_FALSE(f->Editing());
    }
    EXPECT_EQ(f->StatusPanels[0]->text(), "5 records");

    EXPECT_EQ(f->GetBlock(5), nullptr);
    EXPECT_EQ(boxes.Last().Text, "Tried to select an entry which is out of bounds\rTried to select 6, but range is 1 to 5");
    ASSERT_NE(f->GetBlock(4), nullptr);
    EXPECT_EQ(FixedString(f->GetBlock(4)->Name), "Piper Cub");
}

TEST_F(AircraftManager, EditChangesTheEntryInPlace)
{
    TScriptedMessageBoxes boxes;
    auto f = Open();

    // An Update without a change changes nothing, not even the carried TotalNm.
    f->lstViewCraft->setCurrentRow(1);
    f->btnEdit->click();
    EXPECT_TRUE(f->EditingExisting);
    f->btnUpdate->click();
    EXPECT_FALSE(f->Editing());
    EXPECT_FALSE(f->Modified);
    EXPECT_FALSE(f->ActiveChanged);
    EXPECT_EQ(f->List().Block(1).TotalNm, 3656);

    // Cancel drops what was typed.
    f->btnEdit->click();
    f->edtCruiseSpeed->SetValue(999);
    f->btnCancel->click();
    EXPECT_EQ(f->edtCruiseSpeed->AsInteger(), 430);
    EXPECT_FALSE(f->Modified);

    // Another aircraft: changed, not made active; a new name stays in place.
    f->lstViewCraft->setCurrentRow(0);
    f->btnEdit->click();
    f->edtPlaneName->setText("Zlin 526");
    f->edtCruiseSpeed->SetValue(460);
    f->btnUpdate->click();
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->ActiveChanged);
    EXPECT_EQ(ListTexts(*f)[0], "Zlin 526");
    EXPECT_EQ(f->List().Block(0).CruiseSpeed, 460u);

    // The active aircraft: the manager hands the edited block out.
    f->lstViewCraft->setCurrentRow(1);
    f->btnEdit->click();
    f->edtCruiseFuel->SetValue(700);
    f->btnUpdate->click();
    EXPECT_TRUE(f->ActiveChanged);
    EXPECT_EQ(f->ActiveBlock.CruiseFuel, 700u);
    EXPECT_EQ(f->ActiveBlock.TotalNm, 3656);

    f->btnSave->click();
    const TFileContents file = ReadFile();
    EXPECT_EQ(file.Names[0], "Zlin 526");
    EXPECT_EQ(file.Records[1].CruiseFuel, 700u);
    EXPECT_EQ(file.Selected, 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AircraftManager, DeleteFollowsTheActiveAircraftAndKeepsOne)
{
    TScriptedMessageBoxes boxes;
    auto f = Open();

    // "No" deletes nothing.
    f->lstViewCraft->setCurrentRow(0);
    boxes.Answer(IDNO);
    f->btnDel->click();
    EXPECT_EQ(boxes.Last().Text, "Delete Airbus A320. Are you sure?");
    EXPECT_EQ(f->lstViewCraft->count(), 4);
    EXPECT_FALSE(f->Modified);

    // An entry before the active one: the active aircraft moves up with its entry.
    boxes.Answer(IDYES);
    f->btnDel->click();
    EXPECT_EQ(ListTexts(*f), (std::vector<std::string> {"Boeing 737", "Cessna 172", "Piper Cub"}));
    EXPECT_EQ(f->ActiveIndex, 0);
    EXPECT_EQ(f->List().Text(f->ActiveIndex), "Boeing 737");
    EXPECT_EQ(f->SelectedIndex(), 0);
    EXPECT_EQ(f->edtPlaneName->text(), "Boeing 737") << "the entry now selected is shown";
    EXPECT_TRUE(f->Modified);

    // The last entry: the new last one is selected.
    f->lstViewCraft->setCurrentRow(2);
    boxes.Answer(IDYES);
    f->btnDel->click();
    EXPECT_EQ(f->SelectedIndex(), 1);
    EXPECT_EQ(f->edtPlaneName->text(), "Cessna 172");

    // The active aircraft itself: the first entry takes its place.
    f->lstViewCraft->setCurrentRow(0);
    boxes.Answer(IDYES);
    f->btnDel->click();
    EXPECT_EQ(ListTexts(*f), (std::vector<std::string> {"Cessna 172"}));
    EXPECT_EQ(f->ActiveIndex, 0);
    EXPECT_FALSE(f->ActiveChanged) << "the plan keeps its aircraft";

    // Never the last aircraft.
    const size_t before = boxes.Count();
    f->btnDel->click();
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().Text, "At least one aircraft must be defined, KVX may not work otherwise!");
    EXPECT_EQ(f->lstViewCraft->count(), 1);

    f->btnSave->click();
    const TFileContents file = ReadFile();
    EXPECT_EQ(file.Names, (std::vector<std::string> {"Cessna 172"}));
    EXPECT_EQ(file.Selected, 0);
}

TEST_F(AircraftManager, SetAndTheCloseQuestion)
{
    struct Case {
        const char* name;
        int answer;
        bool closes;
    };
    // Only Yes writes the file: in list order, with the Piper Cub selected.
    const Case cases[] = {
        {"Yes saves and closes", IDYES, true},
        {"No closes without saving", IDNO, true},
        {"Cancel stays open", IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(FileRecords(), 3);
        TScriptedMessageBoxes boxes({c.answer});
        auto f = Open();
        f->lstViewCraft->setCurrentRow(3);
        f->btnSet->click();
        EXPECT_EQ(f->ActiveIndex, 3);
        EXPECT_TRUE(f->ActiveChanged);
        EXPECT_TRUE(f->Modified);
        EXPECT_EQ(f->StatusPanels[1]->text(), "Active aircraft: 4");

        EXPECT_EQ(Press(*f, f->btnOk), c.closes ? int(QDialog::Accepted) : kStillOpen);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Text, kCloseQuestion);
        EXPECT_EQ(boxes.Last().Flags & 0xF, MB_YESNOCANCEL);
        const TFileContents file = ReadFile();
        EXPECT_EQ(file.Names[static_cast<size_t>(file.Selected)],
                  c.answer == IDYES ? "Piper Cub" : "Boeing 737");
        TAircraftBlock active;
        f->GetActiveAircraft(active);
        EXPECT_EQ(FixedString(active.Name), "Piper Cub") << "the new active aircraft goes out, saved or not";
    }
}

TEST_F(AircraftManager, AFailedSaveKeepsTheWindowOpen)
{
    TScriptedMessageBoxes boxes({IDYES});
    auto f = Open();
    f->lstViewCraft->setCurrentRow(0);
    f->btnSet->click();
    InjectWriteFault(ENOSPC);
    EXPECT_EQ(Press(*f, f->btnOk), kStillOpen);
    ClearWriteFault();
    EXPECT_TRUE(f->Modified);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[1].Text.rfind("Can't write to file: ", 0), 0u) << boxes.Calls()[1].Text;
    EXPECT_EQ(ReadFile().Selected, 3) << "the old file stays";

    // Unchanged: closing asks nothing.
    auto g = Open();
    EXPECT_EQ(Press(*g, g->btnOk), int(QDialog::Accepted));
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(AircraftManager, OnlyAJetCanBeAHeavy)
{
    auto f = Open();
    f->lstViewCraft->setCurrentRow(1);  // the Boeing, a heavy jet
    f->btnEdit->click();
    EXPECT_TRUE(f->chkHeavy->isChecked());
    f->lstCraftType->setCurrentRow(1);  // Turbo-Propeller
    EXPECT_FALSE(f->chkHeavy->isChecked());
    EXPECT_FALSE(f->chkHeavy->isEnabled());
    f->lstCraftType->setCurrentRow(0);  // Jet
    EXPECT_TRUE(f->chkHeavy->isEnabled());
    EXPECT_FALSE(f->chkHeavy->isChecked());
    f->btnUpdate->click();
    EXPECT_EQ(f->List().Block(1).Flags, static_cast<uint32_t>(afWantsCopilot));
}

TEST_F(AircraftManager, FpaImportStartsAnEditOfTheFilesFigures)
{
    TScriptedMessageBoxes boxes;
    TFpaFigures champ;
    champ.Name = "Aeronca Champ  ";
    champ.CruiseSpeed = 83;
    champ.CruiseFuel = 5;
    champ.CruiseAlt = 9000;
    champ.ClimbSpeed = 60;
    champ.ClimbRate = 500;
    champ.ClimbFuel = 6;
    champ.DescentSpeed = 90;
    champ.DescentRate = 400;
    champ.DescentFuel = 4;
    champ.MaxFuel = 13;
    const std::vector<uint8_t> image = FpaImage(champ);
    const std::string path = dir_.File("champ.fpa");
    WriteFileText(path, std::string(image.begin(), image.end()));

    auto f = Open();
    {
        TPickFile pick(path);
        f->popImportFromRtplot->trigger();
        EXPECT_EQ(pick.Runs(), 1);
        EXPECT_FALSE(pick.Save);
        EXPECT_EQ(pick.Filters.size(), 2);
    }
    EXPECT_EQ(store_.ReadString(kSection, "LastRtplot40Import", ""), dir_.Path() + "/");
    EXPECT_TRUE(f->Editing());
    EXPECT_EQ(f->edtPlaneName->text(), "Aeronca Champ");
    EXPECT_EQ(f->edtCruiseSpeed->AsInteger(), 83);
    EXPECT_EQ(f->edtClimbRate->AsInteger(), 500);
    EXPECT_EQ(f->edtDescentFuel->AsInteger(), 4);
    EXPECT_EQ(f->edtFuelCapacity->AsInteger(), 13);
    EXPECT_EQ(f->lstCraftType->currentRow(), 0);
    EXPECT_EQ(f->sldReliability->value(), 0);
    f->lstCraftType->setCurrentRow(2);
    f->btnUpdate->click();
    EXPECT_EQ(ListTexts(*f)[0], "Aeronca Champ");
    EXPECT_EQ(f->List().Block(0).ClimbFuel, 6u);
    EXPECT_EQ(f->List().Block(0).Reliability, 100);

    // A refused file starts nothing; its folder is still kept.
    TFpaFigures old = champ;
    old.Version = 3;
    const std::vector<uint8_t> oldImage = FpaImage(old);
    TTempDir other;
    const std::string oldPath = other.File("old.fpa");
    WriteFileText(oldPath, std::string(oldImage.begin(), oldImage.end()));
    {
        TPickFile pick(oldPath);
        f->popImportRtplotClick();
    }
    EXPECT_FALSE(f->Editing());
    EXPECT_EQ(boxes.Last().Text, "Can't read from file: " + oldPath + "\rNot a Rtplot 4.0 aircraft file");
    EXPECT_EQ(store_.ReadString(kSection, "LastRtplot40Import", ""), other.Path() + "/");
    EXPECT_EQ(f->lstViewCraft->count(), 5);
}

TEST_F(AircraftManager, XmlImportAddsNewNamesAndMarksTheListChanged)
{
    TScriptedMessageBoxes boxes;
    TAircraftBlock atr = FileRecords()[1];
    SetFixedString(atr.Name, "ATR 72", false);
    atr.Flags = afWantsCopilot;
    TAircraftBlock dash = FileRecords()[0];
    SetFixedString(dash.Name, "Dash 8", false);
    TAircraftBlock dash2 = dash;
    dash2.CruiseSpeed = 1;  // the second of the name is left out
    TAircraftBlock boeing = FileRecords()[3];
    SetFixedString(boeing.Name, "boeing 737", false);  // present, in other letters
    const std::string path = dir_.File("list.xml");
    ASSERT_EQ(WriteAircraftListFile(path, {boeing, dash, dash2, atr}), 0);

    auto f = Open();
    f->lstViewCraft->setCurrentRow(2);  // Cessna 172 stays selected
    {
        TPickFile pick(path);
        f->popImportFromXML->trigger();
        EXPECT_EQ(pick.Filters.size(), 2);
    }
    EXPECT_EQ(ListTexts(*f), (std::vector<std::string> {"Airbus A320", "ATR 72", "Boeing 737", "Cessna 172",
                                                          "Dash 8", "Piper Cub"}));
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(f->ActiveChanged);
    EXPECT_EQ(f->ActiveIndex, 2) << "the active Boeing moved down one place";
    EXPECT_EQ(f->SelectedIndex(), 3);
    EXPECT_EQ(f->edtPlaneName->text(), "Cessna 172");
    EXPECT_EQ(f->List().Block(4).CruiseSpeed, 120u);
    EXPECT_EQ(f->List().Block(1).Flags, static_cast<uint32_t>(afWantsCopilot));
    EXPECT_EQ(f->List().Block(1).TotalNm, 0);
    EXPECT_EQ(store_.ReadString(kSection, "LastAcfXmlImport", ""), dir_.Path() + "/");

    // Closing with Yes writes the imported aircraft with the Boeing still selected.
    boxes.Answer(IDYES);
    EXPECT_EQ(Press(*f, f->btnOk), int(QDialog::Accepted));
    const TFileContents file = ReadFile();
    EXPECT_EQ(file.Names.size(), 6u);
    EXPECT_EQ(file.Names[static_cast<size_t>(file.Selected)], "Boeing 737");

    // Importing the same file again adds nothing and changes nothing.
    auto g = Open();
    {
        TPickFile pick(path);
        g->popImportFromXMLClick();
    }
    EXPECT_EQ(g->lstViewCraft->count(), 6);
    EXPECT_FALSE(g->Modified);
}

TEST_F(AircraftManager, XmlImportMatchesALongNameAsItIsStored)
{
    // A 70-character name is kept as its first 63: importing the file again
    // finds that entry and adds nothing.
    std::string text = AircraftListText({FileRecords()[0]});
    const std::string longName(70, 'L');
    text.replace(text.find("Cessna 172"), 10, longName);
    const std::string path = dir_.File("long.xml");
    WriteFileText(path, text);
    auto f = Open();
    for (int round = 0; round < 2; ++round) {
        TPickFile pick(path);
        f->popImportFromXMLClick();
    }
    EXPECT_EQ(f->lstViewCraft->count(), 5);
    EXPECT_EQ(f->List().Text(3), std::string(63, 'L'));  // between Cessna and Piper
}

TEST_F(AircraftManager, XmlImportRefusesAFileThatIsNoAircraftList)
{
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // start of the box's text; {} is the file name
    };
    const Case cases[] = {
        {"ill-formed", "<Aircrafts><Aircraft>", "Parse error in {}\r"},
        {"another root", "<?xml version=\"1.0\"?><KvxFlightPlan/>", "{} is not an aircraft list."},
        {"bad value after a good aircraft",
         "<Aircrafts><Aircraft><Name>Dash 8</Name><MaxFuel>1</MaxFuel><Cost>1</Cost><IsHeavy>false</IsHeavy>"
         "<WantsCopilot>false</WantsCopilot><ClimbRate>1</ClimbRate><ClimbFuel>1</ClimbFuel>"
         "<ClimbSpeed>1</ClimbSpeed><CruiseAlt>1</CruiseAlt><CruiseFuel>1</CruiseFuel><CruiseSpeed>1</CruiseSpeed>"
         "<DescentSpeed>1</DescentSpeed><DescentFuel>1</DescentFuel><DescentRate>1</DescentRate>"
         "<Reliability>1</Reliability><CraftType>1</CraftType><V1Speed>0</V1Speed><V2Speed>0</V2Speed>"
         "<VRSpeed>0</VRSpeed></Aircraft><Aircraft><Name>ATR 72</Name><MaxFuel>lots</MaxFuel></Aircraft>"
         "</Aircrafts>",
         "{}: bad value MaxFuel=\"lots\" in aircraft ATR 72."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedMessageBoxes boxes;
        const std::string path = dir_.File("bad.xml");
        WriteFileText(path, c.text);
        auto f = Open();
        {
            TPickFile pick(path);
            f->popImportFromXMLClick();
        }
        EXPECT_EQ(f->lstViewCraft->count(), 4);
        EXPECT_FALSE(f->Modified);
        ASSERT_EQ(boxes.Count(), 1u);
        std::string expected = c.message;
        expected.replace(expected.find("{}"), 2, path);
        EXPECT_EQ(boxes.Last().Text.rfind(expected, 0), 0u) << boxes.Last().Text;
        EXPECT_EQ(store_.ReadString(kSection, "LastAcfXmlImport", ""), dir_.Path() + "/");
    }
}

TEST_F(AircraftManager, ExportWritesTheListInOrder)
{
    TScriptedMessageBoxes boxes;
    store_.WriteString(kSection, "LastAcfXmlExport", dir_.Path() + "/");
    auto f = Open();
    const std::string path = dir_.File("export.xml");
    {
        TPickFile pick(path);
        f->popExportXML->trigger();
        EXPECT_TRUE(pick.Save);
        EXPECT_EQ(pick.Folder, dir_.Path()) << "the dialog starts in the kept folder";
    }
    std::vector<TAircraftBlock> read;
    ASSERT_EQ(ReadAircraftListFile(path, read), 0);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(FixedString(read[0].Name), "Airbus A320");
    EXPECT_EQ(FixedString(read[3].Name), "Piper Cub");
    EXPECT_EQ(read[1].Flags, static_cast<uint32_t>(afIsHeavy | afWantsCopilot));
    EXPECT_NE(ReadFileText(path).find("<TotalNm>3655</TotalNm>"), std::string::npos);
    EXPECT_FALSE(f->Modified);

    // Cancelled: nothing written, nothing kept.
    store_.EraseSection(kSection);
    {
        TPickFile pick("");
        f->popExportXMLClick();
    }
    EXPECT_EQ(store_.ReadString(kSection, "LastAcfXmlExport", "none"), "none");
    EXPECT_EQ(boxes.Count(), 0u);
}

// The default aircraft file, as the program recreates it: every shipped
// aircraft can be edited and updated without a change, so none of its
// take-off speeds is refused.
TEST_F(AircraftManager, EveryShippedAircraftPassesUpdateUnchanged)
{
    ASSERT_EQ(std::remove(GetAircraftFileName().c_str()), 0);
    TScriptedMessageBoxes boxes;
    auto f = Open();
    ASSERT_EQ(f->lstViewCraft->count(), 59);
    ASSERT_EQ(boxes.Count(), 0u);
    for (int i = 0; i < f->lstViewCraft->count(); ++i) {
        SCOPED_TRACE(f->List().Text(i));
        f->lstViewCraft->setCurrentRow(i);
        const size_t before = boxes.Count();
        f->btnEdit->click();
        ASSERT_TRUE(f->Editing());
        f->btnUpdate->click();
        if (boxes.Count() != before) {
            ADD_FAILURE() << boxes.Last().Text;
            f->btnCancel->click();
        }
        EXPECT_FALSE(f->Editing());
    }
    EXPECT_FALSE(f->Modified) << "every block read back from the editors as it was";
}

// The handle of the slider where the style draws it, in the slider's coordinates.
QRect HandleOf(const QSlider& Slider)
{
    QStyleOptionSlider option;
    option.initFrom(&Slider);
    option.orientation = Slider.orientation();
    option.minimum = Slider.minimum();
    option.maximum = Slider.maximum();
    option.sliderPosition = Slider.sliderPosition();
    option.sliderValue = Slider.value();
    option.tickPosition = Slider.tickPosition();
    option.tickInterval = Slider.tickInterval();
    option.subControls = QStyle::SC_SliderHandle;
    return Slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &Slider);
}

QWidget* ShownToolTip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

// Dragging the reliability handle shows its position in a tip below the
// track bar that moves with the handle; letting go hides it.
TEST_F(AircraftManager, ReliabilityTipFollowsTheDraggedHandle)
{
    // Tips appear at once, without an animation.
    const bool fade = QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
    const bool animate = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);

    TScriptedMessageBoxes boxes;
    auto f = Open();
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->btnEdit->click();  // the Boeing: reliability 90, position 10
    QSlider* slider = f->sldReliability;
    ASSERT_TRUE(slider->isEnabled());
    ASSERT_EQ(slider->value(), 10);

    const QPoint start = HandleOf(*slider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "10");

    const int bottom = slider->mapToGlobal(QPoint(0, slider->height())).y();
    int lastLeft = -1;
    for (const int dx : {40, 100}) {
        SCOPED_TRACE(dx);
        QTest::mouseMove(slider, start + QPoint(dx, 0));
        const int position = slider->sliderPosition();
        EXPECT_GT(position, 10);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QString::number(position));
        const QWidget* tip = ShownToolTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_GE(tip->geometry().top(), bottom) << "below the track bar";
        const int handle = slider->mapToGlobal(HandleOf(*slider).center()).x();
        EXPECT_NEAR(tip->geometry().left(), handle, 20) << "under the handle";
        EXPECT_GT(tip->geometry().left(), lastLeft) << "it follows the handle";
        lastLeft = tip->geometry().left();
    }
    const int dropped = slider->sliderPosition();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(100, 0));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(slider->value(), dropped);
    f->btnUpdate->click();
    EXPECT_EQ(f->List().Block(1).Reliability, 100 - dropped);
    EXPECT_EQ(boxes.Count(), 0u);

    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, fade);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, animate);
}

TEST_F(AircraftManager, HelpAndEscape)
{
    auto f = Open();
    std::vector<int> contexts;
    f->OnHelp = [&](int Context) { contexts.push_back(Context); };
    f->show();
    EXPECT_TRUE(f->btnHelp->isVisible());
    f->btnHelp->click();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->lstViewCraft->setFocus();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &f1);
    EXPECT_EQ(contexts, (std::vector<int> {6195, 6200}));

    // Esc during an edit cancels the edit, not the window.
    f->btnNew->click();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &esc);
    EXPECT_FALSE(f->Editing());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->edtPlaneName->text(), "Boeing 737");
}

} // namespace
