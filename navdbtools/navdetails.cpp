// The database window's details of one navaid (see navdetails.h). Numbers
// are rounded to the decimals each line names: VOR and ILS frequencies in
// MHz with three, NDB frequencies in kHz and airport frequencies in MHz with
// two, ranges with one.
#include "navdbtools/navdetails.h"

#include "core/kvxconst.h"
#include "core/magvar.h"
#include "core/navdbrec.h"
#include "map/globetypes.h"
#include "map/navaids.h"
#include "map/runwayils.h"
#include "navdbtools/dbformat.h"
#include "navdbtools/recunits.h"
#include "navdbtools/navpanels.h"
#include "plan/sidstar.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"

namespace {

// x with the given decimals, rounded.
std::string Fixed(long double Value, int Decimals)
{
    // The star takes the precision from the argument list, so Decimals must come before Value:
    // Fixed(113.9L, 3) gives "113.900" and Fixed(130.5L, 1) gives "130.5".
    return Format("%.*f", {Decimals, Value});
}

// The status-bar line of every kind except the intersection-less fix: ident, name in parentheses,
// then both coordinates converted by Degrees and printed with four decimals, e.g. "EDDF (FRANKFURT
// MAIN) @ 50.0333, 8.5706".
std::string Summary(const std::string& Ident, const std::string& Name, int32_t Lat, int32_t Lon)
{
    return Format("%s (%s) @ %0.4f, %0.4f", {Text(Ident), Text(Name), Degrees(Lat), Degrees(Lon)});
}

// The lines every point kind ends with: location, the model's variation.
void AddPlace(std::vector<std::string>& Lines, bool DecimalMinutes, const TMagVar* MagVar, int32_t Lat,
              int32_t Lon)
{
    Lines.push_back(LocationText(DecimalMinutes, Degrees(Lat), Degrees(Lon)));
    // With no model the variation reads 0, so the line still appears and shows "0.0" followed by
    // the degree sign.
    const long double variation = MagVar ? MagVar->GetVariation(Degrees(Lat), Degrees(Lon)) : 0;
    Lines.push_back("Variation: " + VariationText(variation) + DegreeSign);
}

std::string Elevation(int16_t Feet)
{
    // Whole feet with the sign kept, no decimals: -12 gives "Elevation: -12 ft".
    return "Elevation: " + std::to_string(Feet) + " ft";
}

std::string Range(uint16_t Tenths)
{
    // The record holds tenths of a mile: 1305 gives "Range: 130.5 nm", and the largest uint16,
    // 65535, gives 6553.5.
    return "Range: " + Fixed(Tenths / 10.0L, 1) + " nm";
}

// Unlike the other kinds this takes no MagVar: the airport's variation comes from its own record,
// not from the model.
void DescribeAirport(const TAirportObject& Airport, bool DecimalMinutes, TNavaidDetails& D)
{
    const TAirportInfo& r = Airport.Record();
    D.Summary = Summary(r.GetIdent(), r.GetName(), r.Lat, r.Lon);
    D.Lines.push_back("Airport: " + Text(r.GetName()));
    D.Lines.push_back("ICAO Id: " + Text(r.GetIdent()));
    D.Lines.push_back(LocationText(DecimalMinutes, Degrees(r.Lat), Degrees(r.Lon)));
    // The airport's own variation, a signed fraction of a turn (west negative).
    const long double variation = static_cast<int16_t>(r.MagVar) * 360.0L / 65536;
    // Worked value: a raw 1820 gives 1820 * 360 / 65536 = 9.997, printed "10.0". A raw 63716 reads
    // as -1820 after the int16 cast and prints "-10.0".
    D.Lines.push_back("Variation: " + Fixed(variation, 1) + DegreeSign);
    D.Lines.push_back(Elevation(r.Elevation));
    // One line per frequency record, in record order, labelled by its type name: a Freq of
    // 118700000 prints "118.70".
    for (const _tag_freq_rec& f : Airport.Frequencies())
        D.Lines.push_back(FrequencyTypeName(f.Type) + ": " + Fixed(f.Freq / 1'000'000.0L, 2));
}

void DescribeVor(const TVorObject& Vor, bool DecimalMinutes, const TMagVar* MagVar, TNavaidDetails& D)
{
    const _tag_vor_rec& r = Vor.Record();
    D.Summary = Summary(r.GetIdent(), r.GetName(), r.Lat, r.Lon);
    const uint8_t flags = r.StationFlags();
    // Bit 0x01 clear always gives "DME: " whatever bit 0x10 holds. With 0x01 set, 0x10 picks
    // "VOR/DME: " over "VOR: ". For example, flags 0x11 give "VOR/DME: " and 0x01 gives "VOR: ".
    const char* label = (flags & 0x01) == 0 ? "DME: " : (flags & 0x10) != 0 ? "VOR/DME: " : "VOR: ";
    D.Lines.push_back(label + Text(r.GetName()));
    D.Lines.push_back("ICAO Id: " + Text(r.GetIdent()));
    D.Lines.push_back("Region: " + r.GetRegion());
    // Three decimals: a Freq of 113900000 prints "113.900".
    D.Lines.push_back("Frequency: " + Fixed(r.Freq / 1'000'000.0L, 3));
    AddPlace(D.Lines, DecimalMinutes, MagVar, r.Lat, r.Lon);
    D.Lines.push_back(Elevation(r.Elevation));
    D.Lines.push_back(Range(r.Range));
    // Only classes 1, 2, 3 and 5 add a Type line; any other class adds none, so the box can be one
    // line shorter.
    switch (r.StationClass()) {
    case 1: D.Lines.push_back("Type: TERMINAL"); break;
    case 2: D.Lines.push_back("Type: LOW ALTITUDE"); break;
    case 3: D.Lines.push_back("Type: HIGH ALTITUDE"); break;
    case 5: D.Lines.push_back("Type: VOT"); break;
    default: break;
    }
}

void DescribeIls(const TIlsObject& Ils, bool DecimalMinutes, const TMagVar* MagVar, TNavaidDetails& D)
{
    const _tag_ils_rec& r = Ils.Record();
    D.Summary = Summary(r.GetIdent(), r.GetName(), r.Lat, r.Lon);
    // An ILS without a name shows its ident after "ILS: ", so the line is never just the label.
    const std::string name = r.GetName().empty() ? r.GetIdent() : r.GetName();
    D.Lines.push_back("ILS: " + Text(name));
    D.Lines.push_back("ICAO Id: " + Text(r.GetIdent()));
    D.Lines.push_back("Frequency: " + Fixed(r.Freq / 1'000'000.0L, 3));
    AddPlace(D.Lines, DecimalMinutes, MagVar, r.Lat, r.Lon);
    D.Lines.push_back(Elevation(r.Elevation));
    D.Lines.push_back(Range(r.Range));
}

void DescribeNdb(const TNdbObject& Ndb, bool DecimalMinutes, const TMagVar* MagVar, TNavaidDetails& D)
{
    const _tag_ndb_rec& r = Ndb.Record();
    // The NDB uses the same Summary and place lines as the VOR. It has no Type line, and its
    // frequency has two decimals: 350000000 prints "350.00".
    D.Summary = Summary(r.GetIdent(), r.GetName(), r.Lat, r.Lon);
    D.Lines.push_back("NDB: " + Text(r.GetName()));
    D.Lines.push_back("ICAO Id: " + Text(r.GetIdent()));
    D.Lines.push_back("Region: " + r.GetRegion());
    D.Lines.push_back("Frequency: " + Fixed(r.Freq / 1'000'000.0L, 2));  // kHz
    AddPlace(D.Lines, DecimalMinutes, MagVar, r.Lat, r.Lon);
    D.Lines.push_back(Elevation(r.Elevation));
    D.Lines.push_back(Range(r.Range));
}

void DescribeGps(const TGpsObject& Gps, bool DecimalMinutes, const TMagVar* MagVar, TNavaidDetails& D)
{
    const TGpsNode& r = Gps.Record();
    // An intersection has no name of its own; the ident fills both places, giving "IDENT (IDENT) @
    // lat, lon".
    D.Summary = Summary(r.GetIdent(), r.GetIdent(), r.Lat, r.Lon);
    D.Lines.push_back("GPS: " + Text(r.GetIdent()));
    D.Lines.push_back("ICAO Id: " + Text(r.GetIdent()));
    D.Lines.push_back("Region: " + r.GetRegion());
    AddPlace(D.Lines, DecimalMinutes, MagVar, r.Lat, r.Lon);
}

void DescribeFix(const TFixObject& Fix, bool DecimalMinutes, const TMagVar* MagVar, TNavaidDetails& D)
{
    const _tag_fix_rec& r = Fix.Record();
    // A fix has no name, so its summary drops the parenthesised part. It also has no region,
    // elevation or range lines.
    D.Summary = Format("%s @ %0.4f, %0.4f", {Text(r.GetIdent()), Degrees(r.Lat), Degrees(r.Lon)});
    D.Lines.push_back("FIX: " + Text(r.GetIdent()));
    AddPlace(D.Lines, DecimalMinutes, MagVar, r.Lat, r.Lon);
}

// Frequency (MHz, two decimals) and flag texts of the ILS at an index of the layer.
std::string IlsText(const TGlobeLayer& Layer, int32_t Index)
{
    // An index whose object is missing or is not an ILS gives an empty text rather than failing.
    const auto* ils = dynamic_cast<const TIlsObject*>(Layer.GetObject(Index));
    if (!ils)
        return {};
    // Two decimals here, unlike the three of the ILS details box. Only the low byte of the flag
    // word is read. With no flag set the text ends in the separating blank, e.g. "110.30 ".
    return Fixed(ils->Record().Freq / 1'000'000.0L, 2) + " " + IlsFlagsText(ils->Record().Flags & 0xFF);
}

// The procedure names below one node: the document element's children in
// order, then the node itself when it is a procedure.
void CollectProcedureNames(const pugi::xml_node& Node, TProcedureNames& Names)
{
    // Only element nodes are read; any other node type, and everything below it, is skipped.
    if (Node.type() != pugi::node_element)
        return;
    const std::string name = Node.name();
    // Only a DPSTAR element descends into its children. The children of a DP, STAR or APPROACH are
    // never visited, so nested procedures are not collected.
    if (name == "DPSTAR")
        for (const pugi::xml_node& child : Node.children())
            CollectProcedureNames(child, Names);
    // A missing attribute yields pugixml's empty value, so such a procedure is still listed, with
    // an empty name.
    const std::string description = Node.attribute("description").value();
    if (name == "DP")
        Names.Dp.push_back(description);
    else if (name == "STAR")
        Names.Star.push_back(description);
    else if (name == "APPROACH")
        Names.Approach.push_back(description);
}

} // namespace

