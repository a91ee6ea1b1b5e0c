// The aircraft database manager: the list of the aircraft file, the editors
// of one aircraft, the take-off speed checks, the imports and the export,
// and saving the list back to the aircraft file.
#include "plan/ui/aircraft.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <cstring>
#include <vector>

#include "core/acftfile.h"
#include "core/kvxmath.h"
#include "core/kvxutils.h"
#include "core/ui/LabeledEdit.h"
#include "core/ui/editlistbox.h"
#include "core/ui/filefilters.h"
#include "core/ui/floatedit.h"
#include "plan/acf_xml.h"
#include "plan/ui/dlgctrls.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"
#include "platform/records.h"

namespace {

// Settings section under which the last import and export folders are kept in Store.
const char* const kSection = "frmKvxAircraft";
// Dynamic property that marks the controls used only while a record is being edited; EnableButtons
// compares it with EditingTag.
const char* const kTagProperty = "Tag";
// The filters are pipe-separated pairs of caption and pattern, which FileDialogNameFilters turns
// into Qt name filters.
const char* const kXmlFilter = "XML files (*.xml)|*.xml|All files (*.*)|*.*";
const char* const kRtplotFilter = "Rtplot 4.0 (*.fpa)|*.fpa|All files (*.*)|*.*";

// Largest values the editors take: what the block's fields hold (the 32-bit
// ones as the aircraft list writes them, signed).
constexpr long double kMax16 = 65535;
// The 32-bit limit is the largest signed 32-bit value, so an editor never produces a number the
// aircraft list would read back as negative.
constexpr long double kMax32 = 2147483647;

// Records hold CP-1252 text; this converts it to a QString by way of UTF-8.
QString Text(const std::string& Cp1252) { return QString::fromStdString(Cp1252ToUtf8(Cp1252)); }

// Buttons are placed at fixed pixel positions and are 25 pixels high; auto-default is turned off
// so a focused button does not take the Enter key as its own.
QPushButton* MakeButton(QWidget* Parent, const char* Name, const char* Caption, const char* Hint, int Left,
                        int Top, int Width = 66)
{
    auto* button = new QPushButton(QString::fromUtf8(Caption), Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setToolTip(QString::fromUtf8(Hint));
    button->setAutoDefault(false);
    button->setGeometry(Left, Top, Width, 25);
    return button;
}

// A numeric box with its caption above and its unit to the right.
TFloatEdit* MakeNumber(QWidget* Parent, const char* Name, const char* Caption, const char* Unit, const char* Hint,
                       long double Max, int Left, int Top, int Width = 60)
{
    // The box takes whole numbers only, with Max as its upper limit; the unit label, when given,
    // sits 4 pixels to the right of the box.
    auto* edit = new TFloatEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setGeometry(Left, Top, Width, 22);
    SetUpFloatEdit(edit, QString::fromUtf8(Caption), QString::fromUtf8(Hint), Max);
    edit->SetDecimal(0);
    if (Unit && *Unit) {
        auto* unit = new QLabel(QString::fromUtf8(Unit), Parent);
        unit->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Unit"));
        unit->setGeometry(Left + Width + 4, Top + 3, 52, 16);
    }
    return edit;
}

// The list box's selected row; -1 when no row is selected.
int SelectedRowOf(const QListWidget* List)
{
    const int row = List->currentRow();
    // A current row counts only when it is also selected, because clearSelection can leave a
    // current row that is no longer selected.
    if (row < 0 || row >= List->count() || !List->item(row)->isSelected())
        return -1;
    return row;
}

// Both keep only the low bits of the two's-complement value, so -1 becomes 65535 or 4294967295;
// the editors' maximums keep normal input inside the field's range.
uint16_t Low16(int64_t Value) { return static_cast<uint16_t>(static_cast<uint64_t>(Value)); }
uint32_t Low32(int64_t Value) { return static_cast<uint32_t>(static_cast<uint64_t>(Value)); }

// Callback for SaveAircraftFile: Context is the aircraft list, and Record gets the block at Index;
// an invalid Index leaves Record as it was passed in, and every call returns true.
bool SaveRecord(TAircraftBlock& Record, int Index, void* Context)
{
    const auto* list = static_cast<const TAircraftList*>(Context);
    if (list->Valid(Index))
        Record = list->Block(Index);
    return true;
}

} // namespace

// The widgets must exist before FormCreate loads the aircraft file into lstViewCraft.
TfrmKvxAircraft::TfrmKvxAircraft(QWidget* parent) : QDialog(parent)
{
    CreateControls();
    FormCreate();
}

TfrmKvxAircraft::~TfrmKvxAircraft() = default;

void TfrmKvxAircraft::CreateControls()
{
    setObjectName(QStringLiteral("frmKvxAircraft"));
    setWindowTitle(QStringLiteral("Aircraft database manager"));
    // The dialog has a fixed size because every control is placed at an absolute pixel position.
    setFixedSize(640, 456);

    lstViewCraft = new TLabeledListBox(this);
    lstViewCraft->setObjectName(QStringLiteral("lstViewCraft"));
    lstViewCraft->setGeometry(8, 24, 200, 362);
    lstViewCraft->EditLabel()->SetCaption(QStringLiteral("Available Aircraft"));
    lstViewCraft->setSelectionMode(QAbstractItemView::SingleSelection);
    // The custom context menu policy lets the connection further down pop up popAircraft at the
    // click point.
    lstViewCraft->setContextMenuPolicy(Qt::CustomContextMenu);

    edtPlaneName = new TLabeledEdit(this);
    edtPlaneName->setObjectName(QStringLiteral("edtPlaneName"));
    edtPlaneName->setGeometry(220, 24, 262, 22);
    edtPlaneName->EditLabel()->SetCaption(QStringLiteral("Description"));
    edtPlaneName->setMaxLength(60);
    edtPlaneName->setStyleSheet(QStringLiteral("color: blue"));
    btnUpdate = MakeButton(this, "btnUpdate", "&Update", "Update current record", 490, 22, 68);
    btnCancel = MakeButton(this, "btnCancel", "&Cancel", "Cancel (don't update this record)", 564, 22, 68);
    // Only Update and Cancel carry the editing tag, so EnableButtons turns on exactly these two
    // while editing and every other button while browsing.
    btnUpdate->setProperty(kTagProperty, EditingTag);
    btnCancel->setProperty(kTagProperty, EditingTag);

    edtFlightLevel = MakeNumber(this, "edtFlightLevel", "Ceiling", "feet", "Maximum altitude this plane may reach",
                                kMax32, 220, 72, 70);
    edtCost = MakeNumber(this, "edtCost", "Cost", "$/Hr.", "Average cost of one hour of flight (US Dollars)", kMax32,
                         352, 72, 70);
    edtFuelCapacity = MakeNumber(this, "edtFuelCapacity", "Fuel cap.", "gall.",
                                 "Fuel capacity of this aircraft (galloons)", kMax32, 490, 72, 70);

    lblReliability = new QLabel(QStringLiteral("-  Reliability  +"), this);
    lblReliability->setObjectName(QStringLiteral("lblReliability"));
    lblReliability->setGeometry(220, 104, 200, 16);
    lblReliability->setAlignment(Qt::AlignHCenter);
    // The slider shows reliability reversed: ShowBlock places the handle at 100 minus the stored
    // value, and ReadEditors reverses it again.
    sldReliability = new QSlider(Qt::Horizontal, this);
    sldReliability->setObjectName(QStringLiteral("sldReliability"));
    sldReliability->setGeometry(220, 120, 200, 30);
    sldReliability->setRange(0, 100);
    sldReliability->setPageStep(5);
    sldReliability->setTickInterval(10);
    sldReliability->setTickPosition(QSlider::TicksBelow);
    sldReliability->setToolTip(QStringLiteral("Aircraft reliability factor (0:unrel to 100:rel)"));
    // The position tip: while the handle is dragged, a tip below it shows
    // the position and follows the handle.
    connect(sldReliability, &QSlider::sliderPressed, this,
            [this] { ShowReliabilityTip(sldReliability->sliderPosition()); });
    // sliderMoved passes the new handle position, which the tip shows and follows.
    connect(sldReliability, &QSlider::sliderMoved, this, &TfrmKvxAircraft::ShowReliabilityTip);
    connect(sldReliability, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });

