// The SimConnect link thread: open, data definitions, subscriptions and the
// dispatch step that takes every message arrived since the last turn.
#include "simlink/scthread.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "platform/numbers.h"
#include "simlink/simconnectwire.h"

namespace {

// Ids the thread uses with SimConnect.
enum : DWORD {
    kDefinitionSample = 1,
    kDefinitionPosition = 64,
    kDefinitionIdents = 128,  // requested, never defined
    kEvent1Sec = 2,
    kEvent4Sec = 4,
    kEventIgnored = 6,
    kRequestSample = 8,
    kRequestPosition = 16,
    kRequestIdents = 24,
    kUserAircraft = 0,
};

struct TDatum {
    const char* Name;
    const char* Units;
    DWORD Type;
};

const TDatum kSampleDefinition[] = {
    {"ABSOLUTE TIME", "seconds", kScDataFloat64},
    {"Plane Latitude", "degrees", kScDataFloat64},
    {"Plane Longitude", "degrees", kScDataFloat64},
    {"Indicated Altitude", "feet", kScDataFloat64},
    {"VERTICAL SPEED", "feet per second", kScDataFloat64},
    {"AIRSPEED TRUE", "knots", kScDataFloat64},
    {"AIRSPEED INDICATED", "knots", kScDataFloat64},
    {"AIRSPEED BARBER POLE", "knots", kScDataFloat64},
    {"PLANE HEADING DEGREES TRUE", "radians", kScDataFloat64},
    {"PLANE HEADING DEGREES MAGNETIC", "radians", kScDataFloat64},
    {"MAGVAR", "degrees", kScDataFloat64},
    {"GROUND ALTITUDE", "meters", kScDataFloat64},
    {"GROUND VELOCITY", "knots", kScDataFloat64},
    {"AMBIENT WIND VELOCITY", "knots", kScDataFloat64},
    {"AMBIENT WIND DIRECTION", "degrees", kScDataFloat64},
    {"PLANE PITCH DEGREES", "radians", kScDataFloat64},
    {"PLANE BANK DEGREES", "radians", kScDataFloat64},
    {"INCIDENCE ALPHA", "radians", kScDataFloat64},
    {"INCIDENCE BETA", "radians", kScDataFloat64},
    {"KOHLSMAN SETTING MB", "millibars", kScDataFloat64},
    {"KOHLSMAN SETTING HG", "inhg", kScDataFloat64},
    {"Simulation Rate", "number", kScDataFloat64},
    {"STANDARD ATM TEMPERATURE", "Rankine", kScDataFloat64},
    {"SEA LEVEL PRESSURE", "millibars", kScDataFloat64},
    {"AMBIENT PRESSURE", "inHg", kScDataFloat64},
    {"AIRSPEED MACH", "Mach", kScDataFloat64},
    {"TOTAL WEIGHT", "Pounds", kScDataFloat64},
    {"FUEL TOTAL CAPACITY", "Gallons", kScDataFloat64},
    {"FUEL TOTAL QUANTITY WEIGHT", "Pounds", kScDataFloat64},
    {"ELEVATOR DEFLECTION", "Radians", kScDataFloat64},
    {"AILERON AVERAGE DEFLECTION", "Radians", kScDataFloat64},
    {"RUDDER DEFLECTION", "Radians", kScDataFloat64},
    {"PRESSURIZATION CABIN ALTITUDE", "Feet", kScDataFloat64},
    {"ESTIMATED FUEL FLOW", "Pounds per hour", kScDataFloat64},
    {"GPS WP ETE", "Seconds", kScDataFloat64},
    {"GPS WP ETA", "Seconds", kScDataFloat64},
    {"GPS ETE", "Seconds", kScDataFloat64},
    {"GPS ETA", "Seconds", kScDataFloat64},
    {"GPS WP DISTANCE", "Meters", kScDataFloat64},
    {"GPS WP TRACK ANGLE ERROR", "Radians", kScDataFloat64},
    {"NAV ACTIVE FREQUENCY:1", "Mhz", kScDataFloat64},
    {"NAV ACTIVE FREQUENCY:2", "Mhz", kScDataFloat64},
    {"NAV OBS:1", "Degrees", kScDataFloat64},
    {"NAV OBS:2", "Degrees", kScDataFloat64},
    {"NAV DME:1", "Nautical miles", kScDataFloat64},
    {"NAV DME:2", "Nautical miles", kScDataFloat64},
    {"GPS GROUND MAGNETIC TRACK", "Degrees", kScDataFloat64},
    {"ENG FUEL FLOW PPH:1", "Pounds per hour", kScDataFloat64},
    {"ENG FUEL FLOW PPH:2", "Pounds per hour", kScDataFloat64},
    {"ENG FUEL FLOW PPH:3", "Pounds per hour", kScDataFloat64},
    {"ENG FUEL FLOW PPH:4", "Pounds per hour", kScDataFloat64},
    {"GPS TARGET DISTANCE", "Meters", kScDataFloat64},
    {"GPS COURSE TO STEER", "Radians", kScDataFloat64},
    {"LOCAL YEAR", "Number", kScDataInt32},
    {"ZULU YEAR", "Number", kScDataInt32},
    {"LOCAL DAY OF YEAR", "Number", kScDataInt32},
    {"ZULU DAY OF YEAR", "Number", kScDataInt32},
    {"LOCAL MONTH OF YEAR", "Number", kScDataInt32},
    {"LOCAL DAY OF MONTH", "Number", kScDataInt32},
    {"LOCAL TIME", "Seconds", kScDataInt32},
    {"ZULU TIME", "Seconds", kScDataInt32},
    {"TIME ZONE OFFSET", "Seconds", kScDataInt32},
    {"TIME OF DAY", "Enum", kScDataInt32},
    {"GPS TARGET DISTANCE", "Meters", kScDataFloat64},
};
static_assert(std::size(kSampleDefinition) == 64);

const TDatum kPositionDefinition[] = {
    {"Plane Latitude", "degrees", kScDataFloat64},
    {"Plane Longitude", "degrees", kScDataFloat64},
    {"GPS WP NEXT ID", "String", kScDataString8},
    {"GPS APPROACH AIRPORT ID", "String", kScDataString8},
};

} // namespace

