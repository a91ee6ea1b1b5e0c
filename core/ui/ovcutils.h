// Drawing helpers: a horizontal two-colour gradient and text with an offset
// shadow.
#pragma once
#include <QRect>
#include <QString>

#include "core/ui/uicolors.h"

class QPainter;

// The direction in which a text's shadow is offset.
enum TShadowPosition { spLeftTop = 0, spLeftBottom = 1, spRightBottom = 2, spRightTop = 3 };

// Fills Rect with vertical lines from StartColor at its left column to
// EndColor at its right column (both columns inside Rect), each channel
// moving linearly and rounded halves-to-even. A one-column rectangle gets
// StartColor; an empty one nothing.
void FillGradientHorizontal(QPainter& Canvas, const QRect& Rect, TColor StartColor, TColor EndColor);

// Draws Text (its first Length characters, or all when Length is -1) into
// Rect with the painter's pen, over a copy in ShadowColor offset by Size
// pixels toward Position. Format takes Qt alignment and text flags. Rect
// becomes the union of the text and shadow rectangles. Returns the text's
// height plus Size, or the height when it is 0 or less.
int DrawShadowText(QPainter& DC, const QString& Text, int Length, TShadowPosition Position, TColor ShadowColor,
                   int Size, int Format, QRect& Rect);
