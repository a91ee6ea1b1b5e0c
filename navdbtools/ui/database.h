// TfrmKvxDb: the database window. It lists the navaids of the loaded
// navigation database (those in the map view, or those matching a search
// text as a substring, a wildcard pattern or a regular expression), sorts
// them by ident, name or kind, shows the details of the selected one, centres
// the map on it and sends it to the flight plan. Everything it shows is
// borrowed from the main window through the setters; the only change it
// makes is a leg added to the plan.
//
// The list is virtual: the window keeps a list of navaid-index positions
// and a list model makes each visible row's text and icon on demand.
#pragma once
#include <QAbstractListModel>
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "navdbtools/navrows.h"

class QAction;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TCustomIniFile;
class TDataStore;
struct TCsvSetupOptions;
struct TDbExportContext;
class TFlightPlanObject;
class TGlobeLayer;
class TMagVar;
class TRadioGroup;

// What the window borrows of the main window.
class IKvxDbHost {
public:
    virtual ~IKvxDbHost() = default;
    // The main window's view command of the navaid kind is checked (true for
    // a kind without one).
    virtual bool NavaidKindShown(int Kind) = 0;
    // The object's bounds are visible in the map's current view.
    virtual bool ObjectInView(TGlobeObject& Object) = 0;
    // Centres the map on a point (globe units).
    virtual void CenterMapOn(int32_t Longitude, int32_t Latitude) = 0;
    // 1 degrees and decimal minutes, 0 degrees, minutes and seconds.
    virtual uint8_t CoordinateFormat() = 0;
    // The list of legs, whose change notifications are held while the
    // window appends a navaid to the plan (nullptr: none).
    virtual QObject* LegList() = 0;
    // The XML export's file: the main window's save dialog for XML files,
    // started in InitialFolder. False when cancelled (or without a dialog).
    virtual bool AskXmlExportFile(const std::string& InitialFolder, std::string& FileName)
    {
        (void)InitialFolder;
        (void)FileName;
        return false;
    }
};

// The rows of lstNavaids: text and kind icon of each row's navaid.
class TNavaidListModel : public QAbstractListModel {
    Q_OBJECT
public:
    TNavaidListModel(const TNavRowSource& Source, const TNavRowList& Rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The list changed wholly (rebuilt or sorted).
    void Reset();

private:
    const TNavRowSource& source_;
    const TNavRowList& rows_;
};

class TfrmKvxDb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvxDb(QWidget* parent = nullptr);
    ~TfrmKvxDb() override;

    // The window's help page (every control and the export menu share it),
    // shown through OnHelp when F1 is pressed.
    static constexpr int HelpContext = 6500;
    std::function<void(int Context)> OnHelp;

    // ---- controls (objectName = member name)
    QListView* lstNavaids;
    QPlainTextEdit* memDetails;
    QTreeWidget* treeRwy;
    TRadioGroup* grpSort;
    QPushButton* btnExport;
    QPushButton* btnSendToPlan;
    QPushButton* btnQuery;
    QPushButton* btnCancel;
    QStatusBar* StatusBar;
    QLabel* StatusPanels[2];  // 0 record counter, 1 the selected navaid
    QMenu* lstPop;
    QAction* popCenterOn;
    QMenu* lstPopSendToPlan;
    QAction* lstPopAddAsLast;
    QAction* lstPopInsertBefore;
    QMenu* popSendToPlan;
    QAction* popAddxAsLast;
    QAction* popInsertBefore;
    // The database exports, in menu order (dbexport_ui.cpp).
    QMenu* popExport;
    QAction* popExportAvioGrasf;
    QAction* popExportRadarContact;
    QAction* popExport767Pic;
    QAction* popExportSb;
    QAction* popExportNavDash;
    QAction* popExportCsv;
    QAction* popExportXml;

    // ---- collaborators, set by the main window in this order; all borrowed
    void SetMainForm(IKvxDbHost* Host) { FMainForm = Host; }
    // Text as typed (UTF-8); a substring or pattern is kept lower-cased, a
    // regular expression as typed. Mode: TSearchMode.
    void SetFilter(const std::string& Text, int32_t Mode);
    void SetFlightPlan(TFlightPlanObject* Plan) { FFlightPlan = Plan; }
    // Kind codes 0 to 23; the window reads 1, 2, 3, 4, 9 and 23.
    void SetNavLayer(TGlobeLayer* Layer, int Kind) { FSource.SetNavLayer(Layer, Kind); }
    void SetMagVar(const TMagVar* MagVar) { FMagVar = MagVar; }
    void SetDataStore(TDataStore* Store) { FDataStore = Store; }
    // Keeps the index and builds the list from it.
    void SetNavIndex(const TNavIndex* Index);

