// The program's file-type filters as Qt name filters: captions shown as
// given, patterns hidden after them, "*.*" listing every file.
#include <gtest/gtest.h>

#include "core/ui/filefilters.h"

TEST(FileDialogNameFilters, CaptionsStayAsGivenAndAllFilesMeansEveryFile)
{
    QStringList shown;
    const QStringList filters = FileDialogNameFilters(
        "Flight Plan files (*.kvx4)|*.kvx4|KVX Track files (*.*.kvx4)|*.kvx4|Old plans|*.pln;*.fpl|All files (*.*)|*.*",
        shown);
    EXPECT_EQ(filters, (QStringList{"Flight Plan files (*.kvx4) (*.kvx4)", "KVX Track files (*.*.kvx4) (*.kvx4)",
                                    "Old plans (*.pln *.fpl)", "All files (*.*) (*)"}));
    EXPECT_EQ(shown, (QStringList{"Flight Plan files (*.kvx4)", "KVX Track files (*.*.kvx4)", "Old plans",
                                  "All files (*.*)"}));
    // A caption without its patterns is dropped.
    EXPECT_EQ(FileDialogNameFilters("Lonely", shown), QStringList{});
    EXPECT_TRUE(shown.isEmpty());
}
