// The delimited waypoint table.
#include "modules/modlib/waypointtable.h"

#include "core/kvxconst.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/strutil.h"

namespace {

// The spreadsheet style writes "." decimals and ";" between the columns and
// then turns both into the user's separators, over the whole text.
std::string Converted(waypoint_table_style style, std::string text, char decimal_sep, char list_sep)
{
    if (style == waypoint_table_style::spreadsheet) {
        replace_char(text.data(), '.', decimal_sep);
        replace_char(text.data(), ';', list_sep);
    }
    return text;
}

// The first five columns. A quoted style doubles the double quotes of an
// ident or name; the spreadsheet style quotes an ident or name only when,
// once its separators are converted, it holds the list separator, a double
// quote or a line break, so it stays one column.
std::string FirstPiece(waypoint_table_style style, const TLegRecord& leg, const waypoint_labels& labels,
                       char decimal_sep, char list_sep)
{
    const char* type = waypoint_type_word(style, leg.wType);
    switch (style) {
    case waypoint_table_style::comma:
        return module_format("\"%s\", \"%0.6f\", \"%0.6f\", %s, %s, ", type, leg.nLatY, leg.nLonX,
                             quoted_field_text(labels.Ident).c_str(), quoted_field_text(labels.Name).c_str());
    case waypoint_table_style::spreadsheet: {
        const auto text = [&](const std::string& value) {
            return csv_field_text(Converted(style, value, decimal_sep, list_sep), list_sep);
        };
        return Converted(style, module_format("%s;%0.6f;%0.6f;", type, leg.nLatY, leg.nLonX), decimal_sep, list_sep) +
               text(labels.Ident) + list_sep + text(labels.Name) + list_sep;
    }
    case waypoint_table_style::xplane_gps:
        break;
    }
    return module_format("\"%s\",\"%0.6f\",\"%0.6f\",%s,%s,", type, leg.nLatY, leg.nLonX,
                         quoted_field_text(labels.Ident).c_str(), quoted_field_text(labels.Name).c_str());
}

std::string SecondPiece(waypoint_table_style style, const TLegRecord& leg)
{
    switch (style) {
    case waypoint_table_style::comma:
        return module_format("\"%0.2f\", \"%0.0f\", \"%0.0f\", \"%0.2f\", \"%0.0f\", \"%0.0f\", \"%0.0f\"\r\n",
                             leg.nFreq, leg.nAlt, leg.nDist, leg.nEte, leg.nCorrectedSpeed, leg.wCorrectedHdg,
                             leg.nFuel);
    case waypoint_table_style::spreadsheet:
        return module_format("%0.2f;%0.0f;%0.0f;%0.2f;%0.0f;%0.0f;%0.0f\n", leg.nFreq, leg.nAlt, leg.nDist,
                             leg.nEte, leg.nCorrectedSpeed, leg.wCorrectedHdg, leg.nFuel);
    case waypoint_table_style::xplane_gps:
        break;
    }
    return module_format("\"%0.2f\",\"%0.0f\",\"%0.0f\",\"%0.2f\",\"%0.0f\",\"%0.0f\",\"%0.0f\"\r\n", leg.nFreq,
                         leg.nAlt, leg.nDist, leg.nEte, leg.nCorrectedSpeed, leg.wCorrectedHdg, leg.nFuel);
}

} // namespace

const char* waypoint_type_word(waypoint_table_style style, int kind)
{
    const bool gps = style == waypoint_table_style::xplane_gps;
    if (IsNdbKind(kind))
        return gps ? "NDB" : "Ndb";
    if (IsVorKind(kind))
        return gps ? "VOR" : "Vor";
    if (kind == kcAirport)
        return "Apt";
    if (gps)
        return "INT";
    if (IsIntersectionKind(kind))
        return "Int";
    switch (kind) {
    case kcTopOfClimb:
        return "Toc";
    case kcBeginOfDescent:
        return "Bod";
    case kcTopAndDescent:
        return "Toc/Bod";
    default:
        return "Oth";
    }
}

std::string waypoint_table_header(waypoint_table_style style, char decimal_sep, char list_sep)
{
    switch (style) {
    case waypoint_table_style::comma:
        return "\"TYPE\",\"LAT\",\"LON\",\"ID\",\"NAME\",\"FREQ\",\"ALT\",\"DIST\",\"ETE\",\"SPEED\",\"HDG\","
               "\"FUEL\"\n";
    case waypoint_table_style::spreadsheet:
        return Converted(style, "TYPE;LAT;LON;ID;NAME;FREQ;ALT;DIST;ETE;SPEED;HDG;FUEL\n", decimal_sep, list_sep);
    case waypoint_table_style::xplane_gps:
        break;
    }
    return module_format("%s\n", "\"TYPE\",\"LAT\",\"LON\",\"ID\",\"NAME\",\"FREQ\",\"ALT\",\"DIST\",\"ETE\","
                                  "\"SPEED\",\"HDG\",\"FUEL\"");
}

std::string waypoint_table_row(waypoint_table_style style, const TLegRecord& leg, char decimal_sep, char list_sep)
{
    waypoint_labels labels = leg_waypoint_labels(leg);
    // The ES-GPS takes no blanks in a name; the ident was taken from the
    // name before they were replaced.
    if (style == waypoint_table_style::xplane_gps)
        replace_char(labels.Name.data(), ' ', '_');
    return FirstPiece(style, leg, labels, decimal_sep, list_sep) +
           Converted(style, SecondPiece(style, leg), decimal_sep, list_sep);
}

int32_t write_waypoint_table(HWND window, const char* file_name, waypoint_table_style style, char decimal_sep,
                             char list_sep)
{
    const auto row = [&](const TLegRecord& leg, int, int) {
        return waypoint_table_row(style, leg, decimal_sep, list_sep);
    };
    return write_plan_lines(window, file_name, row, waypoint_table_header(style, decimal_sep, list_sep));
}
