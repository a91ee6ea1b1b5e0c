// TFs6IpcObject: a one-shot FSUIPC connection for a single command, used
// while no link thread runs (the link and a command never share the one
// connection). Open, queue writes, Process, Close; destroying it closes.
//
// Also the encoding of the aircraft position the move command writes at
// 0x0560: latitude and longitude as signed 64-bit fixed-point numbers with
// 32 fraction bits, each stored low 32 bits first (the fraction), then the
// integer part; the simulator's byte order, so the 8 bytes are the
// little-endian 64-bit value.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "simlink/fsuipc.h"

// Latitude: units of 90 / 10,001,750 degree; value = lat x 10,001,750 / 90 x 2^32.
int64_t FsuipcLatitude64(long double Latitude);
// Longitude: units of 360 / 2^32 degree; value = lon x 2^64 / 360, taken
// modulo 2^64 (180 E and 180 W are the same meridian and the same bits).
int64_t FsuipcLongitude64(long double Longitude);
// The 16 bytes for 0x0560: latitude, then longitude.
std::array<uint8_t, 16> FsuipcPositionBytes(long double Latitude, long double Longitude);

class TFs6IpcObject {
public:
    // The server comes from the link settings.
    TFs6IpcObject();
    virtual ~TFs6IpcObject();
    TFs6IpcObject(const TFs6IpcObject&) = delete;
    TFs6IpcObject& operator=(const TFs6IpcObject&) = delete;

    void SetServer(const std::string& Host, uint16_t Port) { client_.SetServer(Host, Port); }

    // Opens FSUIPC for any simulator; true on success.
    virtual bool Open();
    virtual void Close();
    // Sends the queued writes; true on success.
    virtual bool Process();

    // Queues a write of Size bytes (copied now).
    bool Write(uint32_t Offset, int Size, const void* Data);
    // The FSUIPC result code of the last operation.
    uint32_t Result() const { return result_; }

private:
    TFsuipcClient client_;
    uint32_t result_ = FSUIPC_ERR_OK;
};
