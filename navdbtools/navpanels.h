// The contents of the main window's two navaid panels as plain item trees:
// the current-navaid tree (what the user picked on the map: VOR, NDB,
// intersection with its airways, control centre, user fix, airport with its
// frequencies, runways and their ILS, and parking spots) and the procedure
// tree of an airport (departures, arrivals and approaches with their
// waypoints and transitions). The widget side (navdbtools/ui/navpanels.h)
// turns each node into a tree item; nothing here needs widgets.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _tag_rte_rec_v4;
class TGlobeLayer;
class TGlobeObject;
class TMagVar;
class TXMLDPSTARType;

// Image numbers of the panels' items: groups show 1 with the state image 2,
// airway, runway, ILS and procedure items 2, detail and waypoint items 3.
enum : int {
    niGroup = 1,
    niItem = 2,
    niDetail = 3,
};

// One item of a panel tree.
struct TNavTreeNode {
    std::string Text;  // UTF-8
    int Image = -1;
    int StateImage = -1;
    // The kind code the plan commands read: 3 VOR, 1 NDB, 9 intersection,
    // 24 control centre, 23 user fix, 4 airport on a root item; 13 jet route
    // or 14 victor airway on an airway item; 0 on every other item.
    int Kind = 0;
    // The navaid of a root item, borrowed from its layer.
    TGlobeObject* Object = nullptr;
    // An airway item's segment record, inside the intersection object that
    // its root item carries.
    const _tag_rte_rec_v4* Segment = nullptr;
    // A procedure waypoint's position (globe units).
    bool HasPoint = false;
    int32_t PointLat = 0;
    int32_t PointLon = 0;
    std::vector<TNavTreeNode> Children;
};

// What the current-navaid tree reads besides the object.
struct TNavPanelContext {
    // The coordinate format: degrees and decimal minutes, else degrees,
    // minutes and seconds.
    bool DecimalMinutes = false;
    // The variation model of every kind but the VOR (which carries its own);
    // nullptr reads 0.
    const TMagVar* MagVar = nullptr;
    // The ILS searched for each runway; nullptr finds none.
    const TGlobeLayer* IlsLayer = nullptr;
    // The country of a packed region code ("" when not listed).
    std::function<std::string(uint16_t Region)> CountryName;
};

// The current-navaid tree of an object: true with Root filled for a VOR,
// NDB, intersection, control centre, user fix or airport; false (Root left
// as it was) for nullptr and any other object, an ILS among them.
bool BuildCurrentNavaidTree(TGlobeObject* Object, const TNavPanelContext& Context, TNavTreeNode& Root);

// Appends the procedure tree of a procedure document to Items: one top
// item "DP", "STAR" and "Approaches" for each list that is not empty, each
// procedure with its waypoints and its "Transitions". A waypoint attribute
// that is not an integer raises EDpStarError; the items appended before it
// stay in Items.
void BuildDpStarTree(const TXMLDPSTARType& Document, bool DecimalMinutes, std::vector<TNavTreeNode>& Items);

// "Location: " and the position (degrees) in the coordinate format.
std::string LocationText(bool DecimalMinutes, long double Latitude, long double Longitude);
// A variation (degrees) with one decimal, above 180 taken as west of 0.
std::string VariationText(long double Degrees);
