// TopoJSON decoding: the document through Qt's JSON reader, then arcs,
// objects and geometries checked one by one, and the polygon and mesh products.
#include "tools/basemap/topojson.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

[[noreturn]] void Fail(const std::string& reason)
{
    throw ETopoJsonError("TopoJSON: " + reason);
}

QJsonArray RequireArray(const QJsonValue& value, const std::string& what)
{
    if (!value.isArray())
        Fail(what + " is not an array");
    return value.toArray();
}

double RequireNumber(const QJsonValue& value, const std::string& what)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        Fail(what + " is not a number");
    return value.toDouble();
}

// The quantization transform: position = quantized x scale + translate.
struct TTransform {
    bool Present = false;
    double Scale[2] = {1, 1};
    double Translate[2] = {0, 0};
};

TTransform ParseTransform(const QJsonObject& root)
{
    TTransform t;
    if (!root.contains("transform"))
        return t;
    const QJsonObject obj = root.value("transform").toObject();
    const QJsonArray scale = RequireArray(obj.value("scale"), "transform.scale");
    const QJsonArray translate = RequireArray(obj.value("translate"), "transform.translate");
    if (scale.size() != 2 || translate.size() != 2)
        Fail("transform.scale and transform.translate need two numbers each");
    for (int i = 0; i < 2; ++i) {
        t.Scale[i] = RequireNumber(scale[i], "transform.scale");
        t.Translate[i] = RequireNumber(translate[i], "transform.translate");
    }
    t.Present = true;
    return t;
}

// With a transform, each arc's positions are quantized integers and every
// position after the first is a step from the one before. The running sum
// stays in whole numbers, so arcs that meet decode to exactly equal positions.
std::vector<std::vector<TTopoPosition>> ParseArcs(const QJsonObject& root, const TTransform& t)
{
    const QJsonArray arcs = RequireArray(root.value("arcs"), "arcs");
    std::vector<std::vector<TTopoPosition>> out;
    out.reserve(static_cast<size_t>(arcs.size()));
    for (qsizetype a = 0; a < arcs.size(); ++a) {
        const std::string what = "arc " + std::to_string(a);
        const QJsonArray positions = RequireArray(arcs[a], what);
        if (positions.size() < 2)
            Fail(what + " has fewer than 2 positions");
        std::vector<TTopoPosition> arc;
        arc.reserve(static_cast<size_t>(positions.size()));
        double x = 0, y = 0;
        for (const QJsonValue& pv : positions) {
            const QJsonArray p = RequireArray(pv, what + " position");
            if (p.size() < 2)
                Fail(what + " has a position of fewer than 2 numbers");
            const double px = RequireNumber(p[0], what);
            const double py = RequireNumber(p[1], what);
            if (t.Present) {
                x += px;
                y += py;
                arc.push_back({x * t.Scale[0] + t.Translate[0], y * t.Scale[1] + t.Translate[1]});
            } else {
                arc.push_back({px, py});
            }
        }
        out.push_back(std::move(arc));
    }
    return out;
}

TArcRefs ParseRefs(const QJsonValue& value, size_t arcCount, const std::string& what)
{
    const QJsonArray refs = RequireArray(value, what);
    if (refs.isEmpty())
        Fail(what + " is empty");
    TArcRefs out;
    for (const QJsonValue& r : refs) {
        const double d = RequireNumber(r, what);
        // Exactly an integer, and one that names an arc there (~i for i in range).
        if (d != std::floor(d) || d < -static_cast<double>(arcCount) || d >= static_cast<double>(arcCount))
            Fail(what + " names arc " + std::to_string(static_cast<long long>(d)) + " of " +
                 std::to_string(arcCount));
        out.push_back(static_cast<int32_t>(d));
    }
    return out;
}

std::vector<TArcRefs> ParseRefLists(const QJsonValue& value, size_t arcCount, const std::string& what)
{
    std::vector<TArcRefs> out;
    for (const QJsonValue& list : RequireArray(value, what))
        out.push_back(ParseRefs(list, arcCount, what));
    return out;
}

