// The colour scheme manager: the scheme list of the schemes file, the 33
// colour boxes on three pages, editing with Update and Discard, and the
// colours sent to the main window by Preview and Use.
#include "map/ui/colormgr.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "map/colorschemesfile.h"
#include "core/kvxutils.h"
#include "core/ui/LabeledCombobox.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

namespace {

// Which controls work in which mode (the "Tag" property): 0 outside edit
// mode, 1 in it, 2 always.
const char* const kTagProperty = "Tag";
// Values of the Tag property that SetEditMode reads. A widget with no Tag at all is never enabled
// or disabled by it.
enum : int { TagBrowse = 0, TagEdit = 1, TagAlways = 2 };

// Where one colour box goes. Name becomes the object name, Caption the label, Field the record
// field looked up with FindMapColorField. Page indexes the constructor's pages array and Slot goes
// through SlotPosition.
struct TBoxPlace {
    const char* Name;
    const char* Caption;
    const char* Field;
    int Page;  // 0 map, 1 navaids, 2 text
    int Slot;  // place on the page, column by column, four to a column
};

// The map page's first place holds the scheme name.
const TBoxPlace kBoxPlaces[] = {
    {"cmbGlobeColors", "&Globe", "GlobeColor", 0, 1},
    {"cmbLandFillColor", "&Land Fill", "LandFillColor", 0, 2},
    {"cmbLandOutlineColor", "Land &Outline", "LandOutLineColor", 0, 3},
    {"cmbGridColor", "Gr&id", "GridColor", 0, 4},
    {"cmbBackgroundColor", "Bac&kground", "MapBackGroundColor", 0, 5},
    {"cmbSelectionColor", "&Selection", "SelectionColor", 0, 6},
    {"cmbRiversColor", "&Rivers", "RiversColor", 0, 7},
    {"cmbLakesFillColor", "L&akes fill", "LakesFillColor", 0, 8},
    {"cmbLakesOutlineColor", "Lakes ou&tline", "LakesOutlineColor", 0, 9},
    {"cmbRoadsColor", "Roa&ds", "RoadsColor", 0, 10},
    {"cmbRailwaysColor", "Rail&ways", "RailRoadsColor", 0, 11},
    {"cmbVorColor", "&Vor", "VorColor", 1, 0},
    {"cmbNdbColor", "&Ndb", "NdbColor", 1, 1},
    {"cmbIlsColor", "&ILS", "IlsColor", 1, 2},
    {"cmbGpsColor", "&Gps", "GpsColor", 1, 3},
    {"cmbJRoutesColor", "&J-Routes", "JrteColor", 1, 4},
    {"cmbVictorColor", "Victor Air&ways", "VictorColor", 1, 5},
    {"cmbMarkersColor", "&Markers", "MarkersColor", 1, 6},
    {"cmbAirportColors", "Air&ports", "AirportsColor", 1, 7},
    {"cmbFlightTrackColor", "&Flight tracks", "FlightTrackColor", 1, 8},
    {"cmbFlightPlanColor", "F&light plan", "FlightPlanColor", 1, 9},
    {"cmbCcColor", "Control Centers", "CCColor", 1, 10},
    {"cmbVorTextColor", "&Vor", "VorTextColor", 2, 0},
    {"cmbNdbTextColor", "&Ndb", "NdbTextColor", 2, 1},
    {"cmbIlsTextColor", "&ILS", "IlsTextColor", 2, 2},
    {"cmbGpsTextColor", "&Gps", "GpsTextColor", 2, 3},
    {"cmbJRoutestextColor", "&J-Routes", "JrteTextColor", 2, 4},
    {"cmbVictorAirwaysTextColor", "Victor Air&ways", "VictorTextColor", 2, 5},
    {"cmbMarkersTextColor", "&Markers", "MarkersTextColor", 2, 6},
    {"cmbAirportsTextColor", "Air&ports", "AirportsTextColor", 2, 7},
    {"cmbFpTextColor", "&Flight Plan", "FpTextColor", 2, 8},
    {"cmbCcTextColor", "Control Centers", "CCTextColor", 2, 9},
    {"cmbCitiesColor", "Cities", "CitiesColor", 2, 10},
};
// The table needs exactly MapColorCount entries, so adding or dropping a colour without changing
// the count fails to compile.
static_assert(std::size(kBoxPlaces) == MapColorCount);

// The order in which a scheme's colours are written (and so the attribute
// order of a new Scheme element).
const char* const kWriteOrder[MapColorCount] = {
    "GlobeColor",        "LandFillColor",   "LandOutLineColor", "GridColor",        "MapBackGroundColor",
    "RiversColor",       "SelectionColor",  "LakesFillColor",   "LakesOutlineColor", "VorColor",
    "NdbColor",          "IlsColor",        "GpsColor",         "JrteColor",        "VictorColor",
    "MarkersColor",      "AirportsColor",   "FlightTrackColor", "FlightPlanColor",  "VorTextColor",
    "NdbTextColor",      "GpsTextColor",    "IlsTextColor",     "JrteTextColor",    "VictorTextColor",
    "MarkersTextColor",  "AirportsTextColor", "RoadsColor",     "RailRoadsColor",   "FpTextColor",
    "CCColor",           "CCTextColor",     "CitiesColor",
};

// Colours that older files lack, with what to show in their place.
struct TLateColor {
    const char* Field;
    int32_t Fallback;
};
// ShowScheme shows these fallbacks when a scheme lacks one of these fields or cannot read it.
// CanShowScheme skips them, so a scheme without them is still listed.
const TLateColor kLateColors[] = {
    {"FpTextColor", 0},
    {"CCTextColor", 0},
    {"CCColor", 0x800000},  // navy
    {"CitiesColor", 0},
};

// Linear search by field name; it returns nullptr for every colour that older files already have.
const TLateColor* FindLateColor(std::string_view Field)
{
    for (const TLateColor& late : kLateColors)
        if (Field == late.Field)
            return &late;
    return nullptr;
}

// Slots fill a column of four from the top, then move 128 pixels right. Slot 5 gives column 1, row
// 1, that is (136, 72); slot 10 gives (264, 120).
QPoint SlotPosition(int Slot) { return {8 + 128 * (Slot / 4), 24 + 48 * (Slot % 4)}; }

// Auto-default is off, so focusing one of these buttons never makes it the dialog's default for
// Enter. The tag decides whether SetEditMode enables it.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, int tag, int left,
                        int top)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoDefault(false);
    button->setProperty(kTagProperty, tag);
    button->setGeometry(left, top, 75, 25);
    return button;
}

} // namespace

