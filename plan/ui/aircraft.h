// TfrmKvxAircraft: the aircraft database manager. The user browses the
// aircraft of the aircraft file (aircraft.kvx4), creates, copies, edits and
// deletes them, chooses the active one, imports aircraft from the older
// product's .fpa files and from aircraft list XML files, exports the list,
// and saves it back to the aircraft file.
//
// Use (the main window):
//   TfrmKvxAircraft form(owner);   // reads the aircraft file into the list
//   form.Store = &store;           // the dialogs' folders, section frmKvxAircraft
//   form.OnHelp = showHelp;        // optional
//   RunModal(form);
//   if (form.ActiveChanged) { TAircraftBlock b; form.GetActiveAircraft(b); ... }
//
// Two modes: browsing (the list and the buttons work, the editors do not)
// and editing (the reverse, with Update and Cancel). New, Copy, Edit and the
// .fpa import start an edit; Update, after its checks, and Cancel end it.
//
// The active aircraft is the one the file marks as selected. It follows its
// entry when other entries come and go; a new entry added through Update
// becomes the active aircraft. Closing with unsaved changes asks whether to
// save them; when the save fails the window stays open.
#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "core/acftblock.h"
#include "core/statuscaption.h"
#include "plan/acftlist.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QStatusBar;
class TCustomIniFile;
class TFloatEdit;
class TLabeledEdit;
class TLabeledListBox;

class TfrmKvxAircraft : public QDialog, public IStatusCaption {
    Q_OBJECT
public:
    // The help pages of the window and of its controls.
    static constexpr int HelpContext = 6195;
    static constexpr int ControlsHelpContext = 6200;
    // The Tag of the controls that work only while editing.
    static constexpr int EditingTag = 24;

    // FormCreate: the controls, then the aircraft file's records into the list.
    explicit TfrmKvxAircraft(QWidget* parent = nullptr);
    ~TfrmKvxAircraft() override;

    // ---- set by the opener before showing
    // The settings store (not owned; may stay nullptr): section
    // "frmKvxAircraft" keeps the folders of the file dialogs.
    TCustomIniFile* Store = nullptr;
    // Shows the help of a context; without one the Help button is hidden.
    std::function<void(int Context)> OnHelp;

    // ---- state
    int ActiveIndex = 0;            // list position of the active aircraft
    TAircraftBlock ActiveBlock{};   // its block
    bool ActiveChanged = false;     // another aircraft was made active, or the active one edited
    bool Modified = false;          // the list differs from the aircraft file
    bool EditingExisting = false;   // the edit in progress changes an existing entry
    TAircraftBlock BlockBeforeEdit{};

    // Copies ActiveBlock.
    void GetActiveAircraft(TAircraftBlock& Block) const { Block = ActiveBlock; }
    const TAircraftList& List() const { return list_; }

    // ---- controls (objectName = member name)
    TLabeledListBox* lstViewCraft;
    TLabeledEdit* edtPlaneName;
    TFloatEdit* edtFlightLevel;
    TFloatEdit* edtCost;
    TFloatEdit* edtFuelCapacity;
    QLabel* lblReliability;
    QSlider* sldReliability;
    QCheckBox* chkHeavy;
    QCheckBox* chkCopilot;
    TLabeledListBox* lstCraftType;
    QGroupBox* grpTakeOff;
    TFloatEdit* edtV1Speed;
    TFloatEdit* edtVrSpeed;
    TFloatEdit* edtV2Speed;
    QGroupBox* grpClimb;
    TFloatEdit* edtClimbSpeed;
    TFloatEdit* edtClimbRate;
    TFloatEdit* edtClimbFuel;
    QGroupBox* grpDescent;
    TFloatEdit* edtDescentSpeed;
    TFloatEdit* edtDescentRate;
    TFloatEdit* edtDescentFuel;
    QGroupBox* grpCruise;
    TFloatEdit* edtCruiseSpeed;
    TFloatEdit* edtCruiseFuel;
    QPushButton* btnOk;
    QPushButton* btnSave;
    QPushButton* btnNew;
    QPushButton* btnCopy;
    QPushButton* btnSet;
    QPushButton* btnDel;
    QPushButton* btnEdit;
    QPushButton* btnImport;
    QPushButton* btnHelp;
    QPushButton* btnUpdate;
    QPushButton* btnCancel;
    QMenu* popAircraft;  // the list's context menu
    QMenu* PopImport;
    QAction* popImportFromRtplot;
    QAction* popImportFromXML;
    QAction* popExportXML;
    QStatusBar* StatusBar;
    std::array<QLabel*, 2> StatusPanels{};

    // ---- handlers
    void lstViewCraftClick();
    void btnEditClick();
    void btnNewClick();
    void btnCancelClick();
    void btnCopyClick();
    void btnSetClick();
    void btnDelClick();
    void btnUpdateClick();
    void lstCraftTypeClick();
    void btnSaveClick();
    void btnImportClick();
    void btnHelpClick();
    void popImportRtplotClick();
    void popImportFromXMLClick();
    void popExportXMLClick();
    // True when the window may close (asks about unsaved changes).
    bool FormCloseQuery();
    void done(int Result) override;

    // ---- own operations
    // The block of the entry at Position; nullptr (after an error box) for a
    // position outside the list.
    const TAircraftBlock* GetBlock(int Position);
    // Adds the block as a new entry at its sorted place; returns the place.
    int AddEntry(const TAircraftBlock& Block);
    void ShowBlock(const TAircraftBlock& Block);
    // The block the editors describe (all other bytes zero).
    TAircraftBlock ReadEditors();
    // Shows the refusal and focuses its box when the speeds are not acceptable.
    bool CheckTakeOffSpeeds();
    void UpdateStatusBar();
    void EnableEditors(bool On);
    void EnableButtons(bool Editing);
    // The selected list position, -1 when none.
    int SelectedIndex() const;
    bool Editing() const { return editing_; }

    // ---- IStatusCaption: the aircraft file routines show their progress here
    std::string GetCaption() const override;
    void SetCaption(const std::string& Caption) override;

protected:
    // Esc while editing cancels the edit; F1 asks for the help of the
    // controls, or of the window when no control has the focus.
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void CreateControls();
    void FormCreate();
    // Selects a list position (-1 clears) and shows its entry.
    void SelectEntry(int Position);
    // "You need to select an entry..." when nothing is selected; -1 then.
    int RequireSelection();
    void ShowError(const std::string& Text);
    // Qt's own file dialog through the modal seam, starting in the folder
    // kept under FolderKey; "" when cancelled.
    std::string AskFile(const char* ObjectName, const std::string& Filter, const char* DefaultExt,
                        const char* FolderKey, bool Save);
    void StoreFolder(const char* FolderKey, const std::string& File);
    // The track bar's position tip, below the handle at Position.
    void ShowReliabilityTip(int Position);

    TAircraftList list_;
    bool editing_ = false;
    bool showing_ = false;  // ShowBlock is filling the editors
};
