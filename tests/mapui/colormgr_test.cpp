// The colour scheme manager: the schemes file made on first use, adding and
// updating schemes (saved on closing when the user agrees), removing down to
// an empty list, older schemes without the later colours, and the colour
// record sent to the main window by Preview and Use.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/colorschemesfile.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "map/map_color_scheme.h"
#include "map/mapcolors.h"
#include "map/ui/colormgr.h"
#include "mapdlgtest.h"
#include "platform/msgbox.h"
#include "platform/savefile.h"
#include "platform/winmsg.h"
#include "testutil.h"

using namespace mapdlg;

namespace {

// The main window's side: takes every colour record it is sent.
class TColorTarget : public TWindowHost {
public:
    // Every WM_COPYDATA is logged before decoding, so a send counts even if its record is refused.
    // The reply is 1 only when ReceiveMapColors accepts the record. Any other message gets 0 and
    // leaves no trace.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_COPYDATA)
            return 0;
        // For WM_COPYDATA, lParam points at the COPYDATASTRUCT and wParam carries the sending
        // window's handle, which the Preview test compares with the form's handle.
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Kinds.push_back(data->dwData);
        Sizes.push_back(data->cbData);
        Senders.push_back(wParam);
        return ReceiveMapColors(*data, Received) ? 1 : 0;
    }
    // These three vectors grow together, one entry per message received, so the size of any of
    // them is the number of sends.
    std::vector<uintptr_t> Kinds;
    std::vector<uint32_t> Sizes;
    std::vector<WPARAM> Senders;
    // Holds the most recently decoded record; it starts zeroed so that a value seen here came from
    // a send.
    TMapColorRecord Received{};
};

// Describes one scheme for WriteSchemes: its list name and the globe colour that replaces the
// built-in one.
struct TSchemeSpec {
    const char* Name;
    int32_t Globe;
    bool Late;  // carries the four colours that older files lack
};

class ColorsManager : public ::testing::Test {
protected:
    // Deleting the schemes file before and after each test makes every test start from first use.
    // The return value of std::remove is ignored, so a missing file is fine.
    void SetUp() override { std::remove(GetColorSchemesFileName().c_str()); }
    void TearDown() override { std::remove(GetColorSchemesFileName().c_str()); }

    // A schemes file of the given schemes, the built-in colours but the globe.
    static void WriteSchemes(const std::vector<TSchemeSpec>& specs)
    {
        // Starts an empty schemes document; each spec then adds one scheme in the order given.
        auto schemes = NewMapColors();
        // The file keeps this encoding when the form saves it again, which the save test checks.
        schemes->SetEncoding("UTF-16");
        for (const TSchemeSpec& s : specs) {
            TXMLSchemeType scheme = schemes->Add();
            scheme.SetName(s.Name);
            // Starting from the built-in record means every field except the globe colour has its
            // built-in value.
            TMapColorRecord colors = DefaultMapColors;
            colors.GlobeColor = s.Globe;
            scheme.SetColors(colors);
            // The four attributes are removed after SetColors has written them, which leaves a
            // scheme shaped like an older file's.
            if (!s.Late)
                for (const char* a : {"FpTextColor", "CCColor", "CCTextColor", "CitiesColor"})
                    scheme.Node().remove_attribute(a);
        }
        schemes->SaveToFile(GetColorSchemesFileName());
    }

    // Returns the list's texts row by row exactly as shown, leading blanks included, so the tests
    // can compare names like " Night".
    static std::vector<std::string> Lines(const TfrmColorsManager& form)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < form.lstColorSchemes->count(); ++i)
            lines.push_back(form.lstColorSchemes->item(i)->text().toStdString());
        return lines;
    }

    // The field must be a record field name that ColorBox knows; for any other name ColorBox
    // returns nullptr, as the first test shows.
    static TColor Shown(const TfrmColorsManager& form, const char* field) { return form.ColorBox(field)->Selected(); }
};

} // namespace