// The dialog as a message window: it only sends, so it answers nothing.
class TfrmColorsManager::THost : public TWindowHost {
public:
    // Answers 0 to every message.
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

TfrmColorsManager::TfrmColorsManager(QWidget* parent)
    : QDialog(parent), host_(std::make_unique<THost>()), ownRecord_(DefaultMapColors)
{
    setObjectName(QStringLiteral("frmColorsManager"));
    setWindowTitle(QStringLiteral("Colors manager"));
    setFixedSize(555, 328);

    lstColorSchemes = new TLabeledListBox(this);
    lstColorSchemes->setObjectName(QStringLiteral("lstColorSchemes"));
    lstColorSchemes->setGeometry(8, 24, 137, 265);
    lstColorSchemes->EditLabel()->SetCaption(QStringLiteral("Color Sch&emes"));
    lstColorSchemes->setToolTip(QStringLiteral("List of current color schemes"));
    lstColorSchemes->setSelectionMode(QAbstractItemView::SingleSelection);
    lstColorSchemes->setProperty(kTagProperty, TagBrowse);

    btnAdd = MakeButton(this, "btnAdd", "Add", "Add a new scheme", TagBrowse, 152, 8);
    btnEdit = MakeButton(this, "btnEdit", "Edit", "Edit currently selected scheme", TagBrowse, 231, 8);
    btnRemove = MakeButton(this, "btnRemove", "Remove", "Remove (erase) currently selected scheme", TagBrowse, 310, 8);
    btnUpdate = MakeButton(this, "btnUpdate", "Update", "Update currently edited scheme", TagEdit, 389, 8);
    btnDiscard = MakeButton(this, "btnDiscard", "Discard", "Discard changes to edited profile", TagEdit, 468, 8);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(152, 40, 395, 250);
    PageControl->setProperty(kTagProperty, TagAlways);
    TabMap = new QWidget;
    TabMap->setObjectName(QStringLiteral("TabMap"));
    TabNavaids = new QWidget;
    TabNavaids->setObjectName(QStringLiteral("TabNavaids"));
    TabText = new QWidget;
    TabText->setObjectName(QStringLiteral("TabText"));
    PageControl->addTab(TabMap, QStringLiteral("Map colors"));
    PageControl->addTab(TabNavaids, QStringLiteral("Navaids colors"));
    PageControl->addTab(TabText, QStringLiteral("Text Colors"));
    // Indexed by TBoxPlace::Page: 0 map, 1 navaids, 2 text.
    QWidget* const pages[] = {TabMap, TabNavaids, TabText};

    // The scheme name takes slot 0 of the map page, which is why the map colours start at slot 1.
    edtSchemeName = new TLabeledEdit(TabMap);
    edtSchemeName->setObjectName(QStringLiteral("edtSchemeName"));
    edtSchemeName->move(SlotPosition(0));
    edtSchemeName->resize(120, 22);
    edtSchemeName->EditLabel()->SetCaption(QStringLiteral("Sc&heme name"));
    edtSchemeName->setProperty(kTagProperty, TagEdit);

    // Indexed by a field's position in MapColorFields. The second loop can then put the boxes in
    // kWriteOrder, whatever their order on screen.
    std::array<TLabeledColorBox*, MapColorCount> byField{};
    for (const TBoxPlace& place : kBoxPlaces) {
        const TMapColorField* field = FindMapColorField(place.Field);
        auto* box = new TLabeledColorBox(pages[place.Page]);
        box->setObjectName(QString::fromLatin1(place.Name));
        box->move(SlotPosition(place.Slot));
        box->resize(120, 22);
        box->EditLabel()->SetCaption(QString::fromUtf8(place.Caption));
        box->setToolTip(QString::fromUtf8(field->Hint));
        box->SetStyle(cbStandardColors | cbExtendedColors | cbCustomColor | cbPrettyNames | cbCustomColors);
        box->setProperty(kTagProperty, TagEdit);
        // The pointer difference is the field's index in MapColorFields.
        byField[static_cast<size_t>(field - MapColorFields)] = box;
    }
    // boxes_ follows kWriteOrder. This order drives WriteScheme's SetColor calls, the colours
    // collected in ShowScheme and the fills in FillColorRecord.
    for (const char* name : kWriteOrder) {
        const TMapColorField* field = FindMapColorField(name);
        boxes_.push_back({field, byField[static_cast<size_t>(field - MapColorFields)]});
    }

    btnUse = MakeButton(this, "btnUse", "Use", "Use this scheme", TagBrowse, 310, 298);
    btnPreview = MakeButton(this, "btnPreview", "Preview", "Preview currently selected scheme", TagAlways, 389, 298);
    btnCancel = MakeButton(this, "btnCancel", "Cancel", "Cancel (return to KVX)", TagBrowse, 468, 298);
    // A button rather than the title bar's help icon, which most window
    // systems here do not draw.
    btnHelp = MakeButton(this, "btnHelp", "&Help", "", TagAlways, 231, 298);
    // Stays hidden until showEvent finds OnHelp set.
    btnHelp->hide();

    connect(btnAdd, &QPushButton::clicked, this, &TfrmColorsManager::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmColorsManager::btnEditClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmColorsManager::btnRemoveClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmColorsManager::btnUpdateClick);
    connect(btnDiscard, &QPushButton::clicked, this, &TfrmColorsManager::btnDiscardClick);
    connect(btnUse, &QPushButton::clicked, this, &TfrmColorsManager::btnUseClick);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmColorsManager::btnPreviewClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmColorsManager::btnHelpClick);

