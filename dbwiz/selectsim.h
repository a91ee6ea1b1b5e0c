// TfrmSelectSimulator: which simulator installation the builder scans. It
// offers the simulators found in the Wine prefix's registry, or takes a
// folder the user types; the typed folder is kept in kvxdbwiz.ini.
#pragma once
#include <QDialog>
#include <cstdint>
#include <string>

#include "dbbuilder/simselect.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfrmSelectSimulator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectSimulator(QWidget* parent = nullptr);
    ~TfrmSelectSimulator() override;

    QGroupBox* grpFs;
    QRadioButton* radioFsx;
    QRadioButton* radioFs2004;
    QLabel* lblManualDir;
    QLineEdit* edtManualDir;
    QToolButton* btnBrowse;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    std::string FsxFolder, Fs2004Folder;
    int32_t DetectedCount = 0;
    int32_t DetectedFlags = 0;

    int32_t DetectSimulators();
    // The folder to scan, with a trailing "/".
    std::string GetSimulatorFolder() const;
    void EnableManualFolder(bool Enable);

    void done(int Result) override;

private:
    void FormCreate();
    void FormDestroy();
    // False, after a message, when the typed folder is the one taken and
    // does not exist: the dialog stays open for another.
    bool FormCloseQuery();
    void btnBrowseClick();

    TDetectedSimulators detected_;
};

// Shows the dialog modally; with OK Folder is set. Returns the dialog's result.
int SelectSimulatorFolder(std::string& Folder);
