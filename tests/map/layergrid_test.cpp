// The layer's spatial index: a frame through it leaves exactly the objects
// drawn, in the same order and with the same picture, that a walk over
// every object leaves, on the globe and on Mercator, at world scale and
// 500 NM across, over a pole and across the date line; and it follows the
// objects as they move, hide, come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "map/globeobjects.h"
#include "map/maplayer.h"
#include "map/presenters.h"

namespace {

constexpr int32_t D = GlobeUnitsPerDegree;
constexpr long double NM = GlobeUnitsPerMinute;
constexpr int Width = 640;
constexpr int Height = 360;

// A fixed scatter of points: some over the whole world, most crowded round
// the places the views look at, a few at the poles and on the date line.
std::vector<TGeoPoint> Scatter()
{
    uint64_t seed = 12345;
    const auto next = [&seed](int64_t range) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int64_t>((seed >> 33) % static_cast<uint64_t>(range));
    };
    std::vector<TGeoPoint> points;
    for (int i = 0; i < 1500; ++i)
        points.push_back({static_cast<int32_t>(next(360LL * D) - 180LL * D),
                          static_cast<int32_t>(next(178LL * D) - 89LL * D), 0});
    const TGeoPoint centres[] = {{10 * D, 51 * D, 0}, {179 * D, -10 * D, 0}, {0, 80 * D, 0}};
    for (const TGeoPoint& c : centres) {
        for (int i = 0; i < 600; ++i) {
            const int64_t lon = c.Longitude + next(24LL * D) - 12LL * D;
            const int64_t lat = c.Latitude + next(12LL * D) - 6LL * D;
            points.push_back({WrapFully(lon), static_cast<int32_t>(std::min<int64_t>(lat, 89LL * D)), 0});
        }
    }
    for (int i = 0; i < 20; ++i) {
        points.push_back({static_cast<int32_t>(i * 18LL * D - 180LL * D), 90 * D - 5 * i, 0});
        points.push_back({180 * D - 1 - i, static_cast<int32_t>(i * 8LL * D - 80LL * D), 0});
        points.push_back({-180 * D + i, static_cast<int32_t>(i * 8LL * D - 79LL * D), 0});
    }
    return points;
}

// One map with one layer of labelled squares, and a few lines among them.
struct TGridMap {
    TLayeredGlobe Map;
    TGlobeLayer* Layer = Map.AddLayer("points");
    TPointPresenter* Squares = TGlobePresenter::CreateNamed<TPointPresenter>(Layer);
    TPolylinePresenter* Lines = TGlobePresenter::CreateNamed<TPolylinePresenter>(Layer);

    explicit TGridMap(bool index)
    {
        Map.GetCanvas().Resize(Width, Height, 96);
        Layer->SetSpatialIndex(index);
        Squares->SetPointType(ppSquare);
        Squares->SetPointSize(5);
        Squares->PointBrush().SetBrushColor(0x00FF00);
        Squares->SetTitleAlignment(taRight);
        Lines->PolylinePen().SetPenColor(0xFF0000);
        int n = 0;
        for (const TGeoPoint& p : Scatter()) {
            auto* point = new TSinglePointObject(Layer, "P" + std::to_string(n), n, Squares);
            point->SetPosition(p);
            if (++n % 500 == 0) {
                auto* line = new TGeoDataObject(Layer, "", n, Lines);
                line->AddPoint(p);
                line->AddPoint({WrapFully(int64_t{p.Longitude} + 3 * D), p.Latitude / 2, 0});
            }
        }
    }
    void View(TGlobeProjection projection, long double nmAcross, int32_t longitude, int32_t latitude,
              int dateLineAt = 0)
    {
        Map.SetProjection(projection);
        if (nmAcross > 0)
            Map.SetZoom(Width / (nmAcross * NM));
        Map.CenterOn(longitude, latitude);
        if (dateLineAt > 0) {
            TPrjModel& model = *Map.GetProjectionModel();
            ASSERT_EQ(model.CentralMeridian(), 0);
            model.XOrigin = dateLineAt - static_cast<int32_t>(std::lround(180 * D * Map.GetScaleFactor()));
            Map.Redraw();
        }
    }
    // A frame as the window paints one: bounds and visibility, then drawing.
    const QImage& Frame()
    {
        Map.GetCanvas().Clear(0);
        Layer->UpdateObjects();
        Layer->Render();
        Map.ClearRenderFlags();
        return Map.GetCanvas().Bitmap();
    }
    // Positions of the osDrawn objects, walking the whole list.
    std::vector<int> Drawn() const
    {
        std::vector<int> drawn;
        for (size_t i = 0; i < Layer->Objects().size(); ++i)
            if (Layer->Objects()[i]->State & osDrawn)
                drawn.push_back(static_cast<int>(i));
        return drawn;
    }
    std::vector<int> Shown() const
    {
        std::vector<int> shown;
        for (const TGlobeObject* object : Layer->ShownObjects())
            shown.push_back(Layer->IndexOfObject(object));
        return shown;
    }
    std::vector<TGlobeObjectStates> States() const
    {
        std::vector<TGlobeObjectStates> states;
        for (const TGlobeObject* object : Layer->Objects())
            states.push_back(object->State & (osDrawn | osChanged | osBoundsValid | osTooSmall));
        return states;
    }
};