    // FormCreate resets TargetWindow and ColorRecord to null, so the opener must set them after
    // construction, as ExecuteColorsManager does.
    FormCreate();
    // Clicks and the arrow keys alike show the scheme that becomes current.
    // Connected after the first scheme is shown, so that a scheme which
    // cannot be shown fails the creation instead of being reported twice.
    connect(lstColorSchemes, &QListWidget::currentRowChanged, this, [this] { lstColorSchemesClick(); });
}

TfrmColorsManager::~TfrmColorsManager() = default;

// The handle of the message-window host, sent as the sender (wParam) by SendMapColors.
HWND TfrmColorsManager::Handle() const { return host_->Handle(); }

// Linear search of the boxes by field name; nullptr when no box has that name.
TLabeledColorBox* TfrmColorsManager::ColorBox(std::string_view Field) const
{
    for (const TBox& b : boxes_)
        if (Field == b.Field->Name)
            return b.Box;
    return nullptr;
}

void TfrmColorsManager::FormCreate()
{
    ColorsUsed = false;
    Modified = false;
    TargetWindow = nullptr;
    ColorRecord = nullptr;
    // The first scheme is shown with the unreported ShowScheme, so its EMapColorSchemeError leaves
    // the constructor. With an empty list SelectLine clears the current row and ShowScheme(0)
    // shows the built-in colours.
    LoadSchemes();
    SelectLine(0);
    ShowScheme(0);
    // The dialog starts in browse mode: list, Add, Edit, Remove, Use and Cancel enabled.
    SetEditMode(false);
}

