// Drawing helpers over QPainter: gradient and shadowed text.
#include "core/ui/ovcutils.h"

#include <QPainter>

#include "platform/numbers.h"

void FillGradientHorizontal(QPainter& Canvas, const QRect& Rect, TColor StartColor, TColor EndColor)
{
    if (Rect.right() < Rect.left() || Rect.bottom() < Rect.top())
        return;
    const TColor from = ColorToRGB(StartColor);
    const TColor to = ColorToRGB(EndColor);
    const int w = Rect.right() - Rect.left();
    double value[3], step[3];
    for (int ch = 0; ch < 3; ++ch) {
        const int a = int(from >> (8 * ch) & 0xFF);
        const int b = int(to >> (8 * ch) & 0xFF);
        value[ch] = a;
        step[ch] = w > 0 ? double(b - a) / w : 0.0;
    }
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    for (int x = Rect.left(); x <= Rect.right(); ++x) {
        const QColor c(int(Round(value[0])), int(Round(value[1])), int(Round(value[2])));
        Canvas.fillRect(QRect(x, Rect.top(), 1, Rect.height()), c);
        for (int ch = 0; ch < 3; ++ch)
            value[ch] += step[ch];
    }
    Canvas.restore();
}

int DrawShadowText(QPainter& DC, const QString& Text, int Length, TShadowPosition Position, TColor ShadowColor,
                   int Size, int Format, QRect& Rect)
{
    const QString text = Length < 0 ? Text : Text.left(Length);
    QRect textRect = Rect;
    QRect shadowRect = Rect;
    switch (Position) {
    case spLeftTop:
        shadowRect.translate(-Size, -Size);
        break;
    case spLeftBottom:
        shadowRect.translate(-Size, Size);
        break;
    case spRightBottom:
        shadowRect.translate(Size, Size);
        break;
    case spRightTop:
        shadowRect.translate(Size, -Size);
        break;
    }
    const QPen textPen = DC.pen();
    DC.setPen(ColorToQColor(ShadowColor));
    DC.drawText(shadowRect, Format, text);
    DC.setPen(textPen);
    QRect drawn;
    DC.drawText(textRect, Format, text, &drawn);
    Rect = textRect.united(shadowRect);
    const int height = text.isEmpty() ? 0 : drawn.height();
    return height <= 0 ? height : height + Size;
}
