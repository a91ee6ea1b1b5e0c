// The XML export (one document, root NAVAIDS, with the schema written
// beside it from the copy packed into the program) and the CSV export (one
// table per kind). The document is UTF-8 text written line by line, one
// element a line; the CSV tables are Windows-1252 like the other exports.
#include <filesystem>
#include <vector>

#include "core/kvxconst.h"
#include "core/navdbrec.h"
#include "core/packres.h"
#include "map/navaids.h"
#include "navdbtools/dbexport.h"
#include "navdbtools/dbexport_walk.h"
#include "navdbtools/dbformat.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/savefile.h"

namespace {

// The resource id of the packed schema (navdbtools/navaids.xsd).
constexpr int XmlSchemaResourceId = 6507;

// A record text (Windows-1252) as an attribute value: UTF-8, with the
// five characters XML reserves escaped. Control characters other than tab
// are not allowed in an XML 1.0 document at all and are left out.
std::string XmlText(const std::string& Cp1252)
{
    // The record text is converted to UTF-8 first and the escaping then runs byte by byte over the
    // result, so "A&B" comes out as "A&amp;B". Only these four characters are replaced; anything
    // else that passes the control test is copied unchanged.
    return [](const std::string& utf8) {
        std::string out;
        out.reserve(utf8.size());
        for (const char c : utf8) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // The cast matters: a UTF-8 lead or continuation byte is negative as a plain char
                // but 0x80 or more as unsigned char, so multibyte characters are kept. Of the
                // bytes below 0x20, only tab is kept; CR and LF are dropped.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    out += c;
            }
        }
        return out;
    }(Cp1252ToUtf8(Cp1252));
}

// One attribute: a blank, the name, and the value between double quotes
// (already escaped).
std::string Attr(const char* Name, const std::string& Value)
{
    // The caller escapes Value; Attr("id", "ABC") gives ` id="ABC"` with the leading blank, so
    // attributes can be appended one after another to an element name.
    return std::string(" ") + Name + "=\"" + Value + "\"";
}

// Formats a single long double through the project's Format with the invariant settings, so XML
// numbers always use a dot whatever the user's locale.
std::string Fixed(const char* Pattern, long double Value)
{
    return Format(Pattern, {Value});
}

// Turns record units into degrees and then into seven decimals; FormatDegrees7 cuts rather than
// rounds and adds "-" only below zero.
std::string Deg7(int32_t Units)
{
    return FormatDegrees7(Degrees(Units));
}

// The runway surface as the schema names it. The database holds the
// scenery's surface codes (RunwaySurfaceTable); surfaces the schema has no
// name for are left empty, which the schema allows.
std::string XmlSurfaceName(int Code)
{
    // The scenery name is compared as a whole string against this list. A code whose name is not
    // listed gives surface="" rather than leaving the attribute out.
    static const char* const known[] = {"DIRT",       "CONCRETE", "ASPHALT", "GRASS", "CORAL", "GRAVEL",
                                        "OIL_TREATED", "STEEL_MATS", "SNOW", "WATER"};
    const std::string name = RunwaySurfaceName(Code);
    for (const char* k : known)
        if (name == k)
            return name;
    return {};
}

// The four tabs nest the element inside RUNWAY. Range is stored in tenths and divided by 10 here.
// Flags are written as hex, course and glide-slope angle as 0 to 360 degrees.
void WriteIlsElement(TDbExportFile& File, const _tag_ils_rec& Ils)
{
    File.Line("\t\t\t\t<ILS" + Attr("range", Fixed("%0.0f", Ils.Range / 10.0L)) +
              Attr("flags", Format("%0.2x", {unsigned{Ils.Flags}})) +
              Attr("approach", Fixed("%0.2f", TurnDegrees(Ils.Course))) +
              Attr("freq", Fixed("%0.2f", FreqUnits(Ils.Freq))) + Attr("lat", Deg7(Ils.Lat)) +
              Attr("lon", Deg7(Ils.Lon)) + Attr("alt", Format("%d", {int{Ils.Elevation}})) +
              Attr("gs_lat", Deg7(Ils.GlideSlopeLat)) + Attr("gs_lon", Deg7(Ils.GlideSlopeLon)) +
              Attr("gs_angle", Fixed("%0.2f", TurnDegrees(Ils.GlideSlopeAngle))) + "/>");
}

