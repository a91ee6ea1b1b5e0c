// TfrmDbWizMain: the builder's main window. The scenery areas of the chosen
// simulator with a check box each, the kinds of navigation data to convert,
// and the scan into a database file the user names.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmDbWizMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDbWizMain(QWidget* parent = nullptr);
    ~TfrmDbWizMain() override;

    QToolButton* btnSelectAll;
    QToolButton* btnUnselectAll;
    QToolButton* btnInvert;
    QTreeWidget* lstAreas;  // columns "Layer", "Area Name"; item data: the area's "Local"
    QLabel* lblArea;
    QGroupBox* grpScanWhat;
    QCheckBox *chkVor, *chkNdb, *chkAirports, *chkTaxi, *chkCenters, *chkGps, *chkIls, *chkMarkers;
    QCheckBox* chkLog;
    QPushButton* btnScan;
    QPushButton* btnCancel;
    QPushButton* btnAbout;

    std::string SimulatorFolder;

    void SetSimulatorFolder(const std::string& Folder) { SimulatorFolder = Folder; }
    void LoadAreas();

    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnInvertClick();
    void btnAboutClick();
    void btnScanClick();
    // One scan into Output; false when nothing was scanned (no kind checked).
    bool StartScan(const std::string& Folder, const std::string& Output);

    // The scan flags of the checked kinds (the log flag not included).
    int32_t KindFlags() const;

private:
    void FormCreate();
    void FormDestroy();
    void lstAreasChange(QTreeWidgetItem* Item);
    QCheckBox* AddCheck(QWidget* Parent, const char* Name, const char* Caption, const char* Hint);
};
