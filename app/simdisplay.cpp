/*
 * Turns the simulator's position record into what the map draws for the own aircraft, and a
 * selected navaid into the radio tuning the link is asked for. OwnAircraftView scales the record's
 * fixed-point fields, brings the symbol and wind angles into one turn with NormalizeSymbolAngle,
 * and builds the label with OwnAircraftTitle. SimTimeOf copies the clock fields. RadioTuningFor
 * picks the radio by the object's dynamic type and packs the words into one LPARAM. No function
 * keeps state between calls.
 */
#include "app/simdisplay.h"

#include <cstdio>

#include "app/mainhelpers.h"
#include "core/magvar.h"
#include "map/globetypes.h"
#include "map/navaids.h"

// Whole turns are taken off or added one at a time, e.g. 725 gives 365 then 5, and -30 gives 330.
long double NormalizeSymbolAngle(long double Degrees)
{
    while (Degrees > 360)
        Degrees -= 360;
    while (Degrees < 0)
        Degrees += 360;
    return Degrees;
}

std::string OwnAircraftTitle(double AltitudeFt, double TrueAirspeedKt, double MagneticHeading)
{
    char altitude[48];
    // The cut is at 18,100 ft: 18,100 prints "FL 181", while 18,099 prints "18099".
    if (AltitudeFt >= 18100)
        std::snprintf(altitude, sizeof altitude, "FL %0.0f", AltitudeFt / 100);
    else
        std::snprintf(altitude, sizeof altitude, "%0.0f", AltitudeFt);
    char text[128];
    std::snprintf(text, sizeof text, "%s %0.0f/%0.0f\u00B0", altitude, TrueAirspeedKt, MagneticHeading);
    return text;
}

TOwnAircraftView OwnAircraftView(const TSimPositionRecord& Position)
{
    // The record holds these angles in millionths of a degree.
    const long double trueHeading = Position.TrueHeading / 1000000.0L;
    const long double variation = Position.MagneticVariation / 1000000.0L;
    const long double magneticHeading = Position.MagneticHeading / 1000000.0L;
    TOwnAircraftView view;
    // The symbol points down, so half a turn is added, e.g. a true heading of 270 gives 450 and
    // then 90.
    view.SymbolAngle = NormalizeSymbolAngle(trueHeading + 180);
    // Wind direction comes in tenths of a degree magnetic; adding the variation gives the true
    // angle, e.g. 2700 with a variation of 5 gives 275.
    view.WindAngle = NormalizeSymbolAngle(Position.WindDirection / 10.0L + variation);
    view.WindSpeed = Position.WindSpeed;
    // Altitude and true airspeed are in tenths, so they are divided by ten before printing.
    view.Title = OwnAircraftTitle(Position.Altitude / 10.0, Position.TrueAirspeed / 10.0,
                                  static_cast<double>(magneticHeading));
    return view;
}

TSimTime SimTimeOf(const TSimPositionRecord& Position)
{
    TSimTime time;
    // Valid is set whatever the record holds; the hour and minute are the local ones.
    time.Valid = true;
    time.Hour = Position.LocalHour;
    time.Minute = Position.LocalMinute;
    time.Second = Position.Second;
    time.ZoneOffsetMinutes = Position.TimeZoneOffset;
    return time;
}

std::optional<TRadioTuning> RadioTuningFor(const TGlobeObject* Object, const TMagVar& MagVar)
{
    TRadioTuning tuning;
    // A null Object fails every dynamic_cast and falls through to the final nullopt.
    if (const auto* ndb = dynamic_cast<const TNdbObject*>(Object)) {
        uint16_t main = 0, extension = 0;
        // The NDB frequency is scaled down by a million before conversion; a frequency with no BCD
        // form tunes nothing.
        if (!AdfFrequencyToBcd(ndb->Record().Freq / 1000000.0L, main, extension))
            return std::nullopt;
        tuning.Radio = 3;
        // The main BCD word goes in the high half and the extension word in the low half.
        tuning.Words = static_cast<LPARAM>(static_cast<uint32_t>(main) << 16 | extension);
        return tuning;
    }
    if (const auto* vor = dynamic_cast<const TVorObject*>(Object)) {
        uint16_t bcd = 0;
        if (!NavFrequencyToBcd(vor->Record().Freq, bcd))
            return std::nullopt;
        tuning.Radio = 2;
        // NAV2 carries no course, so the low half stays zero.
        tuning.Words = static_cast<LPARAM>(static_cast<uint32_t>(bcd) << 16);
        return tuning;
    }
    if (const auto* ils = dynamic_cast<const TIlsObject*>(Object)) {
        const _tag_ils_rec& r = ils->Record();
        uint16_t bcd = 0;
        if (!NavFrequencyToBcd(r.Freq, bcd))
            return std::nullopt;
        // The variation is looked up at the glide slope's position, converted from globe units to
        // degrees.
        long double variation = MagVar.GetVariation(r.GlideSlopeLat / static_cast<long double>(GlobeUnitsPerDegree),
                                                    r.GlideSlopeLon / static_cast<long double>(GlobeUnitsPerDegree));
        // The variation comes back as 0..360; this makes it signed, e.g. 355 becomes -5.
        if (variation > 180)
            variation -= 360;
        uint16_t course = 0;
        // The stored course counts 65536 steps per turn, e.g. 16384 is 90 degrees, and the
        // variation is then added to it.
        CourseToWord(variation + r.Course * 360.0L / 65536.0L, course);
        tuning.Radio = 1;
        tuning.Words = static_cast<LPARAM>(static_cast<uint32_t>(bcd) << 16 | course);
        return tuning;
    }
    return std::nullopt;
}
