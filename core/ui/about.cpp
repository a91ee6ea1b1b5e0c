// The about window: texts from the version record, the system lines from
// uname, /etc/os-release and /proc/meminfo, and the module list from the
// dynamic loader's list of the objects mapped into this process.
#include "core/ui/about.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "platform/dialogs.h"

namespace {

const char* const kDefaultWebSite = "https://korvex.org/";

TfrmAbout::TUrlOpener& UrlOpener()
{
    static TfrmAbout::TUrlOpener opener;
    return opener;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& bounds, bool centred)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(bounds);
    if (centred)
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

// ---- System lines -----------------------------------------------------------

struct TOsVersion {
    std::string Family;  // the kernel's name, "Linux"
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    std::string ServicePack;  // the distribution's name, empty when unknown
};

// The distribution's PRETTY_NAME ("Debian GNU/Linux 12 (bookworm)"), quotes removed.
std::string DistributionName()
{
    std::ifstream in("/etc/os-release");
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

TOsVersion ReadOsVersion()
{
    TOsVersion v;
    struct utsname u;
    if (::uname(&u) == 0) {
        v.Family = u.sysname;
        // The release starts with the numbers, "6.1.0-18-amd64"; missing ones stay 0.
        std::sscanf(u.release, "%d.%d.%d", &v.Major, &v.Minor, &v.Build);
    }
    v.ServicePack = DistributionName();
    return v;
}

// MemTotal and MemAvailable of /proc/meminfo in bytes; 0 when unreadable.
void ReadMemory(uint64_t& Total, uint64_t& Available)
{
    Total = Available = 0;
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    std::string unit;
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemTotal:")
            Total = kb * 1024;
        else if (key == "MemAvailable:")
            Available = kb * 1024;
    }
}

// ---- Loaded modules -----------------------------------------------------------

struct TModule {
    std::string Path;
    uint64_t Size = 0;  // bytes from the first to the end of the last loaded segment, in whole pages
};

int CollectModule(struct dl_phdr_info* info, size_t, void* data)
{
    auto* modules = static_cast<std::vector<TModule>*>(data);
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        low = std::min<uint64_t>(low, ph.p_vaddr);
        high = std::max<uint64_t>(high, ph.p_vaddr + ph.p_memsz);
    }
    TModule m;
    if (high > low)
        m.Size = (high + page - 1) / page * page - low / page * page;
    // The program itself comes with an empty name.
    m.Path = info->dlpi_name ? info->dlpi_name : "";
    if (m.Path.empty()) {
        char buf[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        m.Path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    if (!m.Path.empty())
        modules->push_back(std::move(m));
    return 0;
}

std::string FileNamePart(const std::string& Path)
{
    const size_t slash = Path.find_last_of('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent, const std::string& ExeFileName, const TAboutVariant& Variant)
    : QDialog(parent), variant_(Variant)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    Qt::WindowFlags frame = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!variant_.DialogFrame)
        frame |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(frame);
    setFixedSize(472, 417);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(16, 12, 32, 32);
    lblProductName = MakeLabel(this, "lblProductName", QRect(64, 12, 392, 17), false);
    QFont bold = lblProductName->font();
    bold.setBold(true);
    lblProductName->setFont(bold);
    lblVersion = MakeLabel(this, "lblVersion", QRect(64, 30, 392, 17), false);
    lblCopyright = MakeLabel(this, "lblCopyright", QRect(16, 54, 440, 17), true);
    lblComment = MakeLabel(this, "lblComment", QRect(16, 72, 440, 17), true);

    grpWindows = new QGroupBox(QStringLiteral("Windows"), this);
    grpWindows->setObjectName(QStringLiteral("grpWindows"));
    grpWindows->setGeometry(16, 96, 440, 84);
    lblWinVer = MakeLabel(grpWindows, "lblWinVer", QRect(8, 20, 424, 17), true);
    lblServicePack = MakeLabel(grpWindows, "lblServicePack", QRect(8, 40, 424, 17), true);
    lblMemory = MakeLabel(grpWindows, "lblMemory", QRect(8, 60, 424, 17), true);

    lstModules = new QTreeWidget(this);
    lstModules->setObjectName(QStringLiteral("lstModules"));
    lstModules->setGeometry(16, 188, 440, 184);
    lstModules->setRootIsDecorated(false);
    lstModules->setItemsExpandable(false);
    lstModules->setUniformRowHeights(true);
    lstModules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstModules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstModules->setSortingEnabled(false);  // sorted by lstModulesColumnClick only
    lstModules->setHeaderLabels({QStringLiteral("Module"), QStringLiteral("Version"), QStringLiteral("Size"),
                                 QStringLiteral("Path")});
    const int widths[] = {150, 120, 90, 60};
    for (int c = 0; c < 4; ++c)
        lstModules->setColumnWidth(c, widths[c]);
    lstModules->header()->setSectionsClickable(true);
    lstModules->header()->setStretchLastSection(false);
    connect(lstModules->header(), &QHeaderView::sectionClicked, this, &TfrmAbout::lstModulesColumnClick);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(300, 382, 75, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnUrl = new QPushButton(QStringLiteral("&Web"), this);
    btnUrl->setObjectName(QStringLiteral("btnUrl"));
    btnUrl->setGeometry(381, 382, 75, 25);
    btnUrl->setAutoDefault(false);
    if (variant_.WebLink)
        connect(btnUrl, &QPushButton::clicked, this, &TfrmAbout::btnUrlClick);

    FormCreate(ExeFileName);
}

int TfrmAbout::Execute(QWidget* Owner, const std::string& ExeFileName, const TAboutVariant& Variant)
{
    TfrmAbout form(Owner, ExeFileName, Variant);
    // A position set before showing keeps QDialog from placing it itself.
    const QPoint half(form.width() / 2, form.height() / 2);
    QScreen* screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen();
    QPoint centre;
    if (Variant.CentreOnOwner && Owner) {
        centre = Owner->window()->geometry().center();
        if (QScreen* at = QGuiApplication::screenAt(centre))
            screen = at;
    } else if (screen) {
        centre = screen->availableGeometry().center();
    }
    QRect bounds(centre - half, form.size());
    // Centred on an owner near the screen's edge, the larger window would
    // reach past it: it is kept on the screen's free area, title bar too.
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int titleBar = form.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        bounds.moveLeft(std::max(area.left(), std::min(bounds.left(), area.right() + 1 - bounds.width())));
        bounds.moveTop(
            std::max(area.top(), std::min(bounds.top(), area.bottom() + 1 - bounds.height() - titleBar)));
    }
    form.move(bounds.topLeft());
    return RunModal(form);
}

void TfrmAbout::FormCreate(const std::string& ExeFileName)
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        Image->setPixmap(icon.pixmap(32, 32));

    // A binary without a record leaves the texts empty.
    TFileVersionInfo info;
    ReadVersionInfo(info, ExeFileName);
    lblProductName->setText(QString::fromUtf8(info.ProductName));
    lblVersion->setText(QStringLiteral("Version %1").arg(QString::fromUtf8(info.FileVersion)));
    lblCopyright->setText(QString::fromUtf8(info.LegalCopyright));
    lblComment->setText(QString::fromUtf8(info.Comments));

    const TOsVersion os = ReadOsVersion();
    lblWinVer->setText(QString::fromStdString(os.Family + " " + std::to_string(os.Major) + "." +
                                              std::to_string(os.Minor) + "." + std::to_string(os.Build & 0xFFFF)));
    lblServicePack->setText(os.ServicePack.empty() ? QStringLiteral("No service pack installed")
                                                   : QString::fromStdString(os.ServicePack));

    uint64_t total = 0;
    uint64_t available = 0;
    ReadMemory(total, available);
    lblMemory->setText(QString::fromStdString(variant_.MemoryInMegabytes ? MemoryLineMegabytes(total, available)
                                                                         : MemoryLine(total, available)));

    FillModuleList();
}

namespace {

// 100 minus the share of memory in use, in whole percent (the share rounded
// down); 0 when nothing is known.
uint64_t FreePercent(uint64_t TotalBytes, uint64_t AvailableBytes)
{
    const uint64_t load = TotalBytes ? (TotalBytes - AvailableBytes) * 100 / TotalBytes : 100;
    return 100 - load;
}

} // namespace

std::string TfrmAbout::MemoryLine(uint64_t TotalBytes, uint64_t AvailableBytes)
{
    AvailableBytes = std::min(AvailableBytes, TotalBytes);
    return "Available memory: " + InsertThousandSeparators(std::to_string(AvailableBytes >> 10)) + " (" +
           std::to_string(FreePercent(TotalBytes, AvailableBytes)) + "%)";
}

std::string TfrmAbout::MemoryLineMegabytes(uint64_t TotalBytes, uint64_t AvailableBytes)
{
    AvailableBytes = std::min(AvailableBytes, TotalBytes);
    return "Available memory: " + std::to_string(AvailableBytes >> 20) + " of " + std::to_string(TotalBytes >> 20) +
           " Mb free (" + std::to_string(FreePercent(TotalBytes, AvailableBytes)) + "%)";
}

std::string TfrmAbout::SizeText(uint64_t Bytes, bool Grouped)
{
    const std::string digits = std::to_string(Bytes);
    return Grouped ? InsertThousandSeparators(digits) : digits;
}

void TfrmAbout::FillModuleList()
{
    std::vector<TModule> modules;
    ::dl_iterate_phdr(CollectModule, &modules);

    lstModules->setUpdatesEnabled(false);
    lstModules->clear();
    for (const TModule& m : modules) {
        // A fresh record per module: one without version information must not
        // show the version of the one before it.
        TFileVersionInfo info;
        ReadVersionInfo(info, m.Path);
        auto* item = new QTreeWidgetItem(lstModules);
        item->setText(colModule, QString::fromStdString(FileNamePart(m.Path)));
        item->setText(colVersion, QString::fromUtf8(info.FileVersion));
        item->setText(colSize, QString::fromStdString(SizeText(m.Size, variant_.GroupedSizes)));
        item->setText(colPath, QString::fromStdString(m.Path));
    }
    lstModules->setUpdatesEnabled(true);
}

int TfrmAbout::CompareModuleItems(const QTreeWidgetItem* Item1, const QTreeWidgetItem* Item2, int Column) const
{
    if (!sortAscending_)
        std::swap(Item1, Item2);
    const QString a = Item1->text(Column).left(255);
    const QString b = Item2->text(Column).left(255);
    if (variant_.LocaleSort)
        return QString::localeAwareCompare(a, b);
    // Byte by byte, as the C library's strcmp: "B" before "a", "Z" before "_".
    return a.toUtf8().compare(b.toUtf8());
}

void TfrmAbout::lstModulesColumnClick(int Column)
{
    sortAscending_ = !sortAscending_;
    std::vector<QTreeWidgetItem*> rows;
    while (lstModules->topLevelItemCount() > 0)
        rows.push_back(lstModules->takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareModuleItems(a, b, Column) < 0;
    });
    for (QTreeWidgetItem* row : rows)
        lstModules->addTopLevelItem(row);
}

std::string TfrmAbout::WebSiteAddress()
{
    TDataStore store;
    return store.ReadString("frmAbout", "WebSite", kDefaultWebSite);
}

void TfrmAbout::btnUrlClick()
{
    OpenWebSite();
}

void TfrmAbout::OpenWebSite()
{
    const std::string url = WebSiteAddress();
    if (UrlOpener())
        UrlOpener()(url);
    else
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

TfrmAbout::TUrlOpener TfrmAbout::SetUrlOpener(TUrlOpener Opener)
{
    TUrlOpener previous = std::move(UrlOpener());
    UrlOpener() = std::move(Opener);
    return previous;
}
