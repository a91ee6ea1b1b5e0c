// Our own SimConnect client: the calls the link thread makes, spoken over
// SimConnect's network protocol to a simulator that accepts remote clients
// (SimConnect.xml on its side). The entry points keep SimConnect's names and
// arguments and sit in a binding table, as a client library's would.
//
// The binding is complete when a SimConnect server is named in the link
// settings: the named host and port are configuration 0, which the open
// call uses. With no host named the binding stays empty and the link
// command uses FSUIPC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/winmsg.h"

using HRESULT = int32_t;
using DWORD = uint32_t;
using SC_HANDLE = void*;

inline constexpr HRESULT SC_S_OK = 0;
inline constexpr HRESULT SC_E_FAIL = static_cast<HRESULT>(0x80004005u);

// Where the server listens: the stand-in for the library module.
struct TSimConnectConfig {
    std::string Host;
    uint16_t Port = 0;
};

struct TSimConnectBinding {
    TSimConnectConfig* Module = nullptr;  // set: complete; null: every member null
    HRESULT (*SimConnect_AddToDataDefinition)(SC_HANDLE Handle, DWORD DefineId, const char* DatumName,
                                              const char* UnitsName, DWORD DatumType, float Epsilon,
                                              DWORD DatumId) = nullptr;
    HRESULT (*SimConnect_RequestDataOnSimObject)(SC_HANDLE Handle, DWORD RequestId, DWORD DefineId, DWORD ObjectId,
                                                 DWORD Period, DWORD Flags, DWORD Origin, DWORD Interval,
                                                 DWORD Limit) = nullptr;
    HRESULT (*SimConnect_SubscribeToSystemEvent)(SC_HANDLE Handle, DWORD EventId, const char* SystemEventName) = nullptr;
    HRESULT (*SimConnect_WeatherRequestObservationAtNearestStation)(SC_HANDLE Handle, DWORD RequestId, float Lat,
                                                                    float Lon) = nullptr;
    HRESULT (*SimConnect_Close)(SC_HANDLE Handle) = nullptr;
    // Connects to configuration ConfigIndex (0, the only one) and waits for
    // the server's answer to the open call: success only when it answered in
    // this client's protocol.
    HRESULT (*SimConnect_Open)(SC_HANDLE* Handle, const char* Name, HWND Wnd, DWORD UserEventWin32, void* EventHandle,
                               DWORD ConfigIndex) = nullptr;
    // The next whole message, or a failure when none has arrived. The data
    // stays valid until the next call on the handle. A frame that breaks the
    // protocol (too short, too large, another protocol version) closes the
    // connection.
    HRESULT (*SimConnect_GetNextDispatch)(SC_HANDLE Handle, const uint8_t** Data, DWORD* Size) = nullptr;
};

// Fills the binding from the link settings (LoadSimLinkSettings); false and
// an empty binding when no SimConnect host is named.
bool BindSimConnect(TSimConnectBinding& Binding);
// The same from a given configuration.
bool BindSimConnect(TSimConnectBinding& Binding, const TSimConnectConfig& Config);
void UnbindSimConnect(TSimConnectBinding& Binding);

// True while the connection behind the handle is up: the stand-in for the
// simulator's window being there.
bool SimConnectIsOpen(SC_HANDLE Handle);
// Reads what has arrived since the last read, without waiting, and returns
// how many whole messages are held for SimConnect_GetNextDispatch, which
// then hands them out without reading again. A client holds at most
// kScMaxBuffered bytes (simconnectwire.h): a server that sends more before
// the messages held are taken ends the connection, as a broken frame does.
size_t SimConnectReceive(SC_HANDLE Handle);
// Ends the connection at once, from any thread, also while another thread
// waits in a call on the handle: the wait returns, every later call fails,
// and SimConnectLastError says "The SimConnect link was stopped". The handle
// stays valid until SimConnect_Close.
void SimConnectAbort(SC_HANDLE Handle);
// Makes every SimConnect_Open under way give up at once (any thread): it
// fails with "The SimConnect open call was abandoned".
void SimConnectAbortOpen();
// While it lives, the SimConnect_Open calls of the thread that made it also
// give up (as SimConnectAbortOpen makes them) once Abandoned holds; another
// thread may make it hold at any time, also before the open call starts.
// Every wait of the open (the name lookup, the connect, the answer) looks
// at it at least every 20 ms.
class TSimConnectOpenWatch {
public:
    explicit TSimConnectOpenWatch(std::function<bool()> Abandoned);
    ~TSimConnectOpenWatch();
    TSimConnectOpenWatch(const TSimConnectOpenWatch&) = delete;
    TSimConnectOpenWatch& operator=(const TSimConnectOpenWatch&) = delete;

private:
    std::function<bool()> abandoned_;
    const std::function<bool()>* outer_;
};
// Why the last open failed, or why an open connection broke ("" when neither).
std::string SimConnectLastError(SC_HANDLE Handle = nullptr);
// Milliseconds the name lookup with the connect, and the open answer, may
// take each; 1000 at first (the link tries the open call five times).
void SetSimConnectTimeout(int Ms);
