// The item trees of the current-navaid and procedure panels (see navpanels.h).
// Numbers are written with two decimals ("%f"), variations with one; record
// texts are Windows-1252 and become UTF-8 here.
#include "navdbtools/navpanels.h"

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/latpars.h"
#include "core/magvar.h"
#include "core/navdbrec.h"
#include "map/globetypes.h"
#include "map/navaids.h"
#include "map/runwayils.h"
#include "navdbtools/dbformat.h"
#include "navdbtools/recunits.h"
#include "plan/sidstar.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"

namespace {

// Plain "%f" with no precision given. The frequency, bearing and glideslope lines of this file all
// use it, so they print alike.
std::string TwoDecimals(long double Value)
{
    return Format("%f", {Value});
}

std::string LatLonText(bool DecimalMinutes, long double Latitude, long double Longitude)
{
    std::string lat;
    std::string lon;
    // Each coordinate is formatted alone with the invariant settings, then the two are joined with
    // ", ".
    FormatLatitude(DecimalMinutes, lat, Latitude, InvariantFormatSettings);
    FormatLongitude(DecimalMinutes, lon, Longitude, InvariantFormatSettings);
    return lat + ", " + lon;
}

TNavTreeNode Node(const std::string& Text, int Image, int StateImage)
{
    // A fresh node: Kind 0, no Object or Segment, no point and no children, until a builder sets
    // them.
    TNavTreeNode node;
    node.Text = Text;
    node.Image = Image;
    node.StateImage = StateImage;
    return node;
}

// Groups carry the item image as their state image; items and details repeat their own image.
TNavTreeNode Group(const std::string& Text) { return Node(Text, niGroup, niItem); }
TNavTreeNode Item(const std::string& Text) { return Node(Text, niItem, niItem); }
TNavTreeNode Detail(const std::string& Text) { return Node(Text, niDetail, niDetail); }

void AddDetail(TNavTreeNode& Parent, const std::string& Text)
{
    Parent.Children.push_back(Detail(Text));
}

// The model's variation at a position (degrees).
std::string ModelVariation(const TNavPanelContext& Context, long double Latitude, long double Longitude)
{
    // The same nullptr rule as the details box: no model prints "0.0".
    return VariationText(Context.MagVar ? Context.MagVar->GetVariation(Latitude, Longitude) : 0);
}

// ModelVar false leaves the variation line out, for kinds whose record carries its own variation.
void AddPlace(TNavTreeNode& Root, const TNavPanelContext& Context, int32_t Lat, int32_t Lon, bool ModelVar = true)
{
    AddDetail(Root, LocationText(Context.DecimalMinutes, Degrees(Lat), Degrees(Lon)));
    if (ModelVar)
        AddDetail(Root, "Variation: " + ModelVariation(Context, Degrees(Lat), Degrees(Lon)));
}

void BuildVor(TVorObject& Vor, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    const _tag_vor_rec& r = Vor.Record();
    const uint8_t flags = r.StationFlags();
    const std::string name = Text(r.GetName());
    // The same bit test as the details box, but the labels have no colon, unlike "NDB: ".
    const char* label = (flags & 0x01) == 0 ? "DME " : (flags & 0x10) != 0 ? "VOR/DME " : "VOR ";
    Root = Group(label + name);
    AddDetail(Root, "ICAO Id: " + Text(r.GetIdent()));
    AddDetail(Root, "Region: " + r.GetRegion());
    // The callback is optional: an empty function leaves the line as "Country: " with nothing
    // after it.
    AddDetail(Root, Format("Country: %s", {Context.CountryName ? Context.CountryName(r.Region) : std::string()}));
    AddDetail(Root, "Elevation: " + Format("%f ft.", {static_cast<long double>(r.Elevation)}));
    AddDetail(Root, "Frequency: " + TwoDecimals(r.Freq / 1'000'000.0L));
    // The model variation is suppressed here, because the next line prints the VOR record's own
    // value converted by TurnDegrees.
    AddPlace(Root, Context, r.Lat, r.Lon, false);
    AddDetail(Root, "Variation: " + VariationText(TurnDegrees(r.MagVar)));
    AddDetail(Root, "Range: " + Format("%f nm.", {r.Range / 10.0L}));
    const char* type = nullptr;
    switch (r.StationClass()) {
    case 1: type = " TERMINAL"; break;
    case 2: type = " LOW ALTITUDE"; break;
    case 3: type = " HIGH ALTITUDE"; break;
    case 5: type = " VOT"; break;
    default: break;
    }
    // Classes without a name (anything but 1, 2, 3 and 5) add no Type line.
    if (type)
        AddDetail(Root, std::string("Type: ") + type);
}

void BuildNdb(TNdbObject& Ndb, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    const _tag_ndb_rec& r = Ndb.Record();
    Root = Group("NDB: " + Text(r.GetName()));
    AddDetail(Root, "ICAO Id: " + Text(r.GetIdent()));
    AddDetail(Root, "Region: " + r.GetRegion());
    AddDetail(Root, "Elevation: " + Format("%f ft.", {static_cast<long double>(r.Elevation)}));
    // kHz x 1,000,000 in the record: the division gives kilohertz.
    AddDetail(Root, "Frequency: " + TwoDecimals(r.Freq / 1'000'000.0L));
    // Unlike the VOR, the NDB's variation comes from the context's model, or 0 without one.
    AddPlace(Root, Context, r.Lat, r.Lon);
    AddDetail(Root, "Range: " + Format("%f nm.", {r.Range / 10.0L}));
}

// "From: " or "To: ", the neighbour's region and ident and its position.
std::string NeighbourText(const char* Label, uint16_t Region, uint32_t Ident, int32_t Lat, int32_t Lon,
                          bool DecimalMinutes)
{
    // The neighbour's packed region and ident are decoded separately and joined with a dot, then "
    // @ " and its formatted position.
    return Label + DecodeRegionCode(Region) + "." + DecodeIdent(Ident) + " @ " +
           LatLonText(DecimalMinutes, Degrees(Lat), Degrees(Lon));
}

void BuildGps(TGpsObject& Gps, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    const TGpsNode& r = Gps.Record();
    const std::string ident = Text(r.GetIdent());
    Root = Group("GPS " + ident);
    AddDetail(Root, "ICAO Id: " + ident);
    AddDetail(Root, "Region: " + r.GetRegion());
    AddPlace(Root, Context, r.Lat, r.Lon);
    // An intersection without airway segments gets no "Routes" group at all.
    if (Gps.Segments().empty())
        return;
    TNavTreeNode routes = Group("Routes");
    for (const _tag_rte_rec_v4& segment : Gps.Segments()) {
        TNavTreeNode airway = Item("ICAO Id: " + Text(segment.GetName()));
        airway.Kind = segment.Kind;
        // The pointer refers to the segment held by the intersection object. It remains valid only
        // while that object's segment list is unchanged.
        airway.Segment = &segment;
        // Any kind other than kcJetRoute is labelled "V".
        AddDetail(airway, std::string("Type: ") + (segment.Kind == kcJetRoute ? "J" : "V"));
        // An ident of 0 means no neighbour on that side, so an airway's end points lack a "From"
        // or "To" line.
        if (segment.PrevIdent != 0)
            AddDetail(airway, NeighbourText("From: ", segment.PrevRegion, segment.PrevIdent, segment.PrevLat,
                                            segment.PrevLon, Context.DecimalMinutes));
        if (segment.NextIdent != 0)
            AddDetail(airway, NeighbourText("To: ", segment.NextRegion, segment.NextIdent, segment.NextLat,
                                            segment.NextLon, Context.DecimalMinutes));
        routes.Children.push_back(std::move(airway));
    }
    Root.Children.push_back(std::move(routes));
}

void BuildCenter(TCenterObject& Center, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    const TControlCenterInfo& r = Center.Record();
    Root = Group("Control Center: " + Text(r.GetName()));
    AddDetail(Root, "Center Name: " + Text(r.GetLongName()));
    AddDetail(Root, "Frequency: " + TwoDecimals(r.Freq / 1'000'000.0L));
    // Kind 0 and values at or past BoundaryKindCount add no line, which also keeps the name table
    // index in range.
    if (r.BoundaryKind >= 1 && r.BoundaryKind < BoundaryKindCount)
        AddDetail(Root, std::string("Boundary Kind: ") + BoundaryKindNames[r.BoundaryKind]);
    const TGeoPoint centre = Center.GetCentroid();
    AddPlace(Root, Context, centre.Latitude, centre.Longitude);
    // Both altitudes are shown divided by 1000: 18000 to 45000 prints "Altitude Range: 18 to 45".
    AddDetail(Root, Format("Altitude Range: %d to %d", {r.LowerAltitude / 1000, r.UpperAltitude / 1000}));
}

void BuildFix(TFixObject& Fix, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    const _tag_fix_rec& r = Fix.Record();
    Root = Group("FIX: " + Text(r.GetIdent()));
    AddPlace(Root, Context, r.Lat, r.Lon);
}

void AddRunwayIlsItem(const TIlsObject& Ils, TNavTreeNode& Parent)
{
    const _tag_ils_rec& r = Ils.Record();
    TNavTreeNode item = Item("ICAO Id: " + Text(r.GetIdent()) + " @ " + Text(r.GetName()));
    AddDetail(item, "Frequency: " + TwoDecimals(r.Freq / 1'000'000.0L));
    AddDetail(item, "Elevation: " + Format("%f ft.", {static_cast<long double>(r.Elevation)}));
    AddDetail(item, "Range: " + Format("%f nm.", {r.Range / 10.0L}));
    AddDetail(item, "Bearing: " + TwoDecimals(TurnDegrees(r.Course)) + DegreeSign);
    // A zero angle leaves the Glideslope line out, so the item shows only frequency, elevation,
    // range and bearing.
    if (r.GlideSlopeAngle != 0)
        AddDetail(item, "Glideslope: " + TwoDecimals(TurnDegrees(r.GlideSlopeAngle)) + DegreeSign);
    Parent.Children.push_back(std::move(item));
}

TNavTreeNode RunwayItem(const _tag_rwy_rec& Runway, const TNavPanelContext& Context)
{
    TNavTreeNode item = Item(FormatRunwayIdent(Runway) + "/" + FormatReverseRunwayIdent(Runway));
    AddDetail(item, LocationText(Context.DecimalMinutes, Degrees(Runway.Lat), Degrees(Runway.Lon)));
    // The heading is converted once and used for both the heading line and the ILS search.
    const long double heading = TurnDegrees(Runway.Heading);
    AddDetail(item, "True heading: " + Format("%0.2f", {heading}) + DegreeSign);
    AddDetail(item, Format("Length x Width: %d x %d ft.", {int{Runway.Length}, int{Runway.Width}}));
    AddDetail(item, "Elevation: " + Format("%f ft.", {static_cast<long double>(Runway.Elevation)}));
    AddDetail(item, std::string("Surface: ") + RunwaySurfaceName(Runway.Surface));
    if (Context.IlsLayer) {
        int32_t low = -1;
        int32_t high = -1;
        // The ILS group is added whenever the search counts at least one. It can stay empty if
        // neither index yields an ILS object.
        if (FindRunwayIls(*Context.IlsLayer, low, high, Degrees(Runway.Lat), Degrees(Runway.Lon), Runway.Length,
                          heading) > 0) {
            TNavTreeNode ils = Group("ILS");
            // Low end first, then high, skipping -1; objects that are not ILS are dropped by the
            // cast.
            for (const int32_t index : {low, high})
                if (index != -1)
                    if (auto* object = dynamic_cast<const TIlsObject*>(Context.IlsLayer->GetObject(index)))
                        AddRunwayIlsItem(*object, ils);
            item.Children.push_back(std::move(ils));
        }
    }
    return item;
}

void BuildAirport(TAirportObject& Airport, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    const TAirportInfo& r = Airport.Record();
    Root = Group("Airport: " + Text(r.GetName()));
    AddDetail(Root, "ICAO Id: " + Text(r.GetIdent()));
    AddDetail(Root, LocationText(Context.DecimalMinutes, Degrees(r.Lat), Degrees(r.Lon)));
    AddDetail(Root, "Elevation: " + Format("%f ft.", {static_cast<long double>(r.Elevation)}));
    // The model's variation is used here, while the details box prints the airport record's own
    // value.
    AddDetail(Root, "Variation: " + ModelVariation(Context, Degrees(r.Lat), Degrees(r.Lon)));
    if (!Airport.Frequencies().empty()) {
        TNavTreeNode group = Group("Frequencies");
        for (const _tag_freq_rec& f : Airport.Frequencies())
            AddDetail(group, Format("%s, %f", {FrequencyTypeName(f.Type), f.Freq / 1'000'000.0L}));
        Root.Children.push_back(std::move(group));
    }
    if (!Airport.Runways().empty()) {
        TNavTreeNode group = Group("Runways");
        for (const _tag_rwy_rec& runway : Airport.Runways())
            group.Children.push_back(RunwayItem(runway, Context));
        Root.Children.push_back(std::move(group));
    }
    if (!Airport.Parkings().empty()) {
        TNavTreeNode group = Group("Parkings");
        for (const _tag_parking_rec41& parking : Airport.Parkings()) {
            const std::string type = ParkingTypeName(&parking);
            // A parking whose type has no name reads "UNKNOWN" instead of ending in " - ".
            AddDetail(group, FormatParkingName(&parking) + " - " + (type.empty() ? "UNKNOWN" : type));
        }
        Root.Children.push_back(std::move(group));
    }
}

TNavTreeNode WaypointItem(const TXMLWAYPOINTType& Waypoint, bool DecimalMinutes)
{
    // The text is filled only after the position is stored. An accessor that fails on a bad
    // attribute throws before this local item reaches any tree.
    TNavTreeNode item = Detail("");
    item.HasPoint = true;
    item.PointLat = Waypoint.lat();
    item.PointLon = Waypoint.lon();
    // A frequency of 0 means none: the ", ... mhz" suffix is added only for non-zero values.
    const int32_t freq = Waypoint.freq();
    item.Text = Format("%s - %s, %s, %s, %d ft, %d kts",
                       {Waypoint.kind(), Waypoint.id(), Waypoint.name(),
                        LatLonText(DecimalMinutes, Degrees(item.PointLat), Degrees(item.PointLon)), Waypoint.alt(),
                        Waypoint.speed()});
    if (freq != 0)
        item.Text += Format(", %f mhz", {freq / 1'000'000.0L});
    return item;
}

void AddProcedureList(const TXMLProcedureTypeList& List, const char* Title, bool DecimalMinutes,
                      std::vector<TNavTreeNode>& Items)
{
    const int count = List.Count();
    // An empty list adds no title item, so a document without STARs has no "STAR" branch.
    if (count == 0)
        return;
    // Each piece joins the tree as soon as it is complete, so a waypoint
    // that does not read leaves what was read before it in place.
    Items.push_back(Item(Title));
    for (int i = 0; i < count; ++i) {
        const TXMLProcedureType procedure = List.Items(i);
        Items.back().Children.push_back(Item(procedure.description()));
        // This reference stays valid because later pushes go into its own Children, not into the
        // vector that holds it. Pushing to Items.back().Children before it is last used would
        // invalidate it.
        TNavTreeNode& shown = Items.back().Children.back();
        const TXMLWAYPOINTTypeList points = procedure.WAYPOINT();
        for (int p = 0; p < points.Count(); ++p)
            shown.Children.push_back(WaypointItem(points.Items(p), DecimalMinutes));
        const TXMLTRANSITIONTypeList transitions = procedure.TRANSITION();
        // A procedure without transitions gets no "Transitions" item.
        if (transitions.Count() == 0)
            continue;
        shown.Children.push_back(Item("Transitions"));
        for (int t = 0; t < transitions.Count(); ++t) {
            const TXMLTRANSITIONType transition = transitions.Items(t);
            shown.Children.back().Children.push_back(Item(transition.Description()));
            // The same pattern one level down: the reference is taken after the push and only its
            // own Children grow.
            TNavTreeNode& leg = shown.Children.back().Children.back();
            for (int p = 0; p < transition.Count(); ++p)
                leg.Children.push_back(WaypointItem(transition.Items(p), DecimalMinutes));
        }
    }
}

} // namespace

