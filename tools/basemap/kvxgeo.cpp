// The .kvxgeo text form: writer, strict reader and the file round trip.
#include "tools/basemap/kvxgeo.h"

#include <charconv>
#include <cstdint>

#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

void AppendPoints(std::string& out, const TKvxGeoLine& points)
{
    for (const TGeoPoint& p : points) {
        out += std::to_string(p.Longitude);
        out += ' ';
        out += std::to_string(p.Latitude);
        out += '\n';
    }
}

// Walks the text line by line, skipping comments, and keeps the line number
// for messages.
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : text_(text) {}

    // The next line that is not a comment; false at the end of the text.
    bool Next(std::string_view& line)
    {
        while (pos_ < text_.size()) {
            const size_t end = text_.find('\n', pos_);
            const size_t stop = end == std::string_view::npos ? text_.size() : end;
            line = text_.substr(pos_, stop - pos_);
            pos_ = stop == text_.size() ? stop : stop + 1;
            ++number_;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty() && line.front() == '#')
                continue;
            return true;
        }
        return false;
    }

    // The next line that is not a comment; its absence is a fault.
    std::string_view Require(const char* what)
    {
        std::string_view line;
        if (!Next(line))
            Fail(std::string("File ends where ") + what + " was expected");
        return line;
    }

    [[noreturn]] void Fail(const std::string& reason) const
    {
        throw EKvxGeoError("kvxgeo line " + std::to_string(number_) + ": " + reason);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

bool ParseInt(std::string_view text, int64_t& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

// "<keyword> <count>" with a count from 1 to max.
int64_t ParseCountLine(TLineReader& reader, std::string_view line, std::string_view keyword, int64_t min)
{
    int64_t count = 0;
    if (line.size() <= keyword.size() + 1 || line.substr(0, keyword.size()) != keyword ||
        line[keyword.size()] != ' ' || !ParseInt(line.substr(keyword.size() + 1), count))
        reader.Fail("Expected \"" + std::string(keyword) + " <count>\", found \"" + std::string(line) + "\"");
    // Far more than any base map holds; stops a wild count before it sizes a vector.
    constexpr int64_t MaxCount = 100'000'000;
    if (count < min || count > MaxCount)
        reader.Fail("Bad " + std::string(keyword) + " count " + std::to_string(count));
    return count;
}

TGeoPoint ParsePoint(TLineReader& reader, std::string_view line)
{
    const size_t space = line.find(' ');
    int64_t lon = 0, lat = 0;
    if (space == std::string_view::npos || !ParseInt(line.substr(0, space), lon) ||
        !ParseInt(line.substr(space + 1), lat))
        reader.Fail("Expected \"<longitude> <latitude>\", found \"" + std::string(line) + "\"");
    if (lon < -GlobeUnitsHalfTurn || lon >= GlobeUnitsHalfTurn || lat < -GlobeUnitsQuarterTurn ||
        lat > GlobeUnitsQuarterTurn)
        reader.Fail("Point out of range: " + std::string(line));
    TGeoPoint p;
    p.Longitude = static_cast<int32_t>(lon);
    p.Latitude = static_cast<int32_t>(lat);
    return p;
}

TKvxGeoLine ParsePoints(TLineReader& reader, int64_t count)
{
    TKvxGeoLine points;
    points.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const TGeoPoint p = ParsePoint(reader, reader.Require("a point"));
        if (!points.empty() && points.back() == p)
            reader.Fail("Point repeats the one before it");
        points.push_back(p);
    }
    return points;
}

} // namespace

std::string KvxGeoToText(const TKvxGeo& geo)
{
    if (geo.Source.find_first_of("\r\n") != std::string::npos)
        throw EKvxGeoError("kvxgeo: the source text holds a line break");
    std::string out(KvxGeoSignature);
    out += '\n';
    if (!geo.Source.empty())
        out += "source " + geo.Source + '\n';
    for (const TKvxGeoPolygon& polygon : geo.Polygons) {
        if (polygon.Rings.empty())
            throw EKvxGeoError("kvxgeo: a polygon without rings");
        out += "polygon " + std::to_string(polygon.Rings.size()) + '\n';
        for (const TKvxGeoLine& ring : polygon.Rings) {
            if (ring.size() < 3)
                throw EKvxGeoError("kvxgeo: a ring of fewer than 3 points");
            out += "ring " + std::to_string(ring.size()) + '\n';
            AppendPoints(out, ring);
        }
    }
    for (const TKvxGeoLine& line : geo.Lines) {
        if (line.size() < 2)
            throw EKvxGeoError("kvxgeo: a line of fewer than 2 points");
        out += "line " + std::to_string(line.size()) + '\n';
        AppendPoints(out, line);
    }
    out += "end\n";
    return out;
}

TKvxGeo KvxGeoFromText(std::string_view text)
{
    TLineReader reader(text);
    TKvxGeo geo;
    if (reader.Require("the signature") != KvxGeoSignature)
        reader.Fail("Not a kvxgeo file (the first line must be \"KVXGEO 1\")");
    bool ended = false;
    std::string_view line;
    while (reader.Next(line)) {
        if (ended) {
            if (line.empty())
                continue;
            reader.Fail("Text after \"end\"");
        }
        if (line == "end") {
            ended = true;
        } else if (line.starts_with("source ")) {
            geo.Source = std::string(line.substr(7));
        } else if (line.starts_with("polygon")) {
            const int64_t rings = ParseCountLine(reader, line, "polygon", 1);
            TKvxGeoPolygon polygon;
            for (int64_t r = 0; r < rings; ++r) {
                const int64_t points = ParseCountLine(reader, reader.Require("a ring"), "ring", 3);
                polygon.Rings.push_back(ParsePoints(reader, points));
            }
            geo.Polygons.push_back(std::move(polygon));
        } else if (line.starts_with("line")) {
            const int64_t points = ParseCountLine(reader, line, "line", 2);
            geo.Lines.push_back(ParsePoints(reader, points));
        } else {
            reader.Fail("Unknown entry \"" + std::string(line) + "\"");
        }
    }
    if (!ended)
        reader.Fail("File ends without \"end\"");
    return geo;
}

void SaveKvxGeo(const std::string& fileName, const TKvxGeo& geo)
{
    const std::string text = KvxGeoToText(geo);
    if (const int rc = WriteFileAtomic(fileName, text); rc != 0)
        throw EKvxGeoError("Can't write " + fileName + ": " + SysErrorMessage(rc));
}

TKvxGeo LoadKvxGeo(const std::string& fileName)
{
    std::string text;
    if (const int rc = ReadWholeFile(fileName, text, uint64_t{1} << 31); rc != 0)
        throw EKvxGeoError("Can't read " + fileName + ": " + SysErrorMessage(rc));
    try {
        return KvxGeoFromText(text);
    } catch (const EKvxGeoError& e) {
        throw EKvxGeoError(fileName + ": " + e.what());
    }
}
