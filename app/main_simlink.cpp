// The main window's simulator link: the link command that starts and stops
// a link thread (SimConnect when a SimConnect host is set, else FSUIPC), the
// stop used by the command and at shutdown, the move command that places the
// simulator's aircraft on the selected map object through a one-shot FSUIPC
// connection, the own aircraft moved by the FSUIPC link's position posts,
// and the Monitor command that shows the in-flight panel.
// Everything here runs on the user-interface thread.
#include <QAction>

#include <algorithm>
#include <cstring>

#include "app/frmipc.h"
#include "app/main.h"
#include "app/simdisplay.h"
#include "core/kvxutils.h"
#include "core/latpars.h"
#include "core/queue.h"
#include "plan/kvxmsgs.h"
#include "map/globeobjects.h"
#include "map/globetypes.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/ui/Globe3.h"
#include "platform/msgbox.h"
#include "simlink/fs6uipc.h"
#include "simlink/ipcthread.h"
#include "simlink/scthread.h"

namespace {

// Nothing is pushed onto the window's queue yet; whatever comes is an owned,
// heap-made object the queue frees when it is emptied.
struct TQueuedObject {
    virtual ~TQueuedObject() = default;
};

// Height of the own aircraft above the globe, in globe units.
constexpr int32_t kOwnAircraftHeight = 27000000;
constexpr int kLinkIntervalMs = 50;

}  // namespace

std::unique_ptr<TQueue> MakeMainQueue()
{
    auto queue = std::make_unique<TQueue>();
    queue->OwnsData = true;
    queue->DisposeData = [](void* Item) { delete static_cast<TQueuedObject*>(Item); };
    queue->CopyData = [](void* Item) { return Item; };
    return queue;
}

bool TfrmKvxMain::SimLinkOn() const
{
    const QAction* link = Action("ActionIpcLink");
    return link && link->isChecked();
}

void TfrmKvxMain::mnuIpcLinkClick()
{
    // The action toggles its own check mark before it calls here.
    FAircraftLayer->SetAnimated(true);
    const bool on = SimLinkOn();
    FAircraftLayer->SetVisible(on);

    if (!on) {
        if (IpcForm) {
            IpcForm->hide();
            IpcForm->SetThread(nullptr);
        }
        StopSimLink();
        if (FQueue)
            FQueue->Clear();
        FSimTime = TSimTime{};
        RedrawMap();
        UpdateActions();
        return;
    }
    StartSimLink();
    UpdateActions();
}

void TfrmKvxMain::StartSimLink()
{
    HWND panel = IpcForm ? IpcForm->Handle() : nullptr;

    StopSimLink();
    auto sc = std::make_unique<TSimConnectThread>(true);
    if (sc->IsLoaded()) {
        // A SimConnect host is named: that link, silently; the mark stays
        // set even when the simulator cannot be reached.
        sc->SetPriority(tpLower);
        sc->SetWindows(Handle(), panel);
        sc->SetInterval(kLinkIntervalMs);
        if (sc->Open()) {
            sc->Resume();
            FSimConnectThread = sc.release();
        }
        return;
    }
    sc.reset();

    auto ipc = std::make_unique<TIpcThread>(true);
    ipc->SetPriority(tpLower);
    ipc->SetWindows(panel, Handle());
    ipc->SetInterval(kLinkIntervalMs);
    if (!ipc->Open()) {
        const uint32_t code = ipc->ResultCode();
        ipc.reset();
        ShowMessageBox(FsuipcConnectErrorText(code), FAppTitle, MB_OK | MB_ICONERROR);
        // The own aircraft's layer stays as it is until the next toggle.
        Action("ActionIpcLink")->setChecked(false);
        return;
    }
    if (IpcForm)
        IpcForm->SetThread(ipc.get());
    ipc->Resume();
    FIpcThread = ipc.release();
}

