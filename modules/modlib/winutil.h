// The window helpers of the modules that show dialogs: centring a window on
// its screen and fitting a text to a window's width. A widget stands in for
// a window handle and a QPainter, with its font, for a device context.
// Texts are 8-bit Windows-1252, as everywhere in the modules.
#pragma once

#include "platform/winmsg.h"

class QPainter;
class QWidget;

// The widget of a window handle: the main window a module gets, as the
// parent its dialogs take so they show modally over it. nullptr when the
// handle is gone or names no widget.
QWidget* window_widget(HWND window);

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
