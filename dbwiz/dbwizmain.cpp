/*
 * Builds the builder's main window: a checkable list of the simulator's scenery areas, check boxes
 * for the kinds of navigation data, and buttons that start a scan into a KVX4 file the user names.
 * Column widths and every check box's state are read from the settings file when the window is
 * built and written back when it is destroyed, keyed by each box's object name. The caller must
 * set SimulatorFolder and call LoadAreas to fill the list; each row carries its area's Local path,
 * which both the label under the list and StartScan read. StartScan turns the checked kinds into
 * flags, hands every row to a TScanThread and shows the progress window modally until it closes,
 * then stops and waits for the thread.
 */
#include "dbwiz/dbwizmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

#include "core/ui/about.h"
#include "dbbuilder/bglscanner.h"
#include "dbbuilder/sceneryareas.h"
#include "dbbuilder/scanthread.h"
#include "dbbuilder/simselect.h"
#include "dbwiz/progress.h"
#include "dbwiz/wizutils.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"

namespace {

// Section used both to read and to write this window's settings.
const char kWizardSection[] = "frmDbWizMain";
// Item data role, on column 0, that holds an area's Local path; LoadAreas writes it and
// lstAreasChange and StartScan read it.
constexpr int kLocalRole = Qt::UserRole;

}  // namespace

TfrmDbWizMain::TfrmDbWizMain(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmDbWizMain");
    resize(377, 439);

    auto* listLabel = new QLabel("Flight Simulator Area List", this);
    btnSelectAll = new QToolButton(this);
    btnSelectAll->setObjectName("btnSelectAll");
    btnSelectAll->setText("All");
    btnSelectAll->setToolTip("Select all areas for scanning");
    btnUnselectAll = new QToolButton(this);
    btnUnselectAll->setObjectName("btnUnselectAll");
    btnUnselectAll->setText("None");
    btnUnselectAll->setToolTip("Unselect anything. No areas will be scanned.");
    btnInvert = new QToolButton(this);
    btnInvert->setObjectName("btnInvert");
    btnInvert->setText("Invert");
    btnInvert->setToolTip("Invert current selection");

    lstAreas = new QTreeWidget(this);
    lstAreas->setObjectName("lstAreas");
    lstAreas->setHeaderLabels({"Layer", "Area Name"});
    lstAreas->setRootIsDecorated(false);
    lstAreas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstAreas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLabel->setBuddy(lstAreas);
    lblArea = new QLabel(this);
    lblArea->setObjectName("lblArea");
    lblArea->setAlignment(Qt::AlignCenter);

    grpScanWhat = new QGroupBox("Scan what", this);
    grpScanWhat->setObjectName("grpScanWhat");
    auto* kinds = new QGridLayout(grpScanWhat);
    // Each object name is also the box's settings key in FormCreate and FormDestroy, so renaming a
    // box drops its saved state.
    chkVor = AddCheck(grpScanWhat, "chkVor", "&VOR", "Scan and convert VOR");
    chkNdb = AddCheck(grpScanWhat, "chkNdb", "&NDB", "Scan and convert NDB");
    chkAirports = AddCheck(grpScanWhat, "chkAirports", "&Airports", "Scan and convert Airports");
    chkTaxi = AddCheck(grpScanWhat, "chkTaxi", "A&pron and Taxi", "Scan and convert Aprons and Taxiways");
    chkCenters = AddCheck(grpScanWhat, "chkCenters", "&Control Centers", "Scan and convert Control Centers");
    chkGps = AddCheck(grpScanWhat, "chkGps", "&Waypoint and Routes", "Scan and convert GPS and routes");
    chkIls = AddCheck(grpScanWhat, "chkIls", "&ILS", "Scan and convert ILS");
    chkMarkers = AddCheck(grpScanWhat, "chkMarkers", "Mar&kers", "Scan and convert IMO");
    QCheckBox* order[] = {chkVor, chkNdb, chkAirports, chkTaxi, chkCenters, chkGps, chkIls, chkMarkers};
    // Row i % 4, column i / 4 gives two columns of four: chkVor at (0,0), chkTaxi at (3,0),
    // chkCenters at (0,1), chkMarkers at (3,1).
    for (int i = 0; i < 8; ++i) kinds->addWidget(order[i], i % 4, i / 4);

    // A child of the form, so FormCreate and FormDestroy restore and save it with the others, but
    // KindFlags leaves it out.
    chkLog = AddCheck(this, "chkLog", "&Log", "Log scan operations to a text file (for debug)");
    btnScan = new QPushButton("&Scan", this);
    btnScan->setObjectName("btnScan");
    btnScan->setToolTip("Scan and create KVX database");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setShortcut(Qt::Key_Escape);
    btnAbout = new QPushButton("A&bout", this);
    btnAbout->setObjectName("btnAbout");
    btnAbout->setToolTip("About database builder");

    auto* top = new QHBoxLayout;
    top->addWidget(listLabel);
    top->addStretch();
    top->addWidget(btnSelectAll);
    top->addWidget(btnUnselectAll);
    top->addWidget(btnInvert);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkLog);
    buttons->addStretch();
    buttons->addWidget(btnScan);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnAbout);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lstAreas, 1);
    layout->addWidget(lblArea);
    layout->addWidget(grpScanWhat);
    layout->addLayout(buttons);

    connect(btnSelectAll, &QToolButton::clicked, this, &TfrmDbWizMain::btnSelectAllClick);
    connect(btnUnselectAll, &QToolButton::clicked, this, &TfrmDbWizMain::btnUnselectAllClick);
    connect(btnInvert, &QToolButton::clicked, this, &TfrmDbWizMain::btnInvertClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAbout, &QPushButton::clicked, this, &TfrmDbWizMain::btnAboutClick);
    connect(btnScan, &QPushButton::clicked, this, &TfrmDbWizMain::btnScanClick);
    // Checking or unchecking a row also fires itemChanged, so the label follows the last row whose
    // state changed, not only the current row.
    connect(lstAreas, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { lstAreasChange(item); });
    connect(lstAreas, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { lstAreasChange(item); });
    // Runs last: it needs the list and every check box to exist, since it finds the boxes with
    // findChildren.
    FormCreate();
}