// SetUp has removed the file, so constructing the form must write a new one holding a single
// "Default" scheme, and that scheme is selected.
TEST_F(ColorsManager, FirstUseMakesTheFileAndShowsTheDefaultScheme)
{
    // No answers are scripted; the test only counts boxes and expects none.
    TScriptedMessageBoxes boxes;
    TfrmColorsManager form;
    EXPECT_TRUE(FileExists(GetColorSchemesFileName()));
    EXPECT_EQ(form.windowTitle(), "Colors manager");
    EXPECT_EQ(Lines(form), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(form.lstColorSchemes->currentRow(), 0);
    EXPECT_EQ(form.edtSchemeName->text(), "Default");
    // Record order and file order differ for these pairs; each box shows its own field.
    EXPECT_EQ(Shown(form, "GlobeColor"), 0xFF0000u);
    EXPECT_EQ(Shown(form, "SelectionColor"), 0x80FFFFu);
    EXPECT_EQ(Shown(form, "AirportsColor"), 0xE1FFFFu);
    EXPECT_EQ(Shown(form, "RoadsColor"), 0xC0C0C0u);
    EXPECT_EQ(Shown(form, "RailRoadsColor"), 0x008080u);
    EXPECT_EQ(Shown(form, "CCColor"), 0x804000u);
    // ColorBox is keyed by the record's field name, not by the widget's object name; the two
    // differ in case here ("OutLine" against "Outline").
    EXPECT_EQ(form.ColorBox("LandOutLineColor")->objectName(), "cmbLandOutlineColor");
    EXPECT_EQ(form.ColorBox("LandOutLineColor")->toolTip(), "Land outline color (borders)");
    EXPECT_EQ(form.ColorBox("Nonsense"), nullptr);

    // Browsing: the list and its buttons work, the boxes only show.
    EXPECT_TRUE(form.btnAdd->isEnabled());
    EXPECT_TRUE(form.lstColorSchemes->isEnabled());
    EXPECT_TRUE(form.btnPreview->isEnabled());
    EXPECT_FALSE(form.btnUpdate->isEnabled());
    EXPECT_FALSE(form.edtSchemeName->isEnabled());
    EXPECT_FALSE(form.ColorBox("CitiesColor")->isEnabled());
    EXPECT_FALSE(form.ColorsUsed);
    EXPECT_FALSE(form.Modified);

    EXPECT_EQ(Click(form, form.btnCancel), QDialog::Rejected);
    EXPECT_EQ(boxes.Count(), 0u);  // nothing changed, nothing asked
}

TEST_F(ColorsManager, AddUpdateAndSaveOnClosing)
{
    TScriptedMessageBoxes boxes;
    TfrmColorsManager form;
    // Add empties the name field but keeps the colours shown, which become the new scheme's
    // starting colours.
    QTest::mouseClick(form.btnAdd, Qt::LeftButton);
    EXPECT_TRUE(form.Adding);
    EXPECT_EQ(form.edtSchemeName->text(), "");
    EXPECT_TRUE(form.btnUpdate->isEnabled());
    EXPECT_FALSE(form.lstColorSchemes->isEnabled());
    // Cancel is disabled while adding, so the dialog cannot be closed in the middle of an edit.
    EXPECT_FALSE(form.btnCancel->isEnabled());

    // A blank name is refused and the name's page comes to the front.
    form.PageControl->setCurrentIndex(2);
    form.edtSchemeName->setText("   ");
    QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().Text, "Invalid or empty string in Sc&heme name field");
    EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(form.PageControl->currentIndex(), 0);
    // After the refusal the form stays in edit mode and nothing is added or marked modified.
    EXPECT_TRUE(form.EditMode());
    EXPECT_EQ(form.lstColorSchemes->count(), 1);
    EXPECT_FALSE(form.Modified);

    // The new scheme starts from the colours shown; blanks in the name stay.
    form.edtSchemeName->setText(" Night");
    form.ColorBox("GlobeColor")->SetSelected(0x000080);
    form.ColorBox("CitiesColor")->SetSelected(0x00FFFF);
    QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
    EXPECT_EQ(Lines(form), (std::vector<std::string>{"Default", " Night"}));
    EXPECT_EQ(form.lstColorSchemes->currentRow(), 1);
    EXPECT_EQ(form.edtSchemeName->text(), " Night");
    EXPECT_FALSE(form.EditMode());
    EXPECT_TRUE(form.Modified);

    // Queues the reply for the next box, which is the save prompt shown on closing.
    boxes.Answer(IDYES);
    EXPECT_EQ(Click(form, form.btnCancel), QDialog::Rejected);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().Text, "Current color scheme has been modified. Save changes?");
    EXPECT_EQ(boxes.Last().Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(form.Modified);

    // The file is read back from disk, so the checks are on what was written rather than on what
    // the form holds.
    auto saved = LoadMapColors(GetColorSchemesFileName());
    EXPECT_EQ(saved->Encoding(), "UTF-16");
    ASSERT_EQ(saved->Count(), 2);
    const TXMLSchemeType night = saved->Scheme(1);
    EXPECT_EQ(night.GetName(), " Night");
    // 128 is 0x000080 and 65535 is 0x00FFFF, the values set in the boxes above.
    EXPECT_EQ(night.GetColor("GlobeColor"), 128);
    EXPECT_EQ(night.GetColor("CitiesColor"), 65535);
    EXPECT_EQ(night.GetColor("LandFillColor"), 8454079);  // copied from Default
    // The saved attribute order: Name first, then the colours in file order, with the four later
    // colours at the end, unlike the order of the record's fields.
    const std::vector<std::string> order = {
        "Name",              "GlobeColor",       "LandFillColor",     "LandOutLineColor", "GridColor",
        "MapBackGroundColor", "RiversColor",     "SelectionColor",    "LakesFillColor",   "LakesOutlineColor",
        "VorColor",          "NdbColor",         "IlsColor",          "GpsColor",         "JrteColor",
        "VictorColor",       "MarkersColor",     "AirportsColor",     "FlightTrackColor", "FlightPlanColor",
        "VorTextColor",      "NdbTextColor",     "GpsTextColor",      "IlsTextColor",     "JrteTextColor",
        "VictorTextColor",   "MarkersTextColor", "AirportsTextColor", "RoadsColor",       "RailRoadsColor",
        "FpTextColor",       "CCColor",          "CCTextColor",       "CitiesColor",
    };
    std::vector<std::string> written;
    for (pugi::xml_attribute a : night.Node().attributes())
        written.push_back(a.name());
    EXPECT_EQ(written, order);
}