    chkHeavy = new QCheckBox(QStringLiteral("Heavy aircraft"), this);
    chkHeavy->setObjectName(QStringLiteral("chkHeavy"));
    chkHeavy->setGeometry(440, 108, 190, 20);
    chkHeavy->setToolTip(QStringLiteral("Check this switch if plane is a Heavy (747, 767, etc.)"));
    chkCopilot = new QCheckBox(QStringLiteral("Uses Copilot"), this);
    chkCopilot->setObjectName(QStringLiteral("chkCopilot"));
    chkCopilot->setGeometry(440, 130, 190, 20);
    chkCopilot->setToolTip(QStringLiteral("Check this switch if plane needs copilot for takeoff"));

    lstCraftType = new TLabeledListBox(this);
    lstCraftType->setObjectName(QStringLiteral("lstCraftType"));
    lstCraftType->setGeometry(220, 178, 130, 58);
    lstCraftType->EditLabel()->SetCaption(QStringLiteral("Engine Type"));
    // The row index is stored as the record's CraftType, so the order of these rows must match the
    // engine type values, ctJet among them.
    lstCraftType->addItems({QStringLiteral("Jet"), QStringLiteral("Turbo-Propeller"), QStringLiteral("Propeller")});
    lstCraftType->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCraftType->setProperty(kTagProperty, EditingTag);

    grpTakeOff = new QGroupBox(QStringLiteral("Take-Off Speeds (knots)"), this);
    grpTakeOff->setObjectName(QStringLiteral("grpTakeOff"));
    grpTakeOff->setGeometry(362, 160, 270, 76);
    // The take-off speed boxes take up to 65535, the range of the 16-bit fields they fill.
    edtV1Speed = MakeNumber(grpTakeOff, "edtV1Speed", "V1", nullptr, "V1 Speed", kMax16, 12, 42);
    edtVrSpeed = MakeNumber(grpTakeOff, "edtVrSpeed", "VR", nullptr, "Vr speed", kMax16, 100, 42);
    edtV2Speed = MakeNumber(grpTakeOff, "edtV2Speed", "V2", nullptr, "", kMax16, 188, 42);

