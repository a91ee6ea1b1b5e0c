// A map with one layer and one presenter per navaid kind, and small record
// builders, for the navaid and navigation-database tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/kvxconst.h"
#include "core/navdbrec.h"
#include "map/maplayer.h"
#include "map/navaids.h"
#include "map/navdbload.h"
#include "map/navindex.h"

// Degrees to globe units, to the nearest unit: 8.7 degrees is 46,980,000
// units, where truncating the product would give one less.
inline int32_t Units(double degrees)
{
    return static_cast<int32_t>(std::lround(degrees * GlobeUnitsPerDegree));
}

// Counts the window's paint requests: a load asks for one, at its end.
class TCountingGlobe : public TLayeredGlobe {
public:
    int Paints = 0;
    void InvalidateWindow() override { ++Paints; }
};

struct TNavTestMap {
    TCountingGlobe Map;
    TGpsLayer* GpsLayer = new TGpsLayer(&Map);
    TNdbLayer* NdbLayer = new TNdbLayer(&Map);
    TVorLayer* VorLayer = new TVorLayer(&Map);
    TAirportLayer* AirportLayer = new TAirportLayer(&Map);
    TGlobeLayer* IlsLayer = Map.AddLayer("ILS");
    TGlobeLayer* FixLayer = Map.AddLayer("Fixes");
    TGlobeLayer* MarkerLayer = Map.AddLayer("Markers");
    TGlobeLayer* ApronLayer = Map.AddLayer("Aprons");
    TGlobeLayer* TaxiLayer = Map.AddLayer("Taxiways");
    TGlobeLayer* CenterLayer = Map.AddLayer("Centers");
    TNavaidPresenters P;
    TNavIndex Index;
    TRegionList Regions;

    TNavTestMap()
    {
        P.Gps = TGlobePresenter::CreateNamed<TGpsPresenter>(GpsLayer);
        P.Ndb = TGlobePresenter::CreateNamed<TNdbPresenter>(NdbLayer);
        P.Vor = TGlobePresenter::CreateNamed<TVorPresenter>(VorLayer);
        P.Airport = TGlobePresenter::CreateNamed<TAirportPresenter>(AirportLayer);
        P.Ils = TGlobePresenter::CreateNamed<TIlsPresenter>(IlsLayer);
        P.Fix = TGlobePresenter::CreateNamed<TFixPresenter>(FixLayer);
        P.Marker = TGlobePresenter::CreateNamed<TMarkerPresenter>(MarkerLayer);
        P.Apron = TGlobePresenter::CreateNamed<TApronPresenter>(ApronLayer);
        P.Taxi = TGlobePresenter::CreateNamed<TTaxiPresenter>(TaxiLayer);
        P.Center = TGlobePresenter::CreateNamed<TCenterPresenter>(CenterLayer);
    }

    int Load(const std::string& fileName) { return LoadNavDatabase(fileName, P, Index, Regions); }

    std::vector<TGlobeLayer*> Layers() const
    {
        return {GpsLayer, NdbLayer, VorLayer, AirportLayer, IlsLayer, FixLayer, MarkerLayer, ApronLayer, TaxiLayer,
                CenterLayer};
    }

    // Everything a load may change, to compare before and after.
    struct TSnapshot {
        std::vector<std::vector<TGlobeObject*>> Objects;
        std::vector<std::pair<int32_t, int16_t>> Index;
        TRegionList Regions;
        friend bool operator==(const TSnapshot&, const TSnapshot&) = default;
    };
    TSnapshot Snapshot() const
    {
        TSnapshot s;
        for (const TGlobeLayer* layer : Layers())
            s.Objects.push_back(layer->Objects());
        for (const TNavIndexEntry& e : Index.Items())
            s.Index.emplace_back(e.ObjectIndex, e.Kind);
        s.Regions = Regions;
        return s;
    }
};

// ---- Records ------------------------------------------------------------------
// A name left out is made from the ident. The app tests work some of the
// fixed values below (frequencies, heights, ranges, courses) into their
// expected texts: change them together.

inline _tag_ndb_rec NdbRec(const char* ident, const char* region, double lat, double lon, int32_t khz,
                          const char* name = nullptr)
{
    _tag_ndb_rec r{};
    r.Kind = kcNdb;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.Elevation = 300;
    r.Range = 250;
    r.Freq = khz * 1'000'000;
    r.SetIdent(ident);
    r.SetName(name ? std::string(name) : std::string(ident) + " NDB");
    r.SetRegion(region);
    r.MagVar = 0x0200;
    return r;
}

