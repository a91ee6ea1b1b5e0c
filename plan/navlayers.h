// The map's navaid layers as the flight plan reads them: TNavLayerNavaids
// answers both of the plan's navaid seams (IPlanNavaids for routing and
// InsertNavaid, IPlanNavaidLookup for the plan-file readers) from the
// objects the database loader put into the layers. The main window creates
// one, registers its layers by kind code and hands it to the plan.
//
// Nothing is copied: every answer reads the layers as they are now, so the
// adapter follows database loads without being told. Records handed out
// stay valid until the layers change.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "plan/navlegs.h"
#include "plan/plannavaids.h"

class TGlobeLayer;
class TGlobeObject;
class TMagVar;

class TNavLayerNavaids final : public IPlanNavaids, public IPlanNavaidLookup {
public:
    // Kind codes 0..31 can hold a layer (1 NDB, 2 ILS, 3 VOR, 4 airports,
    // 9 GPS intersections, 23 fixes).
    static constexpr int KindSlots = 32;

    // Registers the layer of a kind; nullptr removes it; a kind outside
    // 0..31 is ignored. Look-ups by ident need a TNavLayer (its FindNavaid);
    // any other layer answers them with nothing.
    void SetNavLayer(TGlobeLayer* Layer, int Kind);
    TGlobeLayer* NavLayer(int Kind) const;
    // The variation grid (not owned); nullptr means 0 everywhere.
    void SetMagVar(const TMagVar* MagVar) { magVar_ = MagVar; }
    // Where the plan's altitude mode comes from; without one the new plan's
    // mode (aircraft).
    void SetAltitudeModeSource(std::function<TAltitudeMode()> Source) { altitudeMode_ = std::move(Source); }

    // ---- IPlanNavaids
    // Objects in the kind's layer (0 without a layer).
    int Count(int Kind) const override;
    // The object's map position; false outside the layer or when the object
    // there is not of the kind's class.
    bool Position(int Kind, int Index, int32_t& Lat, int32_t& Lon) const override;
    const _tag_ndb_rec* Ndb(int Index) const override;
    const _tag_vor_rec* Vor(int Index) const override;
    const TAirportInfo* Airport(int Index) const override;
    const TGpsNode* Gps(int Index) const override;
    const _tag_fix_rec* Fix(int Index) const override;

    // ---- IPlanNavaidLookup
    std::optional<TAirportInfo> FindAirport(std::string_view Ident, long double Lat, long double Lon) const override;
    std::optional<_tag_vor_rec> FindVor(std::string_view Ident, long double Lat, long double Lon) const override;
    std::optional<_tag_ndb_rec> FindNdb(std::string_view Ident, long double Lat, long double Lon) const override;
    std::optional<TGpsNode> FindGps(std::string_view Ident, long double Lat, long double Lon) const override;
    // Longitude differences are taken the short way round, so a station
    // just across the date line is found like any other.
    std::optional<_tag_vor_rec> FindVorAt(long double Lat, long double Lon) const override;
    std::optional<_tag_ndb_rec> FindNdbAt(long double Lat, long double Lon) const override;
    std::optional<TPlanAirport> FindAirportAt(long double Lat, long double Lon) const override;
    long double MagneticVariation(long double Lat, long double Lon) const override;
    TAltitudeMode AltitudeMode() const override;

    // The index in the layer of the first object of the kind at the
    // position, by the thresholds above (kinds 1, 3 and 4); -1 when none.
    int FindAtIndex(int Kind, long double Lat, long double Lon) const;

private:
    TGlobeObject* ObjectAt(int Kind, int Index) const;
    // The index of the kind's navaid with that ident near the position, or -1.
    int FindIndex(int Kind, std::string_view Ident, long double Lat, long double Lon) const;

    std::array<TGlobeLayer*, KindSlots> layers_{};
    const TMagVar* magVar_ = nullptr;
    std::function<TAltitudeMode()> altitudeMode_;
};
