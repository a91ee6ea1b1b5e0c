// The colour record as the settings value holds it and as a window sends it
// to the main window: only a value of exactly 140 bytes counts, and every
// byte (the reserved words too) travels unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/mapcolors.h"

namespace {

TMapColorRecord Custom()
{
    TMapColorRecord c = DefaultMapColors;
    c.SelectionColor = 0x123456;
    c.AirportsColor = 0x654321;
    c.Reserved[0] = 0x0BADF00D;
    c.Reserved[1] = -7;
    return c;
}

bool SameBytes(const TMapColorRecord& a, const TMapColorRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A main window that takes colour records as the real one does.
class TColourWindow : public TWindowHost {
public:
    TMapColorRecord Colors = DefaultMapColors;
    WPARAM Sender = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_COPYDATA)
            return 0;
        Sender = wParam;
        return ReceiveMapColors(*reinterpret_cast<const COPYDATASTRUCT*>(lParam), Colors) ? 1 : 0;
    }
};

} // namespace

TEST(MapColorRecord, SettingsValueOfAnyOtherLengthGivesTheDefaults)
{
    const TMapColorRecord custom = Custom();
    std::vector<uint8_t> bytes(sizeof custom);
    std::memcpy(bytes.data(), &custom, sizeof custom);
    EXPECT_TRUE(SameBytes(MapColorsFromBytes(bytes.data(), bytes.size()), custom));

    struct Case {
        const char* name;
        size_t size;
    };
    const Case cases[] = {{"empty", 0}, {"one byte short", 139}, {"one byte long", 141}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> other(c.size, 0x55);
        EXPECT_TRUE(SameBytes(MapColorsFromBytes(other.data(), other.size()), DefaultMapColors));
    }
}

TEST(MapColorRecord, SentToTheMainWindowWhole)
{
    TColourWindow main;
    TColourWindow sender;
    const TMapColorRecord custom = Custom();
    EXPECT_EQ(SendMapColors(main.Handle(), sender.Handle(), custom), 1);
    EXPECT_TRUE(SameBytes(main.Colors, custom));
    EXPECT_EQ(main.Sender, reinterpret_cast<WPARAM>(sender.Handle()));

    // Data of another kind or size is not taken for colours.
    TMapColorRecord untouched = DefaultMapColors;
    TMapColorRecord payload = custom;
    EXPECT_FALSE(ReceiveMapColors({46, sizeof payload, &payload}, untouched));
    EXPECT_FALSE(ReceiveMapColors({KVX_CD_MAP_COLORS, sizeof payload - 4, &payload}, untouched));
    EXPECT_TRUE(SameBytes(untouched, DefaultMapColors));
}
