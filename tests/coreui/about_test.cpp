// The about window: texts from a version record, the memory line, the list
// of loaded modules, its text sorting and the two buttons.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cstring>
#include <string>
#include <vector>

#include "core/ui/about.h"
#include "core/kvxstore.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/versionrec.h"
#include "versionrecord.h"
#include "tests/common/testutil.h"

namespace {

// A file holding a record between filler bytes, as a linked binary would.
void WriteRecordFile(const std::string& path)
{
    TEmbeddedVersionRecord r = MakeVersionRecord(4, 2, 7, 9);
    std::strcpy(r.ProductName, "Route Tool");
    std::strcpy(r.LegalCopyright, "Copyright (c) 2026 nobody");
    std::strcpy(r.ProductVersion, "4.2.7");
    WriteFileText(path, std::string(300, '\x90') + VersionRecordBytes(r) +
                            std::string(50, '\0'));
}

// The expected text with "," replaced by the user locale's group separator.
std::string Grouped(std::string text)
{
    const char sep = UserFormatSettings().ThousandSeparator ? UserFormatSettings().ThousandSeparator : ',';
    for (char& c : text)
        if (c == ',')
            c = sep;
    return text;
}

std::vector<std::string> Column(const QTreeWidget* list, int column)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(column).toStdString());
    return out;
}

struct TRestoreOpener {
    ~TRestoreOpener() { TfrmAbout::SetUrlOpener({}); }
};

} // namespace

TEST(About, VersionTextsComeFromTheRecord)
{
    TTempDir dir;
    const std::string withRecord = dir.File("withrecord");
    const std::string without = dir.File("without");
    WriteRecordFile(withRecord);
    WriteFileText(without, std::string(4096, 'x'));

    {
        SCOPED_TRACE("filled record");
        TfrmAbout form(nullptr, withRecord);
        EXPECT_EQ(form.lblProductName->text(), "Route Tool");
        EXPECT_EQ(form.lblVersion->text(), "Version 4.2.7.9");
        EXPECT_EQ(form.lblCopyright->text(), "Copyright (c) 2026 nobody");
        EXPECT_EQ(form.lblComment->text(), "");  // the record carries no comment
    }
    {
        SCOPED_TRACE("no record");
        TfrmAbout form(nullptr, without);
        EXPECT_EQ(form.lblProductName->text(), "");
        EXPECT_EQ(form.lblVersion->text(), "Version ");
        EXPECT_EQ(form.lblCopyright->text(), "");
    }
}

TEST(About, FormAndSystemLines)
{
    TfrmAbout form;
    EXPECT_EQ(form.objectName(), "frmAbout");
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.size(), QSize(472, 417));
    EXPECT_EQ(form.grpWindows->title(), "Windows");
    EXPECT_EQ(form.btnOk->text(), "OK");
    EXPECT_TRUE(form.btnOk->isDefault());
    EXPECT_EQ(form.btnUrl->text(), "&Web");
    EXPECT_TRUE(form.SortAscending());

    const QStringList headers = {"Module", "Version", "Size", "Path"};
    const int widths[] = {150, 120, 90, 60};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(form.lstModules->headerItem()->text(c), headers[c]);
        EXPECT_EQ(form.lstModules->columnWidth(c), widths[c]);
    }

    EXPECT_TRUE(QRegularExpression(R"(^Linux \d+\.\d+\.\d+$)").match(form.lblWinVer->text()).hasMatch())
        << form.lblWinVer->text().toStdString();
    EXPECT_FALSE(form.lblServicePack->text().isEmpty());
    EXPECT_TRUE(QRegularExpression(R"(^Available memory: \d[\d\D]* \(\d{1,3}%\)$)").match(form.lblMemory->text()).hasMatch())
        << form.lblMemory->text().toStdString();
}

TEST(About, MemoryLine)
{
    struct Case { const char* name; uint64_t total, available; const char* line; };
    const Case cases[] = {
        // 8 GiB, 2 GiB of it available: 2,097,152 KB, 75 % in use.
        {"quarter free", 8ull << 30, 2ull << 30, "Available memory: 2,097,152 (25%)"},
        // 2000 of 3000 KB in use is 66.7 %, counted as 66.
        {"load rounds down", 3000 * 1024, 1000 * 1024, "Available memory: 1,000 (34%)"},
        // 3096 of 4096 bytes in use is 75.6 %, counted as 75.
        {"below one KB", 4096, 1000, "Available memory: 0 (25%)"},
        {"more available than total", 1024 * 1024, 2048 * 1024, "Available memory: 1,024 (100%)"},
        {"nothing known", 0, 0, "Available memory: 0 (0%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TfrmAbout::MemoryLine(c.total, c.available), Grouped(c.line));
    }
}

TEST(About, ModuleListHoldsTheLoadedLibraries)
{
    TfrmAbout form;
    const QTreeWidget* list = form.lstModules;
    ASSERT_GT(list->topLevelItemCount(), 2);

    const QTreeWidgetItem* qt = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !qt; ++i)
        if (list->topLevelItem(i)->text(TfrmAbout::colModule).startsWith("libQt6Core.so"))
            qt = list->topLevelItem(i);
    ASSERT_NE(qt, nullptr);
    const QString path = qt->text(TfrmAbout::colPath);
    EXPECT_TRUE(path.startsWith('/')) << path.toStdString();
    EXPECT_TRUE(path.endsWith("/" + qt->text(TfrmAbout::colModule))) << path.toStdString();
    EXPECT_EQ(qt->text(TfrmAbout::colVersion), "");  // no record of ours in it
    // The core library maps megabytes: several groups, the last three digits
    // a whole number of bytes.
    const std::string size = qt->text(TfrmAbout::colSize).toStdString();
    EXPECT_GE(size.size(), 9u) << size;
    EXPECT_TRUE(QRegularExpression(R"(^\d{1,3}(\D\d{3})+$)").match(QString::fromStdString(size)).hasMatch()) << size;

    // The program itself is listed under its own file.
    const std::vector<std::string> names = Column(list, TfrmAbout::colModule);
    EXPECT_NE(std::find(names.begin(), names.end(), "coreui_tests"), names.end());
}

