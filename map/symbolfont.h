// Fonts as the map names them and as this platform has them: Arial and its
// metric-compatible siblings become the Liberation families, and the symbol
// font "WingDings", whose character codes stand for pictures, becomes DejaVu
// Sans with each code translated to the Unicode symbol of the same picture.
#pragma once
#include <string_view>

#include <QString>

// True for a face whose character codes stand for symbols (WingDings, any case).
bool IsSymbolFontName(std::string_view faceName);
// The family to ask the font database for: "Liberation Sans" for "Arial",
// "DejaVu Sans" for "Tahoma" and the gauge face "Glass Gauge", the symbol
// family for a symbol font, other names unchanged.
QString PlatformFontFamily(std::string_view faceName);
// The text with every symbol-font character code (0x20-0xFF, given as the
// Latin-1 or Windows-1252 character of that code, or in the symbol font's
// private range U+F020-U+F0FF) replaced by its Unicode symbol. Characters
// outside those ranges stay.
QString SymbolFontText(const QString& text);