// The scripted answers are used in order: No to the first discard, Yes to the second, and No to
// the save prompt on closing.
TEST_F(ColorsManager, EditAnsweredNoSavesNothingAndDiscardAsks)
{
    WriteSchemes({{"Day", 0x111111, true}});
    TScriptedMessageBoxes boxes({IDNO, IDYES, IDNO});
    TfrmColorsManager form;
    // Edit rewrites the selected scheme instead of adding one, so Adding stays false.
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    EXPECT_FALSE(form.Adding);
    form.ColorBox("GlobeColor")->SetSelected(0x00FF00);

    QTest::mouseClick(form.btnDiscard, Qt::LeftButton);  // No: still editing
    EXPECT_TRUE(form.EditMode());
    QTest::mouseClick(form.btnDiscard, Qt::LeftButton);  // Yes
    EXPECT_FALSE(form.EditMode());
    EXPECT_EQ(boxes.Calls()[0].Text, "Discard Changes. Are you sure?");

    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    form.edtSchemeName->setText("Dusk");
    QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
    // The rename replaces Day in place; no second entry appears.
    EXPECT_EQ(Lines(form), (std::vector<std::string>{"Dusk"}));
    // The third box is the save prompt and it is answered No, so the file still holds Day with its
    // original globe colour although the list shows Dusk.
    EXPECT_EQ(Click(form, form.btnCancel), QDialog::Rejected);  // save? No
    ASSERT_EQ(boxes.Count(), 3u);
    auto file = LoadMapColors(GetColorSchemesFileName());
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Scheme(0).GetName(), "Day");
    EXPECT_EQ(file->Scheme(0).GetColor("GlobeColor"), 0x111111);
}

