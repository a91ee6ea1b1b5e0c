// Procedure points and legs both ways, and the conversions of the plan's legs
// into an airport's procedure file.
#include "plan/procedures.h"

#include <cmath>
#include <limits>

#include "core/kvlists.h"
#include "core/kvxconst.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/numbers.h"

namespace {

// The legs' texts are Windows-1252 bytes, the files' texts UTF-8.
std::string LegText(const std::string& Utf8, size_t MaxChars)
{
    // Windows-1252 has one byte per character, so converting before the cut makes the resize count
    // characters and never splits a UTF-8 sequence.
    std::string bytes = Utf8ToCp1252(Utf8);
    if (bytes.size() > MaxChars)
        bytes.resize(MaxChars);
    return bytes;
}

// NaN gives 0, and values outside the int32 range are clamped before rounding so the cast cannot
// overflow: 3e9 gives 2147483647 and -1e12 gives -2147483648.
int32_t ClampedRoundToInt32(long double Value)
{
    if (std::isnan(Value))
        return 0;
    constexpr long double lo = std::numeric_limits<int32_t>::min();
    constexpr long double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Round(std::max(lo, std::min(hi, Value))));
}

// Names match as the user reads them: without regard to letter case.
bool SameName(const std::string& A, const std::string& B)
{
    // Both names are upper-cased before comparing, so "kEnNy" and "KENNY" match.
    return AnsiUpperCaseUtf8(A) == AnsiUpperCaseUtf8(B);
}

// The first element of the list whose description is Name; -1 when none.
int FindProcedure(const TXMLProcedureTypeList& List, const std::string& Name)
{
    // Only the first match counts; a later procedure of the same name is never found.
    for (int i = 0; i < List.Count(); ++i)
        if (SameName(List.Items(i).description(), Name))
            return i;
    return -1;
}

void WritePoints(TXMLWAYPOINTTypeList List, const std::vector<TLegRecord>& Legs)
{
    for (const TLegRecord& leg : Legs) {
        // Each leg is appended as a new waypoint in plan order, after any waypoints the list
        // already holds.
        TXMLWAYPOINTType waypoint = List.Add();
        WriteProcedurePoint(waypoint, ProcedurePointFromLeg(leg));
    }
}

void PrepareForWriting(TDpStarDocument& Document)
{
    // Both new and loaded documents pass through here before saving.
    Document.SetEncoding("UTF-8");
    Document.SetStandAlone("yes");
    Document.SetIndented(true);
}

void CheckType(int Type)
{
    // Types 0 to 2 are valid; anything else is rejected before any file is touched.
    if (Type < pkDP || Type > pkAPPROACH)
        throw EDpStarError("Unknown procedure type " + std::to_string(Type), ERROR_INVALID_PARAMETER);
}

}  // namespace

uint16_t ProcedureLegKind(int Type, TProcedurePointKind Point)
{
    static const uint16_t kinds[3][3] = {
        {kcDpVor, kcDpNdb, kcDpFix},
        {kcStarVor, kcStarNdb, kcStarFix},
        {kcApproachVor, kcApproachNdb, kcApproachFix},
    };
    // kinds[Type] needs Type to be a row index of 0, 1 or 2, so any other Type returns 0 here.
    if (Type < pkDP || Type > pkAPPROACH)
        return 0;
    // A VOR maps to column 0, an NDB to column 1, and anything else to column 2. For example, Type
    // 1 with ppNdb gives kinds[1][1], kcStarNdb.
    const int column = Point == TProcedurePointKind::ppVor ? 0 : Point == TProcedurePointKind::ppNdb ? 1 : 2;
    return kinds[Type][column];
}

TLegRecord MakeProcedureLeg(const TProcedurePoint& Point, int Type)
{
    TLegRecord leg = MakeLegRecord(ProcedureLegKind(Type, Point.Kind));
    // Freq holds the leg frequency times 1,000,000, so 113,900,000 becomes 113.9. Other points
    // keep the leg's default frequency.
    if (Point.Kind != TProcedurePointKind::ppOther)
        leg.nFreq = Point.Freq / 1'000'000.0;
    SetLegIdent(leg, LegText(Point.Id, LegIdentSize));
    SetLegName(leg, LegText(Point.Name, LegNameSize));
    leg.nLatY = static_cast<double>(GlobeUnitsToDegrees(Point.Lat));
    leg.nLonX = static_cast<double>(GlobeUnitsToDegrees(Point.Lon));
    // Original, manual and current altitude all start equal.
    leg.nAlt = leg.nOriginalAlt = leg.nManualAlt = Point.Alt;
    leg.nManualSpeed = leg.nCorrectedSpeed = Point.Speed;
    return leg;
}