// The indexed map against the walked one after a frame of each.
void ExpectSameFrame(TGridMap& indexed, TGridMap& walked)
{
    const QImage& a = indexed.Frame();
    const QImage& b = walked.Frame();
    EXPECT_TRUE(a == b) << "the pictures differ";
    EXPECT_EQ(indexed.Drawn(), walked.Drawn());
    EXPECT_EQ(indexed.Shown(), indexed.Drawn());
    EXPECT_EQ(indexed.States(), walked.States());
}

struct TViewCase {
    const char* Name;
    TGlobeProjection Projection;
    long double NmAcross;  // 0: the world fitted to the canvas
    double Longitude, Latitude;
    bool Zoomed;  // the index must leave most objects alone
    // Above 0: the flat map panned by its origin until 180 E lies at this
    // pixel, so that the map's east end shows with nothing beyond it.
    int DateLineAt = 0;
};

const TViewCase Views[] = {
    {"globe, world", gpSpherical, 0, 10, 30, false},
    {"globe, 500 NM over 51 N", gpSpherical, 500, 10, 51, true},
    {"globe, 500 NM over the pole", gpSpherical, 500, 30, 89.5, true},
    {"globe, 500 NM on the date line", gpSpherical, 500, 180, -10, true},
    {"Mercator, world", gpMercator, 0, 0, 0, false},
    {"Mercator, 500 NM over 51 N", gpMercator, 500, 10, 51, true},
    {"Mercator, 500 NM on the date line", gpMercator, 500, -179.5, -10, true},
    {"Mercator, 500 NM at 80 N", gpMercator, 500, 0, 80, true},
    {"Mercator, 500 NM, the map's east end at the left", gpMercator, 500, 0, -10, true, 60},
};

int32_t Units(double degrees)
{
    return static_cast<int32_t>(degrees * D);
}

// The point made from the scatter's n-th entry: 1500 to 2099 lie round 51 N 10 E.
TSinglePointObject* Point(TGridMap& m, int n)
{
    for (TGlobeObject* object : m.Layer->Objects())
        if (auto* point = dynamic_cast<TSinglePointObject*>(object); point && point->ID == n)
            return point;
    ADD_FAILURE() << "no point " << n;
    return nullptr;
}

} // namespace

TEST(LayerGrid, FramesMatchTheWalkOverEveryObject)
{
    TGridMap indexed(true), walked(false);
    for (const TViewCase& v : Views) {
        SCOPED_TRACE(v.Name);
        for (TGridMap* m : {&indexed, &walked})
            m->View(v.Projection, v.NmAcross, Units(v.Longitude), Units(v.Latitude), v.DateLineAt);
        // The first frame at a new scale walks everything and files the
        // objects; the next ones go through the grid.
        ExpectSameFrame(indexed, walked);
        for (TGridMap* m : {&indexed, &walked})
            m->Map.Redraw();
        ExpectSameFrame(indexed, walked);
        const size_t count = indexed.Layer->ObjectCount();
        if (v.Zoomed) {
            EXPECT_LT(indexed.Layer->VisitedObjects(), count / 4);
            EXPECT_FALSE(indexed.Drawn().empty());
        }
        // Panned at the same scale, then a paint without a redraw.
        for (TGridMap* m : {&indexed, &walked}) {
            if (v.DateLineAt > 0)
                m->Map.GetProjectionModel()->XOrigin += 40;
            else
                m->Map.CenterOn(Units(v.Longitude + 1.5), Units(v.Latitude - 0.5));
            m->Map.Redraw();
        }
        ExpectSameFrame(indexed, walked);
        ExpectSameFrame(indexed, walked);
        EXPECT_EQ(walked.Layer->VisitedObjects(), count);
    }
}

