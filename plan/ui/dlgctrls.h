// What the plan's dialogs share: a group box of radio buttons addressed by
// index, a one-line edit with its caption label beside it, and the set-up of
// the OK and Cancel buttons and of the numeric boxes.
#pragma once
#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include "core/ui/LabeledCombobox.h"
#include "core/ui/LabeledEdit.h"

class QButtonGroup;
class QDialog;
class QGridLayout;
class QPushButton;
class TFloatEdit;

// A titled group of radio buttons, one per item, laid out in Columns columns
// (filled top to bottom). ItemIndex is -1 while none is checked.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    void SetItems(const QStringList& Items);
    int Columns() const { return columns_; }
    void SetColumns(int Columns);

    int ItemIndex() const;
    // An index outside the items checks none.
    void SetItemIndex(int Index);
    // The button of an item (nullptr outside the items), for tests and focus.
    QAbstractButton* Button(int Index) const;

signals:
    // The user checked a button (not sent for SetItemIndex).
    void OnClick();

private:
    void Rebuild();

    QStringList items_;
    int columns_ = 1;
    QButtonGroup* buttons_;
    QGridLayout* layout_;
};

// A one-line text edit whose caption label (EditLabel) sits beside it (the
// labelled edit of these dialogs; named apart from the calculator's own).

// OK and Cancel with their captions and hints ("Accept changes and return",
// "Discard changes and return"); OK becomes the default button.
void SetOkCancelButtons(QPushButton* Ok, QPushButton* Cancel);

// The two buttons of the conversion dialogs, side by side from (X, Y):
// "&Convert" ("Proceed with conversion", the default button) and "Cancel"
// ("Discard changes and return", rejects the dialog).
void MakeConvertButtons(QDialog* Form, QPushButton*& Convert, QPushButton*& Cancel, int X, int Y);

// A numeric box between 0 and Max: its label caption, hint, page size 10.
void SetUpFloatEdit(TFloatEdit* Edit, const QString& Caption, const QString& Hint, long double Max);

// The box's value rounded (halves to even) and brought into Lo..Hi.
int ReadIntEdit(TFloatEdit* Edit, int Lo, int Hi);
