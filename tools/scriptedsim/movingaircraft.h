// A simple aircraft for the scripted servers: it flies a steady turn (or
// follows the autopilot heading a client writes), climbs or descends at a
// vertical speed (or the one the autopilot is given), and keeps the
// simulator's offsets up to date in an FSUIPC offset image.
#pragma once
#include <cstdint>
#include <string>

struct TMovingAircraft {
    double Clock = 1000.0;            // simulator seconds
    double Latitude = 47.45;          // degrees
    double Longitude = -122.31;
    double AltitudeFt = 5000;
    double TrueHeading = 90;          // degrees
    double TasKt = 150;
    double IasKt = 140;
    double TurnRate = 1.5;            // degrees per second, positive to the right
    double VsFpm = 0;
    double MagVar = 15;               // degrees, east positive
    double GroundElevationFt = 400;
    double WindFrom = 270;            // degrees true
    double WindSpeedKt = 12;
    double OatC = 5;
    double DewC = 3;
    double SeaLevelHpa = 1013.25;
    double ApAltitudeFt = 9000;
    double FuelLb = 3000;
    double EmptyWeightLb = 9000;      // gross weight without fuel
    double FuelFlowPph = 420;         // each of two engines
    int Year = 2024;
    int DayOfYear = 172;
    int LocalSecondsOfDay = 14 * 3600 + 30 * 60;
    int TimeZoneMinutes = 420;        // UTC minus local
    double DestLatitude = 43.56;      // the GPS destination
    double DestLongitude = -116.22;
    std::string DestIdent = "KBOI";
    std::string NextWaypointIdent = "YKM";

    // Writes every offset the link reads, the radios, the altimeter and the
    // autopilot included (the start of a flight).
    void Init(uint8_t* Image) const;
    // Moves on by Seconds, reading the autopilot offsets a client may have
    // written, and writes the moving values back (leaving what clients set
    // alone: radios, altimeter, autopilot).
    void Step(double Seconds, uint8_t* Image);
    // The same offsets as Init but for those a client writes.
    void WriteMoving(uint8_t* Image) const;
};
