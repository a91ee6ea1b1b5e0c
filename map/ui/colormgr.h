// TfrmColorsManager: the named map colour schemes of map_color_schemes.ini
// (data folder): list, add, edit, remove, preview on the live map, and make
// one the map's colours.
//
// Use (the main window):
//   TfrmColorsManager form(owner);        // may raise EMapColorSchemeError
//   form.TargetWindow = mainHandle;       // receives the colours
//   form.ColorRecord = &currentColors;    // Preview and Use write into it
//   form.OnHelp = showHelpContext;        // optional: the Help button and F1
//   RunModal(form);
//   if (!form.ColorsUsed) ... put back the colours kept from before
// Preview and Use send the record to TargetWindow as WM_COPYDATA
// (dwData KVX_CD_MAP_COLORS, 140 bytes, wParam the dialog's own handle).
// ExecuteColorsManager below does all of this and reports a schemes file
// that cannot be read instead of raising.
//
// The constructor creates the schemes file with its "Default" scheme when
// it is missing and raises EMapColorSchemeError when the file cannot be
// read, or its first scheme lacks a colour, so that a damaged file is never
// saved over. Closing asks to save when a scheme was updated or removed.
#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "map/map_color_scheme.h"
#include "map/mapcolors.h"
#include "platform/winmsg.h"

class QPushButton;
class QTabWidget;
class QWidget;
class TLabeledColorBox;
class TLabeledEdit;
class TLabeledListBox;

class TfrmColorsManager : public QDialog {
    Q_OBJECT
public:
    // The help page of the dialog, its pages and its boxes.
    static constexpr int HelpContext = 7300;

    explicit TfrmColorsManager(QWidget* parent = nullptr);
    ~TfrmColorsManager() override;

    // ---- set by the opener before showing
    HWND TargetWindow = nullptr;
    // Not owned. Without one, Preview and Use send a record of their own
    // (the built-in colours overwritten by the boxes').
    TMapColorRecord* ColorRecord = nullptr;
    // Shows the help of a context (the opener's help system; the dialog
    // does not link it). Set before showing: with one the dialog shows its
    // Help button and answers F1; without one it has no help.
    std::function<void(int Context)> OnHelp;

    // ---- read by the opener after closing
    bool ColorsUsed = false;  // Use was pressed
    bool Modified = false;    // the scheme list differs from the file
    bool Adding = false;      // the edit in progress makes a new scheme

    // The dialog's own window handle (wParam of the messages it sends).
    HWND Handle() const;

    // ---- controls (objectName = member name)
    TLabeledListBox* lstColorSchemes;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QPushButton* btnUpdate;
    QPushButton* btnDiscard;
    QPushButton* btnUse;
    QPushButton* btnPreview;
    QPushButton* btnCancel;
    QPushButton* btnHelp;  // only while OnHelp is set
    QTabWidget* PageControl;
    QWidget* TabMap;
    QWidget* TabNavaids;
    QWidget* TabText;
    TLabeledEdit* edtSchemeName;
    // The colour box of a record field ("GlobeColor", ...), nullptr for another name.
    TLabeledColorBox* ColorBox(std::string_view Field) const;

    // ---- handlers
    void lstColorSchemesClick();
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void btnUpdateClick();
    void btnDiscardClick();
    void btnUseClick();
    void btnPreviewClick();
    void btnHelpClick();
    // Writes the scheme list to the file; Modified false when it was written.
    void btnSaveClick();
    // Asks to save a modified list; closing is never refused.
    void FormCloseQuery(int Result, bool& CanClose);
    void done(int Result) override;

    // In edit mode the name, the boxes, Update and Discard work; outside it
    // the list, Add, Edit, Remove, Use and Cancel. Preview and the pages always.
    void SetEditMode(bool On);
    bool EditMode() const { return editMode_; }

protected:
    // Esc while editing does nothing (Cancel is disabled then), so an edit
    // is left through Update or Discard; the window's close box still
    // closes, dropping the edit. F1 asks OnHelp for the dialog's page.
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    struct TBox {
        const TMapColorField* Field;
        TLabeledColorBox* Box;
    };
    class THost;

    void FormCreate();
    // The file's schemes into the list, but for those that cannot be shown
    // (told, and left in the file as they are).
    void LoadSchemes();
    // Whether every colour the boxes need is in the scheme as a number (the
    // four that older files lack have defaults); Bad names the first that is not.
    bool CanShowScheme(const TXMLSchemeType& Scheme, std::string& Bad) const;
    // The scheme of list line Index into the name and the boxes; an index
    // outside the list shows the built-in colours and an empty name.
    void ShowScheme(int Index);
    // ShowScheme for a user's action: a scheme that lacks a colour is
    // reported instead of raising.
    void ShowSchemeReported(int Index);
    void WriteScheme(TXMLSchemeType Scheme);
    void FillColorRecord();
    void SendColors();
    int SelectedIndex() const;
    void SelectLine(int Index);

    std::unique_ptr<TXMLMapColorsType> schemes_;
    std::vector<TXMLSchemeType> lineSchemes_;  // the scheme of each list line
    std::vector<TBox> boxes_;                  // in WriteScheme's order
    std::unique_ptr<THost> host_;
    TMapColorRecord ownRecord_;
    bool editMode_ = false;
};

// Runs the manager for the main window: creates it (a schemes file that
// cannot be read is reported in an error box and nothing more happens),
// sets the target and the record, runs it modally and returns ColorsUsed.
// ShowHelp, when given, becomes the dialog's OnHelp.
bool ExecuteColorsManager(QWidget* Owner, HWND TargetWindow, TMapColorRecord& Colors,
                          std::function<void(int Context)> ShowHelp = {});
