// Where the two links find the simulator: host and port of the FSUIPC
// WebSocket interface and of SimConnect's network server. Kept with the
// link's other settings, in the in-flight panel's section of the settings file.
#pragma once
#include <cstdint>
#include <string>

struct TSimLinkSettings {
    std::string FsuipcHost = "localhost";
    uint16_t FsuipcPort = 2048;
    // Empty: no SimConnect server is named, and the link uses FSUIPC.
    std::string SimConnectHost;
    uint16_t SimConnectPort = 5111;
};

inline constexpr const char* kSimLinkSection = "IpcForm";

// From the settings file; a missing key or a port outside 1..65535 keeps
// the default, and the host texts are taken with blanks trimmed.
TSimLinkSettings LoadSimLinkSettings();
void SaveSimLinkSettings(const TSimLinkSettings& Settings);
