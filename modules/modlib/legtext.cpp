// Leg texts of the text exports.
#include "modules/modlib/legtext.h"

#include <cstring>

#include "modules/modlib/strutil.h"
#include "platform/records.h"

std::string leg_ident_text(const TLegRecord& leg) { return FixedString(leg.szId); }

std::string leg_name_text(const TLegRecord& leg) { return FixedString(leg.szName); }

std::string rtrim_text(std::string text)
{
    text.push_back('\0');
    rtrim(text.data());
    text.resize(std::strlen(text.data()));
    return text;
}

waypoint_labels leg_waypoint_labels(const TLegRecord& leg)
{
    waypoint_labels labels;
    labels.Name = rtrim_text(leg_name_text(leg));
    if (labels.Name.empty())
        labels.Name = "NoName";
    labels.Ident = rtrim_text(leg_ident_text(leg));
    if (labels.Ident.empty())
        labels.Ident = labels.Name.substr(0, 5);
    return labels;
}

std::string upper_case_text(std::string text)
{
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        unsigned char upper = b;
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            upper = static_cast<unsigned char>(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)  // s, oe, z with their marks
            upper = static_cast<unsigned char>(b - 0x10);
        else if (b == 0xFF)  // y diaeresis
            upper = 0x9F;
        c = static_cast<char>(upper);
    }
    return text;
}

std::string separated_field_text(std::string text, std::string_view separators)
{
    for (char& c : text)
        if (c == '"' || c == '\r' || c == '\n' || separators.find(c) != std::string_view::npos)
            c = ' ';
    return text;
}

std::string quoted_field_text(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csv_field_text(std::string_view text, char separator)
{
    if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos)
        return std::string(text);
    return quoted_field_text(text);
}
