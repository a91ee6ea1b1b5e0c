// The procedure picker's list.
#include "plan/ui/procsel.h"

#include <QString>

#include "core/ui/editlistbox.h"
#include "plan/sidstar.h"
#include "plan/ui/lbform.h"

void FillProcedureList(const TXMLDPSTARType& Document, TfrmLbForm& Dialog, int Kind)
{
    int procedureKind = 0;
    switch (Kind) {
    case 1: procedureKind = pkDP; break;
    case 2: procedureKind = pkSTAR; break;
    case 3: procedureKind = pkAPPROACH; break;
    default: return;
    }
    // A document without a DPSTAR element (never loaded) has no procedures.
    if (!Document.Node())
        return;
    const TXMLProcedureTypeList list = Document.Procedures(procedureKind);
    const int count = list.Count();
    for (int i = 0; i < count; ++i)
        Dialog.ListBox->addItem(QString::fromStdString(list.Items(i).description()));
}
