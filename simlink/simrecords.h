// The records the link thread hands to the windows: the in-flight sample for
// the panel and the aircraft position for the map. Both live in this process
// only (no fixed byte layout). Every message carries its own copy, which the
// receiver takes with TakeSimSample or TakeSimPosition and then owns.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/winmsg.h"

// Converted values; float64 unless noted.
struct TSimSampleRecord {
    double SimTime;             // simulator clock, seconds
    double Latitude;            // degrees, north positive
    double Longitude;           // degrees, east positive
    double Altitude;            // feet
    double VerticalSpeed;       // feet per minute
    double TrueAirspeed;        // knots
    double IndicatedAirspeed;   // knots
    double TrueHeading;         // degrees
    double MagneticHeading;     // degrees, 0..360
    double MagneticVariation;   // degrees
    double GroundElevation;     // feet
    double GroundSpeed;         // knots
    double WindSpeed;           // knots
    double WindDirection;       // degrees magnetic, 0..360
    double Pitch;               // degrees
    double Bank;                // degrees
    double Incidence;           // angle of incidence, degrees
    double SideSlip;            // degrees
    double AltimeterHpa;        // hectopascals
    double AltimeterInHg;       // inches of mercury
    double OutsideAirTemperature;  // degrees Celsius
    double SeaLevelPressure;    // hectopascals (as read)
    double AmbientPressure;     // pounds per square foot (as read)
    double Mach;
    double GrossWeight;         // pounds
    double FuelWeight;          // pounds
    double CabinAltitude;       // as read
    double TimeToNextWaypoint;  // GPS, seconds
    double TimeToDestination;   // GPS, seconds
    double ArrivalTime;         // GPS destination, seconds of the day
    double DistanceToNextWaypoint;  // nautical miles
    double CrossTrackError;     // metres (as read; the sign is the side of the track)
    double Nav1Frequency;       // MHz
    double Nav2Frequency;       // MHz
    double Dme1Distance;        // nautical miles
    double Dme2Distance;        // nautical miles
    double FuelFlow[4];         // engines 1 to 4, pounds per hour
    double DistanceToDestination;  // GPS, nautical miles
    double CourseToSteer;       // GPS, degrees
    double AccumulatedDistance; // metres
    int32_t Year;
    int32_t Month;              // 1..12 (0 for a day past the year's end)
    int32_t Day;                // day of the month
    int32_t LocalTime;          // seconds since local midnight
    int32_t ZuluTime;           // seconds since midnight UTC
    int32_t TimeZoneOffset;     // seconds, UTC minus local
    double DewPoint;            // degrees Celsius
    double AngleOfAttack;       // degrees
    double AutopilotAltitude;   // feet
    double WindCorrectionAngle; // degrees
    char NextWaypointIdent[6];  // zero-padded, not terminated when full
    char DestinationIdent[5];   // zero-padded, not terminated when full
};

// The aircraft on the map; signed 32-bit unless noted.
struct TSimPositionRecord {
    int32_t Longitude;          // globe units (1/5,400,000 degree)
    int32_t Latitude;           // globe units
    int32_t MagneticHeading;    // degrees x 1,000,000
    int32_t Altitude;           // feet x 10
    int32_t TrueAirspeed;       // knots x 10
    uint8_t LocalHour;
    uint8_t LocalMinute;
    uint8_t Second;
    uint8_t ZuluHour;
    uint8_t ZuluMinute;
    int16_t TimeZoneOffset;     // minutes, UTC minus local
    int32_t WindDirection;      // degrees magnetic x 10
    int32_t WindSpeed;          // knots
    int32_t TrueHeading;        // degrees x 1,000,000
    int32_t MagneticVariation;  // degrees x 1,000,000
};

// Posts Msg to Wnd with a copy of the record as lParam. The copy belongs to
// the receiver, or is freed here when the window is gone, or later when the
// window goes before it took the message. False when the window is gone.
bool PostSimSample(HWND Wnd, UINT Msg, const TSimSampleRecord& Sample);
bool PostSimPosition(HWND Wnd, UINT Msg, const TSimPositionRecord& Position);

// The receiver's side: takes ownership of the copy a message carries.
std::unique_ptr<TSimSampleRecord> TakeSimSample(LPARAM lParam);
std::unique_ptr<TSimPositionRecord> TakeSimPosition(LPARAM lParam);