void ParseGeometry(const QJsonObject& obj, size_t arcCount, const std::string& what, int depth,
                   std::vector<TTopoGeometry>& out)
{
    // Collections inside collections are allowed, a file that nests without end is not.
    if (depth > 32)
        Fail(what + " nests collections too deeply");
    const QJsonValue type = obj.value("type");
    if (type.isString() && type.toString() == "GeometryCollection") {
        const QJsonArray geometries = RequireArray(obj.value("geometries"), what + ".geometries");
        for (qsizetype i = 0; i < geometries.size(); ++i) {
            if (!geometries[i].isObject())
                Fail(what + " holds a geometry that is not an object");
            ParseGeometry(geometries[i].toObject(), arcCount, what + "[" + std::to_string(i) + "]", depth + 1, out);
        }
        return;
    }
    TTopoGeometry g;
    if (type.isString())
        g.Type = type.toString().toStdString();
    else if (!type.isNull())
        Fail(what + " has no type");
    const QJsonValue id = obj.value("id");
    if (id.isString())
        g.Id = id.toString().toStdString();
    else if (id.isDouble())
        g.Id = QString::number(id.toDouble(), 'g', 17).toStdString();
    g.Name = obj.value("properties").toObject().value("name").toString().toStdString();

    const QJsonValue arcs = obj.value("arcs");
    if (g.Type == "LineString") {
        g.Lines.push_back(ParseRefs(arcs, arcCount, what));
    } else if (g.Type == "MultiLineString") {
        g.Lines = ParseRefLists(arcs, arcCount, what);
    } else if (g.Type == "Polygon") {
        g.Polygons.push_back(ParseRefLists(arcs, arcCount, what));
    } else if (g.Type == "MultiPolygon") {
        for (const QJsonValue& polygon : RequireArray(arcs, what))
            g.Polygons.push_back(ParseRefLists(polygon, arcCount, what));
    } else if (g.Type != "Point" && g.Type != "MultiPoint" && !g.Type.empty()) {
        Fail(what + " has the unknown type \"" + g.Type + "\"");
    }
    for (const auto& polygon : g.Polygons)
        if (polygon.empty())
            Fail(what + " has a polygon without rings");
    out.push_back(std::move(g));
}

const std::vector<TTopoGeometry>& FindObject(const TTopology& topology, const std::string& name)
{
    const auto it = topology.Objects.find(name);
    if (it == topology.Objects.end())
        Fail("no object \"" + name + "\"");
    return it->second;
}

// Degrees to globe units; consecutive points that round to the same globe
// point are kept once.
TKvxGeoLine ToGlobeUnits(const std::vector<TTopoPosition>& positions)
{
    TKvxGeoLine out;
    out.reserve(positions.size());
    for (const TTopoPosition& p : positions) {
        const TGeoPoint g = DegreesToGeoPoint(p);
        if (out.empty() || !(out.back() == g))
            out.push_back(g);
    }
    return out;
}

} // namespace

TTopology ParseTopology(std::string_view json)
{
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (doc.isNull())
        Fail("not valid JSON (" + error.errorString().toStdString() + " at byte " +
             std::to_string(error.offset) + ")");
    const QJsonObject root = doc.object();
    if (root.value("type").toString() != "Topology")
        Fail("the document is not a Topology");

    TTopology topology;
    topology.Arcs = ParseArcs(root, ParseTransform(root));
    const QJsonValue objects = root.value("objects");
    if (!objects.isObject())
        Fail("objects is not an object");
    const QJsonObject objs = objects.toObject();
    for (auto it = objs.begin(); it != objs.end(); ++it) {
        if (!it.value().isObject())
            Fail("object \"" + it.key().toStdString() + "\" is not an object");
        std::vector<TTopoGeometry> geometries;
        ParseGeometry(it.value().toObject(), topology.Arcs.size(), "object \"" + it.key().toStdString() + "\"", 0,
                      geometries);
        topology.Objects[it.key().toStdString()] = std::move(geometries);
    }
    return topology;
}

TTopology LoadTopology(const std::string& fileName)
{
    std::string text;
    if (const int rc = ReadWholeFile(fileName, text, uint64_t{1} << 31); rc != 0)
        throw ETopoJsonError("Can't read " + fileName + ": " + SysErrorMessage(rc));
    try {
        return ParseTopology(text);
    } catch (const ETopoJsonError& e) {
        throw ETopoJsonError(fileName + ": " + e.what());
    }
}

