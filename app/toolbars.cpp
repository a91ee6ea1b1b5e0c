// The tool bars' layout, its stored form, and the dialog that edits it.
#include "app/toolbars.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// LoadBarLayout refuses any data whose first line is not exactly this text.
const char* const BarLayoutHeader = "KVXBARS 1";

// Names go into the stream as single words; object and action names are.
bool IsWord(const std::string& Text)
{
    // Only ASCII letters, digits and underscores pass, and an empty string fails. A stored name
    // therefore never holds a space or newline that would break the line format.
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// "<word> <name> <0|1>": false when the line is not of that shape.
bool SplitLine(const QByteArray& Line, const char* Word, std::string& Name, bool& Flag)
{
    // The split is on single spaces, so a doubled space or a trailing "\r" changes the parts and
    // the line is refused.
    const QList<QByteArray> parts = Line.split(' ');
    if (parts.size() != 3 || parts[0] != Word || (parts[2] != "0" && parts[2] != "1"))
        return false;
    Name = parts[1].toStdString();
    Flag = parts[2] == "1";
    // Name and Flag are already written when this returns false for a name that is not a word.
    return IsWord(Name);
}

}  // namespace

// A bar whose name is not a word is left out together with all its items, while items that are not
// words are dropped one by one. Titles are not written, and every line, the last included, ends in
// a newline.
QByteArray SaveBarLayout(const TBarLayout& Layout)
{
    QByteArray out = QByteArray(BarLayoutHeader) + '\n';
    for (const TBarState& bar : Layout) {
        if (!IsWord(bar.Name))
            continue;
        out += "bar " + QByteArray::fromStdString(bar.Name) + (bar.Visible ? " 1\n" : " 0\n");
        for (const TBarItem& item : bar.Items)
            if (IsWord(item.Action))
                out += "item " + QByteArray::fromStdString(item.Action) + (item.Visible ? " 1\n" : " 0\n");
    }
    return out;
}

bool LoadBarLayout(const QByteArray& Data, TBarLayout& Layout)
{
    // Clearing first means that every failing return leaves Layout empty.
    Layout.clear();
    QList<QByteArray> lines = Data.split('\n');
    // Only one trailing empty piece is removed, so a blank line anywhere else makes the load fail.
    // Empty data becomes one empty line, which is popped, and the load returns false.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    if (lines.isEmpty() || lines.front() != BarLayoutHeader)
        return false;
    TBarLayout layout;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        std::string name;
        bool flag = false;
        if (SplitLine(lines[i], "bar", name, flag)) {
            // Loaded bars have no title; MergeBarLayout takes the titles from the designed layout.
            layout.push_back({name, {}, flag, {}});
        } else if (!layout.empty() && SplitLine(lines[i], "item", name, flag)) {
            layout.back().Items.push_back({name, flag});
        } else {
            return false;
        }
    }
    // Building into a local layout means that Layout only ever receives a complete parse.
    Layout = std::move(layout);
    return true;
}

TBarLayout MergeBarLayout(const TBarLayout& Designed, const TBarLayout& Stored,
                          const std::function<bool(const std::string&)>& IsCommand)
{
    // Starting from the designed layout drops stored bars that are not designed, and designed bars
    // that were not stored keep their designed items and visibility.
    TBarLayout result = Designed;
    for (TBarState& bar : result) {
        const auto stored = std::find_if(Stored.begin(), Stored.end(),
                                         [&bar](const TBarState& s) { return s.Name == bar.Name; });
        if (stored == Stored.end())
            continue;
        bar.Visible = stored->Visible;
        bar.Items.clear();
        // The first occurrence of each command wins, e.g. stored items A, B, A give A, B. An empty
        // IsCommand admits every command, and a command it refuses never reaches the set.
        std::set<std::string> seen;
        for (const TBarItem& item : stored->Items)
            if ((!IsCommand || IsCommand(item.Action)) && seen.insert(item.Action).second)
                bar.Items.push_back(item);
    }
    return result;
}

int MoveBarItem(TBarState& Bar, int Row, int Delta)
{
    const int count = static_cast<int>(Bar.Items.size());
    const int target = Row + Delta;
    // A zero Delta or any target outside the list is refused, e.g. with three items, row 2 and
    // Delta 1 give target 3 and -1.
    if (Row < 0 || Row >= count || target < 0 || target >= count || Delta == 0)
        return -1;
    // The item is copied before the erase, because erasing invalidates references into the vector.
    const TBarItem item = Bar.Items[static_cast<size_t>(Row)];
    Bar.Items.erase(Bar.Items.begin() + Row);
    // The target is an index into the shortened vector, e.g. A, B, C with row 0 and Delta 2
    // becomes B, C and then B, C, A.
    Bar.Items.insert(Bar.Items.begin() + target, item);
    return target;
}