void TfrmColorsManager::LoadSchemes()
{
    // The file is made to exist before it is read.
    EnsureColorSchemesFile();
    schemes_ = LoadMapColors(GetColorSchemesFileName());
    lstColorSchemes->clear();
    // Row i of the list and lineSchemes_[i] always describe the same scheme. ShowScheme, Update
    // and Remove index lineSchemes_ by list row and depend on this.
    lineSchemes_.clear();
    for (int i = 0; i < schemes_->Count(); ++i) {
        const TXMLSchemeType scheme = schemes_->Scheme(i);
        // A scheme whose colours cannot all be shown is told and left out of
        // the list; it stays in the file as it is, and the others are offered.
        std::string bad;
        // A scheme that fails is neither in the list nor in lineSchemes_, which keeps the row
        // pairing intact.
        if (!CanShowScheme(scheme, bad)) {
            ShowMessageBox(Format("The colour scheme %s has a bad value (%s) and is left out.",
                                  {scheme.GetName(), bad}),
                           GetApplicationTitle(), MB_OK | MB_ICONWARNING);
            continue;
        }
        lstColorSchemes->addItem(QString::fromStdString(scheme.GetName()));
        lineSchemes_.push_back(scheme);
    }
}

// Presence is checked before the value. For a missing GridColor attribute, Bad becomes "no
// GridColor"; for one that will not read, it becomes the name followed by the raw text in quotes.
bool TfrmColorsManager::CanShowScheme(const TXMLSchemeType& Scheme, std::string& Bad) const
{
    for (const TBox& b : boxes_) {
        // The colours that older files lack have their own defaults.
        if (FindLateColor(b.Field->Name))
            continue;
        const pugi::xml_attribute a = Scheme.Node().attribute(b.Field->Name);
        if (!a) {
            Bad = std::string("no ") + b.Field->Name;
            return false;
        }
        try {
            // Called only for its exception; the value read is dropped.
            Scheme.GetColor(b.Field->Name);
        } catch (const EMapColorSchemeError&) {
            Bad = std::string(b.Field->Name) + "=\"" + a.value() + "\"";
            return false;
        }
    }
    return true;
}

// A current row can exist without its item being selected. A row counts only when both hold;
// otherwise the result is -1.
int TfrmColorsManager::SelectedIndex() const
{
    const int row = lstColorSchemes->currentRow();
    if (row < 0 || row >= lstColorSchemes->count() || !lstColorSchemes->item(row)->isSelected())
        return -1;
    return row;
}

// An index outside the list, such as 0 on an empty list, clears the current row instead.
void TfrmColorsManager::SelectLine(int Index)
{
    if (Index >= 0 && Index < lstColorSchemes->count())
        lstColorSchemes->setCurrentRow(Index);
    else
        lstColorSchemes->setCurrentRow(-1);
}

void TfrmColorsManager::ShowScheme(int Index)
{
    // Outside the list: an empty name, and every box shows DefaultMapColors read through the
    // field's member pointer.
    if (Index < 0 || Index >= static_cast<int>(lineSchemes_.size())) {
        edtSchemeName->clear();
        for (const TBox& b : boxes_)
            b.Box->SetSelected(static_cast<TColor>(DefaultMapColors.*(b.Field->Member)));
        return;
    }
    const TXMLSchemeType scheme = lineSchemes_[static_cast<size_t>(Index)];
    // Every colour is read before any box changes, so a scheme that lacks one
    // leaves the boxes as they were.
    std::vector<int32_t> colors;
    colors.reserve(boxes_.size());
    for (const TBox& b : boxes_) {
        const TLateColor* late = FindLateColor(b.Field->Name);
        if (!late) {
            // Colours that every file has are read unguarded. A missing or bad one raises out of
            // ShowScheme before any box changes, and ShowSchemeReported or the constructor's
            // caller handles it.
            colors.push_back(scheme.GetColor(b.Field->Name));
            continue;
        }
        try {
            colors.push_back(scheme.GetColor(b.Field->Name));
        } catch (const EMapColorSchemeError&) {
            // A late colour the scheme lacks or cannot read shows its fallback; a missing CCColor
            // shows 0x800000.
            colors.push_back(late->Fallback);
        }
    }
    edtSchemeName->setText(QString::fromStdString(scheme.GetName()));
    // colors[i] belongs to boxes_[i], because both loops walk boxes_ in the same order.
    for (size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i].Box->SetSelected(static_cast<TColor>(colors[i]));
}

