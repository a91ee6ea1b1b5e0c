// The panels' tree widgets (see navpanels.h). Each item keeps what its node
// carried in its data roles, so the panels' commands read it back without
// a side table.
#include "navdbtools/ui/navpanels.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <exception>

#include "map/navaids.h"
#include "plan/sidstar.h"
#include "platform/cp1252.h"

namespace {

// Data roles from Qt::UserRole upward, under which every item keeps its node's fields in column 0.
enum : int {
    RoleImage = Qt::UserRole,
    RoleStateImage,
    RoleKind,
    RoleObject,
    RoleSegment,
    RoleHasPoint,
    RolePointLat,
    RolePointLon,
};

// Builds the item and its whole subtree by recursion. Pointers are stored as quintptr so a
// QVariant can hold them. The point roles are set only when HasPoint is true, so elsewhere
// RoleHasPoint stays invalid and reads as false.
QTreeWidgetItem* MakeItem(const TNavTreeNode& Node)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(Node.Text));
    if (Node.Image >= 0)
        item->setIcon(0, NavPanelIcon(Node.Image));
    item->setData(0, RoleImage, Node.Image);
    item->setData(0, RoleStateImage, Node.StateImage);
    item->setData(0, RoleKind, Node.Kind);
    item->setData(0, RoleObject, QVariant::fromValue(reinterpret_cast<quintptr>(Node.Object)));
    item->setData(0, RoleSegment, QVariant::fromValue(reinterpret_cast<quintptr>(Node.Segment)));
    if (Node.HasPoint) {
        item->setData(0, RoleHasPoint, true);
        item->setData(0, RolePointLat, Node.PointLat);
        item->setData(0, RolePointLon, Node.PointLon);
    }
    for (const TNavTreeNode& child : Node.Children)
        item->addChild(MakeItem(child));
    return item;
}

template <class T>
T* Pointer(const QTreeWidgetItem* Item, int Role)
{
    // A role that was never set reads as 0, which gives nullptr.
    return reinterpret_cast<T*>(Item->data(0, Role).value<quintptr>());
}

// A 16 x 16 symbol: a blue folder-like box for groups, a green diamond for
// airways, runways and procedures, a small grey dot for details.
QPixmap PaintIcon(int Image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (Image) {
    case niGroup:
        p.setBrush(QColor(70, 110, 200));
        p.drawRect(2, 4, 12, 9);
        p.drawRect(2, 2, 5, 2);
        break;
    case niItem: {
        p.setBrush(QColor(40, 160, 80));
        const QPointF diamond[] = {{8, 2}, {14, 8}, {8, 14}, {2, 8}};
        p.drawPolygon(diamond, 4);
        break;
    }
    default:
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(QPointF(8, 8), 3, 3);
        break;
    }
    return pixmap;
}

} // namespace

TNavPanelItem NavPanelItem(const QTreeWidgetItem* Item)
{
    TNavPanelItem result;
    // A null item gives a default-constructed result.
    if (!Item)
        return result;
    result.Kind = Item->data(0, RoleKind).toInt();
    result.Segment = Pointer<const _tag_rte_rec_v4>(Item, RoleSegment);
    if (result.Segment) {
        // Airway item, under "Routes", under the intersection's root item.
        const QTreeWidgetItem* root = Item->parent() ? Item->parent()->parent() : nullptr;
        // An item without a grandparent gets no object.
        result.Object = root ? Pointer<TGlobeObject>(root, RoleObject) : nullptr;
    } else {
        result.Object = Pointer<TGlobeObject>(Item, RoleObject);
    }
    return result;
}

bool NavPanelItemPoint(const QTreeWidgetItem* Item, int32_t& Latitude, int32_t& Longitude)
{
    if (!Item || !Item->data(0, RoleHasPoint).toBool())
        return false;
    Latitude = Item->data(0, RolePointLat).toInt();
    Longitude = Item->data(0, RolePointLon).toInt();
    return true;
}

int NavPanelItemImage(const QTreeWidgetItem* Item)
{
    if (!Item)
        return -1;
    const QVariant image = Item->data(0, RoleImage);
    // Gives -1 for a null item or an item whose image role was never set.
    return image.isValid() ? image.toInt() : -1;
}

QIcon NavPanelIcon(int Image)
{
    // The three icons are painted once, on the first call; every image other than niGroup and
    // niItem gets the detail icon.
    static const QIcon icons[] = {QIcon(PaintIcon(niGroup)), QIcon(PaintIcon(niItem)), QIcon(PaintIcon(niDetail))};
    return Image == niGroup ? icons[0] : Image == niItem ? icons[1] : icons[2];
}

void AddNavTreeItems(QTreeWidget& Tree, const std::vector<TNavTreeNode>& Nodes)
{
    for (const TNavTreeNode& node : Nodes)
        Tree.addTopLevelItem(MakeItem(node));
    Tree.expandAll();
}

void FillCurrentNavaidTree(QTreeWidget& Tree, TGlobeObject* Object, const TNavPanelContext& Context)
{
    // Cleared first, so a failed build leaves the tree empty.
    Tree.clear();
    TNavTreeNode root;
    if (BuildCurrentNavaidTree(Object, Context, root))
        AddNavTreeItems(Tree, {root});
}

std::string FillDpStarTreeWidget(QTreeWidget& Tree, const TAirportObject* Airport, bool DecimalMinutes)
{
    Tree.clear();
    if (!Airport)
        return {};
    std::string path;
    // The airport's ident is converted from CP1252 to UTF-8 to look up its file. A missing file,
    // like a missing airport, gives an empty tree and an empty string.
    if (!FindDpStarFile(Cp1252ToUtf8(Airport->Record().GetIdent()), path))
        return {};
    std::vector<TNavTreeNode> items;
    std::string error;
    try {
        BuildDpStarTree(LoadDPSTAR(path), DecimalMinutes, items);
    } catch (const std::exception& e) {
        error = e.what();
        // An empty message is replaced by one naming the file, so callers can treat a non-empty
        // return as a failure.
        if (error.empty())
            error = "Can't read from file: " + path;
    }
    // Whatever items holds when the exception is caught is still added to the tree.
    AddNavTreeItems(Tree, items);
    return error;
}