TEST_F(ColorsManager, PreviewAndUseSendTheBoxesColoursToTheTarget)
{
    WriteSchemes({{"Day", 0x111111, true}, {"Night", 0x222222, true}});
    TScriptedMessageBoxes boxes;
    TColorTarget target;
    TMapColorRecord current = DefaultMapColors;
    // The reserved fields get values no scheme carries, showing that the record sent keeps the
    // opener's reserved fields.
    current.Reserved[0] = 7;
    current.Reserved[1] = 9;

    TfrmColorsManager form;
    // Preview and Use send to TargetWindow and write into ColorRecord, so both are set before any
    // button is pressed.
    form.TargetWindow = target.Handle();
    form.ColorRecord = &current;
    form.lstColorSchemes->setCurrentRow(1);
    // Clicks at the centre of row 1 through the viewport, as a user would, so the Night scheme is
    // loaded into the boxes.
    QTest::mouseClick(form.lstColorSchemes->viewport(), Qt::LeftButton, {},
                      form.lstColorSchemes->visualItemRect(form.lstColorSchemes->item(1)).center());
    EXPECT_EQ(form.edtSchemeName->text(), "Night");

    QTest::mouseClick(form.btnPreview, Qt::LeftButton);
    ASSERT_EQ(target.Kinds.size(), 1u);
    EXPECT_EQ(target.Kinds[0], 47u);
    EXPECT_EQ(target.Sizes[0], 140u);
    // The sender passed in wParam is the form's own window.
    EXPECT_EQ(target.Senders[0], reinterpret_cast<WPARAM>(form.Handle()));
    EXPECT_EQ(target.Received.GlobeColor, 0x222222);
    EXPECT_EQ(current.GlobeColor, 0x222222);  // written into the opener's record
    EXPECT_EQ(target.Received.Reserved[0], 7);
    EXPECT_EQ(target.Received.Reserved[1], 9);
    // Preview alone does not count as using the colours.
    EXPECT_FALSE(form.ColorsUsed);

    // Preview works while editing and sends what the boxes show.
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    form.ColorBox("RoadsColor")->SetSelected(0x0000FF);
    QTest::mouseClick(form.btnPreview, Qt::LeftButton);
    ASSERT_EQ(target.Kinds.size(), 2u);
    // Copying the record into a byte array lets the test check the field's position and byte order
    // in the record's layout.
    uint8_t bytes[sizeof(TMapColorRecord)];
    std::memcpy(bytes, &target.Received, sizeof bytes);
    EXPECT_EQ(bytes[108], 0xFF);  // RoadsColor, red, low byte first
    // RailRoadsColor is unchanged, so only the edited box differs from the scheme.
    EXPECT_EQ(target.Received.RailRoadsColor, 0x008080);

    // Yes answers the discard prompt; Use then sends the scheme's colours again. ColorsUsed stays
    // set after the dialog closes, and that flag is what ExecuteColorsManager returns.
    boxes.Answer(IDYES);
    QTest::mouseClick(form.btnDiscard, Qt::LeftButton);
    QTest::mouseClick(form.btnUse, Qt::LeftButton);
    EXPECT_EQ(target.Kinds.size(), 3u);
    EXPECT_TRUE(form.ColorsUsed);
    EXPECT_EQ(Click(form, form.btnCancel), QDialog::Rejected);
    EXPECT_TRUE(form.ColorsUsed);
}

