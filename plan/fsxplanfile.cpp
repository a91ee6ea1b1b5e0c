// FSX plan files: the XML binding, the reader of the waypoint list and the
// line-by-line writer.
#include "plan/fsxplanfile.h"

#include <cstring>

#include "core/kvxutils.h"
#include "core/latpars.h"
#include "plan/planfiletext.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/savefile.h"

// ---- Binding --------------------------------------------------------------------

bool TXMLSimBaseNode::HasChildNodes() const
{
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return true;
    return false;
}

bool TXMLSimBaseNode::HasChild(const char* Name) const { return static_cast<bool>(node_.child(Name)); }

pugi::xml_node TXMLSimBaseNode::Child(const char* Name)
{
    pugi::xml_node c = node_.child(Name);
    return c ? c : node_.append_child(Name);
}

std::string TXMLSimBaseNode::GetText(const char* Name) const { return node_.child(Name).text().get(); }

void TXMLSimBaseNode::SetText(const char* Name, std::string_view Utf8)
{
    Child(Name).text().set(std::string(Utf8).c_str());
}

int32_t TXMLSimBaseNode::GetInt(const char* Name) const
{
    int32_t value = 0;
    if (!TryStrToInt(GetText(Name), value))
        throw EConvertError("'" + GetText(Name) + "' is not a valid integer value");
    return value;
}

void TXMLSimBaseNode::SetInt(const char* Name, int32_t Value) { SetText(Name, std::to_string(Value)); }

std::string TXMLSimBaseNode::GetAttr(const char* Name) const { return node_.attribute(Name).value(); }

void TXMLSimBaseNode::SetAttr(const char* Name, std::string_view Utf8)
{
    pugi::xml_attribute a = node_.attribute(Name);
    if (!a)
        a = node_.append_attribute(Name);
    a.set_value(std::string(Utf8).c_str());
}

int TXMLATCWaypointTypeList::Count() const
{
    int n = 0;
    for (pugi::xml_node c = node_.child("ATCWaypoint"); c; c = c.next_sibling("ATCWaypoint"))
        ++n;
    return n;
}

TXMLATCWaypointType TXMLATCWaypointTypeList::Get_Item(int Index) const
{
    int i = 0;
    for (pugi::xml_node c = node_.child("ATCWaypoint"); c; c = c.next_sibling("ATCWaypoint"), ++i)
        if (i == Index)
            return TXMLATCWaypointType(doc_, c);
    throw std::out_of_range("ATCWaypoint index out of range");
}

std::vector<TXMLATCWaypointType> TXMLATCWaypointTypeList::Items() const
{
    std::vector<TXMLATCWaypointType> items;
    for (pugi::xml_node c = node_.child("ATCWaypoint"); c; c = c.next_sibling("ATCWaypoint"))
        items.emplace_back(doc_, c);
    return items;
}

TXMLATCWaypointType TXMLATCWaypointTypeList::Add()
{
    return TXMLATCWaypointType(doc_, node_.append_child("ATCWaypoint"));
}

TXMLSimBaseDocumentType ParseSimBaseDocument(std::string_view Bytes)
{
    auto doc = std::make_shared<pugi::xml_document>();
    // Parsed with its DOCTYPE, if any, so that one can be refused: the
    // simulators never write one, and its entity declarations have no place
    // in a plan (none is ever expanded either way).
    const pugi::xml_parse_result r =
        doc->load_buffer(Bytes.data(), Bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!r)
        throw ESimBaseDocumentError(std::string(r.description()) + " at offset " + std::to_string(r.offset),
                                    spNotFsxPlan);
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype)
            throw ESimBaseDocumentError("The document has a DOCTYPE declaration", spNotFsxPlan);
    if (!doc->document_element())
        throw ESimBaseDocumentError("No document element", spNotFsxPlan);
    return TXMLSimBaseDocumentType(doc, doc->document_element());
}

