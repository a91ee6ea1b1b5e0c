// The simulator connection dialog.
#include "simlink/ui/simconnection.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/kvxutils.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

// The widgets are made before the layouts and connections, and SetSettings runs last, so every
// control holds a value from one TSimLinkSettings even if the caller never calls SetSettings.
TfrmSimConnection::TfrmSimConnection(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("frmSimConnection");
    setWindowTitle("Simulator connection");

    radioFsuipc = new QRadioButton("&FSUIPC", this);
    radioFsuipc->setObjectName("radioFsuipc");
    radioFsuipc->setToolTip("The FSUIPC WebSocket interface");
    radioSimConnect = new QRadioButton("&SimConnect", this);
    radioSimConnect->setObjectName("radioSimConnect");
    radioSimConnect->setToolTip("The simulator's SimConnect network server");
    edtHost = new QLineEdit(this);
    edtHost->setObjectName("edtHost");
    edtHost->setToolTip("Name or address of the machine the simulator runs on");
    edtPort = new QSpinBox(this);
    edtPort->setObjectName("edtPort");
    // The range fits a TCP port, so the uint16_t casts in TransportChanged and Settings never
    // truncate the value.
    edtPort->setRange(1, 65535);

    auto* transport = new QHBoxLayout;
    transport->addWidget(radioFsuipc);
    transport->addWidget(radioSimConnect);
    transport->addStretch();
    auto* form = new QFormLayout;
    form->addRow("Link:", transport);
    form->addRow("&Host:", edtHost);
    form->addRow("&Port:", edtPort);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttons");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSimConnection::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSimConnection::reject);
    // Only one radio's toggled signal is connected. Both buttons share a parent and so are
    // exclusive, and one switch toggles both, so connecting both would run TransportChanged twice
    // per switch.
    connect(radioSimConnect, &QRadioButton::toggled, this, [this] { TransportChanged(); });
    SetSettings(TSimLinkSettings{});
}

void TfrmSimConnection::SetSettings(const TSimLinkSettings& Settings)
{
    settings_ = Settings;
    // An empty SimConnect host selects FSUIPC. For example, SimConnectHost "" checks radioFsuipc
    // and shows FsuipcHost and FsuipcPort.
    simConnectShown_ = !Settings.SimConnectHost.empty();
    // Blocks the toggled signal while the radios are set, so TransportChanged does not run and
    // write the old field values over the settings just stored. Only radioSimConnect needs
    // blocking because only its signal is connected.
    const QSignalBlocker block(radioSimConnect);
    radioSimConnect->setChecked(simConnectShown_);
    radioFsuipc->setChecked(!simConnectShown_);
    edtHost->setText(QString::fromStdString(simConnectShown_ ? Settings.SimConnectHost : Settings.FsuipcHost));
    edtPort->setValue(simConnectShown_ ? Settings.SimConnectPort : Settings.FsuipcPort);
}

// Runs after the check state has changed, so simConnectShown_ still names the link whose values
// the fields hold. Example: SimConnect is shown with host "simpc" and the user picks FSUIPC;
// "simpc" goes into SimConnectHost and the fields then show FsuipcHost.
void TfrmSimConnection::TransportChanged()
{
    // Store what the fields hold for the link shown so far, then show the other's.
    const std::string host = TrimText(edtHost->text().toStdString());
    const auto port = static_cast<uint16_t>(edtPort->value());
    if (simConnectShown_) {
        settings_.SimConnectHost = host;
        settings_.SimConnectPort = port;
    } else {
        settings_.FsuipcHost = host;
        settings_.FsuipcPort = port;
    }
    // Updated only after the store above, because the store must use the link that was shown
    // before the switch.
    simConnectShown_ = radioSimConnect->isChecked();
    edtHost->setText(QString::fromStdString(simConnectShown_ ? settings_.SimConnectHost : settings_.FsuipcHost));
    edtPort->setValue(simConnectShown_ ? settings_.SimConnectPort : settings_.FsuipcPort);
}

TSimLinkSettings TfrmSimConnection::Settings() const
{
    // Starts from settings_, so the link that is not chosen keeps what TransportChanged stored for
    // it.
    TSimLinkSettings s = settings_;
    const std::string host = TrimText(edtHost->text().toStdString());
    const auto port = static_cast<uint16_t>(edtPort->value());
    if (radioSimConnect->isChecked()) {
        s.SimConnectHost = host;
        s.SimConnectPort = port;
    } else {
        s.FsuipcHost = host;
        s.FsuipcPort = port;
        // A named SimConnect host is what chooses that link.
        s.SimConnectHost.clear();
    }
    return s;
}

// The message box keeps the dialog open and puts the focus on the host field; only a trimmed,
// non-blank host reaches QDialog::accept.
void TfrmSimConnection::accept()
{
    // Without a host the chosen link could not be told apart from the other.
    if (TrimText(edtHost->text().toStdString()).empty()) {
        PlatformMessageBox(this, "Please enter the host the simulator runs on.", windowTitle().toStdString(),
                           MB_OK | MB_ICONERROR);
        edtHost->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditSimConnection(QWidget* Owner)
{
    // The constructor fills in default settings; SetSettings then replaces them with the stored
    // ones.
    TfrmSimConnection dialog(Owner);
    dialog.SetSettings(LoadSimLinkSettings());
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Settings are read only on OK, so Cancel leaves the stored settings untouched.
    SaveSimLinkSettings(dialog.Settings());
    return true;
}
