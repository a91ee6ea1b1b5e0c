// mksample: writes the sample scenery's BGL files.
//
//   mksample AIRPORTS.CSV WMM.COF OUTPUT_FOLDER [DECIMAL_YEAR]
//
// The airports come from the CSV (data/sample/airports.csv), the magnetic
// variation from the World Magnetic Model coefficients (data/sample/WMM2025.COF)
// on the given date (2025.5 unless told). OUTPUT_FOLDER receives scenery/
// (airports, navaids, airways, control centres), magvar/ (the grid) and a
// scenery.cfg listing the two as areas, as in a simulator's folder.
// Sample data, not for navigation.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/savefile.h"
#include "tools/samplescenery/samplegen.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: mksample AIRPORTS.CSV WMM.COF OUTPUT_FOLDER [DECIMAL_YEAR]\n");
        return 2;
    }
    double year = 2025.5;
    if (argc == 5) {
        char* end = nullptr;
        year = std::strtod(argv[4], &end);
        if (*end != '\0' || !(year > 1900 && year < 2200)) {
            std::fprintf(stderr, "mksample: %s is not a decimal year\n", argv[4]);
            return 2;
        }
    }

    std::string csv, cof, error;
    constexpr uint64_t kMaxInputBytes = 64u << 20;
    if (ReadWholeFile(argv[1], csv, kMaxInputBytes) != 0) {
        std::fprintf(stderr, "mksample: cannot read %s\n", argv[1]);
        return 1;
    }
    if (ReadWholeFile(argv[2], cof, kMaxInputBytes) != 0) {
        std::fprintf(stderr, "mksample: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<TSampleAirport> airports;
    if (!ReadSampleAirports(csv, airports, error)) {
        std::fprintf(stderr, "mksample: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    TWmmModel model;
    if (!ParseWmmCof(cof, model, error)) {
        std::fprintf(stderr, "mksample: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (year < model.Epoch || year > model.Epoch + 5)
        std::fprintf(stderr, "mksample: warning: %.1f lies outside the model's five years from %.1f\n", year,
                     model.Epoch);

    const TSampleScenery scenery = BuildSampleScenery(airports, model, year);
    if (int rc = WriteSampleScenery(scenery, argv[3])) {
        std::fprintf(stderr, "mksample: cannot write into %s (error %d)\n", argv[3], rc);
        return 1;
    }
    std::printf("mksample: %d airports (%d runways), %d VOR, %d NDB, %d ILS, %d waypoints, %d airways, "
                "%d control centres, magnetic variation of %s for %.1f written to %s\n",
                scenery.Airports, scenery.Runways, scenery.Vors, scenery.Ndbs, scenery.Ils, scenery.Waypoints,
                scenery.Airways, scenery.Centers, model.Name.c_str(), year, argv[3]);
    return 0;
}
