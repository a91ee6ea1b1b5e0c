// TIpcThread: the simulator link over FSUIPC. Every 50 ms its poll reads one
// batch of simulator variables by offset, converts them into the in-flight
// sample and the aircraft position, posts copies to the in-flight panel and
// the main window, and writes back what the user asked for: the autopilot
// heading under auto-fly, a vertical speed that holds a flight-path angle,
// radio frequencies and the altimeter setting.
//
// The windows steer it with thread messages (WM_KVX_SET_CENTER_ON_MAP ...
// WM_KVX_SET_LANDING_LIGHTS, posted to ThreadID) and one direct call,
// SetAutoAltimeter. The main window creates it suspended, sets the window
// handles and the interval, calls Open and on success Resume; it stops it
// with Terminate and WaitFor before freeing it.
#pragma once
#include <cstdint>
#include <string>

#include "simlink/fsthread.h"
#include "simlink/fsuipc.h"
#include "simlink/simrecords.h"

// The raw values of one read batch, as the simulator holds them.
struct TIpcRawValues {
    double SimTime;            // 0x04A8
    double Latitude;           // 0x6010, degrees
    double Longitude;          // 0x6018, degrees
    double AltitudeM;          // 0x6020, metres
    int32_t Tas128;            // 0x02B8, knots x 128
    int32_t Ias128;            // 0x02BC, knots x 128
    double MagVarRad;          // 0x6028, radians
    int32_t Heading;           // 0x0580, 2^32 = 360 degrees
    int32_t GroundAlt256;      // 0x0020, metres x 256
    double GroundSpeedMs;      // 0x6030, metres per second
    uint16_t WindSpeed;        // 0x0E90, knots
    uint16_t WindDirection;    // 0x0E92, 65536 = 360 degrees
    int32_t Pitch;             // 0x0578, 2^32 = 360 degrees
    int32_t Bank;              // 0x057C
    double IncidenceRad;       // 0x2ED0
    double SideSlipRad;        // 0x2ED8
    uint16_t Altimeter16;      // 0x0330, hPa x 16
    int32_t Vs256;             // 0x030C, metres per second x 256
    int16_t Oat256;            // 0x0E8C, degrees C x 256
    double SeaLevelPressure;   // 0x34A0
    double AmbientPressure;    // 0x28C8
    uint16_t Mach20480;        // 0x11C6
    int32_t GrossWeight256;    // 0x3BFC, pounds x 256 (without fuel)
    int32_t FuelWeight;        // 0x126C, pounds
    int32_t CabinAltitude;     // 0x0318
    int32_t TimeToNextWaypoint;  // 0x60E4, seconds
    int32_t TimeToDestination;   // 0x6198, seconds
    int32_t ArrivalTime;         // 0x619C, seconds
    double DistNextWaypointM;  // 0x60EC, metres
    double CrossTrackError;    // 0x6058, metres
    uint16_t Nav1Bcd;          // 0x0350
    uint16_t Nav2Bcd;          // 0x0352
    uint16_t Dme1x10;          // 0x0300, nm x 10
    uint16_t Dme2x10;          // 0x0306
    uint16_t Year;             // 0x0240
    uint8_t LocalHour;         // 0x0238
    uint8_t LocalMinute;       // 0x0239
    uint8_t Second;            // 0x023A
    uint16_t DayOfYear;        // 0x023E
    int16_t Dew256;            // 0x0E8E, degrees C x 256
    uint8_t ZuluHour;          // 0x023B
    uint8_t ZuluMinute;        // 0x023C
    uint16_t Aoa;              // 0x11BE, 65536 = 360 degrees
    int16_t TimeZoneMinutes;   // 0x0246
    char NextWaypoint[6];      // 0x60A4
    double FuelFlow[4];        // 0x0918, 0x09B0, 0x0A48, 0x0AE0, pounds per hour
    double CourseToSteerRad;   // 0x610C
    int32_t ApHeadingHold;     // 0x07C8
    uint32_t ApAltitude;       // 0x07D4, metres x 65536
    char Destination[5];       // 0x6137
};

