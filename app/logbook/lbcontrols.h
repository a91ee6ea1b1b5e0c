// The controls of the logbook windows that show and edit the current row of
// a dataset: edits, a memo, check boxes and read-only texts, each bound to
// one field through a data source; the navigator bar that moves through the
// rows, inserts, deletes, edits, posts and cancels; and a read-only table
// model for grids.
//
// Typing into a bound control puts the dataset into edit mode and writes the
// value into the row being edited; nothing reaches the database before the
// row is posted. A number or a date that does not read stays in the control
// and refuses the post with a message, so a half-typed value never replaces
// a stored one.
#pragma once
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "app/logbook/lbdatamod.h"

class QToolButton;

// What a bound control shares: its data source and field, and the link to
// the dataset's signals.
class TLbDataControl {
public:
    virtual ~TLbDataControl() = default;

    // Binds the control (Self is the control's own QObject) to Field of the
    // source's dataset and shows the current value.
    void Bind(QObject* Self, TLbDataSource* Source, std::string Field);
    TLbDataSource* DataSource() const { return source_; }
    const std::string& DataField() const { return field_; }

    // Hands over a typed value the row does not hold yet; raises
    // ELogbookError for text that does not read as the field's kind.
    virtual void UpdateRecord() {}

protected:
    // The dataset while the source is enabled and the dataset open, else nullptr.
    TLbDataSet* Live() const;
    // Whether the user may change the value now.
    bool CanModify() const;
    // Puts the dataset into edit mode when it is browsing and sets the value.
    // False when the value could not be written (the error was shown).
    bool Write(const QVariant& Value);
    // The field's current value (null when not live).
    QVariant FieldValue() const;
    TLbFieldKind FieldKind() const;
    int FieldSize() const;
    // Refreshes the control from the dataset.
    virtual void ShowField() = 0;

    bool writing_ = false;

private:
    TLbDataSource* source_ = nullptr;
    std::string field_;
};

// A one-line edit of a text, number, integer or date-and-time field. Dates
// read and show as "YYYY-MM-DD HH:MM" (seconds and the time may be given or
// left out); numbers with a point as the decimal separator.
class TLbDBEdit : public QLineEdit, public TLbDataControl {
    Q_OBJECT
public:
    explicit TLbDBEdit(QWidget* parent = nullptr);
    void UpdateRecord() override;
    // The text as the control shows a value of Kind.
    static QString DisplayText(const QVariant& Value, TLbFieldKind Kind);

protected:
    void ShowField() override;

private:
    void TextEdited(const QString& Text);
    // The text the user typed that does not read as the field's kind ("" when none).
    QString pending_;
};

// A multi-line edit of a memo field.
class TLbDBMemo : public QPlainTextEdit, public TLbDataControl {
    Q_OBJECT
public:
    explicit TLbDBMemo(QWidget* parent = nullptr);

protected:
    void ShowField() override;
};

// A check box of a yes/no field: checked stores true.
class TLbDBCheckBox : public QCheckBox, public TLbDataControl {
    Q_OBJECT
public:
    explicit TLbDBCheckBox(QWidget* parent = nullptr);

protected:
    void ShowField() override;
};

// A read-only display of a field.
class TLbDBText : public QLabel, public TLbDataControl {
    Q_OBJECT
public:
    explicit TLbDBText(QWidget* parent = nullptr);

protected:
    void ShowField() override;
};

enum class TLbNavigateBtn { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

// The navigator bar: one button per TLbNavigateBtn (objectName "nb" and the
// button's name, e.g. "nbPost"). A button runs its action on the source's
// dataset, shows a failure in an error box, then emits Clicked.
class TLbNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TLbNavigator(QWidget* parent = nullptr);

    void SetDataSource(TLbDataSource* Source);
    TLbDataSource* DataSource() const { return source_; }
    QToolButton* Button(TLbNavigateBtn Which) const;
    // Runs the button's action as a click does.
    void BtnClick(TLbNavigateBtn Which);
    // Delete asks "Delete record?" first (off when the dataset's
    // BeforeDelete asks itself).
    bool ConfirmDelete = true;

signals:
    void Clicked(TLbNavigateBtn Which);

protected:
    void changeEvent(QEvent* Event) override;

private:
    void UpdateButtons();

    TLbDataSource* source_ = nullptr;
    std::map<TLbNavigateBtn, QToolButton*> buttons_;
    std::vector<QMetaObject::Connection> links_;
};

// The rows of a dataset for a read-only grid: one column per (field, title).
class TLbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TColumn {
        std::string Field;
        QString Title;
    };
    TLbGridModel(TLbDataSource* Source, std::vector<TColumn> Columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    TLbDataSet* Live() const;

    TLbDataSource* source_;
    std::vector<TColumn> columns_;
};
