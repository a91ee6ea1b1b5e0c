// The dialog that inserts a GPS intersection or fix by coordinates.
#include "plan/ui/insgps.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "core/kvxutils.h"
#include "core/latpars.h"
#include "core/ui/LabeledCombobox.h"
#include "plan/plandlgs.h"
#include "plan/ui/dlgctrls.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

TfrmInsertGps::TfrmInsertGps(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInsertGps"));
    setWindowTitle(QStringLiteral("Insert GPS Fix"));
    setFixedSize(330, 250);

    edtLatitude = new TLabeledEdit(this);
    edtLatitude->setObjectName(QStringLiteral("edtLatitude"));
    edtLatitude->setGeometry(16, 30, 145, 22);
    edtLatitude->EditLabel()->SetCaption(QStringLiteral("&Latitude"));
    edtLatitude->setToolTip(QStringLiteral("Latitude (either decimal or dd:mm:ss)"));

    edtLongitude = new TLabeledEdit(this);
    edtLongitude->setObjectName(QStringLiteral("edtLongitude"));
    edtLongitude->setGeometry(170, 30, 145, 22);
    edtLongitude->EditLabel()->SetCaption(QStringLiteral("L&ongitude"));
    edtLongitude->setToolTip(QStringLiteral("Longitude (either decimal or dd:mm:ss)"));

    edtIcaoId = new TLabeledEdit(this);
    edtIcaoId->setObjectName(QStringLiteral("edtIcaoId"));
    edtIcaoId->setGeometry(16, 80, 145, 22);
    edtIcaoId->setMaxLength(7);
    edtIcaoId->EditLabel()->SetCaption(QStringLiteral("I&d"));
    edtIcaoId->setToolTip(QStringLiteral("ICAO ID for the new point  (5 chars. max if Int., 7 if Fix)"));

    grpKind = new TRadioGroup(this);
    grpKind->setObjectName(QStringLiteral("grpKind"));
    grpKind->setTitle(QStringLiteral("Kind"));
    grpKind->setGeometry(170, 62, 145, 76);
    grpKind->SetItems({QStringLiteral("&Intersection"), QStringLiteral("&Fix")});
    grpKind->SetItemIndex(0);
    connect(grpKind, &TRadioGroup::OnClick, this, &TfrmInsertGps::grpKindClick);

    cmbRegions = new TLabeledComboBox(this);
    cmbRegions->setObjectName(QStringLiteral("cmbRegions"));
    cmbRegions->setEditable(false);
    cmbRegions->setGeometry(16, 130, 145, 22);
    cmbRegions->EditLabel()->SetCaption(QStringLiteral("&Region"));

    chkUseRegion = new QCheckBox(QStringLiteral("&Use region"), this);
    chkUseRegion->setObjectName(QStringLiteral("chkUseRegion"));
    chkUseRegion->setGeometry(16, 162, 145, 22);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(146, 206, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(234, 206, 80, 26);
    // OK has no automatic result: its handler decides.
    connect(btnOk, &QPushButton::clicked, this, &TfrmInsertGps::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TfrmInsertGps::FormCreate()
{
    SetOkCancelButtons(btnOk, btnCancel);
    Latitude = 0;
    Longitude = 0;
}

void TfrmInsertGps::grpKindClick() { cmbRegions->setEnabled(grpKind->ItemIndex() == 0); }

void TfrmInsertGps::btnOkClick()
{
    const TGpsFixCheck check = CheckGpsFix(edtLatitude->text().toStdString(), edtLongitude->text().toStdString(),
                                           edtIcaoId->text().toStdString());
    switch (check.Field) {
    case TGpsFixField::None:
        Latitude = check.Latitude;
        Longitude = check.Longitude;
        done(QDialog::Accepted);
        return;
    case TGpsFixField::Latitude:
        edtLatitude->setFocus();
        break;
    case TGpsFixField::Longitude:
        edtLongitude->setFocus();
        break;
    case TGpsFixField::Ident:
        edtIcaoId->setFocus();
        break;
    }
    ShowMessageBox(check.Message, {}, MB_OK | MB_ICONERROR);
}

bool ExecuteInsertGps(QWidget* Owner, TCustomIniFile& Store, long double PresetLatitude, long double PresetLongitude,
                      bool DecimalMinutes, const std::vector<std::string>& Regions, TInsertGpsResult& Result)
{
    TfrmInsertGps form(Owner);
    const TFormatSettings fs = UserFormatSettings();
    std::string text;
    FormatLatitude(DecimalMinutes, text, PresetLatitude, fs);
    form.edtLatitude->setText(QString::fromStdString(text));
    FormatLongitude(DecimalMinutes, text, PresetLongitude, fs);
    form.edtLongitude->setText(QString::fromStdString(text));

    const TInsertGpsSettings settings = LoadInsertGps(Store);
    form.grpKind->SetItemIndex(settings.Kind);
    form.grpKindClick();
    form.chkUseRegion->setChecked(settings.UseRegion);

    QStringList regions;
    for (const std::string& r : Regions)
        regions << QString::fromStdString(r);
    regions.sort(Qt::CaseInsensitive);
    form.cmbRegions->addItems(regions);
    form.cmbRegions->setCurrentIndex(regions.isEmpty() ? -1 : 0);

    if (RunModal(form) != QDialog::Accepted)
        return false;

    TInsertGpsResult r;
    r.Kind = form.grpKind->ItemIndex() == gkFix ? gkFix : gkIntersection;
    r.Latitude = form.Latitude;
    r.Longitude = form.Longitude;
    // The OK handler has made sure Windows-1252 holds the ident.
    TypedIdentToCp1252(form.edtIcaoId->text().toStdString(), r.Kind == gkFix ? kMaxFixIdent : kMaxIntersectionIdent,
                       r.Ident);
    r.UseRegion = form.chkUseRegion->isChecked();
    r.Region = form.cmbRegions->currentText().toStdString();
    SaveInsertGps(Store, {r.Kind, r.UseRegion});
    Result = r;
    return true;
}
