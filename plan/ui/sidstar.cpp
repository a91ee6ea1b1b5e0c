// The procedure conversion dialog.
#include "plan/ui/sidstar.h"

#include <QPushButton>

#include <algorithm>

#include "core/kvxutils.h"
#include "plan/plnobj.h"
#include "plan/procedures.h"
#include "plan/ui/dlgctrls.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"

namespace {
const char* const Section = "frmDpStar";
}  // namespace

TfrmDpStar::TfrmDpStar(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDpStar"));
    setWindowTitle(QStringLiteral("Convert to DP/Star/Approach"));
    setFixedSize(330, 230);

    cmbIcao = new TLabeledComboBox(this);
    cmbIcao->setObjectName(QStringLiteral("cmbIcao"));
    cmbIcao->EditLabel()->SetCaption(QStringLiteral("&For Airport"));
    cmbIcao->setEditable(false);
    cmbIcao->setGeometry(16, 28, 140, 22);

    edtName = new TLabeledEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->EditLabel()->SetCaption(QStringLiteral("&Name"));
    edtName->setToolTip(QStringLiteral("Enter DP-Star Name (ex: CIVET 5A)"));
    edtName->setGeometry(172, 28, 140, 22);

    grpType = new TRadioGroup(this);
    grpType->setObjectName(QStringLiteral("grpType"));
    grpType->setTitle(QStringLiteral("Type"));
    grpType->SetColumns(2);
    grpType->SetItems({QStringLiteral("&DP"), QStringLiteral("&Star"), QStringLiteral("&Approach")});
    grpType->SetItemIndex(0);
    grpType->setToolTip(QStringLiteral("Select procedure kind, DP or Star"));
    grpType->setGeometry(16, 64, 296, 100);

    MakeConvertButtons(this, btnConvert, btnCancel, 144, 184);
    connect(btnConvert, &QPushButton::clicked, this, [this] { btnConvertClick(); });
}

TfrmDpStar::~TfrmDpStar()
{
    if (!store_)
        return;
    // A store that refuses a value must not take the form's destruction down.
    try {
        store_->WriteInteger(Section, "grpType", grpType->ItemIndex());
        store_->WriteString(Section, "edtName", edtName->text().toStdString());
    } catch (const std::exception&) {
    }
}

void TfrmDpStar::SetDataStore(TCustomIniFile* Store)
{
    store_ = Store;
    if (!store_)
        return;
    grpType->SetItemIndex(std::clamp(static_cast<int>(store_->ReadInteger(Section, "grpType", 0)), 0, 2));
    edtName->setText(QString::fromStdString(store_->ReadString(Section, "edtName", "")));
}

void TfrmDpStar::btnConvertClick()
{
    const std::string icao = cmbIcao->currentText().trimmed().toStdString();
    if (icao.empty()) {
        ShowMessageBox("ICAO field may not be empty. You need to specify an Airport ICAO.", {}, MB_OK | MB_ICONERROR);
        cmbIcao->setFocus();
        return;
    }
    if (edtName->text().trimmed().isEmpty()) {
        ShowMessageBox("Name field may not be empty. You need to specify a DP-Star Name.", {}, MB_OK | MB_ICONERROR);
        edtName->setFocus();
        return;
    }
    if (!plan_)
        return;
    const int type = std::max(0, grpType->ItemIndex());
    const std::string name = edtName->text().toStdString();
    static const char* const questions[] = {"DP %s already exists. Overwrite it?", "Star %s already exists. Overwrite it?",
                                            "Approach %s already exists. Overwrite it?"};
    try {
        ConvertToProcedure(plan_->Legs(), icao, type, name, [&](const std::string&) {
            return AskQuestionFmt(questions[type], {name}, false) == IDYES;
        });
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), {}, MB_OK | MB_ICONERROR);
    }
}
