// The map layer list dialog: adding, removing and ordering layer files, and
// the preview map that shows the list as it stands.
#include "map/ui/maplayerform.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "core/kvxutils.h"
#include "core/ui/editlistbox.h"
#include "core/ui/filefilters.h"
#include "map/ui/Globe3.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/msgbox.h"

namespace {

// Section and key under which btnAddClick reads the file dialog's starting folder from Settings
// and writes back the folder of the files just chosen.
const char* const kLayerFormSection = "frmMapLayer";
const char* const kFolderKey = "OpenDialog";

// Each side button gets the same 75 by 25 size at the given position. Auto-default is off, so
// focusing a side button does not make it the default, and Enter keeps going to btnOk, which
// FormCreate sets as the default button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, int left, int top)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoDefault(false);
    button->setGeometry(left, top, 75, 25);
    return button;
}

} // namespace

// Builds every control at fixed pixel positions on a dialog of fixed size and wires the buttons.
// FormCreate runs last because it sets up btnOk, btnCancel, Map and OpenDialog, which all have to
// exist first.
TfrmMapLayer::TfrmMapLayer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMapLayer"));
    setWindowTitle(QStringLiteral("Map layer properties"));
    setFixedSize(730, 320);

    lstLayers = new TLabeledListBox(this);
    lstLayers->setObjectName(QStringLiteral("lstLayers"));
    lstLayers->setGeometry(8, 24, 280, 249);
    lstLayers->EditLabel()->SetCaption(QStringLiteral("&Globe layer's list"));
    lstLayers->setToolTip(QStringLiteral("Layer list browser"));
    // One selected line at most, since SelectedIndex, ExchangeLines and the drag handling all work
    // with the single current row.
    lstLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLayers->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines are dragged within the list; the exchanges happen while the drag
    // passes over lines (eventFilter), so the drop itself moves nothing.
    lstLayers->setDragEnabled(true);
    lstLayers->setAcceptDrops(true);
    lstLayers->setDragDropMode(QAbstractItemView::DragDrop);
    lstLayers->setDefaultDropAction(Qt::CopyAction);
    // Drag events reach the list's viewport, not the list, so the filter sits there; the
    // destructor takes it off again.
    lstLayers->viewport()->installEventFilter(this);

    btnAdd = MakeButton(this, "btnAdd", "&Add", "Add a new map file", 296, 24);
    btnRemove = MakeButton(this, "btnRemove", "&Remove", "Remove selected map file", 296, 56);
    btnUp = MakeButton(this, "btnUp", "&Up", "Increase current map file layer", 296, 88);
    btnDown = MakeButton(this, "btnDown", "&Down", "Decrease current map file layer", 296, 120);

    lblPreview = new QLabel(QStringLiteral("Preview"), this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->move(378, 6);

    Map = new TGlobe3(this);
    Map->setObjectName(QStringLiteral("Map"));
    Map->setGeometry(378, 24, 345, 249);
    Map->MouseZoomButton = mzbNone;
    Map->MouseSelectButton = mzbNone;
    Map->SetScrollBars(ssNone);
    Map->SetGlobeColor(0xFFFF00);  // aqua
    Map->GridPen.SetPenColor(0xC0C0C0);
    Map->SelectedBrush.SetBrushColor(0x00FFFF);  // yellow
    Map->SelectedPen.SetPenColor(0x0000FF);      // red
    Map->SetLatitudeStep(10);
    Map->SetLongitudeStep(10);
    Map->SetXRotationInDegs(23);
    Map->SetYRotationInDegs(0);
    Map->SetZRotationInDegs(0);
    Map->SetTextureBackground(false);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(555, 286, 80, 26);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(643, 286, 80, 26);

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    // Qt's own dialog, so that it runs the same everywhere and a test can
    // answer it through the modal seam.
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    // Several files can be picked in one go; btnAddClick walks through each of them.
    OpenDialog->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setDefaultSuffix(QStringLiteral("lyr"));

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMapLayer::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmMapLayer::btnRemoveClick);
    connect(btnUp, &QPushButton::clicked, this, &TfrmMapLayer::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfrmMapLayer::btnDownClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

// The QDialog base deletes the child widgets only after this body has run, so the filter is
// removed first; otherwise viewport events during that teardown would reach an object whose own
// destructor has already finished.
TfrmMapLayer::~TfrmMapLayer()
{
    lstLayers->viewport()->removeEventFilter(this);
}

// Also empties LayersOnOpen and ProgramFolder, so SetLayers and the opener's assignments have to
// come after construction, never before.
void TfrmMapLayer::FormCreate()
{
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setToolTip(QStringLiteral("Accept changes and return"));
    btnOk->setDefault(true);
    btnCancel->setText(QStringLiteral("Cancel"));
    btnCancel->setToolTip(QStringLiteral("Discard changes and return"));
    Map->ZoomToRect(TViewRect{});  // the whole world
    LayersOnOpen.clear();
    // The filter list then shows only each description, without its patterns in parentheses.
    OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList shown;
    OpenDialog->setNameFilters(FileDialogNameFilters("Map Layers (*.lyr)|*.lyr|All files (*.*)|*.*", shown));
    ProgramFolder.clear();
}

// Replaces both the visible list and the copy that ResultLayers returns for any result but
// Accepted; the preview keeps its old layers until RefreshPreview runs.
void TfrmMapLayer::SetLayers(const std::vector<std::string>& Layers)
{
    LayersOnOpen = Layers;
    lstLayers->clear();
    for (const std::string& path : Layers)
        lstLayers->addItem(QString::fromStdString(path));
}

std::vector<std::string> TfrmMapLayer::Layers() const
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(lstLayers->count()));
    for (int i = 0; i < lstLayers->count(); ++i)
        lines.push_back(lstLayers->item(i)->text().toStdString());
    return lines;
}