    grpClimb = new QGroupBox(QStringLiteral("Climb"), this);
    grpClimb->setObjectName(QStringLiteral("grpClimb"));
    grpClimb->setGeometry(220, 246, 134, 140);
    edtClimbSpeed = MakeNumber(grpClimb, "edtClimbSpeed", "Speed", "kts", "Aircraft speed while on climb", kMax16, 8,
                               36);
    edtClimbRate = MakeNumber(grpClimb, "edtClimbRate", "Rate", "ft/min.", "Climb rate, in feet per minute", kMax16, 8,
                              74);
    edtClimbFuel = MakeNumber(grpClimb, "edtClimbFuel", "Fuel", "gal./hr.", "Fuel consumption during climb", kMax32,
                              8, 112);

    grpDescent = new QGroupBox(QStringLiteral("Descent"), this);
    grpDescent->setObjectName(QStringLiteral("grpDescent"));
    grpDescent->setGeometry(360, 246, 134, 140);
    edtDescentSpeed = MakeNumber(grpDescent, "edtDescentSpeed", "Speed", "kts", "Aircraft speed while on descent",
                                 kMax16, 8, 36);
    edtDescentRate = MakeNumber(grpDescent, "edtDescentRate", "Rate", "ft/min.", "Descent rate, in feet per minutes",
                                kMax16, 8, 74);
    edtDescentFuel = MakeNumber(grpDescent, "edtDescentFuel", "Fuel", "gal./hr.", "Fuel consumption during descent",
                                kMax32, 8, 112);

    grpCruise = new QGroupBox(QStringLiteral("Cruise"), this);
    grpCruise->setObjectName(QStringLiteral("grpCruise"));
    grpCruise->setGeometry(500, 246, 132, 140);
    edtCruiseSpeed = MakeNumber(grpCruise, "edtCruiseSpeed", "Speed", "kts", "Aircraft speed while on cruise", kMax32,
                                8, 36);
    edtCruiseFuel = MakeNumber(grpCruise, "edtCruiseFuel", "Fuel", "gal./hr.", "Fuel consumption during cruise",
                               kMax32, 8, 74);

    // The bottom row, left to right.
    const int top = 398;
    // The bottom row buttons are 66 pixels wide and placed 69 pixels apart.
    btnOk = MakeButton(this, "btnOk", "OK", "Accept changes and return", 8, top);
    btnSave = MakeButton(this, "btnSave", "&Save", "Save changes to database.", 77, top);
    btnNew = MakeButton(this, "btnNew", "N&ew", "Creates a new aircraft", 146, top);
    btnCopy = MakeButton(this, "btnCopy", "&Copy", "Copy current aircraft to a new entry", 215, top);
    btnSet = MakeButton(this, "btnSet", "Se&t", "Set current record as the active aircraft", 284, top);
    btnDel = MakeButton(this, "btnDel", "De&lete", "Delete current record", 353, top);
    btnEdit = MakeButton(this, "btnEdit", "E&dit", "Edit current record", 422, top);
    btnImport = MakeButton(this, "btnImport", "I&mport", "Import planes", 491, top);
    btnHelp = MakeButton(this, "btnHelp", "Help", "Invokes help", 560, top, 72);
    // The Help button stays hidden until showEvent finds that a help handler has been set.
    btnHelp->hide();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 432, 640, 24);
    StatusBar->setSizeGripEnabled(false);
    // The first panel has a fixed width and shows the position of the record; the second stretches
    // and shows the active aircraft.
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    }
    StatusPanels[0]->setFixedWidth(150);
    StatusBar->addWidget(StatusPanels[0]);
    StatusBar->addWidget(StatusPanels[1], 1);

    // The list's context menu repeats five buttons.
    popAircraft = new QMenu(this);
    popAircraft->setObjectName(QStringLiteral("popAircraft"));
    // Each menu item copies its button's caption and hint, and triggering it clicks the button, so
    // a disabled button's item does nothing.
    auto addItem = [this](const char* Name, QPushButton* Button) {
        QAction* a = popAircraft->addAction(Button->text());
        a->setObjectName(QString::fromLatin1(Name));
        a->setToolTip(Button->toolTip());
        a->setStatusTip(Button->toolTip());
        connect(a, &QAction::triggered, Button, &QPushButton::click);
    };
    addItem("popNew", btnNew);
    addItem("popEdit", btnEdit);
    addItem("popDelete", btnDel);
    popAircraft->addSeparator();
    addItem("popCopy", btnCopy);
    addItem("popSet", btnSet);

    // The import menu is popped up just below the Import button by btnImportClick.
    PopImport = new QMenu(this);
    PopImport->setObjectName(QStringLiteral("PopImport"));
    popImportFromRtplot = PopImport->addAction(QStringLiteral("&From Rtplot"));
    popImportFromRtplot->setObjectName(QStringLiteral("popImportFromRtplot"));
    popImportFromRtplot->setStatusTip(QStringLiteral("Import from Rtplot 4.0"));
    popImportFromXML = PopImport->addAction(QStringLiteral("From &XML"));
    popImportFromXML->setObjectName(QStringLiteral("popImportFromXML"));
    popImportFromXML->setStatusTip(QStringLiteral("Import aircrafts from a KVX XML difference file"));
    PopImport->addSeparator();
    popExportXML = PopImport->addAction(QStringLiteral("&To XML"));
    popExportXML->setObjectName(QStringLiteral("popExportXML"));
    popExportXML->setStatusTip(QStringLiteral("Export Aircraft Database to XML Difference File"));
    for (QAction* a : {popImportFromRtplot, popImportFromXML, popExportXML})
        a->setToolTip(a->statusTip());

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSave, &QPushButton::clicked, this, &TfrmKvxAircraft::btnSaveClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmKvxAircraft::btnNewClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmKvxAircraft::btnCopyClick);
    connect(btnSet, &QPushButton::clicked, this, &TfrmKvxAircraft::btnSetClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmKvxAircraft::btnDelClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmKvxAircraft::btnEditClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmKvxAircraft::btnImportClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmKvxAircraft::btnHelpClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmKvxAircraft::btnUpdateClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmKvxAircraft::btnCancelClick);
    connect(popImportFromRtplot, &QAction::triggered, this, &TfrmKvxAircraft::popImportRtplotClick);
    connect(popImportFromXML, &QAction::triggered, this, &TfrmKvxAircraft::popImportFromXMLClick);
    connect(popExportXML, &QAction::triggered, this, &TfrmKvxAircraft::popExportXMLClick);
    // A double click on an aircraft opens it for editing.
    connect(lstViewCraft, &QListWidget::itemDoubleClicked, this, [this] { btnEditClick(); });
    connect(lstViewCraft, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { popAircraft->popup(lstViewCraft->viewport()->mapToGlobal(Pos)); });
    // While ShowBlock fills the editors, showing_ blocks this handler, so the heavy flag of a
    // displayed record is not cleared or changed by the type change.
    connect(lstCraftType, &QListWidget::currentRowChanged, this, [this] {
        if (!showing_)
            lstCraftTypeClick();
    });
}

