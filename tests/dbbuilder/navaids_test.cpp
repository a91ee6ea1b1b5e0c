// The builder's collections: keys and duplicate refusal, and the user's
// waypoint files (comments, bad lines, bad numbers, the folder walk).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dbtestdata.h"

namespace {

std::vector<std::string> VorKeys(const TNavaids& n)
{
    std::vector<std::string> keys;
    for (const auto& v : n.Vors)
        keys.push_back(NavaidKey(v.Ident, sizeof v.Ident, v.Region));
    return keys;
}

} // namespace

TEST(NavaidKey, IdentDotRegion)
{
    struct Case { const char* name; const char* ident; const char* region; const char* key; };
    const Case cases[] = {
        {"ident and two-letter region", "ABC", "K2", "ABC.K2"},
        {"one-letter region", "SEA", "K", "SEA.K"},
        {"no region", "XYZ", "", "XYZ."},
        {"full six-character field", "ABCDEF", "EG", "ABCDEF.EG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _tag_vor_rec v = MakeVor(c.ident, c.region);
        EXPECT_EQ(NavaidKey(v.Ident, sizeof v.Ident, v.Region), c.key);
    }
}

TEST(TNavaids, DuplicateKeysKeepTheFirstRecord)
{
    TNavaids n;
    EXPECT_EQ(n.AddVor(MakeVor("SEA", "K1", "SEATTLE")), 0);
    EXPECT_EQ(n.AddVor(MakeVor("SEA", "K1", "OTHER")), -1) << "same ident and region";
    EXPECT_EQ(n.AddVor(MakeVor("SEA", "K2", "SEATTLE K2")), 1) << "same ident, other region";
    // An accepted add answers the count before it, wherever the record lands.
    EXPECT_EQ(n.AddVor(MakeVor("ABC", "K2")), 2);
    EXPECT_EQ(n.AddVor(MakeVor("ABCD", "K2")), 3);
    ASSERT_EQ(n.Vors.Count(), 4);
    // ABC.K2 before ABCD.K2: "." sorts before the letters.
    EXPECT_EQ(VorKeys(n), (std::vector<std::string>{"ABC.K2", "ABCD.K2", "SEA.K1", "SEA.K2"}));
    EXPECT_EQ(n.Vors[2].GetName(), "SEATTLE");

    EXPECT_EQ(n.AddNdb(MakeNdb("NB", "K2", "FIRST")), 0);
    EXPECT_EQ(n.AddNdb(MakeNdb("NB", "K2", "SECOND")), -1);
    EXPECT_EQ(n.AddNdb(MakeNdb("nb", "K2")), 1) << "case-sensitive";
    EXPECT_EQ(n.Ndbs[0].GetName(), "FIRST");

    // ILS records are all kept, duplicates included.
    n.AddIls(MakeIls("ISEA", "K1", 110300000));
    n.AddIls(MakeIls("ISEA", "K1", 110300000));
    EXPECT_EQ(n.Ils.Count(), 2);

    EXPECT_EQ(n.AddUserWaypoint(MakeFix("HOME", 1, 2)), 0);
    EXPECT_EQ(n.AddUserWaypoint(MakeFix("HOME", 3, 4)), -1);
    EXPECT_EQ(n.UserWaypoints[0].Lat, 1);

    EXPECT_EQ(n.AddAirport(MakeAirport("KSEA", "SEATTLE TACOMA", 1)), 0);
    EXPECT_EQ(n.AddAirport(MakeAirport("KSEA", "DUPLICATE", 5)), -1);  // destroyed with its arrays
    EXPECT_EQ(n.AddAirport(MakeAirport("KBFI", "BOEING FIELD")), 1);
    ASSERT_EQ(n.Airports.Count(), 2);
    EXPECT_EQ(n.Airports[1]->GetName(), "SEATTLE TACOMA");
    EXPECT_EQ(n.Airports[1]->Runways.Count(), 1);

    EXPECT_EQ(n.AddGpsNode(MakeNode("WPT", "K1", 1, 1)), 0);
    EXPECT_EQ(n.AddGpsNode(MakeNode("WPT", "K1", 2, 2)), -1);
    EXPECT_EQ(n.AddGpsNode(MakeNode("WPT", "K2", 3, 3)), 1);
    EXPECT_EQ(n.GpsNodes[0]->Lat, 1);

    EXPECT_EQ(n.AddGpsNode(nullptr), -1);
}

// The collections sort once when read, not at every add: reads between adds
// must still see key order, and the order must be strcmp's on the key texts,
// also for bytes on either side of "." ('-' 0x2D, '.' 0x2E, '0' 0x30).
TEST(TNavaids, ReadsSeeKeyOrderBetweenAdds)
{
    TNavaids n;
    EXPECT_EQ(n.AddVor(MakeVor("SEA", "K2")), 0);
    EXPECT_EQ(n.AddVor(MakeVor("AB", "K1", "FIRST")), 1);
    EXPECT_EQ(VorKeys(n), (std::vector<std::string>{"AB.K1", "SEA.K2"}));

    EXPECT_EQ(n.AddVor(MakeVor("AB-X", "K2")), 2);
    EXPECT_EQ(n.AddVor(MakeVor("AB0", "K2")), 3);
    EXPECT_EQ(n.AddVor(MakeVor("AB", "K1", "SECOND")), -1) << "a duplicate of a record already sorted";
    EXPECT_EQ(n.AddVor(MakeVor("ABC", "K2")), 4);
    EXPECT_EQ(n.AddVor(MakeVor("AB", "")), 5);
    EXPECT_EQ(VorKeys(n), (std::vector<std::string>{"AB-X.K2", "AB.", "AB.K1", "AB0.K2", "ABC.K2", "SEA.K2"}));
    EXPECT_EQ(n.Vors[2].GetName(), "FIRST");

    const _tag_vor_rec abc = MakeVor("ABC", "K2");
    EXPECT_EQ(n.Vors.IndexOfKey(MakeNavaidKey(abc.Ident, sizeof abc.Ident, abc.Region)), 4);
    const _tag_vor_rec none = MakeVor("ZZZ", "K1");
    EXPECT_EQ(n.Vors.IndexOfKey(MakeNavaidKey(none.Ident, sizeof none.Ident, none.Region)), -1);
    // Where the keys of ident AB begin: "AB." with no region.
    EXPECT_EQ(n.Vors.LowerBound(MakeNavaidKey(abc.Ident, 2, 0)), 1);
}

// Enough keys for the duplicate check to regrow its table many times: every
// key added twice, in scrambled order, is kept once.
TEST(TNavaids, ManyKeysAreRefusedOnceEach)
{
    TNavaids n;
    constexpr int count = 5000;
    int refused = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            const int v = (i * 7919) % (26 * 26 * 26);  // 7919 is prime: distinct for i < 17,576
            const char ident[4] = {static_cast<char>('A' + v / 676), static_cast<char>('A' + v / 26 % 26),
                                   static_cast<char>('A' + v % 26), 0};
            refused += n.AddVor(MakeVor(ident, "K1")) < 0;
        }
    }
    EXPECT_EQ(refused, count);
    ASSERT_EQ(n.Vors.Count(), count);
    const std::vector<std::string> keys = VorKeys(n);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

