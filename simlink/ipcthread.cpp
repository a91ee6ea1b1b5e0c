// The FSUIPC link thread: the read batch, its conversions, and the writes
// of auto-fly, the flight-path-angle hold, the radios and the altimeter.
//
// The exchanges with the simulator run outside the lock: the lock guards
// the flags and words the windows set, and a direct call from the panel
// must never wait for the network.
#include "simlink/ipcthread.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "core/kvxmath.h"
#include "plan/kvxmsgs.h"
#include "platform/numbers.h"
#include "simlink/linksettings.h"
#include "simlink/linkunits.h"

namespace {

// Converts the ground speed, which the batch reads in metres per second.
constexpr double kKnotsPerMetrePerSecond = 1.9438444925;
// Feet per minute per knot of speed along the path.
constexpr double kFpmPerKnot = 101.26859143;

// One row of the read batch: where the value lies in the simulator, how it
// travels, and where it lands in the raw values.
struct TReadRow {
    uint32_t Offset;
    int Size;
    TFsuipcType Type;
    // The byte offset inside TIpcRawValues where the value is written; ReadSample adds it to the
    // address of raw_, so the field there must be at least Size bytes wide.
    size_t Member;
};

// Gives the byte offset of a field of TIpcRawValues, array elements such as FuelFlow[0] included.
#define RAW(field) offsetof(TIpcRawValues, field)
// The rows are queued in this order and sent in one Process, so the client declares their read
// group on the first poll and reuses it afterwards, since the list never changes.
const TReadRow kReadBatch[] = {
    {0x04A8, 8, TFsuipcType::Float, RAW(SimTime)},
    {0x6010, 8, TFsuipcType::Float, RAW(Latitude)},
    {0x6018, 8, TFsuipcType::Float, RAW(Longitude)},
    {0x6020, 8, TFsuipcType::Float, RAW(AltitudeM)},
    {0x02B8, 4, TFsuipcType::Int, RAW(Tas128)},
    {0x02BC, 4, TFsuipcType::Int, RAW(Ias128)},
    {0x6028, 8, TFsuipcType::Float, RAW(MagVarRad)},
    {0x0580, 4, TFsuipcType::Int, RAW(Heading)},
    {0x0020, 4, TFsuipcType::Int, RAW(GroundAlt256)},
    {0x6030, 8, TFsuipcType::Float, RAW(GroundSpeedMs)},
    {0x0E90, 2, TFsuipcType::UInt, RAW(WindSpeed)},
    {0x0E92, 2, TFsuipcType::UInt, RAW(WindDirection)},
    {0x0578, 4, TFsuipcType::Int, RAW(Pitch)},
    {0x057C, 4, TFsuipcType::Int, RAW(Bank)},
    {0x2ED0, 8, TFsuipcType::Float, RAW(IncidenceRad)},
    {0x2ED8, 8, TFsuipcType::Float, RAW(SideSlipRad)},
    {0x0330, 2, TFsuipcType::UInt, RAW(Altimeter16)},
    {0x030C, 4, TFsuipcType::Int, RAW(Vs256)},
    {0x0E8C, 2, TFsuipcType::Int, RAW(Oat256)},
    {0x34A0, 8, TFsuipcType::Float, RAW(SeaLevelPressure)},
    {0x28C8, 8, TFsuipcType::Float, RAW(AmbientPressure)},
    {0x11C6, 2, TFsuipcType::UInt, RAW(Mach20480)},
    {0x3BFC, 4, TFsuipcType::Int, RAW(GrossWeight256)},
    {0x126C, 4, TFsuipcType::Int, RAW(FuelWeight)},
    {0x0318, 4, TFsuipcType::Int, RAW(CabinAltitude)},
    {0x60E4, 4, TFsuipcType::Int, RAW(TimeToNextWaypoint)},
    {0x6198, 4, TFsuipcType::Int, RAW(TimeToDestination)},
    {0x619C, 4, TFsuipcType::Int, RAW(ArrivalTime)},
    {0x60EC, 8, TFsuipcType::Float, RAW(DistNextWaypointM)},
    {0x6058, 8, TFsuipcType::Float, RAW(CrossTrackError)},
    {0x0350, 2, TFsuipcType::UInt, RAW(Nav1Bcd)},
    {0x0352, 2, TFsuipcType::UInt, RAW(Nav2Bcd)},
    {0x0300, 2, TFsuipcType::UInt, RAW(Dme1x10)},
    {0x0306, 2, TFsuipcType::UInt, RAW(Dme2x10)},
    {0x0240, 2, TFsuipcType::UInt, RAW(Year)},
    {0x0238, 1, TFsuipcType::UInt, RAW(LocalHour)},
    {0x0239, 1, TFsuipcType::UInt, RAW(LocalMinute)},
    {0x023A, 1, TFsuipcType::UInt, RAW(Second)},
    {0x023E, 2, TFsuipcType::UInt, RAW(DayOfYear)},
    {0x0E8E, 2, TFsuipcType::Int, RAW(Dew256)},
    {0x023B, 1, TFsuipcType::UInt, RAW(ZuluHour)},
    {0x023C, 1, TFsuipcType::UInt, RAW(ZuluMinute)},
    {0x11BE, 2, TFsuipcType::UInt, RAW(Aoa)},
    {0x0246, 2, TFsuipcType::Int, RAW(TimeZoneMinutes)},
    {0x60A4, 6, TFsuipcType::String, RAW(NextWaypoint)},
    {0x0918, 8, TFsuipcType::Float, RAW(FuelFlow[0])},
    {0x09B0, 8, TFsuipcType::Float, RAW(FuelFlow[1])},
    {0x0A48, 8, TFsuipcType::Float, RAW(FuelFlow[2])},
    {0x0AE0, 8, TFsuipcType::Float, RAW(FuelFlow[3])},
    {0x610C, 8, TFsuipcType::Float, RAW(CourseToSteerRad)},
    {0x07C8, 4, TFsuipcType::Int, RAW(ApHeadingHold)},
    {0x07D4, 4, TFsuipcType::UInt, RAW(ApAltitude)},
    {0x6137, 5, TFsuipcType::String, RAW(Destination)},
};
#undef RAW
// Compilation fails when the table does not hold exactly 53 rows.
static_assert(std::size(kReadBatch) == 53);

// A 32-bit binary angle (2^32 = a full turn) in degrees.
double BinaryAngle32(int32_t v)
{
    // Divides by 2^32 in two steps: 2^30 gives 90 degrees, and a negative int32 such as -2^30
    // gives -90.
    return v * 360.0 / 65536.0 / 65536.0;
}

// BCD digits of a 1dd.dd MHz frequency: 0x1345 is 113.45.
double BcdFrequency(uint16_t w)
{
    // Four nibbles, with the leading 1 of 1dd.dd added as 1,000,000: for 0x1345, (1,000,000 +
    // 100,000 + 30,000 + 4,000 + 500) / 10,000 = 113.45.
    const int d3 = (w >> 12) & 0xF, d2 = (w >> 8) & 0xF, d1 = (w >> 4) & 0xF, d0 = w & 0xF;
    return (1000000.0 + d3 * 100000.0 + d2 * 10000.0 + d1 * 1000.0 + d0 * 100.0) / 10000.0;
}

// Values from the network may be anything: what is not a number counts as 0.
int32_t RoundToInt32(long double v)
{
    // A finite value is rounded and clamped to the int32 range, so 3e9 becomes INT32_MAX.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(Round(v), INT32_MIN, INT32_MAX));
}

} // namespace