// Resets the dialog's state, loads every record of the aircraft file into the list, and starts in
// browse mode showing the active aircraft.
void TfrmKvxAircraft::FormCreate()
{
    ActiveChanged = false;
    Modified = false;
    EditingExisting = false;
    ActiveIndex = 0;
    // Until the file names an active aircraft, the active block is all zero bytes.
    std::memset(&ActiveBlock, 0, sizeof ActiveBlock);

    // The context carries the form through the callback's void pointer and records whether any
    // record was marked as the active one.
    struct TContext {
        TfrmKvxAircraft* Form;
        bool SelectedSeen = false;
    } context {this};
    // The callback runs once per record; IsSelected marks the record the file holds as the active
    // aircraft.
    EnumerateAircraftFile(
        this,
        [](const TAircraftBlock& Record, int, bool IsSelected, void* Ctx) {
            auto* c = static_cast<TContext*>(Ctx);
            // AddEntry moves ActiveIndex along with the entry it names.
            const int place = c->Form->AddEntry(Record);
            if (IsSelected) {
                // The active index is the list row the record went into, which can differ from its
                // position in the file.
                c->Form->ActiveIndex = place;
                c->Form->ActiveBlock = Record;
                c->SelectedSeen = true;
            }
            return true;
        },
        &context);
    // When the file marks no record as active, the first row becomes the active aircraft.
    if (!context.SelectedSeen)
        ActiveIndex = 0;

    // The active row is selected when it is valid; otherwise nothing is selected and the editors
    // show an empty block.
    SelectEntry(list_.Valid(ActiveIndex) ? ActiveIndex : -1);
    EnableEditors(false);
    EnableButtons(false);
    lstViewCraftClick();
    // Connected last: filling the list shows nothing until the window is ready.
    connect(lstViewCraft, &QListWidget::currentRowChanged, this, [this] {
        // While editing, row changes do not refill the editors; btnDelClick also raises editing_
        // to hold back the redraw during a removal.
        if (!editing_)
            lstViewCraftClick();
    });
}

// ---- Small helpers ----------------------------------------------------------------

void TfrmKvxAircraft::ShowReliabilityTip(int Position)
{
    // The style option mirrors the slider's state, but with Position in place of the current
    // value, so the style gives the handle rectangle for that position.
    QStyleOptionSlider option;
    option.initFrom(sldReliability);
    option.orientation = sldReliability->orientation();
    option.minimum = sldReliability->minimum();
    option.maximum = sldReliability->maximum();
    option.sliderPosition = Position;
    option.sliderValue = sldReliability->value();
    option.tickPosition = sldReliability->tickPosition();
    option.tickInterval = sldReliability->tickInterval();
    // The handle is drawn mirrored when the inverted appearance and a right-to-left direction
    // disagree.
    option.upsideDown = sldReliability->invertedAppearance() != (option.direction == Qt::RightToLeft);
    option.subControls = QStyle::SC_SliderHandle;
    const QRect handle =
        sldReliability->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, sldReliability);
    // Under the middle of the handle, below the track bar.
    const QPoint below(handle.center().x(), sldReliability->height());
    QToolTip::showText(sldReliability->mapToGlobal(below), QString::number(Position), sldReliability);
}

