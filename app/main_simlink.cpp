// The main window's simulator link: the link command that starts and stops
// a link thread (SimConnect when a SimConnect host is set, else FSUIPC), the
// stop used by the command and at shutdown, the move command that places the
// simulator's aircraft on the selected map object through a one-shot FSUIPC
// connection, the own aircraft moved by the link's position posts, the
// Monitor command that shows the in-flight panel, and the connection dialog.
// Everything here runs on the user-interface thread, except the opening of
// a link's connection, which may wait seconds for a silent server and runs
// on a thread of its own (one at a time, aborted when the link goes off).
#include <QAction>
#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <thread>

#include "simlink/ui/frmipc.h"
#include "app/main.h"
#include "simlink/ui/simconnection.h"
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
#include "simlink/simconnect.h"

// One opening of a link's connection. The opener thread calls the link's
// Open and fills the result; the window's thread reads them only after it
// joined the opener.
struct TSimLinkOpening {
    uint64_t Id = 0;  // tells this opening's report from an earlier one's
    std::unique_ptr<TSimConnectThread> SimConnect;  // exactly one of the two
    std::unique_ptr<TIpcThread> Ipc;
    std::thread Opener;
    bool Opened = false;
    uint32_t Code = 0;      // FSUIPC's result code
    std::string Error;      // why SimConnect did not open

    // Any thread: the open under way gives up at once (its waits on the
    // server and on the name lookup end), and fails.
    void Abort()
    {
        if (SimConnect)
            SimConnect->Terminate();
        else if (Ipc)
            Ipc->Terminate();
    }
    ~TSimLinkOpening()
    {
        if (Opener.joinable()) {
            Abort();
            Opener.join();
        }
    }
};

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
    auto opening = std::make_shared<TSimLinkOpening>();
    auto sc = std::make_unique<TSimConnectThread>(true);
    if (sc->IsLoaded()) {
        // A SimConnect host is named: that link.
        sc->SetPriority(tpLower);
        sc->SetWindows(Handle(), panel);
        sc->SetInterval(kLinkIntervalMs);
        opening->SimConnect = std::move(sc);
    } else {
        sc.reset();
        auto ipc = std::make_unique<TIpcThread>(true);
        ipc->SetPriority(tpLower);
        ipc->SetWindows(panel, Handle());
        ipc->SetInterval(kLinkIntervalMs);
        opening->Ipc = std::move(ipc);
    }
    // The window goes on painting while the server is tried: a silent one
    // takes seconds to give up. Switching the link off or closing the
    // window aborts the open and joins the opener, so at most one runs and
    // its queued report never outlives the window (a report that finds
    // another opening, or none, is dropped).
    opening->Id = ++FLinkOpenings;
    TSimLinkOpening* o = opening.get();
    const uint64_t id = opening->Id;
    o->Opener = std::thread([this, o, id] {
        if (o->SimConnect) {
            o->Opened = o->SimConnect->Open();
            if (!o->Opened)
                o->Error = SimConnectLastError();
        } else {
            o->Opened = o->Ipc->Open();
            o->Code = o->Ipc->ResultCode();
        }
        QMetaObject::invokeMethod(this, [this, id] { SimLinkOpened(id); }, Qt::QueuedConnection);
    });
    FLinkOpening = std::move(opening);
}

void TfrmKvxMain::SimLinkOpened(uint64_t Id)
{
    if (!FLinkOpening || FLinkOpening->Id != Id)
        return;  // the link was switched off meanwhile: what it opened is gone
    const std::shared_ptr<TSimLinkOpening> opening = std::move(FLinkOpening);
    opening->Opener.join();

    if (opening->Opened) {
        TFsThread* thread;
        if (opening->SimConnect) {
            FSimConnectThread = opening->SimConnect.release();
            thread = FSimConnectThread;
        } else {
            FIpcThread = opening->Ipc.release();
            thread = FIpcThread;
        }
        if (IpcForm)
            IpcForm->SetThread(thread);
        thread->Resume();
        UpdateActions();
        return;
    }

    const std::string text =
        opening->SimConnect
            ? "Cannot connect to Flight Simulator\r(" +
                  (opening->Error.empty() ? std::string("SimConnect did not answer") : opening->Error) + ")"
            : FsuipcConnectErrorText(opening->Code);
    opening->SimConnect.reset();
    opening->Ipc.reset();
    ShowMessageBox(text, FAppTitle, MB_OK | MB_ICONERROR);
    // The own aircraft's layer stays as it is until the next toggle.
    Action("ActionIpcLink")->setChecked(false);
    UpdateActions();
    // Where the original found the simulator on its own machine, ours needs
    // the server's address: offer its settings.
    if (ShowMessageBox("Change the simulator connection?", FAppTitle,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        ActionSimConnectionExecute();
}

void TfrmKvxMain::StopSimLink()
{
    // An open under way is aborted and its opener joined (it ends at once);
    // what it opened goes with it.
    FLinkOpening.reset();
    if (FSimConnectThread) {
        if (IpcForm && IpcForm->Thread() == FSimConnectThread)
            IpcForm->SetThread(nullptr);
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

void TfrmKvxMain::SimLinkLost()
{
    // A late word from a link already switched off, or from an earlier one,
    // finds no reason on the running link and is dropped.
    std::string reason;
    if (FSimConnectThread)
        reason = FSimConnectThread->LinkError();
    else if (FIpcThread)
        reason = FIpcThread->LinkError();
    if (reason.empty() || !SimLinkOn())
        return;
    // Switched off as the Link command does, then told.
    Action("ActionIpcLink")->setChecked(false);
    mnuIpcLinkClick();
    ShowMessageBox("The link to the simulator has ended\r(" + reason + ")", FAppTitle, MB_OK | MB_ICONERROR);
}

void TfrmKvxMain::ActionSimConnectionExecute()
{
    EditSimConnection(this);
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
    if (!position || (!FIpcThread && !FSimConnectThread))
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
    Action("ActionIpcGps")->setEnabled(IpcForm && (FIpcThread || FSimConnectThread));
}

void TfrmKvxMain::ActionIpcGpsExecute()
{
    if ((!FIpcThread && !FSimConnectThread) || !IpcForm)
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
