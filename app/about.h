// TfrmAbout: the planner's about window. The program's own version record,
// the operating system and free memory, and every shared object loaded into
// the process with its version, mapped size and path, sortable by column.
//
// Use: TfrmAbout::Execute(mainWindow) shows it modally through RunModal and
// frees it. It changes nothing in the rest of the program.
#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // ExeFileName: the binary whose version record fills the texts; empty
    // for the running program.
    explicit TfrmAbout(QWidget* parent = nullptr, const std::string& ExeFileName = {});

    // Creates the window over Owner, centred on Owner's screen (the primary
    // screen without an owner), runs it modally and frees it.
    static int Execute(QWidget* Owner, const std::string& ExeFileName = {});

    QLabel* Image;
    QLabel* lblProductName;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblComment;
    QGroupBox* grpWindows;
    QLabel* lblWinVer;
    QLabel* lblServicePack;
    QLabel* lblMemory;
    QTreeWidget* lstModules;
    QPushButton* btnOk;
    QPushButton* btnUrl;

    // Columns of lstModules.
    enum : int { colModule = 0, colVersion, colSize, colPath };

    // Refills lstModules from the objects mapped into this process.
    void FillModuleList();
    // Flips the sort direction and sorts the rows by the column's text.
    void lstModulesColumnClick(int Column);
    void btnUrlClick();

    // Sort comparison of two rows by one column's text (at most 255
    // characters each, compared locale-aware and case-sensitive); the
    // operands are swapped while sorting descending. <0, 0 or >0.
    int CompareModuleItems(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2, int Column) const;

    bool SortAscending() const { return sortAscending_; }

    // "Available memory: <KB with thousands separators> (<free percent>%)";
    // the free percentage is 100 minus the share of memory in use.
    static std::string MemoryLine(uint64_t TotalBytes, uint64_t AvailableBytes);

    // The maker's web site: settings section "frmAbout", key "WebSite".
    static std::string WebSiteAddress();
    // Opens the web site in the desktop's browser (through the opener below).
    static void OpenWebSite();

    // Opens an address in the desktop's browser; tests record it instead.
    // An empty opener restores the desktop one. Returns the previous opener.
    using TUrlOpener = std::function<bool(const std::string& Url)>;
    static TUrlOpener SetUrlOpener(TUrlOpener Opener);

private:
    void FormCreate(const std::string& ExeFileName);

    bool sortAscending_ = true;
};