std::vector<std::string> TfrmMapLayer::ResultLayers(int Result) const
{
    return Result == QDialog::Accepted ? Layers() : LayersOnOpen;
}

// Only tagged layers are counted, in map order, so other layers the map holds do not shift the
// pairing with list lines. With map layers [A tagged, X untagged, B tagged], Index 1 gives B.
// Before any RefreshPreview there are no tagged layers, and the answer is nullptr.
TGlobeLayer* TfrmMapLayer::PreviewLayer(int Index) const
{
    int seen = 0;
    for (TGlobeLayer* layer : Map->Layers()) {
        if (layer->Tag != PreviewLayerTag)
            continue;
        if (seen++ == Index)
            return layer;
    }
    return nullptr;
}

void TfrmMapLayer::RefreshPreview()
{
    // Walks from the last layer down so that each deletion shifts only layers already visited, and
    // no tagged layer is skipped.
    for (int i = Map->LayerCount() - 1; i >= 0; --i) {
        TGlobeLayer* layer = Map->GetLayer(i);
        if (layer->Tag == PreviewLayerTag)
            layer->Delete();
    }
    // One layer is added per line, in list order, so the n-th tagged layer belongs to line n as
    // PreviewLayer and ExchangeLines expect.
    for (int i = 0; i < lstLayers->count(); ++i) {
        const QString path = lstLayers->item(i)->text();
        // The layer is added even for a path that names no file, so each line keeps a layer of its
        // own and the pairing by count holds.
        TGlobeLayer* layer = Map->AddLayer({});
        if (QFileInfo(path).isFile()) {
            // A file that does not read leaves its layer empty; the map's
            // error handler has reported what it could.
            try {
                layer->SetFilename(path.toStdString());
            } catch (const std::exception&) {
            }
        }
        // After the load: a layer file carries a Tag of its own.
        layer->Tag = PreviewLayerTag;
        Map->ProcessPendingMessages();
    }
}

// The current row counts only while its item is also selected. With an empty list, or after
// removing the last line leaves the current row at -1, this returns -1, which each button turns
// into a warning.
int TfrmMapLayer::SelectedIndex() const
{
    const int row = lstLayers->currentRow();
    if (row < 0 || row >= lstLayers->count() || !lstLayers->item(row)->isSelected())
        return -1;
    return row;
}

void TfrmMapLayer::WarnNoSelection()
{
    ShowMessageBox("No items selected. Please select the one you wish to work with", GetApplicationTitle(),
                   MB_OK | MB_ICONWARNING);
}

