// Values and rules of the plan's small dialogs (see plandlgs.h).
#include "plan/plandlgs.h"

#include <algorithm>

#include "core/kvxutils.h"
#include "core/latpars.h"
#include "platform/cp1252.h"
#include "platform/inifiles.h"
#include "platform/numbers.h"

namespace {

// Brings v into lo..hi by two comparisons and expects lo not to exceed hi; for example, 200 with
// the bounds 0..180 gives 180.
long double ClampLd(long double v, long double lo, long double hi)
{
    // A NaN read from a hand-edited file becomes the lower bound.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Section names in the settings store that each dialog's values are read from and written to.
const char kFlightPlan[] = "FlightPlan";
const char kManualAlt[] = "frmManualAlt";
const char kVorRadial[] = "frmInsertVorRadial";
const char kInsertGps[] = "frmInsertGps";
const char kFindDb[] = "frmFindDb";

} // namespace

// ---- Time of arrival --------------------------------------------------------

std::string ArrivalTimeText(int DepHours, int DepMinutes, int DurHours, int DurMinutes)
{
    // Both sums are widened to long long before they are multiplied, so large int hours or minutes
    // cannot overflow. For example, departure 22:50 plus 3:20 gives (25*3600)+(70*60) = 94200
    // seconds.
    const long long total = (static_cast<long long>(DepHours) + DurHours) * 3600 +
                            (static_cast<long long>(DepMinutes) + DurMinutes) * 60;
    long long hours = total / 3600;
    // The remainder is a whole number of minutes, because total is built from multiples of 60. For
    // 94200 seconds, hours is 26 and (94200-93600)/60 is 10.
    const long long minutes = Round(static_cast<long double>(total - hours * 3600) / 60);
    long long days = 0;
    // Only the hours carry the day count. For 26 hours, days becomes 1 and hours becomes 2, so "
    // next day" is appended. For 50 hours, days is 2, which gives the " in n days" text.
    if (hours >= 24) {
        days = hours / 24;
        hours %= 24;
    }
    std::string text = Format("Arrival: %0.2d:%0.2D Z", {hours, minutes});
    if (days > 1)
        text += Format(" in %d days", {days});
    else if (days == 1)
        text += " next day";
    return text;
}

// ---- Auto-route options -------------------------------------------------------

TPlanOptions LoadPlanOptions(TCustomIniFile& Store)
{
    TPlanOptions o;
    // A missing key keeps the struct default of 90. A stored 0 comes back as 1, so the router
    // always advances.
    o.AverageDistance = std::clamp<int32_t>(Store.ReadInteger(kFlightPlan, "AverageDistance", o.AverageDistance),
                                            kMinAverageDistance, kMaxAverageDistance);
    o.GenGps = Store.ReadBool(kFlightPlan, "GenGps", o.GenGps);
    o.UseNdb = Store.ReadBool(kFlightPlan, "UseNdb", o.UseNdb);
    o.UseApt = Store.ReadBool(kFlightPlan, "UseApt", o.UseApt);
    o.UseVor = Store.ReadBool(kFlightPlan, "UseVor", o.UseVor);
    o.UseGps = Store.ReadBool(kFlightPlan, "UseGps", o.UseGps);
    o.UseJetRoutes = Store.ReadBool(kFlightPlan, "UseJetRoutes", o.UseJetRoutes);
    o.UseVictorAirways = Store.ReadBool(kFlightPlan, "UseVictorAirways", o.UseVictorAirways);
    return o;
}

void SavePlanOptions(TCustomIniFile& Store, const TPlanOptions& Options)
{
    // The value is clamped on the way out as well, so the store never holds a distance the loader
    // would have to correct.
    Store.WriteInteger(kFlightPlan, "AverageDistance",
                       std::clamp(Options.AverageDistance, kMinAverageDistance, kMaxAverageDistance));
    Store.WriteBool(kFlightPlan, "GenGps", Options.GenGps);
    Store.WriteBool(kFlightPlan, "UseNdb", Options.UseNdb);
    Store.WriteBool(kFlightPlan, "UseApt", Options.UseApt);
    Store.WriteBool(kFlightPlan, "UseVor", Options.UseVor);
    Store.WriteBool(kFlightPlan, "UseGps", Options.UseGps);
    Store.WriteBool(kFlightPlan, "UseJetRoutes", Options.UseJetRoutes);
    Store.WriteBool(kFlightPlan, "UseVictorAirways", Options.UseVictorAirways);
}

// ---- Manual speed and altitude --------------------------------------------------

TManualAltValues LoadManualAlt(TCustomIniFile& Store)
{
    TManualAltValues v;
    // A negative stored speed reads as 0, and 3000 reads as 2500. A missing key keeps the default
    // of 250.
    v.Speed = std::clamp<int32_t>(Store.ReadInteger(kManualAlt, "edtSpeed", v.Speed), 0, kMaxManualSpeed);
    v.Alt = std::clamp<int32_t>(Store.ReadInteger(kManualAlt, "edtAlt", v.Alt), 0, kMaxManualAlt);
    return v;
}

void SaveManualAlt(TCustomIniFile& Store, const TManualAltValues& Values)
{
    // Values are written as given, and the clamps in LoadManualAlt bring them into range on the
    // next read.
    Store.WriteInteger(kManualAlt, "edtSpeed", Values.Speed);
    Store.WriteInteger(kManualAlt, "edtAlt", Values.Alt);
}

// ---- VOR radial ------------------------------------------------------------------

TVorRadialValues LoadVorRadial(TCustomIniFile& Store)
{
    TVorRadialValues v;
    // The key defaults to 0. ClampLd turns a NaN or a negative value into 0, and a radial of 360
    // reads as 359.999999.
    v.Distance = ClampLd(Store.ReadFloat(kVorRadial, "edtVorDistance", 0), 0, kMaxVorDistance);
    v.Radial = ClampLd(Store.ReadFloat(kVorRadial, "edtRadial", 0), 0, kMaxVorRadial);
    return v;
}

void SaveVorRadial(TCustomIniFile& Store, const TVorRadialValues& Values)
{
    // The values are stored as double, so digits beyond double precision are lost on the round
    // trip back into long double.
    Store.WriteFloat(kVorRadial, "edtVorDistance", static_cast<double>(Values.Distance));
    Store.WriteFloat(kVorRadial, "edtRadial", static_cast<double>(Values.Radial));
}

// ---- GPS intersection or fix -------------------------------------------------------

TInsertGpsSettings LoadInsertGps(TCustomIniFile& Store)
{
    TInsertGpsSettings s;
    // Any stored number above 0 reads as a fix, and 0 or a negative number reads as an
    // intersection. For example, 5 gives gkFix and -1 gives gkIntersection.
    s.Kind = Store.ReadInteger(kInsertGps, "grpKind", gkIntersection) > 0 ? gkFix : gkIntersection;
    // A missing key leaves region use on.
    s.UseRegion = Store.ReadBool(kInsertGps, "chkUseRegion", true);
    return s;
}

void SaveInsertGps(TCustomIniFile& Store, const TInsertGpsSettings& Settings)
{
    // Kind is normalised the same way before it is written, so the store only ever holds 0 or 1.
    Store.WriteInteger(kInsertGps, "grpKind", Settings.Kind > 0 ? gkFix : gkIntersection);
    Store.WriteBool(kInsertGps, "chkUseRegion", Settings.UseRegion);
}

bool TypedIdentToCp1252(const std::string& Typed, int Max, std::string& Ident)
{
    // Ident is cleared first, so it is empty whenever the function returns false.
    Ident.clear();
    // A character the code page lacks converts to "?": what does not come
    // back as it was typed cannot be held.
    const std::string cp1252 = Utf8ToCp1252(Typed);
    // Malformed UTF-8 is rejected outright. Text that does not survive the conversion to
    // Windows-1252 and back unchanged is rejected too.
    if (!IsWellFormedUtf8(Typed) || Cp1252ToUtf8(cp1252) != Typed)
        return false;
    // Trimming happens after conversion, and the result is cut to Max single-byte characters. For
    // example, "ABCDEFGHI" with Max 7 gives "ABCDEFG". A negative Max gives an empty ident.
    Ident = TrimText(cp1252).substr(0, static_cast<size_t>(std::max(Max, 0)));
    return true;
}

TGpsFixCheck CheckGpsFix(const std::string& LatitudeText, const std::string& LongitudeText,
                         const std::string& Ident)
{
    // Fields are checked in order: latitude, longitude, ident. The first failure returns with its
    // field and message.
    TGpsFixCheck check;
    long double lat = 0;
    long double lon = 0;
    TLatLonParseResult r = ParseCoordinate(LatitudeText, lat, false);
    if (r != TLatLonParseResult::Ok) {
        check.Field = TGpsFixField::Latitude;
        CoordParseMessage(r, "Latitude", check.Message);
        return check;
    }
    r = ParseCoordinate(LongitudeText, lon, true);
    if (r != TLatLonParseResult::Ok) {
        check.Field = TGpsFixField::Longitude;
        CoordParseMessage(r, "Longitude", check.Message);
        return check;
    }
    // The blank test comes before the code page test, so an ident made only of spaces gets the
    // empty-field message.
    if (TrimText(Ident).empty()) {
        check.Field = TGpsFixField::Ident;
        check.Message = "Field may not be empty";
        return check;
    }
    // Only the success of the conversion matters here, and the converted text is discarded. The
    // length limit does not affect the outcome, because the cut happens after the check.
    if (std::string cp1252; !TypedIdentToCp1252(Ident, kMaxFixIdent, cp1252)) {
        check.Field = TGpsFixField::Ident;
        check.Message = kIdentNotCp1252;
        return check;
    }
    // The coordinates are copied only once every check has passed, so a failed check returns them
    // as 0.
    check.Latitude = lat;
    check.Longitude = lon;
    return check;
}

// ---- Find in the database -----------------------------------------------------------

int LoadFindMethod(TCustomIniFile& Store)
{
    // A missing key gives fmSimple, and a stored value of 7 reads as fmRegularExpression.
    return std::clamp<int32_t>(Store.ReadInteger(kFindDb, "grpFilter", fmSimple), fmSimple, fmRegularExpression);
}

// The method is stored unchecked, and LoadFindMethod clamps it when it is read.
void SaveFindMethod(TCustomIniFile& Store, int Method) { Store.WriteInteger(kFindDb, "grpFilter", Method); }

// ---- Database export choices -----------------------------------------------------------

std::string CsvSetupSection(const std::string& SetupName) { return "frmCsvSetup." + SetupName; }

namespace {

// Ties a box bit to its store key and to the member it fills, through a pointer to member. Load
// and save walk the same table, so their keys cannot drift apart.
struct TBoxKey {
    unsigned Box;
    const char* Key;
    bool TCsvSetupOptions::*Field;
};

// The last three entries share csbCsvOptions, so the CSV options are always read and written
// together.
const TBoxKey kKindBoxes[] = {
    {csbVor, "chkExportVor", &TCsvSetupOptions::ExportVor},
    {csbNdb, "chkExportNdb", &TCsvSetupOptions::ExportNdb},
    {csbWaypoints, "chkExportWaypoints", &TCsvSetupOptions::ExportWaypoints},
    {csbFixes, "chkExportFixes", &TCsvSetupOptions::ExportFixes},
    {csbAirports, "chkExportAirports", &TCsvSetupOptions::ExportAirports},
    {csbRunways, "chkExportRunways", &TCsvSetupOptions::ExportRunways},
    {csbIls, "chkExportIls", &TCsvSetupOptions::ExportIls},
    {csbCsvOptions, "chkInternational", &TCsvSetupOptions::International},
    {csbCsvOptions, "chkFieldNames", &TCsvSetupOptions::FieldNames},
    {csbCsvOptions, "chkQuoteStrings", &TCsvSetupOptions::QuoteStrings},
};

} // namespace

void LoadCsvSetupOptions(TCustomIniFile& Store, const std::string& SetupName, unsigned Boxes,
                         TCsvSetupOptions& Options)
{
    const std::string section = CsvSetupSection(SetupName);
    // Only fields whose bit is set in Boxes are touched. A missing key reads as checked.
    for (const TBoxKey& b : kKindBoxes)
        if (Boxes & b.Box)
            Options.*b.Field = Store.ReadBool(section, b.Key, true);
    // Items are read whatever Boxes holds. A stored 2 or -1 falls back to 0, meaning all items.
    const int items = Store.ReadInteger(section, "grpExportItems", 0);
    Options.ExportItems = (items == 0 || items == 1) ? items : 0;
    if (Boxes & csbCsvOptions) {
        // The writers split fields on this one byte: anything else (an empty
        // text, several characters, a non-ASCII character) falls back.
        const std::string sep = Store.ReadString(section, "edtFieldSeparator", ";");
        Options.FieldSeparator =
            (sep.size() == 1 && static_cast<unsigned char>(sep[0]) >= ' ' && static_cast<unsigned char>(sep[0]) < 0x80)
                ? sep
                : ";";
    }
}

void SaveCsvSetupOptions(TCustomIniFile& Store, const std::string& SetupName, unsigned Boxes,
                         const TCsvSetupOptions& Options)
{
    const std::string section = CsvSetupSection(SetupName);
    for (const TBoxKey& b : kKindBoxes)
        if (Boxes & b.Box)
            Store.WriteBool(section, b.Key, Options.*b.Field);
    // Any value other than 1 is stored as 0, matching what the loader accepts.
    Store.WriteInteger(section, "grpExportItems", Options.ExportItems == 1 ? 1 : 0);
    if (Boxes & csbCsvOptions)
        Store.WriteString(section, "edtFieldSeparator", Options.FieldSeparator);
}