int AddBarItem(TBarState& Bar, const std::string& Action)
{
    if (Action.empty())
        return -1;
    for (size_t i = 0; i < Bar.Items.size(); ++i) {
        // A hidden copy of the command is shown in place and keeps its row, while a visible one
        // returns -1, so a bar never gets the same command twice.
        if (Bar.Items[i].Action == Action) {
            if (Bar.Items[i].Visible)
                return -1;
            Bar.Items[i].Visible = true;
            return static_cast<int>(i);
        }
    }
    Bar.Items.push_back({Action, true});
    return static_cast<int>(Bar.Items.size()) - 1;
}

int RemoveBarItem(TBarState& Bar, int Row)
{
    if (Row < 0 || Row >= static_cast<int>(Bar.Items.size()))
        return -1;
    Bar.Items.erase(Bar.Items.begin() + Row);
    // The row returned is the item that now takes the removed one's place, or the new last item,
    // e.g. removing row 2 of three items returns 1. Removing the only item returns -1.
    return std::min(Row, static_cast<int>(Bar.Items.size()) - 1);
}

// ---------------------------------------------------------------------------
// The dialog

TfrmToolbars::TfrmToolbars(QWidget* Parent, TBarLayout Layout, TBarLayout Designed, std::vector<TBarCommand> Commands)
    : QDialog(Parent), layout_(std::move(Layout)), designed_(std::move(Designed)), commands_(std::move(Commands))
{
    setObjectName("frmToolbars");
    setWindowTitle("Toolbars");
    auto* grid = new QGridLayout(this);

    // Each label's mnemonic moves the focus to its list; a label without a
    // buddy would show its '&' as it is.
    auto* barsLabel = new QLabel("Tool&bars:", this);
    barsLabel->setObjectName("lblBars");
    grid->addWidget(barsLabel, 0, 0);
    lstBars = new QListWidget(this);
    lstBars->setObjectName("lstBars");
    barsLabel->setBuddy(lstBars);
    grid->addWidget(lstBars, 1, 0, 4, 1);

    auto* commandsLabel = new QLabel("Co&mmands of the toolbar:", this);
    commandsLabel->setObjectName("lblCommands");
    grid->addWidget(commandsLabel, 0, 1);
    lstCommands = new QListWidget(this);
    lstCommands->setObjectName("lstCommands");
    commandsLabel->setBuddy(lstCommands);
    grid->addWidget(lstCommands, 1, 1, 4, 1);

    auto* side = new QVBoxLayout;
    // Auto-default is turned off, so giving one of these buttons the focus does not make it the
    // button that Enter presses.
    auto button = [this](const char* Name, const char* Caption) {
        auto* b = new QPushButton(Caption, this);
        b->setObjectName(Name);
        b->setAutoDefault(false);
        return b;
    };
    btnUp = button("btnUp", "Move &Up");
    btnDown = button("btnDown", "Move &Down");
    btnRemove = button("btnRemove", "&Remove");
    btnReset = button("btnReset", "Re&set");
    for (QPushButton* b : {btnUp, btnDown, btnRemove})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(btnReset);
    grid->addLayout(side, 1, 2, 4, 1);

    auto* addRow = new QHBoxLayout;
    auto* addLabel = new QLabel("&Add command:", this);
    cmbCommands = new QComboBox(this);
    cmbCommands->setObjectName("cmbCommands");
    // Each combo entry keeps the action name as its data, which btnAddClick reads back.
    for (const TBarCommand& c : commands_)
        cmbCommands->addItem(QString::fromStdString(c.Caption), QString::fromStdString(c.Action));
    addLabel->setBuddy(cmbCommands);
    btnAdd = button("btnAdd", "A&dd");
    addRow->addWidget(addLabel);
    addRow->addWidget(cmbCommands, 1);
    addRow->addWidget(btnAdd);
    grid->addLayout(addRow, 5, 1, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QDialogButtonBox::Ok);
    btnOk->setObjectName("btnOk");
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName("btnCancel");
    grid->addWidget(buttons, 6, 0, 1, 3);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnUp, &QPushButton::clicked, this, &TfrmToolbars::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfrmToolbars::btnDownClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmToolbars::btnRemoveClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmToolbars::btnAddClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmToolbars::btnResetClick);
    // Selecting another bar refills its commands and selects the first of them.
    connect(lstBars, &QListWidget::currentRowChanged, this, [this](int) { FillCommands(0); });
    connect(lstCommands, &QListWidget::currentRowChanged, this, [this](int) { UpdateButtons(); });
    // itemChanged also fires while the lists are being filled, and filling_ stops those changes
    // from being written back. Rows match layout_ indices because FillBars adds one item per bar,
    // in order.
    connect(lstBars, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) {
        const int row = lstBars->row(Item);
        if (!filling_ && row >= 0 && row < static_cast<int>(layout_.size()))
            layout_[static_cast<size_t>(row)].Visible = Item->checkState() == Qt::Checked;
    });
    connect(lstCommands, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) {
        TBarState* bar = CurrentBar();
        const int row = lstCommands->row(Item);
        if (!filling_ && bar && row >= 0 && row < static_cast<int>(bar->Items.size()))
            bar->Items[static_cast<size_t>(row)].Visible = Item->checkState() == Qt::Checked;
    });

    FillBars();
    resize(560, 380);
}

