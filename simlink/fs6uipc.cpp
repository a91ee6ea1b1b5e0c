#include "simlink/fs6uipc.h"

#include <cmath>
#include <cstring>

#include "simlink/linksettings.h"
#include "simlink/linkunits.h"

namespace {

// The low 64 bits of a rounded value that may lie at or beyond 2^63.
int64_t Wrap64(long double Value)
{
    const __int128 whole = static_cast<__int128>(std::roundl(Value));
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<unsigned __int128>(whole)));
}

void PutLittleEndian(uint8_t* To, int64_t Value)
{
    auto bits = static_cast<uint64_t>(Value);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        To[i] = static_cast<uint8_t>(bits & 0xFF);
}

}  // namespace

int64_t FsuipcLatitude64(long double Latitude)
{
    return Wrap64(Latitude * 10001750.0L / 90.0L * kTwo32);
}

int64_t FsuipcLongitude64(long double Longitude)
{
    return Wrap64(Longitude * kTwo32 / 360.0L * kTwo32);
}

std::array<uint8_t, 16> FsuipcPositionBytes(long double Latitude, long double Longitude)
{
    std::array<uint8_t, 16> bytes{};
    PutLittleEndian(bytes.data(), FsuipcLatitude64(Latitude));
    PutLittleEndian(bytes.data() + 8, FsuipcLongitude64(Longitude));
    return bytes;
}

TFs6IpcObject::TFs6IpcObject()
{
    const TSimLinkSettings settings = LoadSimLinkSettings();
    client_.SetServer(settings.FsuipcHost, settings.FsuipcPort);
}

TFs6IpcObject::~TFs6IpcObject()
{
    client_.Close();
}

bool TFs6IpcObject::Open()
{
    const bool ok = client_.Open(0);
    result_ = client_.Result();
    return ok;
}

void TFs6IpcObject::Close()
{
    client_.Close();
}

bool TFs6IpcObject::Process()
{
    const bool ok = client_.Process();
    result_ = client_.Result();
    return ok;
}

bool TFs6IpcObject::Write(uint32_t Offset, int Size, const void* Data)
{
    const bool ok = client_.Write(Offset, Size, Data);
    result_ = client_.Result();
    return ok;
}
