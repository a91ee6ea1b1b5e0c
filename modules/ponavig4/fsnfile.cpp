// Composing and reading FSNavigator 4 plan files.
#include "modules/ponavig4/fsnfile.h"

#include <cstring>
#include <utility>

#include "modules/modlib/importtext.h"
#include "modules/modlib/navcalc.h"
#include "platform/records.h"

namespace {

// The layout constants chain together: 16 header bytes plus the 256-byte description end at 272.
// The six 8-byte table pairs (48 bytes) end at 320. The aircraft block, a 31-byte name, one byte
// and nine u32 values, takes 68 bytes and ends at 388, where the points begin.
constexpr uint32_t DescriptionSize = 256;
constexpr uint32_t SectionTableOffset = 272;
constexpr uint32_t SectionTableSize = 48;
constexpr uint32_t AircraftOffset = 320;
constexpr uint32_t PointSize = 10;
constexpr uint32_t NameSize = 42;

void PutU16(std::string& out, uint16_t v)
{
    uint8_t b[2];
    PutU16LE(b, v);
    out.append(reinterpret_cast<const char*>(b), 2);
}

void PutU32(std::string& out, uint32_t v)
{
    uint8_t b[4];
    PutU32LE(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

void PutF32(std::string& out, double v)
{
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits);
}

// Text in a zero-padded field of Size bytes, cut to fit (a full field has no
// terminator).
void PutField(std::string& out, const std::string& text, size_t size)
{
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    out += field;
}

// An indicated airspeed from a true one at the cruise altitude, raised to
// the next multiple of ten.
uint32_t RoundedIas(double trueSpeed, double altitude)
{
    // The loop rounds up to a multiple of ten, for example 243 becomes 250, while 250 stays as it
    // is.
    int32_t ias = tas_to_ias(trueSpeed, altitude);
    while (ias % 10 != 0)
        ++ias;
    return static_cast<uint32_t>(ias);
}

float F32At(const uint8_t* p)
{
    const uint32_t bits = GetU32LE(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

std::string compose_fsn_file(const std::string& Description, const TAircraftBlock& Aircraft,
                             const std::vector<TFsnPoint>& Points)
{
    const auto n = static_cast<uint32_t>(Points.size());
    const TAircraftBlock& a = Aircraft;
    std::string out;
    // The size field comes first and must equal the final length, for example 388 + 52 * 2 + 12 =
    // 504 for two points.
    PutU32(out, fsn_file_size(n));
    out += "FPi";
    out.append(9, '\0');
    // The description always keeps a terminator.
    PutField(out, Description.substr(0, DescriptionSize - 1), DescriptionSize);

    // For three points the names start at 388 + 30 = 418 and the trailer at 388 + 156 = 544, whose
    // 12 bytes end at 556, the size written above.
    const uint32_t namesOffset = FSN_POINTS_OFFSET + PointSize * n;
    const uint32_t trailerOffset = FSN_POINTS_OFFSET + (PointSize + NameSize) * n;
    // The order of the pairs is fixed: read_fsn_points takes the points from the second pair, at
    // table bytes 8 and 12.
    for (const auto& [offset, items] : {std::pair<uint32_t, uint32_t>{AircraftOffset, 1}, {FSN_POINTS_OFFSET, n},
                                        {0, 0}, {trailerOffset, 1}, {namesOffset, n}, {0, 0}}) {
        PutU32(out, offset);
        PutU32(out, items);
    }

    // The same rounded cruise speed goes into both the aircraft block and the trailer.
    const uint32_t cruiseIas = RoundedIas(a.CruiseSpeed, a.CruiseAlt);
    PutField(out, FixedString(a.Name), 31);
    out += '\x01';
    PutU32(out, RoundedIas(a.ClimbSpeed, a.CruiseAlt));
    PutU32(out, a.ClimbFuel);
    PutU32(out, a.ClimbRate);
    PutU32(out, cruiseIas);
    PutU32(out, a.CruiseFuel);
    PutU32(out, a.CruiseAlt);
    PutU32(out, RoundedIas(a.DescentSpeed, a.CruiseAlt));
    PutU32(out, a.DescentFuel);
    PutU32(out, a.DescentRate);

    // All points come before all names, which is what namesOffset assumes.
    for (const TFsnPoint& p : Points) {
        PutU16(out, p.Kind);
        PutF32(out, p.Latitude);
        PutF32(out, p.Longitude);
    }
    for (const TFsnPoint& p : Points)
        PutField(out, p.Name, NameSize);
    PutU32(out, cruiseIas);
    PutU32(out, a.CruiseAlt);
    PutU32(out, a.CruiseAlt);
    return out;
}

bool read_fsn_points(std::string_view Data, std::vector<TFsnPoint>& Points)
{
    Points.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(Data.data());
    const size_t size = Data.size();
    // The size field first: a file cut short, or grown, is not read at all.
    if (size < SectionTableOffset + SectionTableSize || GetU32LE(bytes) != size)
        return false;
    // Only the first two mark bytes are checked.
    if (bytes[4] != 'F' || bytes[5] != 'P')
        return false;
    // These values are held in 64 bits so that offset + i * PointSize in the loop cannot wrap.
    const uint64_t offset = GetU32LE(bytes + SectionTableOffset + 8);
    const uint64_t count = GetU32LE(bytes + SectionTableOffset + 12);
    // Every point the table promises must be in the file, whole.
    if (offset > size || count > (size - offset) / PointSize)
        return false;
    // The points are collected apart from the output and swapped in only at the end, so a bad
    // point partway through returns with Points still empty from the clear above.
    std::vector<TFsnPoint> points;
    points.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + offset + i * PointSize;
        TFsnPoint point;
        point.Kind = GetU16LE(p);
        point.Latitude = F32At(p + 2);
        point.Longitude = F32At(p + 6);
        if (!is_plan_position(point.Latitude, point.Longitude))
            return false;
        points.push_back(std::move(point));
    }
    Points.swap(points);
    return true;
}