// The magnitude is split into whole degrees, minutes and seconds, counted at 5,400,000, 90,000 and
// 1,500 units each, with the leftover fraction of a second rounded: 1.5 degrees is 1 degree and 30
// minutes, so 5,400,000 + 2,700,000 = 8,100,000 units.
int32_t DegreesToGlobeUnits(double Degrees)
{
    long double a = std::fabs(static_cast<long double>(Degrees));
    if (!std::isfinite(a))
        return 0;
    // 397 degrees gives 2,143,800,000 units, still below 2^31 = 2,147,483,648.
    a = std::min(a, 397.0L);  // beyond it the units leave the 32-bit range
    const long double deg = std::trunc(a);
    const long double minutesFull = (a - deg) * 60.0L;
    const long double minutes = std::trunc(minutesFull);
    const long double secondsFull = (minutesFull - minutes) * 60.0L;
    const long double seconds = std::trunc(secondsFull);
    const int64_t units = static_cast<int64_t>(deg) * 5400000 + static_cast<int64_t>(minutes) * 90000 +
                          static_cast<int64_t>(seconds) * 1500 + Round((secondsFull - seconds) * 1500.0L);
    // The sign goes back on after the split, so -1.5 gives -8,100,000.
    const int64_t v = Degrees < 0 ? -units : units;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void CompleteSampleAndPosition(TSimSampleRecord& S, TSimPositionRecord& P)
{
    // The drift for holding the present magnetic heading as the course,
    // against the wind, which is magnetic too.
    long double drift = 0, groundSpeed = 0;
    // When SolveWindTriangle returns false the correction angle is 0; the ground speed it computes
    // is not used.
    S.WindCorrectionAngle = SolveWindTriangle(drift, groundSpeed, S.TrueAirspeed, S.MagneticHeading,
                                              S.WindDirection, S.WindSpeed)
                                ? static_cast<double>(drift)
                                : 0.0;

    // The position record holds whole numbers: headings and variation in millionths of a degree,
    // altitude, airspeed and wind direction in tenths, so a heading of 123.456789 becomes
    // 123456789.
    P.Longitude = DegreesToGlobeUnits(S.Longitude);
    P.Latitude = DegreesToGlobeUnits(S.Latitude);
    P.MagneticHeading = RoundToInt32(S.MagneticHeading * 1000000.0L);
    P.TrueHeading = RoundToInt32(S.TrueHeading * 1000000.0L);
    P.MagneticVariation = RoundToInt32(S.MagneticVariation * 1000000.0L);
    P.Altitude = RoundToInt32(S.Altitude * 10.0L);
    P.TrueAirspeed = RoundToInt32(S.TrueAirspeed * 10.0L);
    P.WindDirection = RoundToInt32(S.WindDirection * 10.0L);
    P.WindSpeed = RoundToInt32(S.WindSpeed);
}

void ConvertIpcSample(const TIpcRawValues& Raw, double AccumulatedDistance, TSimSampleRecord& S,
                      TSimPositionRecord& P)
{
    // The sample is reset first, so every field not set below is zero.
    S = TSimSampleRecord{};
    S.SimTime = Raw.SimTime;
    S.Latitude = Raw.Latitude;
    S.Longitude = Raw.Longitude;
    S.Altitude = Raw.AltitudeM * kFeetPerMetre;
    // The raw speeds are scaled by 128, so a raw value of 19200 gives 150.
    S.TrueAirspeed = Raw.Tas128 / 128.0;
    S.IndicatedAirspeed = Raw.Ias128 / 128.0;
    S.MagneticVariation = Raw.MagVarRad * kDegreesPerRadian;
    S.TrueHeading = BinaryAngle32(Raw.Heading);
    S.GroundElevation = Raw.GroundAlt256 / 256.0 * kFeetPerMetre;
    S.GroundSpeed = Raw.GroundSpeedMs * kKnotsPerMetrePerSecond;
    S.WindSpeed = Raw.WindSpeed;
    // The wind direction arrives as a 16-bit angle (65536 a full turn) and is made magnetic: a raw
    // value of 16384 is 90 degrees, which with a variation of 5 becomes 85.
    S.WindDirection =
        static_cast<double>(NormalizeAngle(Raw.WindDirection * 360.0 / 65536.0 - S.MagneticVariation));
    S.Pitch = BinaryAngle32(Raw.Pitch);
    S.Bank = BinaryAngle32(Raw.Bank);
    S.Incidence = Raw.IncidenceRad * kDegreesPerRadian;
    S.SideSlip = Raw.SideSlipRad * kDegreesPerRadian;
    S.AltimeterHpa = Raw.Altimeter16 / 16.0;
    // Derived from hPa by the ratio 29.92 / 1013.25, so a raw 16212 (1013.25 hPa) gives 29.92.
    S.AltimeterInHg = S.AltimeterHpa * 29.92 / 1013.25;
    // The raw value is scaled by 256 per second; multiplying by 60 makes it per minute before the
    // conversion to feet.
    S.VerticalSpeed = (Raw.Vs256 * 60.0) * kFeetPerMetre / 256.0;
    S.OutsideAirTemperature = Raw.Oat256 / 256.0;
    S.SeaLevelPressure = Raw.SeaLevelPressure;
    S.AmbientPressure = Raw.AmbientPressure;
    S.Mach = Raw.Mach20480 / 20480.0;
    S.FuelWeight = Raw.FuelWeight;
    // The fuel weight is added to the raw weight after its 256 scale is removed.
    S.GrossWeight = Raw.GrossWeight256 / 256.0 + S.FuelWeight;
    S.CabinAltitude = Raw.CabinAltitude;
    S.TimeToNextWaypoint = Raw.TimeToNextWaypoint;
    S.TimeToDestination = Raw.TimeToDestination;
    S.ArrivalTime = Raw.ArrivalTime;
    S.DistanceToNextWaypoint = Raw.DistNextWaypointM * kNmPerMetre;
    S.CrossTrackError = Raw.CrossTrackError;
    S.Nav1Frequency = BcdFrequency(Raw.Nav1Bcd);
    S.Nav2Frequency = BcdFrequency(Raw.Nav2Bcd);
    S.Dme1Distance = Raw.Dme1x10 / 10.0;
    S.Dme2Distance = Raw.Dme2x10 / 10.0;
    for (int i = 0; i < 4; ++i)
        S.FuelFlow[i] = Raw.FuelFlow[i];
    S.CourseToSteer = Raw.CourseToSteerRad * kDegreesPerRadian;
    S.Year = Raw.Year;
    uint16_t month = 0;
    S.Day = DayOfYearToDate(Raw.DayOfYear, Raw.Year, month);
    S.Month = month;
    // Seconds since midnight, with local and zulu time sharing the raw Second: 13:05:07 gives
    // 47107.
    S.LocalTime = Raw.LocalHour * 3600 + Raw.LocalMinute * 60 + Raw.Second;
    S.ZuluTime = Raw.ZuluHour * 3600 + Raw.ZuluMinute * 60 + Raw.Second;
    // The sample carries the zone offset in seconds, while the position record below keeps the raw
    // minutes.
    S.TimeZoneOffset = Raw.TimeZoneMinutes * 60;
    S.DewPoint = Raw.Dew256 / 256.0;
    S.AngleOfAttack = Raw.Aoa * 360.0 / 65536.0;
    S.AutopilotAltitude = Raw.ApAltitude / 65536.0 * kFeetPerMetre;
    std::memcpy(S.NextWaypointIdent, Raw.NextWaypoint, sizeof S.NextWaypointIdent);
    std::memcpy(S.DestinationIdent, Raw.Destination, sizeof S.DestinationIdent);

    // Computed after the variation is known; CompleteSampleAndPosition needs it, so it must come
    // before that call.
    S.MagneticHeading = static_cast<double>(NormalizeAngle(S.TrueHeading - S.MagneticVariation));
    // Hours to the destination times the ground speed: 1800 / 3600 x 240 = 120.
    S.DistanceToDestination = S.TimeToDestination / 3600.0 * S.GroundSpeed;
    S.AccumulatedDistance = AccumulatedDistance;
    // Called last because it reads the headings, airspeed and wind set above.
    CompleteSampleAndPosition(S, P);
    P.LocalHour = Raw.LocalHour;
    P.LocalMinute = Raw.LocalMinute;
    P.Second = Raw.Second;
    P.ZuluHour = Raw.ZuluHour;
    P.ZuluMinute = Raw.ZuluMinute;
    P.TimeZoneOffset = Raw.TimeZoneMinutes;
}

// ---- TIpcThread -------------------------------------------------------------

TIpcThread::TIpcThread(bool CreateSuspended) : TFsThread(true)
{
    // The thread base is created suspended (true), so the server is set before any poll can run;
    // SetServer takes effect at the next Open.
    const TSimLinkSettings settings = LoadSimLinkSettings();
    fsuipc_.SetServer(settings.FsuipcHost, settings.FsuipcPort);
    if (!CreateSuspended)
        Resume();
}

TIpcThread::~TIpcThread()
{
    StopWorker();
}

void TIpcThread::SetWindows(HWND Panel, HWND MainWindow)
{
    std::lock_guard l(Lock);
    panel_ = Panel;
    main_ = MainWindow;
}

bool TIpcThread::Open()
{
    // A zero previous position marks "no previous fix", so the first sample after a new connection
    // adds no distance.
    accumulated_ = prevLat_ = prevLon_ = 0;
    const bool ok = fsuipc_.Open(0);
    openResult_ = fsuipc_.Result();
    // open_ is read by Poll under the same lock.
    std::lock_guard l(Lock);
    open_ = ok;
    return ok;
}

void TIpcThread::SetAutoAltimeter(bool On)
{
    std::lock_guard l(Lock);
    autoAltimeter_ = On;
}

TIpcThread::TState TIpcThread::State()
{
    std::lock_guard l(Lock);
    return {connected_, autoFly_, autoAltimeter_, centerOnMap_, fpaEnabled_, landingLights_, fpaAngle_};
}

void TIpcThread::DoStart()
{
    std::lock_guard l(Lock);
    // Radio requests left from before the start are dropped, and the zeroed timers let each timed
    // step run on the first poll whose simulator time exceeds its interval.
    nav1Pending_ = nav2Pending_ = adfPending_ = false;
    SetWork([this](TFsThread*) { Poll(); });
    lastTick_ = last5_ = last2_ = 0;
}

void TIpcThread::DoStop()
{
    // Close leaves LastError empty, so Poll does not report this as a lost link.
    fsuipc_.Close();
}

void TIpcThread::HandleMessage(const TThreadMsg& Msg)
{
    const bool on = Msg.WParam != 0;
    std::lock_guard l(Lock);
    switch (Msg.Msg) {
    case WM_KVX_SET_CENTER_ON_MAP: centerOnMap_ = on; break;
    case WM_KVX_SET_AUTOFLY: autoFly_ = on; break;
    case WM_KVX_TUNE_RADIO: {
        // The high 16 bits carry the frequency word and the low 16 the nav1 course or the ADF
        // extension (unused for nav2): 0x1345005A gives 0x1345 and 90; other radio numbers in
        // WParam are ignored.
        const auto word = static_cast<uint16_t>((static_cast<uint32_t>(Msg.LParam) >> 16) & 0xFFFF);
        const auto low = static_cast<uint16_t>(static_cast<uint32_t>(Msg.LParam) & 0xFFFF);
        switch (Msg.WParam) {
        case 1: nav1Word_ = word; nav1Course_ = low; nav1Pending_ = true; break;
        case 2: nav2Word_ = word; nav2Pending_ = true; break;
        case 3: adfWord_ = word; adfExtension_ = low; adfPending_ = true; break;
        default: break;
        }
        break;
    }
    case WM_KVX_SET_FPA_ENABLED: fpaEnabled_ = on; break;
    case WM_KVX_SET_FPA_ANGLE:
        // Degrees x 1,000,000 in the 32 bits a window message carries.
        fpaAngle_ = std::clamp(static_cast<int32_t>(Msg.LParam) / 1000000.0, -6.5, 6.5);
        break;
    case WM_KVX_SET_LANDING_LIGHTS: landingLights_ = on; break;
    default: break;
    }
}

void TIpcThread::QueueWrite16(uint32_t Offset, uint16_t Value)
{
    // Only the autopilot vertical speed is sent as signed, so that 65136 goes out as -400 rather
    // than as a large positive number.
    const TFsuipcType type = Offset == kOffsetApVerticalSpeed ? TFsuipcType::Int : TFsuipcType::UInt;
    if (type == TFsuipcType::Int) {
        const auto s = static_cast<int16_t>(Value);
        fsuipc_.Write(Offset, 2, &s, type);
    } else {
        fsuipc_.Write(Offset, 2, &Value, type);
    }
    queued_ = true;
}

void TIpcThread::Flush()
{
    // A failed write is neither reported nor retried: the next poll, step
    // or request writes again.
    fsuipc_.Process();
    // queued_ is cleared whether or not the exchange succeeded.
    queued_ = false;
}

bool TIpcThread::ReadSample()
{
    // Both records are zeroed so that any field the batch does not fill reads as zero.
    raw_ = TIpcRawValues{};
    sample_ = TSimSampleRecord{};
    auto* base = reinterpret_cast<uint8_t*>(&raw_);
    for (const auto& row : kReadBatch)
        if (!fsuipc_.Read(row.Offset, row.Size, base + row.Member, row.Type))
            return false;
    // The Dest pointers point into raw_, which only a successful Process fills.
    return fsuipc_.Process();
}

void TIpcThread::PostPosition(UINT Msg)
{
    // The window handle is copied under the lock, and the message is posted outside it.
    HWND main;
    {
        std::lock_guard l(Lock);
        main = main_;
    }
    ::PostMessage(main, Msg, static_cast<WPARAM>(static_cast<intptr_t>(position_.Longitude)),
                static_cast<LPARAM>(position_.Latitude));
}

void TIpcThread::Poll()
{
    // The connection stands for the simulator's window: without it the turn
    // is idle.
    if (!fsuipc_.IsOpen()) {
        // Once, and not when the link is being stopped: the window is told
        // why the connection it opened is gone.
        if (!lostReported_ && !Terminated() && !LinkError().empty()) {
            // Keeps the lost message from being posted again on every idle turn.
            lostReported_ = true;
            ::PostMessage(MainWindow(), WM_KVX_SIM_LINK_LOST, 0, 0);
        }
        return;
    }
    bool open;
    {
        std::lock_guard l(Lock);
        open = open_;
    }
    // A sample is read only when the last Open succeeded; connected_ then reflects this turn's
    // exchange.
    const bool connected = open && ReadSample();
    HWND panel, main;
    bool autoFly;
    {
        std::lock_guard l(Lock);
        connected_ = connected;
        panel = panel_;
        main = main_;
        autoFly = autoFly_;
    }
    // Without a sample the rest of the turn is skipped, and pending radio requests stay pending.
    if (!connected)
        return;
    ConvertIpcSample(raw_, static_cast<double>(accumulated_), sample_, position_);

    PostSimSample(panel, WM_KVX_SIM_DATA, sample_);
    PostSimPosition(main, WM_KVX_SIM_DATA, position_);
    if (raw_.ApHeadingHold != 0 && autoFly) {
        // The course to steer becomes a 16-bit angle (65536 a full turn), so 90 degrees is written
        // as 16384.
        QueueWrite16(kOffsetApHeading, static_cast<uint16_t>(Round(sample_.CourseToSteer / 360.0L * 65536.0L)));
        Flush();
    }
    ::PostMessage(panel, WM_KVX_SIM_REPAINT, 0, 0);

    const double now = sample_.SimTime;
    // A tick is posted once the simulator time is more than 10 seconds past the last one; if that
    // time goes back, no tick follows until it passes the old mark by 10.
    if (now - lastTick_ > 10) {
        lastTick_ = now;
        PostPosition(WM_KVX_SIM_TICK);
    }

    // Radios: each request is taken under the lock, so one that comes in
    // during the poll waits for the next turn instead of being lost.
    bool nav2, nav1, adf;
    uint16_t nav2Word, nav1Word, nav1Course, adfWord, adfExtension;
    {
        std::lock_guard l(Lock);
        // std::exchange reads and clears each flag in one step under the lock.
        nav2 = std::exchange(nav2Pending_, false);
        nav1 = std::exchange(nav1Pending_, false);
        adf = std::exchange(adfPending_, false);
        nav2Word = nav2Word_;
        nav1Word = nav1Word_;
        nav1Course = nav1Course_;
        adfWord = adfWord_;
        adfExtension = adfExtension_;
    }
    if (nav2) {
        QueueWrite16(kOffsetNav2, nav2Word);
        Flush();
    }
    if (nav1) {
        // The nav1 frequency and its course go out in one exchange.
        QueueWrite16(kOffsetNav1, nav1Word);
        QueueWrite16(kOffsetNav1Course, nav1Course);
        Flush();
    }
    if (adf) {
        QueueWrite16(kOffsetAdf, adfWord);
        QueueWrite16(kOffsetAdfExtension, adfExtension);
        Flush();
    }

    bool fpa, autoAltimeter, center;
    double angle;
    {
        std::lock_guard l(Lock);
        fpa = fpaEnabled_;
        angle = fpaAngle_;
        autoAltimeter = autoAltimeter_;
        center = centerOnMap_;
    }
    // Runs when the simulator time is more than 2 seconds past the last run: the flight-path-angle
    // hold and the distance accumulation.
    if (now - last2_ > 2) {
        last2_ = now;
        if (fpa) {
            const double target = sample_.AutopilotAltitude;
            const double altitude = sample_.Altitude;
            auto speed = [&](double a) {
                // Clamped to what the 16-bit word holds: a wrapped value
                // would command the opposite direction.
                return std::clamp<int64_t>(Round(std::sin(a / kDegreesPerRadian) * sample_.TrueAirspeed * kFpmPerKnot),
                                           INT16_MIN, INT16_MAX);
            };
            // More than 250 feet below the target climbs at the angle (a negative angle counts as
            // 0) with at least 400 fpm; more than 250 feet above descends, with any result that is
            // not negative written as 0; within 250 feet nothing is written.
            if (target - 250 > altitude) {
                const int64_t v = speed(std::max(angle, 0.0));
                QueueWrite16(kOffsetApVerticalSpeed, static_cast<uint16_t>(std::max<int64_t>(v, 400)));
            } else if (target + 250 < altitude) {
                const int64_t v = speed(std::min(angle, 0.0));
                QueueWrite16(kOffsetApVerticalSpeed, static_cast<uint16_t>(v < 0 ? v : 0));
            }
        }
        // The distance is added only when a previous position exists; the updated total appears in
        // the next turn's sample through accumulated_.
        if (prevLat_ != 0 || prevLon_ != 0) {
            accumulated_ += GreatCircleDistance(prevLat_, prevLon_, sample_.Latitude, sample_.Longitude);
            sample_.AccumulatedDistance = static_cast<double>(accumulated_);
        }
        prevLat_ = sample_.Latitude;
        prevLon_ = sample_.Longitude;
    }

    // Runs when the simulator time is more than 5 seconds past the last run: the altimeter setting
    // and the centring on the map.
    if (now - last5_ > 5) {
        last5_ = now;
        if (autoAltimeter) {
            // Below 18400 feet the sea-level pressure is written times 16 (1020.5 hPa gives
            // 16328); from 18400 up to 19500 the standard value is written; at 19500 and above
            // nothing is written.
            if (sample_.Altitude < 18400) {
                QueueWrite16(kOffsetAltimeter,
                             static_cast<uint16_t>(std::clamp<int64_t>(Round(sample_.SeaLevelPressure * 16.0L), 0, 65535)));
            } else if (sample_.Altitude < 19500) {
                QueueWrite16(kOffsetAltimeter, 16212);  // 1013.25 hPa x 16
            }
        }
        if (center)
            PostPosition(WM_KVX_CENTER_AIRCRAFT);
    }

    // Writes queued by the hold and the altimeter steps go out together in this one exchange.
    if (queued_)
        Flush();
}