TXMLSimBaseDocumentType LoadSimBaseDocument(const std::string& FileName)
{
    std::string bytes;
    uint64_t size = 0;
    if (const int code = ReadWholeFile(FileName, bytes, MaxSimPlanFileBytes, &size))
        throw ESimBaseDocumentError(code == ERROR_FILE_TOO_LARGE ? FileTooLargeText(FileName, size)
                                                                 : SysErrorMessage(code),
                                    code);
    return ParseSimBaseDocument(bytes);
}

TXMLSimBaseDocumentType NewSimBaseDocument()
{
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    TXMLSimBaseDocumentType root(doc, doc->append_child("SimBase.Document"));
    root.Set_Descr("");
    root.Get_FlightPlan_FlightPlan();
    return root;
}

// ---- Reading ----------------------------------------------------------------------

namespace {

// A coordinate text of the file (UTF-8) through the plan-file parser, which
// takes single-byte text.
bool ParseUtf8Coordinate(const std::string& Utf8, long double& Value, bool IsLongitude)
{
    std::string bytes = Utf8ToCp1252(Utf8);
    return ParseCoordinateText(bytes.data(), Value, IsLongitude) == TLatLonParseResult::Ok;
}

int RouteTypeIndex(const std::string& Text)
{
    const std::string t = AsciiLower(TrimText(Text));
    if (t == "lowalt")
        return 1;
    if (t == "highalt")
        return 2;
    return 0;
}

// The leg of one waypoint. Ident receives its ident (UTF-8) for the list of
// waypoints left out.
TWaypointRead WaypointLeg(TXMLATCWaypointType& Waypoint, const IPlanNavaidLookup& Lookup, TLegRecord& Leg,
                          std::string& Ident)
{
    const std::string type = AsciiLower(TrimText(Waypoint.Get_ATCWaypointType()));
    const std::string position = Waypoint.Get_WorldPosition();
    // The ident compares with the database's single-byte idents. The
    // simulator writes user waypoints without an ICAO element: their id
    // attribute names them.
    Ident = Waypoint.HasChild("ICAO") ? TrimText(Waypoint.Get_ICAO().Get_ICAOIdent()) : "";
    if (Ident.empty())
        Ident = TrimText(Waypoint.Get_id());
    const std::string ident = Utf8ToCp1252(Ident);
    // The planner writes its climb and descent points as intersections.
    // They are computed anew for the plan; kept, they would grow it.
    if (type == "intersection" && IsComputedLegIdent(ident))
        return TWaypointRead::ComputedPoint;
    long double lat = 0, lon = 0;
    if (!ParseUtf8Coordinate(GetToken(position, ",", 1), lat, false) ||
        !ParseUtf8Coordinate(GetToken(position, ",", 2), lon, true))
        return TWaypointRead::LeftOut;
    const auto placed = [&Leg](const auto& Found, auto Make) {
        if (!Found)
            return false;
        Leg = Make(*Found);
        return true;
    };
    bool found = false;
    if (type == "airport")
        found = placed(Lookup.FindAirport(ident, lat, lon), [&](const auto& r) { return MakeAirportLeg(r, Lookup); });
    else if (type == "vor")
        found = placed(Lookup.FindVor(ident, lat, lon), [&](const auto& r) { return MakeVorLeg(r, Lookup); });
    else if (type == "ndb")
        found = placed(Lookup.FindNdb(ident, lat, lon), [&](const auto& r) { return MakeNdbLeg(r, Lookup); });
    else if (type == "intersection")
        found = placed(Lookup.FindGps(ident, lat, lon), [&](const auto& r) { return MakeGpsLeg(r, Lookup); });
    // A user waypoint, or a point the loaded database does not hold (the
    // points of procedures never are in it): the file says where it is, so
    // it stays in the route as a user waypoint of its ident.
    if (!found)
        Leg = MakeFixLeg(MakeUserWaypointRecord(ident, lat, lon), Lookup);
    return TWaypointRead::Leg;
}

}  // namespace