inline _tag_vor_rec VorRec(const char* ident, const char* region, double lat, double lon, int32_t hz,
                          const char* name = nullptr)
{
    _tag_vor_rec r{};
    r.Kind = kcVor;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.Elevation = 400;
    r.Range = 1300;
    r.Freq = hz;
    r.SetIdent(ident);
    r.SetName(name ? std::string(name) : std::string(ident) + " VOR");
    r.MagVar = 0x0180;
    r.ClassAndFlags = 0x0311;
    r.SetRegion(region);
    return r;
}

inline _tag_ils_rec IlsRec(const char* ident, double lat, double lon,
                          uint16_t flags = ilsLocalizer | ilsGlideSlope | ilsDme, const char* name = "ILS 25R")
{
    _tag_ils_rec r{};
    r.Kind = kcIls;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.Freq = 110'700'000;
    r.SetIdent(ident);
    r.SetName(name);
    r.Flags = flags;
    r.Course = 0xB600;
    r.GlideSlopeAngle = 0x0222;
    r.GlideSlopeLat = Units(lat + 0.02);
    r.GlideSlopeLon = Units(lon + 0.05);
    r.SetRegion("ED");
    return r;
}

inline TGpsNode GpsRec(const char* ident, const char* region, double lat, double lon, uint8_t type = 1)
{
    TGpsNode r{};
    r.Kind = kcGps;
    r.TypeWord = static_cast<uint16_t>(type << 8 | 0x05);
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.SetIdent(ident);
    r.Reserved20 = 0x1234;
    r.SetRegion(region);
    return r;
}

inline _tag_rte_rec_v4 Segment(uint16_t kind, const char* name, const char* prev, const char* next, double nextLat,
                               double nextLon, uint16_t prevAltitude = 0x0102, uint16_t nextAltitude = 0x0304)
{
    _tag_rte_rec_v4 s{};
    s.Kind = kind;
    s.PrevLat = Units(nextLat - 1);
    s.PrevLon = Units(nextLon - 1);
    s.NextLat = Units(nextLat);
    s.NextLon = Units(nextLon);
    s.SetName(name);
    s.PrevIdent = EncodeIdent(prev);
    s.NextIdent = EncodeIdent(next);
    s.PrevRegion = EncodeRegionText("ED");
    s.PrevAltitude = prevAltitude;
    s.NextRegion = EncodeRegionText("ED");
    s.NextAltitude = nextAltitude;
    return s;
}

inline TAirportInfo AirportRec(const char* ident, double lat, double lon, const char* name = nullptr)
{
    TAirportInfo r{};
    r.Kind = kcAirport;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.Elevation = 364;
    r.MagVar = 0x00B6;
    r.SetIdent(ident);
    r.SetName(name ? std::string(name) : std::string(ident) + " International");
    return r;
}

inline _tag_rwy_rec RunwayRec(double lat, double lon, uint16_t number, uint16_t designator)
{
    _tag_rwy_rec r{};
    r.Kind = kcRunway;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.Elevation = 364;
    r.Surface = 4;
    r.Length = 13123;
    r.Width = 197;
    r.Heading = 0xB500;
    r.Designator = designator;
    r.Number = number;
    r.MagVar = 0x00B6;
    r.PrimaryEndValue = 0x11223344;
    r.SecondaryEndValue = 0x55667788;
    return r;
}

inline _tag_parking_rec41 ParkingRec(int type, int number, uint16_t nameWord, double lat, double lon)
{
    _tag_parking_rec41 r{};
    r.Marker = -1;
    r.TypeAndNumber = _tag_parking_rec41::MakeTypeAndNumber(type, number);
    r.NameWord = nameWord;
    r.Radius = 18 * 128;
    r.Heading = 0x40000000;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    return r;
}

inline _tag_fix_rec FixRec(const char* ident, double lat, double lon)
{
    _tag_fix_rec r{};
    r.Kind = kcFix;
    r.Size = sizeof r;
    r.Lat = Units(lat);
    r.Lon = Units(lon);
    r.SetIdent(ident);
    return r;
}

inline _tag_imo_rec MarkerRec(uint16_t kind, double lat, double lon)
{
    return _tag_imo_rec{kind, static_cast<uint16_t>(sizeof(_tag_imo_rec)), Units(lat), Units(lon)};
}

