// The SimConnect link thread: open, data definitions, subscriptions and the
// dispatch step that takes every message arrived since the last turn.
#include "simlink/scthread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <thread>
#include <unistd.h>

#include "core/kvxmath.h"
#include "plan/kvxmsgs.h"
#include "platform/numbers.h"
#include "simlink/ipcthread.h"
#include "simlink/linkunits.h"
#include "simlink/simconnectwire.h"

namespace {

// Ids the thread uses with SimConnect.
enum : DWORD {
    // Request ids come back in the answers and choose the branch in Dispatch and HandleObjectData;
    // kRequestPosition tags both the position data and the weather observation that this data
    // triggers.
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

// One data-definition row as passed to SimConnect_AddToDataDefinition; Type also sets how many
// bytes ReadScSampleValues takes for the row: 4 for kScDataInt32 and 8 for any other type.
struct TDatum {
    const char* Name;
    const char* Units;
    DWORD Type;
};

// Row order is the byte order of each sample reply and the index order of TScSampleValues, so the
// kRow indices below must follow any row that is added, removed or moved. With 54 eight-byte rows
// and 10 four-byte rows, a full reply carries 472 bytes of values.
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
// Holds the table at the 64 rows that ReadScSampleValues fills by index.
static_assert(std::size(kSampleDefinition) == 64);

// Rows of the sample definition the records use (0-based).
enum : size_t {
    // Each index is the row's place in kSampleDefinition. For example, kRowFuelFlow1 = 47 is ENG
    // FUEL FLOW PPH:1, and ConvertScSample reads rows 47 to 50 for the four engines.
    kRowAbsoluteTime = 0, kRowLatitude = 1, kRowLongitude = 2, kRowAltitude = 3, kRowVerticalSpeed = 4,
    kRowTas = 5, kRowIas = 6, kRowTrueHeading = 8, kRowMagneticHeading = 9, kRowGroundAltitude = 11,
    kRowGroundVelocity = 12, kRowWindVelocity = 13, kRowWindDirection = 14, kRowPitch = 15, kRowBank = 16,
    kRowIncidenceAlpha = 17, kRowIncidenceBeta = 18, kRowKohlsmanMb = 19, kRowKohlsmanHg = 20,
    kRowTemperature = 22, kRowSeaLevelPressure = 23, kRowAmbientPressure = 24, kRowMach = 25,
    kRowTotalWeight = 26, kRowFuelWeight = 28, kRowCabinAltitude = 32, kRowWpEte = 34, kRowEte = 36,
    kRowEta = 37, kRowWpDistance = 38, kRowNav1 = 40, kRowNav2 = 41, kRowDme1 = 44, kRowDme2 = 45,
    kRowFuelFlow1 = 47, kRowTargetDistance = 51, kRowCourseToSteer = 52, kRowLocalYear = 53,
    kRowLocalMonth = 57, kRowLocalDay = 58, kRowLocalTime = 59, kRowZuluTime = 60,
};

// Turns the ambient pressure row, requested in inHg, into the unit the sample's AmbientPressure
// holds.
constexpr double kPsfPerInHg = 70.726240;

// A non-finite angle becomes 0 instead of reaching NormalizeAngle.
double Angle360(double Degrees)
{
    return std::isfinite(Degrees) ? static_cast<double>(NormalizeAngle(Degrees)) : 0.0;
}

// Non-finite input gives 0; any other value goes through Round and is clamped to the int32 range
// before narrowing, so a huge double cannot overflow the cast.
int32_t ToInt32(long double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(Round(v), INT32_MIN, INT32_MAX));
}

const TDatum kPositionDefinition[] = {
    {"Plane Latitude", "degrees", kScDataFloat64},
    {"Plane Longitude", "degrees", kScDataFloat64},
    {"GPS WP NEXT ID", "String", kScDataString8},
    {"GPS APPROACH AIRPORT ID", "String", kScDataString8},
};

} // namespace

