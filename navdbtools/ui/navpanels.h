// The main window's current-navaid and procedure panels as tree widgets:
// filling them from the item trees of navdbtools/navpanels.h, and reading
// back what an item carries (the kind code, the navaid object, an airway's
// segment record, a procedure waypoint's position) for the commands that
// act on the panels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "navdbtools/navpanels.h"

class QIcon;
class QTreeWidget;
class QTreeWidgetItem;
class TAirportObject;

// What a current-navaid item carries for the plan commands.
struct TNavPanelItem {
    // 3 VOR, 1 NDB, 9 intersection, 24 control centre, 23 user fix, 4 airport
    // (a root item); 13 jet route, 14 victor airway (an airway item); 0 for
    // every other item.
    int Kind = 0;
    // The navaid of a root item. For an airway item the intersection at
    // which the airway is entered: the object of the item two levels up.
    TGlobeObject* Object = nullptr;
    // An airway item's segment record (inside that intersection object);
    // nullptr on every other item.
    const _tag_rte_rec_v4* Segment = nullptr;
};

// What Item carries; all empty for nullptr and items that carry nothing.
TNavPanelItem NavPanelItem(const QTreeWidgetItem* Item);

// The procedure waypoint's position (globe units) of a procedure-tree item;
// false for every other item.
bool NavPanelItemPoint(const QTreeWidgetItem* Item, int32_t& Latitude, int32_t& Longitude);

// The normal image number of an item (niGroup, niItem, niDetail; -1 none).
int NavPanelItemImage(const QTreeWidgetItem* Item);

// The icon of an image number.
QIcon NavPanelIcon(int Image);

// Adds the nodes as top-level items of Tree (children included), without
// clearing it; then every item of the tree is expanded.
void AddNavTreeItems(QTreeWidget& Tree, const std::vector<TNavTreeNode>& Nodes);

// Clears the tree and, for an object the panel describes, fills it with the
// object's tree, expanded. The tree's items borrow the object and its
// records: clear the tree before the object goes.
void FillCurrentNavaidTree(QTreeWidget& Tree, TGlobeObject* Object, const TNavPanelContext& Context);

// Clears the tree and, for an airport with a procedure file in the
// procedure folder (found without regard to case), fills it with the file's
// procedures, expanded. Returns "" or, for a file that does not read, its
// error for the caller to report; the items read before the fault stay.
std::string FillDpStarTreeWidget(QTreeWidget& Tree, const TAirportObject* Airport, bool DecimalMinutes);