void TfrmColorsManager::ShowSchemeReported(int Index)
{
    try {
        ShowScheme(Index);
    } catch (const EMapColorSchemeError& e) {
        ShowMessageBox(e.what(), GetApplicationTitle(), MB_OK | MB_ICONERROR);
    }
}

void TfrmColorsManager::WriteScheme(TXMLSchemeType Scheme)
{
    // The name is written as typed, untrimmed, even though btnUpdateClick checked its trimmed
    // form.
    Scheme.SetName(edtSchemeName->text().toStdString());
    for (const TBox& b : boxes_)
        Scheme.SetColor(b.Field->Name, static_cast<int32_t>(b.Box->Selected()));
}

void TfrmColorsManager::FillColorRecord()
{
    // The opener's record when ColorRecord is set, otherwise ownRecord_. Each box then overwrites
    // its field through the member pointer.
    TMapColorRecord& record = ColorRecord ? *ColorRecord : ownRecord_;
    for (const TBox& b : boxes_)
        record.*(b.Field->Member) = static_cast<int32_t>(b.Box->Selected());
}

void TfrmColorsManager::SendColors()
{
    FillColorRecord();
    // Makes the same choice of record as FillColorRecord, so the record just filled is the one
    // sent.
    SendMapColors(TargetWindow, Handle(), ColorRecord ? *ColorRecord : ownRecord_);
}

// findChildren walks all descendants, including the boxes on the tab pages. Widgets tagged
// TagAlways (the pages, Preview, Help) are left as they are and stay enabled.
void TfrmColorsManager::SetEditMode(bool On)
{
    editMode_ = On;
    for (QWidget* w : findChildren<QWidget*>()) {
        const QVariant tag = w->property(kTagProperty);
        if (!tag.isValid())
            continue;
        if (tag.toInt() == TagEdit)
            w->setEnabled(On);
        else if (tag.toInt() == TagBrowse)
            w->setEnabled(!On);
    }
}

