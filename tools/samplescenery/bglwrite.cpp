// The BGL writer; see bglwrite.h.
#include "tools/samplescenery/bglwrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// ---- Bytes ------------------------------------------------------------------------------

TBglBytes& TBglBytes::U8(uint8_t v)
{
    Data.push_back(v);
    return *this;
}

TBglBytes& TBglBytes::U16(uint16_t v)
{
    Data.push_back(static_cast<uint8_t>(v));
    Data.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

TBglBytes& TBglBytes::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

TBglBytes& TBglBytes::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
}

TBglBytes& TBglBytes::Chars(std::string_view text, size_t Width)
{
    if (Width != 0 && text.size() > Width)
        text = text.substr(0, Width);
    Data.insert(Data.end(), text.begin(), text.end());
    if (Width > text.size())
        Zeros(Width - text.size());
    return *this;
}

TBglBytes& TBglBytes::Zeros(size_t n)
{
    Data.insert(Data.end(), n, 0);
    return *this;
}

TBglBytes& TBglBytes::Append(const TBglBytes& other)
{
    Data.insert(Data.end(), other.Data.begin(), other.Data.end());
    return *this;
}

void TBglBytes::PatchU16(size_t At, uint16_t v)
{
    Data.at(At) = static_cast<uint8_t>(v);
    Data.at(At + 1) = static_cast<uint8_t>(v >> 8);
}

void TBglBytes::PatchU32(size_t At, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        Data.at(At + i) = static_cast<uint8_t>(v >> (8 * i));
}

// ---- Units -------------------------------------------------------------------------------

uint32_t BglLat(double Degrees) { return static_cast<uint32_t>(std::llround((90.0 - Degrees) / 180.0 * 536870912.0)); }

uint32_t BglLon(double Degrees)
{
    return static_cast<uint32_t>(std::llround((Degrees + 180.0) / 360.0 * 805306368.0));
}

namespace {

int Symbol(char c)
{
    if (c >= '0' && c <= '9')
        return 2 + (c - '0');
    if (c >= 'A' && c <= 'Z')
        return 12 + (c - 'A');
    return 0;
}

} // namespace

uint32_t BglIdentValue(std::string_view Ident)
{
    uint32_t v = 0;
    for (char c : Ident)
        v = v * 38 + static_cast<uint32_t>(Symbol(c));
    return v;
}

uint32_t BglIdent(std::string_view Ident) { return BglIdentValue(Ident) << 5; }

uint32_t BglRegion(std::string_view Region, std::string_view Airport)
{
    uint32_t code = 0;
    if (Region.size() == 1)
        code = static_cast<uint32_t>(Symbol(Region[0]));
    else if (Region.size() >= 2)
        code = static_cast<uint32_t>(Symbol(Region[0]) * 38 + Symbol(Region[1]));
    return code | BglIdentValue(Airport) << 11;
}

float SceneryMagVar(double EastDegrees)
{
    double west = std::fmod(360.0 - EastDegrees, 360.0);
    if (west < 0)
        west += 360.0;
    const float stored = static_cast<float>(west);
    return stored >= 360.0f ? 0.0f : stored;  // a hair east of 0 rounds up to a full turn
}

// ---- Records -------------------------------------------------------------------------------

namespace {

// A record or sub-record: kind, a size word patched at the end, the body.
class TRecord {
public:
    explicit TRecord(uint16_t kind) { Bytes.U16(kind).U32(0); }
    TBglBytes Done()
    {
        Bytes.PatchU32(2, static_cast<uint32_t>(Bytes.Size()));
        return Bytes;
    }
    TBglBytes Bytes;
};

TBglBytes NameSubRecord(std::string_view name)
{
    TRecord r(0x19);
    r.Bytes.Chars(name);
    return r.Done();
}

void Neighbour(TBglBytes& b, const TBglNeighbour& n)
{
    b.U32(BglIdent(n.Ident) | n.Type);
    b.U32(BglRegion(n.Region, n.Airport));
    b.F32(n.MinAltitudeM);
}

} // namespace

