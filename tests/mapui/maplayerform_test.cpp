// The map layer list dialog: adding through the file dialog, removing and
// moving lines with their preview layers, drags within the list, the
// warnings without a selection and the list handed back on OK or Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <string>
#include <vector>

#include "core/ui/editlistbox.h"
#include "map/maplayer.h"
#include "map/ui/Globe3.h"
#include "map/ui/maplayerform.h"
#include "mapdlgtest.h"
#include "platform/msgbox.h"
#include "testutil.h"

using namespace mapdlg;

namespace {

using TLines = std::vector<std::string>;

// Layer files, each an empty layer written by the map's own writer.
class MapLayerForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        EraseSections({"frmMapLayer"});
        TLayeredGlobe writer;
        for (const char* name : {"a.lyr", "b.lyr", "c.lyr"}) {
            writer.AddLayer(name)->SaveToFile(dir.File(name));
            paths.push_back(dir.File(name));
        }
    }

    // The file of each preview layer, in map order, and whether every
    // layer carries the dialog's tag.
    static TLines PreviewFiles(const TfrmMapLayer& form, bool& allTagged)
    {
        TLines files;
        allTagged = true;
        for (TGlobeLayer* layer : form.Map->Layers()) {
            allTagged = allTagged && layer->Tag == TfrmMapLayer::PreviewLayerTag;
            files.push_back(layer->Filename().empty() ? std::string() : layer->FilePath());
        }
        return files;
    }

    static void ExpectPreviewMatchesList(const TfrmMapLayer& form)
    {
        bool tagged = false;
        EXPECT_EQ(PreviewFiles(form, tagged), form.Layers());
        EXPECT_TRUE(tagged);
    }

    TTempDir dir;
    TLines paths;  // a, b, c
};

} // namespace

TEST_F(MapLayerForm, OpensWithTheListAndItsPreview)
{
    TfrmMapLayer form;
    EXPECT_EQ(form.windowTitle(), "Map layer properties");
    EXPECT_TRUE(form.ProgramFolder.empty());
    EXPECT_EQ(form.Map->width(), 345);
    EXPECT_EQ(form.Map->height(), 249);
    EXPECT_EQ(form.Map->XRotationInDegs(), 23);
    EXPECT_EQ(form.Map->GlobeColor(), 0xFFFF00u);
    EXPECT_EQ(form.Map->ScrollBars(), ssNone);
    form.SetLayers(paths);
    form.RefreshPreview();
    EXPECT_EQ(form.lstLayers->count(), 3);
    ExpectPreviewMatchesList(form);
    // A second refresh replaces the dialog's layers, not adds to them.
    form.RefreshPreview();
    EXPECT_EQ(form.Map->LayerCount(), 3);
}

