// The logbook's bound controls, navigator bar and grid model.
#include "app/logbook/lbcontrols.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>

#include "app/logbook/lberror.h"
#include "core/kvxutils.h"
#include "platform/msgbox.h"

namespace {

// Date and time as the edits show them; what they read (with or without
// seconds, or a date alone at midnight).
const char* const ShownDateTime = "yyyy-MM-dd HH:mm";

// Tries the formats in order and returns the first that reads, or an invalid QDateTime when none
// does.
QDateTime ReadDateTime(const QString& Text)
{
    // The seconds format comes first, so a full time keeps its seconds. "H:mm" also accepts a
    // one-digit hour. A date alone reads as midnight of that day.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(Text, QString::fromLatin1(format));
        // The result is rebuilt as UTC from the same date and clock fields, so the stored value is
        // the time exactly as typed, with no local-to-UTC shift.
        if (t.isValid())
            return QDateTime(t.date(), t.time(), Qt::UTC);
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------
// TLbDataControl

void TLbDataControl::Bind(QObject* Self, TLbDataSource* Source, std::string Field)
{
    // Only the source pointer is kept. The dataset is fetched once here for the connections, and
    // the field index is looked up again at every signal, so a later SetFields on the dataset is
    // still followed.
    source_ = Source;
    field_ = std::move(Field);
    TLbDataSet* set = Source->DataSet();
    QObject::connect(Source, &TLbDataSource::EnabledChanged, Self, [this] { ShowField(); });
    QObject::connect(set, &TLbDataSet::RecordChanged, Self, [this] { ShowField(); });
    QObject::connect(set, &TLbDataSet::StateChanged, Self, [this] { ShowField(); });
    // A field change refreshes only the control bound to that field. Every control sees the
    // signal, and the rest ignore it.
    QObject::connect(set, &TLbDataSet::FieldChanged, Self, [this, set](int Field) {
        if (Field == set->FieldIndex(field_))
            ShowField();
    });
    // Shows the value at once instead of waiting for the dataset's next signal.
    ShowField();
}

// Gives null when there is no source, the source is disabled or the dataset is closed. The source
// is tested first, so an unbound control never touches a dataset.
TLbDataSet* TLbDataControl::Live() const
{
    if (!source_ || !source_->Enabled() || !source_->DataSet()->Active())
        return nullptr;
    return source_->DataSet();
}

// False for an unknown field, a field with an empty Column and an AutoInc field. In the entries
// dataset, pilot_names_ID (built with ReadOnly) and logs_ID (AutoInc) both stay read-only this
// way.
bool TLbDataControl::CanModify() const
{
    const TLbDataSet* set = Live();
    if (!set || set->ReadOnly())
        return false;
    const int index = set->FieldIndex(field_);
    return index >= 0 && !set->Fields()[static_cast<size_t>(index)].Column.empty() &&
           set->Fields()[static_cast<size_t>(index)].Kind != TLbFieldKind::AutoInc;
}

// writing_ is set while Edit and SetValue run, so the ShowField calls their signals trigger return
// early and leave the user's text alone.
bool TLbDataControl::Write(const QVariant& Value)
{
    TLbDataSet* set = Live();
    if (!set)
        return false;
    writing_ = true;
    try {
        if (!set->Editing())
            set->Edit();
        set->SetValue(field_, Value);
    } catch (const std::exception& e) {
        // The flag is cleared before ShowField so that the control really reloads the stored value
        // after the error has been shown.
        writing_ = false;
        ShowError(e);
        ShowField();
        return false;
    }
    writing_ = false;
    return true;
}

// Gives null when the control is not live or the dataset has no such field.
QVariant TLbDataControl::FieldValue() const
{
    const TLbDataSet* set = Live();
    if (!set || set->FieldIndex(field_) < 0)
        return {};
    return set->Value(field_);
}

// Unlike Live, this needs no open or enabled dataset, only a bound one. An unknown field counts as
// String.
TLbFieldKind TLbDataControl::FieldKind() const
{
    const TLbDataSet* set = source_ ? source_->DataSet() : nullptr;
    const int index = set ? set->FieldIndex(field_) : -1;
    return index < 0 ? TLbFieldKind::String : set->Fields()[static_cast<size_t>(index)].Kind;
}

// Gives 0 when the field is unknown, which ShowField treats as no length limit.
int TLbDataControl::FieldSize() const
{
    const TLbDataSet* set = source_ ? source_->DataSet() : nullptr;
    const int index = set ? set->FieldIndex(field_) : -1;
    return index < 0 ? 0 : set->Fields()[static_cast<size_t>(index)].Size;
}

// ---------------------------------------------------------------------------
// TLbDBEdit

TLbDBEdit::TLbDBEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires only for the user's typing, not for setText, so ShowField's own updates are
    // never written back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& Text) { TextEdited(Text); });
}

// A null value shows as empty text. Dates show without seconds. Floats use up to 15 significant
// digits, so 2.5 shows as "2.5" and 1234567.0 as "1234567".
QString TLbDBEdit::DisplayText(const QVariant& Value, TLbFieldKind Kind)
{
    if (Value.isNull())
        return {};
    switch (Kind) {
    case TLbFieldKind::DateTime:
        return Value.toDateTime().toString(QString::fromLatin1(ShownDateTime));
    case TLbFieldKind::Float:
        return QString::number(Value.toDouble(), 'g', 15);
    default:
        return Value.toString();
    }
}

void TLbDBEdit::ShowField()
{
    if (writing_)
        return;
    // A reload discards text that did not read; the value from the row replaces it.
    pending_.clear();
    const bool live = Live() != nullptr;
    setEnabled(live);
    setReadOnly(!CanModify());
    // Only string fields with a size get a limit; callsign (16) allows 16 characters, while a
    // Float field gets 32767.
    const int size = FieldKind() == TLbFieldKind::String ? FieldSize() : 0;
    setMaxLength(size > 0 ? size : 32767);
    // The text is set only when it differs, which keeps the cursor where it is when the value is
    // unchanged.
    const QString text = live ? DisplayText(FieldValue(), FieldKind()) : QString();
    if (text != this->text())
        setText(text);
}

// Numbers read through the C locale, so the decimal separator is always a point whatever the
// desktop's language. Blank text leaves the value null, which clears the field.
void TLbDBEdit::TextEdited(const QString& Text)
{
    pending_.clear();
    const QString trimmed = Text.trimmed();
    QVariant value;
    switch (FieldKind()) {
    case TLbFieldKind::Float: {
        bool ok = true;
        if (!trimmed.isEmpty())
            value = QLocale::c().toDouble(trimmed, &ok);
        // When the text does not read (for example "abc", or "7.5" in an integer field), the raw
        // text is kept in pending_. The row's current value is written again, so the dataset still
        // enters edit mode but the stored value does not change.
        if (!ok) {
            pending_ = Text;
            value = FieldValue();  // the row keeps what it had until the text reads
        }
        break;
    }
    case TLbFieldKind::Integer: {
        bool ok = true;
        if (!trimmed.isEmpty())
            value = QLocale::c().toLongLong(trimmed, &ok);
        if (!ok) {
            pending_ = Text;
            value = FieldValue();
        }
        break;
    }
    case TLbFieldKind::DateTime:
        if (!trimmed.isEmpty()) {
            const QDateTime t = ReadDateTime(trimmed);
            if (t.isValid()) {
                value = t;
            } else {
                pending_ = Text;
                value = FieldValue();
            }
        }
        break;
    default:
        // Text, memo and other kinds are written untrimmed, exactly as typed.
        value = Text;
        break;
    }
    // Write's error path calls ShowField, which clears pending_. Restoring the copy keeps
    // unreadable text blocking the post.
    const QString kept = pending_;
    Write(value);
    pending_ = kept;
}

// Only Float, Integer and DateTime ever set pending_, so the default branch is the Float message.
void TLbDBEdit::UpdateRecord()
{
    if (pending_.isEmpty())
        return;
    const std::string text = pending_.toStdString();
    switch (FieldKind()) {
    case TLbFieldKind::DateTime:
        throw ELogbookError("'" + text + "' is not a valid date and time (YYYY-MM-DD HH:MM)");
    case TLbFieldKind::Integer:
        throw ELogbookError("'" + text + "' is not a valid integer value");
    default:
        throw ELogbookError("'" + text + "' is not a valid floating point value");
    }
}

// ---------------------------------------------------------------------------
// TLbDBMemo

TLbDBMemo::TLbDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // textChanged also fires for setPlainText. The flag ShowField sets around it is what keeps a
    // reload from being written back. Each typed change writes the whole text.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Only what the user typed: ShowField's own changes are not writes.
        if (!writing_)
            Write(toPlainText());
    });
}

