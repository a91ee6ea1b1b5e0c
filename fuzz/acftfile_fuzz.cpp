// Fuzzes the aircraft file. Each input is aircraft.kvx4: reading the
// selected aircraft and enumerating must refuse what is not an aircraft file
// and never hand out a record without the record mark as the selected one;
// adding an aircraft must leave a file of whole records that selects it; and
// a refused file must be left byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/acftfile.h"
#include "fuzzutil.h"
#include "platform/records.h"
#include "platform/savefile.h"

namespace {

void Check(bool ok, const char* what) { FuzzCheck(ok, "acftfile_fuzz", what); }

bool Count(const TAircraftBlock&, int, bool, void* Context)
{
    ++*static_cast<int*>(Context);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietMessageBoxes();
    static const std::string path = GetAircraftFileName();
    if (!WriteWhole(path, data, size))
        return 0;
    const std::vector<uint8_t> input(data, data + size);

    TAircraftBlock selected{};
    const int read = ReadSelectedAircraft(nullptr, selected);
    Check(read == 0 || read == -3, "reading gave an unexpected result");
    Check(selected.RecordMark == 0 || selected.RecordMark == AircraftRecordMark,
          "a record without the mark was taken as the selected aircraft");
    int records = 0;
    const int listed = EnumerateAircraftFile(nullptr, Count, &records);
    Check(listed == 0 || listed == -3, "enumerating gave an unexpected result");

    TAircraftBlock block{};
    block.RecordMark = AircraftRecordMark;
    block.CruiseSpeed = 110;
    SetFixedString(block.Name, "Fuzz Cub", false);
    const int added = AddAircraftToFile(nullptr, block);
    std::vector<uint8_t> after;
    Check(ReadWholeFile(path, after, 1u << 24) == 0, "the aircraft file cannot be read back");
    if (added != 0) {
        Check(added == -3 && listed == -3, "adding failed on a file that could be listed");
        Check(after == input, "a refused file was changed");
        return 0;
    }
    Check(listed == 0, "adding succeeded on a file that was refused");
    Check((after.size() - AircraftFileHeadSize) % AircraftFileRecordSize == 0, "the file holds a cut record");
    const size_t count = (after.size() - AircraftFileHeadSize) / AircraftFileRecordSize;
    Check(count == static_cast<size_t>(records) || count == static_cast<size_t>(records) + 1,
          "adding changed the number of records by more than one");
    TAircraftBlock again{};
    Check(ReadSelectedAircraft(nullptr, again) == 0, "the added aircraft is not readable");
    Check(FixedString(again.Name) == "Fuzz Cub", "the added aircraft is not the selected one");
    return 0;
}
