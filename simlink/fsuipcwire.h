// The FSUIPC WebSocket interface's messages, without sockets: the JSON
// commands that declare a named group of offsets, read it and write to it,
// the answers, and the conversions between an offset's bytes (as the
// simulator holds them, little-endian) and the JSON value that carries them.
//
// A command is one text message {"command": ..., "name": group, ...}; every
// answer names the command and the group and carries "success", with
// "data" (offset name -> value) for a read and "errorCode"/"errorMessage"
// for a failure.
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// The value types an offset is declared with.
enum class TFsuipcType {
    Int,     // signed integer of 1, 2 or 4 bytes
    UInt,    // unsigned integer of 1, 2 or 4 bytes
    Float,   // IEEE float of 4 or 8 bytes
    String,  // 8-bit text of any size, zero-padded
    Lat,     // 8-byte latitude, 64-bit fixed point (90 / (10,001,750 x 2^32) degree), as degrees
    Lon,     // 8-byte longitude, 64-bit fixed point (360 / 2^64 degree), as degrees
};

const char* FsuipcTypeName(TFsuipcType Type);
// True when an offset of that type may have that many bytes.
bool FsuipcSizeAllowed(TFsuipcType Type, int Size);

struct TFsuipcOffset {
    QString Name;
    uint32_t Address = 0;
    TFsuipcType Type = TFsuipcType::UInt;
    int Size = 0;
};

QByteArray FsuipcDeclareCommand(const QString& Group, const std::vector<TFsuipcOffset>& Offsets);
// A read of the whole group, once.
QByteArray FsuipcReadCommand(const QString& Group);
// Writes values by offset name into a declared group.
QByteArray FsuipcWriteCommand(const QString& Group, const std::vector<std::pair<QString, QJsonValue>>& Values);

struct TFsuipcAnswer {
    QString Command;
    QString Name;
    bool Success = false;
    int ErrorCode = 0;
    QString ErrorMessage;
    QJsonObject Data;
};

// False for a text that is not a JSON object with a text "command", a text
// "name" and a Boolean "success" (and an object "data" when it has one).
bool ParseFsuipcAnswer(const QByteArray& Text, TFsuipcAnswer& Answer);

// The JSON value of Size bytes of an offset of that type.
QJsonValue FsuipcValueFromBytes(TFsuipcType Type, const uint8_t* Bytes, int Size);
// The bytes of a JSON value; false (Bytes untouched) when the value is of
// the wrong kind, not whole for an integer, or out of the type's range.
// Texts are cut at Size bytes and padded with zeros.
bool FsuipcValueToBytes(TFsuipcType Type, const QJsonValue& Value, uint8_t* Bytes, int Size);