void TLbDBMemo::ShowField()
{
    if (writing_)
        return;
    const bool live = Live() != nullptr;
    setEnabled(live);
    setReadOnly(!CanModify());
    const QString text = live ? FieldValue().toString() : QString();
    if (text != toPlainText()) {
        // Raising writing_ around setPlainText makes this control's own textChanged handler skip
        // the write.
        writing_ = true;
        setPlainText(text);
        writing_ = false;
    }
}

// ---------------------------------------------------------------------------
// TLbDBCheckBox

TLbDBCheckBox::TLbDBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    // clicked: only the user's changes (and click()), not setChecked.
    connect(this, &QCheckBox::clicked, this, [this](bool Checked) {
        // A click on a field that may not change has already flipped the box. ShowField puts it
        // back to the stored value.
        if (!CanModify()) {
            ShowField();
            return;
        }
        Write(Checked);
    });
}

void TLbDBCheckBox::ShowField()
{
    if (writing_)
        return;
    // The box stays enabled on a read-only field; the click handler undoes any change there.
    setEnabled(Live() != nullptr);
    // setChecked does not emit clicked, so this never writes. A null value reads as false and
    // unchecks the box.
    setChecked(FieldValue().toBool());
}

// ---------------------------------------------------------------------------
// TLbDBText

