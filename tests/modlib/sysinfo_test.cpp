// Locale separators and version records: hand-made files for the scanner,
// then the real records of this test program and of a linked plug-in-like
// library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "envguard.h"
#include "modules/modlib/sysinfo.h"
#include "platform/versionrec.h"
#include "versionrecord.h"
#include "testutil.h"

extern "C" bool modlib_test_module_version(version_record* record);

TEST(LocaleSeparators, CLocale)
{
    // The C locale has "." as decimal point and no thousands separator.
    const TEnvGuard locale("LC_ALL", "C");
    EXPECT_EQ(locale_decimal_sep(), '.');
    EXPECT_EQ(locale_thousand_sep(), ',');
    EXPECT_EQ(locale_list_sep(), ',');

    int32_t size = 0;
    EXPECT_TRUE(opennamefile_size(&size));
    EXPECT_EQ(size, 88);
}

namespace {

std::string MakeRecord(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    TEmbeddedVersionRecord r = MakeVersionRecord(major, minor, release, build);
    std::strcpy(r.CompanyName, "Route Works");
    std::strcpy(r.FileDescription, "Route export");
    std::strcpy(r.InternalName, "poroute");
    std::strcpy(r.LegalCopyright, "(c) nobody");
    std::strcpy(r.OriginalFilename, "libporoute.so");
    std::strcpy(r.ProductName, "Route Export");
    std::strcpy(r.ProductVersion, "4.2.7");
    return VersionRecordBytes(r);
}

std::string Filler(size_t n) { return std::string(n, '\x90'); }

} // namespace

TEST(VersionInfo, ReadsHandMadeRecord)
{
    TTempDir tmp;
    const std::string file = tmp.File("libporoute.so");
    WriteFileText(file, Filler(1000) + MakeRecord(4, 2, 7, 15) + Filler(300));

    version_record r;
    ASSERT_TRUE(get_version_info_file(&r, file.c_str()));
    EXPECT_EQ(r.ProductVersionMS, 0x00040002u);
    EXPECT_EQ(r.ProductVersionLS, 0x0007000Fu);
    EXPECT_EQ(r.FileVersionMS, 0x00040002u);
    EXPECT_EQ(r.FileVersionLS, 0x0007000Fu);
    EXPECT_EQ(r.FileFlagsMask, 0x3Fu);
    EXPECT_EQ(r.FileFlags, 0u);
    EXPECT_EQ(r.FileOS, 0x40004u);
    EXPECT_EQ(r.FileType, 2u);
    EXPECT_EQ(r.FileSubtype, 0u);
    EXPECT_STREQ(r.FileVersion, "4.2.7.15");
    EXPECT_STREQ(r.CompanyName, "Route Works");
    EXPECT_STREQ(r.FileDescription, "Route export");
    EXPECT_STREQ(r.InternalName, "poroute");
    EXPECT_STREQ(r.LegalCopyright, "(c) nobody");
    EXPECT_STREQ(r.OriginalFilename, "libporoute.so");
    EXPECT_STREQ(r.ProductName, "Route Export");
    EXPECT_STREQ(r.ProductVersion, "4.2.7");
    for (const char* empty : {r.Comments, r.LegalTrademarks, r.PrivateBuild, r.SpecialBuild})
        EXPECT_STREQ(empty, "");
}