// When the action is not among the offered commands, its name is shown instead of a caption.
std::string TfrmToolbars::CaptionOf(const std::string& Action) const
{
    for (const TBarCommand& c : commands_)
        if (c.Action == Action)
            return c.Caption;
    return Action;
}

// The result is null when no bar is selected (row -1) or the row lies outside layout_.
TBarState* TfrmToolbars::CurrentBar()
{
    const int row = lstBars->currentRow();
    return row >= 0 && row < static_cast<int>(layout_.size()) ? &layout_[static_cast<size_t>(row)] : nullptr;
}

void TfrmToolbars::FillBars()
{
    // Clearing the list changes its current row, which refills the
    // commands: the flag is put back as it was, not cleared, at each end.
    const bool wasFilling = std::exchange(filling_, true);
    // The selected row is kept across the refill and is cut to the last row afterwards. With no
    // bars, count minus one is -1, which leaves nothing selected.
    const int row = std::max(lstBars->currentRow(), 0);
    lstBars->clear();
    for (const TBarState& bar : layout_) {
        auto* item = new QListWidgetItem(QString::fromStdString(bar.Title.empty() ? bar.Name : bar.Title), lstBars);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar.Visible ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = wasFilling;
    // setCurrentRow only signals when the row changes, so FillCommands is also called directly to
    // refill the commands in every case.
    lstBars->setCurrentRow(std::min(row, lstBars->count() - 1));
    FillCommands(0);
}

void TfrmToolbars::FillCommands(int SelectRow)
{
    const bool wasFilling = std::exchange(filling_, true);
    lstCommands->clear();
    if (const TBarState* bar = CurrentBar()) {
        for (const TBarItem& entry : bar->Items) {
            auto* item = new QListWidgetItem(QString::fromStdString(CaptionOf(entry.Action)), lstCommands);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.Visible ? Qt::Checked : Qt::Unchecked);
        }
    }
    filling_ = wasFilling;
    // The guard keeps std::clamp from being given an upper bound below its lower bound on an empty
    // list.
    if (lstCommands->count() > 0)
        lstCommands->setCurrentRow(std::clamp(SelectRow, 0, lstCommands->count() - 1));
    UpdateButtons();
}

void TfrmToolbars::UpdateButtons()
{
    const int row = lstCommands->currentRow();
    const int count = lstCommands->count();
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row + 1 < count);
    btnRemove->setEnabled(row >= 0);
    // Add needs a selected bar and at least one offered command.
    btnAdd->setEnabled(CurrentBar() != nullptr && cmbCommands->count() > 0);
}

void TfrmToolbars::MoveCurrent(int Delta)
{
    if (TBarState* bar = CurrentBar()) {
        // MoveBarItem checks the row, so having no command selected (-1) changes nothing.
        const int row = MoveBarItem(*bar, lstCommands->currentRow(), Delta);
        if (row >= 0)
            FillCommands(row);
    }
}

void TfrmToolbars::btnUpClick()
{
    MoveCurrent(-1);
}

void TfrmToolbars::btnDownClick()
{
    MoveCurrent(1);
}

void TfrmToolbars::btnRemoveClick()
{
    if (TBarState* bar = CurrentBar()) {
        const int row = RemoveBarItem(*bar, lstCommands->currentRow());
        // A result of -1 is clamped to row 0 by FillCommands when commands remain.
        FillCommands(row);
    }
}

void TfrmToolbars::btnAddClick()
{
    TBarState* bar = CurrentBar();
    if (!bar || cmbCommands->currentIndex() < 0)
        return;
    const int row = AddBarItem(*bar, cmbCommands->currentData().toString().toStdString());
    if (row >= 0)
        FillCommands(row);
}

void TfrmToolbars::btnResetClick()
{
    // Reset also brings back the designed titles and drops every edit. Cancel still discards it,
    // because the caller reads layout_ only after OK.
    layout_ = designed_;
    FillBars();
}