// Writes one runway end and is called twice per runway, once for each end's ident and heading.
// Position, size, surface and magvar come from the shared runway record, so both ends show the
// same values.
void WriteRunwayElement(const TDbExportContext& Context, TDbExportFile& File, const _tag_rwy_rec& Runway,
                        const std::string& Ident, long double Heading, int32_t IlsIndex)
{
    const std::string start =
        "\t\t\t<RUNWAY" + Attr("lat", Deg7(Runway.Lat)) + Attr("width", Format("%d", {int{Runway.Width}})) +
        Attr("heading", Fixed("%0.1f", Heading)) + Attr("length", Format("%d", {int{Runway.Length}})) +
        Attr("id", XmlText(Ident)) + Attr("magvar", Fixed("%0.1f", SignedTurnDegrees(Runway.MagVar))) +
        Attr("lon", Deg7(Runway.Lon)) + Attr("surface", XmlSurfaceName(Runway.Surface));
    // IlsRecord gives nullptr for -1 or an index outside the layer, so an end without a matched
    // ILS gets a self-closing RUNWAY. Otherwise the element opens, the ILS goes inside it, and it
    // closes.
    const _tag_ils_rec* ils = IlsRecord(Context, IlsIndex);
    if (!ils) {
        File.Line(start + "/>");
        return;
    }
    File.Line(start + ">");
    WriteIlsElement(File, *ils);
    File.Line("\t\t\t</RUNWAY>");
}

} // namespace

// Returns 0 on success or a Windows error code. A damaged or empty packed copy is reported as
// ERROR_INVALID_DATA; other nonzero unpack results are passed on unchanged.
int WriteXmlSchemaFile(const std::string& FileName)
{
    std::vector<uint8_t> schema;
    const int result = UnpackPackedResource(nullptr, XmlSchemaResourceId, schema);
    if (result != 0)
        return result == PackedResourceDamaged ? ERROR_INVALID_DATA : result;
    if (schema.empty())
        return ERROR_INVALID_DATA;
    // Every line of the schema ends with CR LF, whatever the packed copy has.
    std::string text;
    // Leaves room for one inserted CR per 32 bytes before the string has to grow.
    text.reserve(schema.size() + schema.size() / 32);
    for (size_t i = 0; i < schema.size(); ++i) {
        // A CR is added only before an LF that has no CR in front of it, so "a\nb\r\nc" becomes
        // "a\r\nb\r\nc" and existing pairs are not doubled. A lone CR is left alone.
        if (schema[i] == '\n' && (i == 0 || schema[i - 1] != '\r'))
            text += '\r';
        text += static_cast<char>(schema[i]);
    }
    return WriteFileAtomic(FileName, text);
}

