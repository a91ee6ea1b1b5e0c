// Route files of the Integrated SimAvionics Smiths FMS (".rte"): cruise
// altitude, reserve and trip fuel, then a "[FlightPlan]" section with one
// fixed-layout line per leg (ident in 16 characters, latitude, longitude,
// navaid type). The user confirms the trip fuel (worked out from the plan,
// in pounds) and the reserve in a dialog first; both are kept in
// modules.ini.
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/acftblock.h"
#include "core/kvxconst.h"
#include "modules/modlib/dlgutil.h"
#include "modules/modlib/importtext.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "modules/modlib/strutil.h"
#include "modules/modlib/textbuf.h"
#include "modules/modlib/winutil.h"
#include "plan/kvxmsgs.h"
#include "platform/dialogs.h"
#include "platform/records.h"
#include "platform/stepcut.h"

namespace {

const char* const Section = "POSIMAV";
const char* const FolderKey = "LastPath";
const char* const ReserveKey = "ReserveFuel";
const char* const TripKey = "TripFuel";

constexpr int IDD_FUEL = 1000;
constexpr int IDC_TRIP = 1001;
constexpr int IDC_RESERVE = 1003;

// Pounds per US gallon: jet fuel, and the fuel of the other engines.
constexpr double JetFuelWeight = 6.7;
constexpr double OtherFuelWeight = 6.0;

TModuleTraits Traits()
{
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = FolderKey;
    t.FilterText = "ISGSim Smiths FMS (*.rte)|*.rte|All files (*.*)|*.*";
    t.DefaultExt = "rte";
    return t;
}

struct TFuel {
    int Trip = 0;     // pounds
    int Reserve = 0;  // pounds
};

// The plan's fuel in whole pounds (cut).
int TripFuelPounds(HWND window)
{
    double gallons = 0;
    const int count = plan_leg_count(window);
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            gallons += leg->nFuel;
    const auto* aircraft = reinterpret_cast<const TAircraftBlock*>(KvxSendMessage(window, WM_KVX_GET_AIRCRAFT, 0, 0));
    const double perGallon = aircraft && aircraft->CraftType == ctJet ? JetFuelWeight : OtherFuelWeight;
    return static_cast<int>(std::trunc(gallons * perGallon));
}

// The leading digits of a field as a number; 0 when it starts with none.
int FieldNumber(const QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    const char* cursor = text.c_str();
    int32_t value = 0;
    return std::isdigit(static_cast<unsigned char>(cursor[0])) && scan_int(cursor, value) ? value : 0;
}

// The fuel dialog; false when it is not confirmed.
bool AskFuel(HWND window, const char* iniPath, TFuel& fuel)
{
    QDialog dialog(window_widget(window));
    setup_module_dialog(dialog, IDD_FUEL, QStringLiteral("ISG SIM"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    // Digits only, as a numeric edit control takes them.
    const auto digits = [&dialog](int id) {
        auto* edit = with_id(new QLineEdit(&dialog), id);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    };
    auto* trip = digits(IDC_TRIP);
    auto* reserve = digits(IDC_RESERVE);
    auto* tripLabel = new QLabel(QStringLiteral("&Trip fuel"), &dialog);
    tripLabel->setBuddy(trip);
    auto* reserveLabel = new QLabel(QStringLiteral("&Reserve"), &dialog);
    reserveLabel->setBuddy(reserve);
    grid->addWidget(tripLabel, 0, 0);
    grid->addWidget(trip, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("LBS"), &dialog), 0, 2);
    grid->addWidget(reserveLabel, 1, 0);
    grid->addWidget(reserve, 1, 1);
    layout->addLayout(grid);
    const TDialogButtons buttons = add_dialog_buttons(dialog, layout);
    center_window(&dialog);

    reserve->setText(QString::fromStdString(module_setting(Section, ReserveKey, "", iniPath)));
    trip->setText(QString::number(TripFuelPounds(window)));

    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, [&] {
        module_store_setting(Section, TripKey, trip->text().toStdString().c_str(), iniPath);
        module_store_setting(Section, ReserveKey, reserve->text().toStdString().c_str(), iniPath);
        fuel.Trip = FieldNumber(trip);
        fuel.Reserve = FieldNumber(reserve);
        dialog.accept();
    });
    return RunModal(dialog) == QDialog::Accepted;
}

// A sign character (a blank for north and east), the whole degrees and the
// fraction in hundred-thousandths, cut: -33.9461 is "-33.94610". A value
// held a hair below its last step counts as the step (151.1772 is held as
// 151.17719999999999914), as in every coordinate text of the exports.
std::string CoordinateText(double degrees, int degreeDigits)
{
    const int64_t steps = CutToSteps(degrees, 100000);
    return module_format("%s%0*lld.%05lld", degrees < 0 ? "-" : " ", degreeDigits,
                         static_cast<long long>(steps / 100000), static_cast<long long>(steps % 100000));
}

std::string fms_latitude_text(double degrees) { return CoordinateText(degrees, 2); }
std::string fms_longitude_text(double degrees) { return CoordinateText(degrees, 3); }

const char* NavaidType(int kind)
{
    if (IsNdbKind(kind))
        return "NDB";
    if (IsVorKind(kind))
        return "VOR";
    if (kind == kcAirport)
        return "APT";
    return "INT";
}

// Composes the file in a text buffer and saves it in one piece.
int WriteRoute(HWND window, const char* fileName, const TFuel& fuel)
{
    const int count = plan_leg_count(window);
    double highest = 0;
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            highest = std::max(highest, leg->nAlt);

    std::string text = module_format("CruiseAlt=%0.0f\r\n", highest);
    text += module_format("ResvFuel=%d\r\n\r\nTripFuel=%d\r\n\r\n[FlightPlan]\r\n", fuel.Reserve, fuel.Trip);
    for (int i = 0; i < count; ++i) {
        const TLegRecord* leg = plan_leg(window, i);
        if (!leg)
            continue;
        char ident[17];
        pad_text(ident, FixedString(leg->szId).c_str(), 0, 16);
        text += ident;
        text += fms_latitude_text(leg->nLatY);
        text += module_format("  %s  ", fms_longitude_text(leg->nLonX).c_str());
        text += module_format("%s\r\n", NavaidType(leg->wType));
    }

    text_buffer buffer;
    text_buffer_init(&buffer);
    const auto size = static_cast<int32_t>(text.size());
    int error = text_buffer_write(&buffer, text.data(), size) == size ? 0 : ERROR_NOT_ENOUGH_MEMORY;
    // A route that could not be saved is reported, never taken for done.
    if (!error)
        error = text_buffer_save(&buffer, fileName);
    text_buffer_free(&buffer);
    return error;
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    TFuel fuel;
    if (!AskFuel(window, iniPath, fuel)) {
        module_message(window,
                       module_format("Exportation of %s was cancelled", fileName ? fileName : "").c_str(),
                       MODULE_CAPTION_WARNING, MB_OK | MB_ICONWARNING);
        return MODULE_CANCELLED;
    }
    if (const int error = WriteRoute(window, fileName, fuel))
        return error;
    store_last_folder(record, Section, FolderKey, iniPath);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_INFO(Traits())
KVX_MODULE_EXPORT(Export)
