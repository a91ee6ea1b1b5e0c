// The pieces every module dialog is made of. A dialog's controls carry their
// numeric ids as object names ("1000", and "1" and "2" for OK and Cancel),
// so a test answering the dialog through the modal seam finds them by id.
// No Q_OBJECT here: a module is unloaded after every call.
#pragma once
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

// Ids of the two buttons every dialog has.
inline constexpr int IDC_OK = 1;
inline constexpr int IDC_CANCEL = 2;

// The object name of a control id.
inline QString control_name(int id) { return QString::number(id); }

// Gives the widget its id as object name and returns it.
template <class Widget>
Widget* with_id(Widget* widget, int id)
{
    widget->setObjectName(control_name(id));
    return widget;
}

// A row of the default button "OK" (IDC_OK) and "Cancel" (IDC_CANCEL),
// right-aligned at the end of the layout. Cancel rejects the dialog; what OK
// does is the caller's (it connects OK's clicked signal).
struct TDialogButtons {
    QPushButton* Ok;
    QPushButton* Cancel;
};
TDialogButtons add_dialog_buttons(QDialog& dialog, QBoxLayout* layout);

// Gives the dialog its id as object name, its caption and the window flags
// of a fixed modal dialog with a system menu. The caller parents it with
// window_widget (winutil.h), so it shows over the main window.
void setup_module_dialog(QDialog& dialog, int id, const QString& caption);
