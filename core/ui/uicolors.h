// Colours as the program stores them (32-bit TColor) and their way onto the
// screen: named colours, the system colours taken from a Qt palette, and the
// two pseudo-colours "none" and "default".
#pragma once
#include <cstdint>

#include <QColor>
#include <QString>

class QPalette;

// 0x00BBGGRR: the low byte is red. 0xFF0000nn is system colour nn (looked up
// in a palette), 0x1FFFFFFF means "no colour", 0x20000000 "the control's own
// default". Other high bytes (e.g. 0x02 palette-relative) are ignored.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: 0xFF000000 plus the system's colour index.
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

struct TNamedColor {
    const char* Name;
    TColor Color;
};

// The 52 named colours in their fixed order: 16 standard (0-15), 4 extended
// (16-19), then the system colours by name (20-51) with clDefault at 29 and
// clNone at 45. The two "3D" names are placed as if spelled "ThreeD".
inline constexpr int NamedColorCount = 52;
const TNamedColor* NamedColors();

// The name of a colour of the table ("clRed"), or "$00BBGGRR" in hex.
QString ColorToString(TColor Color);
// The reverse: a name of the table (any case), or a number in decimal or
// after "$" / "0x" in hexadecimal. False, and Color untouched, for any other text.
bool StringToColor(const QString& Text, TColor& Color);

// The RGB value (0x00BBGGRR) a colour shows as: system colours from the
// palette (the application's when none is given); clNone gives 0xFFFFFF and
// clDefault 0, as they carry no colour of their own.
TColor ColorToRGB(TColor Color, const QPalette* Palette = nullptr);
// The same as a QColor; clNone is fully transparent, clDefault gives DefaultColor.
QColor ColorToQColor(TColor Color, const QPalette* Palette = nullptr, QColor DefaultColor = Qt::black);
// An opaque QColor back to 0x00BBGGRR.
TColor QColorToColor(const QColor& Color);
