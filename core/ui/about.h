// TfrmAbout: the about window of both programs. The program's own version
// record, the operating system and free memory, and every shared object
// loaded into the process with its version, mapped size and path, sortable
// by column.
//
// The planner and the database builder show the same window; the points in
// which they differ are the fields of TAboutVariant.
//
// Use: TfrmAbout::Execute(owner) shows it modally through RunModal and frees
// it. It changes nothing in the rest of the program.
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

struct TAboutVariant {
    // Where the window opens: the centre of the owner's screen, or the
    // centre of the owner window itself.
    bool CentreOnOwner = false;
    // A dialog frame, or the single fixed frame of a tool window. Both keep
    // the window's size fixed and show only the close box.
    bool DialogFrame = false;
    // The memory line in megabytes, free and total ("Available memory: 812
    // of 16000 Mb free (5%)"), or in kilobytes free with thousands
    // separators ("Available memory: 831,488 (5%)").
    bool MemoryInMegabytes = false;
    // The size column with thousands separators, or as plain digits.
    bool GroupedSizes = true;
    // Column texts compared by the user's locale, or byte by byte.
    bool LocaleSort = true;
    // "&Web" opens the maker's web site; without it the button does nothing.
    bool WebLink = true;

    static TAboutVariant Planner() { return {}; }
    static TAboutVariant Builder()
    {
        TAboutVariant v;
        v.CentreOnOwner = true;
        v.DialogFrame = true;
        v.MemoryInMegabytes = true;
        v.GroupedSizes = false;
        v.LocaleSort = false;
        v.WebLink = false;
        return v;
    }
};

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // ExeFileName: the binary whose version record fills the texts; empty
    // for the running program.
    explicit TfrmAbout(QWidget* parent = nullptr, const std::string& ExeFileName = {},
                       const TAboutVariant& Variant = TAboutVariant::Planner());

    // Creates the window over Owner, placed as the variant says (without an
    // owner: the primary screen's centre) and kept on the screen's free
    // area, runs it modally and frees it.
    static int Execute(QWidget* Owner, const std::string& ExeFileName = {},
                       const TAboutVariant& Variant = TAboutVariant::Planner());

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

    const TAboutVariant& Variant() const { return variant_; }

    // Refills lstModules from the objects mapped into this process.
    void FillModuleList();
    // Flips the sort direction and sorts the rows by the column's text.
    void lstModulesColumnClick(int Column);
    void btnUrlClick();

    // Sort comparison of two rows by one column's text (at most 255
    // characters each, case-sensitive, by locale or byte by byte as the
    // variant says); the operands are swapped while sorting descending.
    // <0, 0 or >0.
    int CompareModuleItems(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2, int Column) const;

    bool SortAscending() const { return sortAscending_; }

    // "Available memory: <KB with thousands separators> (<free percent>%)";
    // the free percentage is 100 minus the share of memory in use.
    static std::string MemoryLine(uint64_t TotalBytes, uint64_t AvailableBytes);
    // "Available memory: <MB available> of <MB total> Mb free (<free percent>%)".
    static std::string MemoryLineMegabytes(uint64_t TotalBytes, uint64_t AvailableBytes);
    // The size column's text of a module of Bytes bytes.
    static std::string SizeText(uint64_t Bytes, bool Grouped);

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

    TAboutVariant variant_;
    bool sortAscending_ = true;
};