void TfrmColorsManager::keyPressEvent(QKeyEvent* Event)
{
    // Escape is swallowed only in edit mode and only without modifiers. In any other case it
    // reaches QDialog, which rejects.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && editMode_) {
        Event->accept();
        return;
    }
    // Without OnHelp, F1 passes on to QDialog like any other key.
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && OnHelp) {
        Event->accept();
        btnHelpClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmColorsManager::showEvent(QShowEvent* Event)
{
    // Re-evaluated on every show, so setting OnHelp after construction is enough to bring up the
    // button.
    btnHelp->setVisible(static_cast<bool>(OnHelp));
    QDialog::showEvent(Event);
}

void TfrmColorsManager::btnHelpClick()
{
    // One page covers the dialog, its pages and its boxes.
    if (OnHelp)
        OnHelp(HelpContext);
}

// Reached through currentRowChanged. When the new row is not selected, SelectedIndex gives -1 and
// the built-in colours are shown.
void TfrmColorsManager::lstColorSchemesClick() { ShowSchemeReported(SelectedIndex()); }

void TfrmColorsManager::btnAddClick()
{
    // The boxes keep the colours shown: a new scheme starts as a copy.
    Adding = true;
    // Adding tells the next Update to insert a scheme rather than rewrite the selected one.
    edtSchemeName->clear();
    SetEditMode(true);
}

void TfrmColorsManager::btnEditClick()
{
    // With no scheme to rewrite (an empty list) the edit makes a new one.
    Adding = SelectedIndex() < 0;
    SetEditMode(true);
}

void TfrmColorsManager::btnUpdateClick()
{
    // A name of spaces only counts as empty. The name edit lives on the map page, so that page is
    // brought forward before it takes focus.
    if (edtSchemeName->text().trimmed().isEmpty()) {
        ShowErrorBoxFmt("Invalid or empty string in %s field", {edtSchemeName->EditLabel()->Caption().toStdString()});
        PageControl->setCurrentWidget(TabMap);
        edtSchemeName->setFocus();
        return;
    }
    const int selected = SelectedIndex();
    // Nothing selected also forces an insert, so there is always a scheme element to write into.
    const bool adding = Adding || selected < 0;
    // Add appends a new Scheme element to the loaded document, and WriteScheme fills it with the
    // name and all colours.
    const TXMLSchemeType scheme = adding ? schemes_->Add() : lineSchemes_[static_cast<size_t>(selected)];
    WriteScheme(scheme);
    Modified = true;
    // The new list row and its lineSchemes_ entry are added together, keeping row i paired with
    // lineSchemes_[i].
    if (adding) {
        lstColorSchemes->addItem(edtSchemeName->text());
        lineSchemes_.push_back(scheme);
    } else {
        lstColorSchemes->item(selected)->setText(edtSchemeName->text());
    }
    SetEditMode(false);
    // The new scheme becomes the last line; it is selected and read back from the document into
    // the name and boxes.
    if (adding) {
        const int last = lstColorSchemes->count() - 1;
        SelectLine(last);
        ShowSchemeReported(last);
    }
}

void TfrmColorsManager::btnDiscardClick()
{
    // Leaving edit mode restores nothing. The boxes keep the edited colours until another scheme
    // is shown.
    if (AskQuestion("Discard Changes. Are you sure?", false) == IDYES)
        SetEditMode(false);
}

void TfrmColorsManager::btnRemoveClick()
{
    const int index = SelectedIndex();
    // Remove needs a selected line; a current row without a selected item also ends here.
    if (index < 0) {
        ShowMessageBox("Select a color scheme to delete in the scheme list first", GetApplicationTitle(),
                       MB_OK | MB_ICONERROR);
        return;
    }
    const TXMLSchemeType scheme = lineSchemes_[static_cast<size_t>(index)];
    if (AskQuestionFmt("Delete %s. Are you sure?", {scheme.GetName()}, false) != IDYES)
        return;
    // The scheme goes from the document, lineSchemes_ and the list at the same index, so the three
    // stay aligned.
    schemes_->Remove(scheme);
    lineSchemes_.erase(lineSchemes_.begin() + index);
    // takeItem hands the item to the caller, so it is deleted here.
    delete lstColorSchemes->takeItem(index);
    // The removal is a change of the file like an update, saved on closing.
    Modified = true;
    const int next = index > 0 ? index - 1 : 0;
    SelectLine(next);
    // SelectedIndex rather than next, so a cleared selection shows the built-in colours.
    ShowSchemeReported(SelectedIndex());
}

// Preview sends without setting ColorsUsed, so the opener can still put its old colours back.
void TfrmColorsManager::btnPreviewClick() { SendColors(); }

void TfrmColorsManager::btnUseClick()
{
    SendColors();
    ColorsUsed = true;
}

void TfrmColorsManager::btnSaveClick()
{
    const std::string path = GetColorSchemesFileName();
    const int code = schemes_->Save(path);
    // A non-zero code is handed to the OS error box. Modified stays true, and the close that
    // follows does not ask again.
    if (code != 0) {
        ShowOsErrorBox("The color schemes could not be saved to " + path, code);
        return;
    }
    Modified = false;
}

void TfrmColorsManager::FormCloseQuery(int Result, bool& CanClose)
{
    CanClose = true;
    // Any answer but Yes closes without saving. A failed save is reported, and the dialog closes
    // anyway.
    if (Modified && AskQuestion("Current color scheme has been modified. Save changes?", false) == IDYES)
        btnSaveClick();
}

void TfrmColorsManager::done(int Result)
{
    bool canClose = true;
    FormCloseQuery(Result, canClose);
    // FormCloseQuery always sets canClose true, so every accept or reject closes.
    if (canClose)
        QDialog::done(Result);
}

// Only construction is guarded here: an unreadable file or a first scheme missing a colour.
// Colours that fail to show later are reported inside the dialog.
bool ExecuteColorsManager(QWidget* Owner, HWND TargetWindow, TMapColorRecord& Colors,
                          std::function<void(int Context)> ShowHelp)
{
    std::unique_ptr<TfrmColorsManager> form;
    try {
        form = std::make_unique<TfrmColorsManager>(Owner);
    } catch (const EMapColorSchemeError& e) {
        ShowMessageBox(e.what(), GetApplicationTitle(), MB_OK | MB_ICONERROR);
        return false;
    }
    // Set after construction because FormCreate resets these fields to null.
    form->TargetWindow = TargetWindow;
    form->ColorRecord = &Colors;
    form->OnHelp = std::move(ShowHelp);
    // Blocks until the dialog closes. ColorsUsed is true only when Use was pressed at least once,
    // even if Cancel closed the dialog afterwards.
    RunModal(*form);
    return form->ColorsUsed;
}