std::string TfrmKvxAircraft::GetCaption() const { return windowTitle().toStdString(); }

void TfrmKvxAircraft::SetCaption(const std::string& Caption) { setWindowTitle(QString::fromStdString(Caption)); }

// The list box row is checked against the aircraft list as well, so a row the list does not hold
// gives -1.
int TfrmKvxAircraft::SelectedIndex() const
{
    const int row = SelectedRowOf(lstViewCraft);
    return list_.Valid(row) ? row : -1;
}

// An invalid position clears both the current row and the selection, so SelectedRowOf afterwards
// returns -1.
void TfrmKvxAircraft::SelectEntry(int Position)
{
    if (list_.Valid(Position)) {
        lstViewCraft->setCurrentRow(Position);
    } else {
        lstViewCraft->setCurrentRow(-1);
        lstViewCraft->clearSelection();
    }
}

void TfrmKvxAircraft::ShowError(const std::string& Text)
{
    ShowMessageBox(Text, GetApplicationTitle(), MB_OK | MB_ICONERROR);
}

// Shows an error and returns -1 when nothing is selected; callers stop on a negative result.
int TfrmKvxAircraft::RequireSelection()
{
    const int selected = SelectedIndex();
    if (selected < 0)
        ShowError(Format("You need to select an entry from %s\rActually none are selected", {"Aircraft ListBox"}));
    return selected;
}

const TAircraftBlock* TfrmKvxAircraft::GetBlock(int Position)
{
    // The message counts from 1: with 3 entries, position 5 reports "Tried to select 6, but range
    // is 1 to 3".
    if (!list_.Valid(Position)) {
        ShowErrorBoxFmt("Tried to select an entry which is out of bounds\rTried to select %d, but range is 1 to %d",
                        {Position + 1, list_.Count()});
        return nullptr;
    }
    return &list_.Block(Position);
}

// Adds the block to the list, inserts its text at the row the list reports, and returns that row.
int TfrmKvxAircraft::AddEntry(const TAircraftBlock& Block)
{
    const bool hadEntries = list_.Count() > 0;
    const int place = list_.Add(Block);
    lstViewCraft->insertItem(place, Text(list_.Text(place)));
    // The active aircraft keeps its identity when an entry goes in before it.
    if (hadEntries && place <= ActiveIndex && ActiveIndex < list_.Count() - 1)
        ++ActiveIndex;
    return place;
}

// ---- Editors ------------------------------------------------------------------------

void TfrmKvxAircraft::ShowBlock(const TAircraftBlock& Block)
{
    showing_ = true;
    edtPlaneName->setText(Text(AircraftName(Block)));
    edtFlightLevel->SetValue(Block.CruiseAlt);
    edtCost->SetValue(Block.Cost);
    edtFuelCapacity->SetValue(Block.MaxFuel);
    // Example: a stored reliability of 20 puts the handle at 80.
    sldReliability->setValue(100 - static_cast<int>(Block.Reliability));
    chkHeavy->setChecked((Block.Flags & afIsHeavy) != 0);
    chkCopilot->setChecked((Block.Flags & afWantsCopilot) != 0);
    // A CraftType beyond the rows, such as 65535 from an empty selection, shows no engine type at
    // all.
    if (Block.CraftType < lstCraftType->count()) {
        lstCraftType->setCurrentRow(Block.CraftType);
    } else {
        lstCraftType->setCurrentRow(-1);
        lstCraftType->clearSelection();
    }
    edtV1Speed->SetValue(Block.V1Speed);
    edtVrSpeed->SetValue(Block.VRSpeed);
    edtV2Speed->SetValue(Block.V2Speed);
    edtClimbSpeed->SetValue(Block.ClimbSpeed);
    edtClimbRate->SetValue(Block.ClimbRate);
    edtClimbFuel->SetValue(Block.ClimbFuel);
    edtDescentSpeed->SetValue(Block.DescentSpeed);
    edtDescentRate->SetValue(Block.DescentRate);
    edtDescentFuel->SetValue(Block.DescentFuel);
    edtCruiseSpeed->SetValue(Block.CruiseSpeed);
    edtCruiseFuel->SetValue(Block.CruiseFuel);
    sldReliability->update();
    showing_ = false;
}