// The schema is written before the XML file is opened, so a failure throws before any XML output
// exists. The schema name is the export name made absolute with .xsd in place of its extension; if
// making it absolute fails, the name is used as given.
void ExportXml(const TDbExportContext& Context, const std::string& FileName, uint32_t Flags)
{
    std::error_code ec;
    std::filesystem::path schema = std::filesystem::absolute(FileName, ec);
    if (ec)
        schema = FileName;
    schema.replace_extension(".xsd");
    if (Context.Progress)
        Context.Progress("Creating XML schema: " + schema.string());
    if (const int error = WriteXmlSchemaFile(schema.string()); error != 0)
        throw EKvxDatabaseError("Can't create file: " + schema.string() + "\r" + SysErrorMessage(error));

    TDbExportFile file(FileName, 8192);
    file.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    file.Line("<!-- Generated by Korvex on " + FormatExportTime(Context.Now()) + " -->");
    // The path is the file system's (UTF-8), not a record text.
    std::string location;
    // The path is escaped here rather than through XmlText because it is already UTF-8. No control
    // characters are filtered out of it.
    for (const char c : schema.string())
        location += c == '&' ? std::string("&amp;") : c == '"' ? std::string("&quot;")
                  : c == '<' ? std::string("&lt;")  : c == '>' ? std::string("&gt;") : std::string(1, c);
    file.Line("<NAVAIDS" + Attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance") +
              Attr("xsi:noNamespaceSchemaLocation", location) + ">");

    // A section is written only when its layer has objects and its flag is set. WalkLayer still
    // applies the map-view test, so a section can come out with no children.
    if (Context.Count(kcNdb) > 0 && (Flags & efNdb)) {
        file.Line("\t<NDBS>");
        // With Extra 0 the progress runs from 0 to 99. For example, 200 NDBs at index 150 show 150
        // x 100 / 200 = 75%.
        WalkLayer<TNdbObject>(Context, kcNdb, "Exporting NDB: %d%%", 0, [&](const TNdbObject& o) {
            const _tag_ndb_rec& r = o.Record();
            file.Line("\t\t<NDB" + Attr("lat", Deg7(r.Lat)) + Attr("freq", Fixed("%0.2f", FreqUnits(r.Freq))) +
                      Attr("id", XmlText(r.GetIdent())) + Attr("name", XmlText(r.GetName())) +
                      Attr("lon", Deg7(r.Lon)) + "/>");
        });
        file.Line("\t</NDBS>");
    }
    if (Context.Count(kcVor) > 0 && (Flags & efVor)) {
        file.Line("\t<VORS>");
        WalkLayer<TVorObject>(Context, kcVor, "Exporting VOR: %d%%", 0, [&](const TVorObject& o) {
            const _tag_vor_rec& r = o.Record();
            // Unlike the CSV row, the flags go out as hex and magvar as SignedTurnDegrees. A
            // magvar of 350 degrees reads -10 here and 350 in kvxvor.csv.
            file.Line("\t\t<VOR" + Attr("range", Fixed("%0.0f", r.Range / 10.0L)) + Attr("lat", Deg7(r.Lat)) +
                      Attr("flags", Format("%0.2x", {unsigned{r.ClassAndFlags}})) +
                      Attr("freq", Fixed("%0.2f", FreqUnits(r.Freq))) + Attr("id", XmlText(r.GetIdent())) +
                      Attr("name", XmlText(r.GetName())) +
                      Attr("magvar", Fixed("%0.1f", SignedTurnDegrees(r.MagVar))) + Attr("lon", Deg7(r.Lon)) +
                      "/>");
        });
        file.Line("\t</VORS>");
    }
    // The section opens when either layer has objects and either flag is set. With fixes present
    // but only efIntersections asked and no intersections, it is written empty.
    if ((Context.Count(kcGps) > 0 || Context.Count(kcFix) > 0) && (Flags & (efIntersections | efFixes))) {
        file.Line("\t<WAYPOINTS>");
        if (Flags & efIntersections)
            WalkLayer<TGpsObject>(Context, kcGps, "Exporting Intersections: %d%%", 0, [&](const TGpsObject& o) {
                const TGpsNode& r = o.Record();
                // The name attribute holds the region ident, since an intersection record carries
                // no name.
                file.Line("\t\t<WAYPOINT" + Attr("lat", Deg7(r.Lat)) + Attr("id", XmlText(r.GetIdent())) +
                          Attr("name", XmlText(r.GetRegionIdent())) + Attr("lon", Deg7(r.Lon)) + "/>");
            });
        if (Flags & efFixes)
            WalkLayer<TFixObject>(Context, kcFix, "Exporting Fixes: %d%%", 0, [&](const TFixObject& o) {
                const _tag_fix_rec& r = o.Record();
                file.Line("\t\t<FIX" + Attr("lat", Deg7(r.Lat)) + Attr("id", XmlText(r.GetIdent())) +
                          Attr("lon", Deg7(r.Lon)) + "/>");
            });
        file.Line("\t</WAYPOINTS>");
    }
    if (Context.Count(kcAirport) > 0 && (Flags & efAirports)) {
        file.Line("\t<AIRPORTS>");
        // Each airport gets its LOCATION, then, with efRunways, two RUNWAY elements per runway.
        // Their ILS children follow the runway flag; efIls is not consulted in this export.
        WalkLayer<TAirportObject>(Context, kcAirport, "Exporting airports: %d%%", 0, [&](const TAirportObject& o) {
            const TAirportInfo& a = o.Record();
            file.Line("\t\t<AIRPORT" + Attr("id", XmlText(a.GetIdent())) + Attr("name", XmlText(a.GetName())) + ">");
            file.Line("\t\t\t<LOCATION" + Attr("lat", Deg7(a.Lat)) + Attr("alt", Format("%d", {int{a.Elevation}})) +
                      Attr("lon", Deg7(a.Lon)) + "/>");
            if (Flags & efRunways)
                for (const _tag_rwy_rec& r : o.Runways()) {
                    const long double heading = RunwayHeading(r);
                    // MatchRunwayEnds is given the primary heading. Its Primary index goes with
                    // the runway's own ident and heading, and its Secondary index with the reverse
                    // ident and the opposite heading.
                    const TRunwayEndIls ils = MatchRunwayEnds(Context, r, heading);
                    WriteRunwayElement(Context, file, r, FormatRunwayIdent(r), heading, ils.Primary);
                    WriteRunwayElement(Context, file, r, FormatReverseRunwayIdent(r), OppositeHeading(heading),
                                       ils.Secondary);
                }
            file.Line("\t\t</AIRPORT>");
        });
        file.Line("\t</AIRPORTS>");
    }
    file.Line("</NAVAIDS>");
    file.Close();
}

