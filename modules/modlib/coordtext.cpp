// Degree-and-minute texts of the line-per-waypoint exports.
#include "modules/modlib/coordtext.h"

#include "modules/modlib/modframe.h"
#include "platform/stepcut.h"

namespace {

// " 51*28.6": whole degrees, whole minutes and the tenth of a minute.
std::string InsDegreesText(double Degrees)
{
    // There are 600 tenths of a minute in a degree. For 51.4775, the cut gives 30886 tenths: 30886
    // / 600 = 51 degrees, 286 / 10 = 28 minutes, and 286 % 10 = 6, which reads " 51*28.6".
    const int64_t tenths = CutToSteps(Degrees, 600);
    return module_format(" %.2lld*%.2lld.%lld", static_cast<long long>(tenths / 600),
                         static_cast<long long>(tenths % 600 / 10), static_cast<long long>(tenths % 10));
}

} // namespace

std::string acs_coordinate_text(double Degrees, bool IsLongitude)
{
    const char letter = IsLongitude ? (Degrees > 0 ? 'E' : 'W') : (Degrees > 0 ? 'N' : 'S');
    // For 51.5 there are 309000 hundredths of a minute: 309000 / 6000 = 51 degrees, and 3000 / 100
    // = 30.00 minutes, which reads "N 51* 30.00".
    const int64_t hundredths = CutToSteps(Degrees, 6000);  // of a minute
    return letter + module_format("%3lld* %2.2f", static_cast<long long>(hundredths / 6000),
                                  static_cast<double>(hundredths % 6000) / 100.0);
}

std::string vas_coordinate_text(double Degrees)
{
    const int64_t millionths = CutToSteps(Degrees, 1000000);
    // The minus sign is taken from Degrees, not from the whole-degree part, which is 0 for a value
    // such as -0.25. For 51.5, the millionths 51500000 read "51.500000".
    return module_format("%s%lld.%06lld", Degrees < 0 ? "-" : "", static_cast<long long>(millionths / 1000000),
                         static_cast<long long>(millionths % 1000000));
}

std::string ins_latitude_text(double Degrees) { return (Degrees >= 0 ? "N" : "S") + InsDegreesText(Degrees); }

std::string ins_longitude_text(double Degrees) { return (Degrees >= 0 ? "E" : "W") + InsDegreesText(Degrees); }