TBglBytes VorRecord(const TBglVor& v)
{
    TRecord r(0x13);
    r.Bytes.U8(v.Type).U8(v.Flags).U32(v.Lon).U32(v.Lat).I32(v.ElevationMm).U32(v.FreqHz).F32(v.RangeM);
    r.Bytes.F32(v.MagVar).U32(BglIdent(v.Ident)).U32(BglRegion(v.Region, v.Airport));
    if (v.Localizer) {
        TRecord s(0x14);
        s.Bytes.U16(0).F32(v.Localizer->Heading).F32(v.Localizer->Width);
        r.Bytes.Append(s.Done());
    }
    if (v.GlideSlope) {
        const TBglGlideSlope& g = *v.GlideSlope;
        TRecord s(0x15);
        s.Bytes.U16(0).U32(g.Lon).U32(g.Lat).I32(g.ElevationMm).F32(g.RangeM).F32(g.Pitch);
        r.Bytes.Append(s.Done());
    }
    if (v.Dme) {
        TRecord s(0x16);
        s.Bytes.U16(0).U32(v.Lon).U32(v.Lat).I32(v.ElevationMm).F32(v.RangeM);
        r.Bytes.Append(s.Done());
    }
    if (v.Name)
        r.Bytes.Append(NameSubRecord(*v.Name));
    return r.Done();
}

TBglBytes NdbRecord(const TBglNdb& n)
{
    TRecord r(0x17);
    r.Bytes.U16(n.Type).U32(n.FreqHz).U32(n.Lon).U32(n.Lat).I32(n.ElevationMm).F32(n.RangeM).F32(n.MagVar);
    r.Bytes.U32(BglIdent(n.Ident)).U32(BglRegion(n.Region, n.Airport));
    r.Bytes.Append(NameSubRecord(n.Name));
    return r.Done();
}

TBglBytes MarkerRecord(const TBglMarker& m)
{
    TRecord r(0x18);
    r.Bytes.U8(0).U8(m.Which).U32(m.Lon).U32(m.Lat).I32(m.AltitudeMm).F32(m.Heading);
    r.Bytes.U32(BglIdent(m.Ident)).U32(BglRegion(m.Region));
    return r.Done();
}

TBglBytes WaypointRecord(const TBglWaypoint& w)
{
    TRecord r(0x22);
    r.Bytes.U8(w.Type).U8(static_cast<uint8_t>(w.Airways.size())).U32(w.Lon).U32(w.Lat).F32(w.MagVar);
    r.Bytes.U32(BglIdent(w.Ident)).U32(BglRegion(w.Region, w.Airport));
    for (const TBglAirway& a : w.Airways) {
        r.Bytes.U8(a.Type).Chars(a.Name, 8);
        Neighbour(r.Bytes, a.Next);
        Neighbour(r.Bytes, a.Prev);
    }
    return r.Done();
}

// ---- Airports -----------------------------------------------------------------------------

TBglBytes RunwaySubRecord(const TBglRunway& w)
{
    TRecord r(0x04);
    r.Bytes.U16(w.Surface).U8(w.Number).U8(w.Designator).U16(0).U32(w.PrimaryIls).U32(w.SecondaryIls);
    r.Bytes.U32(w.Lon).U32(w.Lat).I32(w.ElevationMm).F32(w.LengthM).F32(w.WidthM).F32(w.Heading);
    return r.Done();
}

TBglBytes FrequencySubRecord(const TBglFrequency& f)
{
    TRecord r(0x12);
    r.Bytes.U16(f.Type).U32(f.FreqHz).Chars(f.Name);
    return r.Done();
}

TBglBytes ParkingSubRecord(const TBglParkings& p)
{
    TRecord r(p.Extended ? 0x3D : 0x1B);
    r.Bytes.U16(p.Count ? *p.Count : static_cast<uint16_t>(p.Spots.size()));
    for (const TBglParking& s : p.Spots) {
        const uint32_t word = uint32_t{s.Name} | uint32_t{s.TypeAndNumber} << 8 |
                              static_cast<uint32_t>(s.Airlines.size() & 0xFF) << 24;
        r.Bytes.U32(word).F32(s.RadiusM).F32(s.Heading);
        if (p.Extended)
            r.Bytes.Zeros(16);
        r.Bytes.U32(s.Lon).U32(s.Lat);
        for (const std::string& code : s.Airlines)
            r.Bytes.Chars(code, 4);
    }
    return r.Done();
}

TBglBytes TaxiPointSubRecord(const std::vector<TBglTaxiPoint>& points)
{
    TRecord r(0x1A);
    r.Bytes.U16(static_cast<uint16_t>(points.size()));
    for (const TBglTaxiPoint& p : points)
        r.Bytes.U8(p.Type).U8(p.Flags).U16(p.Value).U32(p.Lon).U32(p.Lat);
    return r.Done();
}

