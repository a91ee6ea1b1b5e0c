/*
 * Runs the simulator-choice dialog. Construction restores the typed folder from settings, detects
 * simulators through the registry of a Wine prefix, and lets SelectChoices decide which radio
 * buttons are enabled and checked and whether the manual folder is used. On OK, done consults
 * FormCloseQuery, which refuses a typed folder that does not exist; GetSimulatorFolder then hands
 * the widgets' state back to ChooseSimulatorFolder. The typed text is saved when the dialog is
 * destroyed, whatever the result. SelectSimulatorFolder wraps all of this and turns any exception
 * into Rejected.
 */
#include "dbwiz/selectsim.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "dbbuilder/winereg.h"
#include "dbwiz/wizutils.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"

namespace {

const char kSelectSimSection[] = "frmSelectSimulator";

bool FolderExists(const std::string& path)
{
    std::error_code ec;
    // An empty path is false without touching the file system; the error_code overload makes an
    // unreadable path false instead of throwing.
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

TfrmSelectSimulator::TfrmSelectSimulator(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmSelectSimulator");
    setWindowTitle("Select Simulator");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(381, 184);

    grpFs = new QGroupBox("&Automatically from", this);
    grpFs->setObjectName("grpFs");
    radioFsx = new QRadioButton("FS&X", grpFs);
    radioFsx->setObjectName("radioFsx");
    radioFs2004 = new QRadioButton("FS &2004", grpFs);
    radioFs2004->setObjectName("radioFs2004");
    // Default choice; FormCreate may check the other button instead.
    radioFs2004->setChecked(true);
    auto* radios = new QHBoxLayout(grpFs);
    radios->addWidget(radioFsx);
    radios->addWidget(radioFs2004);

    lblManualDir = new QLabel("&Manually enter FS path", this);
    edtManualDir = new QLineEdit(this);
    edtManualDir->setObjectName("edtManualDir");
    edtManualDir->setToolTip("Manually enter path to your fs9.exe/fsx.exe");
    // The label's "&M" mnemonic moves focus to the edit.
    lblManualDir->setBuddy(edtManualDir);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName("btnBrowse");
    btnBrowse->setText("...");
    btnBrowse->setToolTip("Browse for folders");

    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnOk->setToolTip("Accept changes and proceed");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setToolTip("Cancel (exit application)");

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtManualDir);
    folderRow->addWidget(btnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpFs);
    layout->addWidget(lblManualDir);
    layout->addLayout(folderRow);
    layout->addStretch();
    layout->addLayout(buttons);

    // OK passes through the done override, which can keep the dialog open.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QToolButton::clicked, this, &TfrmSelectSimulator::btnBrowseClick);
    FormCreate();
}

TfrmSelectSimulator::~TfrmSelectSimulator()
{
    // Saves the typed folder on every close, OK or Cancel.
    FormDestroy();
}

int32_t TfrmSelectSimulator::DetectSimulators()
{
    // The saved WinePrefix key is passed to FindWinePrefix together with what it finds itself.
    const std::string prefix =
        FindWinePrefix(GetPrivateProfileString(kSelectSimSection, kWinePrefixKey, "", GetIniFileName()));
    // Kept whole for GetSimulatorFolder; the public fields below are copies.
    detected_ = ::DetectSimulators(TWinePrefixRegistry(prefix));
    FsxFolder = detected_.FsxFolder;
    Fs2004Folder = detected_.Fs2004Folder;
    DetectedFlags = detected_.Flags;
    return detected_.Count;
}

void TfrmSelectSimulator::FormCreate()
{
    // Restored before detection, so the text is there even when the manual folder ends up
    // disabled.
    edtManualDir->setText(
        QString::fromStdString(GetPrivateProfileString(kSelectSimSection, "edtManualDir", "", GetIniFileName())));
    DetectedCount = DetectSimulators();
    // The detected folders are also checked on disk, so a registry entry whose folder is gone need
    // not enable its button.
    const TSelectChoices c = SelectChoices(DetectedFlags, FolderExists(FsxFolder), FolderExists(Fs2004Folder));
    radioFsx->setEnabled(c.FsxEnabled);
    radioFs2004->setEnabled(c.Fs2004Enabled);
    // When neither is to be checked, the constructor's FS2004 default stays.
    if (c.FsxChecked)
        radioFsx->setChecked(true);
    else if (c.Fs2004Checked)
        radioFs2004->setChecked(true);
    EnableManualFolder(c.ManualEnabled);
    if (c.ManualEnabled) edtManualDir->setFocus();
}

void TfrmSelectSimulator::FormDestroy()
{
    WritePrivateProfileString(kSelectSimSection, "edtManualDir", edtManualDir->text().toStdString(), GetIniFileName());
}

void TfrmSelectSimulator::EnableManualFolder(bool Enable)
{
    edtManualDir->setEnabled(Enable);
    btnBrowse->setEnabled(Enable);
    QPalette p = edtManualDir->palette();
    // A disabled edit is painted in the Button colour.
    p.setColor(QPalette::Base, palette().color(Enable ? QPalette::Base : QPalette::Button));
    edtManualDir->setPalette(p);
}

std::string TfrmSelectSimulator::GetSimulatorFolder() const
{
    // Rebuilt from the widgets' current state, not from FormCreate's choices, so
    // ChooseSimulatorFolder sees what the user left checked.
    TSelectChoices state;
    state.FsxEnabled = radioFsx->isEnabled();
    state.FsxChecked = radioFsx->isChecked();
    state.Fs2004Enabled = radioFs2004->isEnabled();
    state.Fs2004Checked = radioFs2004->isChecked();
    state.ManualEnabled = edtManualDir->isEnabled();
    // Trimmed the same way FormCloseQuery trims, so the folder checked there is the one returned.
    return ChooseSimulatorFolder(detected_, state, edtManualDir->text().trimmed().toStdString());
}

bool TfrmSelectSimulator::FormCloseQuery()
{
    // Asked whenever the typed folder is the one taken: also when the
    // registry named folders that are gone.
    if (!edtManualDir->isEnabled()) return true;
    const std::string typed = edtManualDir->text().trimmed().toStdString();
    if (FolderExists(typed)) return true;
    PlatformMessageBox(this, "Directory " + typed + " doesn't exist.", "Error", MB_ICONERROR);
    edtManualDir->setFocus();
    return false;
}

void TfrmSelectSimulator::done(int Result)
{
    // A folder that is not there would open a builder with nothing to scan.
    if (Result == QDialog::Accepted && !FormCloseQuery()) return;
    QDialog::done(Result);
}

void TfrmSelectSimulator::btnBrowseClick()
{
    // Browsing starts at whatever is typed in the edit.
    QFileDialog dialog(this, "Browse for folders", edtManualDir->text());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtManualDir->setText(dialog.selectedFiles().front());
}

int SelectSimulatorFolder(std::string& Folder)
{
    // Folder is changed only on OK; otherwise it keeps the caller's value.
    int result = QDialog::Rejected;
    try {
        TfrmSelectSimulator dialog;
        result = RunModal(dialog);
        if (result == QDialog::Accepted) Folder = dialog.GetSimulatorFolder();
    } catch (...) {
        // Any exception, from construction to reading the folder, reports Rejected; Folder is
        // assigned only after GetSimulatorFolder returns.
        result = QDialog::Rejected;
    }
    return result;
}
