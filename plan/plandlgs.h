// The values and rules behind the plan's small dialogs, without widgets: the
// settings each dialog's values are kept under, the arrival-time text, the
// check of a typed GPS fix and the stored choices of the database exports.
// The forms in plan/ui read their controls into these values and back.
#pragma once
#include <string>

class TCustomIniFile;

// ---- Time of arrival --------------------------------------------------------

// "Arrival: hh:mm Z", followed by " next day" or " in n days" when the
// arrival falls on a later day. Inputs in whole hours and minutes.
std::string ArrivalTimeText(int DepHours, int DepMinutes, int DurHours, int DurMinutes);

// ---- Auto-route options (section "FlightPlan") ------------------------------

// The router steps AverageDistance NM at a time: 0 would never advance, so
// the dialog and the store keep it within 1..2500.
constexpr int kMinAverageDistance = 1;
constexpr int kMaxAverageDistance = 2500;

struct TPlanOptions {
    int AverageDistance = 90;  // NM
    bool GenGps = true;
    bool UseNdb = true;
    bool UseApt = true;
    bool UseVor = true;
    bool UseGps = true;  // waypoints (intersections)
    bool UseJetRoutes = true;
    bool UseVictorAirways = true;
};

TPlanOptions LoadPlanOptions(TCustomIniFile& Store);
void SavePlanOptions(TCustomIniFile& Store, const TPlanOptions& Options);

// ---- Speed and altitude of a manual leg (section "frmManualAlt") -----------

constexpr int kMaxManualSpeed = 2500;   // knots
constexpr int kMaxManualAlt = 100000;   // feet

struct TManualAltValues {
    int Speed = 250;   // knots
    int Alt = 15000;   // feet
};

TManualAltValues LoadManualAlt(TCustomIniFile& Store);
void SaveManualAlt(TCustomIniFile& Store, const TManualAltValues& Values);

// ---- Point on a VOR radial (section "frmInsertVorRadial") -------------------

constexpr long double kMaxVorDistance = 180;         // NM
constexpr long double kMaxVorRadial = 359.999999L;  // degrees

struct TVorRadialValues {
    long double Distance = 0;  // NM from the station
    long double Radial = 0;    // degrees magnetic
};

// Stored values outside 0..maximum are brought into it.
TVorRadialValues LoadVorRadial(TCustomIniFile& Store);
void SaveVorRadial(TCustomIniFile& Store, const TVorRadialValues& Values);

// ---- New GPS intersection or fix (section "frmInsertGps") -------------------

enum TGpsFixKind : int { gkIntersection = 0, gkFix = 1 };

// Intersection idents are cut to 5 characters, fix idents to 7.
constexpr int kMaxIntersectionIdent = 5;
constexpr int kMaxFixIdent = 7;

struct TInsertGpsSettings {
    int Kind = gkIntersection;  // above 0 reads as gkFix, below as gkIntersection
    bool UseRegion = true;
};

TInsertGpsSettings LoadInsertGps(TCustomIniFile& Store);
void SaveInsertGps(TCustomIniFile& Store, const TInsertGpsSettings& Settings);

// A typed ident (UTF-8, as an edit gives it) as the database keeps it: in
// Windows-1252, trimmed, cut to Max characters (one byte each). False, and
// Ident empty, when Windows-1252 has no byte for one of its characters.
bool TypedIdentToCp1252(const std::string& Typed, int Max, std::string& Ident);

// What a dialog shows for an ident Windows-1252 cannot hold.
inline constexpr char kIdentNotCp1252[] = "Field may hold only characters of the Windows-1252 code page";

// Which field a typed GPS fix fails on, checked in this order.
enum class TGpsFixField { None, Latitude, Longitude, Ident };

struct TGpsFixCheck {
    TGpsFixField Field = TGpsFixField::None;
    std::string Message;      // the text to show when Field is not None
    long double Latitude = 0;   // degrees, north positive (0 unless both parse)
    long double Longitude = 0;  // degrees, east positive
};

// Parses the two coordinate texts (the parser's own message naming
// "Latitude" or "Longitude" on failure) and requires a non-blank ident that
// Windows-1252 can hold.
TGpsFixCheck CheckGpsFix(const std::string& LatitudeText, const std::string& LongitudeText,
                         const std::string& Ident);

// ---- Find in the database (section "frmFindDb") -----------------------------

enum TFindMethod : int { fmSimple = 0, fmPattern = 1, fmRegularExpression = 2 };

// The stored method brought into 0..2.
int LoadFindMethod(TCustomIniFile& Store);
void SaveFindMethod(TCustomIniFile& Store, int Method);

// ---- Database export choices (section "frmCsvSetup." + the setup name) -----

// The boxes an export reads and stores.
enum TCsvSetupBoxes : unsigned {
    csbVor = 0x01,
    csbNdb = 0x02,
    csbWaypoints = 0x04,
    csbFixes = 0x08,
    csbAirports = 0x10,
    csbRunways = 0x20,
    csbIls = 0x40,
    csbAllKinds = 0x7F,
    // grpInternational and grpCsvSetup: the CSV export's options.
    csbCsvOptions = 0x80,
};

// Defaults are the form's own: nothing checked, all items, ";".
struct TCsvSetupOptions {
    bool ExportVor = false;
    bool ExportNdb = false;
    bool ExportWaypoints = false;
    bool ExportFixes = false;
    bool ExportAirports = false;
    bool ExportRunways = false;
    bool ExportIls = false;
    int ExportItems = 0;  // 0 all items in the database, 1 limited to the map view
    bool International = false;
    std::string FieldSeparator = ";";
    bool FieldNames = false;
    bool QuoteStrings = false;
};

std::string CsvSetupSection(const std::string& SetupName);
// Reads the keys of the boxes named in Boxes (missing boxes default to
// checked, grpExportItems outside 0..1 to 0, a separator that is not one
// character to ";"); the other fields keep their values. grpExportItems is
// always read.
void LoadCsvSetupOptions(TCustomIniFile& Store, const std::string& SetupName, unsigned Boxes,
                         TCsvSetupOptions& Options);
// Writes the same keys.
void SaveCsvSetupOptions(TCustomIniFile& Store, const std::string& SetupName, unsigned Boxes,
                         const TCsvSetupOptions& Options);