TBglBytes TaxiPathSubRecord(const std::vector<TBglTaxiPath>& paths)
{
    TRecord r(0x1C);
    r.Bytes.U16(static_cast<uint16_t>(paths.size()));
    for (const TBglTaxiPath& p : paths) {
        r.Bytes.U16(p.Start).U16(p.End).U8(p.TypeByte).U8(p.More[0]).U8(p.More[1]).U8(p.More[2]);
        r.Bytes.F32(p.WidthM).U32(p.Value12).U32(p.Value16);
    }
    return r.Done();
}

TBglBytes ApronSubRecord(const std::vector<TBglPoint>& points)
{
    TRecord r(0x37);
    r.Bytes.U8(0).U16(static_cast<uint16_t>(points.size()));
    for (const TBglPoint& p : points)
        r.Bytes.U32(p.Lon).U32(p.Lat);
    return r.Done();
}

TBglBytes DeleteSubRecord(uint32_t Size)
{
    TRecord r(0x33);
    r.Bytes.Zeros(Size > 6 ? Size - 6 : 0);
    return r.Done();
}

size_t AirportNameOffset(const TBglAirport& a)
{
    return (a.LongForm ? 56 : 52) + (a.DeleteSize ? std::max<uint32_t>(*a.DeleteSize, 6) : 0);
}

TBglBytes AirportRecord(const TBglAirport& a)
{
    TRecord r(a.LongForm ? 0x3C : 0x03);
    // +6: counts of the sub-records as the scenery keeps them (not read).
    r.Bytes.U8(static_cast<uint8_t>(a.Runways.size())).U8(static_cast<uint8_t>(a.Frequencies.size())).Zeros(4);
    r.Bytes.U32(a.Lon).U32(a.Lat).I32(a.ElevationMm).Zeros(12).F32(a.MagVar).U32(BglIdent(a.Icao)).Zeros(8);
    if (a.LongForm)
        r.Bytes.Zeros(4);
    if (a.DeleteSize)
        r.Bytes.Append(DeleteSubRecord(*a.DeleteSize));
    r.Bytes.Append(NameSubRecord(a.Name));
    for (const TBglRunway& w : a.Runways)
        r.Bytes.Append(RunwaySubRecord(w));
    for (const TBglFrequency& f : a.Frequencies)
        r.Bytes.Append(FrequencySubRecord(f));
    for (const TBglParkings& p : a.Parkings)
        r.Bytes.Append(ParkingSubRecord(p));
    if (!a.TaxiPoints.empty())
        r.Bytes.Append(TaxiPointSubRecord(a.TaxiPoints));
    if (!a.TaxiPaths.empty())
        r.Bytes.Append(TaxiPathSubRecord(a.TaxiPaths));
    for (const auto& apron : a.Aprons)
        r.Bytes.Append(ApronSubRecord(apron));
    for (const TBglBytes& b : a.Extra)
        r.Bytes.Append(b);
    return r.Done();
}

// ---- Boundaries -----------------------------------------------------------------------------

TBglBytes BoundaryRecord(const TBglBoundary& b)
{
    TRecord r(0x20);
    r.Bytes.U8(b.Type).U8(0);
    for (uint32_t v : b.Fields)
        r.Bytes.U32(v);
    if (b.Frequency)
        r.Bytes.Append(FrequencySubRecord(*b.Frequency));
    if (b.Name) {
        TRecord s(0x19);
        s.Bytes.U16(0).Chars(*b.Name, 8);
        r.Bytes.Append(s.Done());
    }
    for (const auto& line : b.Lines) {
        TRecord s(0x21);
        s.Bytes.U16(static_cast<uint16_t>(line.size()));
        for (const TBglBoundaryPoint& p : line)
            s.Bytes.U8(p.Type).U8(0).U32(p.Lat).U32(p.Lon);
        r.Bytes.Append(s.Done());
    }
    return r.Done();
}

// ---- Files ----------------------------------------------------------------------------------

void TBglSection::IndexAll()
{
    Index.clear();
    for (size_t i = 0; i < Subsections.size(); ++i)
        for (size_t j = 0; j < Subsections[i].Starts.size(); ++j)
            Index.push_back({i, j});
}

TBglSection& TBglFileWriter::AddSection(uint32_t Type)
{
    Sections.emplace_back();
    Sections.back().Type = Type;
    return Sections.back();
}

