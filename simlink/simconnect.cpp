// The SimConnect client over TCP: plain blocking-with-time-limit sockets, so
// a handle can be used from any one thread at a time without an event loop.
#include "simlink/simconnect.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/numbers.h"
#include "simlink/deadline.h"
#include "simlink/hostlookup.h"
#include "simlink/linksettings.h"
#include "simlink/simconnectwire.h"

namespace {

using TClock = std::chrono::steady_clock;

// A connection is used by one thread at a time; SimConnectAbort may come
// from another one, so the descriptor's closing and the error text are
// guarded by Mutex (the user thread reads Fd unguarded: only it changes it).
struct TScConnection {
    int Fd = -1;
    uint32_t NextPacket = 0;
    TScFrameReader Reader{kScServerHeaderSize};
    std::vector<uint8_t> Current;  // the message GetNextDispatch handed out last
    std::mutex Mutex;
    std::string Error;
    std::atomic<bool> Aborted{false};
};

std::atomic<int> timeoutMs{1000};
// Bumped by SimConnectAbortOpen: an open that sees it change gives up.
std::atomic<uint64_t> openGeneration{0};
// The longest a wait sleeps before it looks for an abort again.
constexpr int kAbortSliceMs = 20;
// What the open calls on this thread also give up for (TSimConnectOpenWatch).
thread_local const std::function<bool()>* openWatch = nullptr;

constexpr const char* kOpenAbandoned = "The SimConnect open call was abandoned";
constexpr const char* kSimConnectStopped = "The SimConnect link was stopped";

std::mutex& ConfigMutex()
{
    static std::mutex m;
    return m;
}
// Configuration 0, as the last binding set it, and why the last open failed.
TSimConnectConfig& Config0()
{
    static TSimConnectConfig c;
    return c;
}
std::string& LastOpenError()
{
    static std::string e;
    return e;
}

void SetOpenError(const std::string& Text)
{
    std::lock_guard l(ConfigMutex());
    LastOpenError() = Text;
}

void Drop(TScConnection& c, const std::string& Why)
{
    std::lock_guard l(c.Mutex);
    if (c.Fd >= 0)
        ::close(c.Fd);
    c.Fd = -1;
    if (c.Error.empty())
        c.Error = Why;
}

// Waits for Events on Fd until Deadline, in short slices so that Aborted
// ends the wait soon: 1 ready, 0 time is up, -1 aborted.
template <class TAborted>
int WaitReady(int Fd, short Events, TClock::time_point Deadline, TAborted Aborted)
{
    for (;;) {
        if (Aborted())
            return -1;
        const int left = RemainingMs(Deadline);
        pollfd p{Fd, Events, 0};
        const int rc = ::poll(&p, 1, std::min(left, kAbortSliceMs));
        if (rc > 0)
            return 1;
        if (rc < 0 && errno != EINTR)
            return 1;  // the call that follows tells what is wrong
        if (left == 0)
            return 0;
    }
}

// The addresses of Config's host, looked up within Deadline (hostlookup.h).
// Null with the reason in Why when there are none.
template <class TAborted>
std::shared_ptr<const addrinfo> Resolve(const TSimConnectConfig& Config, TClock::time_point Deadline,
                                        TAborted Aborted, std::string& Why)
{
    using TOutcome = THostLookupResult::TOutcome;
    const THostLookupResult found = LookUpHost(Config.Host, Config.Port, Deadline, [&] { return Aborted(); });
    switch (found.Outcome) {
    case TOutcome::Found: return found.Addresses;
    case TOutcome::Abandoned: Why = kOpenAbandoned; break;
    case TOutcome::TimedOut:
        Why = Format("Cannot find the SimConnect server %s: the name lookup did not answer in time", {Config.Host});
        break;
    case TOutcome::NoThread:
        Why = Format("Cannot find the SimConnect server %s: no thread for the name lookup", {Config.Host});
        break;
    case TOutcome::Failed:
        Why = Format("Cannot find the SimConnect server %s: %s", {Config.Host, ::gai_strerror(found.Error)});
        break;
    }
    return nullptr;
}

// A connected non-blocking socket, or -1 with the reason in Why.
template <class TAborted>
int Connect(const TSimConnectConfig& Config, TClock::time_point Deadline, TAborted Aborted, std::string& Why)
{
    const std::shared_ptr<const addrinfo> addresses = Resolve(Config, Deadline, Aborted, Why);
    if (!addresses)
        return -1;
    Why = Format("Cannot connect to the SimConnect server %s:%d", {Config.Host, static_cast<int>(Config.Port)});
    int fd = -1;
    for (const addrinfo* ai = addresses.get(); ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        int err = 0;
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                const int ready = WaitReady(fd, POLLOUT, Deadline, Aborted);
                if (ready == 1) {
                    socklen_t len = sizeof err;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                } else {
                    err = ready == 0 ? ETIMEDOUT : ECANCELED;
                }
            }
        }
        if (err != 0) {
            Why += Format(": %s", {std::strerror(err)});
            ::close(fd);
            fd = -1;
        }
    }
    return fd;
}

