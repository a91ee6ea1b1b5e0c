// The navaid layers the main window keeps on its map, found by kind as the
// window's handlers find them, and a navigation index over them. The map is
// the caller's and owns the layers; objects carry no presenter.
#pragma once
#include <cstdint>

#include "core/kvxconst.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/navindex.h"

struct TNavaidLayers {
    explicit TNavaidLayers(TLayeredGlobe& map)
        : Ndb(new TNdbLayer(&map)),
          Vor(new TVorLayer(&map)),
          Ils(new TNavLayer(&map)),
          Airport(new TAirportLayer(&map)),
          Gps(new TGpsLayer(&map)),
          Fix(new TNavLayer(&map))
    {
    }

    TNdbLayer* Ndb;
    TVorLayer* Vor;
    TNavLayer* Ils;
    TAirportLayer* Airport;
    TGpsLayer* Gps;
    TNavLayer* Fix;
    TNavIndex Index;

    // nullptr for a kind with no layer here (markers, routes).
    TNavLayer* ByKind(int kind) const
    {
        switch (kind) {
        case kcNdb: return Ndb;
        case kcVor: return Vor;
        case kcIls: return Ils;
        case kcAirport: return Airport;
        case kcGps: return Gps;
        case kcFix: return Fix;
        default: return nullptr;
        }
    }

    // A new object at the end of the layer, entered in the index under the
    // record's kind.
    template <class Object, class Record>
    Object* Add(TNavLayer* layer, const Record& record)
    {
        auto* o = new Object(layer, nullptr);
        o->AssignRecord(record);
        Index.Add(layer->ObjectCount() - 1, static_cast<int16_t>(record.Kind));
        return o;
    }
};