TfrmDbWizMain::~TfrmDbWizMain()
{
    // Runs while the child widgets still exist; Qt deletes them only after this destructor's body.
    FormDestroy();
}

// Only creates and names the box; the caller places it in a layout.
QCheckBox* TfrmDbWizMain::AddCheck(QWidget* Parent, const char* Name, const char* Caption, const char* Hint)
{
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    box->setToolTip(Hint);
    return box;
}

void TfrmDbWizMain::FormCreate()
{
    const std::string ini = GetIniFileName();
    // Column 0 defaults to 50; column 1's default is taken from the list's width now, before any
    // layout has sized it.
    lstAreas->setColumnWidth(0, GetPrivateProfileInt(kWizardSection, "lstAreas", 50, ini));
    lstAreas->setColumnWidth(1, GetPrivateProfileInt(kWizardSection, "lstAreas.1", lstAreas->width() - 74, ini));
    // A box whose key is missing starts checked (default 1); any stored value other than 0 checks
    // it.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setChecked(GetPrivateProfileInt(kWizardSection, box->objectName().toStdString(), 1, ini) != 0);
    // The display name is set in main before this window is built.
    setWindowTitle(QApplication::applicationDisplayName());
}

void TfrmDbWizMain::FormDestroy()
{
    const std::string ini = GetIniFileName();
    // A settings file that cannot be written drops the rest of the settings.
    if (!WritePrivateProfileString(kWizardSection, "lstAreas", std::to_string(lstAreas->columnWidth(0)), ini)) return;
    if (!WritePrivateProfileString(kWizardSection, "lstAreas.1", std::to_string(lstAreas->columnWidth(1)), ini)) return;
    // Same keys as FormCreate reads: each box's object name, "1" or "0".
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (!WritePrivateProfileString(kWizardSection, box->objectName().toStdString(), box->isChecked() ? "1" : "0", ini))
            return;
}