TNavaidDetails DescribeNavaid(const TGlobeObject* Object, bool DecimalMinutes, const TMagVar* MagVar)
{
    // Both flags are set before dispatch. The unknown branch returns a fresh default instead, so
    // nullptr or any other object gives Known and CanSendToPlan false and an empty Summary and
    // Lines.
    TNavaidDetails d;
    d.Known = true;
    d.CanSendToPlan = true;
    if (auto* airport = dynamic_cast<const TAirportObject*>(Object)) {
        DescribeAirport(*airport, DecimalMinutes, d);
    } else if (auto* vor = dynamic_cast<const TVorObject*>(Object)) {
        DescribeVor(*vor, DecimalMinutes, MagVar, d);
    } else if (auto* ils = dynamic_cast<const TIlsObject*>(Object)) {
        DescribeIls(*ils, DecimalMinutes, MagVar, d);
        // The ILS is the only described kind that cannot go into the plan.
        d.CanSendToPlan = false;
    } else if (auto* ndb = dynamic_cast<const TNdbObject*>(Object)) {
        DescribeNdb(*ndb, DecimalMinutes, MagVar, d);
    } else if (auto* gps = dynamic_cast<const TGpsObject*>(Object)) {
        DescribeGps(*gps, DecimalMinutes, MagVar, d);
    } else if (auto* fix = dynamic_cast<const TFixObject*>(Object)) {
        DescribeFix(*fix, DecimalMinutes, MagVar, d);
    } else {
        return {};
    }
    return d;
}

