// The main window over a data folder a real user could have: files kept by
// hand, damaged or unreadable files, and what it writes back at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/main.h"
#include "core/kvlists.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "tests/app/mainfixture.h"
#include "tests/common/testutil.h"

namespace fs = std::filesystem;

namespace {

class MainWindowData : public TMainWindowFixture {
protected:
    TScriptedMessageBoxes boxes_;
};

TEST_F(MainWindowData, AlternatesAreWrittenBackOnlyWhenChanged)
{
    const std::string path = DataFilePath("alternates.txt");
    const std::string own = "; my own list\r\nEDDF,EDDK ; Frankfurt\r\n\t, no key here\r\nLFPG\tLFPO";
    WriteFileText(path, own);
    {
        auto w = Start();
        EXPECT_EQ(w->Alternates().Count(), 2);
    }
    EXPECT_EQ(ReadFileText(path), own) << "a list nobody changed is not rewritten";

    {
        auto w = Start();
        w->Alternates().Put("KSEA", "KPDX");
    }
    EXPECT_EQ(ReadFileText(path),
              "; my own list\r\nEDDF,EDDK ; Frankfurt\r\n\t, no key here\r\nLFPG\tLFPO\r\nKSEA,KPDX\r\n");
    EXPECT_EQ(boxes_.Count(), 0u);
}

} // namespace
