// Named colours and the mapping of system colours onto Qt palette roles.
#include "core/ui/uicolors.h"

#include <iterator>

#include <QApplication>
#include <QPalette>

#include "platform/numbers.h"

namespace {

constexpr TNamedColor kNamedColors[NamedColorCount] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clHotLight", clHotLight},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuBar", clMenuBar},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuText", clMenuText},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
};

struct TSystemRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// System colour index -> palette role. Qt has no captions, borders or desktop
// of its own, so those borrow the nearest role: captions the selection
// colours, borders and menus the window colour, the desktop and the MDI
// background the dark shade. Index 25 is unused by the system and shows as
// the window colour, as does any index past the table.
constexpr TSystemRole kSystemRoles[] = {
    {QPalette::Active, QPalette::Midlight},         //  0 scroll bar
    {QPalette::Active, QPalette::Dark},             //  1 desktop background
    {QPalette::Active, QPalette::Highlight},        //  2 active caption
    {QPalette::Active, QPalette::Mid},              //  3 inactive caption
    {QPalette::Active, QPalette::Window},           //  4 menu
    {QPalette::Active, QPalette::Base},             //  5 window (edit background)
    {QPalette::Active, QPalette::Shadow},           //  6 window frame
    {QPalette::Active, QPalette::WindowText},       //  7 menu text
    {QPalette::Active, QPalette::Text},             //  8 window text
    {QPalette::Active, QPalette::HighlightedText},  //  9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Active, QPalette::Window},           // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey (disabled) text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tooltip background
    {QPalette::Active, QPalette::Window},           // 25 (unused)
    {QPalette::Active, QPalette::Link},             // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},        // 27 active caption gradient
    {QPalette::Active, QPalette::Mid},              // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
};

} // namespace

const TNamedColor* NamedColors() { return kNamedColors; }

QString ColorToString(TColor Color)
{
    for (const TNamedColor& c : kNamedColors)
        if (c.Color == Color)
            return QString::fromLatin1(c.Name);
    return QStringLiteral("$%1").arg(Color, 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString& Text, TColor& Color)
{
    const QString t = Text.trimmed();
    for (const TNamedColor& c : kNamedColors)
        if (t.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            Color = c.Color;
            return true;
        }
    int32_t value = 0;
    if (!TryStrToInt(t.toStdString(), value))
        return false;
    Color = static_cast<TColor>(value);
    return true;
}

TColor QColorToColor(const QColor& Color)
{
    return TColor(Color.red()) | TColor(Color.green()) << 8 | TColor(Color.blue()) << 16;
}

TColor ColorToRGB(TColor Color, const QPalette* Palette)
{
    if (Color == clNone)
        return 0xFFFFFF;
    if (Color == clDefault)
        return 0;
    if ((Color & 0xFF000000) == clSystemColor) {
        const QPalette pal = Palette ? *Palette : QApplication::palette();
        const uint32_t index = Color & 0xFF;
        const TSystemRole role = index < std::size(kSystemRoles)
            ? kSystemRoles[index]
            : TSystemRole{QPalette::Active, QPalette::Window};
        return QColorToColor(pal.color(role.Group, role.Role));
    }
    return Color & 0x00FFFFFF;
}

QColor ColorToQColor(TColor Color, const QPalette* Palette, QColor DefaultColor)
{
    if (Color == clNone)
        return QColor(Qt::transparent);
    if (Color == clDefault)
        return DefaultColor;
    const TColor rgb = ColorToRGB(Color, Palette);
    return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}