TEST_F(ColorsManager, OlderSchemesShowTheirOwnDefaultsForTheLaterColours)
{
    WriteSchemes({{"New", 0x111111, true}, {"Old", 0x222222, false}});
    TfrmColorsManager form;
    form.lstColorSchemes->setCurrentRow(1);
    // Calls the list's click handler directly so that the selected row is loaded into the boxes.
    form.lstColorSchemesClick();
    EXPECT_EQ(Shown(form, "GlobeColor"), 0x222222u);
    // Each of the four later colours falls back to a default of its own, not to the built-in
    // record's value.
    EXPECT_EQ(Shown(form, "FpTextColor"), 0u);
    EXPECT_EQ(Shown(form, "CCColor"), 0x800000u);  // navy, unlike the built-in 0x804000
    EXPECT_EQ(Shown(form, "CCTextColor"), 0u);
    EXPECT_EQ(Shown(form, "CitiesColor"), 0u);
}

TEST_F(ColorsManager, RemoveDownToAnEmptyListAndStartAgain)
{
    WriteSchemes({{"A", 0x111111, true}, {"B", 0x222222, true}, {"C", 0x333333, true}});
    TScriptedMessageBoxes boxes({IDNO, IDYES, IDYES, IDYES});
    TfrmColorsManager form;

    // The first row is selected when the form opens, so A is the scheme the prompt names.
    QTest::mouseClick(form.btnRemove, Qt::LeftButton);  // No
    EXPECT_EQ(boxes.Last().Text, "Delete A. Are you sure?");
    EXPECT_EQ(boxes.Last().Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(form.lstColorSchemes->count(), 3);

    QTest::mouseClick(form.btnRemove, Qt::LeftButton);  // the first: the next one moves up and is shown
    EXPECT_EQ(Lines(form), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(form.lstColorSchemes->currentRow(), 0);
    EXPECT_EQ(form.edtSchemeName->text(), "B");
    EXPECT_EQ(Shown(form, "GlobeColor"), 0x222222u);
    EXPECT_TRUE(form.Modified);

    form.lstColorSchemes->setCurrentRow(1);
    // Removing the last row moves the selection back one row, to B.
    QTest::mouseClick(form.btnRemove, Qt::LeftButton);  // the last: the one before is shown
    EXPECT_EQ(form.edtSchemeName->text(), "B");
    QTest::mouseClick(form.btnRemove, Qt::LeftButton);
    EXPECT_EQ(form.lstColorSchemes->count(), 0);
    EXPECT_EQ(form.lstColorSchemes->currentRow(), -1);
    EXPECT_EQ(form.edtSchemeName->text(), "");
    // With the list empty there is no current row, so the name is cleared and the boxes fall back
    // to the built-in colours.
    EXPECT_EQ(Shown(form, "GlobeColor"), 0xFF0000u);  // the built-in colours

    // With nothing selected the form shows an error instead of a confirmation. Four prompts plus
    // this error make five boxes.
    QTest::mouseClick(form.btnRemove, Qt::LeftButton);
    EXPECT_EQ(boxes.Last().Text, "Select a color scheme to delete in the scheme list first");
    EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes.Count(), 5u);

    // Edit with nothing to rewrite makes a new scheme.
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    form.edtSchemeName->setText("Fresh");
    QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
    EXPECT_EQ(Lines(form), (std::vector<std::string>{"Fresh"}));
    EXPECT_EQ(form.lstColorSchemes->currentRow(), 0);

    boxes.Answer(IDYES);
    Click(form, form.btnCancel);
    auto file = LoadMapColors(GetColorSchemesFileName());
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Scheme(0).GetName(), "Fresh");
    // Fresh was made from the built-in colours that the boxes showed after the list was emptied.
    EXPECT_EQ(file->Scheme(0).GetColor("GlobeColor"), 0xFF0000);
}

