// The FSUIPC WebSocket interface's JSON: commands, answers, and offset
// values between their bytes and JSON.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <cstring>
#include <string>
#include <vector>

#include "simlink/fsuipcwire.h"

namespace {

// Parses the expected text into a document, so each check compares JSON content rather than bytes:
// key order and whitespace in the builders' output do not matter. Text that fails to parse gives a
// null document, which no built command would equal.
QJsonDocument Json(const char* Text)
{
    return QJsonDocument::fromJson(QByteArray(Text));
}

// Turns pairs of hex digits into bytes, first pair first, so a case lists bytes in the order they
// sit in memory; for example "c8" gives one byte of 200.
std::vector<uint8_t> Hex(const std::string& Text)
{
    std::vector<uint8_t> out;
    // Stopping while a full pair remains drops a trailing odd digit instead of reading past the
    // end; a pair that is not hex makes std::stoi throw.
    for (size_t i = 0; i + 1 < Text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(Text.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

// Each command is parsed back and compared with the expected object. Addresses go out as decimal
// numbers (0x04A8 is 1192, 0x6137 is 24887) and the type as lowercase text. The write command
// keeps its name/value pairs in the order given, each value as the number or text passed.
TEST(FsuipcWire, CommandsCarryTheGroupAndItsOffsets)
{
    const std::vector<TFsuipcOffset> offsets = {{"o0", 0x04A8, TFsuipcType::Float, 8},
                                                {"o1", 0x6137, TFsuipcType::String, 5}};
    EXPECT_EQ(QJsonDocument::fromJson(FsuipcDeclareCommand("kvxR1", offsets)),
              Json(R"({"command":"offsets.declare","name":"kvxR1","offsets":[
                       {"name":"o0","address":1192,"type":"float","size":8},
                       {"name":"o1","address":24887,"type":"string","size":5}]})"));
    EXPECT_EQ(QJsonDocument::fromJson(FsuipcReadCommand("kvxR1")),
              Json(R"({"command":"offsets.read","name":"kvxR1"})"));
    EXPECT_EQ(QJsonDocument::fromJson(FsuipcWriteCommand("kvxW2", {{"o0", 16384}, {"o1", "KBOI"}})),
              Json(R"({"command":"offsets.write","name":"kvxW2","offsets":[
                       {"name":"o0","value":16384},{"name":"o1","value":"KBOI"}]})"));
}

// The parser takes only an object with a boolean success, a text name and, when present, an object
// for data; everything else makes it return false.
TEST(FsuipcWire, AnswersAreCheckedBeforeTheyAreTaken)
{
    struct Case {
        const char* name;
        const char* text;
        bool parses;
        bool success;
        int errorCode;
    };
    // errorCode is 0 in the table when the answer carries none, so the refused write is told apart
    // by its code 4.
    const Case cases[] = {
        {"read with data", R"({"command":"offsets.read","name":"g","success":true,"data":{"o0":1}})", true, true, 0},
        {"refused write",
         R"({"command":"offsets.write","name":"g","success":false,"errorCode":4,"errorMessage":"Bad value"})", true,
         false, 4},
        {"cut short", R"({"command":"offsets.read","na)", false, false, 0},
        {"not an object", R"([1, 2])", false, false, 0},
        {"no success", R"({"command":"offsets.read","name":"g"})", false, false, 0},
        {"name not a text", R"({"command":"offsets.read","name":7,"success":true})", false, false, 0},
        {"data not an object", R"({"command":"offsets.read","name":"g","success":true,"data":[1]})", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFsuipcAnswer a;
        // ASSERT ends the test on the first wrong verdict, since the checks below would otherwise
        // read an answer the parser rejected.
        ASSERT_EQ(ParseFsuipcAnswer(QByteArray(c.text), a), c.parses);
        // A rejected answer's fields are not looked at, so nothing is asserted about what the
        // parser leaves in them.
        if (!c.parses)
            continue;
        EXPECT_EQ(a.Name, "g");
        EXPECT_EQ(a.Success, c.success);
        EXPECT_EQ(a.ErrorCode, c.errorCode);
    }
    // The data object is checked once here, outside the table, which has no column for it.
    TFsuipcAnswer a;
    ASSERT_TRUE(ParseFsuipcAnswer(R"({"command":"offsets.read","name":"g","success":true,"data":{"o0":1}})", a));
    EXPECT_EQ(a.Data.value("o0").toInt(), 1);
}

// Every case goes both ways over the same byte count: bytes to JSON must give the expected value,
// and that value written back must give the same bytes.
TEST(FsuipcWire, ValuesTravelBetweenBytesAndJsonExactly)
{
    // Bytes as the simulator holds them (little-endian) and the JSON value
    // for them; the fixed-point positions worked out from their units.
    struct Case {
        const char* name;
        TFsuipcType type;
        const char* hex;
        QJsonValue json;
    };
    // The byte count of a case picks the width, so the same ffffffff reads as -1 under Int and as
    // 4294967295 under UInt. 4294967295 does not fit an int, so it is built from qint64. The BCD
    // word comes out as the plain unsigned number, not converted. A text that fills all its bytes
    // has no terminating zero and still reads whole.
    const Case cases[] = {
        {"int16 lowest", TFsuipcType::Int, "0080", -32768},
        {"int32 minus one", TFsuipcType::Int, "ffffffff", -1},
        {"uint16 BCD word", TFsuipcType::UInt, "4513", 0x1345},
        {"uint32 highest", TFsuipcType::UInt, "ffffffff", QJsonValue(qint64(4294967295))},
        {"uint8", TFsuipcType::UInt, "c8", 200},
        {"float64", TFsuipcType::Float, "0000000000c04740", 47.5},
        {"float32", TFsuipcType::Float, "0000c03f", 1.5},
        {"text padded", TFsuipcType::String, "4b424f4900", "KBOI"},
        {"text filling its bytes", TFsuipcType::String, "594b4d534541", "YKMSEA"},
        // -45 degrees: -5,000,875 x 2^32 in units of 90 / (10,001,750 x 2^32) degree.
        {"latitude", TFsuipcType::Lat, "0000000055b1b3ff", -45.0},
        // -90 degrees: -2^62 in units of 360 / 2^64 degree.
        {"longitude", TFsuipcType::Lon, "00000000000000c0", -90.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = Hex(c.hex);
        // The converter is given exactly the case's byte count, so it sees only the width under
        // test.
        const int size = static_cast<int>(bytes.size());
        EXPECT_EQ(FsuipcValueFromBytes(c.type, bytes.data(), size), c.json);
        // Filling with 0xEE makes any byte the writer leaves unset show up as a mismatch against
        // the original bytes.
        std::vector<uint8_t> back(bytes.size(), 0xEE);
        // ASSERT, because comparing the buffer after a refused write would only repeat the
        // failure.
        ASSERT_TRUE(FsuipcValueToBytes(c.type, c.json, back.data(), size));
        EXPECT_EQ(back, bytes);
    }
}

TEST(FsuipcWire, PositionsRoundToTheNearestUnitAndWrapAtTheAntimeridian)
{
    struct Case {
        const char* name;
        TFsuipcType type;
        double degrees;
        const char* hex;
    };
    const Case cases[] = {
        // round(-33.5 x 10,001,750 / 90 x 2^32) = -15,989,620,406,863,644
        {"latitude -33.5", TFsuipcType::Lat, -33.5, "e4388e638631c7ff"},
        {"latitude 90", TFsuipcType::Lat, 90.0, "00000000569d9800"},
        // 180 degrees is 2^63, which wraps to -2^63: the same meridian.
        {"longitude 180", TFsuipcType::Lon, 180.0, "0000000000000080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t bytes[8];
        // The double goes in through QJsonValue's implicit constructor, the same way a parsed JSON
        // number would arrive.
        ASSERT_TRUE(FsuipcValueToBytes(c.type, c.degrees, bytes, 8));
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), Hex(c.hex));
    }
}

// A refused write must return false before touching any byte: each buffer starts as 0xEE and must
// come back unchanged. Refusals cover values outside the width's range, a fraction for an integer,
// the wrong JSON type, widths a type does not support and an undefined value.
TEST(FsuipcWire, ValuesThatDoNotFitAreRefusedAndLeaveTheBytesAlone)
{
    struct Case {
        const char* name;
        TFsuipcType type;
        int size;
        QJsonValue json;
    };
    const Case cases[] = {
        {"uint16 above its range", TFsuipcType::UInt, 2, 65536},
        {"uint negative", TFsuipcType::UInt, 4, -1},
        {"int8 above its range", TFsuipcType::Int, 1, 128},
        {"integer with a fraction", TFsuipcType::Int, 4, 1.5},
        {"text for a number", TFsuipcType::Int, 2, "x"},
        {"number for a text", TFsuipcType::String, 4, 12},
        {"text for a float", TFsuipcType::Float, 8, "1"},
        {"text for a latitude", TFsuipcType::Lat, 8, "N47"},
        {"integer of three bytes", TFsuipcType::Int, 3, 1},
        {"float of two bytes", TFsuipcType::Float, 2, 1.0},
        {"missing value", TFsuipcType::UInt, 2, QJsonValue(QJsonValue::Undefined)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0xEE);
        EXPECT_FALSE(FsuipcValueToBytes(c.type, c.json, bytes.data(), c.size));
        EXPECT_EQ(bytes, std::vector<uint8_t>(static_cast<size_t>(c.size), 0xEE));
    }
}

// Both writes go to the same buffer, so the second would leave KSEAT's tail behind unless its zero
// padding overwrites the four bytes after A. The first shows an over-long text cut at five bytes
// with no terminator.
TEST(FsuipcWire, TextsAreCutAtTheirSizeAndPaddedWithZeros)
{
    uint8_t bytes[5];
    ASSERT_TRUE(FsuipcValueToBytes(TFsuipcType::String, "KSEATTLE", bytes, 5));
    // Building the string with an explicit length compares all five bytes, embedded zeros
    // included.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "KSEAT");
    ASSERT_TRUE(FsuipcValueToBytes(TFsuipcType::String, "A", bytes, 5));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string("A\0\0\0\0", 5));
}
