// The entries window.
#include "app/logbook/logbook.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/logbook/lberror.h"
#include "core/acftfile.h"
#include "core/ui/editlistbox.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "plan/fsxplanfile.h"
#include "plan/kvx4_plan_model.h"
#include "plan/oldplan.h"
#include "plan/planfile.h"
#include "plan/ui/lbform.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"
#include "platform/records.h"

namespace {

// Caption and pattern pairs. The open dialog numbers them from 1 in this order: own plan, older
// plan, simulator plan, all files. CollectFromPlanFile switches on that number. The older and
// simulator plans share *.pln, so the chosen filter, not the extension, picks the reader.
const char* const PlanFilter =
    "Flight Plan files (*.kvx4)|*.kvx4|Old KVX Plan files (*.pln)|*.pln|Flight Simulator/X Plan files "
    "(*.pln)|*.pln|All files (*.*)|*.*";

// The wType value that marks a leg or an XML element as an airport, checked by both the older
// reader's callback and the own-plan reader.
constexpr uint16_t AirportKind = 4;

// Converts the plan and aircraft files' Windows-1252 bytes to UTF-8 before they become a QString.
QString FromCp1252(const std::string& Bytes) { return QString::fromStdString(Cp1252ToUtf8(Bytes)); }

// What the older plan reader hands over, gathered until the whole file has
// read: a file that fails part-way changes nothing.
struct TLegacyCollect {
    // Filled in place by CollectLegacyLeg; destination may still be added by FinishLegacyCollect.
    TCollectedAirports Airports;
    // Counts callback calls, so only the very first call sees zero.
    int Legs = 0;
    // The file numbers its legs (the third generation: Index of LastIndex).
    bool Numbered = false;
    // The last leg handed over, for files that do not number their legs.
    bool LastIsAirport = false;
    QString LastIcao, LastName;
};

// The leg callback of the older plan reader: the first leg, when an airport,
// is the departure; the last one, when an airport, the destination. The
// first two generations pass 0 as both Index and LastIndex, so there the
// last leg is the last one handed over (see FinishLegacyCollect); without
// that, every airport of such a plan would count as its departure.
int CollectLegacyLeg(const TLegacyLegRecord& Leg, void* Context, int Index, int LastIndex)
{
    // Context is the TLegacyCollect that CollectFromPlanFile passes to ReadLegacyPlanFile.
    auto& c = *static_cast<TLegacyCollect*>(Context);
    const bool first = c.Legs++ == 0;
    const bool airport = Leg.wType == AirportKind;
    // A non-airport leg yields empty ident and name, so it also clears any remembered last
    // airport.
    const QString ident = airport ? FromCp1252(FixedString(Leg.Ident)) : QString();
    const QString name = airport ? FromCp1252(FixedString(Leg.Name)) : QString();
    // Trace of a numbered three-leg file, calls (0,2), (1,2), (2,2): the first sets the departure,
    // the second only marks Numbered, the third sets the destination. An unnumbered file calls
    // with (0,0) each time: the first gives the departure and the rest only update the last leg.
    if (first && Index == 0) {
        if (airport) {
            c.Airports.HasDeparture = true;
            c.Airports.DepartureIcao = ident;
            c.Airports.DepartureName = name;
        }
    } else if (LastIndex > 0) {
        c.Numbered = true;
        if (Index == LastIndex && airport) {
            c.Airports.HasDestination = true;
            c.Airports.DestinationIcao = ident;
            c.Airports.DestinationName = name;
        }
    }
    // The first leg is never remembered as the last one, so a one-leg plan gets no destination
    // equal to its departure.
    if (!first) {
        c.LastIsAirport = airport;
        c.LastIcao = ident;
        c.LastName = name;
    }
    return 1;
}

// Called only after the whole file read without error. For unnumbered files it takes the
// destination from the last remembered leg, and only when that leg is an airport.
void FinishLegacyCollect(TLegacyCollect& c)
{
    if (c.Numbered || !c.LastIsAirport)
        return;
    c.Airports.HasDestination = true;
    c.Airports.DestinationIcao = c.LastIcao;
    c.Airports.DestinationName = c.LastName;
}

// The record callback of the aircraft file: every name goes into the picker.
bool AddAircraftName(const TAircraftBlock& Record, int, bool, void* Context)
{
    // The aircraft's fixed-size Name field becomes one picker entry.
    static_cast<TfrmLbForm*>(Context)->AddItem(FromCp1252(FixedString(Record.Name)), -1);
    return true;
}

} // namespace

