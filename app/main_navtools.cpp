// TfrmKvxMain: the navaid tools. Both commands add a user point to the loaded
// navigation database (not to the plan): a fix on a VOR or NDB radial, and a
// GPS intersection or fix typed in by position. The new point is drawn,
// indexed and written with the database like the navaids read from the file.
#include "app/main.h"

#include <QAction>

#include "core/kvxconst.h"
#include "core/kvxmath.h"
#include "core/kvxstore.h"
#include "map/navaids.h"
#include "map/navindex.h"
#include "map/ui/Globe3.h"
#include "plan/plandlgs.h"
#include "plan/planrecs.h"
#include "plan/ui/insgps.h"
#include "plan/ui/vor_rad.h"

namespace {

constexpr long double MetresPerNauticalMile = 1852.0L;
// Inserted intersections carry this object id; the loader's own differ, but
// nothing tells navaid objects apart by id.
constexpr int32_t InsertedGpsObjectId = 10;

// A station's magnetic variation, degrees east positive (-180..180): the
// record keeps it as a 16-bit fraction of a full turn.
long double StationVariation(uint16_t TurnFraction)
{
    const long double v = TurnFraction * 360.0L / 65536.0L;
    return v > 180.0L ? v - 360.0L : v;
}

_tag_fix_rec MakeFixRecord(long double Latitude, long double Longitude, const std::string& Ident)
{
    _tag_fix_rec r{};
    r.Kind = kcFix;
    r.Size = sizeof(_tag_fix_rec);
    r.Lat = DegreesToGlobeUnits(Latitude);
    r.Lon = DegreesToGlobeUnits(Longitude);
    // At most 7 characters: the field keeps its terminating zero.
    r.SetIdent(Ident.substr(0, sizeof r.Ident - 1));
    return r;
}

}  // namespace

void TfrmKvxMain::AddUserFix(const _tag_fix_rec& Record)
{
    auto* object = new TFixObject(FFixLayer, FFixPresenter, NavObjectIdFix);
    object->AssignRecord(Record);
    FNavIndex->Add(FFixLayer->IndexOfObject(object), kcFix);
    FDatabaseModified = true;
}

void TfrmKvxMain::ActionInsertVorRadialUpdate()
{
    TGlobeObject* selected = Map ? Map->GetSelectedObject() : nullptr;
    Action("ActionInsertVorRadial")
        ->setEnabled(dynamic_cast<TVorObject*>(selected) || dynamic_cast<TNdbObject*>(selected));
}

void TfrmKvxMain::ActionInsertVorRadialExecute()
{
    ReleaseServiceStore();
    TVorRadialResult entered;
    {
        TDataStore store;
        if (!ExecuteInsertVorRadial(this, store, entered))
            return;
    }

    TGlobeObject* selected = Map->GetSelectedObject();
    int32_t lat = 0, lon = 0;
    uint16_t variation = 0;
    if (auto* vor = dynamic_cast<TVorObject*>(selected)) {
        lat = vor->Record().Lat;
        lon = vor->Record().Lon;
        variation = vor->Record().MagVar;
    } else if (auto* ndb = dynamic_cast<TNdbObject*>(selected)) {
        lat = ndb->Record().Lat;
        lon = ndb->Record().Lon;
        variation = ndb->Record().MagVar;
    } else {
        return;
    }

    // The radial is magnetic: the true course from the station is the radial
    // minus the (east positive) variation. DestinationPoint takes the start
    // longitude and the course with their signs inverted.
    const long double v = StationVariation(variation);
    long double pointLat = 0, pointLon = 0;
    DestinationPoint(pointLat, pointLon, GlobeUnitsToDegrees(lat), -GlobeUnitsToDegrees(lon), v - entered.Radial,
                     entered.Distance * MetresPerNauticalMile);
    AddUserFix(MakeFixRecord(pointLat, pointLon, entered.Ident));
    RedrawMap();
}

void TfrmKvxMain::mnuInsertGpsFixClick()
{
    // The preset is the point under the last click; off the map it is 180, 180.
    long double presetLat = 180.0L, presetLon = 180.0L;
    const QPoint pixel = LastMapPoint();
    TGeoPoint geo;
    if (Map->PixelToGeo(pixel.x(), pixel.y(), geo)) {
        presetLat = GlobeUnitsToDegrees(geo.Latitude);
        presetLon = GlobeUnitsToDegrees(geo.Longitude);
    }
    const std::vector<std::string> regions(FRegions.begin(), FRegions.end());

    ReleaseServiceStore();
    TInsertGpsResult entered;
    {
        TDataStore store;
        if (!ExecuteInsertGps(this, store, presetLat, presetLon, FCoordinateFormat == 1, regions, entered))
            return;
    }

    if (entered.Kind == gkFix) {
        AddUserFix(MakeFixRecord(entered.Latitude, entered.Longitude, entered.Ident));
    } else {
        TGpsNode r{};
        r.Kind = kcGps;
        r.TypeWord = sizeof(TGpsNode);
        r.Lat = DegreesToGlobeUnits(entered.Latitude);
        r.Lon = DegreesToGlobeUnits(entered.Longitude);
        r.SetIdent(entered.Ident.substr(0, sizeof r.Ident - 1));
        r.Region = entered.UseRegion ? EncodeRegionText(entered.Region) : 0;
        auto* object = new TGpsObject(FGpsLayer, FGpsPresenter, InsertedGpsObjectId);
        object->AssignRecord(r);
        FNavIndex->Add(FGpsLayer->IndexOfObject(object), kcGps);
        FDatabaseModified = true;
    }
    RedrawMap();
}