int MatchRunwayIls(const TGlobeLayer* IlsLayer, int32_t& First, int32_t& Second, const _tag_rwy_rec& Runway)
{
    // Both outputs are reset before the null check, so a caller without an ILS layer still reads
    // -1 for both.
    First = -1;
    Second = -1;
    if (!IlsLayer)
        return 0;
    // The packed heading is a fraction of a turn: 16384 gives 16384 * 360 / 65536 = 90 degrees.
    return FindRunwayIls(*IlsLayer, First, Second, Degrees(Runway.Lat), Degrees(Runway.Lon), Runway.Length,
                         Runway.Heading * 360.0L / 65536);
}

std::string RunwayDetailText(const _tag_rwy_rec& Runway, const TGlobeLayer* IlsLayer)
{
    // The line starts with both ends, the size and the surface name, e.g. "9L/27R (7000x150)
    // ASPHALT".
    std::string text = FormatRunwayIdent(Runway) + "/" + FormatReverseRunwayIdent(Runway) +
                       Format(" (%dx%d) ", {int{Runway.Length}, int{Runway.Width}}) +
                       RunwaySurfaceName(Runway.Surface);
    int32_t first = -1;
    int32_t second = -1;
    // A count above 0 only comes from a non-null layer, so the dereferences below never see
    // nullptr.
    const int count = MatchRunwayIls(IlsLayer, first, second, Runway);
    // When only the Second end has an ILS, "000.00" holds the First place: " - 000.00 @110.30
    // ...". Note there is no blank after "@" here, unlike the two-ILS form. Counts outside 1 and 2
    // add nothing.
    if (count == 1 && first == -1)
        text += " - 000.00 @" + IlsText(*IlsLayer, second);
    else if (count == 1)
        text += " - " + IlsText(*IlsLayer, first);
    else if (count == 2)
        text += " - " + IlsText(*IlsLayer, first) + " @ " + IlsText(*IlsLayer, second);
    return text;
}

TProcedureNames ReadProcedureNames(const TXMLDPSTARType& Document)
{
    TProcedureNames names;
    // The walk starts at the document's root node. What gets collected depends on that node
    // passing the element check in CollectProcedureNames.
    CollectProcedureNames(Document.Node(), names);
    return names;
}
