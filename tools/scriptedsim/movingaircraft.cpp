// The scripted aircraft and the offsets it keeps.
#include "movingaircraft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/kvxmath.h"

namespace {

// Scale factors: feet to metres, and degrees to radians.
constexpr double kMetresPerFoot = 0.3048;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Copies the value's bytes at Offset in host byte order, whatever the alignment; nothing is
// bounds-checked, so Offset plus the size must lie inside the image.
template <class T>
void Put(uint8_t* Image, uint32_t Offset, T Value)
{
    std::memcpy(Image + Offset, &Value, sizeof Value);
}

template <class T>
T Get(const uint8_t* Image, uint32_t Offset)
{
    T v;
    std::memcpy(&v, Image + Offset, sizeof v);
    return v;
}

// Zeroes the whole field before copying at most Size characters, so "KBOI" in a 5-byte field ends
// with one zero and a longer ident is cut.
void PutText(uint8_t* Image, uint32_t Offset, const std::string& Text, size_t Size)
{
    std::memset(Image + Offset, 0, Size);
    std::memcpy(Image + Offset, Text.data(), std::min(Text.size(), Size));
}

// Degrees as a binary angle of 32 bits (2^32 = a full turn).
int32_t Angle32(double Degrees)
{
    // turns lies in [0, 1): -2 degrees gives about 0.99444 and 4271106367, which reads back as
    // int32 -23860929.
    const double turns = Degrees / 360.0 - std::floor(Degrees / 360.0);
    return static_cast<int32_t>(static_cast<uint32_t>(std::llround(turns * 4294967296.0) & 0xFFFFFFFF));
}

uint16_t Angle16(double Degrees)
{
    const double turns = Degrees / 360.0 - std::floor(Degrees / 360.0);
    // The mask maps a value that rounds up to a full turn onto 0: 359.9999 degrees gives 65536,
    // then 0; 90 degrees gives 16384.
    return static_cast<uint16_t>(std::llround(turns * 65536.0) & 0xFFFF);
}

} // namespace

void TMovingAircraft::Init(uint8_t* Image) const
{
    // Init adds the offsets that clients may write, which Step never rewrites; 1013.25 hPa times
    // 16 becomes 16212.
    WriteMoving(Image);
    Put<uint16_t>(Image, 0x0330, static_cast<uint16_t>(std::lround(SeaLevelHpa * 16)));
    Put<uint16_t>(Image, 0x0350, 0x1345);  // NAV1 113.45
    Put<uint16_t>(Image, 0x0352, 0x1170);  // NAV2 111.70
    Put<uint16_t>(Image, 0x0C4E, 90);
    Put<uint16_t>(Image, 0x034C, 0x0362);  // ADF 362
    Put<uint16_t>(Image, 0x0356, 0x0000);
    Put<int32_t>(Image, 0x07C8, 0);        // heading hold off
    Put<uint16_t>(Image, 0x07CC, Angle16(TrueHeading));
    Put<int16_t>(Image, 0x07F2, 0);
}

void TMovingAircraft::Step(double Seconds, uint8_t* Image)
{
    // Init writes 0 here, so heading hold is on only after a client writes a nonzero value.
    const bool headingHold = Get<int32_t>(Image, 0x07C8) != 0;
    if (headingHold) {
        // Turn the short way towards the autopilot heading at the standard rate.
        const double target = Get<uint16_t>(Image, 0x07CC) * 360.0 / 65536.0;
        // remainder picks the short way round: heading 350 with target 10 gives +20, clamped for 2
        // s to 6, so the heading becomes 356.
        double delta = std::remainder(target - TrueHeading, 360.0);
        delta = std::clamp(delta, -3.0 * Seconds, 3.0 * Seconds);
        TrueHeading += delta;
    } else {
        TrueHeading += TurnRate * Seconds;
    }
    // Wraps into [0, 360): 365 becomes 5 and -3 becomes 357.
    TrueHeading -= 360.0 * std::floor(TrueHeading / 360.0);

    const int16_t apVs = Get<int16_t>(Image, 0x07F2);
    // The autopilot vertical speed applies only under heading hold, when it is nonzero and the
    // aircraft is over 50 ft from ApAltitudeFt (the struct field, not the image); otherwise VsFpm
    // is used.
    const double vs = headingHold && apVs != 0 && std::fabs(ApAltitudeFt - AltitudeFt) > 50 ? apVs : VsFpm;
    AltitudeFt += vs * Seconds / 60.0;

    // A flat-earth step of 60 nm per degree of latitude, with longitude widened by the cosine of
    // the new latitude: at 150 kt heading 90 near 47.45 degrees, 1 s adds about 0.001 degrees of
    // longitude.
    const double nm = TasKt * Seconds / 3600.0;
    Latitude += nm * std::cos(TrueHeading * kRadiansPerDegree) / 60.0;
    Longitude += nm * std::sin(TrueHeading * kRadiansPerDegree) / (60.0 * std::cos(Latitude * kRadiansPerDegree));
    if (Longitude > 180)
        Longitude -= 360;
    if (Longitude < -180)
        Longitude += 360;
    // Two engines burn FuelFlowPph each, so 420 pph for 1 s takes about 0.23 lb; fuel stops at
    // zero.
    FuelLb = std::max(0.0, FuelLb - 2 * FuelFlowPph * Seconds / 3600.0);
    Clock += Seconds;
    WriteMoving(Image);
}