TProcedurePoint ProcedurePointFromLeg(const TLegRecord& Leg)
{
    TProcedurePoint p;
    // The NDB test comes before the VOR test, so a kind that passed both would become ppNdb.
    if (IsNdbKind(Leg.wType))
        p.Kind = TProcedurePointKind::ppNdb;
    else if (IsVorKind(Leg.wType))
        p.Kind = TProcedurePointKind::ppVor;
    else
        p.Kind = TProcedurePointKind::ppOther;
    if (p.Kind != TProcedurePointKind::ppOther)
        p.Freq = ClampedRoundToInt32(static_cast<long double>(Leg.nFreq) * 1'000'000.0L);
    p.Id = Cp1252ToUtf8(LegIdent(Leg));
    p.Name = Cp1252ToUtf8(LegName(Leg));
    p.Lat = DegreesToGlobeUnits(Leg.nLatY);
    p.Lon = DegreesToGlobeUnits(Leg.nLonX);
    p.Alt = ClampedRoundToInt32(Leg.nAlt);
    // nCorrectedSpeed is one of the fields MakeProcedureLeg fills, so the speed survives the round
    // trip.
    p.Speed = ClampedRoundToInt32(Leg.nCorrectedSpeed);
    return p;
}

TConvertOutcome ConvertToProcedure(const std::vector<TLegRecord>& Legs, const std::string& Icao, int Type,
                                   const std::string& Name, const TOverwriteQuestion& Ask)
{
    CheckType(Type);
    // Only ASCII A–Z are lowered; other bytes pass unchanged.
    std::string lower = Icao;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string path;
    // The save at the end always goes to this path, whether or not an existing file is found.
    if (!DpStarFileName(lower, path))
        throw EDpStarError("\"" + Icao + "\" cannot name a procedure file", ERROR_INVALID_NAME);
    // A nonzero return is a system error code.
    if (const int code = ForceDpStarFolder())
        throw EDpStarError(SysErrorMessage(code), code);

    TXMLDPSTARType root;
    std::string existing;
    const bool exists = FindDpStarFile(lower, existing);
    root = exists ? LoadDPSTAR(existing) : NewDPSTAR();
    PrepareForWriting(root.OwnerDocument());
    TXMLProcedureTypeList list = root.Procedures(Type);
    TConvertOutcome outcome = TConvertOutcome::Written;
    // A new document holds no procedures, so it is not searched.
    const int found = exists ? FindProcedure(list, Name) : -1;
    // An empty Ask counts as a refusal.
    if (found >= 0 && !(Ask && Ask(list.Items(found).description()))) {
        outcome = TConvertOutcome::Kept;
    } else {
        // The old entry is deleted and the new one added, so the replacement lands at the end of
        // the list.
        if (found >= 0)
            list.Delete(found);
        TXMLProcedureType procedure = list.Add();
        procedure.Set_description(Name);
        WritePoints(procedure.WAYPOINT(), Legs);
    }
    // The file is also saved on Kept.
    root.OwnerDocument().SaveToFile(path);
    return outcome;
}

TConvertOutcome ConvertToTransition(const std::vector<TLegRecord>& Legs, const std::string& Airport, int Type,
                                    const std::string& Procedure, const std::string& Transition,
                                    const TOverwriteQuestion& Ask)
{
    CheckType(Type);
    std::string path;
    // No file is created here, unlike in ConvertToProcedure.
    if (!FindDpStarFile(Airport, path))
        return TConvertOutcome::NoFile;
    TXMLDPSTARType root = LoadDPSTAR(path);
    PrepareForWriting(root.OwnerDocument());
    const TXMLProcedureTypeList list = root.Procedures(Type);
    const int found = FindProcedure(list, Procedure);
    if (found < 0)
        return TConvertOutcome::NoProcedure;
    TXMLTRANSITIONTypeList transitions = list.Items(found).TRANSITION();
    int existing = -1;
    // The loop stops at the first case-insensitive match.
    for (int i = 0; i < transitions.Count() && existing < 0; ++i)
        if (SameName(transitions.Items(i).Description(), Transition))
            existing = i;
    TConvertOutcome outcome = TConvertOutcome::Written;
    if (existing >= 0) {
        TXMLTRANSITIONType transition = transitions.Items(existing);
        if (Ask && Ask(transition.Description())) {
            // Rewritten where it stands: the other transitions keep their order.
            transition.Clear();
            // The name is stored as Transition is given now, so its letter case can change.
            transition.Set_Description(Transition);
            WritePoints(transition, Legs);
        } else {
            outcome = TConvertOutcome::Kept;
        }
    } else {
        // A new transition goes after the existing ones.
        TXMLTRANSITIONType transition = transitions.Add();
        transition.Set_Description(Transition);
        WritePoints(transition, Legs);
    }
    root.OwnerDocument().SaveToFile(path);
    return outcome;
}

std::vector<std::string> ProcedureNames(const std::string& Airport, int Type)
{
    CheckType(Type);
    std::vector<std::string> names;
    std::string path;
    // A missing file gives an empty list rather than an error.
    if (!FindDpStarFile(Airport, path))
        return names;
    const TXMLDPSTARType root = LoadDPSTAR(path);
    const TXMLProcedureTypeList list = root.Procedures(Type);
    names.reserve(static_cast<size_t>(list.Count()));
    // Duplicate names are all listed, in file order.
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Items(i).description());
    return names;
}
