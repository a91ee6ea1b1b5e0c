// TfrmLbReport: one pilot's flights in a read-only list, by departure time,
// with the sums of the day, night and IFR hours. The total is day plus
// night; IFR hours are flown by day or by night and are not added again.
#pragma once
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTableView;
class TLbDataModule;
class TLbGridModel;

// Hours H as Pattern (with two %d: hours, then minutes) shows them: the
// whole hours truncated, the rest rounded to minutes, so 0.999 h reads
// "00h 60m".
std::string FormatLogHours(const char* Pattern, double Hours);

class TfrmLbReport : public QDialog {
    Q_OBJECT
public:
    TfrmLbReport(TLbDataModule& Data, QWidget* parent = nullptr);
    ~TfrmLbReport() override;

    QTableView* grdReport;
    QLabel* lblDay;
    QLabel* lblNight;
    QLabel* lblTotal;
    QLabel* lblIFR;
    QPushButton* btnCancel;

    void SetPilotId(int32_t Id) { pilotId_ = Id; }
    int32_t PilotId() const { return pilotId_; }

    void FormCreate();
    // The four labels of the Total group from the sums of hours.
    void ShowTotals(double Day, double Night, double Ifr);

private:
    TLbGridModel* model_;
    int32_t pilotId_ = -1;
};
