// The transition conversion dialog.
#include "plan/ui/cvttrans.h"

#include <QPushButton>

#include <algorithm>
#include <string>

#include "core/kvxutils.h"
#include "core/ui/editlistbox.h"
#include "plan/plnobj.h"
#include "plan/procedures.h"
#include "plan/ui/dlgctrls.h"
#include "platform/msgbox.h"

TfrmConvertTransition::TfrmConvertTransition(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConvertTransition"));
    setWindowTitle(QStringLiteral("Convert to Transition"));
    setFixedSize(420, 330);

    lstAirports = new TLabeledListBox(this);
    lstAirports->setObjectName(QStringLiteral("lstAirports"));
    lstAirports->EditLabel()->SetCaption(QStringLiteral("S&elect airport"));
    lstAirports->setToolTip(QStringLiteral("Select airport you wish to convert transition for"));
    lstAirports->setGeometry(16, 28, 120, 240);

    grpTransKind = new TRadioGroup(this);
    grpTransKind->setObjectName(QStringLiteral("grpTransKind"));
    grpTransKind->setTitle(QStringLiteral("Transition Kind"));
    grpTransKind->SetColumns(3);
    grpTransKind->SetItems({QStringLiteral("&DP"), QStringLiteral("&Star"), QStringLiteral("&Approach")});
    grpTransKind->SetItemIndex(0);
    grpTransKind->setToolTip(QStringLiteral("Select the kind of procedure for selected airport"));
    grpTransKind->setGeometry(148, 20, 256, 56);

    lstProcedure = new TLabeledListBox(this);
    lstProcedure->setObjectName(QStringLiteral("lstProcedure"));
    lstProcedure->EditLabel()->SetCaption(QStringLiteral("Select &procedure"));
    lstProcedure->setToolTip(QStringLiteral("Select the procedure you want to add transition to"));
    lstProcedure->setGeometry(148, 100, 256, 118);

    edtTransName = new TLabeledEdit(this);
    edtTransName->setObjectName(QStringLiteral("edtTransName"));
    edtTransName->EditLabel()->SetCaption(QStringLiteral("&Transition name"));
    edtTransName->setToolTip(QStringLiteral("Enter a name for new transition"));
    edtTransName->setGeometry(148, 246, 256, 22);

    MakeConvertButtons(this, btnConvert, btnCancel, 236, 288);

    connect(lstAirports, &QListWidget::itemClicked, this, [this] { lstAirportsClick(); });
    connect(lstAirports, &QListWidget::currentRowChanged, this, [this] { lstAirportsClick(); });
    connect(grpTransKind, &TRadioGroup::OnClick, this, [this] { grpTransKindClick(); });
    connect(btnConvert, &QPushButton::clicked, this, [this] { btnConvertClick(); });
}

std::string TfrmConvertTransition::SelectedAirport() const
{
    const QListWidgetItem* item = lstAirports->currentItem();
    return item ? item->text().toStdString() : std::string();
}

void TfrmConvertTransition::lstAirportsClick() { grpTransKindClick(); }

void TfrmConvertTransition::grpTransKindClick()
{
    lstProcedure->clear();
    const std::string airport = SelectedAirport();
    if (airport.empty())
        return;
    try {
        for (const std::string& name : ProcedureNames(airport, std::max(0, grpTransKind->ItemIndex())))
            lstProcedure->addItem(QString::fromStdString(name));
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
    }
}

void TfrmConvertTransition::btnConvertClick()
{
    static const char* const kinds[] = {"DP", "STAR", "Approaches"};
    const int kind = std::clamp(grpTransKind->ItemIndex(), 0, 2);
    if (lstProcedure->count() == 0) {
        ShowErrorBoxFmt("No %s available for selected airport", {kinds[kind]});
        return;
    }
    if (edtTransName->text().trimmed().isEmpty()) {
        edtTransName->setFocus();
        ShowErrorBoxFmt("%s field may not be empty", {edtTransName->EditLabel()->Caption().remove('&').toStdString()});
        return;
    }
    // Procedures are listed but none is chosen: say which list wants a choice.
    const QListWidgetItem* procedure = lstProcedure->currentItem();
    if (!procedure || !procedure->isSelected()) {
        lstProcedure->setFocus();
        ShowMessageBox(lstProcedure->toolTip().toStdString(), {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!plan_)
        return;
    try {
        ConvertToTransition(plan_->Legs(), SelectedAirport(), kind, procedure->text().toStdString(),
                            edtTransName->text().toStdString(), [](const std::string& stored) {
                                return AskQuestionFmt("%s already exists. Overwrite it?", {stored}, false) == IDYES;
                            });
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
    }
}
