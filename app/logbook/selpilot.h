// TfrmSelectPilot: the pilot choice that the entries window and the report
// run first: one drop-down list of the pilots, each item carrying the
// pilot's ID.
#pragma once
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TLbDataSet;

class TfrmSelectPilot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectPilot(QWidget* parent = nullptr);

    static constexpr int HelpContext = 6600;

    QLabel* lblPilots;
    QComboBox* cmbPilots;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // One item per row of the open query, in its order: pilot_name, with the
    // row's ID as the item's data.
    void FillPilots(TLbDataSet& PilotsQuery);
    // The ID of item Index (-1 when there is no such item).
    int32_t PilotIdAt(int Index) const;
    // Closing with OK: refused, with an error box, while the list is empty
    // or nothing is selected. Any other close is allowed.
    bool FormCloseQuery(int Result);

    // F1 asks for HelpContext when set.
    std::function<void(int Context)> OnHelp;

    void done(int Result) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};