TLbDBText::TLbDBText(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// There is no writing_ test because a label never writes. When not live it goes blank.
void TLbDBText::ShowField() { setText(Live() ? TLbDBEdit::DisplayText(FieldValue(), FieldKind()) : QString()); }

// ---------------------------------------------------------------------------
// TLbNavigator

namespace {

struct TNavButtonRow {
    TLbNavigateBtn Which;
    const char* Name;
    const char* Glyph;
    const char* Hint;
};

// The table's order is the left-to-right order of the bar. Name becomes each button's objectName.
const TNavButtonRow NavButtons[] = {
    {TLbNavigateBtn::First, "nbFirst", "|\u25C0", "First record"},
    {TLbNavigateBtn::Prior, "nbPrior", "\u25C0", "Prior record"},
    {TLbNavigateBtn::Next, "nbNext", "\u25B6", "Next record"},
    {TLbNavigateBtn::Last, "nbLast", "\u25B6|", "Last record"},
    {TLbNavigateBtn::Insert, "nbInsert", "+", "Insert record"},
    {TLbNavigateBtn::Delete, "nbDelete", "\u2212", "Delete record"},
    {TLbNavigateBtn::Edit, "nbEdit", "\u25B2", "Edit record"},
    {TLbNavigateBtn::Post, "nbPost", "\u2714", "Post edit"},
    {TLbNavigateBtn::Cancel, "nbCancel", "\u2716", "Cancel edit"},
    {TLbNavigateBtn::Refresh, "nbRefresh", "\u21BB", "Refresh data"},
};

} // namespace

TLbNavigator::TLbNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (const TNavButtonRow& b : NavButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setText(QString::fromUtf8(b.Glyph));
        button->setToolTip(QString::fromLatin1(b.Hint));
        button->setMinimumWidth(26);
        // Clicking a button leaves keyboard focus on whichever control had it.
        button->setFocusPolicy(Qt::NoFocus);
        const TLbNavigateBtn which = b.Which;
        connect(button, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        row->addWidget(button);
        // All ten buttons are entered here, so the at() lookups in Button and UpdateButtons always
        // find one.
        buttons_[b.Which] = button;
    }
    // With no source yet, every button starts disabled.
    UpdateButtons();
}

QToolButton* TLbNavigator::Button(TLbNavigateBtn Which) const { return buttons_.at(Which); }

void TLbNavigator::SetDataSource(TLbDataSource* Source)
{
    // Dropping the old connections stops a previous dataset from driving this bar. A null source
    // is accepted and turns every button off.
    for (const QMetaObject::Connection& c : links_)
        disconnect(c);
    links_.clear();
    source_ = Source;
    if (source_) {
        TLbDataSet* set = source_->DataSet();
        links_.push_back(connect(source_, &TLbDataSource::EnabledChanged, this, [this] { UpdateButtons(); }));
        links_.push_back(connect(set, &TLbDataSet::RecordChanged, this, [this] { UpdateButtons(); }));
        links_.push_back(connect(set, &TLbDataSet::StateChanged, this, [this] { UpdateButtons(); }));
        links_.push_back(connect(set, &TLbDataSet::FieldChanged, this, [this] { UpdateButtons(); }));
    }
    UpdateButtons();
}

void TLbNavigator::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // isEnabled is part of "active" in UpdateButtons, so enabling or disabling the bar, or a
    // parent of it, recomputes the buttons.
    if (Event->type() == QEvent::EnabledChange)
        UpdateButtons();
}