// One line of a user-waypoint file at a time. Positions worked by hand:
// 12.5 degrees = 12 x 5,400,000 + 30' x 90,000 = 67,500,000.
TEST(UserWaypoints, LinesCommentsAndBadNumbers)
{
    struct Case {
        const char* name;
        const char* line;
        const char* ident;  // nullptr: the line yields nothing
        int32_t lat;
        int32_t lon;
    };
    const Case cases[] = {
        {"blank and comma, then a comment", "ABC 12.5, -45.25 ; my airfield", "ABC", 67500000, -244350000},
        {"tabs", "\tDEF\t1.5\t2.25", "DEF", 8100000, 12150000},
        {"commas only", "PQR,1,2", "PQR", 5400000, 10800000},
        {"hash comment right after a number", "STU 1 2#note", "STU", 5400000, 10800000},
        {"plus sign and extra tokens", "JKL +1.5 -2 more words", "JKL", 8100000, -10800000},
        {"negative fractions", "NEG -0.5 -0.75", "NEG", -2700000, -4050000},
        {"ident cut to seven characters", "LONGIDENT 1 2", "LONGIDE", 5400000, 10800000},
        {"trailing degree sign (cp1252)", "DGR 12.5\xB0 3\xB0", "DGR", 67500000, 16200000},
        {"limits", "EDG 90 -180", "EDG", 486000000, -972000000},
        {"line is a comment", "; ABC 1 2", nullptr, 0, 0},
        {"hash comment line", "# ABC 1 2", nullptr, 0, 0},
        {"ident and one number", "ABC 12.5", nullptr, 0, 0},
        {"empty", "", nullptr, 0, 0},
        {"blanks only", " \t , ", nullptr, 0, 0},
        {"comment cuts the longitude", "ABC 1 ;2", nullptr, 0, 0},
        {"latitude is no number", "BAD abc 2", nullptr, 0, 0},
        {"longitude half a number", "BAD 1 2x", nullptr, 0, 0},
        {"latitude beyond 90", "BAD 90.5 2", nullptr, 0, 0},
        {"longitude beyond 180", "BAD 1 -181", nullptr, 0, 0},
        {"not a number", "BAD nan 2", nullptr, 0, 0},
        {"infinite", "BAD 1 inf", nullptr, 0, 0},
        {"overflow", "BAD 1e999 2", nullptr, 0, 0},
        {"two signs", "BAD +-1 2", nullptr, 0, 0},
        {"ident of control bytes only", "\x01\x02 1 2", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNavaids n;
        const int32_t added = n.LoadUserWaypointText(c.line);
        if (!c.ident) {
            EXPECT_EQ(added, 0);
            EXPECT_EQ(n.UserWaypoints.Count(), 0);
            continue;
        }
        ASSERT_EQ(added, 1);
        ASSERT_EQ(n.UserWaypoints.Count(), 1);
        const _tag_fix_rec& f = n.UserWaypoints[0];
        EXPECT_EQ(f.Kind, kcFix);
        EXPECT_EQ(f.Size, 20);
        EXPECT_EQ(f.GetIdent(), c.ident);
        EXPECT_EQ(f.Lat, c.lat);
        EXPECT_EQ(f.Lon, c.lon);
    }
}

TEST(UserWaypoints, LineEndsAndDuplicatesInOneFile)
{
    TNavaids n;
    // CR alone, CR LF and LF all end a line; a bad line in between is skipped
    // and the lines after it still count; the first of two equal idents stays.
    const int32_t added = n.LoadUserWaypointText("AAA 1 1\rAAA 2 2\r\nbad line\nBBB 3 3\n\nCCC 4 4");
    EXPECT_EQ(added, 3);
    ASSERT_EQ(n.UserWaypoints.Count(), 3);
    EXPECT_EQ(n.UserWaypoints[0].GetIdent(), "AAA");
    EXPECT_EQ(n.UserWaypoints[0].Lat, 5400000);
    EXPECT_EQ(n.UserWaypoints[2].GetIdent(), "CCC");
}

// Sub-folders are read before the files beside them, and names in byte order:
// which duplicate wins does not depend on how the file system lists them.
TEST(UserWaypoints, FolderWalkOrder)
{
    TTempDir dir;
    std::filesystem::create_directories(dir.File("sub"));
    std::filesystem::create_directories(dir.File("folder.dat"));
    WriteFileText(dir.File("sub/a.dat"), "DUP 1 1\n");
    WriteFileText(dir.File("b.dat"), "DUP 2 2\nBEE 2 2\n");
    WriteFileText(dir.File("a.DAT"), "ACE 3 3\nBEE 9 9\n");  // extension in any case
    WriteFileText(dir.File("folder.dat/c.dat"), "CEE 5 5\n");
    WriteFileText(dir.File("notes.txt"), "TXT 4 4\n");
    WriteFileText(dir.File("dat"), "NON 4 4\n");

    TNavaids n;
    n.LoadUserWaypointFolder(dir.Path() + "/");

    std::vector<std::string> idents;
    for (const auto& f : n.UserWaypoints)
        idents.push_back(f.GetIdent() + "@" + std::to_string(f.Lat / 5400000));
    EXPECT_EQ(idents, (std::vector<std::string>{"ACE@3", "BEE@9", "CEE@5", "DUP@1"}));

    EXPECT_EQ(n.LoadUserWaypointFile(dir.File("missing.dat")), 0);
    TNavaids none;
    none.LoadUserWaypointFolder(dir.File("no such folder"));
    EXPECT_EQ(none.UserWaypoints.Count(), 0);
}
