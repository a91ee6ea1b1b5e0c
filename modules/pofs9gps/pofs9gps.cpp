// The simulator GPS's own flight plan: the INI-style ".pln" text with the
// section "[flightplan]", in the variant of Flight Simulator 2004 (which FSX
// and Radar Contact read too) or of Flight Simulator 2002 and earlier. The
// user picks the variant in a small dialog at every export; modules.ini
// keeps the last choice under "Fmt".
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <string>

#include "core/kvxconst.h"
#include "modules/modlib/dlgutil.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navlookup.h"
#include "modules/modlib/winutil.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/records.h"
#include "platform/stepcut.h"

namespace {

const char* const Section = "POFS9GPS";
const char* const ExportFolderKey = "LastExportPath";
const char* const ImportFolderKey = "LastImportPath";
const char* const FormatKey = "Fmt";

// The output variants.
enum : int {
    fmtFs2004 = 1,  // FS2004, FSX, Radar Contact
    fmtFs2002 = 2,  // FS2002 and earlier
};

// Dialog and control ids.
constexpr int IDD_FORMAT = 101;
constexpr int IDC_FS2004 = 1000;
constexpr int IDC_FS2002 = 1001;

TModuleTraits Traits()
{
    TModuleTraits t;
    t.Section = Section;
    t.ExportKey = ExportFolderKey;
    // The module has no import, yet it reads this key when listed for one.
    t.ImportKey = ImportFolderKey;
    t.FilterText = "Flight Sim GPS Files (*.pln)|*.pln|All files (*.*)|*.*";
    t.DefaultExt = "pln";
    return t;
}

// ---- The dialog ---------------------------------------------------------------------

// Asks for the variant, preset to Format; false when cancelled (Format then
// stays as it was).
bool ChooseFormat(HWND window, int& format)
{
    QDialog dialog(window_widget(window));
    setup_module_dialog(dialog, IDD_FORMAT, QStringLiteral("Please choose output format"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QStringLiteral("Available formats"), &dialog);
    auto* groupLayout = new QVBoxLayout(group);
    auto* fs2004 = with_id(new QRadioButton(QStringLiteral("&FS 2004/FSX/Radar Contact"), group), IDC_FS2004);
    auto* fs2002 = with_id(new QRadioButton(QStringLiteral("F&S 2002 or earlier"), group), IDC_FS2002);
    groupLayout->addWidget(fs2004);
    groupLayout->addWidget(fs2002);
    layout->addWidget(group);
    const TDialogButtons buttons = add_dialog_buttons(dialog, layout);
    (format == fmtFs2004 ? fs2004 : fs2002)->setChecked(true);
    int chosen = format;
    QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, [&] {
        chosen = fs2004->isChecked() ? fmtFs2004 : fmtFs2002;
        dialog.accept();
    });
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    format = chosen;
    return true;
}

// ---- The file -------------------------------------------------------------------------

// A coordinate as the GPS writes it: hemisphere letter, whole degrees, "*",
// a blank, the minutes with two decimals cut (not rounded) and "'":
// 51.4775 north is "N51* 28.65'".
std::string CoordinateText(double degrees, char positive, char negative)
{
    const char letter = degrees >= 0 ? positive : negative;
    const double a = std::fabs(degrees);
    const double whole = std::trunc(a);
    // Twelve decimals with the last ten dropped: the minutes cut to two
    // decimals, but for the rounding at the twelfth.
    std::string minutes = module_format("%0.12lf", (a - whole) * 60.0);
    minutes.resize(minutes.size() - 10);
    if (minutes == "60.00")
        minutes = "59.99";
    return module_format("%c%d* %s'", letter, static_cast<int>(whole), minutes.c_str());
}

std::string LatitudeText(double degrees) { return CoordinateText(degrees, 'N', 'S'); }
std::string LongitudeText(double degrees) { return CoordinateText(degrees, 'E', 'W'); }

// Feet with a sign, at least six digits, and the hundredths cut: -35.5 is
// "-000035.50". An altitude held a hair below its hundredth (8.7) keeps it.
std::string AltitudeText(double feet)
{
    const int64_t hundredths = CutToSteps(feet, 100);
    return module_format("%c%06d.%02d", feet >= 0 ? '+' : '-', static_cast<int>(hundredths / 100),
                         static_cast<int>(hundredths % 100));
}

char KindLetter(int kind)
{
    if (kind == kcAirport)
        return 'A';
    if (IsNdbKind(kind))
        return 'N';
    if (IsVorKind(kind))
        return 'V';
    return 'I';
}

// An ident as one field of the comma-separated values: the format has no
// quoting, so a comma (or a double quote or a line break) in it is written
// as a blank.
std::string IdentText(const TLegRecord& leg) { return separated_field_text(leg_ident_text(leg), ","); }

// A waypoint line's ident: trimmed, "mark" when nothing is left.
std::string WaypointIdent(const TLegRecord& leg)
{
    const std::string ident = rtrim_text(leg_ident_text(leg));
    return ident.empty() ? "mark" : separated_field_text(ident, ",");
}

std::string PointText(const TLegRecord& leg)
{
    return module_format("%s, %s, %s, %s", IdentText(leg).c_str(), LatitudeText(leg.nLatY).c_str(),
                         LongitudeText(leg.nLonX).c_str(), AltitudeText(leg.nAlt).c_str());
}

int WritePlan(HWND window, const char* fileName, int format)
{
    const int count = plan_leg_count(window);
    TExportFile file(fileName);
    if (const int error = file.Create())
        return error;
    const TLegRecord first = *plan_leg(window, 0);
    const TLegRecord last = *plan_leg(window, count - 1);
    const std::string firstIdent = IdentText(first);
    const std::string lastIdent = IdentText(last);
    int error = file.Write("[flightplan]\r\n");
    if (!error && format == fmtFs2004)
        error = file.Write("AppVersion=9.0.30612\r\n");
    if (!error)
        error = file.Printf("title=%s to %s\r\ndescription=%s, %s\r\ntype=IFR\r\nroutetype=1\r\n", firstIdent.c_str(),
                            lastIdent.c_str(), firstIdent.c_str(), lastIdent.c_str());
    double cruise = 0;
    for (int i = 0; i < count; ++i)
        if (const TLegRecord* leg = plan_leg(window, i))
            cruise = std::fmax(cruise, leg->nAlt);
    if (!error)
        error = file.Printf("cruising_altitude=%d\r\n", static_cast<int>(std::trunc(cruise)));
    if (!error)
        error = file.Printf("departure_id=%s\r\ndeparture_position=0\r\ndestination_id=%s\r\n",
                            PointText(first).c_str(), PointText(last).c_str());
    if (!error)
        error = file.Printf("departure_name=%s\r\ndestination_name=%s\r\n", leg_name_text(first).c_str(),
                            leg_name_text(last).c_str());
    for (int i = 0; !error && i < count; ++i) {
        const TLegRecord* leg = plan_leg(window, i);
        if (!leg)
            continue;
        const std::string ident = WaypointIdent(*leg);
        const std::string place = module_format("%c, %s, %s, %s, ", KindLetter(leg->wType),
                                                LatitudeText(leg->nLatY).c_str(), LongitudeText(leg->nLonX).c_str(),
                                                AltitudeText(leg->nAlt).c_str());
        if (format == fmtFs2002)
            error = file.Printf("waypoint.%d=%s, %s\r\n", i, ident.c_str(), place.c_str());
        else if (i == 0 || i == count - 1)
            error = file.Printf("waypoint.%d=, %s, , %s, %s\r\n", i, ident.c_str(), ident.c_str(), place.c_str());
        else
            error = file.Printf("waypoint.%d=, , , %s, %s\r\n", i, ident.c_str(), place.c_str());
    }
    if (!error)
        error = file.Close();
    return error;
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    int format = GetPrivateProfileInt(Section, FormatKey, fmtFs2004, iniPath ? iniPath : "") >= 2 ? fmtFs2002
                                                                                                   : fmtFs2004;
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    if (!ChooseFormat(window, format)) {
        module_message(window, MODULE_TEXT_ABORTED, MODULE_CAPTION_WARNING, MB_OK | MB_ICONWARNING);
        return MODULE_CANCELLED;
    }
    if (const int error = WritePlan(window, fileName, format))
        return error;
    store_last_folder(record, Section, ExportFolderKey, iniPath);
    module_store_setting(Section, FormatKey, format == fmtFs2002 ? "2" : "1", iniPath);
    return MODULE_OK;
}

} // namespace

KVX_MODULE_INFO(Traits())
KVX_MODULE_EXPORT(Export)