TSimPlanResult ParseFsxPlanText(std::string_view Bytes, const IPlanNavaidLookup& Lookup, TSimPlanData& Data)
{
    TSimPlanResult result;
    result.Format = TSimPlanFormat::Fsx;
    TSimPlanData fresh;
    try {
        TXMLSimBaseDocumentType root = ParseSimBaseDocument(Bytes);
        if (std::strcmp(root.Node().name(), "SimBase.Document") != 0)
            throw ESimBaseDocumentError("The root element is not SimBase.Document", spNotFsxPlan);
        if (!root.HasChild("FlightPlan.FlightPlan"))
            throw ESimBaseDocumentError("No FlightPlan.FlightPlan element", spNotFsxPlan);
        TXMLFlightPlanFlightPlanType plan = root.Get_FlightPlan_FlightPlan();

        TSimPlanHeader& h = fresh.Header;
        h.Title = plan.Get_Title();
        h.Description = plan.Get_Descr();
        h.FlightRules = TrimText(plan.Get_FPType());
        h.RouteType = RouteTypeIndex(plan.Get_RouteType());
        try {
            h.CruisingAlt = plan.Get_CruisingAlt();
        } catch (const EConvertError&) {
            // Only written for the simulator's sake: a bad value does not spoil the waypoints.
        }
        h.DepartureId = TrimText(plan.Get_DepartureID());
        h.DestinationId = TrimText(plan.Get_DestinationID());
        h.DeparturePosition = TrimText(plan.Get_DeparturePosition());
        h.DepartureName = plan.Get_DepartureName();
        h.DestinationName = plan.Get_DestinationName();

        for (TXMLATCWaypointType& w : plan.Get_ATCWaypoint().Items()) {
            TLegRecord leg;
            std::string ident;
            switch (WaypointLeg(w, Lookup, leg, ident)) {
            case TWaypointRead::Leg: fresh.Legs.push_back(leg); break;
            case TWaypointRead::LeftOut: result.LeftOut.push_back(ident.empty() ? "(no ident)" : ident); break;
            case TWaypointRead::ComputedPoint: break;
            }
        }
    } catch (const std::bad_alloc&) {
        throw;  // not the file's fault: the caller reports it as such
    } catch (const std::exception& e) {
        result.Code = spNotFsxPlan;
        result.Detail = e.what();
        result.LeftOut.clear();
        return result;
    }
    Data = std::move(fresh);
    return result;
}

// ---- Writing ----------------------------------------------------------------------

namespace {

const char* WaypointTypeText(int Kind)
{
    if (IsNdbKind(Kind))
        return "NDB";
    if (IsVorKind(Kind))
        return "VOR";
    if (Kind == kcAirport)
        return "Airport";
    // A user waypoint is not in the simulator's database: as an intersection
    // it would be looked up and lost, by the simulator and by our reader.
    if (Kind == kcFix)
        return "User";
    return "Intersection";
}

const char* RouteTypeText(int RouteType)
{
    switch (RouteType) {
    case 1: return "LowAlt";
    case 2: return "HighAlt";
    default: return "Direct";
    }
}

// "N50° 1' 59.99000\",E8° 34' 14.00000\",+000364.00"
std::string DmsPositionText(const TLegRecord& Leg)
{
    std::string lat, lon, alt;
    FormatCoordDmsFine(1, lat, Leg.nLatY);
    FormatCoordDmsFine(2, lon, Leg.nLonX);
    FormatSignedFixed(alt, Leg.nAlt);
    return lat + "," + lon + "," + alt;
}

// The region of the station at an NDB or VOR leg, "" when none is written.
std::string RegionText(const TLegRecord& Leg, const IPlanNavaidLookup& Lookup)
{
    std::string region;
    if (IsNdbKind(Leg.wType)) {
        if (const auto ndb = Lookup.FindNdbAt(Leg.nLatY, Leg.nLonX))
            region = ndb->GetRegion();
    } else if (IsVorKind(Leg.wType)) {
        if (const auto vor = Lookup.FindVorAt(Leg.nLatY, Leg.nLonX))
            region = vor->GetRegion();
    }
    // Regions with an "A" in either place are not written ("AA" is also what
    // a code out of range decodes to).
    if (region.find('A') != std::string::npos)
        region.clear();
    return region;
}

class TLineWriter {
public:
    void Line(int Indent, std::string_view Text)
    {
        out_.append(static_cast<size_t>(Indent), ' ');
        out_.append(Text);
        out_.append("\r\n");
    }
    // <Tag>text</Tag>, the text escaped.
    void Element(int Indent, std::string_view Tag, std::string_view Utf8)
    {
        std::string line;
        line.append("<").append(Tag).append(">").append(EscapeFsxText(Utf8)).append("</").append(Tag).append(">");
        Line(Indent, line);
    }
    std::string& Text() { return out_; }

private:
    std::string out_;
};

}  // namespace

