// The logbook's error box.
#pragma once
#include <exception>

#include "core/kvxutils.h"
#include "platform/msgbox.h"

// The exception's text in an error box under the program's title.
inline void ShowError(const std::exception& Error)
{
    ShowMessageBox(Error.what(), GetApplicationTitle(), MB_OK | MB_ICONERROR);
}