// Builds a block from the editors; zero-initialising it leaves zeros in every field no editor
// shows, which btnUpdateClick refills when it updates an existing entry.
TAircraftBlock TfrmKvxAircraft::ReadEditors()
{
    TAircraftBlock b {};
    b.RecordMark = AircraftRecordMark;
    if (chkHeavy->isChecked())
        b.Flags |= afIsHeavy;
    if (chkCopilot->isChecked())
        b.Flags |= afWantsCopilot;
    b.MaxFuel = Low32(edtFuelCapacity->AsInteger());
    b.Cost = static_cast<int32_t>(Low32(edtCost->AsInteger()));
    b.ClimbRate = Low16(edtClimbRate->AsInteger());
    b.ClimbSpeed = Low16(edtClimbSpeed->AsInteger());
    b.DescentRate = Low16(edtDescentRate->AsInteger());
    b.DescentSpeed = Low16(edtDescentSpeed->AsInteger());
    b.CruiseAlt = Low32(edtFlightLevel->AsInteger());
    b.ClimbFuel = Low32(edtClimbFuel->AsInteger());
    b.CruiseFuel = Low32(edtCruiseFuel->AsInteger());
    b.CruiseSpeed = Low32(edtCruiseSpeed->AsInteger());
    b.DescentFuel = Low32(edtDescentFuel->AsInteger());
    // With no engine type selected, -1 becomes 65535; btnUpdateClick refuses to save before that
    // can happen.
    b.CraftType = Low16(SelectedRowOf(lstCraftType));
    // Reverses the display mapping, so a handle at 80 stores 20.
    b.Reliability = Low16(100 - sldReliability->value());
    b.V1Speed = Low16(edtV1Speed->AsInteger());
    b.V2Speed = Low16(edtV2Speed->AsInteger());
    b.VRSpeed = Low16(edtVrSpeed->AsInteger());
    // The name goes into the fixed-size field as CP-1252, the encoding the records use.
    SetFixedString(b.Name, Utf8ToCp1252(edtPlaneName->text().toStdString()), false);
    return b;
}

// Checks V1, VR and V2 together; on failure it shows the matching message and focuses the
// offending box, V2 for any failure that is neither BadV1 nor BadVR.
bool TfrmKvxAircraft::CheckTakeOffSpeeds()
{
    const TTakeOffCheck check =
        ::CheckTakeOffSpeeds(edtV1Speed->AsInteger(), edtVrSpeed->AsInteger(), edtV2Speed->AsInteger());
    if (check == TTakeOffCheck::Ok)
        return true;
    ShowError(TakeOffCheckMessage(check));
    TFloatEdit* box = check == TTakeOffCheck::BadV1 ? edtV1Speed : check == TTakeOffCheck::BadVR ? edtVrSpeed
                                                                                                  : edtV2Speed;
    box->setFocus();
    return false;
}

// Example: the third of 12 records with a range of 850 nm shows "3 of 12 - (850 nm)"; with nothing
// selected it shows "12 records"; the active aircraft is shown counting from 1.
void TfrmKvxAircraft::UpdateStatusBar()
{
    const int selected = SelectedIndex();
    std::string first;
    if (selected < 0) {
        first = Format("%d records", {list_.Count()});
    } else {
        first = Format("%d of %d", {selected + 1, list_.Count()}) +
                Format(" - (%d nm)", {AircraftRange(list_.Block(selected))});
    }
    StatusPanels[0]->setText(QString::fromStdString(first));
    StatusPanels[1]->setText(QString::fromStdString(Format("Active aircraft: %d", {ActiveIndex + 1})));
}

void TfrmKvxAircraft::EnableEditors(bool On)
{
    // findChildren searches recursively, so this also reaches the boxes inside the take-off,
    // climb, descent and cruise groups.
    for (TFloatEdit* edit : findChildren<TFloatEdit*>())
        edit->setEnabled(On);
    edtPlaneName->setEnabled(On);
    sldReliability->setEnabled(On);
    chkHeavy->setEnabled(On);
    chkCopilot->setEnabled(On);
    lstCraftType->setEnabled(On);
    // The aircraft list is disabled while editing, so the selection that Update writes back to
    // cannot change underneath the editors.
    lstViewCraft->setEnabled(!On);
}

// Sets editing_ and enables each button whose tag matches the mode: tagged buttons only while
// editing, all others only while browsing.
void TfrmKvxAircraft::EnableButtons(bool Editing)
{
    editing_ = Editing;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const bool editingButton = button->property(kTagProperty).toInt() == EditingTag;
        button->setEnabled(editingButton == Editing);
    }
}

// ---- Browsing and editing ------------------------------------------------------------

void TfrmKvxAircraft::lstViewCraftClick()
{
    // With no selection an empty block is shown, which clears the editors.
    const int selected = SelectedIndex();
    ShowBlock(selected >= 0 ? list_.Block(selected) : TAircraftBlock {});
    UpdateStatusBar();
}

void TfrmKvxAircraft::btnNewClick()
{
    // Clearing EditingExisting makes Update add a new entry instead of replacing the selected one.
    EditingExisting = false;
    ShowBlock(TAircraftBlock {});
    EnableButtons(true);
    EnableEditors(true);
}

void TfrmKvxAircraft::btnCopyClick()
{
    const int selected = RequireSelection();
    if (selected < 0)
        return;
    // The block is copied before btnNewClick clears the editors; only what the editors show
    // reaches the new entry, since ReadEditors zeroes the other fields.
    const TAircraftBlock copy = list_.Block(selected);
    EnableButtons(false);
    btnNewClick();
    ShowBlock(copy);
}

