// JSON commands and answers of the FSUIPC WebSocket interface.
#include "simlink/fsuipcwire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstring>

#include "platform/cp1252.h"
#include "simlink/linkunits.h"

namespace {

// 2^64 as a long double, for the fixed-point positions.
constexpr long double kTwo64 = kTwo32 * kTwo32;
// Latitude unit of the 64-bit position: 90 / (10,001,750 x 2^32) degree.
constexpr long double kLatUnitsPerDegree = 10001750.0L * kTwo32 / 90.0L;
// With 2^64 units per full turn the whole 64-bit range is one circle: 180 degrees gives 2^63
// units, whose signed pattern is -2^63, so +180 and -180 store the same bytes.
constexpr long double kLonUnitsPerDegree = kTwo64 / 360.0L;

// Builds the value from the last byte down to the first, so the bytes {0x34, 0x12} with Size 2
// give 0x1234; the result is the unsigned pattern, with zero bits above Size bytes.
uint64_t LoadLe(const uint8_t* Bytes, int Size)
{
    uint64_t v = 0;
    for (int i = Size - 1; i >= 0; --i)
        v = (v << 8) | Bytes[i];
    return v;
}

// Writes the low Size bytes of Value, least significant first, and drops the higher ones: 0x12345
// stored in 2 bytes gives {0x45, 0x23}.
void StoreLe(uint64_t Value, uint8_t* Bytes, int Size)
{
    for (int i = 0; i < Size; ++i) {
        Bytes[i] = static_cast<uint8_t>(Value & 0xFF);
        Value >>= 8;
    }
}

// Flipping the sign bit and then subtracting it turns a Size-byte pattern into its signed value:
// for Size 1, 0xFF ^ 0x80 = 0x7F, and 0x7F - 0x80 wraps to -1, while 0x7F becomes 0xFF - 0x80 =
// 127.
int64_t SignExtend(uint64_t Value, int Size)
{
    // Eight bytes already fill the 64 bits, so the cast alone gives the two's complement value.
    if (Size >= 8)
        return static_cast<int64_t>(Value);
    const uint64_t sign = uint64_t{1} << (Size * 8 - 1);
    return static_cast<int64_t>((Value ^ sign) - sign);
}

// A JSON number that is a whole number within [Min, Max].
bool WholeNumber(const QJsonValue& Value, long double Min, long double Max, long double& Out)
{
    if (!Value.isDouble())
        return false;
    const long double d = Value.toDouble();
    // NaN and infinity, fractions such as 2.5, and anything outside [Min, Max] are refused; the
    // comparison runs in long double, so a 4-byte UInt maximum of 4294967295 is compared exactly.
    if (!std::isfinite(d) || d != std::trunc(d) || d < Min || d > Max)
        return false;
    Out = d;
    return true;
}

// Degrees to the signed 64-bit fixed point; values beyond the range wrap as
// the angle does (longitude 180 is -180).
bool DegreesToFixed(const QJsonValue& Value, long double UnitsPerDegree, uint64_t& Raw)
{
    if (!Value.isDouble() || !std::isfinite(Value.toDouble()))
        return false;
    // Scaling happens in long double and rounds to the nearest whole unit in the current rounding
    // mode.
    long double units = std::nearbyint(static_cast<long double>(Value.toDouble()) * UnitsPerDegree);
    // Magnitudes above four times 2^64 units are refused, so fmod only ever sees a bounded value.
    if (std::fabs(units) > 4.0L * kTwo64)
        return false;
    // fmod keeps the sign of units, so a negative remainder is lifted by 2^64: longitude -90 gives
    // -2^62 units, then 2^64 - 2^62, which is the pattern of -2^62.
    units = std::fmod(units, kTwo64);
    if (units < 0)
        units += kTwo64;
    // units is now in [0, 2^64), held exactly by the 64-bit mantissa: its
    // unsigned pattern is the two's complement of the signed value.
    Raw = static_cast<uint64_t>(units);
    return true;
}

} // namespace

