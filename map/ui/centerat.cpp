// The centre-at dialog: two coordinate texts, checked by the coordinate
// parser on OK, remembered in the settings store between uses.
#include "map/ui/centerat.h"

#include <QPushButton>
#include <string>

#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/latpars.h"
#include "core/ui/LabeledEdit.h"
#include "platform/msgbox.h"

namespace {

// Section of the settings store that holds both texts. FormCreate reads the keys "edtLatitude" and
// "edtLongitude" here and FormClose writes them back; the keys match the edits' object names.
const char* const kCenterAtSection = "frmCenterAt";
// Shown in both edits when the store has no value for a key yet, as on the first run.
const char* const kDefaultText = "0:0:0";

// Every edit gets the same left edge of 16, width of 200 and height of 22. The two calls differ
// only in name, texts and top (28 and 76, 48 apart).
TLabeledEdit* MakeEdit(QWidget* parent, const char* name, const char* caption, const char* hint, int top)
{
    auto* edit = new TLabeledEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(16, top, 200, 22);
    edit->EditLabel()->SetCaption(QString::fromUtf8(caption));
    edit->setToolTip(QString::fromUtf8(hint));
    return edit;
}

} // namespace

TfrmCenterAt::TfrmCenterAt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCenterAt"));
    setWindowTitle(QStringLiteral("Center map"));
    setFixedSize(232, 150);

    edtLatitude = MakeEdit(this, "edtLatitude", "&Latitude", "Latitude to center map to", 28);
    edtLongitude = MakeEdit(this, "edtLongitude", "L&ongitude", "Longitude to center map to", 76);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(48, 114, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(136, 114, 80, 26);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs only after both edits and both buttons exist, because it sets texts on all four.
    FormCreate();
}

void TfrmCenterAt::FormCreate()
{
    {
        // The braces limit the store to the two reads, so it is gone before the buttons are set
        // up.
        TDataStore store;
        edtLatitude->setText(QString::fromStdString(store.ReadString(kCenterAtSection, "edtLatitude", kDefaultText)));
        edtLongitude->setText(QString::fromStdString(store.ReadString(kCenterAtSection, "edtLongitude", kDefaultText)));
    }
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setToolTip(QStringLiteral("Accept changes and return"));
    // As the default button, OK answers Enter in either edit, which leads to the parse in
    // FormCloseQuery.
    btnOk->setDefault(true);
    btnCancel->setText(QStringLiteral("Cancel"));
    btnCancel->setToolTip(QStringLiteral("Discard changes and return"));
    btnCancel->setAutoDefault(false);
}

void TfrmCenterAt::FormCloseQuery(int Result, bool& CanClose)
{
    // Cancel, the close box and any other result that is not Accepted always close without
    // parsing.
    CanClose = true;
    if (Result != QDialog::Accepted)
        return;
    struct Field {
        TLabeledEdit* Edit;
        const char* Name;
        bool IsLongitude;
        long double* Value;
    };
    const Field fields[] = {
        {edtLatitude, "Latitude", false, &Latitude},
        {edtLongitude, "Longitude", true, &Longitude},
    };
    // One message at a time: the longitude waits until the latitude is good.
    for (const Field& f : fields) {
        // Each good parse is written at once through the pointer. When the latitude parses and the
        // longitude fails, Latitude already holds the new value after the refused OK.
        const TLatLonParseResult code = ParseCoordinate(f.Edit->text().toStdString(), *f.Value, f.IsLongitude);
        if (code != TLatLonParseResult::Ok) {
            std::string text;
            CoordParseMessage(code, f.Name, text);
            ShowMessageBox(text, GetApplicationTitle(), MB_OK | MB_ICONERROR);
            // Focus goes to the failing edit so that the user can correct it straight away.
            f.Edit->setFocus();
            CanClose = false;
            return;
        }
    }
}

void TfrmCenterAt::FormClose()
{
    TDataStore store;
    store.WriteString(kCenterAtSection, "edtLatitude", edtLatitude->text().toStdString());
    store.WriteString(kCenterAtSection, "edtLongitude", edtLongitude->text().toStdString());
}

// Accept and reject both end here. A refused check returns before QDialog::done, so the dialog
// stays open and nothing is stored. Every close that passes, OK and Cancel alike, stores the texts
// first.
void TfrmCenterAt::done(int Result)
{
    bool canClose = true;
    FormCloseQuery(Result, canClose);
    if (!canClose)
        return;
    FormClose();
    QDialog::done(Result);
}
