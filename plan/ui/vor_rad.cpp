// The dialog that places a user fix on a VOR or NDB radial.
#include "plan/ui/vor_rad.h"

#include <QPushButton>
#include <algorithm>

#include "core/kvxutils.h"
#include "core/ui/floatedit.h"
#include "plan/plandlgs.h"
#include "plan/ui/dlgctrls.h"
#include "platform/dialogs.h"

TfrmInsertVorRadial::TfrmInsertVorRadial(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInsertVorRadial"));
    setWindowTitle(QStringLiteral("Insert VOR radial"));
    setFixedSize(330, 150);

    edtVorDistance = new TFloatEdit(this);
    edtVorDistance->setObjectName(QStringLiteral("edtVorDistance"));
    edtVorDistance->setGeometry(16, 30, 90, 22);
    edtVorDistance->SetValueType(vtFloat);
    edtVorDistance->SetDecimal(1);
    SetUpFloatEdit(edtVorDistance, QStringLiteral("&Distance (NM)"), QStringLiteral("Distance, in NM, from VOR center"),
                   kMaxVorDistance);

    edtRadial = new TFloatEdit(this);
    edtRadial->setObjectName(QStringLiteral("edtRadial"));
    edtRadial->setGeometry(120, 30, 90, 22);
    edtRadial->SetValueType(vtFloat);
    edtRadial->SetDecimal(1);
    SetUpFloatEdit(edtRadial, QString::fromUtf8("&Radial (\u00B0)"), QStringLiteral("VOR Radial, in degrees"), 0);

    edtIcaoId = new TLabeledEdit(this);
    edtIcaoId->setObjectName(QStringLiteral("edtIcaoId"));
    edtIcaoId->setGeometry(224, 30, 90, 22);
    edtIcaoId->setMaxLength(7);
    edtIcaoId->EditLabel()->SetCaption(QStringLiteral("&ID"));
    edtIcaoId->setToolTip(QStringLiteral("ICAO ID for the new point  (7 chars. max)"));

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(146, 106, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(234, 106, 80, 26);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TfrmInsertVorRadial::FormCreate()
{
    SetOkCancelButtons(btnOk, btnCancel);
    edtRadial->SetMaxValue(kMaxVorRadial);
}

void TfrmInsertVorRadial::FormCloseQuery(int Result, bool& CanClose)
{
    CanClose = true;
    if (Result != QDialog::Accepted)
        return;
    std::string ident;
    if (edtIcaoId->text().trimmed().isEmpty()) {
        CanClose = false;
        edtIcaoId->setFocus();
        ShowErrorBoxFmt("%s field may not be empty", {"Icao Id"});
    } else if (!TypedIdentToCp1252(edtIcaoId->text().toStdString(), kMaxFixIdent, ident)) {
        CanClose = false;
        edtIcaoId->setFocus();
        ShowErrorBoxFmt("%s field may hold only characters of the Windows-1252 code page", {"Icao Id"});
    }
}

void TfrmInsertVorRadial::done(int Result)
{
    bool canClose = true;
    FormCloseQuery(Result, canClose);
    if (canClose)
        QDialog::done(Result);
}

bool ExecuteInsertVorRadial(QWidget* Owner, TCustomIniFile& Store, TVorRadialResult& Result)
{
    TfrmInsertVorRadial form(Owner);
    const TVorRadialValues preset = LoadVorRadial(Store);
    form.edtVorDistance->SetValue(preset.Distance);
    form.edtRadial->SetValue(preset.Radial);
    if (RunModal(form) != QDialog::Accepted)
        return false;
    TVorRadialValues values;
    values.Distance = std::clamp(form.edtVorDistance->Value(), 0.0L, kMaxVorDistance);
    values.Radial = std::clamp(form.edtRadial->Value(), 0.0L, kMaxVorRadial);
    SaveVorRadial(Store, values);
    Result.Distance = values.Distance;
    Result.Radial = values.Radial;
    // FormCloseQuery has made sure Windows-1252 holds the ident.
    TypedIdentToCp1252(form.edtIcaoId->text().toStdString(), kMaxFixIdent, Result.Ident);
    return true;
}