const char* FsuipcTypeName(TFsuipcType Type)
{
    switch (Type) {
    case TFsuipcType::Int: return "int";
    case TFsuipcType::UInt: return "uint";
    case TFsuipcType::Float: return "float";
    case TFsuipcType::String: return "string";
    case TFsuipcType::Lat: return "lat";
    case TFsuipcType::Lon: return "lon";
    }
    // Reached only by an enum value outside the named ones, which then goes out as "uint".
    return "uint";
}

bool FsuipcSizeAllowed(TFsuipcType Type, int Size)
{
    switch (Type) {
    case TFsuipcType::Int:
    case TFsuipcType::UInt: return Size == 1 || Size == 2 || Size == 4;
    case TFsuipcType::Float: return Size == 4 || Size == 8;
    // Texts may take from 1 to 65536 bytes; every other type has fixed sizes.
    case TFsuipcType::String: return Size >= 1 && Size <= 65536;
    case TFsuipcType::Lat:
    case TFsuipcType::Lon: return Size == 8;
    }
    return false;
}

QByteArray FsuipcDeclareCommand(const QString& Group, const std::vector<TFsuipcOffset>& Offsets)
{
    QJsonArray list;
    for (const auto& o : Offsets) {
        QJsonObject item;
        item["name"] = o.Name;
        // The address is widened to qint64 because a QJsonValue holds whole numbers as int, qint64
        // or double, and this keeps addresses above 2^31 positive.
        item["address"] = static_cast<qint64>(o.Address);
        item["type"] = QString::fromLatin1(FsuipcTypeName(o.Type));
        item["size"] = o.Size;
        list.append(item);
    }
    QJsonObject cmd;
    cmd["command"] = QStringLiteral("offsets.declare");
    cmd["name"] = Group;
    cmd["offsets"] = list;
    return QJsonDocument(cmd).toJson(QJsonDocument::Compact);
}

QByteArray FsuipcReadCommand(const QString& Group)
{
    QJsonObject cmd;
    cmd["command"] = QStringLiteral("offsets.read");
    cmd["name"] = Group;
    return QJsonDocument(cmd).toJson(QJsonDocument::Compact);
}

QByteArray FsuipcWriteCommand(const QString& Group, const std::vector<std::pair<QString, QJsonValue>>& Values)
{
    QJsonArray list;
    for (const auto& [name, value] : Values) {
        QJsonObject item;
        item["name"] = name;
        item["value"] = value;
        list.append(item);
    }
    QJsonObject cmd;
    cmd["command"] = QStringLiteral("offsets.write");
    cmd["name"] = Group;
    cmd["offsets"] = list;
    return QJsonDocument(cmd).toJson(QJsonDocument::Compact);
}

bool ParseFsuipcAnswer(const QByteArray& Text, TFsuipcAnswer& Answer)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(Text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // Only these three fields are required; "errorCode" and "errorMessage" may be absent and then
    // read as 0 and "".
    if (!o.value("command").isString() || !o.value("name").isString() || !o.value("success").isBool())
        return false;
    if (o.contains("data") && !o.value("data").isObject())
        return false;
    // The answer is built in a local and moved in at the end, so Answer is left as it was whenever
    // the function returns false.
    TFsuipcAnswer a;
    a.Command = o.value("command").toString();
    a.Name = o.value("name").toString();
    a.Success = o.value("success").toBool();
    a.ErrorCode = o.value("errorCode").toInt();
    a.ErrorMessage = o.value("errorMessage").toString();
    // A missing "data" becomes an empty object.
    a.Data = o.value("data").toObject();
    Answer = std::move(a);
    return true;
}