// The FSUIPC offsets the link writes (two bytes each).
enum : uint32_t {
    kOffsetApHeading = 0x07CC,
    kOffsetApVerticalSpeed = 0x07F2,
    kOffsetNav1 = 0x0350,
    kOffsetNav1Course = 0x0C4E,
    kOffsetNav2 = 0x0352,
    kOffsetAdf = 0x034C,
    kOffsetAdfExtension = 0x0356,
    kOffsetAltimeter = 0x0330,
};

// The sample and position record of one batch (the accumulated distance
// and the wind correction angle included; the thread's own state is not).
void ConvertIpcSample(const TIpcRawValues& Raw, double AccumulatedDistance, TSimSampleRecord& Sample,
                      TSimPositionRecord& Position);
// Degrees to globe units by whole degrees, minutes and seconds, the rest of
// the second rounded; a negative angle gives the negated value of its magnitude.
int32_t DegreesToGlobeUnits(double Degrees);
// What both links derive alike from a filled sample: its wind correction
// angle, and the position record's position, headings, altitude, speed and
// wind. The clock fields of the position are each link's own.
void CompleteSampleAndPosition(TSimSampleRecord& S, TSimPositionRecord& P);

class TIpcThread : public TFsThread {
public:
    // The FSUIPC server comes from the link settings (LoadSimLinkSettings).
    explicit TIpcThread(bool CreateSuspended);
    ~TIpcThread() override;

    // The receivers of the posted messages; set before the thread runs.
    void SetWindows(HWND Panel, HWND MainWindow);
    void SetServer(const std::string& Host, uint16_t Port) { fsuipc_.SetServer(Host, Port); }
    void SetTimeout(int Ms) { fsuipc_.SetTimeout(Ms); }

    // On the user-interface thread, before Resume: clears the accumulated
    // distance, opens FSUIPC and returns (and keeps) the result.
    bool Open();
    // The code of the last FSUIPC operation, for the error message.
    uint32_t ResultCode() const { return openResult_; }

    // Direct call from the panel, any thread.
    void SetAutoAltimeter(bool On);

    // What the thread holds, read under the lock (for the panel and tests).
    struct TState {
        bool Connected, AutoFly, AutoAltimeter, CenterOnMap, FpaEnabled, LandingLights;
        double FpaAngle;
    };
    TState State();
    // Why the FSUIPC connection ended ("" while it is up): any thread.
    std::string LinkError() const { return fsuipc_.LastError(); }

protected:
    void DoStart() override;
    void DoStop() override;
    void HandleMessage(const TThreadMsg& Msg) override;
    // Ends the connection at once: an exchange under way returns, and the
    // sleep after it ends too, so a stopped link is gone within a turn's
    // pump instead of a whole interval.
    void Interrupt() override
    {
        fsuipc_.Abort();
        WakeEvent.Set();
    }

private:
    void Poll();
    bool ReadSample();
    void QueueWrite16(uint32_t Offset, uint16_t Value);
    void Flush();
    void PostPosition(UINT Msg);

    TFsuipcClient fsuipc_;
    uint32_t openResult_ = FSUIPC_ERR_OK;  // user-interface thread

    // Worker only (the sample and the position are copied on the worker).
    TIpcRawValues raw_{};
    TSimSampleRecord sample_{};
    TSimPositionRecord position_{};
    double lastTick_ = 0, last5_ = 0, last2_ = 0;
    long double accumulated_ = 0, prevLat_ = 0, prevLon_ = 0;
    bool queued_ = false;  // writes queued and not yet sent this turn

    // Guarded by Lock.
    HWND panel_ = nullptr;
    HWND main_ = nullptr;
    bool open_ = false;
    bool connected_ = false;
    bool lostReported_ = false;  // worker only
    // The main window, read under the lock.
    HWND MainWindow()
    {
        std::lock_guard l(Lock);
        return main_;
    }
    bool autoFly_ = false;
    bool autoAltimeter_ = false;
    bool centerOnMap_ = false;
    bool fpaEnabled_ = false;
    bool landingLights_ = false;
    double fpaAngle_ = 0;
    bool nav1Pending_ = false, nav2Pending_ = false, adfPending_ = false;
    uint16_t nav1Word_ = 0, nav1Course_ = 0, nav2Word_ = 0, adfWord_ = 0, adfExtension_ = 0;
};
