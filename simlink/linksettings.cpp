// The link's connection settings in the settings file.
#include "simlink/linksettings.h"

#include "core/kvxstore.h"
#include "core/kvxutils.h"

namespace {

// Any stored value outside 1..65535 falls back to the default, so a port of 0 or 70000 in the file
// loads as the default port; ReadInteger gets the same default for a missing key.
uint16_t ReadPort(TDataStore& Store, const char* Key, uint16_t Default)
{
    const int32_t v = Store.ReadInteger(kSimLinkSection, Key, Default);
    return v >= 1 && v <= 65535 ? static_cast<uint16_t>(v) : Default;
}

} // namespace

TSimLinkSettings LoadSimLinkSettings()
{
    TSimLinkSettings s;
    TDataStore store;
    // Host texts are trimmed only on load; SaveSimLinkSettings writes them exactly as given.
    s.FsuipcHost = TrimText(store.ReadString(kSimLinkSection, "FsuipcHost", s.FsuipcHost));
    s.FsuipcPort = ReadPort(store, "FsuipcPort", s.FsuipcPort);
    s.SimConnectHost = TrimText(store.ReadString(kSimLinkSection, "SimConnectHost", s.SimConnectHost));
    s.SimConnectPort = ReadPort(store, "SimConnectPort", s.SimConnectPort);
    return s;
}

// Writes all four keys on every call, into the same section LoadSimLinkSettings reads.
void SaveSimLinkSettings(const TSimLinkSettings& Settings)
{
    TDataStore store;
    store.WriteString(kSimLinkSection, "FsuipcHost", Settings.FsuipcHost);
    store.WriteInteger(kSimLinkSection, "FsuipcPort", Settings.FsuipcPort);
    store.WriteString(kSimLinkSection, "SimConnectHost", Settings.SimConnectHost);
    store.WriteInteger(kSimLinkSection, "SimConnectPort", Settings.SimConnectPort);
}
