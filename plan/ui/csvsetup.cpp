// The export options dialog of the navigation-database window.
#include "plan/ui/csvsetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include "core/kvxutils.h"
#include "plan/ui/dlgctrls.h"
#include "platform/dialogs.h"

TfrmCsvSetup::TfrmCsvSetup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCsvSetup"));
    setFixedSize(420, 380);

    grpExportWhat = new QGroupBox(QStringLiteral("Export what"), this);
    grpExportWhat->setObjectName(QStringLiteral("grpExportWhat"));
    grpExportWhat->setGeometry(12, 8, 396, 104);
    struct Box { QCheckBox*& box; const char* name; const char* caption; int x; int y; };
    const Box boxes[] = {
        {chkExportVor, "chkExportVor", "&VOR", 12, 22},
        {chkExportNdb, "chkExportNdb", "&NDB", 12, 46},
        {chkExportWaypoints, "chkExportWaypoints", "&Waypoints", 12, 70},
        {chkExportFixes, "chkExportFixes", "&Fixes", 140, 22},
        {chkExportAirports, "chkExportAirports", "&Airports", 140, 46},
        {chkExportRunways, "chkExportRunways", "&Runways", 140, 70},
        {chkExportIls, "chkExportIls", "I&LS", 268, 22},
    };
    for (const Box& b : boxes) {
        b.box = new QCheckBox(QString::fromUtf8(b.caption), grpExportWhat);
        b.box->setObjectName(QString::fromUtf8(b.name));
        b.box->setGeometry(b.x, b.y, 120, 22);
    }

    grpExportItems = new TRadioGroup(this);
    grpExportItems->setObjectName(QStringLiteral("grpExportItems"));
    grpExportItems->setTitle(QStringLiteral("Export Items"));
    grpExportItems->setGeometry(12, 120, 396, 56);
    grpExportItems->SetColumns(2);
    grpExportItems->SetItems({QStringLiteral("All items in &database"), QStringLiteral("Li&mited to current map view")});
    grpExportItems->SetItemIndex(0);

    grpInternational = new QGroupBox(QStringLiteral("Internationalization"), this);
    grpInternational->setObjectName(QStringLiteral("grpInternational"));
    grpInternational->setGeometry(12, 184, 396, 52);
    chkInternational = new QCheckBox(QStringLiteral("F&ormat numbers based on computer country settings"),
                                     grpInternational);
    chkInternational->setObjectName(QStringLiteral("chkInternational"));
    chkInternational->setGeometry(12, 22, 372, 22);

    grpCsvSetup = new QGroupBox(QStringLiteral("CSV Setup"), this);
    grpCsvSetup->setObjectName(QStringLiteral("grpCsvSetup"));
    grpCsvSetup->setGeometry(12, 244, 396, 84);
    edtFieldSeparator = new TLabeledEdit(grpCsvSetup);
    edtFieldSeparator->setObjectName(QStringLiteral("edtFieldSeparator"));
    edtFieldSeparator->setGeometry(12, 40, 40, 22);
    edtFieldSeparator->setMaxLength(1);
    edtFieldSeparator->setText(QStringLiteral(";"));
    edtFieldSeparator->EditLabel()->SetCaption(QStringLiteral("Fi&eld separator"));
    chkFieldNames = new QCheckBox(QStringLiteral("F&ield names on first row"), grpCsvSetup);
    chkFieldNames->setObjectName(QStringLiteral("chkFieldNames"));
    chkFieldNames->setGeometry(140, 22, 244, 22);
    chkQuoteStrings = new QCheckBox(QStringLiteral("&String fields are double-quoted"), grpCsvSetup);
    chkQuoteStrings->setObjectName(QStringLiteral("chkQuoteStrings"));
    chkQuoteStrings->setGeometry(140, 48, 244, 22);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(240, 340, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(328, 340, 80, 26);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TfrmCsvSetup::FormCreate() { SetOkCancelButtons(btnOk, btnCancel); }

void TfrmCsvSetup::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && OnHelp) {
        OnHelp(HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}

QCheckBox* TfrmCsvSetup::KindBox(unsigned Box) const
{
    switch (Box) {
    case csbVor: return chkExportVor;
    case csbNdb: return chkExportNdb;
    case csbWaypoints: return chkExportWaypoints;
    case csbFixes: return chkExportFixes;
    case csbAirports: return chkExportAirports;
    case csbRunways: return chkExportRunways;
    case csbIls: return chkExportIls;
    default: return nullptr;
    }
}

void TfrmCsvSetup::HideCsvGroups()
{
    grpInternational->hide();
    grpCsvSetup->hide();
    const QRect items = grpExportItems->geometry();
    const int buttonsTop = items.y() + items.height() + 8;
    btnOk->move(btnOk->x(), buttonsTop);
    btnCancel->move(btnCancel->x(), buttonsTop);
    setFixedHeight(items.y() + items.height() + btnOk->height() + 40);
}

void TfrmCsvSetup::SetOptions(const TCsvSetupOptions& Options)
{
    chkExportVor->setChecked(Options.ExportVor);
    chkExportNdb->setChecked(Options.ExportNdb);
    chkExportWaypoints->setChecked(Options.ExportWaypoints);
    chkExportFixes->setChecked(Options.ExportFixes);
    chkExportAirports->setChecked(Options.ExportAirports);
    chkExportRunways->setChecked(Options.ExportRunways);
    chkExportIls->setChecked(Options.ExportIls);
    grpExportItems->SetItemIndex(Options.ExportItems);
    chkInternational->setChecked(Options.International);
    edtFieldSeparator->setText(QString::fromStdString(Options.FieldSeparator));
    chkFieldNames->setChecked(Options.FieldNames);
    chkQuoteStrings->setChecked(Options.QuoteStrings);
}

TCsvSetupOptions TfrmCsvSetup::Options() const
{
    TCsvSetupOptions o;
    o.ExportVor = chkExportVor->isChecked();
    o.ExportNdb = chkExportNdb->isChecked();
    o.ExportWaypoints = chkExportWaypoints->isChecked();
    o.ExportFixes = chkExportFixes->isChecked();
    o.ExportAirports = chkExportAirports->isChecked();
    o.ExportRunways = chkExportRunways->isChecked();
    o.ExportIls = chkExportIls->isChecked();
    o.ExportItems = grpExportItems->ItemIndex() == 1 ? 1 : 0;
    o.International = chkInternational->isChecked();
    o.FieldSeparator = edtFieldSeparator->text().toStdString();
    o.FieldNames = chkFieldNames->isChecked();
    o.QuoteStrings = chkQuoteStrings->isChecked();
    return o;
}

bool ExecuteCsvSetup(QWidget* Owner, TCustomIniFile& Store, const TCsvSetupConfig& Config,
                     TCsvSetupOptions& Options, std::function<void(int Context)> ShowHelp)
{
    TfrmCsvSetup form(Owner);
    form.OnHelp = std::move(ShowHelp);
    form.setWindowTitle(QString::fromStdString(Config.SetupName));
    if (!(Config.Boxes & csbCsvOptions))
        form.HideCsvGroups();
    for (unsigned box = csbVor; box <= csbIls; box <<= 1) {
        QCheckBox* b = form.KindBox(box);
        b->setEnabled(!(Config.Disabled & box));
        b->setVisible(!(Config.Hidden & box));
    }
    TCsvSetupOptions options;  // the form's own state for boxes not read
    LoadCsvSetupOptions(Store, Config.SetupName, Config.Boxes, options);
    form.SetOptions(options);
    if (RunModal(form) != QDialog::Accepted)
        return false;
    TCsvSetupOptions chosen = form.Options();
    // Blanks around the separator are dropped; an empty separator would
    // run the fields together.
    chosen.FieldSeparator = TrimText(chosen.FieldSeparator);
    if (chosen.FieldSeparator.size() != 1)
        chosen.FieldSeparator = ";";
    SaveCsvSetupOptions(Store, Config.SetupName, Config.Boxes, chosen);
    Options = chosen;
    return true;
}
