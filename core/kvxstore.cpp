// TDataStore: TXmlIniFile bound to the settings file. A settings file that
// cannot be read, or that was damaged and set aside, is told to the user
// here; the program goes on with its default settings either way.
#include "core/kvxstore.h"

#include "core/kvxutils.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/numbers.h"

namespace {

// Every part of the program opens its own store, so an unreadable file would
// be met again and again: it is told once, until a store reads the file again.
bool unreadableTold = false;

std::string WithoutFinalPeriod(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

TDataStore::TDataStore() : TXmlIniFile(DataFilePath("kvx35.ini"), std::string(), TTolerateUnreadable{})
{
    if (ReadError() != 0) {
        if (!unreadableTold) {
            unreadableTold = true;
            ShowMessageBox(Format("Can't read the settings file %s: %s. The program starts with its default settings.",
                                  {FileName(), WithoutFinalPeriod(SysErrorMessage(ReadError()))}),
                           {}, MB_OK | MB_ICONWARNING);
        }
        return;
    }
    unreadableTold = false;
    if (!SetAsideAs().empty())
        ShowMessageBox(Format("The settings file %s could not be read and was set aside as %s. The program starts "
                              "with its default settings.",
                              {FileName(), SetAsideAs()}),
                       {}, MB_OK | MB_ICONWARNING);
}
