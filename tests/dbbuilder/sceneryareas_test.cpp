// The area list from a simulator's scenery.cfg and the folders the scan
// walks for its areas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dbbuilder/sceneryareas.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own simulator folder, named by process id and test name so that concurrent
// runs and separate tests never share files. It is cleared before it is created, so leftovers from
// an interrupted run cannot leak into a test.
class SceneryCfg : public ::testing::Test {
protected:
    fs::path sim_;
    void SetUp() override
    {
        sim_ = fs::temp_directory_path() /
               ("kvx-scenerycfg-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(sim_);
        fs::create_directories(sim_);
    }
    void TearDown() override { fs::remove_all(sim_); }
    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode writes the text unchanged, so the CRLF line endings in the test data reach
        // the file as given.
        std::ofstream(sim_ / name, std::ios::binary) << text;
    }
};

// The expected rows are the sections in reverse file order, not sorted by layer. [Areas] is left
// out while [Myarea.x] is listed. A missing Title or Layer reads as "Unk", and Active=FALSE does
// not hide an area.
TEST_F(SceneryCfg, ListsAreasNewestFirstWhateverTheirLayers)
{
    Write("SCENERY.CFG",
          "[General]\r\nTitle=FS9 World Scenery\r\n\r\n"
          "[Area.001]\r\nTitle=Default Terrain\r\nLocal=Scenery\\World\r\nLayer=1\r\nActive=TRUE\r\n"
          "[Area.003]\r\nTitle=Addon Airport\r\nLocal=D:\\Addons\\Airport\r\nLayer=3\r\nActive=FALSE\r\n"
          "[Areas]\r\nTitle=not an area\r\n"
          "[Area.002]\r\nLocal=Addon Scenery\r\nLayer=2\r\n"
          "[Myarea.x]\r\nTitle=Other letters first\r\nLocal=x\r\n");
    struct Row { const char* layer; const char* title; const char* local; };
    const Row expected[] = {
        {"Unk", "Other letters first", "x"},
        {"2", "Unk", "Addon Scenery"},
        {"3", "Addon Airport", "D:\\Addons\\Airport"},  // inactive, listed all the same
        {"1", "Default Terrain", "Scenery\\World"},
    };
    // The file is written as SCENERY.CFG, yet it is found from the folder path with its trailing
    // slash.
    const std::vector<TSceneryArea> areas = LoadSceneryAreas(sim_.string() + "/");
    ASSERT_EQ(areas.size(), std::size(expected));
    for (size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(areas[i].Layer, expected[i].layer);
        EXPECT_EQ(areas[i].Title, expected[i].title);
        EXPECT_EQ(areas[i].Local, expected[i].local);
    }
    // A folder with no scenery.cfg gives an empty list rather than an error.
    EXPECT_TRUE(LoadSceneryAreas((sim_ / "nowhere").string()).empty());
}

TEST_F(SceneryCfg, AreaFoldersFollowTheDisksSpelling)
{
    // Only the lower-case spelling exists on disk, so the first two cases pass only if each part
    // of Local is matched to the disk without regard to case.
    fs::create_directories(sim_ / "scenery" / "world");
    struct Case { const char* name; const char* local; bool used; std::string folder; };
    const Case cases[] = {
        {"case differs", "Scenery\\World", true, "scenery/world/"},
        {"trailing backslash", "SCENERY\\WORLD\\", true, "scenery/world/"},
        {"missing folder as written", "Scenery\\Missing", true, "scenery/Missing/"},
        {"no folder: the simulator folder", "", true, ""},
        {"never above the simulator folder", "..\\..\\etc", true, "etc/"},
        {"drive letter", "D:\\Addons\\Airport", false, ""},
        {"rooted", "\\Addons", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder;
        // A true result means the area is scanned, and folder is then relative to the simulator
        // folder with forward slashes and a trailing slash. Missing parts are kept as written,
        // ".." parts cannot climb out, and an empty Local gives the simulator folder itself. A
        // drive letter or a leading backslash gives false.
        EXPECT_EQ(AreaScanFolder(sim_.string() + "/", c.local, folder), c.used);
        if (c.used) {
            EXPECT_EQ(folder, c.folder);
        }
    }
}

}  // namespace