TEST(LayerGrid, FollowsObjectsThatChange)
{
    TGridMap indexed(true), walked(false);
    struct TChange {
        const char* Name;
        void (*Apply)(TGridMap&);
    };
    const TChange changes[] = {
        {"a far object moves into view", [](TGridMap& m) {
             Point(m, 0)->SetPosition({10 * D, 51 * D, 0});
         }},
        {"an object in view moves away", [](TGridMap& m) {
             Point(m, 1600)->SetPosition({-100 * D, -40 * D, 0});
         }},
        {"hidden", [](TGridMap& m) { Point(m, 1601)->SetHidden(true); }},
        {"shown again", [](TGridMap& m) { Point(m, 1601)->SetHidden(false); }},
        {"selected", [](TGridMap& m) { m.Map.SetSelectedObject(Point(m, 1602)); }},
        {"moved to the top of the list", [](TGridMap& m) { m.Layer->GetObject(0)->SetIndex(m.Layer->ObjectCount() - 1); }},
        {"deleted", [](TGridMap& m) { Point(m, 1603)->Delete(); }},
        {"added in view", [](TGridMap& m) {
             auto* point = new TSinglePointObject(m.Layer, "New", 0, m.Squares);
             point->SetPosition({11 * D, 50 * D, 0});
         }},
        {"larger symbols", [](TGridMap& m) { m.Squares->SetPointSize(9); }},
        {"the bounds recomputed between frames", [](TGridMap& m) {
             TSinglePointObject* point = Point(m, 1604);
             point->SetPosition({9 * D, 52 * D, 0});
             point->HitTest({9 * D, 52 * D, 0});
         }},
    };
    for (TGridMap* m : {&indexed, &walked})
        m->View(gpMercator, 500, 10 * D, 51 * D);
    ExpectSameFrame(indexed, walked);
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        for (TGridMap* m : {&indexed, &walked}) {
            change.Apply(*m);
            m->Map.Redraw();
        }
        ExpectSameFrame(indexed, walked);
        for (TGridMap* m : {&indexed, &walked})
            m->Map.Redraw();
        ExpectSameFrame(indexed, walked);
        EXPECT_LT(indexed.Layer->VisitedObjects(), static_cast<size_t>(indexed.Layer->ObjectCount()) / 4);
    }
}

TEST(LayerGrid, RenderHandlerThatDeletesObjectsIsSafe)
{
    TGridMap map(true);
    map.View(gpMercator, 500, 10 * D, 51 * D);
    map.Frame();
    map.Map.Redraw();
    map.Frame();
    ASSERT_GT(map.Drawn().size(), 4u);
    // Each object drawn takes the next drawn one with it.
    int rendered = 0;
    map.Map.OnRenderObject = [&](TLayeredGlobe*, TGlobeObject* object, bool& done) {
        ++rendered;
        const auto& shown = map.Layer->ShownObjects();
        const auto it = std::find(shown.begin(), shown.end(), object);
        if (it != shown.end() && it + 1 != shown.end())
            (*(it + 1))->Delete();
        done = false;
    };
    const size_t before = map.Drawn().size();
    map.Map.Redraw();
    map.Frame();
    EXPECT_GT(rendered, 0);
    EXPECT_LT(static_cast<size_t>(rendered), before);
    map.Map.OnRenderObject = nullptr;
    map.Map.Redraw();
    EXPECT_NO_FATAL_FAILURE(map.Frame());
}
