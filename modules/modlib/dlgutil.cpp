// The pieces of the module dialogs.
#include "modules/modlib/dlgutil.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

// Both buttons are children of the dialog, which owns them, and the row layout is handed to
// layout. The stretch added first pushes both buttons to the right edge.
TDialogButtons add_dialog_buttons(QDialog& dialog, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = with_id(new QPushButton(QStringLiteral("OK"), &dialog), IDC_OK);
    ok->setDefault(true);
    auto* cancel = with_id(new QPushButton(QStringLiteral("Cancel"), &dialog), IDC_CANCEL);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return {ok, cancel};
}

void setup_module_dialog(QDialog& dialog, int id, const QString& caption)
{
    dialog.setObjectName(control_name(id));
    dialog.setWindowTitle(caption);
    // setWindowFlags replaces every earlier flag and hides a dialog that is already showing, so
    // this setup belongs before the dialog is shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setModal(true);
}