QJsonValue FsuipcValueFromBytes(TFsuipcType Type, const uint8_t* Bytes, int Size)
{
    switch (Type) {
    case TFsuipcType::Int:
        return static_cast<qint64>(SignExtend(LoadLe(Bytes, Size), Size));
    case TFsuipcType::UInt:
        // qint64 holds every unsigned value of 1, 2 or 4 bytes without turning negative.
        return static_cast<qint64>(LoadLe(Bytes, Size));
    case TFsuipcType::Float:
        if (Size == 4) {
            float f;
            std::memcpy(&f, Bytes, 4);
            return static_cast<double>(f);
        } else {
            double d;
            std::memcpy(&d, Bytes, 8);
            return d;
        }
    case TFsuipcType::String: {
        const auto* text = reinterpret_cast<const char*>(Bytes);
        // The text ends at the first zero byte or after Size bytes, whichever comes first, so a
        // full 6-byte field gives 6 characters; it is then converted from Windows-1252 to UTF-8.
        const size_t len = strnlen(text, static_cast<size_t>(Size));
        return QString::fromStdString(Cp1252ToUtf8(std::string_view(text, len)));
    }
    case TFsuipcType::Lat:
        // The signed fixed-point value divided by the units per degree: a raw value of 10,001,750
        // x 2^32 gives exactly 90.0.
        return static_cast<double>(static_cast<long double>(SignExtend(LoadLe(Bytes, 8), 8)) / kLatUnitsPerDegree);
    case TFsuipcType::Lon:
        return static_cast<double>(static_cast<long double>(SignExtend(LoadLe(Bytes, 8), 8)) / kLonUnitsPerDegree);
    }
    return QJsonValue();
}

bool FsuipcValueToBytes(TFsuipcType Type, const QJsonValue& Value, uint8_t* Bytes, int Size)
{
    // The size is checked before the switch so that a rejected type and size pair leaves Bytes
    // untouched.
    if (!FsuipcSizeAllowed(Type, Size))
        return false;
    switch (Type) {
    case TFsuipcType::Int: {
        // For Size bytes the accepted range is [-2^(8 Size - 1), 2^(8 Size - 1) - 1], so Size 2
        // accepts -32768 to 32767; -1 is stored as {0xFF, 0xFF} because StoreLe keeps the low
        // bytes of the 64-bit pattern.
        const long double half = std::ldexp(1.0L, Size * 8 - 1);
        long double v;
        if (!WholeNumber(Value, -half, half - 1, v))
            return false;
        StoreLe(static_cast<uint64_t>(static_cast<int64_t>(v)), Bytes, Size);
        return true;
    }
    case TFsuipcType::UInt: {
        long double v;
        // Size 2 accepts 0 to 65535, and Size 1 accepts 0 to 255.
        if (!WholeNumber(Value, 0, std::ldexp(1.0L, Size * 8) - 1, v))
            return false;
        StoreLe(static_cast<uint64_t>(v), Bytes, Size);
        return true;
    }
    case TFsuipcType::Float: {
        if (!Value.isDouble())
            return false;
        if (Size == 4) {
            // A 4-byte float receives the double rounded to single precision.
            const float f = static_cast<float>(Value.toDouble());
            std::memcpy(Bytes, &f, 4);
        } else {
            const double d = Value.toDouble();
            std::memcpy(Bytes, &d, 8);
        }
        return true;
    }
    case TFsuipcType::String: {
        if (!Value.isString())
            return false;
        // The conversion to Windows-1252 happens before the text is cut, so Size counts 8-bit
        // characters; a text of Size bytes or more fills the field with no zero after it, which
        // the reading side's strnlen limit accepts.
        const std::string text = Utf8ToCp1252(Value.toString().toStdString());
        const size_t n = std::min(text.size(), static_cast<size_t>(Size));
        // The whole field is zeroed first, so a shorter text is padded with zeros.
        std::memset(Bytes, 0, static_cast<size_t>(Size));
        std::memcpy(Bytes, text.data(), n);
        return true;
    }
    case TFsuipcType::Lat:
    case TFsuipcType::Lon: {
        uint64_t raw;
        // Lat and Lon differ only in the scale handed to DegreesToFixed.
        if (!DegreesToFixed(Value, Type == TFsuipcType::Lat ? kLatUnitsPerDegree : kLonUnitsPerDegree, raw))
            return false;
        StoreLe(raw, Bytes, 8);
        return true;
    }
    }
    return false;
}