// ---------------------------------------------------------------------------
// CSV

namespace {

// One line of fields. A text field goes between double quotes when the
// user asked for quoted texts; any field that holds the separator, a
// double quote or a line break is quoted whatever was asked, with its
// quotes doubled, so that it stays one column for a CSV reader.
class TCsvLine {
public:
    // With ';' as the separator, a value a;b is written as "a;b" and say "hi" as "say ""hi""". A
    // number is quoted too when the locale decimal equals the separator, so 12,5 with ',' is
    // written as "12,5".
    TCsvLine(char Separator, bool QuoteTexts, const TFormatSettings& Fs)
        : sep_(Separator), quoteTexts_(QuoteTexts), fs_(Fs)
    {
    }

    // Only Text honours the user's quoting choice. Num never asks for quotes, but Field still adds
    // them when the value needs them.
    TCsvLine& Text(const std::string& Value) { return Field(Value, quoteTexts_); }
    TCsvLine& Num(const char* Pattern, const TVarRec& Value) { return Field(Format(Pattern, {Value}, fs_), false); }

    // Writing resets the buffer and the first-field mark, so one TCsvLine serves every row of a
    // table. A row reaches the file only through this call.
    void WriteTo(TDbExportFile& File)
    {
        File.Line(line_);
        line_.clear();
        first_ = true;
    }

private:
    TCsvLine& Field(const std::string& Value, bool Quote)
    {
        if (!first_)
            line_ += sep_;
        first_ = false;
        // A field the caller did not ask to quote is quoted anyway when it holds the separator, a
        // double quote, a CR or an LF.
        if (!Quote && Value.find_first_of(std::string{sep_, '"', '\r', '\n'}) != std::string::npos)
            Quote = true;
        if (!Quote) {
            line_ += Value;
            return *this;
        }
        line_ += '"';
        for (const char c : Value) {
            // A quote inside a quoted field is written twice, which is how CSV readers tell it
            // from the closing quote.
            if (c == '"')
                line_ += '"';
            line_ += c;
        }
        line_ += '"';
        return *this;
    }