void TfrmKvxMain::StopSimLink()
{
    if (FSimConnectThread) {
        FSimConnectThread->Terminate();
        FSimConnectThread->WaitFor();
        if (FSimConnectThread->EnteredLoop())
            FSimConnectThread->Close();
        delete FSimConnectThread;
        FSimConnectThread = nullptr;
    }
    if (FIpcThread) {
        // The panel borrows the thread: it lets go first.
        if (IpcForm && IpcForm->Thread() == FIpcThread)
            IpcForm->SetThread(nullptr);
        FIpcThread->Terminate();
        FIpcThread->WaitFor();
        delete FIpcThread;
        FIpcThread = nullptr;
    }
}

void TfrmKvxMain::mnuIpcFlyToClick()
{
    // Only follows the link's state; there is nothing to fly to yet.
}

void TfrmKvxMain::mnuIpcMoveToClick()
{
    TFs6IpcObject fsuipc;
    TGlobeObject* selected = Map->GetSelectedObject();
    if (!selected) {
        PlatformMessageBox(this, "No object is selected on map. Please select an object first", FAppTitle,
                           MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!fsuipc.Open()) {
        PlatformMessageBox(this, "Cannot link to Flight Simulator. Is it running?", FAppTitle,
                           MB_OK | MB_ICONERROR);
        return;
    }
    const TGeoPoint centroid = selected->GetCentroid();
    const long double lat = centroid.Latitude / static_cast<long double>(GlobeUnitsPerDegree);
    const long double lon = centroid.Longitude / static_cast<long double>(GlobeUnitsPerDegree);

    std::string where;
    FormatLatLon(FCoordinateFormat != 0, where, lat, lon, InvariantFormatSettings);
    const std::string text = "KVX moved aircraft at " + where;

    const auto position = FsuipcPositionBytes(lat, lon);
    fsuipc.Write(0x0560, static_cast<int>(position.size()), position.data());
    fsuipc.Process();

    char message[128] = {};
    std::memcpy(message, text.data(), std::min(text.size(), sizeof message - 1));
    fsuipc.Write(0x3380, sizeof message, message);
    const int16_t show = -1;
    fsuipc.Write(0x32FA, sizeof show, &show);
    fsuipc.Process();
    fsuipc.Close();
}

void TfrmKvxMain::WMSimData(LPARAM lParam)
{
    const std::unique_ptr<TSimPositionRecord> position = TakeSimPosition(lParam);
    // A post still queued when the link was switched off is dropped.
    if (!position || !FIpcThread)
        return;
    const TOwnAircraftView view = OwnAircraftView(*position);
    FAircraftPresenter->SymbolAngle = view.SymbolAngle;
    FAircraftPresenter->WindAngle = view.WindAngle;
    FAircraftPresenter->WindSpeed = view.WindSpeed;
    FAircraftObject->SetPoint(0, MakeGeoPoint3D(position->Longitude, position->Latitude, kOwnAircraftHeight));
    FSimTime = SimTimeOf(*position);
    FAircraftObject->Title = view.Title;
    Map->update();
}

void TfrmKvxMain::ActionTuneFrequencyUpdate()
{
    const TGlobeObject* selected = Map ? Map->GetSelectedObject() : nullptr;
    const bool navaid = dynamic_cast<const TVorObject*>(selected) || dynamic_cast<const TIlsObject*>(selected) ||
                        dynamic_cast<const TNdbObject*>(selected);
    Action("ActionTuneFrequency")->setEnabled(navaid && FIpcThread);
}

void TfrmKvxMain::ActionIpcGpsUpdate()
{
    Action("ActionIpcGps")->setEnabled(IpcForm && FIpcThread);
}

void TfrmKvxMain::ActionIpcGpsExecute()
{
    if (!FIpcThread || !IpcForm)
        return;
    IpcForm->show();
    IpcForm->raise();
    IpcForm->activateWindow();
}

void TfrmKvxMain::ActionTuneFrequencyExecute()
{
    if (!FIpcThread)
        return;
    const std::optional<TRadioTuning> tuning = RadioTuningFor(Map->GetSelectedObject(), MagVar());
    if (tuning)
        FIpcThread->PostMessage(WM_KVX_TUNE_RADIO, tuning->Radio, tuning->Words);
    // The simulator's window is not brought to the front: it is another
    // program's, on another machine as often as not.
}