// Removing a scheme alone marks the form modified, so closing asks, and a Yes writes the shorter
// list.
TEST_F(ColorsManager, RemovalAloneIsSavedWhenTheUserAgrees)
{
    WriteSchemes({{"A", 0x111111, true}, {"B", 0x222222, true}});
    TScriptedMessageBoxes boxes({IDYES, IDYES});
    TfrmColorsManager form;
    QTest::mouseClick(form.btnRemove, Qt::LeftButton);
    Click(form, form.btnCancel);
    ASSERT_EQ(boxes.Count(), 2u);
    auto file = LoadMapColors(GetColorSchemesFileName());
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Scheme(0).GetName(), "B");
}

// For each case the constructor throws EMapColorSchemeError. ExecuteColorsManager catches it,
// shows one error box and returns false without running the dialog. The file itself is not
// rewritten.
TEST_F(ColorsManager, UnreadableFileIsReportedAndLeftAlone)
{
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"not XML", "this is no XML"},
        {"another root", "<?xml version=\"1.0\"?><Colors><Scheme Name=\"X\"/></Colors>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(GetColorSchemesFileName(), c.text);
        EXPECT_THROW(TfrmColorsManager form, EMapColorSchemeError);

        TScriptedMessageBoxes boxes;
        // This runner would accept the dialog if it ever ran; Runs() equal to 0 shows that it
        // never did.
        TModalAnswer answer([](QDialog&) { return int(QDialog::Accepted); });
        TMapColorRecord colors = DefaultMapColors;
        // With a null target and a null parent, nothing is sent and no dialog is shown.
        EXPECT_FALSE(ExecuteColorsManager(nullptr, nullptr, colors));
        EXPECT_EQ(answer.Runs(), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().Flags, MB_OK | MB_ICONERROR);
        // The unreadable text is still there byte for byte; the file is not replaced by a default
        // one.
        EXPECT_EQ(ReadFileText(GetColorSchemesFileName()), c.text);
    }
}

TEST_F(ColorsManager, SchemesWithABadValueAreToldAndLeftOut)
{
    WriteSchemes({{"Day", 0x111111, true},
                  {"Words", 0x222222, true},
                  {"Short", 0x333333, true},
                  {"Older", 0x444444, false},
                  {"Late word", 0x555555, true}});
    {
        // Damages the file through the loader: a word where a number belongs, a required colour
        // removed, and a bad value in one of the later colours.
        auto schemes = LoadMapColors(GetColorSchemesFileName());
        schemes->Scheme(1).Node().attribute("GlobeColor").set_value("blue");
        schemes->Scheme(2).Node().remove_attribute("LandFillColor");
        // One of the colours older files lack: it has its own default.
        schemes->Scheme(4).Node().attribute("CCColor").set_value("x");
        schemes->SaveToFile(GetColorSchemesFileName());
    }
    TScriptedMessageBoxes boxes({IDYES});
    TfrmColorsManager form;
    // Words and Short are left out. Older stays because the later colours may be absent. Late word
    // stays because a bad later colour falls back to its own default.
    EXPECT_EQ(Lines(form), (std::vector<std::string>{"Day", "Older", "Late word"}));
    const std::vector<TMessageBoxCall> calls = boxes.Calls();
    // One warning for each scheme left out; Late word's bad CCColor raises none.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Text, "The colour scheme Words has a bad value (GlobeColor=\"blue\") and is left out.");
    EXPECT_EQ(calls[1].Text, "The colour scheme Short has a bad value (no LandFillColor) and is left out.");
    EXPECT_EQ(calls[0].Flags, MB_OK | MB_ICONWARNING);
    // Row 2 of the list is Late word, although it is index 4 in the file, because the schemes left
    // out are not listed.
    form.lstColorSchemes->setCurrentRow(2);
    EXPECT_EQ(Shown(form, "GlobeColor"), 0x555555u);
    EXPECT_EQ(Shown(form, "CCColor"), 0x800000u);

    // A scheme added and saved: the ones left out stay in the file as they were.
    QTest::mouseClick(form.btnAdd, Qt::LeftButton);
    form.edtSchemeName->setText("Night");
    QTest::mouseClick(form.btnUpdate, Qt::LeftButton);
    Click(form, form.btnCancel);  // Yes: save
    auto file = LoadMapColors(GetColorSchemesFileName());
    // Six schemes: the five written plus Night appended at the end. The schemes left out keep
    // their places and their bad values.
    ASSERT_EQ(file->Count(), 6);
    EXPECT_EQ(file->Scheme(1).GetName(), "Words");
    EXPECT_STREQ(file->Scheme(1).Node().attribute("GlobeColor").value(), "blue");
    EXPECT_FALSE(file->Scheme(2).Node().attribute("LandFillColor"));
    EXPECT_EQ(file->Scheme(5).GetName(), "Night");
}