    char sep_;
    bool quoteTexts_;
    TFormatSettings fs_;
    std::string line_;
    // True until the current row has a field, so no separator comes before the first one.
    bool first_ = true;
};

// Flag both selects whether the table is written and picks the case in WriteCsvTable. FieldNames
// is kept in quoted, comma-separated form and rewritten at export time.
struct TCsvTable {
    uint32_t Flag;
    const char* FileName;
    const char* FieldNames;
};

// Tables are written in this order, each to its fixed file name in the one target folder.
const TCsvTable CsvTables[] = {
    {efVor, "kvxvor.csv", R"("Id","Name","Lat","Lon","Freq","MagVar","Range","Flags")"},
    {efNdb, "kvxndb.csv", R"("Id","Name","Lat","Lon","Freq","Range")"},
    {efIntersections, "kvxwpt.csv", R"("Id","Name","Lat","Lon")"},
    {efFixes, "kvxfixes.csv", R"("Id","Lat","Lon")"},
    {efAirports, "kvxapts.csv", R"("Id","Name","Lat","Lon","Alt")"},
    {efRunways, "kvxrwys.csv", R"("AirportId","RunwayId","Lat","Lon","Alt","Heading","Surface","Length","Width")"},
    {efIls, "kvxils.csv",
     R"("AirportId","RunwayId","Lat","Lon","Alt","Range","Freq","Id","Name","MagDev","Flags","Approach","GsAngle","GsLat","GsLon")"},
};

// Writes 15 fields in the order of the kvxils.csv header. Unlike the XML export, flags are decimal
// and angles have one decimal place.
void WriteCsvIlsLine(TDbExportFile& File, TCsvLine& Line, const std::string& Icao, const std::string& End,
                     const _tag_ils_rec& Ils)
{
    Line.Text(Icao)
        .Text(End)
        .Num("%0.6f", Degrees(Ils.Lat))
        .Num("%0.6f", Degrees(Ils.Lon))
        .Num("%d", int{Ils.Elevation})
        .Num("%0.0f", Ils.Range / 10.0L)
        .Num("%0.2f", FreqUnits(Ils.Freq))
        .Text(Ils.GetIdent())
        .Text(Ils.GetName())
        .Num("%0.1f", SignedTurnDegrees(Ils.MagVar))
        .Num("%d", int{Ils.Flags})
        .Num("%0.1f", TurnDegrees(Ils.Course))
        .Num("%0.1f", TurnDegrees(Ils.GlideSlopeAngle))
        .Num("%0.6f", Degrees(Ils.GlideSlopeLat))
        .Num("%0.6f", Degrees(Ils.GlideSlopeLon))
        .WriteTo(File);
}

// Kind is a table flag, not a layer kind. An unmatched flag writes no rows, but the caller has
// already written the header. With Extra 1 the progress runs from 1 to 100.
void WriteCsvTable(const TDbExportContext& Context, TDbExportFile& File, uint32_t Kind, TCsvLine& L)
{
    const char* const lat = "%0.6f";
    switch (Kind) {
    case efVor:
        WalkLayer<TVorObject>(Context, kcVor, "Exporting VOR: %d%%", 1, [&](const TVorObject& o) {
            const _tag_vor_rec& r = o.Record();
            L.Text(r.GetIdent()).Text(r.GetName()).Num(lat, Degrees(r.Lat)).Num(lat, Degrees(r.Lon));
            // Magvar here is TurnDegrees, from 0 up to 360, not the signed form the XML export
            // uses.
            L.Num("%0.2f", FreqUnits(r.Freq)).Num("%0.1f", TurnDegrees(r.MagVar)).Num("%0.0f", r.Range / 10.0L);
            L.Num("%d", int{r.ClassAndFlags}).WriteTo(File);
        });
        break;
    case efNdb:
        WalkLayer<TNdbObject>(Context, kcNdb, "Exporting NDB: %d%%", 1, [&](const TNdbObject& o) {
            const _tag_ndb_rec& r = o.Record();
            L.Text(r.GetIdent()).Text(r.GetName()).Num(lat, Degrees(r.Lat)).Num(lat, Degrees(r.Lon));
            L.Num("%0.2f", FreqUnits(r.Freq)).Num("%0.0f", r.Range / 10.0L).WriteTo(File);
        });
        break;
    case efIntersections:
        WalkLayer<TGpsObject>(Context, kcGps, "Exporting Intersections: %d%%", 1, [&](const TGpsObject& o) {
            const TGpsNode& r = o.Record();
            L.Text(r.GetIdent()).Text(r.GetRegionIdent()).Num(lat, Degrees(r.Lat)).Num(lat, Degrees(r.Lon));
            L.WriteTo(File);
        });
        break;
    case efFixes:
        WalkLayer<TFixObject>(Context, kcFix, "Exporting Fixes: %d%%", 1, [&](const TFixObject& o) {
            const _tag_fix_rec& r = o.Record();
            L.Text(r.GetIdent()).Num(lat, Degrees(r.Lat)).Num(lat, Degrees(r.Lon)).WriteTo(File);
        });
        break;
    case efAirports:
        WalkLayer<TAirportObject>(Context, kcAirport, "Exporting airports: %d%%", 1, [&](const TAirportObject& o) {
            const TAirportInfo& a = o.Record();
            L.Text(a.GetIdent()).Text(a.GetName()).Num(lat, Degrees(a.Lat)).Num(lat, Degrees(a.Lon));
            L.Num("%d", int{a.Elevation}).WriteTo(File);
        });
        break;
    case efRunways:
        WalkLayer<TAirportObject>(Context, kcAirport, "Exporting Runways: %d%%", 1, [&](const TAirportObject& o) {
            const std::string icao = o.Record().GetIdent();
            for (const _tag_rwy_rec& r : o.Runways()) {
                const long double heading = RunwayHeading(r);
                // Each runway gives two rows, one per end, which differ only in ident and heading.
                for (const auto& [end, h] : {std::pair{FormatRunwayIdent(r), heading},
                                             std::pair{FormatReverseRunwayIdent(r), OppositeHeading(heading)}}) {
                    L.Text(icao).Text(end).Num(lat, Degrees(r.Lat)).Num(lat, Degrees(r.Lon));
                    // The surface is the full scenery name, including codes the XML export leaves
                    // empty.
                    L.Num("%d", int{r.Elevation}).Num("%0.2f", h).Text(RunwaySurfaceName(r.Surface));
                    L.Num("%d", int{r.Length}).Num("%d", int{r.Width}).WriteTo(File);
                }
            }
        });
        break;
    case efIls:
        WalkLayer<TAirportObject>(Context, kcAirport, "Exporting ILS: %d%%", 1, [&](const TAirportObject& o) {
            const std::string icao = o.Record().GetIdent();
            for (const _tag_rwy_rec& r : o.Runways()) {
                // A row is written only for an end with a matched ILS. A runway with none adds
                // nothing.
                const TRunwayEndIls ils = MatchRunwayEnds(Context, r, RunwayHeading(r));
                if (const _tag_ils_rec* i = IlsRecord(Context, ils.Primary))
                    WriteCsvIlsLine(File, L, icao, FormatRunwayIdent(r), *i);
                if (const _tag_ils_rec* i = IlsRecord(Context, ils.Secondary))
                    WriteCsvIlsLine(File, L, icao, FormatReverseRunwayIdent(r), *i);
            }
        });
        break;
    default:
        break;
    }
}

} // namespace