void TfrmDbWizMain::LoadAreas()
{
    // Repainting is held off while the whole list is rebuilt.
    lstAreas->setUpdatesEnabled(false);
    lstAreas->clear();
    for (const TSceneryArea& a : LoadSceneryAreas(SimulatorFolder)) {
        auto* item = new QTreeWidgetItem({QString::fromStdString(a.Layer), QString::fromStdString(a.Title)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every area starts checked; area choices are not kept in the settings.
        item->setCheckState(0, Qt::Checked);
        // setCheckState and setData happen before the item joins the tree, so neither fires
        // itemChanged.
        item->setData(0, kLocalRole, QString::fromStdString(a.Local));
        lstAreas->addTopLevelItem(item);  // already newest first
    }
    lstAreas->setUpdatesEnabled(true);
}

void TfrmDbWizMain::lstAreasChange(QTreeWidgetItem* Item)
{
    // A null item (no current row, e.g. after the list is cleared) leaves the label as it was.
    if (Item) lblArea->setText(Item->data(0, kLocalRole).toString());
}

void TfrmDbWizMain::btnSelectAllClick()
{
    for (int i = 0; i < lstAreas->topLevelItemCount(); ++i) lstAreas->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TfrmDbWizMain::btnUnselectAllClick()
{
    for (int i = 0; i < lstAreas->topLevelItemCount(); ++i)
        lstAreas->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void TfrmDbWizMain::btnInvertClick()
{
    for (int i = 0; i < lstAreas->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstAreas->topLevelItem(i);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TfrmDbWizMain::btnAboutClick()
{
    TfrmAbout::Execute(this, {}, TAboutVariant::Builder());
}

void TfrmDbWizMain::btnScanClick()
{
    const std::string ini = GetIniFileName();
    // The dialog starts in the folder of the last chosen output; the key is missing until a first
    // file is chosen.
    QFileDialog dialog(this, QString(), QString::fromStdString(GetPrivateProfileString(kWizardSection, "SaveDialog", "", ini)),
                       "KVX4 database files (*.kvx4);;All files (*.*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".kvx4".
    dialog.setDefaultSuffix("kvx4");
    // A cancelled dialog, or one with no file, starts nothing.
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string output = dialog.selectedFiles().front().toStdString();
    // The folder is saved even when StartScan then refuses because no kind is checked.
    WritePrivateProfileString(kWizardSection, "SaveDialog", std::filesystem::path(output).parent_path().string(), ini);
    // Redraws the form where the file dialog covered it before the modal progress window opens.
    repaint();
    // StartScan's result is not used here.
    StartScan(AddBackslash(SimulatorFolder), output);
}

int32_t TfrmDbWizMain::KindFlags() const
{
    // Each checked box adds its own sf* bit; the order of the tests does not matter.
    int32_t flags = 0;
    if (chkVor->isChecked()) flags |= sfVor;
    if (chkNdb->isChecked()) flags |= sfNdb;
    if (chkGps->isChecked()) flags |= sfGps;
    if (chkAirports->isChecked()) flags |= sfAirports;
    if (chkTaxi->isChecked()) flags |= sfTaxi;
    if (chkCenters->isChecked()) flags |= sfCenters;
    if (chkMarkers->isChecked()) flags |= sfMarkers;
    if (chkIls->isChecked()) flags |= sfIls;
    return flags;
}

bool TfrmDbWizMain::StartScan(const std::string& Folder, const std::string& Output)
{
    int32_t flags = KindFlags();
    // Checked before anything else, so no progress window or thread is created when no kind is
    // chosen.
    if (flags == 0) {
        PlatformMessageBox(this, "You haven't selected any navaid to convert!", "?", MB_ICONWARNING);
        return false;
    }
    // Added after the empty test, so a lone Log check still counts as nothing selected.
    if (chkLog->isChecked()) flags |= sfLog;

    // The window lives on this stack frame; its callbacks are taken before the thread starts.
    TfrmProgress progress(this);
    auto thread = std::make_unique<TScanThread>(flags, Output, Folder, progress.Callbacks());
    // Every row is passed, checked or not, in list order; a row is scanned only if it is checked
    // and its folder could be resolved.
    for (int i = 0; i < lstAreas->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstAreas->topLevelItem(i);
        std::string area;
        const bool usable = AreaScanFolder(Folder, item->data(0, kLocalRole).toString().toStdString(), area);
        // An area outside the simulator folder names nothing to walk.
        thread->AddArea(usable ? area : std::string(), usable && item->checkState(0) == Qt::Checked);
    }
    // Set before Start so closing the progress window can stop this thread.
    progress.ScanThread = thread.get();
    thread->Start();
    // Returns when the progress window closes, by Close or by a confirmed Cancel.
    RunModal(progress);
    // Stop and Wait run on every path, also after the scan finished, so the thread has ended
    // before it and the progress window it posts to are destroyed.
    thread->Stop();
    thread->Wait();
    // True even when the user aborted the scan.
    return true;
}
