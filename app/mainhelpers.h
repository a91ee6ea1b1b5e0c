// Small helpers of the main window that other windows call too: the words
// the simulator's radio offsets take (tune command), the search for the ILS
// of a runway (map/runwayils.h) and the modal "What's this" help mode.
// All of it runs on the user-interface thread.
#pragma once
#include <QPoint>
#include <cstdint>
#include <functional>

#include "map/runwayils.h"

class QObject;
class QWidget;
class TGlobeLayer;

// ---------------------------------------------------------------------------
// Radio converters. The words are binary-coded decimal as the simulator's
// NAV and ADF frequency offsets hold them: each decimal digit in one nibble.

// A NAV frequency in hertz as the NAV offset's BCD word: the leading "1" of
// the MHz is dropped and the next four decimal digits (tens of MHz down to
// tens of kHz, the rest cut off) are packed as nibbles, so 113,900,000 Hz
// gives 0x1390. Frequencies below 100 MHz or from 200 MHz up have no such
// word: Bcd is then 0 and the result false.
bool NavFrequencyToBcd(int32_t FrequencyHz, uint16_t& Bcd);

// An ADF frequency in kilohertz as the ADF main and extension words. Main
// holds the hundreds, tens and units of the whole kilohertz as BCD (the
// thousands digit left out); Extension holds the thousands digit (1 from
// 1000 kHz up) in its high byte and 5 in its low byte when the frequency
// has any fraction of a kilohertz (the offset knows only .0 and .5).
// 1234.5 kHz gives 0x0234 and 0x0105; 346 kHz gives 0x0346 and 0.
// Outside 0 to below 2000 kHz (or not a number) both words are 0 and the
// result false: the thousands digit has room for 0 and 1 only.
bool AdfFrequencyToBcd(long double FrequencyKhz, uint16_t& Main, uint16_t& Extension);

// A course in degrees as the course word of the NAV1 OBS: the course is
// brought into 0..360 (a variation-corrected course may lie just outside),
// rounded to whole degrees with halves to even, and 360 becomes 359.
// 359.6 gives 359, 0.4 gives 0, -5 gives 355. Not a number gives 0.
void CourseToWord(long double Degrees, uint16_t& Course);

// ---------------------------------------------------------------------------
// "What's this" help mode

// The help context of a widget or an action, 0 for none; the window
// supplies it (its controls and actions carry the contexts).
using THelpContextLookup = std::function<int(const QObject*)>;

// The help context and popup position for a click at Point (global screen
// coordinates) on Control.
//
// Bars (QMenuBar, QMenu, QToolBar, or a widget placed on a QToolBar): the
// action under Point. None, a separator or an action with a sub-menu
// returns false (the click goes through and opens the sub-menu; the mode
// goes on). Otherwise Context becomes the action's help context, Point
// the top-left corner of the action's rectangle on the screen, every open
// popup menu is closed, and the result is true.
//
// Any other control: the first of Control and its parents with a non-zero
// help context gives Context and, as Point, its own top-left corner on the
// screen. With none (or no Control at all) Context stays as it was. The
// result is true: the click ends the mode.
bool GetHelpContextAt(QWidget* Control, QPoint& Point, int& Context, const THelpContextLookup& Lookup);

// The modal "What's this" mode: the help cursor is shown until the user
// presses Escape (no help) or clicks a control; the help for the clicked
// control's context is then shown at its position. Only one mode runs at a
// time.
class TWhatsThisMode {
public:
    // Shows the help of a context at a screen position.
    using THelpShower = std::function<void(int Context, const QPoint& Point)>;

    // Lookup gives the help contexts. Without ShowHelp the application's
    // help opens the context's page (HELP_CONTEXTPOPUP).
    explicit TWhatsThisMode(THelpContextLookup Lookup, THelpShower ShowHelp = {});

    // Runs the mode in its own event loop and returns the help context
    // shown (0 for none). While the mode runs: Escape (pressed or
    // released) ends it without help; a left click (also on a window
    // frame) asks GetHelpContextAt and, when that returns true, is eaten
    // and ends the mode; every other event passes. Quitting the application
    // ends the mode too. Returns 0 at once when a mode is already running.
    // Afterwards, also when the loop throws, the cursor is restored and the
    // mode no longer counts as running.
    int Run();

    // A mode is running (in any window of the program).
    static bool IsRunning();

private:
    THelpContextLookup lookup_;
    THelpShower showHelp_;
};

// The window's "What's this" command: runs one mode with the lookup and
// returns the help context shown.
int RunWhatsThisMode(const THelpContextLookup& Lookup, const TWhatsThisMode::THelpShower& ShowHelp = {});