TSimConnectThread::TSimConnectThread(bool CreateSuspended) : TFsThread(true)
{
    BindSimConnect(binding_);
    if (!CreateSuspended)
        Resume();
}

TSimConnectThread::~TSimConnectThread()
{
    StopWorker();
    Close();
    UnbindSimConnect(binding_);
}

void TSimConnectThread::SetWindows(HWND MainWindow, HWND Panel)
{
    std::lock_guard l(Lock);
    main_ = MainWindow;
    panel_ = Panel;
}

std::string TSimConnectThread::ClientName()
{
    return Format("KvxIpc_%x", {static_cast<int64_t>(::getpid())});
}

bool TSimConnectThread::Open()
{
    if (!IsLoaded()) {
        handle_ = nullptr;
        return false;
    }
    {
        std::lock_guard l(Lock);
        sample_ = TSimSampleRecord{};
    }
    const std::string name = ClientName();
    bool opened = false;
    SC_HANDLE handle = nullptr;
    for (int attempt = 0; attempt < 5 && !opened && !Terminated(); ++attempt) {
        opened = binding_.SimConnect_Open(&handle, name.c_str(), nullptr, 1, nullptr, 0) == SC_S_OK;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    handle_ = opened ? handle : nullptr;
    if (!opened)
        return false;
    // The answers to these are not examined: a failure shows only as data
    // that never comes.
    for (const auto& d : kSampleDefinition)
        binding_.SimConnect_AddToDataDefinition(handle_, kDefinitionSample, d.Name, d.Units, d.Type, 0.0f, kScUnused);
    for (const auto& d : kPositionDefinition)
        binding_.SimConnect_AddToDataDefinition(handle_, kDefinitionPosition, d.Name, d.Units, d.Type, 0.0f,
                                                kScUnused);
    binding_.SimConnect_SubscribeToSystemEvent(handle_, kEvent1Sec, "1sec");
    binding_.SimConnect_SubscribeToSystemEvent(handle_, kEvent4Sec, "4sec");
    return true;
}

void TSimConnectThread::Close()
{
    SC_HANDLE h = handle_.exchange(nullptr);
    if (h && IsLoaded())
        binding_.SimConnect_Close(h);
    UnbindSimConnect(binding_);
}

void TSimConnectThread::DoStart()
{
    std::lock_guard l(Lock);
    SetWork([this](TFsThread*) { DispatchWaiting(); });
}

void TSimConnectThread::Interrupt()
{
    SimConnectAbortOpen();
    if (SC_HANDLE h = handle_)
        SimConnectAbort(h);
}

std::string TSimConnectThread::LinkError()
{
    SC_HANDLE h = handle_;
    return h ? SimConnectLastError(h) : std::string();
}

void TSimConnectThread::DispatchWaiting()
{
    // What arrived since the last turn is read once and handled whole: the
    // client holds a bounded amount, and a server that sends more than that
    // within a turn ends the connection.
    if (!IsLoaded() || !SimConnectIsOpen(handle_))
        return;
    for (size_t waiting = SimConnectReceive(handle_); waiting > 0 && !Terminated(); --waiting)
        Dispatch();
}

void TSimConnectThread::Dispatch()
{
    // The open connection stands for the simulator's window: without it
    // messages wait where they are.
    if (!IsLoaded() || !SimConnectIsOpen(handle_))
        return;
    const uint8_t* data = nullptr;
    DWORD size = 0;
    if (binding_.SimConnect_GetNextDispatch(handle_, &data, &size) != SC_S_OK || size < sizeof(TScRecvHeader))
        return;
    const uint32_t kind = ScLoadU32(data + 8);
    std::lock_guard l(Lock);
    switch (kind) {
    case kScRecvEvent: {
        if (size < sizeof(TScRecvEventMsg))
            return;
        const uint32_t event = ScLoadU32(data + offsetof(TScRecvEventMsg, EventId));
        if (event == kEvent1Sec)
            binding_.SimConnect_RequestDataOnSimObject(handle_, kRequestIdents, kDefinitionIdents, kUserAircraft,
                                                       kScPeriodSecond, 0, 0, 2, 0);
        else if (event == kEvent4Sec)
            binding_.SimConnect_RequestDataOnSimObject(handle_, kRequestPosition, kDefinitionPosition, kUserAircraft,
                                                       kScPeriodSecond, 0, 0, 50, 0);
        return;  // event 6 and all others: nothing
    }
    case kScRecvSimObjectData:
        HandleObjectData(data, size);
        return;
    case kScRecvWeatherObservation: {
        if (size < sizeof(TScRecvWeatherObservationMsg) ||
            ScLoadU32(data + offsetof(TScRecvWeatherObservationMsg, RequestId)) != kRequestPosition)
            return;
        const std::string text = ScLoadText(data + sizeof(TScRecvWeatherObservationMsg),
                                            size - sizeof(TScRecvWeatherObservationMsg));
        const size_t slash = text.find('/');
        if (slash != std::string::npos)
            lastWeather_ = StrToIntDef(text.substr(slash + 1, 2), 0);
        return;
    }
    default:
        return;  // exceptions and everything else are dropped
    }
}

void TSimConnectThread::HandleObjectData(const uint8_t* Data, DWORD Size)
{
    if (Size < sizeof(TScRecvSimObjectDataMsg))
        return;
    const uint32_t request = ScLoadU32(Data + offsetof(TScRecvSimObjectDataMsg, RequestId));
    const uint8_t* values = Data + sizeof(TScRecvSimObjectDataMsg);
    const size_t count = Size - sizeof(TScRecvSimObjectDataMsg);
    switch (request) {
    case kRequestSample:
        std::memcpy(&sample_, values, std::min(count, sizeof sample_));
        break;
    case kRequestPosition:
        if (count >= 16)
            binding_.SimConnect_WeatherRequestObservationAtNearestStation(
                handle_, kRequestPosition, static_cast<float>(ScLoadF64(values)), static_cast<float>(ScLoadF64(values + 8)));
        break;
    case kRequestIdents:
        if (count >= 16) {
            std::memcpy(nextWaypoint_, values, 8);
            std::memcpy(destination_, values + 8, 8);
        }
        break;
    default:
        break;
    }
}

int32_t TSimConnectThread::LastWeatherValue()
{
    std::lock_guard l(Lock);
    return lastWeather_;
}

std::string TSimConnectThread::NextWaypointIdent()
{
    std::lock_guard l(Lock);
    return ScLoadText(reinterpret_cast<const uint8_t*>(nextWaypoint_), sizeof nextWaypoint_);
}

std::string TSimConnectThread::DestinationIdent()
{
    std::lock_guard l(Lock);
    return ScLoadText(reinterpret_cast<const uint8_t*>(destination_), sizeof destination_);
}
