// TColorPicker: a tool-bar button showing a colour, whose menu offers an
// automatic colour, the sixteen standard colours and "More Colors..." (the
// colour dialog, run through the modal seam).
#pragma once
#include <QToolButton>

#include "core/ui/uicolors.h"

class QColorDialog;

class TColorPicker : public QToolButton {
    Q_OBJECT
public:
    explicit TColorPicker(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    // Shows the colour; sends no ColorChanged.
    void SetColor(TColor Color);
    // The colour of the "Automatic" entry.
    TColor AutomaticColor = clBlack;

    // Picks a colour as the user would from the menu: shows it and sends ColorChanged.
    void Pick(TColor Color);
    // Runs the colour dialog from the current colour; a colour chosen there is picked.
    void PickCustomColor();

signals:
    void ColorChanged(TColor Color);

private:
    void UpdateIcon();

    TColor color_ = clBlack;
};
