// The help mapping: a help request becomes an HTML page of the help folder.
#include "app/helper.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/folders.h"
#include "platform/savefile.h"

THelperClass& THelperClass::Instance()
{
    static THelperClass helper;
    return helper;
}

std::string THelperClass::HelpFolder() const
{
    return ProgramFilePath("help");
}

std::string THelperClass::PageFor(unsigned Command, intptr_t Data) const
{
    const std::string folder = HelpFolder() + "/";
    const std::string index = folder + "index.html";
    switch (Command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: {
        const std::string page = folder + "ctx" + std::to_string(Data) + ".html";
        if (FileExists(page))
            return page;
        return FileExists(index) ? index : std::string();
    }
    case HELP_QUIT:
        return {};
    default:
        // The index, contents, finder and keyword commands, and any command
        // not listed (HELP_SETPOPUP_POS among them), open the index page.
        return FileExists(index) ? index : std::string();
    }
}

bool THelperClass::ApplicationHelp(unsigned Command, intptr_t Data)
{
    const std::string page = PageFor(Command, Data);
    if (page.empty())
        return true;
    if (opener_)
        opener_(page);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
    return true;
}

THelpOpener THelperClass::SetOpener(THelpOpener Opener)
{
    THelpOpener previous = std::move(opener_);
    opener_ = std::move(Opener);
    return previous;
}