// Sends the whole frame; Aborted (beside the connection's own abort) ends
// the wait for room.
template <class TAborted>
bool SendAll(TScConnection& c, const std::vector<uint8_t>& Frame, TAborted Aborted)
{
    if (c.Fd < 0)
        return false;
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs.load());
    size_t sent = 0;
    while (sent < Frame.size()) {
        if (c.Aborted.load()) {
            Drop(c, "");
            return false;
        }
        const ssize_t n = ::send(c.Fd, Frame.data() + sent, Frame.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int ready = WaitReady(c.Fd, POLLOUT, deadline, [&] { return c.Aborted.load() || Aborted(); });
            if (ready == 1)
                continue;
            if (ready == 0) {
                Drop(c, "The SimConnect server did not take what the link sent in time");
                return false;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        }
        Drop(c, "The connection to the SimConnect server broke while sending");
        return false;
    }
    return true;
}

bool SendAll(TScConnection& c, const std::vector<uint8_t>& Frame)
{
    return SendAll(c, Frame, [] { return false; });
}

HRESULT Send(SC_HANDLE Handle, TScFrameWriter& Writer)
{
    auto* c = static_cast<TScConnection*>(Handle);
    if (!c)
        return SC_E_FAIL;
    return SendAll(*c, Writer.Finish(c->NextPacket++)) ? SC_S_OK : SC_E_FAIL;
}

