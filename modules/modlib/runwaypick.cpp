// The runway picker and its dialog.
#include "modules/modlib/runwaypick.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <string>

#include "modules/modlib/dlgutil.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navcalc.h"
#include "modules/modlib/navlookup.h"
#include "modules/modlib/winutil.h"
#include "plan/kvxmsgs.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/records.h"

namespace {

constexpr double UnitsPerDegree = 5'400'000.0;
constexpr double SearchBox = 0.3;       // degrees of latitude and of longitude
constexpr double SearchLimit = 5000.0;  // metres

// The first airport near the position, with its index in the host's list.
const TAirportInfo* AirportNear(HWND window, double lat, double lon, const TRunwayPickRules& rules, int& index)
{
    const int count = static_cast<int>(KvxSendMessage(window, WM_KVX_GET_AIRPORT_COUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto* airport =
            reinterpret_cast<const TAirportInfo*>(KvxSendMessage(window, WM_KVX_GET_AIRPORT, static_cast<WPARAM>(i), 0));
        if (!airport)
            continue;
        const double aLat = airport->Lat / UnitsPerDegree;
        const double aLon = airport->Lon / UnitsPerDegree;
        if (std::fabs(aLat - lat) >= SearchBox || std::fabs(aLon - lon) >= SearchBox)
            continue;
        double course = 0;
        const double distance =
            rules.Haversine ? gc_distance_course(lat, lon, aLat, aLon, &course) : gc_distance(lat, lon, aLat, aLon);
        if (distance < SearchLimit) {
            index = i;
            return airport;
        }
    }
    return nullptr;
}

void AddRunwayItem(QComboBox* combo, const _tag_rwy_rec& runway)
{
    char text[16];
    runway_designator(text, runway.Number, runway.Designator, 0);
    combo->addItem(QString::fromLatin1(text),
                   QByteArray(reinterpret_cast<const char*>(&runway), static_cast<int>(sizeof runway)));
}

uint16_t OppositeDesignator(uint16_t designator)
{
    if (designator == rdLeft)
        return rdRight;
    if (designator == rdRight)
        return rdLeft;
    return designator;
}

QString FromText(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

} // namespace

int runway_opposite_number(int number) { return number > 18 ? number - 18 : number + 18; }

uint16_t runway_opposite_heading(uint16_t heading)
{
    double degrees = heading * 360.0 / 65536.0;
    degrees = degrees > 180.0 ? degrees - 180.0 : degrees + 180.0;
    // Half a turn on from exactly 180 degrees is a full turn: 65536, which
    // the 16-bit fraction holds as 0.
    return static_cast<uint16_t>(static_cast<uint32_t>(std::trunc(degrees / 360.0 * 65536.0)) & 0xFFFFu);
}

void fill_runway_combo(HWND window, QComboBox* combo, double latitude, double longitude,
                       const TRunwayPickRules& rules)
{
    if (!combo)
        return;
    int index = -1;
    const TAirportInfo* airport = AirportNear(window, latitude, longitude, rules, index);
    if (!airport)
        return;
    const int runways = airport->RunwayCount;
    for (int r = 0; r < runways; ++r) {
        const auto* record = reinterpret_cast<const _tag_rwy_rec*>(KvxSendMessage(
            window, WM_KVX_GET_AIRPORT_RUNWAY, static_cast<WPARAM>(index), static_cast<LPARAM>(r)));
        if (!record || (record->Designator == rdWater && !rules.OfferWater))
            continue;
        const _tag_rwy_rec runway = *record;
        AddRunwayItem(combo, runway);
        _tag_rwy_rec opposite = runway;
        opposite.Number = static_cast<uint16_t>(runway_opposite_number(runway.Number));
        opposite.Heading = runway_opposite_heading(runway.Heading);
        opposite.Designator = OppositeDesignator(runway.Designator);
        AddRunwayItem(combo, opposite);
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

bool selected_runway(QComboBox* combo, _tag_rwy_rec* runway)
{
    if (!combo || combo->currentIndex() < 0)
        return false;
    const QByteArray bytes = combo->itemData(combo->currentIndex()).toByteArray();
    if (bytes.size() != static_cast<int>(sizeof(_tag_rwy_rec)))
        return false;
    std::memcpy(runway, bytes.constData(), sizeof(_tag_rwy_rec));
    return true;
}

void free_runway_combo(QComboBox* combo)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, QVariant());
}

bool choose_runways(HWND window, const TRunwayDialogSetup& setup, _tag_rwy_rec* departure, _tag_rwy_rec* arrival)
{
    const int count = plan_leg_count(window);
    const TLegRecord* first = plan_leg(window, 0);
    const TLegRecord* last = plan_leg(window, count - 1);
    if (!first || !last)
        return false;
    const TLegRecord firstLeg = *first;
    const TLegRecord lastLeg = *last;

    QDialog dialog(window_widget(window));
    setup_module_dialog(dialog, setup.DialogId,
                        FromText(std::string(setup.CaptionPrefix) + FixedString(firstLeg.szId) + " to " +
                                 FixedString(lastLeg.szId)));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QStringLiteral("Setup runways"), &dialog);
    auto* grid = new QGridLayout(group);
    auto* departureList = with_id(new QComboBox(group), setup.DepartureComboId);
    auto* arrivalList = with_id(new QComboBox(group), setup.ArrivalComboId);
    grid->addWidget(new QLabel(QStringLiteral("Departure"), group), 0, 0);
    grid->addWidget(departureList, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Arrival"), group), 1, 0);
    grid->addWidget(arrivalList, 1, 1);
    layout->addWidget(group);
    const TDialogButtons buttons = add_dialog_buttons(dialog, layout);
    dialog.setMinimumWidth(280);
    center_window(&dialog);
    fill_runway_combo(window, departureList, firstLeg.nLatY, firstLeg.nLonX, setup.Rules);
    fill_runway_combo(window, arrivalList, lastLeg.nLatY, lastLeg.nLonX, setup.Rules);

    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, [&] {
        if (!selected_runway(departureList, departure)) {
            module_message(window, "Could not get departure runway info", "Error", MB_OK | MB_ICONERROR);
            return;
        }
        if (!selected_runway(arrivalList, arrival)) {
            module_message(window, "Could not get arrival runway info", "Error", MB_OK | MB_ICONERROR);
            return;
        }
        free_runway_combo(departureList);
        free_runway_combo(arrivalList);
        dialog.accept();
    });
    QObject::connect(buttons.Cancel, &QPushButton::clicked, &dialog, [&] {
        free_runway_combo(departureList);
        free_runway_combo(arrivalList);
    });
    return RunModal(dialog) == QDialog::Accepted;
}