// Walks the reply row by row, with each row's width taken from kSampleDefinition, and fails as
// soon as a row would run past Size; bytes after the last row are ignored. The at > Size test
// comes first so that Size - at cannot wrap.
bool ReadScSampleValues(const uint8_t* Data, size_t Size, TScSampleValues& Values)
{
    size_t at = 0;
    for (size_t i = 0; i < std::size(kSampleDefinition); ++i) {
        const bool integer = kSampleDefinition[i].Type == kScDataInt32;
        const size_t width = integer ? 4 : 8;
        if (at > Size || Size - at < width)
            return false;
        // Int32 rows are loaded unsigned and reinterpreted as signed, so negative integers keep
        // their sign; storing every row as a double lets all rows share one array.
        Values[i] = integer ? static_cast<double>(static_cast<int32_t>(ScLoadU32(Data + at))) : ScLoadF64(Data + at);
        at += width;
    }
    return true;
}

// S is rebuilt from scratch each time, so any field not set here stays at its zero default. P is
// rebuilt only after S is filled, because CompleteSampleAndPosition derives it from the finished
// sample.
void ConvertScSample(const TScSampleValues& V, double AccumulatedDistance, TSimSampleRecord& S,
                     TSimPositionRecord& P)
{
    S = TSimSampleRecord{};
    S.SimTime = V[kRowAbsoluteTime];
    S.Latitude = V[kRowLatitude];
    S.Longitude = V[kRowLongitude];
    S.Altitude = V[kRowAltitude];
    // Feet per second times 60 gives feet per minute: 10 ft/s becomes 600.
    S.VerticalSpeed = V[kRowVerticalSpeed] * 60.0;
    S.TrueAirspeed = V[kRowTas];
    S.IndicatedAirspeed = V[kRowIas];
    S.TrueHeading = Angle360(V[kRowTrueHeading] * kDegreesPerRadian);
    S.MagneticHeading = Angle360(V[kRowMagneticHeading] * kDegreesPerRadian);
    // East positive, as magnetic = true - variation.
    S.MagneticVariation = std::remainder(S.TrueHeading - S.MagneticHeading, 360.0);
    S.GroundElevation = V[kRowGroundAltitude] * kFeetPerMetre;
    S.GroundSpeed = V[kRowGroundVelocity];
    S.WindSpeed = V[kRowWindVelocity];
    // The simulator gives the wind's direction true; the sample holds it magnetic.
    S.WindDirection = Angle360(V[kRowWindDirection] - S.MagneticVariation);
    S.Pitch = V[kRowPitch] * kDegreesPerRadian;
    S.Bank = V[kRowBank] * kDegreesPerRadian;
    S.Incidence = V[kRowIncidenceAlpha] * kDegreesPerRadian;
    S.SideSlip = V[kRowIncidenceBeta] * kDegreesPerRadian;
    S.AngleOfAttack = S.Incidence;
    S.AltimeterHpa = V[kRowKohlsmanMb];
    S.AltimeterInHg = V[kRowKohlsmanHg];
    // Example: 518.67 Rankine gives (518.67 - 491.67) * 5 / 9 = 15 degrees C.
    S.OutsideAirTemperature = (V[kRowTemperature] - 491.67) * 5.0 / 9.0;  // from degrees Rankine
    S.SeaLevelPressure = V[kRowSeaLevelPressure];
    S.AmbientPressure = V[kRowAmbientPressure] * kPsfPerInHg;
    S.Mach = V[kRowMach];
    S.GrossWeight = V[kRowTotalWeight];
    S.FuelWeight = V[kRowFuelWeight];
    S.CabinAltitude = V[kRowCabinAltitude];
    S.TimeToNextWaypoint = V[kRowWpEte];
    S.TimeToDestination = V[kRowEte];
    S.ArrivalTime = V[kRowEta];
    // Metres to nautical miles: 1852 m gives about 1.0.
    S.DistanceToNextWaypoint = V[kRowWpDistance] * kNmPerMetre;
    S.Nav1Frequency = V[kRowNav1];
    S.Nav2Frequency = V[kRowNav2];
    S.Dme1Distance = V[kRowDme1];
    S.Dme2Distance = V[kRowDme2];
    for (int i = 0; i < 4; ++i)
        S.FuelFlow[i] = V[kRowFuelFlow1 + i];
    S.DistanceToDestination = V[kRowTargetDistance] * kNmPerMetre;
    S.CourseToSteer = Angle360(V[kRowCourseToSteer] * kDegreesPerRadian);
    S.AccumulatedDistance = AccumulatedDistance;
    S.Year = ToInt32(V[kRowLocalYear]);
    S.Month = ToInt32(V[kRowLocalMonth]);
    S.Day = ToInt32(V[kRowLocalDay]);
    // Both times are seconds of the day, clamped to 0..86399 so that the hour fields set below
    // stay under 24.
    S.LocalTime = std::clamp(ToInt32(V[kRowLocalTime]), 0, 86399);
    S.ZuluTime = std::clamp(ToInt32(V[kRowZuluTime]), 0, 86399);
    // UTC minus local, within a day's zones (-14 to +12 hours).
    int32_t zone = S.ZuluTime - S.LocalTime;
    // A difference outside the zone range means the two clocks sit on different days. Zulu 3600
    // and local 82800 give -79200, which becomes 7200; Zulu 82800 and local 3600 give 79200, which
    // becomes -7200.
    if (zone > 12 * 3600)
        zone -= 86400;
    else if (zone < -14 * 3600)
        zone += 86400;
    S.TimeZoneOffset = zone;
    P = TSimPositionRecord{};
    // Fills the fields both links share; only the clock fields below are set here, split into
    // hours, minutes and seconds from the clamped times.
    CompleteSampleAndPosition(S, P);
    P.LocalHour = static_cast<uint8_t>(S.LocalTime / 3600);
    P.LocalMinute = static_cast<uint8_t>(S.LocalTime / 60 % 60);
    P.Second = static_cast<uint8_t>(S.LocalTime % 60);
    P.ZuluHour = static_cast<uint8_t>(S.ZuluTime / 3600);
    P.ZuluMinute = static_cast<uint8_t>(S.ZuluTime / 60 % 60);
    // The position holds the zone in minutes: 7200 seconds becomes 120.
    P.TimeZoneOffset = static_cast<int16_t>(zone / 60);
}