// The file is read in chunks of 1 MiB; a record must be found across a seam,
// and a mark that does not start a complete record must not count.
TEST(VersionInfo, ScansWholeFile)
{
    const size_t mib = size_t(1) << 20;
    const size_t recordSize = sizeof(TEmbeddedVersionRecord);
    std::string broken = MakeRecord(9, 9, 9, 9);
    std::memset(broken.data() + offsetof(TEmbeddedVersionRecord, ProductName), 'A', 128);

    struct Case { const char* name; std::string content; const char* version; };
    const Case cases[] = {
        {"at the start", MakeRecord(3, 1, 0, 9), "3.1.0.9"},
        {"mark across the seam", Filler(mib - 7) + MakeRecord(3, 1, 0, 9), "3.1.0.9"},
        {"record across the seam", Filler(mib - 100) + MakeRecord(3, 1, 0, 9) + Filler(10), "3.1.0.9"},
        {"last bytes of the file", Filler(2 * mib - recordSize) + MakeRecord(3, 1, 0, 9), "3.1.0.9"},
        {"broken mark before the real one", broken + Filler(50) + MakeRecord(2, 5, 1, 0), "2.5.1.0"},
        {"broken mark only", broken, nullptr},
        {"record cut by the end", Filler(10) + MakeRecord(1, 0, 0, 0).substr(0, recordSize - 1), nullptr},
        {"mark alone", VersionRecordMark(), nullptr},
        {"empty file", "", nullptr},
    };
    TTempDir tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tmp.File("prog");
        WriteFileText(file, c.content);
        version_record r;
        std::memset(&r, 0xAB, sizeof(r));
        const bool found = get_version_info_file(&r, file.c_str());
        ASSERT_EQ(found, c.version != nullptr);
        EXPECT_STREQ(r.FileVersion, c.version ? c.version : "");
        if (found)
            EXPECT_EQ(r.FileType, 1u);  // not a shared-library name
        else
            EXPECT_EQ(r.ProductVersionMS, 0u);
    }

    version_record r;
    EXPECT_FALSE(get_version_info_file(&r, tmp.File("missing").c_str()));
    EXPECT_FALSE(get_version_info_file(&r, tmp.Path().c_str()));  // a folder
    EXPECT_FALSE(get_version_info_file(&r, ""));
}

TEST(VersionInfo, RunningProgramAndModule)
{
    const std::string fileVersion = std::string(KVX_TEST_PROJECT_VERSION) + ".0";

    version_record program;
    ASSERT_TRUE(get_version_info(&program, nullptr));
    EXPECT_STREQ(program.FileVersion, fileVersion.c_str());
    EXPECT_STREQ(program.InternalName, "modlib_tests");
    EXPECT_STREQ(program.ProductName, "Korvex");
    EXPECT_EQ(program.FileType, 1u);

    // An address in the program itself names the program.
    static const int here = 0;
    version_record same;
    ASSERT_TRUE(get_version_info(&same, &here));
    EXPECT_STREQ(same.InternalName, "modlib_tests");

    // The library reads its own file, not the program's.
    version_record module;
    ASSERT_TRUE(modlib_test_module_version(&module));
    EXPECT_STREQ(module.FileVersion, fileVersion.c_str());
    EXPECT_STREQ(module.InternalName, "modlib_test_module");
    EXPECT_STREQ(module.FileDescription, "Version test module");
    EXPECT_STREQ(module.OriginalFilename, "libmodlib_test_module.so");
    EXPECT_EQ(module.FileType, 2u);

    // An address outside every loaded file.
    version_record none;
    EXPECT_FALSE(get_version_info(&none, reinterpret_cast<const void*>(uintptr_t(16))));
    EXPECT_EQ(none.ProductVersionMS, 0u);
}

TEST(VersionInfo, StringTableByName)
{
    TEmbeddedVersionRecord block = MakeVersionRecord(4, 0, 0, 1);
    std::strcpy(block.ProductName, "Vas FMC");
    std::strcpy(block.CompanyName, "Route Works");
    const char* const table = "\\StringFileInfo\\040904E4\\";

    struct Case {
        const char* name;
        const void* block;
        const char* prefix;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"product name", &block, table, "ProductName", "Vas FMC"},
        {"names without regard to case", &block, "\\stringfileinfo\\040904e4\\", "companyname", "Route Works"},
        {"a string the block does not carry", &block, table, "Comments", ""},
        {"an unknown name", &block, table, "Flavour", ""},
        {"another translation", &block, "\\StringFileInfo\\040704B0\\", "ProductName", ""},
        {"no block", nullptr, table, "ProductName", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char field[256];
        std::memset(field, 'x', sizeof field);
        version_string(c.block, c.prefix, c.key, field);
        EXPECT_STREQ(field, c.text);
    }
}
