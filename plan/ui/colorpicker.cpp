// The colour picker button and its menu.
#include "plan/ui/colorpicker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

#include "platform/dialogs.h"

namespace {

QIcon Swatch(TColor Color, int Size = 16)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(ColorToQColor(Color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, Size - 1, Size - 1);
    return QIcon(pixmap);
}

} // namespace

TColorPicker::TColorPicker(QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* menu = new QMenu(this);
    QAction* automatic = menu->addAction(QStringLiteral("Automatic"));
    automatic->setObjectName(QStringLiteral("actAutomaticColor"));
    connect(automatic, &QAction::triggered, this, [this] { Pick(AutomaticColor); });

    // The sixteen standard colours, four to a row.
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const TNamedColor* named = NamedColors();
    for (int i = 0; i < 16; ++i) {
        auto* button = new QToolButton(grid);
        button->setObjectName(QString::fromLatin1(named[i].Name));
        button->setIcon(Swatch(named[i].Color));
        button->setAutoRaise(true);
        button->setToolTip(QString::fromLatin1(named[i].Name + 2));
        const TColor c = named[i].Color;
        connect(button, &QToolButton::clicked, this, [this, menu, c] {
            menu->close();
            Pick(c);
        });
        layout->addWidget(button, i / 4, i % 4);
    }
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);

    menu->addSeparator();
    QAction* more = menu->addAction(QStringLiteral("More Colors..."));
    more->setObjectName(QStringLiteral("actCustomColor"));
    connect(more, &QAction::triggered, this, &TColorPicker::PickCustomColor);
    setMenu(menu);
    UpdateIcon();
}

void TColorPicker::SetColor(TColor Color)
{
    color_ = Color;
    UpdateIcon();
}

void TColorPicker::Pick(TColor Color)
{
    SetColor(Color);
    emit ColorChanged(Color);
}

void TColorPicker::PickCustomColor()
{
    QColorDialog dialog(ColorToQColor(color_), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (RunModal(dialog) == QDialog::Accepted)
        Pick(QColorToColor(dialog.currentColor()));
}

void TColorPicker::UpdateIcon()
{
    setIcon(Swatch(color_, 20));
}