void ExportCsv(const TDbExportContext& Context, const std::string& Folder, char Separator, uint32_t Flags,
               char Decimal)
{
    const std::string folder = ExportFolder(Folder);
    // The format settings start from the invariant ones, so the decimal point is a dot unless
    // efLocaleDecimal brings in Decimal.
    TFormatSettings fs = InvariantFormatSettings;
    if (Flags & efLocaleDecimal)
        fs.DecimalSeparator = Decimal;
    const bool quote = (Flags & efQuoteTexts) != 0;
    for (const TCsvTable& table : CsvTables) {
        if (!(Flags & table.Flag))
            continue;
        TDbExportFile file(folder + table.FileName, 8192);
        if (Flags & efFieldNames) {
            std::string names;
            // Commas become the separator, and quotes are dropped unless texts are quoted. With
            // ';' and no quoting, "Id","Lat","Lon" becomes Id;Lat;Lon.
            for (const char c : std::string(table.FieldNames)) {
                if (c == ',')
                    names += Separator;
                else if (c != '"' || quote)
                    names += c;
            }
            file.Line(names);
        }
        // A fresh line per table, holding its own copy of the format settings.
        TCsvLine line(Separator, quote, fs);
        WriteCsvTable(Context, file, table.Flag, line);
        file.Close();
    }
}
