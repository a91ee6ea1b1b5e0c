// F1 in the plan's option dialogs that the save and export commands run: each
// asks the caller's help for its own page, and without a caller nothing
// happens and the dialog stays open.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

#include "core/kvxstore.h"
#include "dlgtest.h"
#include "plan/ui/csvsetup.h"
#include "plan/ui/fsx_export.h"
#include "platform/msgbox.h"

namespace {

using THelp = std::function<void(int)>;

// Runs the dialog of Run with Help as its help, presses F1 in it, cancels,
// and returns the contexts asked for.
std::vector<int> PressF1(const std::function<void(const THelp&)>& Run, bool WithHelp)
{
    std::vector<int> asked;
    const THelp help = [&asked](int Context) { asked.push_back(Context); };
    TModalAnswer answer([](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_F1);
        EXPECT_EQ(d.result(), 0) << "F1 closed the dialog";
        return Press(d, d.findChild<QPushButton*>("btnCancel"));
    });
    Run(WithHelp ? help : THelp{});
    EXPECT_EQ(answer.Runs(), 1);
    return asked;
}

} // namespace

TEST(DialogHelp, F1AsksForTheDialogsPage)
{
    struct Case {
        const char* name;
        std::function<void(const THelp&)> run;
        int context;
    };
    const Case cases[] = {
        {"start position",
         [](const THelp& Help) {
             TScriptedMessageBoxes boxes({IDYES});
             TLegRecord first{};
             AskDeparturePosition(nullptr, TNoNavaidLookup{}, {first}, Help);
         },
         TfrmFsxParameters::HelpContext},
        {"export options",
         [](const THelp& Help) {
             TDataStore store;
             TCsvSetupOptions options;
             ExecuteCsvSetup(nullptr, store, {"Help.Export.Setup", csbAllKinds, 0, 0}, options, Help);
         },
         TfrmCsvSetup::HelpContext},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PressF1(c.run, true), std::vector<int>{c.context});
        EXPECT_TRUE(PressF1(c.run, false).empty());
    }
    EXPECT_EQ(TfrmFsxParameters::HelpContext, 6900);
    EXPECT_EQ(TfrmCsvSetup::HelpContext, 6300);
}
