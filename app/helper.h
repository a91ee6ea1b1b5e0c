// The application's help: HTML pages in the folder "help" beside the
// executable, opened in the desktop's browser. A request for a page that is
// not there does nothing, as a help system that is not installed would.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The help commands the windows pass (the WinHelp numbering the program's
// help contexts were written for).
enum : unsigned {
    HELP_CONTEXT = 1,
    HELP_QUIT = 2,
    HELP_INDEX = 3,
    HELP_CONTENTS = 3,
    HELP_CONTEXTPOPUP = 8,
    HELP_FINDER = 11,
    HELP_SETPOPUP_POS = 13,
    HELP_KEY = 0x101,
};

// Opens a file in the desktop's viewer; true when it was handed over.
using THelpOpener = std::function<bool(const std::string& FileName)>;

class THelperClass {
public:
    // The one helper object of the run.
    static THelperClass& Instance();

    // Maps the command to a page and opens it when the page exists:
    // a context (HELP_CONTEXT, HELP_CONTEXTPOPUP) opens "ctx<n>.html", or
    // "index.html" when there is no page for it; HELP_QUIT opens nothing;
    // every other command (index, contents, finder, keyword and any unknown
    // one) opens "index.html". Always true: the request counts as handled, so nothing
    // else answers it.
    bool ApplicationHelp(unsigned Command, intptr_t Data);

    // The page a command would open ("" for none), without opening it.
    std::string PageFor(unsigned Command, intptr_t Data) const;

    // The help folder: the program folder followed by "help".
    std::string HelpFolder() const;

    // Replaces the desktop opener (tests record the page instead); an empty
    // one restores it. Returns the previous one.
    THelpOpener SetOpener(THelpOpener Opener);

private:
    THelperClass() = default;
    THelpOpener opener_;
};
