// The start-position dialog shown as a save runs it: every caption whole,
// every control inside its group.
#include <gtest/gtest.h>

#include <QPushButton>

#include "dlgtest.h"
#include "plan/ui/fsx_export.h"
#include "platform/msgbox.h"
#include "tests/common/widgetfit.h"

TEST(DialogFit, StartPositionShowsEveryControlWhole)
{
    TScriptedMessageBoxes boxes({IDYES});
    QStringList clipped = {"not shown"};
    TModalAnswer answer([&](QDialog& d) {
        d.show();
        clipped = ClippedControls(d);
        d.hide();
        return Press(d, d.findChild<QPushButton*>("btnCancel"));
    });
    TLegRecord first{};
    AskDeparturePosition(nullptr, TNoNavaidLookup{}, {first});
    EXPECT_EQ(answer.Runs(), 1);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join("; ").toStdString();
}