std::string LocationText(bool DecimalMinutes, long double Latitude, long double Longitude)
{
    return "Location: " + LatLonText(DecimalMinutes, Latitude, Longitude);
}

std::string VariationText(long double Degrees)
{
    // One decimal after SignedLongitude: per the header, values above 180 count as west, so a
    // model's 350 reads as -10.0.
    return Format("%.1f", {SignedLongitude(Degrees)});
}

bool BuildCurrentNavaidTree(TGlobeObject* Object, const TNavPanelContext& Context, TNavTreeNode& Root)
{
    // The tree is built in a local node, so Root stays untouched when the object is not one of the
    // six kinds.
    TNavTreeNode root;
    int kind = 0;
    if (auto* vor = dynamic_cast<TVorObject*>(Object)) {
        BuildVor(*vor, Context, root);
        kind = kcVor;
    } else if (auto* ndb = dynamic_cast<TNdbObject*>(Object)) {
        BuildNdb(*ndb, Context, root);
        kind = kcNdb;
    } else if (auto* gps = dynamic_cast<TGpsObject*>(Object)) {
        BuildGps(*gps, Context, root);
        kind = kcGps;
    } else if (auto* center = dynamic_cast<TCenterObject*>(Object)) {
        BuildCenter(*center, Context, root);
        kind = kcControlCenter;
    } else if (auto* fix = dynamic_cast<TFixObject*>(Object)) {
        BuildFix(*fix, Context, root);
        kind = kcFix;
    } else if (auto* airport = dynamic_cast<TAirportObject*>(Object)) {
        BuildAirport(*airport, Context, root);
        kind = kcAirport;
    } else {
        // The ILS, nullptr and every other class end here with false.
        return false;
    }
    // Set after building, overriding the 0 and nullptr that Group leaves on the root; the object
    // stays owned by its layer.
    root.Kind = kind;
    root.Object = Object;
    Root = std::move(root);
    return true;
}

void BuildDpStarTree(const TXMLDPSTARType& Document, bool DecimalMinutes, std::vector<TNavTreeNode>& Items)
{
    // Lists are appended in this fixed order, and Items is never cleared, so earlier entries of
    // the vector stay ahead of them.
    AddProcedureList(Document.Procedures(pkDP), "DP", DecimalMinutes, Items);
    AddProcedureList(Document.Procedures(pkSTAR), "STAR", DecimalMinutes, Items);
    AddProcedureList(Document.Procedures(pkAPPROACH), "Approaches", DecimalMinutes, Items);
}