// ---- TSimConnectThread ------------------------------------------------------

TSimConnectThread::TSimConnectThread(bool CreateSuspended) : TFsThread(true)
{
    // The base is always created suspended, so the binding exists before the worker can run; the
    // thread is resumed only afterwards, and only when the caller did not ask for a suspended one.
    BindSimConnect(binding_);
    if (!CreateSuspended)
        Resume();
}

// Stops the worker first so that no dispatch uses the handle while Close ends the connection; the
// binding is released last.
TSimConnectThread::~TSimConnectThread()
{
    StopWorker();
    Close();
    UnbindSimConnect(binding_);
}

// Stored under Lock because PostSample and DispatchWaiting read these handles on the worker.
void TSimConnectThread::SetWindows(HWND MainWindow, HWND Panel)
{
    std::lock_guard l(Lock);
    main_ = MainWindow;
    panel_ = Panel;
}

std::string TSimConnectThread::ClientName()
{
    // Makes the client name differ per process by adding the process id.
    return Format("KvxIpc_%x", {static_cast<int64_t>(::getpid())});
}

bool TSimConnectThread::Open()
{
    // When IsLoaded is false, the handle is cleared and no open is tried.
    if (!IsLoaded()) {
        handle_ = nullptr;
        return false;
    }
    {
        std::lock_guard l(Lock);
        // Clears the previous sample under Lock, since the worker and the readers share it.
        sample_ = TSimSampleRecord{};
    }
    const std::string name = ClientName();
    bool opened = false;
    SC_HANDLE handle = nullptr;
    // Open runs on a thread of the caller's; Terminate, from any other
    // thread, ends a try under way at once, and the tries left.
    const TSimConnectOpenWatch watch([this] { return Terminated(); });
    // Up to five tries, each followed by a 25 ms pause unless the thread is terminated; a
    // terminate ends both the pause and the tries left.
    for (int attempt = 0; attempt < 5 && !opened && !Terminated(); ++attempt) {
        opened = binding_.SimConnect_Open(&handle, name.c_str(), nullptr, 1, nullptr, 0) == SC_S_OK;
        if (!Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // The handle is published only on success, so Interrupt, LinkError and dispatch see null after
    // a failed open.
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
    // The 1sec and 4sec events drive the ident and position requests that Dispatch issues.
    binding_.SimConnect_SubscribeToSystemEvent(handle_, kEvent1Sec, "1sec");
    binding_.SimConnect_SubscribeToSystemEvent(handle_, kEvent4Sec, "4sec");
    // The in-flight data, every second, for the panel and the own aircraft.
    binding_.SimConnect_RequestDataOnSimObject(handle_, kRequestSample, kDefinitionSample, kUserAircraft,
                                               kScPeriodSecond, 0, 0, 0, 0);
    return true;
}

void TSimConnectThread::Close()
{
    // The exchange takes the handle and leaves null in one step, so the handle is closed at most
    // once even if Close runs again.
    SC_HANDLE h = handle_.exchange(nullptr);
    if (h && IsLoaded())
        binding_.SimConnect_Close(h);
    UnbindSimConnect(binding_);
}

void TSimConnectThread::DoStart()
{
    std::lock_guard l(Lock);
    // Each worker turn runs DispatchWaiting. The timers restart at 0, so the first sample posts a
    // tick, starts the distance step and may center the map at once; the accumulated distance
    // restarts with every start.
    SetWork([this](TFsThread*) { DispatchWaiting(); });
    lastTick_ = last5_ = last2_ = 0;
    accumulated_ = prevLat_ = prevLon_ = 0;
}

void TSimConnectThread::Interrupt()
{
    // Ends an open that is still trying, and any exchange on the current handle, which is read
    // once into h.
    SimConnectAbortOpen();
    if (SC_HANDLE h = handle_)
        SimConnectAbort(h);
    // The turn's sleep ends too: the link is gone at its next loop test.
    WakeEvent.Set();
}

std::string TSimConnectThread::LinkError()
{
    // Reads the atomic handle once, so a Close between the test and the use cannot pass null on.
    SC_HANDLE h = handle_;
    return h ? SimConnectLastError(h) : std::string();
}

void TSimConnectThread::DispatchWaiting()
{
    // What arrived since the last turn is read once and handled whole: the
    // client holds a bounded amount, and a server that sends more than that
    // within a turn ends the connection.
    if (!IsLoaded() || !SimConnectIsOpen(handle_)) {
        // Once, and not when the link is being stopped: the window is told
        // why the connection it opened is gone.
        if (!lostReported_ && !Terminated() && !LinkError().empty()) {
            // The flag is set before posting, so later turns with the connection still down do not
            // post again.
            lostReported_ = true;
            ::PostMessage(MainWindow(), WM_KVX_SIM_LINK_LOST, 0, 0);
        }
        return;
    }
    // SimConnectReceive gives the number of messages that arrived; each is taken by one Dispatch
    // call, and the loop stops early once the thread is terminated.
    for (size_t waiting = SimConnectReceive(handle_); waiting > 0 && !Terminated(); --waiting)
        Dispatch();
}

void TSimConnectThread::HandleMessage(const TThreadMsg& Msg)
{
    // The other switches write to the simulator, which this link does not.
    if (Msg.Msg == WM_KVX_SET_CENTER_ON_MAP) {
        // Only the center-on-map switch is kept; PostSample reads it to decide whether to post
        // WM_KVX_CENTER_AIRCRAFT.
        std::lock_guard l(Lock);
        centerOnMap_ = Msg.WParam != 0;
    }
}

bool TSimConnectThread::CenterOnMap()
{
    // Taken under Lock because HandleMessage writes the switch.
    std::lock_guard l(Lock);
    return centerOnMap_;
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
    // The message kind sits at byte 8 of the header, which the size check above has shown is
    // present.
    const uint32_t kind = ScLoadU32(data + 8);
    // Object data is handled under Lock, but PostSample runs after the lock is released because it
    // takes Lock itself.
    if (kind == kScRecvSimObjectData) {
        bool sample;
        {
            std::lock_guard l(Lock);
            sample = HandleObjectData(data, size);
        }
        if (sample)
            PostSample();
        return;
    }
    std::lock_guard l(Lock);
    switch (kind) {
    case kScRecvEvent: {
        if (size < sizeof(TScRecvEventMsg))
            return;
        // The event id is read only after the size check above has shown that the whole event
        // message is present.
        const uint32_t event = ScLoadU32(data + offsetof(TScRecvEventMsg, EventId));
        // Each 1sec event issues the idents request again and each 4sec event the position
        // request; their answers arrive later as object data.
        if (event == kEvent1Sec)
            binding_.SimConnect_RequestDataOnSimObject(handle_, kRequestIdents, kDefinitionIdents, kUserAircraft,
                                                       kScPeriodSecond, 0, 0, 2, 0);
        else if (event == kEvent4Sec)
            binding_.SimConnect_RequestDataOnSimObject(handle_, kRequestPosition, kDefinitionPosition, kUserAircraft,
                                                       kScPeriodSecond, 0, 0, 50, 0);
        return;  // event 6 and all others: nothing
    }
    // Only observations tagged kRequestPosition are taken, and HandleObjectData requests those;
    // their text follows the fixed header.
    case kScRecvWeatherObservation: {
        if (size < sizeof(TScRecvWeatherObservationMsg) ||
            ScLoadU32(data + offsetof(TScRecvWeatherObservationMsg, RequestId)) != kRequestPosition)
            return;
        const std::string text = ScLoadText(data + sizeof(TScRecvWeatherObservationMsg),
                                            size - sizeof(TScRecvWeatherObservationMsg));
        // The two characters after the first slash become lastWeather_, or 0 when they are not a
        // number; text without a slash leaves the previous value.
        const size_t slash = text.find('/');
        if (slash != std::string::npos)
            lastWeather_ = StrToIntDef(text.substr(slash + 1, 2), 0);
        return;
    }
    default:
        return;  // exceptions and everything else are dropped
    }
}

bool TSimConnectThread::HandleObjectData(const uint8_t* Data, DWORD Size)
{
    // The caller holds Lock. Returns true only for a complete sample, which tells Dispatch to post
    // it; position and ident answers update state and return false.
    if (Size < sizeof(TScRecvSimObjectDataMsg))
        return false;
    const uint32_t request = ScLoadU32(Data + offsetof(TScRecvSimObjectDataMsg, RequestId));
    const uint8_t* values = Data + sizeof(TScRecvSimObjectDataMsg);
    const size_t count = Size - sizeof(TScRecvSimObjectDataMsg);
    switch (request) {
    case kRequestSample: {
        TScSampleValues v{};
        if (!ReadScSampleValues(values, count, v))
            return false;  // short data is no sample
        // The accumulated distance is passed in so the new sample carries it. The idents from the
        // last idents answer are copied after conversion because ConvertScSample clears the
        // sample.
        ConvertScSample(v, static_cast<double>(accumulated_), sample_, position_);
        std::memcpy(sample_.NextWaypointIdent, nextWaypoint_, sizeof sample_.NextWaypointIdent);
        std::memcpy(sample_.DestinationIdent, destination_, sizeof sample_.DestinationIdent);
        return true;
    }
    case kRequestPosition:
        // The first 16 bytes are the latitude and longitude doubles of kPositionDefinition; the
        // weather request at that point is answered later in Dispatch.
        if (count >= 16)
            binding_.SimConnect_WeatherRequestObservationAtNearestStation(
                handle_, kRequestPosition, static_cast<float>(ScLoadF64(values)), static_cast<float>(ScLoadF64(values + 8)));
        break;
    case kRequestIdents:
        // Two 8-byte strings follow each other; shorter data leaves the previous idents in place.
        if (count >= 16) {
            std::memcpy(nextWaypoint_, values, 8);
            std::memcpy(destination_, values + 8, 8);
        }
        break;
    default:
        break;
    }
    return false;
}

void TSimConnectThread::PostSample()
{
    // Copies the shared state under Lock and posts outside it, so no PostMessage call is made
    // while Lock is held.
    TSimSampleRecord sample;
    HWND panel, main;
    bool center;
    {
        std::lock_guard l(Lock);
        sample = sample_;
        panel = panel_;
        main = main_;
        center = centerOnMap_;
    }
    // As the FSUIPC link posts: the sample to the panel, the position to
    // the main window, then the panel's repaint.
    PostSimSample(panel, WM_KVX_SIM_DATA, sample);
    PostSimPosition(main, WM_KVX_SIM_DATA, position_);
    ::PostMessage(panel, WM_KVX_SIM_REPAINT, 0, 0);

    // Posts longitude as wParam and latitude as lParam, each cut to a whole number: 8.7 becomes 8
    // and -3.9 becomes -3.
    const auto where = [&](UINT Msg) {
        ::PostMessage(main, Msg, static_cast<WPARAM>(static_cast<intptr_t>(position_.Longitude)),
                      static_cast<LPARAM>(position_.Latitude));
    };
    // The steps below run on the simulator's clock, so their spacing follows simulated seconds.
    const double now = sample.SimTime;
    // A tick goes to the main window once more than 10 simulated seconds have passed since the
    // last one.
    if (now - lastTick_ > 10) {
        lastTick_ = now;
        where(WM_KVX_SIM_TICK);
    }
    if (now - last2_ > 2) {
        last2_ = now;
        // Distance accumulates between positions more than 2 s apart. The first step only records
        // a start point, and a previous position of exactly 0,0 counts as none.
        if (prevLat_ != 0 || prevLon_ != 0)
            accumulated_ += GreatCircleDistance(prevLat_, prevLon_, sample.Latitude, sample.Longitude);
        prevLat_ = sample.Latitude;
        prevLon_ = sample.Longitude;
    }
    // More than 5 s after the last step the map is centered, but only while the switch is on; the
    // timer advances either way.
    if (now - last5_ > 5) {
        last5_ = now;
        if (center)
            where(WM_KVX_CENTER_AIRCRAFT);
    }
}

int32_t TSimConnectThread::LastWeatherValue()
{
    // Dispatch writes this value under Lock on the worker, so readers on other threads take Lock
    // too.
    std::lock_guard l(Lock);
    return lastWeather_;
}

std::string TSimConnectThread::NextWaypointIdent()
{
    std::lock_guard l(Lock);
    // Returns the text ScLoadText reads from the whole buffer, copied under Lock as Dispatch fills
    // it.
    return ScLoadText(reinterpret_cast<const uint8_t*>(nextWaypoint_), sizeof nextWaypoint_);
}

std::string TSimConnectThread::DestinationIdent()
{
    std::lock_guard l(Lock);
    return ScLoadText(reinterpret_cast<const uint8_t*>(destination_), sizeof destination_);
}
