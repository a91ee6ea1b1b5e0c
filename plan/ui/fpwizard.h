// TfrmFpWizard: "Wizard". The user picks a departure and a destination from
// two lists of every loaded airport and presses "&Create": the plan is
// replaced by the two airports and the route the automatic routing finds
// between them. The lists are virtual (rows made on demand) and find an
// airport by the first letters typed.
#pragma once
#include <QAbstractListModel>
#include <QDialog>
#include <QElapsedTimer>
#include <QListView>

class IPlanNavaids;
class QLabel;
class QPushButton;
class TCustomIniFile;
class TFlightPlanObject;

// The rows of an airport list: "IDENT @ name" for airport i of the layer.
class TAirportListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TAirportListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void SetAirports(const IPlanNavaids* Airports);
    // The item count anew from the layer.
    void Refresh();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const IPlanNavaids* airports_ = nullptr;
    int count_ = 0;
};

// A list of airports that selects by type-ahead: the keys typed in quick
// succession form the text handed to FindAirportTypeAhead.
class TAirportListView : public QListView {
    Q_OBJECT
public:
    explicit TAirportListView(QWidget* parent = nullptr) : QListView(parent) {}
    void SetAirports(const IPlanNavaids* Airports) { airports_ = Airports; }
    void keyboardSearch(const QString& Search) override;
    // The airport row selected, or -1.
    int SelectedRow() const;

private:
    const IPlanNavaids* airports_ = nullptr;
    QString typed_;
    QElapsedTimer lastKey_;
};

class TfrmFpWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFpWizard(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    TAirportListView* lstStart;
    TAirportListView* lstDest;
    QPushButton* btnNext;
    QPushButton* btnAutoRoute;
    QPushButton* btnCancel;

    // Nothing is owned; the caller keeps all three alive while the wizard is open.
    void SetDataStore(TCustomIniFile* Store) { store_ = Store; }
    void SetAirports(const IPlanNavaids* Airports);
    void SetFlightPlan(TFlightPlanObject* Plan) { plan_ = Plan; }

    // Both lists take the layer's airport count.
    void RefreshLists();
    // Row i's text: the ICAO ident, " @ " and the name (at most 63 characters).
    QString lstStartData(int Index) const;
    // The row of an airport matching the typed text, or -1.
    int lstStartDataFind(const QString& Text) const;
    // Row i's airport: its index in the airport layer.
    int lstStartDataObject(int Index) const { return Index; }

    void btnNextClick();
    void btnAutoRouteClick();

private:
    TAirportListModel* model_;
    const IPlanNavaids* airports_ = nullptr;
    TCustomIniFile* store_ = nullptr;
    TFlightPlanObject* plan_ = nullptr;
};
