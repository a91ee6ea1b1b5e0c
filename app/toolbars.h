// The tool bars' customisation: which bars show, which commands each holds
// and in what order. TBarLayout is the plain description (stored in the
// settings as "BarManager"); TfrmToolbars is the dialog that edits one.
// Where the bars sit is the window's own state, stored beside it.
#pragma once
#include <QByteArray>
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

// One command on a bar; a hidden one stays listed so it can be shown again.
struct TBarItem {
    std::string Action;
    bool Visible = true;
    bool operator==(const TBarItem&) const = default;
};

struct TBarState {
    std::string Name;   // the bar's object name
    std::string Title;  // shown in the dialog, not stored
    bool Visible = true;
    std::vector<TBarItem> Items;
};

using TBarLayout = std::vector<TBarState>;

// A command the dialog offers for a bar: the action's name and caption.
struct TBarCommand {
    std::string Action;
    std::string Caption;
};

// The layout as the settings keep it: text lines "KVXBARS 1", then per bar
// "bar <name> <0|1>" and per command "item <action> <0|1>".
QByteArray SaveBarLayout(const TBarLayout& Layout);
// False for anything SaveBarLayout did not write (Layout is then empty).
bool LoadBarLayout(const QByteArray& Data, TBarLayout& Layout);
// The stored layout laid over the designed one: the designed bars, in their
// order and with their titles, each with the stored visibility and commands
// when the stored layout has it. Commands that IsCommand refuses (no longer
// in the program) and repeats are dropped.
TBarLayout MergeBarLayout(const TBarLayout& Designed, const TBarLayout& Stored,
                          const std::function<bool(const std::string&)>& IsCommand);

// Edits on one bar's commands. Each returns the command's new row, or -1
// when nothing changed.
int MoveBarItem(TBarState& Bar, int Row, int Delta);
// A command already on the bar is shown; a new one goes to the end.
int AddBarItem(TBarState& Bar, const std::string& Action);
int RemoveBarItem(TBarState& Bar, int Row);

// The "Toolbars" dialog: the bars with check boxes (shown or hidden), the
// selected bar's commands with check boxes, in their order, the buttons
// that move, remove and add commands, and Reset, which returns to the
// designed bars.
class TfrmToolbars : public QDialog {
public:
    TfrmToolbars(QWidget* Parent, TBarLayout Layout, TBarLayout Designed, std::vector<TBarCommand> Commands);

    // The edited layout (read after OK).
    const TBarLayout& Layout() const { return layout_; }

    QListWidget* lstBars = nullptr;
    QListWidget* lstCommands = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnRemove = nullptr;
    QComboBox* cmbCommands = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnUpClick();
    void btnDownClick();
    void btnRemoveClick();
    void btnAddClick();
    void btnResetClick();

private:
    void FillBars();
    void FillCommands(int SelectRow);
    void UpdateButtons();
    TBarState* CurrentBar();
    std::string CaptionOf(const std::string& Action) const;
    void MoveCurrent(int Delta);

    TBarLayout layout_;
    TBarLayout designed_;
    std::vector<TBarCommand> commands_;
    bool filling_ = false;
};