// Reads what the socket holds without waiting, up to one byte more than
// the reader has room for: a server that sent more than that breaks the
// stream (the reader then reports Overflow). False when the server closed
// the connection.
bool Pump(TScConnection& c)
{
    if (c.Fd < 0 || c.Aborted.load())
        return false;
    uint8_t buf[8192];
    for (;;) {
        const size_t want = std::min(sizeof buf, c.Reader.Room() + 1);
        const ssize_t n = ::recv(c.Fd, buf, want, MSG_DONTWAIT);
        if (n > 0) {
            c.Reader.Feed(buf, static_cast<size_t>(n));
            if (c.Reader.Room() == 0 && c.Reader.Buffered() == 0)
                return true;  // broken: Next tells why
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// The next whole frame, checked (its protocol version too unless AnyVersion);
// false with Fd < 0 means the connection broke (the reason in Error).
bool NextFrame(TScConnection& c, std::vector<uint8_t>& Frame, bool Open, bool AnyVersion = false)
{
    switch (c.Reader.Next(Frame)) {
    case TScFrameReader::TResult::Frame:
        break;
    case TScFrameReader::TResult::NeedMore:
        if (!Open)
            Drop(c, "The SimConnect server closed the connection");
        return false;
    case TScFrameReader::TResult::TooShort:
        Drop(c, "The SimConnect server sent a frame shorter than its header");
        return false;
    case TScFrameReader::TResult::TooLarge:
        Drop(c, Format("The SimConnect server sent a frame larger than %d bytes", {static_cast<int64_t>(kScMaxFrameSize)}));
        return false;
    case TScFrameReader::TResult::Overflow:
        Drop(c, Format("The SimConnect server sent more than %d bytes before the link took them",
                       {static_cast<int64_t>(kScMaxBuffered)}));
        return false;
    }
    const uint32_t version = ScLoadU32(Frame.data() + 4);
    if (version != kScProtocol && !AnyVersion) {
        Drop(c, Format("The SimConnect server answered in protocol version %u, not %u",
                       {static_cast<uint64_t>(version), static_cast<uint64_t>(kScProtocol)}));
        return false;
    }
    return true;
}

// ---- Entry points -----------------------------------------------------------

HRESULT ScOpen(SC_HANDLE* Handle, const char* Name, HWND, DWORD, void*, DWORD ConfigIndex)
{
    if (!Handle)
        return SC_E_FAIL;
    *Handle = nullptr;
    TSimConnectConfig config;
    {
        std::lock_guard l(ConfigMutex());
        config = Config0();
    }
    if (ConfigIndex != 0 || config.Host.empty()) {
        SetOpenError("No SimConnect server is configured");
        return SC_E_FAIL;
    }
    const uint64_t generation = openGeneration.load();
    const std::function<bool()>* watch = openWatch;
    const auto abandoned = [generation, watch] {
        return openGeneration.load() != generation || (watch && (*watch)());
    };
    // The name lookup, the connect and the sending of the open call share
    // one limit; the answer has a limit of its own.
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs.load());
    auto c = std::make_unique<TScConnection>();
    std::string why;
    c->Fd = Connect(config, deadline, abandoned, why);
    if (c->Fd < 0) {
        SetOpenError(abandoned() ? std::string(kOpenAbandoned) : why);
        return SC_E_FAIL;
    }
    TScFrameWriter open(kScCallOpen);
    open.Text(Name ? Name : "", 256).U32(0).Byte(0).Text("XSF", 3);
    open.U32(kScVersionMajor).U32(kScVersionMinor).U32(kScBuildMajor).U32(kScBuildMinor);
    if (!SendAll(*c, open.Finish(c->NextPacket++), abandoned)) {
        SetOpenError(abandoned() ? std::string(kOpenAbandoned) : c->Error);
        return SC_E_FAIL;
    }
    // The answer decides: the open message in our protocol, or a refusal.
    const auto answerBy = TClock::now() + std::chrono::milliseconds(timeoutMs.load());
    std::vector<uint8_t> frame;
    for (;;) {
        const bool open = Pump(*c);
        if (NextFrame(*c, frame, open, true))
            break;
        if (c->Fd < 0) {
            SetOpenError(c->Error);
            return SC_E_FAIL;
        }
        const int ready = WaitReady(c->Fd, POLLIN, answerBy, abandoned);
        if (ready != 1) {
            Drop(*c, ready == 0 ? "The SimConnect server did not answer the open call in time" : kOpenAbandoned);
            SetOpenError(c->Error);
            return SC_E_FAIL;
        }
    }
    // A refusal of our version may come in the server's own version.
    const uint32_t kind = ScLoadU32(frame.data() + 8);
    const uint32_t version = ScLoadU32(frame.data() + 4);
    std::string refusal;
    if (kind == kScRecvException && frame.size() >= sizeof(TScRecvExceptionMsg) &&
        ScLoadU32(frame.data() + 12) == kScExceptionVersionMismatch)
        refusal = Format("The SimConnect server refused protocol version %u", {static_cast<uint64_t>(kScProtocol)});
    else if (version != kScProtocol)
        refusal = Format("The SimConnect server answered in protocol version %u, not %u",
                         {static_cast<uint64_t>(version), static_cast<uint64_t>(kScProtocol)});
    else if (kind != kScRecvOpen)
        refusal = "The SimConnect server did not answer the open call";
    if (!refusal.empty()) {
        Drop(*c, refusal);
        SetOpenError(c->Error);
        return SC_E_FAIL;
    }
    SetOpenError("");
    *Handle = c.release();
    return SC_S_OK;
}

HRESULT ScClose(SC_HANDLE Handle)
{
    auto* c = static_cast<TScConnection*>(Handle);
    if (!c)
        return SC_E_FAIL;
    if (c->Fd >= 0)
        ::close(c->Fd);
    delete c;
    return SC_S_OK;
}

HRESULT ScAddToDataDefinition(SC_HANDLE Handle, DWORD DefineId, const char* DatumName, const char* UnitsName,
                              DWORD DatumType, float Epsilon, DWORD DatumId)
{
    TScFrameWriter w(kScCallAddToDataDefinition);
    w.U32(DefineId).Text(DatumName ? DatumName : "", 256).Text(UnitsName ? UnitsName : "", 256);
    w.U32(DatumType).F32(Epsilon).U32(DatumId);
    return Send(Handle, w);
}

HRESULT ScRequestDataOnSimObject(SC_HANDLE Handle, DWORD RequestId, DWORD DefineId, DWORD ObjectId, DWORD Period,
                                 DWORD Flags, DWORD Origin, DWORD Interval, DWORD Limit)
{
    TScFrameWriter w(kScCallRequestDataOnSimObject);
    w.U32(RequestId).U32(DefineId).U32(ObjectId).U32(Period).U32(Flags).U32(Origin).U32(Interval).U32(Limit);
    return Send(Handle, w);
}

HRESULT ScSubscribeToSystemEvent(SC_HANDLE Handle, DWORD EventId, const char* Name)
{
    TScFrameWriter w(kScCallSubscribeToSystemEvent);
    w.U32(EventId).Text(Name ? Name : "", 256);
    return Send(Handle, w);
}

HRESULT ScWeatherRequestObservationAtNearestStation(SC_HANDLE Handle, DWORD RequestId, float Lat, float Lon)
{
    TScFrameWriter w(kScCallWeatherRequestObservationAtNearestStation);
    w.U32(RequestId).F32(Lat).F32(Lon);
    return Send(Handle, w);
}

HRESULT ScGetNextDispatch(SC_HANDLE Handle, const uint8_t** Data, DWORD* Size)
{
    auto* c = static_cast<TScConnection*>(Handle);
    if (!c || !Data || !Size || c->Fd < 0)
        return SC_E_FAIL;
    if (c->Aborted.load()) {
        Drop(*c, kSimConnectStopped);
        return SC_E_FAIL;
    }
    // The socket is read only when no whole message is held, so what is
    // held never grows beyond the reader's bound.
    const bool open = c->Reader.HasFrame() || Pump(*c);
    if (!NextFrame(*c, c->Current, open))
        return SC_E_FAIL;
    *Data = c->Current.data();
    *Size = static_cast<DWORD>(c->Current.size());
    return SC_S_OK;
}

} // namespace

bool BindSimConnect(TSimConnectBinding& Binding)
{
    const TSimLinkSettings settings = LoadSimLinkSettings();
    return BindSimConnect(Binding, {settings.SimConnectHost, settings.SimConnectPort});
}

bool BindSimConnect(TSimConnectBinding& Binding, const TSimConnectConfig& Config)
{
    UnbindSimConnect(Binding);
    if (Config.Host.empty() || Config.Port == 0)
        return false;
    {
        std::lock_guard l(ConfigMutex());
        Config0() = Config;
    }
    Binding.Module = new TSimConnectConfig(Config);
    Binding.SimConnect_AddToDataDefinition = &ScAddToDataDefinition;
    Binding.SimConnect_RequestDataOnSimObject = &ScRequestDataOnSimObject;
    Binding.SimConnect_SubscribeToSystemEvent = &ScSubscribeToSystemEvent;
    Binding.SimConnect_WeatherRequestObservationAtNearestStation = &ScWeatherRequestObservationAtNearestStation;
    Binding.SimConnect_Close = &ScClose;
    Binding.SimConnect_Open = &ScOpen;
    Binding.SimConnect_GetNextDispatch = &ScGetNextDispatch;
    return true;
}

void UnbindSimConnect(TSimConnectBinding& Binding)
{
    delete Binding.Module;
    Binding = TSimConnectBinding{};
}

bool SimConnectIsOpen(SC_HANDLE Handle)
{
    auto* c = static_cast<TScConnection*>(Handle);
    if (!c)
        return false;
    std::lock_guard l(c->Mutex);
    return c->Fd >= 0;
}

size_t SimConnectReceive(SC_HANDLE Handle)
{
    auto* c = static_cast<TScConnection*>(Handle);
    if (!c || c->Fd < 0)
        return 0;
    if (c->Aborted.load()) {
        Drop(*c, kSimConnectStopped);
        return 0;
    }
    const bool open = Pump(*c);
    const size_t whole = c->Reader.WholeFrames();
    if (whole > 0)
        return whole;
    // Nothing whole: a broken stream or a closed connection ends here.
    std::vector<uint8_t> none;
    NextFrame(*c, none, open);
    return 0;
}

void SimConnectAbort(SC_HANDLE Handle)
{
    auto* c = static_cast<TScConnection*>(Handle);
    if (!c)
        return;
    std::lock_guard l(c->Mutex);
    c->Aborted.store(true);
    if (c->Error.empty())
        c->Error = kSimConnectStopped;
    // Wakes a wait on the socket at once; the descriptor itself is closed
    // by the thread that uses it, or by SimConnect_Close.
    if (c->Fd >= 0)
        ::shutdown(c->Fd, SHUT_RDWR);
}

void SimConnectAbortOpen()
{
    openGeneration.fetch_add(1);
}

TSimConnectOpenWatch::TSimConnectOpenWatch(std::function<bool()> Abandoned)
    : abandoned_(std::move(Abandoned)), outer_(openWatch)
{
    openWatch = &abandoned_;
}

TSimConnectOpenWatch::~TSimConnectOpenWatch()
{
    openWatch = outer_;
}

std::string SimConnectLastError(SC_HANDLE Handle)
{
    if (Handle) {
        auto* c = static_cast<TScConnection*>(Handle);
        std::lock_guard l(c->Mutex);
        return c->Error;
    }
    std::lock_guard l(ConfigMutex());
    return LastOpenError();
}

void SetSimConnectTimeout(int Ms)
{
    timeoutMs.store(Ms);
}