std::vector<uint8_t> TBglFileWriter::Build(TBglLayout* Layout) const
{
    constexpr uint32_t header = 56;
    TBglLayout layout(Sections.size());
    uint32_t pos = header + 20 * static_cast<uint32_t>(Sections.size());
    for (size_t i = 0; i < Sections.size(); ++i) {
        const TBglSection& s = Sections[i];
        TBglSectionLayout& l = layout[i];
        l.EntryOffset = header + 20 * static_cast<uint32_t>(i);
        l.TableOffset = pos;
        pos += 16 * static_cast<uint32_t>(s.Subsections.size());
        l.IndexOffset = pos;
        pos += 8 * static_cast<uint32_t>(s.Index.size());
        l.ExtraOffset = pos;
        pos += static_cast<uint32_t>(s.Extra.Size());
        for (const TBglSubsection& sub : s.Subsections) {
            l.RecordsOffsets.push_back(pos);
            pos += static_cast<uint32_t>(sub.Records.Size());
        }
    }

    TBglBytes out;
    out.U8(1).U8(2).U16(0).U32(header).Zeros(8).U32(0x08051803).U32(static_cast<uint32_t>(Sections.size()));
    out.Zeros(header - out.Size());
    for (size_t i = 0; i < Sections.size(); ++i) {
        const TBglSection& s = Sections[i];
        out.U32(s.Type).U32(0).U32(static_cast<uint32_t>(s.Subsections.size())).U32(layout[i].TableOffset);
        out.U32(16 * static_cast<uint32_t>(s.Subsections.size()) + 8 * static_cast<uint32_t>(s.Index.size()) +
                static_cast<uint32_t>(s.Extra.Size()));
    }
    for (size_t i = 0; i < Sections.size(); ++i) {
        const TBglSection& s = Sections[i];
        for (size_t j = 0; j < s.Subsections.size(); ++j) {
            const TBglSubsection& sub = s.Subsections[j];
            out.U32(0).U32(sub.Count).U32(layout[i].RecordsOffsets[j]).U32(static_cast<uint32_t>(sub.Records.Size()));
        }
        for (const TBglIndexEntry& e : s.Index) {
            const TBglSubsection& sub = s.Subsections.at(e.Subsection);
            const uint32_t start = sub.Starts.at(e.Record);
            const uint32_t end = e.Record + 1 < sub.Starts.size() ? sub.Starts[e.Record + 1]
                                                                  : static_cast<uint32_t>(sub.Records.Size());
            out.U32(layout[i].RecordsOffsets[e.Subsection] + start).U32(end - start);
        }
        out.Append(s.Extra);
        for (const TBglSubsection& sub : s.Subsections)
            out.Append(sub.Records);
    }
    if (Layout)
        *Layout = std::move(layout);
    return out.Data;
}

std::vector<uint8_t> OldFormatFile(const std::vector<uint8_t>& Grid, uint32_t GridOffset)
{
    std::vector<uint8_t> file(std::max<size_t>(114, size_t{GridOffset} + Grid.size()), 0);
    file[0] = 1;
    for (int i = 0; i < 4; ++i)
        file[110 + i] = static_cast<uint8_t>(GridOffset >> (8 * i));
    if (GridOffset != 0)
        std::memcpy(file.data() + GridOffset, Grid.data(), Grid.size());
    return file;
}

std::vector<uint8_t> MagVarFile(const std::vector<uint8_t>& Grid)
{
    TBglBytes head;
    head.U16(360).U16(181).U32(0);
    std::vector<uint8_t> withHead = head.Data;
    withHead.insert(withHead.end(), Grid.begin(), Grid.end());
    return OldFormatFile(withHead, 128);
}

std::vector<uint8_t> MagVarGrid(uint16_t Seed)
{
    std::vector<uint8_t> grid(130320);
    for (size_t i = 0; i < grid.size() / 2; ++i) {
        const uint16_t v = static_cast<uint16_t>(i * 7 + Seed);
        grid[2 * i] = static_cast<uint8_t>(v);
        grid[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return grid;
}

std::vector<uint8_t> GridBytes(const std::vector<uint16_t>& Values)
{
    std::vector<uint8_t> bytes(Values.size() * 2);
    for (size_t i = 0; i < Values.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(Values[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(Values[i] >> 8);
    }
    return bytes;
}

bool SaveBytes(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
    return std::fclose(f) == 0 && ok;
}
