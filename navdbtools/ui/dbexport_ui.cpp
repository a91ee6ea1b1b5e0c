// The database window's Export menu: each command asks for its choices in
// the export setup dialog, then for the target folder (the XML export: a
// file name through the main window's save dialog), and writes the files
// with the writers of navdbtools/dbexport.h. The caption shows the
// progress; caption and cursor come back however the export ends, and a
// failure is told in a message box.
#include <QAction>
#include <QApplication>
#include <QCursor>

#include <exception>
#include <filesystem>
#include <memory>

#include "core/kvxconst.h"
#include "core/kvxstore.h"
#include "core/kvxutils.h"
#include "core/ui/folderpicker.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/ui/database.h"
#include "plan/ui/csvsetup.h"
#include "platform/msgbox.h"

namespace {

// The folder picker's flags: folders only, an edit box, a status text, the
// new dialog style.
constexpr unsigned ExportFolderFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
// The longest folder the picker is started on.
constexpr size_t MaxFolderText = 1024;

// The settings sections where export folders are kept: each export command below picks one of
// these, while the XML export uses "Directories".
const char* const DbSection = "frmKvxDb";
const char* const SetupSection = "frmCsvSetup";

// Keeps the window's caption, optionally shows the hourglass, and puts
// both back when the export ends, however it ends.
class TExportRun {
public:
    // Keeps the caption as it is now, so the destructor can put it back after Progress has
    // overwritten it or an exception has left the export. The wait cursor is overridden only when
    // Hourglass is true and restored only in that case, so each override has exactly one restore.
    TExportRun(QWidget& Window, bool Hourglass) : window_(Window), caption_(Window.windowTitle()), cursor_(Hourglass)
    {
        if (cursor_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TExportRun()
    {
        if (cursor_)
            QApplication::restoreOverrideCursor();
        window_.setWindowTitle(caption_);
    }
    // Copying is deleted because a copy would restore the caption again and remove the override
    // cursor a second time.
    TExportRun(const TExportRun&) = delete;
    TExportRun& operator=(const TExportRun&) = delete;

private:
    QWidget& window_;
    QString caption_;
    bool cursor_;
};

void ShowExportError(const std::exception& Error)
{
    ShowMessageBox(Error.what(), GetApplicationTitle(), MB_OK | MB_ICONERROR);
}

} // namespace

// Each pair binds a menu action to its handler and enables the action, so a new export needs one
// entry here and one handler.
void TfrmKvxDb::ConnectExports()
{
    const std::pair<QAction*, void (TfrmKvxDb::*)()> commands[] = {
        {popExportAvioGrasf, &TfrmKvxDb::popExportAvioGrasfClick},
        {popExportRadarContact, &TfrmKvxDb::popExportRadarContactClick},
        {popExport767Pic, &TfrmKvxDb::popExport767PicClick},
        {popExportSb, &TfrmKvxDb::popExportSbClick},
        {popExportNavDash, &TfrmKvxDb::popExportNavDashClick},
        {popExportCsv, &TfrmKvxDb::popExportCsvClick},
        {popExportXml, &TfrmKvxDb::popExportXmlClick},
    };
    for (const auto& [action, handler] : commands) {
        connect(action, &QAction::triggered, this, handler);
        action->setEnabled(true);
    }
}

// Uses the main window's store when one was lent. Otherwise it creates a store on first use and
// reuses it, so without a host the remembered folders last as long as the window.
TCustomIniFile& TfrmKvxDb::ExportStore()
{
    if (FDataStore)
        return *FDataStore;
    if (!ownStore_)
        ownStore_ = std::make_unique<TDataStore>();
    return *ownStore_;
}

// ExportToFolder always passes 0 for Hidden; only the XML export hides a box.
bool TfrmKvxDb::RunExportSetup(const std::string& SetupName, unsigned Boxes, unsigned Disabled, unsigned Hidden,
                               TCsvSetupOptions& Options)
{
    TCsvSetupConfig config;
    config.SetupName = SetupName;
    config.Boxes = Boxes;
    config.Disabled = Disabled;
    config.Hidden = Hidden;
    return ExecuteCsvSetup(this, ExportStore(), config, Options, OnHelp);
}

bool TfrmKvxDb::ChooseExportFolder(const std::string& Section, const std::string& Key, std::string& Folder)
{
    // Starts the picker on the remembered folder, cut to MaxFolderText bytes; this is empty when
    // nothing is stored yet.
    std::string last = ExportStore().ReadString(Section, Key, "");
    if (last.size() > MaxFolderText)
        last.resize(MaxFolderText);
    std::string chosen;
    if (!BrowseForFolder(this, "Folders", nullptr, ExportFolderFlags, chosen, last))
        return false;
    // The chosen folder gets a trailing separator so the writers can append file names to it
    // directly.
    Folder = AppendBackslash(chosen);
    return true;
}

TDbExportContext TfrmKvxDb::ExportContext(bool MapViewOnly)
{
    TDbExportContext context;
    context.Source = &FSource;
    context.MapViewOnly = MapViewOnly;
    // Without a main window no object counts as in view.
    context.InView = [this](TGlobeObject& Object) { return FMainForm && FMainForm->ObjectInView(Object); };
    // Progress texts go into the caption, and TExportRun puts the caption back when the export
    // ends.
    context.Progress = [this](const std::string& Text) { setWindowTitle(QString::fromStdString(Text)); };
    return context;
}

void TfrmKvxDb::ExportToFolder(const TFolderExport& Export)
{
    TCsvSetupOptions options;
    // A cancelled setup returns before anything changes, ExportFlags included.
    if (!RunExportSetup(Export.SetupName, Export.Boxes, Export.Disabled, 0, options))
        return;
    // Only the CSV export sets ExportFlags here; its writer lambda reads this member while
    // writing.
    if (Export.Csv)
        ExportFlags = ExportFlagsOf(options, true);
    try {
        std::string folder;
        {
            // The hourglass shows while the picker is open for NavDash only.
            TExportRun run(*this, Export.Hourglass == hgFromPicker);
            // Returning here runs run's destructor, so the caption and cursor come back and no
            // folder is stored.
            if (!ChooseExportFolder(Export.Section, Export.Key, folder))
                return;
            // Redraws the window where the picker covered it before the possibly long write
            // starts.
            repaint();
            // Stored before writing, so the folder is kept even when Write throws.
            if (Export.StoreBefore)
                ExportStore().WriteString(Export.Section, Export.Key, folder);
            // run stays alive until the block closes, so for NavDash the hourglass stays on while
            // writing too. Both objects keep the original caption, and they are destroyed in
            // reverse order.
            TExportRun writing(*this, Export.Hourglass == hgWhileWriting);
            // Items choice 1 means map view only; the context then filters through the host's
            // ObjectInView.
            Export.Write(ExportContext(options.ExportItems == 1), folder, options);
        }
        // Stored only after Write returns normally; by now the closed block has already restored
        // the caption and cursor.
        if (!Export.StoreBefore)
            ExportStore().WriteString(Export.Section, Export.Key, folder);
    } catch (const std::exception& e) {
        // Any std::exception from the store, picker or writer ends up here, after both TExportRun
        // objects have been unwound.
        ShowExportError(e);
    }
}

void TfrmKvxDb::popExportRadarContactClick()
{
    // Radar Contact shares the 767 export's choices.
    ExportToFolder({"767.Pilot.In.Command.Export.Setup", csbVor | csbNdb | csbWaypoints | csbFixes,
                    csbIls | csbAirports | csbRunways, DbSection, "popExportRadarContact", false, hgWhileWriting,
                    false, [](const TDbExportContext& c, const std::string& f, const TCsvSetupOptions& o) {
                        WriteRadarContactFiles(c, f, o);
                    }});
}

// Same setup name as Radar Contact, but ILS and airports can be chosen and only runways are
// disabled; no hourglass is shown.
void TfrmKvxDb::popExport767PicClick()
{
    ExportToFolder({"767.Pilot.In.Command.Export.Setup",
                    csbVor | csbNdb | csbWaypoints | csbFixes | csbIls | csbAirports, csbRunways, DbSection,
                    "popExport767Pic", false, hgNone, false,
                    [](const TDbExportContext& c, const std::string& f, const TCsvSetupOptions& o) {
                        Write767PicFiles(c, f, o);
                    }});
}

void TfrmKvxDb::popExportSbClick()
{
    // SquawkBox and NavDash keep the folder as soon as it is chosen, also
    // when the export then fails.
    ExportToFolder({"SQUAWKBOX.Export.Setup", csbVor | csbNdb | csbWaypoints | csbFixes | csbAirports,
                    csbIls | csbRunways, SetupSection, "popExportSb", true, hgWhileWriting, false,
                    [](const TDbExportContext& c, const std::string& f, const TCsvSetupOptions& o) {
                        WriteSquawkBoxFiles(c, f, o);
                    }});
}

void TfrmKvxDb::popExportNavDashClick()
{
    ExportToFolder({"NAVDASH.Export.Setup", csbVor | csbNdb | csbWaypoints | csbFixes | csbAirports,
                    csbIls | csbRunways, SetupSection, "popExportNavDash", true, hgFromPicker, false,
                    [](const TDbExportContext& c, const std::string& f, const TCsvSetupOptions& o) {
                        WriteNavDashFiles(c, f, o);
                    }});
}

void TfrmKvxDb::popExportCsvClick()
{
    // Reset first, so a cancelled setup leaves ExportFlags at 0.
    ExportFlags = 0;
    ExportToFolder({"CSV.Export.Setup", csbAllKinds | csbCsvOptions, 0, SetupSection, "LastCsvExport", false,
                    hgWhileWriting, true,
                    [this](const TDbExportContext& c, const std::string& f, const TCsvSetupOptions& o) {
                        // Reads ExportFlags when the write runs, after ExportToFolder has set it
                        // from the choices. Only the first character of the field separator is
                        // used.
                        ExportCsv(c, f, o.FieldSeparator[0], ExportFlags, GetDecimalSeparatorChar());
                    }});
}

void TfrmKvxDb::popExportAvioGrasfClick()
{
    // Offers every kind box and disables none.
    ExportToFolder({"AvioGrasf.Export.Setup", csbAllKinds, 0, DbSection, "popExportAvioGrasf", false,
                    hgWhileWriting, false,
                    [](const TDbExportContext& c, const std::string& f, const TCsvSetupOptions& o) {
                        ExportAvioGrasfFiles(c, f, o);
                    }});
}

void TfrmKvxDb::popExportXmlClick()
{
    ExportFlags = 0;
    TCsvSetupOptions options;
    // Runways can be chosen; the ILS box is passed as Hidden.
    if (!RunExportSetup("XML.Export.Setup", csbVor | csbNdb | csbWaypoints | csbFixes | csbAirports | csbRunways, 0,
                        csbIls, options))
        return;
    // The XML export has no ILS box: the ILS go with their runways.
    options.ExportIls = false;
    // The second argument is false here, unlike the CSV export's true; the efMapView bit then
    // selects a map-view-only context.
    ExportFlags = ExportFlagsOf(options, false);
    try {
        repaint();
        std::string file;
        const std::string last = ExportStore().ReadString("Directories", "LastXmlExport", "");
        // Without a main window the export ends silently, just as when the dialog is cancelled.
        if (!FMainForm || !FMainForm->AskXmlExportFile(last, file))
            return;
        repaint();
        {
            // The hourglass is always shown while the XML file is written.
            TExportRun run(*this, true);
            ExportXml(ExportContext((ExportFlags & efMapView) != 0), file, ExportFlags);
        }
        // Only after a successful write is the file's parent folder stored, with a trailing
        // separator, to start the next dialog there.
        const std::string folder = std::filesystem::path(file).parent_path().string();
        ExportStore().WriteString("Directories", "LastXmlExport", AppendBackslash(folder));
    } catch (const std::exception& e) {
        ShowExportError(e);
    }
}
