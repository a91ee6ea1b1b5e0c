// The kind icons of navaid rows, painted once on first use.
#include "navdbtools/ui/kindicons.h"

#include <QPainter>
#include <QPixmap>

#include <iterator>

#include "core/kvxconst.h"

namespace {

// 16 x 16 row icons by kind code, painted once.
QIcon PaintKindIcon(int Kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (Kind) {
    case kcNdb:  // a dotted ring round a dot
        p.setPen(QPen(QColor(150, 60, 150), 1.5, Qt::DotLine));
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.setBrush(QColor(150, 60, 150));
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    case kcIls: {  // a narrow beam
        p.setPen(QPen(QColor(200, 40, 40), 1));
        p.setBrush(QColor(240, 120, 120));
        const QPointF beam[] = {{2, 8}, {14, 4}, {14, 12}};
        p.drawPolygon(beam, 3);
        break;
    }
    case kcVor: {  // a hexagon with a centre dot
        p.setPen(QPen(QColor(0, 90, 160), 1.5));
        const QPointF hexagon[] = {{5, 2}, {11, 2}, {14, 8}, {11, 14}, {5, 14}, {2, 8}};
        p.drawPolygon(hexagon, 6);
        p.setBrush(QColor(0, 90, 160));
        p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
        break;
    }
    case kcAirport:  // a ring crossed by a runway
        p.setPen(QPen(QColor(20, 70, 170), 1.5));
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
        break;
    case kcGps:
    case kcFix: {  // a triangle, filled for user fixes
        p.setPen(QPen(QColor(0, 120, 60), 1.5));
        if (Kind == kcFix)
            p.setBrush(QColor(120, 200, 140));
        const QPointF triangle[] = {{8, 2}, {14, 13}, {2, 13}};
        p.drawPolygon(triangle, 3);
        break;
    }
    case kcJetRoute:
    case kcVictorAirway:  // a line between two points
        p.setPen(QPen(Kind == kcJetRoute ? QColor(200, 0, 200) : QColor(255, 128, 0), 2));
        p.drawLine(QPointF(2, 13), QPointF(14, 3));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

} // namespace

const QIcon& NavKindIcon(int Kind)
{
    static const int kinds[] = {kcNdb, kcIls, kcVor, kcAirport, kcGps, kcJetRoute, kcVictorAirway, kcFix};
    static const QIcon none;
    static QIcon icons[std::size(kinds)];
    for (size_t i = 0; i < std::size(kinds); ++i)
        if (kinds[i] == Kind) {
            if (icons[i].isNull())
                icons[i] = PaintKindIcon(Kind);
            return icons[i];
        }
    return none;
}