// Two queries run in sequence on the same LastLogId dataset. The first finds the pilot's newest
// log ID, and the second needs that ID to fetch the aircraft, so their order is fixed.
int GetLastLogAircraft(TLbDataModule& Data, int32_t PilotId, QString& Aircraft)
{
    Aircraft.clear();
    TLbDataSet& last = *Data.LastLogId;
    int logId = -1;
    try {
        Data.SetLastLogStatement(PilotId);
        last.Open();
        // A pilot without entries gives no row: log 0, which no entry has.
        logId = last.IsEmpty() ? 0 : static_cast<int>(last.AsInteger("ID"));
        Data.SetLogAircraftStatement(logId);
        last.Open();
        if (!last.IsEmpty())
            Aircraft = last.AsString("aircraft");
    } catch (const ELogbookError&) {
        // The newest entry could not be read: -1. Reading its aircraft
        // failed: the ID stands and the aircraft stays empty.
    }
    // Reached both after success and after an ELogbookError, so the dataset is closed in both
    // cases.
    last.Close();
    return logId;
}

// Builds every bound control over the data module's DataSource, lays them out in a fixed-size
// window and then installs the dataset hooks in FormCreate.
TfrmKvxLogBook::TfrmKvxLogBook(TLbDataModule& Data, QWidget* parent) : QDialog(parent), data_(Data)
{
    setObjectName(QStringLiteral("frmKvxLogBook"));
    setWindowTitle(QStringLiteral("Log-Book"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // All controls share this one source, so moving through QueryEntries moves every control
    // together.
    TLbDataSource* source = Data.DataSource;

    // Besides binding, the edit is registered in controls_, which the OnUpdateRecord hook walks.
    // Only edits made through this lambda are registered; the check boxes, memo and pilot text are
    // not.
    auto edit = [&](TLbDBEdit*& Edit, const char* Name, const char* Field, const char* Hint) {
        Edit = new TLbDBEdit(this);
        Edit->setObjectName(QString::fromLatin1(Name));
        Edit->setToolTip(QString::fromLatin1(Hint));
        Edit->Bind(Edit, source, Field);
        controls_.push_back(Edit);
        return Edit;
    };
    auto check = [&](TLbDBCheckBox*& Box, const char* Name, const char* Field, const char* Caption,
                     const char* Hint) {
        Box = new TLbDBCheckBox(this);
        Box->setObjectName(QString::fromLatin1(Name));
        Box->setText(QString::fromLatin1(Caption));
        Box->setToolTip(QString::fromLatin1(Hint));
        Box->Bind(Box, source, Field);
        return Box;
    };
    // The buddy lets the caption's & mnemonic move focus to its control.
    auto label = [&](const char* Caption, QWidget* Buddy) {
        auto* l = new QLabel(QString::fromLatin1(Caption), this);
        l->setBuddy(Buddy);
        return l;
    };
    auto group = [&](const char* Title) {
        auto* g = new QGroupBox(QString::fromLatin1(Title), this);
        return g;
    };

    // Header: the pilot and the entry counter.
    lblPilotId = new TLbDBText(this);
    lblPilotId->setObjectName(QStringLiteral("lblPilotId"));
    lblPilotId->setMinimumWidth(60);
    lblPilotId->Bind(lblPilotId, source, "pilot_names_ID");
    // Starts at "0" and changes only in ShowEntryCount, which each navigator click triggers.
    lblEntryCount = new QLabel(QStringLiteral("0"), this);
    lblEntryCount->setObjectName(QStringLiteral("lblEntryCount"));
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Log-Book for Pilot ID:"), this));
    header->addWidget(lblPilotId);
    header->addStretch(1);
    header->addWidget(new QLabel(QStringLiteral("Entries on file: "), this));
    header->addWidget(lblEntryCount);

    // Times, aircraft, fuel.
    auto* general = new QGridLayout;
    edit(edtDepartureTime, "edtDepartureTime", "dep_time", "Enter departure date and time");
    edit(edtArrivalTime, "edtArrivalTime", "arr_time", "Enter arrival date and time");
    edit(edtAircraft, "edtAircraft", "aircraft", "Enter aircraft here");
    // Routes this edit's key presses through eventFilter so Ctrl+Up can reach edtAircraftKeyDown.
    edtAircraft->installEventFilter(this);
    btnGetAircraft = new QPushButton(QStringLiteral("..."), this);
    btnGetAircraft->setObjectName(QStringLiteral("btnGetAircraft"));
    btnGetAircraft->setToolTip(QStringLiteral("Click here to get an aircraft from KVX database"));
    btnGetAircraft->setFixedWidth(28);
    connect(btnGetAircraft, &QPushButton::clicked, this, [this] { btnGetAircraftClick(); });
    edit(edtFuel, "edtFuel", "fuel", "Enter fuel, in lbs");
    general->addWidget(label("&Departure Time", edtDepartureTime), 0, 0);
    general->addWidget(edtDepartureTime, 0, 1);
    general->addWidget(label("&Arrival Time", edtArrivalTime), 0, 2);
    general->addWidget(edtArrivalTime, 0, 3);
    general->addWidget(label("Ai&rcraft", edtAircraft), 1, 0);
    auto* aircraftRow = new QHBoxLayout;
    aircraftRow->addWidget(edtAircraft, 1);
    aircraftRow->addWidget(btnGetAircraft);
    general->addLayout(aircraftRow, 1, 1);
    general->addWidget(label("&Fuel", edtFuel), 1, 2);
    general->addWidget(edtFuel, 1, 3);

    // Airports.
    auto airportGroup = [&](const char* Title, TLbDBEdit*& Icao, const char* IcaoName, const char* IcaoField,
                            const char* IcaoHint, TLbDBEdit*& Desc, const char* DescName, const char* DescField,
                            const char* DescCaption) {
        QGroupBox* g = group(Title);
        auto* grid = new QGridLayout(g);
        edit(Icao, IcaoName, IcaoField, IcaoHint);
        Icao->setMaximumWidth(90);
        edit(Desc, DescName, DescField, "Enter airport description (e.g. Kennedy Intl)");
        grid->addWidget(label("ICAO", Icao), 0, 0);
        grid->addWidget(Icao, 0, 1);
        grid->addWidget(label(DescCaption, Desc), 0, 2);
        grid->addWidget(Desc, 0, 3);
        return g;
    };
    // Both groups come from the same lambda. Their fields dep_icao/depicao_name and
    // dest_icao/arricao_name are the ones Apply and CollectFromPlanFile write.
    QGroupBox* departureAirport =
        airportGroup("Departure airport", edtDepartureIcao, "edtDepartureIcao", "dep_icao",
                     "Enter Departure airport ICAO ID", edtDepartureDesc, "edtDepartureDesc", "depicao_name", "Desc");
    QGroupBox* destinationAirport = airportGroup("Destination airport", edtDestinationIcao, "edtDestinationIcao",
                                                 "dest_icao", "Enter Destination airport ICAO ID", edtDestinationDesc,
                                                 "edtDestinationDesc", "arricao_name", "&To");

    // Conditions of the flight's phases.
    auto checks = [&](const char* Title, std::initializer_list<TLbDBCheckBox*> Boxes) {
        QGroupBox* g = group(Title);
        auto* column = new QVBoxLayout(g);
        for (TLbDBCheckBox* b : Boxes)
            column->addWidget(b);
        return g;
    };
    // The check calls run while the list is built, so every box exists and is bound before the
    // group lays it out.
    QGroupBox* departure =
        checks("Departure", {check(chkDepartureVfr, "chkDepartureVfr", "dep_vfr", "VFR", "Departure is VFR"),
                             check(chkDepartureSVFR, "chkDepartureSVFR", "dep_svfr", "SVFR", "Departure is SVFR"),
                             check(chkDepartureNightTo, "chkDepartureNightTo", "dep_night_takeoff", "Night Takeoff",
                                   "Take off at night time")});
    QGroupBox* inflight =
        checks("Inflight", {check(chkInflightVfr, "chkInflightVfr", "inf_vfr", "VFR", "Had VFR in flight"),
                            check(chkInflightSvfr, "chkInflightSvfr", "inf_svfr", "SVFR", "Had SVFR in flight"),
                            check(chkInflightIfr, "chkInflightIfr", "inf_ifr", "IFR", "Had an instrumental flight")});
    QGroupBox* landing =
        checks("Landing", {check(chkLandingVfr, "chkLandingVfr", "lan_vfr", "VFR", "Landing had VFR"),
                           check(chkLandingSvfr, "chkLandingSvfr", "lan_svfr", "SVFR", "Landing had SVFR"),
                           check(chkAutoLand, "chkAutoLand", "lan_autoland", "Autoland", "We landed automatically")});

    QGroupBox* flightNumber = group("Flight Number");
    {
        auto* row = new QHBoxLayout(flightNumber);
        edit(edtCallSign, "edtCallSign", "callsign", "Enter aircraft callsign");
        row->addWidget(label("&Flight Nr.", edtCallSign));
        row->addWidget(edtCallSign);
    }
    QGroupBox* flightTime = group("Flight Time");
    {
        auto* grid = new QGridLayout(flightTime);
        edit(edtDay, "edtDay", "pic_daytime", "Enter daytime hours (ex: 1 hr 30 min = 1.5)");
        edit(edtNight, "edtNight", "pic_nighttime", "Enter night time hours (ex: 2 hr 45 min = 2.75)");
        edit(edtIfr, "edtIfr", "pic_ifr", "Enter IFR time (ex: 2 hr 45 min = 2.75)");
        int column = 0;
        // The column advances twice per pair, which puts Day in columns 0 and 1, Night in 2 and 3,
        // and IFR in 4 and 5.
        for (auto [caption, e] : {std::pair{"Day", edtDay}, std::pair{"Night", edtNight}, std::pair{"IFR", edtIfr}}) {
            grid->addWidget(label(caption, e), 0, column++);
            grid->addWidget(e, 0, column++);
        }
    }

    edtRemarks = new TLbDBMemo(this);
    edtRemarks->setObjectName(QStringLiteral("edtRemarks"));
    edtRemarks->Bind(edtRemarks, source, "remarks");
    edtRemarks->setFixedHeight(70);

    Navigator = new TLbNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->SetDataSource(source);
    // The navigator starts disabled; this window never enables it itself.
    Navigator->setEnabled(false);
    // Every navigator button refreshes the "n/m" counter, whatever it did to the dataset.
    connect(Navigator, &TLbNavigator::Clicked, this, [this](TLbNavigateBtn b) { NavigatorClick(b); });
    btnCollect = new QPushButton(QStringLiteral("Collect"), this);
    btnCollect->setObjectName(QStringLiteral("btnCollect"));
    btnCollect->setToolTip(
        QStringLiteral("Collect flight plan info from a flight plan files (FS/X or KVX are supported)"));
    connect(btnCollect, &QPushButton::clicked, this, [this] { btnCollectClick(); });
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* phases = new QHBoxLayout;
    phases->addWidget(departure);
    phases->addWidget(inflight);
    phases->addWidget(landing);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(flightNumber);
    numbers->addWidget(flightTime, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Navigator);
    bottom->addStretch(1);
    bottom->addWidget(btnCollect);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(general);
    layout->addWidget(departureAirport);
    layout->addWidget(destinationAirport);
    layout->addLayout(phases);
    layout->addLayout(numbers);
    layout->addWidget(label("Remar&ks", edtRemarks));
    layout->addWidget(edtRemarks);
    layout->addLayout(bottom);
    // The window takes the layout's size and cannot be resized, matching the fixed-size hint set
    // above.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last, so the hooks only go in once every control they touch exists.
    FormCreate();
}

// Clears the hooks even when the window is destroyed without a close event. Calling FormClose
// twice only sets them to null again.
TfrmKvxLogBook::~TfrmKvxLogBook() { FormClose(); }

void TfrmKvxLogBook::FormCreate()
{
    btnCancel->setText(QStringLiteral("Cancel"));
    btnCancel->setToolTip(QStringLiteral("Discard changes and return"));
    // BeforePost stamps the pilot on each posted entry. OnUpdateRecord copies each registered
    // edit's value into the record.
    data_.QueryEntries->BeforePost = [this](TLbDataSet& Set) { QueryEntriesBeforePost(Set); };
    data_.QueryEntries->OnUpdateRecord = [this] {
        for (TLbDataControl* c : controls_)
            c->UpdateRecord();
    };
}

void TfrmKvxLogBook::FormClose()
{
    data_.QueryEntries->BeforePost = nullptr;
    data_.QueryEntries->OnUpdateRecord = nullptr;
}

void TfrmKvxLogBook::closeEvent(QCloseEvent* Event)
{
    FormClose();
    QDialog::closeEvent(Event);
}

void TfrmKvxLogBook::SetFolderKey(const std::string& Section, const std::string& Key)
{
    folderSection_ = Section;
    folderKey_ = Key;
}

// With SetPilotId never called, entries are posted under pilot -1.
void TfrmKvxLogBook::QueryEntriesBeforePost(TLbDataSet& DataSet) { DataSet.SetValue("pilot", pilotId_); }

void TfrmKvxLogBook::NavigatorClick(TLbNavigateBtn) { ShowEntryCount(); }

// Entry 3 of 10 reads "3/10". An inactive or empty dataset shows "0".
void TfrmKvxLogBook::ShowEntryCount()
{
    const TLbDataSet& entries = *data_.QueryEntries;
    if (entries.Active() && !entries.IsEmpty())
        lblEntryCount->setText(QStringLiteral("%1/%2").arg(entries.RecNo()).arg(entries.RecordCount()));
    else
        lblEntryCount->setText(QStringLiteral("0"));
}

void TfrmKvxLogBook::EditEntry()
{
    if (!data_.QueryEntries->Editing())
        data_.QueryEntries->Edit();
}

// With nothing collected, the entry stays as it was and is not put into edit mode. With only a
// departure, the destination fields keep their values.
void TfrmKvxLogBook::Apply(const TCollectedAirports& Airports)
{
    if (!Airports.HasDeparture && !Airports.HasDestination)
        return;
    EditEntry();
    TLbDataSet& entries = *data_.QueryEntries;
    if (Airports.HasDeparture) {
        entries.SetValue("dep_icao", Airports.DepartureIcao);
        entries.SetValue("depicao_name", Airports.DepartureName);
    }
    if (Airports.HasDestination) {
        entries.SetValue("dest_icao", Airports.DestinationIcao);
        entries.SetValue("arricao_name", Airports.DestinationName);
    }
}

// A file that cannot be read returns early and changes nothing; only the own-plan and older-plan
// branches end in Apply.
void TfrmKvxLogBook::CollectFromPlanFile(const std::string& FileName, int FilterIndex)
{
    TCollectedAirports airports;
    switch (FilterIndex) {
    case pokOwnPlan: {
        std::string text;
        // Reading the text fails before any field changes, and the failure is reported with the
        // file name.
        const TPlanFileResult read = ReadPlanFileText(FileName, text);
        if (!read.Ok()) {
            ShowPlanFileOpenError(FileName, read);
            return;
        }
        // Text that is no plan document raises here, before anything changed.
        const std::unique_ptr<TKvxFlightPlanDocument> document = LoadKvxFlightPlan(text);
        TXMLKvxFlightPlanType root = document->KvxFlightPlan();
        // Reads one airport element. A missing element, an empty one or one whose wType is not an
        // airport is silently skipped. An exception while reading is reported and leaves Has
        // false, so Apply ignores any half-set ICAO; the other element is still tried.
        auto airport = [&](const char* Element, bool& Has, QString& Icao, QString& Name, const char* Error) {
            if (!root.HasChild(Element))
                return;
            try {
                const TXMLAirportType element(root.Node().child(Element));
                if (!element.HasChildNodes() || element.Get_wType() != AirportKind)
                    return;
                Icao = QString::fromStdString(element.Get_szId());
                Name = QString::fromStdString(element.Get_szName());
                Has = true;
            } catch (const std::exception&) {
                ShowErrorBoxFmt(Error, {FileName});
            }
        };
        airport("DepartureAirport", airports.HasDeparture, airports.DepartureIcao, airports.DepartureName,
                "%s doesn't contain a valid departure airport");
        airport("DestinationAirport", airports.HasDestination, airports.DestinationIcao, airports.DestinationName,
                "%s doesn't contain a valid arrival airport");
        break;
    }
    case pokLegacyPlan: {
        TLegacyCollect collect;
        // A nonzero return is reported and the collected legs are dropped without touching the
        // entry.
        const int rc = ReadLegacyPlanFile(FileName, CollectLegacyLeg, &collect, nullptr, nullptr);
        if (rc != 0) {
            ShowPlanFileOpenError(FileName, {rc, {}});
            return;
        }
        // Only now, with every leg seen, can an unnumbered file's destination be known.
        FinishLegacyCollect(collect);
        airports = collect.Airports;
        break;
    }
    case pokSimPlan: {
        // Unlike the other two formats, these values are written straight to the entry instead of
        // through Apply.
        TXMLSimBaseDocumentType document = LoadSimBaseDocument(FileName);
        if (!document.HasChildNodes() || !document.HasChild("FlightPlan.FlightPlan"))
            return;
        TXMLFlightPlanFlightPlanType plan = document.Get_FlightPlan_FlightPlan();
        if (!plan.HasChildNodes())
            return;
        // Each value only when the plan gives it.
        EditEntry();
        TLbDataSet& entries = *data_.QueryEntries;
        const std::pair<std::string, const char*> values[] = {
            {plan.Get_DepartureID(), "dep_icao"},
            {plan.Get_DepartureName(), "depicao_name"},
            {plan.Get_DestinationID(), "dest_icao"},
            {plan.Get_DestinationName(), "arricao_name"},
        };
        for (const auto& [value, field] : values)
            if (!value.empty())
                entries.SetValue(field, QString::fromStdString(value));
        // Returns so Apply does not run, since the fields are already written.
        return;
    }
    default:
        // The "All files" filter (4) or any other index reads nothing.
        return;
    }
    Apply(airports);
}

void TfrmKvxLogBook::btnCollectClick()
{
    // Without an open dialog set through SetOpenDialog the button does nothing.
    if (!openDialog_)
        return;
    std::string folder;
    if (!folderKey_.empty()) {
        TDataStore store;
        folder = store.ReadString(folderSection_, folderKey_, "");
    }
    std::string file;
    // Passed in and out: the dialog starts on the own-plan filter and reports the one chosen.
    int filterIndex = 1;
    if (!openDialog_(PlanFilter, "kvx4", folder, file, filterIndex))
        return;
    try {
        if (!folderKey_.empty()) {
            // The folder is saved before the file is read, so it is remembered even when reading
            // fails; AppendBackslash adds the trailing separator.
            TDataStore store;
            store.WriteString(folderSection_, folderKey_,
                              AppendBackslash(QFileInfo(QString::fromStdString(file)).absolutePath().toStdString()));
        }
        CollectFromPlanFile(file, filterIndex);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmKvxLogBook::btnGetAircraftClick()
{
    // The picker is filled with every name from the aircraft file before it is shown modally.
    TfrmLbForm picker(this);
    picker.setWindowTitle(QStringLiteral("Select aircraft"));
    picker.ListBox->EditLabel()->SetCaption(QStringLiteral("&Aircraft list"));
    EnumerateAircraftFile(nullptr, AddAircraftName, &picker);
    if (RunModal(picker) != QDialog::Accepted)
        return;
    const int row = picker.ListBox->currentRow();
    // An accepted picker with no selected row leaves the entry untouched.
    if (row < 0)
        return;
    try {
        EditEntry();
        data_.QueryEntries->SetValue("aircraft", picker.ListBox->item(row)->text());
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

bool TfrmKvxLogBook::edtAircraftKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // Only Up with Ctrl among the modifiers is handled, so Ctrl+Shift+Up is handled as well.
    if (Key != Qt::Key_Up || !(Shift & Qt::ControlModifier))
        return false;
    TLbDataSet& entries = *data_.QueryEntries;
    // The key is only taken while RecNo is negative, which the header treats as a new entry. With
    // RecNo 0 or more, or an empty dataset, the edit handles the key itself.
    if (!entries.Active() || entries.IsEmpty() || entries.RecNo() >= 0)
        return false;
    QString aircraft;
    // Log ID -1 skips EditEntry but still writes the empty aircraft. Log ID 0, a pilot without
    // entries, edits and writes an empty aircraft.
    const int logId = GetLastLogAircraft(data_, pilotId_, aircraft);
    try {
        if (logId >= 0)
            EditEntry();
        entries.SetValue("aircraft", aircraft);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // Reports the key as taken even when writing failed and an error box was shown.
    return true;
}

bool TfrmKvxLogBook::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtAircraft && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // A true result stops the key here, so the edit never sees the Ctrl+Up it handled.
        if (edtAircraftKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
