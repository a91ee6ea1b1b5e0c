// SquawkBox 3 flight plans: a short INI-style text, section "SBFlightPlan",
// with flight type, voice capability, heavy flag, departure, arrival,
// alternate, cruise level, cruise airspeed, flight time and the route as a
// list of waypoint idents. The extended parameters (flight type, voice,
// heavy, alternate) are asked for in a dialog when the user wants to set
// them; otherwise their lines are left out.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "modules/modlib/dlgutil.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navcalc.h"
#include "modules/modlib/navlookup.h"
#include "modules/modlib/winutil.h"
#include "plan/kvxmsgs.h"
#include "plan/planrecs.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/records.h"

namespace {

const char* const Section = "POSQBNEW";
const char* const FolderKey = "LastPath";

const char* const ExtendedQuestion = "Do you want to setup extended exporting parameters?";
const char* const NoAlternateText = "Don't use an alternate airport";

constexpr int IDD_SQUAWKBOX = 101;
constexpr int IDC_ALTERNATES = 1001;
constexpr int IDC_FLIGHT_TYPE = 1003;
constexpr int IDC_HEAVY = 1004;
constexpr int IDC_VOICE = 1005;

// Airports offered as alternates lie within this box around the destination
// and nearer than this distance.
constexpr double AlternateBox = 1.5;          // degrees of latitude and of longitude
constexpr double AlternateLimit = 382000.0;  // metres

constexpr double UnitsPerDegree = 5'400'000.0;

TModuleTraits Traits()
{
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = FolderKey;
    // SquawkBox 3 keeps its flight plans in ".sfp" files.
    t.FilterText = "Squawkbox 3.0 Flight Plans (*.sfp)|*.sfp|All files (*.*)|*.*";
    t.DefaultExt = "sfp";
    return t;
}

// What the dialog set; a value is written only when its flag is set.
struct TExtended {
    bool TypeSet = false;
    int Type = 0;  // 0 IFR, 1 VFR, 2 DVFR, 3 SVFR
    bool VoiceSet = false;
    int Voice = 0;  // 0 send and receive, 1 receive only, 2 text only
    bool HeavySet = false;
    int Heavy = 0;
    bool AlternateSet = false;
    int Alternate = -1;  // index into the host's airports
};

// ---- The dialog ---------------------------------------------------------------------

QString FromText(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

// The alternates the list offers. With an alternate in the plan, that one
// alone, selected. Otherwise, first, an entry for flying without one
// (selected), then every airport near the destination but the destination
// itself, "ICAO @ name", sorted by that text; each airport item carries its
// index in the host's list.
void fill_alternate_list(HWND window, QListWidget* list, double latitude, double longitude,
                         const std::string& destination)
{
    if (KvxSendMessage(window, WM_KVX_HAS_ALTERNATE, 0, 0) != 0) {
        const auto* alternate =
            reinterpret_cast<const TLegRecord*>(KvxSendMessage(window, WM_KVX_GET_ALTERNATE, 0, 0));
        if (alternate) {
            list->addItem(FromText(FixedString(alternate->szId) + " @ " + FixedString(alternate->szName)));
            list->setCurrentRow(0);
            return;
        }
    }
    struct TItem {
        std::string Text;
        int Index;
    };
    std::vector<TItem> items;
    const int count = static_cast<int>(KvxSendMessage(window, WM_KVX_GET_AIRPORT_COUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto* airport =
            reinterpret_cast<const TAirportInfo*>(KvxSendMessage(window, WM_KVX_GET_AIRPORT, static_cast<WPARAM>(i), 0));
        if (!airport)
            continue;
        const double lat = airport->Lat / UnitsPerDegree;
        const double lon = airport->Lon / UnitsPerDegree;
        if (std::fabs(lat - latitude) >= AlternateBox || std::fabs(lon - longitude) >= AlternateBox)
            continue;
        double course = 0;
        if (!(gc_distance_course(latitude, longitude, lat, lon, &course) < AlternateLimit))
            continue;
        const std::string icao = FixedString(airport->Ident);
        if (icao == destination)
            continue;
        items.push_back({icao + " @ " + FixedString(airport->Name), i});
    }
    // Sorted as a sorted list box sorts: by the text, letter case aside.
    std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        return FromText(a.Text).compare(FromText(b.Text), Qt::CaseInsensitive) < 0;
    });
    auto* none = new QListWidgetItem(QString::fromLatin1(NoAlternateText), list);
    none->setData(Qt::UserRole, -1);
    for (const TItem& item : items) {
        auto* entry = new QListWidgetItem(FromText(item.Text), list);
        entry->setData(Qt::UserRole, item.Index);
    }
    list->setCurrentRow(0);
}

// False when the user cancels.
bool AskExtended(HWND window, const TLegRecord& destination, TExtended& out)
{
    QDialog dialog(window_widget(window));
    setup_module_dialog(dialog, IDD_SQUAWKBOX, QStringLiteral("Export to SquawkBox"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* alternateLabel = new QLabel(QStringLiteral("&Alternate airport (Optional)"), &dialog);
    auto* alternates = with_id(new QListWidget(&dialog), IDC_ALTERNATES);
    alternates->setSelectionMode(QAbstractItemView::SingleSelection);
    alternates->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    alternateLabel->setBuddy(alternates);
    layout->addWidget(alternateLabel);
    layout->addWidget(alternates);
    auto* grid = new QGridLayout;
    auto* typeLabel = new QLabel(QStringLiteral("&Flight type"), &dialog);
    auto* type = with_id(new QComboBox(&dialog), IDC_FLIGHT_TYPE);
    typeLabel->setBuddy(type);
    auto* voiceLabel = new QLabel(QStringLiteral("&Voice type"), &dialog);
    auto* voice = with_id(new QComboBox(&dialog), IDC_VOICE);
    voiceLabel->setBuddy(voice);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(type, 0, 1);
    grid->addWidget(voiceLabel, 1, 0);
    grid->addWidget(voice, 1, 1);
    layout->addLayout(grid);
    auto* heavy = with_id(new QCheckBox(QStringLiteral("&Using Heavy Aircraft"), &dialog), IDC_HEAVY);
    layout->addWidget(heavy);
    const TDialogButtons buttons = add_dialog_buttons(dialog, layout);
    dialog.setMinimumSize(320, 360);
    center_window(&dialog);

    fill_alternate_list(window, alternates, destination.nLatY, destination.nLonX, FixedString(destination.szId));
    type->addItems({QStringLiteral("IFR"), QStringLiteral("VFR"), QStringLiteral("DVFR"), QStringLiteral("SVFR")});
    voice->addItems(
        {QStringLiteral("Send/Receive"), QStringLiteral("Voice Receive Only"), QStringLiteral("Text Only")});
    type->setCurrentIndex(0);
    voice->setCurrentIndex(0);

    TExtended chosen;
    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, [&] {
        chosen.TypeSet = true;
        chosen.Type = type->currentIndex();
        chosen.VoiceSet = true;
        chosen.Voice = voice->currentIndex();
        chosen.HeavySet = true;
        chosen.Heavy = heavy->isChecked() ? 1 : 0;
        if (KvxSendMessage(window, WM_KVX_HAS_ALTERNATE, 0, 0) != 0) {
            chosen.AlternateSet = KvxSendMessage(window, WM_KVX_GET_ALTERNATE, 0, 0) != 0;
        } else if (const QListWidgetItem* item = alternates->currentItem()) {
            const int index = item->data(Qt::UserRole).toInt();
            if (index >= 0) {
                chosen.AlternateSet = true;
                chosen.Alternate = index;
            }
        }
        dialog.accept();
    });
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    out = chosen;
    return true;
}

// ---- The file -------------------------------------------------------------------------

// The highest altitude of the plan in whole feet, at least 0.
long long highest_altitude(HWND window)
{
    long long highest = 0;
    const int count = plan_leg_count(window);
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            highest = std::max(highest, static_cast<long long>(std::trunc(leg->nAlt)));
    return highest;
}

// The alternate's ident: the plan's own alternate, else the chosen airport of
// the host's list; empty when there is none to write.
std::string AlternateIdent(HWND window, const TExtended& e)
{
    if (!e.AlternateSet)
        return std::string();
    if (KvxSendMessage(window, WM_KVX_HAS_ALTERNATE, 0, 0) != 0) {
        const auto* alternate =
            reinterpret_cast<const TLegRecord*>(KvxSendMessage(window, WM_KVX_GET_ALTERNATE, 0, 0));
        return alternate ? FixedString(alternate->szId) : std::string();
    }
    const int count = static_cast<int>(KvxSendMessage(window, WM_KVX_GET_AIRPORT_COUNT, 0, 0));
    if (e.Alternate < 0 || e.Alternate >= count)
        return std::string();
    const auto* airport = reinterpret_cast<const TAirportInfo*>(
        KvxSendMessage(window, WM_KVX_GET_AIRPORT, static_cast<WPARAM>(e.Alternate), 0));
    return airport ? FixedString(airport->Ident) : std::string();
}

int write_squawkbox_plan(const char* fileName, HWND window, const TExtended& e)
{
    const int count = plan_leg_count(window);
    const TLegRecord first = *plan_leg(window, 0);
    const TLegRecord last = *plan_leg(window, count - 1);
    const long long altitude = highest_altitude(window);
    const auto* aircraft = reinterpret_cast<const TAircraftBlock*>(KvxSendMessage(window, WM_KVX_GET_AIRCRAFT, 0, 0));
    const double cruiseSpeed = aircraft ? aircraft->CruiseSpeed : 0;
    long long minutes = 0;
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            minutes += static_cast<long long>(std::trunc(leg->nEte));

    std::string text = "[SBFlightPlan]\r\n";
    if (e.TypeSet && e.Type >= 0 && e.Type <= 3)
        text += module_format("Type=%d\r\n", e.Type);
    if (e.VoiceSet && e.Voice >= 0 && e.Voice <= 2)
        text += module_format("Voice=%d\r\n", e.Voice);
    if (e.HeavySet)
        text += module_format("Heavy=%d\r\n", e.Heavy ? 1 : 0);
    text += module_format("Departure=%s\r\n", FixedString(first.szId).c_str());
    text += module_format("Arrival=%s\r\n", FixedString(last.szId).c_str());
    if (const std::string alternate = AlternateIdent(window, e); !alternate.empty())
        text += module_format("Alternate=%s\r\n", alternate.c_str());
    text += module_format("Altitude=F%lld\r\n", altitude / 100);
    text += module_format("Airspeed=%d\r\n", tas_to_ias(cruiseSpeed, static_cast<double>(altitude)));
    text += module_format("FlightHours=%lld\r\nFlightMinutes=%lld\r\n", minutes / 60, minutes % 60);
    text += "Route=";
    for (int i = 1; i < count - 1; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            text += module_format("%s ", FixedString(leg->szId).c_str());
    text += "\r\n";

    TExportFile file(fileName);
    int error = file.Create();
    if (!error)
        error = file.Write(text);
    if (!error)
        error = file.Close();
    return error;
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    TExtended extended;
    if (module_message(window, ExtendedQuestion, MODULE_CAPTION_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        const TLegRecord destination = *plan_leg(window, plan_leg_count(window) - 1);
        if (!AskExtended(window, destination, extended)) {
            module_message(window, MODULE_TEXT_ABORTED, MODULE_CAPTION_WARNING, MB_OK | MB_ICONWARNING);
            return MODULE_CANCELLED;
        }
    }
    if (const int error = write_squawkbox_plan(fileName, window, extended))
        return error;
    store_last_folder(record, Section, FolderKey, iniPath);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_INFO(Traits())
KVX_MODULE_EXPORT(Export)