std::vector<TTopoPosition> StitchArcs(const TTopology& topology, const TArcRefs& refs)
{
    std::vector<TTopoPosition> out;
    for (const int32_t ref : refs) {
        const auto& arc = topology.Arcs.at(static_cast<size_t>(ArcIndex(ref)));
        const bool reversed = ref < 0;
        const TTopoPosition& first = reversed ? arc.back() : arc.front();
        if (!out.empty() && !(out.back() == first))
            Fail("arc " + std::to_string(ref) + " does not start where the arc before it ends");
        const size_t skip = out.empty() ? 0 : 1;
        if (reversed)
            out.insert(out.end(), arc.rbegin() + static_cast<std::ptrdiff_t>(skip), arc.rend());
        else
            out.insert(out.end(), arc.begin() + static_cast<std::ptrdiff_t>(skip), arc.end());
    }
    return out;
}

TGeoPoint DegreesToGeoPoint(const TTopoPosition& position)
{
    // A few turns either way are accepted; values past that are not
    // positions, and would overflow the conversion.
    if (!(std::fabs(position.Longitude) <= 1800) || !(std::fabs(position.Latitude) <= 1800))
        Fail("position out of range");
    // In long double: a degree value times 5,400,000 rounds to the same globe
    // unit however the file's decimals fell.
    int64_t lon = std::llroundl(static_cast<long double>(position.Longitude) * GlobeUnitsPerDegree);
    int64_t lat = std::llroundl(static_cast<long double>(position.Latitude) * GlobeUnitsPerDegree);
    lat = std::clamp<int64_t>(lat, -GlobeUnitsQuarterTurn, GlobeUnitsQuarterTurn);
    lon %= GlobeUnitsFullTurn;
    if (lon >= GlobeUnitsHalfTurn)
        lon -= GlobeUnitsFullTurn;
    if (lon < -GlobeUnitsHalfTurn)
        lon += GlobeUnitsFullTurn;
    TGeoPoint p;
    p.Longitude = static_cast<int32_t>(lon);
    p.Latitude = static_cast<int32_t>(lat);
    return p;
}

std::vector<TKvxGeoPolygon> ObjectPolygons(const TTopology& topology, const std::string& objectName,
                                           TConversionStats* stats)
{
    TConversionStats local;
    std::vector<TKvxGeoPolygon> out;
    for (const TTopoGeometry& g : FindObject(topology, objectName)) {
        if (!g.Lines.empty())
            Fail("object \"" + objectName + "\" holds lines where polygons were expected");
        for (const auto& polygon : g.Polygons) {
            TKvxGeoPolygon result;
            for (size_t r = 0; r < polygon.size(); ++r) {
                const std::vector<TTopoPosition> positions = StitchArcs(topology, polygon[r]);
                if (positions.size() < 2 || !(positions.front() == positions.back()))
                    Fail("a ring of object \"" + objectName + "\" does not close");
                TKvxGeoLine ring = ToGlobeUnits(positions);
                // The closing point goes: rings are closed implicitly.
                if (ring.size() > 1 && ring.front() == ring.back())
                    ring.pop_back();
                if (ring.size() < 3) {
                    ++local.DroppedRings;
                    if (r == 0)
                        break;  // no outline, no polygon; its holes go with it
                    continue;
                }
                result.Rings.push_back(std::move(ring));
            }
            if (result.Rings.empty())
                ++local.DroppedPolygons;
            else
                out.push_back(std::move(result));
        }
    }
    if (stats)
        *stats = local;
    return out;
}

std::vector<TKvxGeoLine> InteriorMesh(const TTopology& topology, const std::string& objectName)
{
    // The geometries (by position in the object) that use each arc.
    std::vector<std::set<size_t>> users(topology.Arcs.size());
    const std::vector<TTopoGeometry>& geometries = FindObject(topology, objectName);
    for (size_t gi = 0; gi < geometries.size(); ++gi) {
        const TTopoGeometry& g = geometries[gi];
        for (const auto& polygon : g.Polygons)
            for (const TArcRefs& ring : polygon)
                for (const int32_t ref : ring)
                    users[static_cast<size_t>(ArcIndex(ref))].insert(gi);
        for (const TArcRefs& line : g.Lines)
            for (const int32_t ref : line)
                users[static_cast<size_t>(ArcIndex(ref))].insert(gi);
    }
    std::vector<TKvxGeoLine> out;
    for (size_t a = 0; a < users.size(); ++a) {
        if (users[a].size() < 2)
            continue;
        TKvxGeoLine line = ToGlobeUnits(topology.Arcs[a]);
        if (line.size() >= 2)
            out.push_back(std::move(line));
    }
    return out;
}