void TfrmMapLayer::btnAddClick()
{
    if (Settings)
        OpenDialog->setDirectory(QString::fromStdString(Settings->ReadString(kLayerFormSection, kFolderKey, "")));
    // A cancelled dialog leaves the list, the preview and the stored folder as they were.
    if (RunModal(*OpenDialog) != QDialog::Accepted)
        return;
    const QStringList chosen = OpenDialog->selectedFiles();
    for (const QString& file : chosen) {
        bool listed = false;
        for (int i = 0; i < lstLayers->count() && !listed; ++i)
            listed = lstLayers->item(i)->text().compare(file, Qt::CaseInsensitive) == 0;
        if (!listed)
            lstLayers->addItem(file);
    }
    // An accepted dialog that returns no file leaves the preview and the stored folder untouched.
    if (chosen.isEmpty())
        return;
    RefreshPreview();
    if (Settings) {
        const std::string folder = AppendBackslash(QFileInfo(chosen.first()).absolutePath().toStdString());
        Settings->WriteString(kLayerFormSection, kFolderKey, folder);
    }
}

// takeItem only detaches the item, so it is deleted here. The selection then moves to the line
// that took its place, or to the new last line: with 4 lines, removing row 1 selects min(1, 2) = 1
// and removing row 3 selects min(3, 2) = 2. The whole preview is then rebuilt from the list.
void TfrmMapLayer::btnRemoveClick()
{
    const int index = SelectedIndex();
    if (index < 0) {
        WarnNoSelection();
        return;
    }
    delete lstLayers->takeItem(index);
    const int next = std::min(index, lstLayers->count() - 1);
    lstLayers->setCurrentRow(next);  // -1 leaves nothing selected
    RefreshPreview();
}

// Only the two items' texts are swapped, so the item objects stay in their rows. B is made current
// so that the moved path stays selected for the next Up, Down or drag step. If either line has no
// tagged layer, the map is left alone.
void TfrmMapLayer::ExchangeLines(int A, int B)
{
    QListWidgetItem* a = lstLayers->item(A);
    QListWidgetItem* b = lstLayers->item(B);
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
    lstLayers->setCurrentRow(B);

    TGlobeLayer* la = PreviewLayer(A);
    TGlobeLayer* lb = PreviewLayer(B);
    if (!la || !lb || la == lb)
        return;
    TGlobeLayer* first = la->Index() < lb->Index() ? la : lb;
    TGlobeLayer* second = first == la ? lb : la;
    const int lo = first->Index();
    const int hi = second->Index();
    // Moving the later layer in front of the earlier one shifts the earlier
    // one up by one; moving it on to the later place restores the rest.
    second->SetIndex(lo);
    first->SetIndex(hi);
}

// At row 0 this does nothing and shows no warning.
void TfrmMapLayer::btnUpClick()
{
    const int index = SelectedIndex();
    if (index < 0) {
        WarnNoSelection();
        return;
    }
    if (index > 0)
        ExchangeLines(index, index - 1);
}

void TfrmMapLayer::btnDownClick()
{
    const int index = SelectedIndex();
    if (index < 0) {
        WarnNoSelection();
        return;
    }
    // At the last row nothing happens, and no warning is shown.
    if (index + 1 < lstLayers->count())
        ExchangeLines(index, index + 1);
}

// Each move over a line other than the selected one swaps the two at once, and the target becomes
// selected, so the dragged path follows the pointer. Dragging row 0 over row 1 and then row 2
// carries it to row 2 while the other two step up. A jump straight from row 0 to row 2 swaps only
// those two lines.
void TfrmMapLayer::lstLayersDragOver(QObject* Source, int X, int Y, bool& Accept)
{
    Accept = Source == lstLayers;
    if (!Accept)
        return;
    QListWidgetItem* under = lstLayers->itemAt(X, Y);
    const int selected = SelectedIndex();
    if (!under || selected < 0)
        return;
    const int target = lstLayers->row(under);
    if (target >= 0 && target < lstLayers->count() && target != selected)
        ExchangeLines(selected, target);
}

// Drag and drop events on the viewport are answered here and return true, so the list's own drag
// handling never sees them. Every other event, and every other object, goes on to QDialog.
bool TfrmMapLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lstLayers->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A DragEnter event is a QDragEnterEvent, which derives from QDragMoveEvent, so this one
        // cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        bool accept = false;
        // The position is in viewport coordinates, which is what itemAt expects.
        const QPoint p = drag->position().toPoint();
        lstLayersDragOver(drag->source(), p.x(), p.y(), accept);
        if (accept) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            // A drag from another application has no source object, so files dragged in from
            // outside are refused.
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        // The lines are already in place; a copy action keeps the list from
        // removing the dragged line after the drop.
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == lstLayers) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            lstLayersEndDrag();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
