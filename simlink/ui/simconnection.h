// The "Simulator connection" dialog: which link the Link command starts
// (FSUIPC's WebSocket interface or SimConnect's network server) and where
// that server listens. The planner reaches the simulator over the network,
// so it needs the host and port a link on the simulator's own machine never
// asked for. The choice is kept with the link's settings (section IpcForm):
// SimConnect is chosen by naming its host, FSUIPC by leaving it empty.
#pragma once
#include <QDialog>

#include "simlink/linksettings.h"

class QLineEdit;
class QRadioButton;
class QSpinBox;

class TfrmSimConnection : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSimConnection(QWidget* Parent = nullptr);

    QRadioButton* radioFsuipc;
    QRadioButton* radioSimConnect;
    QLineEdit* edtHost;
    QSpinBox* edtPort;

    // Fills the controls; the host and port shown are the chosen link's.
    void SetSettings(const TSimLinkSettings& Settings);
    // The settings with the controls' values for the chosen link.
    TSimLinkSettings Settings() const;

    void accept() override;

private:
    // Keeps what was typed for one link while the other is shown.
    void TransportChanged();

    TSimLinkSettings settings_;
    bool simConnectShown_ = false;
};

// Shows the dialog over Owner with the stored settings and stores them
// when it is closed with OK; true then.
bool EditSimConnection(QWidget* Owner);
