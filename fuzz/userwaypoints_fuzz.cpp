// Fuzzes the builder's user-waypoint files. Each input is a "*.dat" file in
// the data folder (where the builder looks for them): every waypoint read
// must be a whole fix record (kind, size, a terminated ident with no blank,
// control or delimiter character at its ends, a position on the earth), the
// collection sorted by ident without repeats; reading the file again adds
// nothing; and the database written from it holds the head and exactly
// those records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/kvxconst.h"
#include "dbbuilder/navaids.h"
#include "fuzzutil.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

void Check(bool ok, const char* what) { FuzzCheck(ok, "userwaypoints_fuzz", what); }

bool IsTrimmedIdentByte(unsigned char c) { return c > 0x20 && c < 0x80 && c != ','; }

constexpr int64_t kUnitsPerDegree = 5400000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = DataFilePath("userwaypoints_fuzz.dat");
    static const std::string database = DataFilePath("userwaypoints_fuzz.kvx4");
    if (!WriteWhole(path, data, size))
        return 0;

    TNavaids navaids;
    const int32_t added = navaids.LoadUserWaypointFile(path);
    const auto& fixes = navaids.UserWaypoints;
    Check(added == fixes.Count(), "the count added is not the collection's");
    for (int32_t i = 0; i < fixes.Count(); ++i) {
        const _tag_fix_rec& r = fixes[i];
        Check(r.Kind == kcFix && r.Size == sizeof(_tag_fix_rec), "a record of the wrong kind or size");
        Check(r.Ident[sizeof r.Ident - 1] == '\0', "an ident without its terminator");
        const std::string ident = r.GetIdent();
        Check(!ident.empty(), "an empty ident");
        Check(IsTrimmedIdentByte(static_cast<unsigned char>(ident.front())) &&
                  IsTrimmedIdentByte(static_cast<unsigned char>(ident.back())),
              "an ident with a blank, control or delimiter character at an end");
        Check(r.Lat >= -90 * kUnitsPerDegree && r.Lat <= 90 * kUnitsPerDegree, "a latitude off the earth");
        Check(r.Lon >= -180 * kUnitsPerDegree && r.Lon <= 180 * kUnitsPerDegree, "a longitude off the earth");
        if (i > 0)
            Check(CompareUserWaypoint(&fixes[i - 1], &r) < 0, "idents out of order or repeated");
    }
    Check(navaids.LoadUserWaypointFile(path) == 0, "reading the file again added waypoints");

    // The writer folds the data folder's files in again: still nothing new.
    Check(navaids.SaveDatabase(database, nullptr, nullptr) == 0, "the database could not be written");
    std::string written;
    Check(ReadWholeFile(database, written, 1u << 24) == 0, "the database cannot be read back");
    const size_t want = 128 + (fixes.Count() > 0 ? sizeof(_tag_fix_rec) * static_cast<size_t>(fixes.Count()) : 0);
    Check(written.size() == want, "the database does not hold exactly the waypoints");
    std::remove(database.c_str());
    return 0;
}