void TfrmKvxAircraft::btnEditClick()
{
    const int selected = RequireSelection();
    if (selected < 0)
        return;
    // The block as it was before editing is kept so Update can carry over hidden fields and detect
    // whether anything changed.
    BlockBeforeEdit = list_.Block(selected);
    ShowBlock(BlockBeforeEdit);
    EnableButtons(true);
    EnableEditors(true);
    EditingExisting = true;
}

// Leaves edit mode and redisplays the selected record, discarding anything typed; btnUpdateClick
// ends the same way.
void TfrmKvxAircraft::btnCancelClick()
{
    EnableEditors(false);
    EnableButtons(false);
    lstViewCraftClick();
}

void TfrmKvxAircraft::lstCraftTypeClick()
{
    // Only a jet can be a heavy.
    if (SelectedRowOf(lstCraftType) == ctJet) {
        chkHeavy->setEnabled(true);
    } else {
        chkHeavy->setChecked(false);
        chkHeavy->setEnabled(false);
    }
}

// Checks the name, then the engine type, then the take-off speeds, focusing the first field that
// fails and leaving edit mode open.
void TfrmKvxAircraft::btnUpdateClick()
{
    const std::string name = edtPlaneName->text().toStdString();
    std::string trimmed = name;
    // Trailing spaces and control characters are ignored, so a name of only spaces counts as
    // empty.
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 32)
        trimmed.pop_back();
    if (trimmed.empty()) {
        ShowError("Aircraft Name field may not be empty");
        edtPlaneName->setFocus();
        return;
    }
    if (SelectedRowOf(lstCraftType) < 0) {
        ShowError("You must specify an Aircraft type!");
        lstCraftType->setFocus();
        return;
    }
    if (!CheckTakeOffSpeeds())
        return;

    TAircraftBlock block = ReadEditors();
    if (EditingExisting) {
        const int selected = SelectedIndex();
        // What the editors do not show travels on with the aircraft, so an
        // Update without a change leaves the entry exactly as it was.
        block.TotalNm = BlockBeforeEdit.TotalNm;
        std::memcpy(block.Reserved, BlockBeforeEdit.Reserved, sizeof block.Reserved);
        // Nothing is marked modified when the edited block matches the original byte for byte.
        if (selected >= 0 && std::memcmp(&block, &BlockBeforeEdit, sizeof block) != 0) {
            Modified = true;
            list_.Replace(selected, block);
            lstViewCraft->item(selected)->setText(Text(list_.Text(selected)));
            // When the active aircraft is edited, the copy held as the active block follows the
            // new figures.
            if (selected == ActiveIndex) {
                ActiveBlock = block;
                ActiveChanged = true;
            }
            UpdateStatusBar();
        }
    } else {
        // A new aircraft becomes the active one, for the list, the file and
        // the plan alike.
        const int place = AddEntry(block);
        ActiveIndex = place;
        ActiveBlock = block;
        ActiveChanged = true;
        SelectEntry(place);
        UpdateStatusBar();
        Modified = true;
    }
    // Returns to browse mode and shows the selected record.
    btnCancelClick();
}

// Makes the selected aircraft the active one; this marks the database modified because the file
// stores which record is active.
void TfrmKvxAircraft::btnSetClick()
{
    const int selected = RequireSelection();
    if (selected < 0)
        return;
    ActiveIndex = selected;
    ActiveBlock = list_.Block(selected);
    ActiveChanged = true;
    UpdateStatusBar();
    Modified = true;
}

void TfrmKvxAircraft::btnDelClick()
{
    // The count is checked before the selection, so the last remaining aircraft can never be
    // deleted.
    if (list_.Count() == 1) {
        ShowError("At least one aircraft must be defined, KVX may not work otherwise!");
        return;
    }
    const int selected = RequireSelection();
    if (selected < 0)
        return;
    if (AskQuestionFmt("Delete %s. Are you sure?", {Cp1252ToUtf8(list_.Text(selected))}, false) != IDYES)
        return;
    // An active index that no longer names an entry falls back to the first row.
    if (!list_.Valid(ActiveIndex)) {
        ActiveIndex = 0;
        Modified = true;
    }
    // The active aircraft is followed to its new place; when it is the one
    // deleted, the first entry takes its place in the file.
    if (selected < ActiveIndex)
        --ActiveIndex;
    else if (selected == ActiveIndex)
        ActiveIndex = 0;

    list_.Delete(selected);
    editing_ = true;  // the row change below is shown once, at the end
    delete lstViewCraft->takeItem(selected);
    editing_ = false;
    // The same row stays selected, or the new last row when the last one was deleted: deleting row
    // 4 of 5 selects row 3.
    if (list_.Count() > 0)
        SelectEntry(selected < list_.Count() ? selected : list_.Count() - 1);
    Modified = true;
    // Runs after editing_ is cleared, showing the newly selected record once.
    lstViewCraftClick();
}

// ---- Saving and closing ------------------------------------------------------------

void TfrmKvxAircraft::btnSaveClick()
{
    // SaveAircraftFile receives the count and the active index and calls SaveRecord for each
    // record; only a result of 0 clears Modified.
    if (SaveAircraftFile(this, list_.Count(), ActiveIndex, const_cast<TAircraftList*>(&list_), SaveRecord) == 0)
        Modified = false;
}