inline TControlCenterInfo CenterRec(const char* name)
{
    TControlCenterInfo r{};
    r.Kind = kcControlCenter;
    r.Size = sizeof r;
    r.Freq = 127'725'000;
    r.BoundaryKind = 4;
    r.SetName(name);
    r.SetLongName(std::string(name) + " Radar");
    r.LowerAltitude = 0;
    r.UpperAltitude = 66'000'000;
    return r;
}

// Two navaids of every kind, each sorted layer in the loader's order, so
// that a database written from it reads back into the same order.
inline void FillSample(TNavTestMap& m)
{
    (new TNdbObject(m.NdbLayer, m.P.Ndb))->AssignRecord(NdbRec("ALF", "ED", 50.1, 8.3, 415));
    (new TNdbObject(m.NdbLayer, m.P.Ndb))->AssignRecord(NdbRec("BRV", "ED", 53.5, 8.6, 382));
    (new TVorObject(m.VorLayer, m.P.Vor))->AssignRecord(VorRec("DKB", "ED", 49.14, 10.24, 117'800'000));
    (new TVorObject(m.VorLayer, m.P.Vor))->AssignRecord(VorRec("FFM", "ED", 50.05, 8.64, 114'200'000));
    (new TIlsObject(m.IlsLayer, m.P.Ils))->AssignRecord(IlsRec("IFNE", 50.04, 8.53));
    (new TIlsObject(m.IlsLayer, m.P.Ils))->AssignRecord(IlsRec("IFNW", 50.05, 8.52));
    (new TFixObject(m.FixLayer, m.P.Fix))->AssignRecord(FixRec("MYHOME", 50.2, 8.7));
    (new TFixObject(m.FixLayer, m.P.Fix))->AssignRecord(FixRec("FARM", 50.3, 8.9));

    (new TAirportObject(m.AirportLayer, m.P.Airport))
        ->AssignRecord(AirportRec("EDDF", 50.03, 8.57),
                       {RunwayRec(50.03, 8.53, 25, rdRight), RunwayRec(50.04, 8.59, 18, rdNone)},
                       {{1, 118'025'000}, {9, 119'900'000}},
                       {ParkingRec(2, 5, 12, 50.05, 8.58), ParkingRec(8, 112, 11, 50.05, 8.59),
                        ParkingRec(1, 3, 1, 50.06, 8.58)});
    (new TAirportObject(m.AirportLayer, m.P.Airport))->AssignRecord(AirportRec("EDDM", 48.35, 11.79));

    (new TMarkerObject(m.MarkerLayer, m.P.Marker))->AssignRecord(MarkerRec(kcOuterMarker, 50.0, 8.8));
    (new TMarkerObject(m.MarkerLayer, m.P.Marker))->AssignRecord(MarkerRec(kcMiddleMarker, 50.01, 8.7));

    (new TGpsObject(m.GpsLayer, m.P.Gps))
        ->AssignRecord(GpsRec("DOMUX", "ED", 50.5, 9.0),
                       {Segment(kcJetRoute, "UL607", "ERLOK", "KOVAN", 51.0, 9.5),
                        Segment(kcVictorAirway, "T161", "", "ABSAM", 50.2, 8.8)});
    (new TGpsObject(m.GpsLayer, m.P.Gps))->AssignRecord(GpsRec("ERLOK", "LF", 49.5, 7.0, 2));

    auto* apron = new TGeoDataObject(m.ApronLayer, "EDDF", NavObjectIdApron, m.P.Apron);
    for (const auto& [lat, lon] : {std::pair{50.04, 8.55}, {50.04, 8.56}, {50.05, 8.56}, {50.05, 8.55}})
        apron->AddPoint(MakeGeoPoint(Units(lon), Units(lat)));

    auto* taxi = new TTaxiObject(m.TaxiLayer, m.P.Taxi);
    taxi->Title = "EDDF";
    taxi->AssignEntries({{0, 1, 2300}, {1, 2, 2300}},
                        {{Units(50.03), Units(8.55)}, {Units(50.035), Units(8.555)}, {Units(50.04), Units(8.56)}});

    auto* center = new TCenterObject(m.CenterLayer, m.P.Center);
    center->AssignRecord(CenterRec("EDGG"));
    const _TagPointEntry outline[] = {{Units(49.0), Units(7.0)}, {Units(51.0), Units(7.5)}, {Units(50.0), Units(10.0)}};
    center->SetOutline(outline);
}