TEST_F(MapLayerForm, AddSkipsPathsListedInAnyCaseAndRemembersTheFolder)
{
    TScriptedMessageBoxes boxes;
    TDataStore store;
    store.WriteString("frmMapLayer", "OpenDialog", dir.Path() + "/");
    TfrmMapLayer form;
    form.Settings = &store;
    const std::string upperA = dir.Path() + "/A.LYR";  // a, as typed elsewhere in other case
    form.SetLayers({upperA});
    form.RefreshPreview();

    QString openedIn;
    TModalAnswer answer([&](QDialog& d) {
        auto& files = dynamic_cast<QFileDialog&>(d);
        openedIn = files.directory().absolutePath();
        files.findChild<QLineEdit*>("fileNameEdit")->setText("\"a.lyr\" \"b.lyr\"");
        static_cast<QDialog&>(files).accept();  // QFileDialog::accept checks the files
        return files.result();
    });
    QTest::mouseClick(form.btnAdd, Qt::LeftButton);
    EXPECT_EQ(answer.Runs(), 1);
    EXPECT_EQ(openedIn.toStdString(), dir.Path());
    EXPECT_EQ(form.Layers(), (TLines{upperA, paths[1]}));
    bool tagged = false;
    EXPECT_EQ(PreviewFiles(form, tagged), (TLines{"", paths[1]}));  // A.LYR names no file
    EXPECT_TRUE(tagged);
    EXPECT_EQ(store.ReadString("frmMapLayer", "OpenDialog", ""), dir.Path() + "/");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MapLayerForm, CancelledFileDialogChangesNothing)
{
    TfrmMapLayer form;
    form.SetLayers({paths[0]});
    // The filters as the user reads them in the dialog's type box.
    QStringList shown;
    TModalAnswer answer([&](QDialog& d) {
        if (auto* types = d.findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(form.btnAdd, Qt::LeftButton);
    EXPECT_EQ(form.Layers(), (TLines{paths[0]}));
    EXPECT_EQ(shown, (QStringList{"Map Layers (*.lyr)", "All files (*.*)"}));
}

TEST_F(MapLayerForm, RemoveUpAndDownMoveLinesWithTheirLayers)
{
    enum Op { Remove, Up, Down };
    struct Case { const char* name; int select; Op op; std::vector<int> lines; int selected; };
    const Case cases[] = {
        {"up on the first line", 0, Up, {0, 1, 2}, 0},
        {"down on the last line", 2, Down, {0, 1, 2}, 2},
        {"up", 2, Up, {0, 2, 1}, 1},
        {"down", 0, Down, {1, 0, 2}, 1},
        {"remove the last selects the new last", 2, Remove, {0, 1}, 1},
        {"remove the first", 0, Remove, {1, 2}, 0},
        {"remove a middle one", 1, Remove, {0, 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedMessageBoxes boxes;
        TfrmMapLayer form;
        form.SetLayers(paths);
        form.RefreshPreview();
        form.lstLayers->setCurrentRow(c.select);
        QAbstractButton* button = c.op == Remove ? form.btnRemove : c.op == Up ? form.btnUp : form.btnDown;
        QTest::mouseClick(button, Qt::LeftButton);
        TLines expected;
        for (int i : c.lines)
            expected.push_back(paths[static_cast<size_t>(i)]);
        EXPECT_EQ(form.Layers(), expected);
        EXPECT_EQ(form.lstLayers->currentRow(), c.selected);
        ExpectPreviewMatchesList(form);
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

TEST_F(MapLayerForm, ButtonsWarnWithoutASelection)
{
    TScriptedMessageBoxes boxes;
    TfrmMapLayer form;
    form.SetLayers({paths[0]});
    form.RefreshPreview();
    form.lstLayers->setCurrentRow(0);
    QTest::mouseClick(form.btnRemove, Qt::LeftButton);  // the only line goes
    EXPECT_TRUE(form.Layers().empty());
    EXPECT_EQ(form.lstLayers->currentRow(), -1);
    EXPECT_EQ(form.Map->LayerCount(), 0);

    form.SetLayers(paths);
    for (QAbstractButton* button : {form.btnRemove, form.btnUp, form.btnDown})
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 3u);
    for (const TMessageBoxCall& call : boxes.Calls()) {
        EXPECT_EQ(call.Text, "No items selected. Please select the one you wish to work with");
        EXPECT_EQ(call.Flags, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(form.Layers(), paths);
}

TEST_F(MapLayerForm, DragOverALineExchangesItWithTheDraggedOne)
{
    TfrmMapLayer form;
    form.SetLayers(paths);
    form.show();
    form.RefreshPreview();
    form.lstLayers->setCurrentRow(0);
    const QPoint overC = form.lstLayers->visualItemRect(form.lstLayers->item(2)).center();

    bool accept = true;
    form.lstLayersDragOver(form.Map, overC.x(), overC.y(), accept);  // a drag from elsewhere
    EXPECT_FALSE(accept);
    EXPECT_EQ(form.Layers(), paths);

    for (int pass = 0; pass < 2; ++pass) {  // passing over the same line again changes nothing more
        SCOPED_TRACE(pass);
        form.lstLayersDragOver(form.lstLayers, overC.x(), overC.y(), accept);
        EXPECT_TRUE(accept);
        EXPECT_EQ(form.Layers(), (TLines{paths[2], paths[1], paths[0]}));
        EXPECT_EQ(form.lstLayers->currentRow(), 2);
        ExpectPreviewMatchesList(form);
    }
}

TEST_F(MapLayerForm, ResultIsTheEditedListOnOkAndTheOpeningListOtherwise)
{
    struct Case { const char* name; bool ok; };
    for (const Case c : {Case{"OK", true}, Case{"Cancel", false}}) {
        SCOPED_TRACE(c.name);
        TfrmMapLayer form;
        form.SetLayers({paths[0], paths[1]});
        TModalAnswer answer([&](QDialog& d) {
            form.lstLayers->setCurrentRow(0);
            QTest::mouseClick(form.btnDown, Qt::LeftButton);
            form.lstLayers->setCurrentRow(0);
            QTest::mouseClick(form.btnRemove, Qt::LeftButton);
            return Click(d, c.ok ? form.btnOk : form.btnCancel);
        });
        const int result = RunModal(form);
        EXPECT_EQ(form.ResultLayers(result), c.ok ? TLines{paths[0]} : (TLines{paths[0], paths[1]}));
    }
}
