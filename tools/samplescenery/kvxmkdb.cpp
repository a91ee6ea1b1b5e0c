// kvxmkdb: the builder's scan from the command line.
//
//   kvxmkdb [--flags N] [--log] FOLDER OUTPUT.kvx4
//       scans every BGL file below FOLDER into the navigation database
//       OUTPUT.kvx4 (flags: the scan flags, every kind of data unless told;
//       --log writes OUTPUT.log). A magnetic-variation grid met on the way
//       becomes magvar.db in the data folder.
//   kvxmkdb --startup SAMPLE_FOLDER
//       builds what the planner needs to start with navigation data on the
//       map, from the sample scenery that mksample wrote to SAMPLE_FOLDER:
//       startup.kvx4 and magvar.db in the data folder, each only when it is
//       missing (files already there are never replaced).
//
// Exit status: 0 done, 1 the scan or the write failed, 2 usage.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbbuilder/scanthread.h"
#include "platform/folders.h"
#include "platform/savefile.h"

namespace {

constexpr int32_t kAllData = sfVor | sfNdb | sfGps | sfCenters | sfAirports | sfTaxi | sfMarkers | sfIls;

TScanCallbacks ConsoleCallbacks()
{
    TScanCallbacks c;
    c.Caption = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
    c.Text = [](const std::string& text) { std::printf("  %s\n", text.c_str()); };
    c.Failed = [](int, const std::string& message) { std::fprintf(stderr, "kvxmkdb: %s\n", message.c_str()); };
    c.Log = [](TBglLogLevel level, const std::string& text) {
        if (level == TBglLogLevel::Error)
            std::fprintf(stderr, "kvxmkdb: %s\n", text.c_str());
    };
    return c;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kvxmkdb [--flags N] [--log] FOLDER OUTPUT.kvx4\n"
                 "       kvxmkdb --startup SAMPLE_FOLDER\n");
    return 2;
}

int Scan(const std::string& folder, const std::string& output, int32_t flags)
{
    int saveError = 0;
    const TScanResult r = ScanFolderToDatabase(folder, output, flags, ConsoleCallbacks(), &saveError);
    if (r != TScanResult::Done)
        return 1;
    std::printf("Done: %s\n", output.c_str());
    return 0;
}

int Startup(const std::string& sample)
{
    namespace fs = std::filesystem;
    const std::string db = DataFilePath("startup.kvx4");
    const std::string magvar = DataFilePath("magvar.db");
    const bool needDb = !FileExists(db);
    const bool needMagvar = !FileExists(magvar);
    if (!needDb && !needMagvar) {
        std::printf("kvxmkdb: %s and %s are there already\n", db.c_str(), magvar.c_str());
        return 0;
    }
    if (!DirectoryExists(sample + "/scenery") || !DirectoryExists(sample + "/magvar")) {
        std::fprintf(stderr, "kvxmkdb: %s holds no sample scenery (run mksample first)\n", sample.c_str());
        return 1;
    }

    // The database is built in a folder of its own (the route trace goes
    // beside it) and copied into place; the grid goes to the data folder
    // through the scanner.
    std::string work = (fs::temp_directory_path() / "kvxmkdb.XXXXXX").string();
    std::vector<char> name(work.begin(), work.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        std::fprintf(stderr, "kvxmkdb: cannot create a work folder in %s\n", fs::temp_directory_path().c_str());
        return 1;
    }
    work = name.data();
    const std::string built = work + "/startup.kvx4";
    int rc = 0;
    {
        TScanThread scan(kAllData, built, sample + "/", ConsoleCallbacks());
        scan.AddArea("scenery/", needDb);
        scan.AddArea("magvar/", needMagvar);
        if (scan.Execute() != TScanResult::Done)
            rc = 1;
    }
    if (rc == 0 && needDb) {
        std::vector<uint8_t> bytes;
        rc = ReadWholeFile(built, bytes, uint64_t{1} << 31);
        if (rc == 0)
            rc = WriteFileAtomic(db, bytes.data(), bytes.size());
        if (rc != 0)
            std::fprintf(stderr, "kvxmkdb: cannot write %s (error %d)\n", db.c_str(), rc);
        else
            std::printf("Written %s\n", db.c_str());
    }
    if (rc == 0 && needMagvar) {
        if (!FileExists(magvar)) {
            std::fprintf(stderr, "kvxmkdb: the sample's grid did not give %s\n", magvar.c_str());
            rc = 1;
        } else {
            std::printf("Written %s\n", magvar.c_str());
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return rc == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--startup")
        return Startup(args[1]);

    int32_t flags = kAllData;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--flags" && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 0);
            if (*end != '\0' || v < 0 || v > 0x1FF)
                return Usage();
            flags = static_cast<int32_t>(v);
        } else if (args[i] == "--log") {
            flags |= sfLog;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 2)
        return Usage();
    return Scan(rest[0], rest[1], flags);
}
