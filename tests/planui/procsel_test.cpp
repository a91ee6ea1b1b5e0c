// The procedure picker's list from a small procedure document.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QStringList>

#include "core/ui/editlistbox.h"
#include "plan/sidstar.h"
#include "plan/ui/lbform.h"
#include "plan/ui/procsel.h"

TEST(FillProcedureList, ListsTheDescriptionsOfOneKindInDocumentOrder)
{
    // Kinds interleaved, so document order within a kind is what counts.
    const TXMLDPSTARType doc = LoadDPSTARFromText(
        "<DPSTAR>"
        "<DP description=\"CIVET 5A\"/>"
        "<STAR description=\"ROSSI 2\"><WAYPOINT kind=\"V\"/></STAR>"
        "<APPROACH description=\"ILS 24R\"/>"
        "<DP description=\"LOOP 7\"/>"
        "<APPROACH description=\"VOR 06\"/>"
        "<DP/>"
        "</DPSTAR>");
    struct Case {
        const char* name;
        int kind;
        QStringList items;
    };
    const Case cases[] = {
        {"departures, one without a name", 1, {"CIVET 5A", "LOOP 7", ""}},
        {"arrivals", 2, {"ROSSI 2"}},
        {"approaches", 3, {"ILS 24R", "VOR 06"}},
        {"kind 0", 0, {}},
        {"kind 4", 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmLbForm dialog;
        FillProcedureList(doc, dialog, c.kind);
        QStringList items;
        for (int i = 0; i < dialog.ListBox->count(); ++i)
            items << dialog.ListBox->item(i)->text();
        EXPECT_EQ(items, c.items);
    }

    // Appended after what the list holds; an unbound document adds nothing.
    TfrmLbForm dialog;
    dialog.ListBox->addItem("first");
    FillProcedureList(doc, dialog, 2);
    FillProcedureList(TXMLDPSTARType(), dialog, 1);
    ASSERT_EQ(dialog.ListBox->count(), 2);
    EXPECT_EQ(dialog.ListBox->item(1)->text(), "ROSSI 2");
}