void TLbNavigator::UpdateButtons()
{
    // "active" needs an enabled source, an open dataset and an enabled bar.
    TLbDataSet* set = source_ && source_->Enabled() ? source_->DataSet() : nullptr;
    const bool active = set && set->Active() && isEnabled();
    const bool editing = active && set->Editing();
    const bool writable = active && !set->ReadOnly();
    const bool empty = !active || set->IsEmpty();
    // empty is true whenever the bar is not active, so the short-circuit keeps set from being
    // dereferenced when it is null. While a row is being inserted, Bof and Eof are ignored.
    const bool atStart = empty || (set->Bof() && set->State() != TLbDataSetState::Insert);
    const bool atEnd = empty || (set->Eof() && set->State() != TLbDataSetState::Insert);
    // Inserting into an empty dataset leaves First, Prior, Next and Last off but turns Delete on,
    // so the new row can be discarded. Post and Cancel follow editing alone, even on a read-only
    // dataset.
    const std::map<TLbNavigateBtn, bool> enabled = {
        {TLbNavigateBtn::First, active && !atStart},
        {TLbNavigateBtn::Prior, active && !atStart},
        {TLbNavigateBtn::Next, active && !atEnd},
        {TLbNavigateBtn::Last, active && !atEnd},
        {TLbNavigateBtn::Insert, writable},
        {TLbNavigateBtn::Delete, writable && (!empty || set->State() == TLbDataSetState::Insert)},
        {TLbNavigateBtn::Edit, writable && !editing},
        {TLbNavigateBtn::Post, editing},
        {TLbNavigateBtn::Cancel, editing},
        {TLbNavigateBtn::Refresh, active},
    };
    for (const auto& [which, on] : enabled)
        buttons_.at(which)->setEnabled(on);
}

void TLbNavigator::BtnClick(TLbNavigateBtn Which)
{
    // No live dataset means nothing happens, and Clicked is not emitted either.
    TLbDataSet* set = source_ && source_->Enabled() ? source_->DataSet() : nullptr;
    if (!set || !set->Active())
        return;
    try {
        switch (Which) {
        case TLbNavigateBtn::First: set->First(); break;
        case TLbNavigateBtn::Prior: set->Prior(); break;
        case TLbNavigateBtn::Next: set->Next(); break;
        case TLbNavigateBtn::Last: set->Last(); break;
        case TLbNavigateBtn::Insert: set->Insert(); break;
        case TLbNavigateBtn::Edit: set->Edit(); break;
        case TLbNavigateBtn::Post: set->Post(); break;
        case TLbNavigateBtn::Cancel: set->Cancel(); break;
        case TLbNavigateBtn::Refresh: set->Refresh(); break;
        case TLbNavigateBtn::Delete:
            // Answering anything but OK returns before the buttons are updated and before Clicked
            // is emitted.
            if (ConfirmDelete && ShowMessageBox("Delete record?", GetApplicationTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return;
            set->Delete();
            break;
        }
    } catch (const std::exception& e) {
        // A failing action is reported, and the buttons are still updated and Clicked still
        // emitted.
        ShowError(e);
    }
    UpdateButtons();
    emit Clicked(Which);
}

// ---------------------------------------------------------------------------
// TLbGridModel

TLbGridModel::TLbGridModel(TLbDataSource* Source, std::vector<TColumn> Columns, QObject* parent)
    : QAbstractTableModel(parent), source_(Source), columns_(std::move(Columns))
{
    // Any change of source or record makes the view re-read every row and cell. StateChanged and
    // FieldChanged are not connected, so an edit shows in the grid after the next RecordChanged.
    // The source must not be null, because it is dereferenced here.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(Source, &TLbDataSource::EnabledChanged, this, reset);
    connect(Source->DataSet(), &TLbDataSet::RecordChanged, this, reset);
}

TLbDataSet* TLbGridModel::Live() const
{
    return source_->Enabled() && source_->DataSet()->Active() ? source_->DataSet() : nullptr;
}

int TLbGridModel::rowCount(const QModelIndex& Parent) const
{
    const TLbDataSet* set = Live();
    // The model is a flat table: any valid parent has no rows.
    return Parent.isValid() || !set ? 0 : set->RecordCount();
}

int TLbGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TLbGridModel::data(const QModelIndex& Index, int Role) const
{
    const TLbDataSet* set = Live();
    // The column is checked against columns_ before it is indexed. The field is looked up by name
    // at every call, and a column naming no field shows empty cells.
    if (!set || !Index.isValid() || Index.column() >= columnCount())
        return {};
    const int field = set->FieldIndex(columns_[static_cast<size_t>(Index.column())].Field);
    if (field < 0)
        return {};
    const TLbFieldKind kind = set->Fields()[static_cast<size_t>(field)].Kind;
    // Float columns are right-aligned; every other kind uses the view's default alignment.
    if (Role == Qt::TextAlignmentRole)
        return kind == TLbFieldKind::Float ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (Role != Qt::DisplayRole)
        return {};
    const QVariant value = set->RowValue(Index.row(), field);
    // Grid floats always show two decimals, so 1.5 shows as "1.50" and 2.456 as "2.46". A null
    // float shows as empty text through DisplayText.
    if (kind == TLbFieldKind::Float && !value.isNull())
        return QString::number(value.toDouble(), 'f', 2);
    return TLbDBEdit::DisplayText(value, kind);
}

QVariant TLbGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1, so row 0 shows as 1.
    if (Orientation == Qt::Vertical)
        return Section + 1;
    return Section >= 0 && Section < columnCount() ? columns_[static_cast<size_t>(Section)].Title : QVariant();
}