TEST_F(ColorsManager, ExecuteReturnsWhetherUseWasPressed)
{
    TColorTarget target;
    // After each run GlobeColor holds Default's globe colour whether Use or only Preview was
    // pressed, because Preview also writes into the opener's record.
    TMapColorRecord colors{};
    struct Case { const char* name; bool use; };
    // SetUp runs once per test, so the second case reuses the file that the first case created.
    for (const Case c : {Case{"Use", true}, Case{"Preview only", false}}) {
        SCOPED_TRACE(c.name);
        // The modal seam runs this lambda in place of the dialog's own loop: it checks the target,
        // presses one button, then closes with Cancel and returns Cancel's result.
        TModalAnswer answer([&](QDialog& d) {
            auto& form = dynamic_cast<TfrmColorsManager&>(d);
            EXPECT_EQ(form.TargetWindow, target.Handle());
            QTest::mouseClick(c.use ? form.btnUse : form.btnPreview, Qt::LeftButton);
            return Click(d, form.btnCancel);
        });
        // The return value is true only in the Use case.
        EXPECT_EQ(ExecuteColorsManager(nullptr, target.Handle(), colors), c.use);
        EXPECT_EQ(colors.GlobeColor, 0xFF0000);
    }
}

TEST_F(ColorsManager, EscIsIgnoredWhileEditingAndHelpGoesToTheOpener)
{
    WriteSchemes({{"Day", 0x111111, true}});
    // The only box expected is the discard confirmation, answered Yes.
    TScriptedMessageBoxes boxes({IDYES});
    TfrmColorsManager form;
    std::vector<int> pages;
    form.show();
    // Without an OnHelp handler the help button is hidden, and F1 reaches no handler.
    EXPECT_FALSE(form.btnHelp->isVisible()) << "no help without the opener's";
    QTest::keyClick(&form, Qt::Key_F1);
    form.hide();

    // The handler is set while the form is hidden, and the form is shown again before the button's
    // visibility is checked.
    form.OnHelp = [&](int context) { pages.push_back(context); };
    form.show();
    ASSERT_TRUE(form.btnHelp->isVisible());
    QTest::mouseClick(form.btnHelp, Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_F1);
    // The button and F1 both pass the same help context.
    EXPECT_EQ(pages, (std::vector<int>{7300, 7300}));

    // Editing: Cancel is disabled and Esc does not close either.
    QTest::mouseClick(form.btnEdit, Qt::LeftButton);
    ASSERT_TRUE(form.EditMode());
    // kStillOpen is set as the result so that any result Esc set would show.
    form.setResult(kStillOpen);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), kStillOpen);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.EditMode());

    QTest::mouseClick(form.btnDiscard, Qt::LeftButton);  // Yes
    ASSERT_FALSE(form.EditMode());
    // Once out of edit mode, Esc rejects and hides the dialog just as Cancel does.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(boxes.Count(), 1u) << "nothing to save on closing";
}
