// Flight-plan export for FPI ATOC (.FSB): an INI-style text with the
// departure, destination, alternate and route in [FLIGHTPLAN] and a line per
// waypoint after the departure in [WAYPOINTS]. The text is put together in
// memory and written in one piece. The plan must start and end at an airport.
#include <string>
#include <string_view>

#include "core/kvxconst.h"
#include "modules/modlib/kvxmodule.h"
#include "modules/modlib/legtext.h"
#include "modules/modlib/modframe.h"
#include "modules/modlib/navcalc.h"
#include "modules/modlib/navlookup.h"
#include "modules/modlib/textbuf.h"
#include "plan/kvxmsgs.h"
#include "plan/planrecs.h"
#include "platform/numbers.h"

namespace {

const char* const Section = "POATOC";
const char* const FolderKey = "LastExportPath";

TModuleTraits Traits()
{
    return {.Section = Section,
            .ExportKey = FolderKey,
            .FilterText = "FPI ATOC files (*.FSB)|*.FSB|All files (*.*)|*.*",
            .DefaultExt = "FSB"};
}

// The memory text the file is composed in, freed on every way out.
class TComposedText {
public:
    TComposedText() { text_buffer_init(&buffer_); }
    ~TComposedText() { text_buffer_free(&buffer_); }
    TComposedText(const TComposedText&) = delete;
    TComposedText& operator=(const TComposedText&) = delete;

    void Add(std::string_view text)
    {
        if (text_buffer_write(&buffer_, text.data(), static_cast<int32_t>(text.size())) !=
            static_cast<int32_t>(text.size()))
            throw std::bad_alloc();
    }
    std::string_view Text() const { return {buffer_.data, static_cast<size_t>(buffer_.size)}; }

private:
    text_buffer buffer_{};
};

// The plan's alternate airport, or nullptr when it has none.
const TLegRecord* PlanAlternate(HWND window)
{
    if (!KvxSendMessage(window, WM_KVX_HAS_ALTERNATE, 0, 0))
        return nullptr;
    return reinterpret_cast<const TLegRecord*>(KvxSendMessage(window, WM_KVX_GET_ALTERNATE, 0, 0));
}

const char* TypeText(int kind)
{
    if (IsNdbKind(kind))
        return " NDB,";
    if (IsVorKind(kind))
        return " VOR,";
    return kind == kcAirport ? " APT," : " INT,";
}

} // namespace

// The name as the format lists it: upper case, blanks as underscores.
std::string atoc_name_text(const std::string& name)
{
    std::string text = upper_case_text(name);
    for (char& c : text)
        if (c == ' ')
            c = '_';
    return text;
}

// An NDB's frequency: a blank, the whole kilohertz in at least four digits
// (the fraction cut), then ".0" (" 0375.0"). The format keeps no tenths.
std::string atoc_ndb_frequency_text(double khz)
{
    return module_format(" %.4lld.%01.0f", static_cast<long long>(Trunc(khz)), zero_value(khz) * 100000.0);
}

namespace {

// A text of the file as one field: the format has no quoting, so a comma (or
// a double quote or a line break) in an ident or name is written as a blank.
std::string FieldText(const std::string& text) { return separated_field_text(text, ","); }
std::string IdentText(const TLegRecord& leg) { return FieldText(leg_ident_text(leg)); }

std::string FrequencyText(const TLegRecord& leg)
{
    if (IsNdbKind(leg.wType))
        return atoc_ndb_frequency_text(leg.nFreq);
    if (IsVorKind(leg.wType))
        return module_format(" %0.2f", leg.nFreq);
    return " ";
}

int32_t Export(HWND window, const char* fileName, TModuleRecord* record, const char* iniPath)
{
    if (!check_first_last_airports(window))
        return MODULE_CANCELLED;
    const int count = plan_leg_count(window);

    TComposedText text;
    text.Add(module_format("[FLIGHTPLAN]\r\nFPDepAirport=%s\r\nFPDestAirport=%s\r\n",
                           IdentText(*plan_leg(window, 0)).c_str(), IdentText(*plan_leg(window, count - 1)).c_str()));
    if (const TLegRecord* alternate = PlanAlternate(window))
        text.Add(module_format("FPAltAirport=%s\r\n", IdentText(*alternate).c_str()));
    text.Add("FPRoute=");
    for (int i = 0; i < count; ++i) {
        if (const TLegRecord* leg = plan_leg(window, i)) {
            if (i > 0)
                text.Add(" ");
            text.Add(IdentText(*leg));
        }
    }
    text.Add("\r\n\r\n[WAYPOINTS]\r\n");
    for (int i = 1; i < count; ++i) {
        const TLegRecord* leg = plan_leg(window, i);
        if (!leg)
            continue;
        text.Add(module_format("WPT=%d, %s,", i, IdentText(*leg).c_str()));
        text.Add(module_format(" %s,", atoc_name_text(FieldText(leg_name_text(*leg))).c_str()));
        text.Add(FrequencyText(*leg) + ",");
        text.Add(TypeText(leg->wType));
        text.Add(module_format(" %0.4f, %0.4f\r\n", leg->nLatY, leg->nLonX));
    }

    TExportFile file(fileName);
    if (const int error = file.Create())
        return error;
    file.Write(text.Text());
    return finish_export(file.Close(), record, Section, FolderKey, iniPath);
}

} // namespace

KVX_EXPORT_MODULE(Traits, Export)
