// The radio group, the labelled edit and the button and box set-up of the
// plan's dialogs.
#include "plan/ui/dlgctrls.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "core/ui/floatedit.h"

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)), layout_(new QGridLayout(this))
{
    buttons_->setExclusive(true);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { emit OnClick(); });
}

void TRadioGroup::SetItems(const QStringList& Items)
{
    const int keep = ItemIndex();
    items_ = Items;
    Rebuild();
    SetItemIndex(keep);
}

void TRadioGroup::SetColumns(int Columns)
{
    const int keep = ItemIndex();
    columns_ = Columns < 1 ? 1 : Columns;
    Rebuild();
    SetItemIndex(keep);
}

void TRadioGroup::Rebuild()
{
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    const int count = static_cast<int>(items_.size());
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(items_[i], this);
        buttons_->addButton(b, i);
        layout_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
}

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int Index)
{
    if (QAbstractButton* b = Button(Index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group never lets the last checked button go by itself.
    if (QAbstractButton* checked = buttons_->checkedButton()) {
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

QAbstractButton* TRadioGroup::Button(int Index) const { return buttons_->button(Index); }

void SetOkCancelButtons(QPushButton* Ok, QPushButton* Cancel)
{
    Ok->setText(QStringLiteral("OK"));
    Ok->setToolTip(QStringLiteral("Accept changes and return"));
    Ok->setDefault(true);
    Ok->setAutoDefault(true);
    Cancel->setText(QStringLiteral("Cancel"));
    Cancel->setToolTip(QStringLiteral("Discard changes and return"));
    Cancel->setAutoDefault(false);
}

void MakeConvertButtons(QDialog* Form, QPushButton*& Convert, QPushButton*& Cancel, int X, int Y)
{
    Convert = new QPushButton(QStringLiteral("&Convert"), Form);
    Convert->setObjectName(QStringLiteral("btnConvert"));
    Convert->setToolTip(QStringLiteral("Proceed with conversion"));
    Convert->setDefault(true);
    Convert->setGeometry(X, Y, 80, 26);
    Cancel = new QPushButton(QStringLiteral("Cancel"), Form);
    Cancel->setObjectName(QStringLiteral("btnCancel"));
    Cancel->setToolTip(QStringLiteral("Discard changes and return"));
    Cancel->setGeometry(X + 88, Y, 80, 26);
    QObject::connect(Cancel, &QPushButton::clicked, Form, &QDialog::reject);
}

void SetUpFloatEdit(TFloatEdit* Edit, const QString& Caption, const QString& Hint, long double Max)
{
    Edit->EditLabel()->SetCaption(Caption);
    Edit->setToolTip(Hint);
    Edit->SetMinValue(0);
    Edit->SetMaxValue(Max);
    Edit->SetPageSize(10);
}

int ReadIntEdit(TFloatEdit* Edit, int Lo, int Hi)
{
    const int64_t v = Edit->AsInteger();
    return static_cast<int>(v < Lo ? Lo : v > Hi ? Hi : v);
}