void TMovingAircraft::WriteMoving(uint8_t* Image) const
{
    const double altM = AltitudeFt * kMetresPerFoot;
    Put<double>(Image, 0x04A8, Clock);
    Put<double>(Image, 0x6010, Latitude);
    Put<double>(Image, 0x6018, Longitude);
    Put<double>(Image, 0x6020, altM);
    // Speeds are stored times 128: 150 kt becomes 19200.
    Put<int32_t>(Image, 0x02B8, static_cast<int32_t>(std::lround(TasKt * 128)));
    Put<int32_t>(Image, 0x02BC, static_cast<int32_t>(std::lround(IasKt * 128)));
    Put<double>(Image, 0x6028, MagVar * kRadiansPerDegree);
    Put<int32_t>(Image, 0x0580, Angle32(TrueHeading));
    Put<int32_t>(Image, 0x0020, static_cast<int32_t>(std::lround(GroundElevationFt * kMetresPerFoot * 256)));
    // Knots to metres per second.
    Put<double>(Image, 0x6030, TasKt / 1.9438444925);
    Put<uint16_t>(Image, 0x0E90, static_cast<uint16_t>(std::lround(WindSpeedKt)));
    Put<uint16_t>(Image, 0x0E92, Angle16(WindFrom));
    Put<int32_t>(Image, 0x0578, Angle32(-2.0));
    Put<int32_t>(Image, 0x057C, Angle32(std::clamp(TurnRate * 10.0, -30.0, 30.0)));
    Put<double>(Image, 0x2ED0, 2.0 * kRadiansPerDegree);
    Put<double>(Image, 0x2ED8, 0.0);
    Put<int32_t>(Image, 0x030C, static_cast<int32_t>(std::lround(VsFpm / 60.0 * kMetresPerFoot * 256)));
    Put<int16_t>(Image, 0x0E8C, static_cast<int16_t>(std::lround(OatC * 256)));
    Put<int16_t>(Image, 0x0E8E, static_cast<int16_t>(std::lround(DewC * 256)));
    Put<double>(Image, 0x34A0, SeaLevelHpa);
    Put<double>(Image, 0x28C8, 1900.0);
    Put<uint16_t>(Image, 0x11C6, static_cast<uint16_t>(std::lround(TasKt / 661.5 * 20480)));
    Put<int32_t>(Image, 0x3BFC, static_cast<int32_t>(std::lround(EmptyWeightLb * 256)));
    Put<int32_t>(Image, 0x126C, static_cast<int32_t>(std::lround(FuelLb)));
    Put<int32_t>(Image, 0x0318, 8000);

    const double destM = static_cast<double>(GreatCircleDistance(Latitude, Longitude, DestLatitude, DestLongitude));
    // Time to destination at true airspeed; zero speed gives 0 instead of dividing by zero.
    const double destSeconds = TasKt > 0 ? destM / 1852.0 / TasKt * 3600.0 : 0;
    Put<int32_t>(Image, 0x60E4, static_cast<int32_t>(destSeconds / 3));
    Put<int32_t>(Image, 0x6198, static_cast<int32_t>(destSeconds));
    // Arrival time of day, wrapped into one day.
    Put<int32_t>(Image, 0x619C, static_cast<int32_t>(std::fmod(LocalSecondsOfDay + Clock + destSeconds, 86400.0)));
    Put<double>(Image, 0x60EC, destM / 3);
    Put<double>(Image, 0x6058, 120.0);
    Put<double>(Image, 0x610C,
                static_cast<double>(GreatCircleCourse(Latitude, Longitude, DestLatitude, DestLongitude)) *
                    kRadiansPerDegree);
    PutText(Image, 0x60A4, NextWaypointIdent, 6);
    PutText(Image, 0x6137, DestIdent, 5);
    Put<uint16_t>(Image, 0x0300, 123);  // DME1 12.3 nm
    Put<uint16_t>(Image, 0x0306, 456);
    for (uint32_t offset : {0x0918u, 0x09B0u})
        Put<double>(Image, offset, FuelFlowPph);
    for (uint32_t offset : {0x0A48u, 0x0AE0u})
        Put<double>(Image, offset, 0.0);
    Put<uint16_t>(Image, 0x11BE, Angle16(3.0));
    Put<uint32_t>(Image, 0x07D4, static_cast<uint32_t>(std::lround(ApAltitudeFt * kMetresPerFoot * 65536)));

    // With the defaults, 52200 plus Clock 1000 gives 53200, 14:46:40 local; adding 420 minutes
    // gives 78400, 21:46:40 zulu.
    const int local = static_cast<int>(std::fmod(LocalSecondsOfDay + Clock, 86400.0));
    const int zulu = (local + TimeZoneMinutes * 60) % 86400;
    Put<uint16_t>(Image, 0x0240, static_cast<uint16_t>(Year));
    Put<uint16_t>(Image, 0x023E, static_cast<uint16_t>(DayOfYear));
    Put<uint8_t>(Image, 0x0238, static_cast<uint8_t>(local / 3600));
    Put<uint8_t>(Image, 0x0239, static_cast<uint8_t>(local / 60 % 60));
    Put<uint8_t>(Image, 0x023A, static_cast<uint8_t>(local % 60));
    Put<uint8_t>(Image, 0x023B, static_cast<uint8_t>(zulu / 3600));
    Put<uint8_t>(Image, 0x023C, static_cast<uint8_t>(zulu / 60 % 60));
    Put<int16_t>(Image, 0x0246, static_cast<int16_t>(TimeZoneMinutes));
}