    // ---- state the tests and the exports read
    const std::string& SearchText() const { return FSearchText; }
    int32_t SearchMode() const { return FSearchMode; }
    const TNavRowList& Rows() const { return FRows; }
    const TNavRowSource& Source() const { return FSource; }
    TDataStore* DataStore() const { return FDataStore; }
    IKvxDbHost* MainForm() const { return FMainForm; }
    // The selected row (-1 with none), and its navaid.
    int SelectedRow() const;
    void SetSelectedRow(int Row);
    TGlobeObject* SelectedObject() const;
    // The ILS of a runway's ends on the window's ILS layer (kind 2): the
    // count found, First the end below 180 degrees, Second the other, -1
    // when none. Latitude, longitude and heading in degrees, length in feet.
    int MatchRunwayIls(int32_t& First, int32_t& Second, long double Latitude, long double Longitude,
                       long double LengthFt, long double Heading) const;
    // Options of the XML and CSV exports (1 VOR, 2 NDB, 4 intersections,
    // 8 fixes, 16 airports, 32 runways, 128 ILS, 256 map view only, 512
    // locale decimal separator, 1024 quoted texts, 2048 field-name row).
    uint32_t ExportFlags = 0;

    // ---- handlers
    void FormActivate();
    void lstNavaidsClick();
    void grpSortClick();
    void btnQueryClick();
    // What the query runs after the find dialog: the rows matching Text
    // (as typed) by Mode, in index order, row 0 selected, no details yet.
    void Query(const std::string& Text, int32_t Mode);
    void popCenterOnClick();
    void btnSendToPlanClick();
    void popAddxAsLastClick();
    void popInsertBeforeClick();
    void btnExportClick();
    void btnCancelClick();
    void popExportAvioGrasfClick();
    void popExportRadarContactClick();
    void popExport767PicClick();
    void popExportSbClick();
    void popExportNavDashClick();
    void popExportCsvClick();
    void popExportXmlClick();

protected:
    void changeEvent(QEvent* Event) override;

private:
    void CreateControls();
    void CreateMenus();
    void FormCreate();
    // Fills the row list from the index by the filter, in index order.
    void BuildList();
    // The plan takes the selected navaid at Index (LegCount() appends).
    void InsertSelected(int Index, bool HoldLegList);

    // ---- the exports (dbexport_ui.cpp)
    void ConnectExports();
    // The settings store lent by the main window, or one of the window's own.
    TCustomIniFile& ExportStore();
    // The setup dialog for an export (csb* flags); false when cancelled.
    bool RunExportSetup(const std::string& SetupName, unsigned Boxes, unsigned Disabled, unsigned Hidden,
                        TCsvSetupOptions& Options);
    // The folder picker started on the folder kept under Section/Key; the
    // chosen folder with its trailing "/".
    bool ChooseExportFolder(const std::string& Section, const std::string& Key, std::string& Folder);
    TDbExportContext ExportContext(bool MapViewOnly);
    // When an export shows the hourglass.
    enum THourglass { hgNone, hgWhileWriting, hgFromPicker };
    // An export into a folder: its setup (csb* flags), where its last
    // folder is kept and whether before or after the files are written,
    // and its writer. Csv sets ExportFlags from the choices.
    struct TFolderExport {
        std::string SetupName;
        unsigned Boxes;
        unsigned Disabled;
        const char* Section;
        const char* Key;
        bool StoreBefore;
        THourglass Hourglass;
        bool Csv;
        std::function<void(const TDbExportContext&, const std::string& Folder, const TCsvSetupOptions&)> Write;
    };
    void ExportToFolder(const TFolderExport& Export);
    std::unique_ptr<TDataStore> ownStore_;

    std::string FSearchText;
    int32_t FSearchMode = 0;
    TNavRowSource FSource;
    TNavRowList FRows;
    TNavaidListModel* FModel;
    TFlightPlanObject* FFlightPlan = nullptr;
    IKvxDbHost* FMainForm = nullptr;
    const TMagVar* FMagVar = nullptr;
    TDataStore* FDataStore = nullptr;
    // The row whose details are shown (-1: none), so a click on it does not
    // read them again; set while the program moves the selection; set once
    // the window was first activated.
    int shownRow_ = -1;
    bool selecting_ = false;
    bool activated_ = false;
};
