// Layout checks of a shown dialog: labels whose mnemonic has no control to
// go to (Qt then shows the '&' as it is), and controls whose text does not
// fit them or that reach past their parent's edge.
#pragma once
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

// "name: text" of every label that has a '&' mnemonic but no buddy.
inline QStringList LabelsWithoutBuddy(const QWidget& Root)
{
    QStringList found;
    for (const QLabel* label : Root.findChildren<QLabel*>()) {
        const QString text = label->text();
        if (label->textFormat() != Qt::RichText && text.contains('&') && !text.contains("&&") && !label->buddy())
            found << label->objectName() + ": " + text;
    }
    return found;
}

// "name: text" of every control shown under Root that is cut off: a label
// or button smaller than its own text needs, or any control not wholly
// inside its parent (a group box's title strip included).
inline QStringList ClippedControls(const QWidget& Root)
{
    QStringList found;
    for (const QWidget* w : Root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&Root) || w->isWindow())
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        const QString name = w->objectName() + ": " + text;
        const QWidget* parent = w->parentWidget();
        if (parent && !parent->rect().contains(w->geometry())) {
            found << name + " (past its parent)";
            continue;
        }
        if (text.isEmpty())
            continue;
        // Wrapped text needs the height it takes at the label's width; other
        // text its whole size.
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool wraps = label && label->wordWrap();
        // A push button's size hint holds a style's minimum width beyond its
        // text: its text itself must fit.
        QSize need = wraps ? QSize(0, label->heightForWidth(w->width())) : w->sizeHint();
        if (qobject_cast<const QPushButton*>(w)) {
            QString shown = text;
            shown.remove(QRegularExpression("&(?!&)"));
            need.setWidth(w->fontMetrics().horizontalAdvance(shown) + 4);
        }
        if (w->height() < need.height() || w->width() < need.width())
            found << name + " (needs " + QString::number(need.width()) + " x " + QString::number(need.height()) +
                         ", has " + QString::number(w->width()) + " x " + QString::number(w->height()) + ")";
    }
    return found;
}