TEST(About, HeaderClicksFlipTheDirectionAndSortAsText)
{
    TfrmAbout form;
    QTreeWidget* list = form.lstModules;
    list->clear();
    const char* rows[][2] = {{"libb.so", "512"}, {"liba.so", "1,024"}, {"libc.so", "2,048"}};
    for (const auto& r : rows) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(TfrmAbout::colModule, r[0]);
        item->setText(TfrmAbout::colSize, r[1]);
    }
    QHeaderView* header = list->header();

    struct Step { const char* name; int column; bool ascending; std::vector<std::string> order; int orderColumn; };
    const Step steps[] = {
        {"first click sorts descending", TfrmAbout::colSize, false, {"512", "2,048", "1,024"}, TfrmAbout::colSize},
        {"second click ascending, sizes as text", TfrmAbout::colSize, true, {"1,024", "2,048", "512"}, TfrmAbout::colSize},
        // The direction is shared by all columns: the next click, on another column, descends.
        {"module column descending", TfrmAbout::colModule, false, {"libc.so", "libb.so", "liba.so"}, TfrmAbout::colModule},
        {"module column ascending", TfrmAbout::colModule, true, {"liba.so", "libb.so", "libc.so"}, TfrmAbout::colModule},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        emit header->sectionClicked(s.column);
        EXPECT_EQ(form.SortAscending(), s.ascending);
        EXPECT_EQ(Column(list, s.orderColumn), s.order);
    }
}

TEST(About, ButtonsCloseAndOpenTheWebSite)
{
    TRestoreOpener restore;
    std::vector<std::string> opened;
    TfrmAbout::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });

    // "&Web" opens the address held in the settings, leaving the window open;
    // "OK" closes it with an accepted result.
    {
        TDataStore store;
        store.WriteString("frmAbout", "WebSite", "https://example.org/kvx/");
    }
    bool visibleAfterWeb = false;
    TModalRunner previous = SetModalRunner([&](QDialog& dialog) {
        auto& form = static_cast<TfrmAbout&>(dialog);
        dialog.show();
        form.btnUrl->click();
        visibleAfterWeb = dialog.isVisible();
        form.btnOk->click();
        return dialog.result();
    });
    const int result = TfrmAbout::Execute(nullptr);
    SetModalRunner(previous);

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(visibleAfterWeb);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/kvx/"});
}

TEST(About, BuilderVariantLines)
{
    // The builder's memory line: whole megabytes available and in all, and
    // the same free percentage as the planner's.
    struct Case { const char* name; uint64_t total, available; const char* line; };
    const Case cases[] = {
        {"quarter free", 8ull << 30, 2ull << 30, "Available memory: 2048 of 8192 Mb free (25%)"},
        // 1 MB of 1.5 MB in use is 66.7 %, counted as 66; half a megabyte shows as 0.
        {"below one MB", 3ull << 19, 1ull << 19, "Available memory: 0 of 1 Mb free (34%)"},
        {"more available than total", 1ull << 30, 2ull << 30, "Available memory: 1024 of 1024 Mb free (100%)"},
        {"nothing known", 0, 0, "Available memory: 0 of 0 Mb free (0%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TfrmAbout::MemoryLineMegabytes(c.total, c.available), c.line);
    }
    EXPECT_EQ(TfrmAbout::SizeText(1024, true), Grouped("1,024"));
    EXPECT_EQ(TfrmAbout::SizeText(1024, false), "1024");
    EXPECT_EQ(TfrmAbout::SizeText(123456789, false), "123456789");

    TfrmAbout form(nullptr, {}, TAboutVariant::Builder());
    EXPECT_TRUE(QRegularExpression(R"(^Available memory: \d+ of \d+ Mb free \(\d{1,3}%\)$)")
                    .match(form.lblMemory->text())
                    .hasMatch())
        << form.lblMemory->text().toStdString();
    ASSERT_GT(form.lstModules->topLevelItemCount(), 0);
    for (const std::string& size : Column(form.lstModules, TfrmAbout::colSize))
        EXPECT_TRUE(QRegularExpression(R"(^\d+$)").match(QString::fromStdString(size)).hasMatch()) << size;
}

TEST(About, BuilderSortsByteByByte)
{
    TfrmAbout form(nullptr, {}, TAboutVariant::Builder());
    QTreeWidget* list = form.lstModules;
    list->clear();
    for (const char* name : {"libb.so", "_x.so", "Libz.so", "liba.so"})
        (new QTreeWidgetItem(list))->setText(TfrmAbout::colModule, name);
    // Capitals before the underscore before small letters, as their codes.
    emit list->header()->sectionClicked(TfrmAbout::colModule);
    EXPECT_EQ(Column(list, TfrmAbout::colModule), (std::vector<std::string>{"libb.so", "liba.so", "_x.so", "Libz.so"}));
    emit list->header()->sectionClicked(TfrmAbout::colModule);
    EXPECT_EQ(Column(list, TfrmAbout::colModule), (std::vector<std::string>{"Libz.so", "_x.so", "liba.so", "libb.so"}));
}
