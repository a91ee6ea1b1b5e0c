// Pieces the database export writers share (navdbtools/dbexport*.cpp): the
// walk over one navaid layer with its progress text and map-view test, and
// the record units as numbers.
#pragma once
#include <cstdint>
#include <string>

#include "core/navdbrec.h"
#include "map/maplayer.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/recunits.h"
#include "plan/planrecs.h"
#include "platform/numbers.h"

struct _tag_ils_rec;

// A record frequency (Hz for VOR and ILS, kHz x 1,000,000 for NDB) in MHz,
// or kHz for an NDB.
inline long double FreqUnits(int32_t Freq)
{
    return static_cast<long double>(Freq) / 1000000.0L;
}

// The same from -180 up to 180 (above 180 counts as west or left).
inline long double SignedTurnDegrees(uint16_t Fraction)
{
    const long double degrees = TurnDegrees(Fraction);
    return degrees > 180 ? degrees - 360 : degrees;
}

// "\rWindows error code: N\r(system text)".
std::string ExportErrorSuffix(int Code);
// The folder with its trailing "/".
std::string ExportFolder(const std::string& Folder);
// The record of the ILS layer's object at Index, nullptr for -1 or a
// position outside the layer.
const _tag_ils_rec* IlsRecord(const TDbExportContext& Context, int32_t Index);

// Calls Write for every object of the kind's layer that is a T and passes
// the map-view test, in the layer's order. Before each object the progress
// text shows Pattern with index x 100 div count + Extra (told only when the
// percentage changes: the caption reads the same either way).
template <class T, class F>
void WalkLayer(const TDbExportContext& Context, int Kind, const char* Pattern, int Extra, F&& Write)
{
    const TGlobeLayer* layer = Context.Layer(Kind);
    if (!layer)
        return;
    const auto& objects = layer->Objects();
    const int64_t count = static_cast<int64_t>(objects.size());
    int64_t shown = -1;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t percent = i * 100 / count + Extra;
        if (percent != shown && Context.Progress) {
            Context.Progress(Format(Pattern, {static_cast<long long>(percent)}));
            shown = percent;
        }
        auto* object = dynamic_cast<T*>(objects[static_cast<size_t>(i)]);
        if (!object)
            continue;
        if (Context.MapViewOnly && Context.InView && !Context.InView(*object))
            continue;
        Write(*object);
    }
}