std::string EscapeFsxText(std::string_view Utf8, bool Attribute)
{
    std::string out;
    out.reserve(Utf8.size());
    for (const char c : Utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += Attribute ? "&quot;" : "\""; break;
        default:
            // XML 1.0 allows no control characters but tab and line breaks,
            // and a line break would split the one-element line.
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        }
    }
    return out;
}

std::string FsxPlanText(const TSimPlanData& Data, const IPlanNavaidLookup& Lookup)
{
    const TSimPlanHeader& h = Data.Header;
    TLineWriter w;
    w.Text() = "\xEF\xBB\xBF";
    w.Line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.Line(0, "<SimBase.Document Type=\"AceXML\" version=\"1,0\">");
    w.Element(1, "Descr", "AceXML Document");
    w.Line(1, "<FlightPlan.FlightPlan>");
    w.Element(3, "Title", h.Title);
    w.Element(4, "FPType", "IFR");
    w.Element(4, "CruisingAlt", Format("%0.0f", {h.CruisingAlt}, InvariantFormatSettings));
    if (!Data.Legs.empty()) {
        w.Element(4, "DepartureID", h.DepartureId);
        w.Element(4, "DepartureLLA", DmsPositionText(Data.Legs.front()));
        w.Element(4, "DestinationID", h.DestinationId);
        w.Element(4, "DestinationLLA", DmsPositionText(Data.Legs.back()));
    }
    w.Element(3, "Descr", h.Description);
    w.Element(3, "RouteType", RouteTypeText(h.RouteType));
    w.Element(3, "DeparturePosition", h.DeparturePosition);
    w.Element(3, "DepartureName", h.DepartureName);
    w.Element(3, "DestinationName", h.DestinationName);
    w.Line(4, "<AppVersion>");
    w.Element(6, "AppVersionMajor", "10");
    w.Element(6, "AppVersionBuild", "60905");
    w.Line(4, "</AppVersion>");
    for (const TLegRecord& leg : Data.Legs) {
        const std::string ident = Cp1252ToUtf8(LegIdent(leg));
        w.Line(4, "<ATCWaypoint id=\"" + EscapeFsxText(ident, true) + "\">");
        w.Element(6, "ATCWaypointType", WaypointTypeText(leg.wType));
        w.Element(6, "WorldPosition", DmsPositionText(leg));
        if (IsAirwayKind(leg.wType))
            w.Element(6, "ATCAirway", Cp1252ToUtf8(LegName(leg)));
        w.Line(6, "<ICAO>");
        const std::string region = RegionText(leg, Lookup);
        if (!region.empty())
            w.Element(8, "ICAORegion", region);
        w.Element(8, "ICAOIdent", ident);
        w.Line(6, "</ICAO>");
        w.Line(4, "</ATCWaypoint>");
    }
    w.Line(2, "</FlightPlan.FlightPlan>");
    w.Line(0, "</SimBase.Document>");
    return std::move(w.Text());
}

TSimPlanResult WriteFsxPlanFile(const std::string& FileName, const TSimPlanData& Data,
                                const IPlanNavaidLookup& Lookup)
{
    TSimPlanResult result;
    result.Format = TSimPlanFormat::Fsx;
    result.Code = CheckSimPlanLegs(Data.Legs);
    if (result.Code != 0)
        return result;
    result.Code = WriteFileAtomic(FileName, FsxPlanText(Data, Lookup));
    if (result.Code != 0)
        result.Detail = SysErrorMessage(result.Code);
    return result;
}
