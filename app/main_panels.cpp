// The plan details line of the main window: a gradient panel whose caption
// is the text shown.
#include "app/main.h"

#include <QPalette>

#include "core/ui/GradientPanel.h"

QWidget* TfrmKvxMain::CreatePlanDetailsPanel(QWidget* Parent)
{
    edtPlanDetails = new TGradientPanel(Parent);
    edtPlanDetails->setObjectName("edtPlanDetails");
    edtPlanDetails->setMinimumHeight(20);
    // White on the navy-to-blue gradient, so the line reads.
    QPalette pal = edtPlanDetails->palette();
    pal.setColor(edtPlanDetails->foregroundRole(), Qt::white);
    edtPlanDetails->setPalette(pal);
    return edtPlanDetails;
}

void TfrmKvxMain::SetPlanDetails(const std::string& Text)
{
    edtPlanDetails->SetCaption(QString::fromStdString(Text));
}

std::string TfrmKvxMain::PlanDetails() const
{
    return edtPlanDetails->Caption().toStdString();
}
