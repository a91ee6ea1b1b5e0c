// The map picture commands and the About window on the main window: the
// export writes the chosen format and keeps the folder, "All files" writes
// nothing but keeps it too, the clipboard gets the map's bitmap.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <string>
#include <vector>

#include "core/ui/about.h"
#include "core/kvxstore.h"
#include "map/ui/Globe3.h"
#include "tests/app/mainfixture.h"
#include "testutil.h"

namespace {

class MainPicture : public TMainWindowFixture {};

// Reads the folder the export keeps under its action name; empty when none was stored.
std::string StoredExportFolder()
{
    TDataStore store;
    return store.ReadString("frmKvxMain", "ActionExportview", "");
}

TEST_F(MainPicture, ExportViewWritesTheChosenFormatAndKeepsTheFolder)
{
    auto w = Start(640, 480);
    {
        // The scoped pick answers the file dialog with view.wmf and ends before the bytes are
        // read.
        TPickFiles pick({scratch_->File("view.wmf")}, 3);
        w->Action("ActionExportview")->trigger();
        ASSERT_EQ(pick.Runs, 1);
    }
    const std::vector<uint8_t> wmf = ReadFileBytes(scratch_->File("view.wmf"));
    // A placeable metafile header is 22 bytes long.
    ASSERT_GE(wmf.size(), 22u);
    // A placeable metafile (key 0x9AC6CDD7), not an enhanced one.
    EXPECT_EQ(std::vector<uint8_t>(wmf.begin(), wmf.begin() + 4), (std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A}));
    EXPECT_EQ(StoredExportFolder(), scratch_->Path() + "/");

    // "All files": nothing written, the folder still kept.
    {
        TDataStore store;
        // Clearing the key shows that the "All files" run writes the folder again.
        store.WriteString("frmKvxMain", "ActionExportview", "");
    }
    {
        TPickFiles pick({scratch_->File("nothing.bmp")}, 5);
        w->Action("ActionExportview")->trigger();
    }
    EXPECT_TRUE(ReadFileBytes(scratch_->File("nothing.bmp")).empty());
    EXPECT_EQ(StoredExportFolder(), scratch_->Path() + "/");
}

TEST_F(MainPicture, CopyPutsTheMapOnTheClipboardAndAboutOpens)
{
    auto w = Start(640, 480);
    w->Action("ActionCopyClip")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    // Only the size is compared, not the pixels.
    EXPECT_EQ(copied.size(), w->Map->GetCanvasBitmap().size());

    int abouts = 0;
    // The previous runner is kept and restored after the action, so later code gets it back.
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        abouts += dynamic_cast<TfrmAbout*>(&dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    w->Action("ActionAbout")->trigger();
    SetModalRunner(previous);
    EXPECT_EQ(abouts, 1);
}

}  // namespace

namespace {

TEST_F(MainPicture, PrintGoesThroughThePrintDialogToAPdf)
{
    auto w = Start(640, 480);
    const std::string pdf = scratch_->File("map.pdf");
    std::string dialogName;
    const TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        dialogName = dialog.objectName().toStdString();
        // Points the window's printer at a PDF file before accepting, so the print job writes a
        // file that can be read back.
        w->Printer().setOutputFormat(QPrinter::PdfFormat);
        w->Printer().setOutputFileName(QString::fromStdString(pdf));
        return int(QDialog::Accepted);
    });
    w->Action("ActionPrint")->trigger();
    SetModalRunner(previous);
    EXPECT_EQ(dialogName, "PrintDialog");
    EXPECT_EQ(w->Printer().docName().toStdString(), "Korvex Map");
    const std::vector<uint8_t> bytes = ReadFileBytes(pdf);
    ASSERT_GT(bytes.size(), 5u);
    // Every PDF file starts with these five bytes.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
    EXPECT_FALSE(w->Printing());
}

}  // namespace
