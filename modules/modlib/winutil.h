// The window helpers of the modules that show dialogs: centring a window on
// its screen and fitting a text to a window's width. A widget stands in for
// a window handle and a QPainter, with its font, for a device context.
// Texts are 8-bit Windows-1252, as everywhere in the modules.
#pragma once

class QPainter;
class QWidget;

// Moves the window, keeping its size, so that its centre lies at the centre
// of its screen; each half is the integer half of the screen's and of the
// window's size taken separately. Nothing happens for a null window.
void center_window(QWidget* window);
// The width in pixels of the text in the painter's font; 0 when it cannot be
// measured (no painter, or one that is not painting).
int text_pixel_width(QPainter* dc, const char* text);
// Fits the text to the window's width in the window's font: while the text
// is not empty and wider than the window, its last character is dropped and
// destination becomes the shortened text followed by "...". Returns
// destination, left as it was when the text fits at once. destination needs
// the text's length + 4 bytes.
char* fit_text_to_window(QWidget* window, const char* text, char* destination);