// Returns whether the dialog may close: with unsaved changes the user is asked to save, discard or
// cancel, and cancel keeps it open.
bool TfrmKvxAircraft::FormCloseQuery()
{
    if (!Modified)
        return true;
    switch (AskQuestionFmt("%s has changed. Save it?", {"Aircraft Database File"}, true)) {
    case IDYES:
        btnSaveClick();
        // A save that failed has said so; closing now would lose the changes.
        return !Modified;
    case IDNO:
        return true;
    default:
        return false;
    }
}

// QDialog's accept and reject both end in done, so OK, Escape and closing the window all go
// through the save question.
void TfrmKvxAircraft::done(int Result)
{
    if (FormCloseQuery())
        QDialog::done(Result);
}

void TfrmKvxAircraft::keyPressEvent(QKeyEvent* Event)
{
    // While editing, Escape cancels the edit instead of closing the dialog.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && editing_) {
        Event->accept();
        btnCancelClick();
        return;
    }
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier && OnHelp) {
        // The controls have a page of their own; the window's page otherwise.
        Event->accept();
        // F1 opens the controls' help page when a control has focus, and the window's page
        // otherwise.
        OnHelp(focusWidget() && focusWidget() != this ? ControlsHelpContext : HelpContext);
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmKvxAircraft::showEvent(QShowEvent* Event)
{
    // The Help button is shown only when a help handler has been set.
    btnHelp->setVisible(static_cast<bool>(OnHelp));
    QDialog::showEvent(Event);
}

void TfrmKvxAircraft::btnHelpClick()
{
    if (OnHelp)
        OnHelp(HelpContext);
}

// ---- Import and export ---------------------------------------------------------------

std::string TfrmKvxAircraft::AskFile(const char* ObjectName, const std::string& Filter, const char* DefaultExt,
                                     const char* FolderKey, bool Save)
{
    // The dialog opens in the folder last stored under FolderKey, or Qt's default when there is no
    // store or nothing is stored.
    const std::string folder = Store ? Store->ReadString(kSection, FolderKey, "") : std::string();
    QFileDialog dialog(this, Save ? QStringLiteral("Save As") : QStringLiteral("Open"), QString::fromStdString(folder));
    dialog.setObjectName(QString::fromLatin1(ObjectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList shown;
    dialog.setNameFilters(FileDialogNameFilters(Filter, shown));
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The default suffix is added when the typed name has none.
    if (DefaultExt)
        dialog.setDefaultSuffix(QString::fromLatin1(DefaultExt));
    // A cancelled dialog, or one that returns no file, yields an empty string, which every caller
    // treats as "do nothing".
    if (RunModal(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

// Stores the chosen file's absolute folder, with a trailing backslash, under FolderKey for the
// next dialog.
void TfrmKvxAircraft::StoreFolder(const char* FolderKey, const std::string& File)
{
    if (Store)
        Store->WriteString(kSection, FolderKey,
                           AppendBackslash(QFileInfo(QString::fromStdString(File)).absolutePath().toStdString()));
}

void TfrmKvxAircraft::btnImportClick()
{
    PopImport->popup(btnImport->mapToGlobal(QPoint(0, btnImport->height())));
}

void TfrmKvxAircraft::popImportRtplotClick()
{
    // The folder is stored after the read, whether the file was read or not.
    const std::string file = AskFile("OpenDialog", kRtplotFilter, nullptr, "LastRtplot40Import", false);
    if (file.empty())
        return;
    TAircraftBlock block;
    // A result of 0 means the file was read; the aircraft is not added until Update is pressed.
    if (ReadRtplotAircraftFile(file, block) == 0) {
        // The user reviews the figures and adds the aircraft with Update.
        btnNewClick();
        ShowBlock(block);
    }
    StoreFolder("LastRtplot40Import", file);
}

void TfrmKvxAircraft::popImportFromXMLClick()
{
    const std::string file = AskFile("OpenDialog", kXmlFilter, "xml", "LastAcfXmlImport", false);
    if (file.empty())
        return;
    // Kept before the file is read, so it stays even when the file fails.
    StoreFolder("LastAcfXmlImport", file);
    std::vector<TAircraftBlock> aircraft;
    // A non-zero result means the file could not be read, and nothing is added.
    if (ReadAircraftListFile(file, aircraft) != 0)
        return;
    int added = 0;
    for (const TAircraftBlock& block : aircraft) {
        // An aircraft added here counts for the names after it.
        if (list_.FindExact(AircraftName(block)) >= 0)
            continue;
        AddEntry(block);
        ++added;
    }
    if (added > 0) {
        // Imported aircraft reach the file through Save, or the close question.
        Modified = true;
        UpdateStatusBar();
    }
}

// Writes every block of the list to the chosen XML file; the folder is stored before the write.
void TfrmKvxAircraft::popExportXMLClick()
{
    const std::string file = AskFile("SaveDialog", kXmlFilter, "xml", "LastAcfXmlExport", true);
    if (file.empty())
        return;
    StoreFolder("LastAcfXmlExport", file);
    WriteAircraftListFile(file, list_.Blocks());
}
