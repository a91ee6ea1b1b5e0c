// TfrmMapLayer: the list of map layer files (*.lyr) that make up the base
// map, in drawing order, with a small live preview map.
//
// Use (the main window):
//   TfrmMapLayer form(owner);
//   form.SetLayers(current);              // LayersOnOpen and lstLayers
//   form.Settings = &store;               // remembers the file dialog's folder
//   form.ProgramFolder = programFolder;
//   form.RefreshPreview();
//   const int result = RunModal(form);
//   std::vector<std::string> chosen = form.ResultLayers(result);
// ResultLayers gives the edited list on OK and the list as it was opened
// otherwise; the caller writes it to maps/maps.dat and reloads the layers.
//
// Paths added here keep their case (the file system's names are
// case-sensitive); a path already listed in any letter case is not added
// again.
#pragma once
#include <QDialog>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;
class QPushButton;
class TCustomIniFile;
class TGlobe3;
class TGlobeLayer;
class TLabeledListBox;

class TfrmMapLayer : public QDialog {
    Q_OBJECT
public:
    // Every layer this dialog puts into the preview map carries this Tag.
    static constexpr int32_t PreviewLayerTag = 18;

    explicit TfrmMapLayer(QWidget* parent = nullptr);
    ~TfrmMapLayer() override;

    TLabeledListBox* lstLayers;  // one full path a line, in layer order
    QLabel* lblPreview;
    TGlobe3* Map;                // the preview
    QFileDialog* OpenDialog;     // run through RunModal
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The list as the dialog was opened with it.
    std::vector<std::string> LayersOnOpen;
    // The opener's settings store (not owned; may stay nullptr): section
    // "frmMapLayer", key "OpenDialog" keeps the file dialog's last folder.
    TCustomIniFile* Settings = nullptr;
    std::string ProgramFolder;

    // Fills LayersOnOpen and lstLayers with the list (no preview refresh).
    void SetLayers(const std::vector<std::string>& Layers);
    // lstLayers' lines in order.
    std::vector<std::string> Layers() const;
    // Layers() for an Accepted result, LayersOnOpen for any other.
    std::vector<std::string> ResultLayers(int Result) const;

    // Rebuilds the preview map's layers from lstLayers; a path that names no
    // file, or a file that cannot be read, gets an empty layer.
    void RefreshPreview();

    void btnAddClick();
    void btnRemoveClick();
    void btnUpClick();
    void btnDownClick();
    // A drag inside the list passing over line Y (viewport pixels):
    // exchanges that line with the selected one, which stays selected, and
    // their preview layers. Accept tells whether the list takes the drag.
    void lstLayersDragOver(QObject* Source, int X, int Y, bool& Accept);
    void lstLayersEndDrag() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    int SelectedIndex() const;
    void WarnNoSelection();
    // The preview layer of list line Index (the Index-th tagged layer), or nullptr.
    TGlobeLayer* PreviewLayer(int Index) const;
    // Exchanges list lines A and B with their preview layers; B becomes selected.
    void ExchangeLines(int A, int B);
};
