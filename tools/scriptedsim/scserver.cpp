// The scripted SimConnect server.
#include "scserver.h"

#include <QDate>
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <numbers>
#include <map>
#include <mutex>
#include <optional>

#include "platform/numbers.h"
#include "servethread.h"
#include "simlink/simconnectwire.h"

namespace {

// Per-socket state. Protocol stays 0 until an open call is accepted, and Broken is set after a
// framing error; SendAll skips a client in either case.
struct TClient {
    TScFrameReader Reader{kScClientHeaderSize};
    uint32_t Protocol = 0;  // of the open call; 0 before it
    bool Broken = false;
};

struct TPeriodic {
    TSimConnectScriptServer::TRequest Request;
    // With Due reset to Interval after each send, a request is answered every Interval + 1 ticks.
    // For Interval 2: first tick sends (Due 0 to 2), then 1, then 0, and the fourth tick sends
    // again.
    uint32_t Due = 0;  // ticks until the next send
};

// The aircraft's value of a numeric simulation variable in the units the
// link asks for; 0 for those the aircraft does not keep.
double VariableOf(const TMovingAircraft& p, const std::string& Name)
{
    constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
    // Wraps the clock into one day. For example, 86000 + 1000 gives 1000.
    const int local = static_cast<int>(std::fmod(p.LocalSecondsOfDay + p.Clock, 86400.0));
    // A day of year counted from January 1. For example, DayOfYear 32 gives February 1.
    const QDate date = QDate(p.Year, 1, 1).addDays(p.DayOfYear - 1);
    // The +360 keeps the difference positive before wrapping. For example, true 10 with MagVar 15
    // gives 355.
    const double magnetic = std::fmod(p.TrueHeading - p.MagVar + 360.0, 360.0);
    const std::pair<const char*, double> values[] = {
        {"ABSOLUTE TIME", p.Clock},
        {"Plane Latitude", p.Latitude},
        {"Plane Longitude", p.Longitude},
        {"Indicated Altitude", p.AltitudeFt},
        {"VERTICAL SPEED", p.VsFpm / 60.0},
        {"AIRSPEED TRUE", p.TasKt},
        {"AIRSPEED INDICATED", p.IasKt},
        {"PLANE HEADING DEGREES TRUE", p.TrueHeading * kRadiansPerDegree},
        {"PLANE HEADING DEGREES MAGNETIC", magnetic * kRadiansPerDegree},
        {"MAGVAR", p.MagVar},
        {"GROUND ALTITUDE", p.GroundElevationFt * 0.3048},
        {"GROUND VELOCITY", p.TasKt},
        {"AMBIENT WIND VELOCITY", p.WindSpeedKt},
        {"AMBIENT WIND DIRECTION", p.WindFrom},
        {"KOHLSMAN SETTING MB", p.SeaLevelHpa},
        {"KOHLSMAN SETTING HG", p.SeaLevelHpa * 29.92 / 1013.25},
        {"STANDARD ATM TEMPERATURE", p.OatC * 1.8 + 491.67},
        {"SEA LEVEL PRESSURE", p.SeaLevelHpa},
        {"TOTAL WEIGHT", p.EmptyWeightLb + p.FuelLb},
        {"FUEL TOTAL QUANTITY WEIGHT", p.FuelLb},
        {"ENG FUEL FLOW PPH:1", p.FuelFlowPph},
        {"ENG FUEL FLOW PPH:2", p.FuelFlowPph},
        {"LOCAL YEAR", static_cast<double>(p.Year)},
        {"ZULU YEAR", static_cast<double>(p.Year)},
        {"LOCAL DAY OF YEAR", static_cast<double>(p.DayOfYear)},
        {"ZULU DAY OF YEAR", static_cast<double>(p.DayOfYear)},
        {"LOCAL MONTH OF YEAR", static_cast<double>(date.month())},
        {"LOCAL DAY OF MONTH", static_cast<double>(date.day())},
        {"LOCAL TIME", static_cast<double>(local)},
        {"ZULU TIME", static_cast<double>((local + p.TimeZoneMinutes * 60 + 86400) % 86400)},
        {"TIME ZONE OFFSET", static_cast<double>(p.TimeZoneMinutes * 60)},
    };
    // Names are compared exactly and case-sensitively; an unlisted name falls through to 0.
    for (const auto& [name, value] : values)
        if (Name == name)
            return value;
    return 0.0;
}

} // namespace

// Server and Clients are touched only on the serve thread. Everything under Mutex is also read by
// the public getters from any thread.
struct TSimConnectScriptServer::TImpl {
    TServeThread Serve;
    QTcpServer* Server = nullptr;                // server thread
    std::map<QTcpSocket*, TClient> Clients;      // server thread

    std::mutex Mutex;  // guards everything below
    uint32_t Accepted = kScProtocol;
    uint32_t AnswerVersion = 0;
    std::optional<TMovingAircraft> Plane;
    std::vector<TOpenCall> Opens;
    std::vector<TDatum> Definitions;
    std::vector<TSubscription> Subscriptions;
    std::vector<TRequest> Requests;
    std::vector<TWeatherRequest> WeatherRequests;
    std::map<uint32_t, TPeriodic> Periodic;  // by request id: a new request replaces an old one
    int BadFrames = 0;
    int Connections = 0;
    int OpenClients = 0;
    uint32_t Ticks = 0;

    // AnswerVersion overrides everything. Otherwise the client's accepted open version is used,
    // and Accepted before that. This locks Mutex itself, so a caller holding it must unlock first,
    // since std::mutex is not recursive.
    uint32_t VersionFor(const TClient& c)
    {
        std::lock_guard l(Mutex);
        return AnswerVersion ? AnswerVersion : c.Protocol ? c.Protocol : Accepted;
    }

    void Send(QTcpSocket* s, const std::vector<uint8_t>& Frame)
    {
        // QTcpSocket buffers the write and sends it from this thread's event loop.
        s->write(reinterpret_cast<const char*>(Frame.data()), static_cast<qint64>(Frame.size()));
    }

    // Built per client, so each gets the answer in its own protocol version.
    template <class Build>
    void SendAll(Build Fn)
    {
        // This iterates Clients, so it must run on the serve thread.
        for (auto& [socket, client] : Clients)
            if (client.Protocol != 0 && !client.Broken)
                Send(socket, Fn(VersionFor(client)));
    }

    std::string Observation()
    {
        std::lock_guard l(Mutex);
        const TMovingAircraft p = Plane.value_or(TMovingAircraft{});
        // The % 360 turns a wind rounded to 360 into 0, so the direction stays within three
        // digits.
        return Format("KSEA 121853Z %0.3d%0.2dKT 10SM %0.2d/%0.2d A2992",
                      {static_cast<int>(std::lround(p.WindFrom)) % 360, static_cast<int>(std::lround(p.WindSpeedKt)),
                       static_cast<int>(std::lround(p.OatC)), static_cast<int>(std::lround(p.DewC))});
    }

    static std::vector<uint8_t> WeatherFrame(uint32_t Version, uint32_t Request, const std::string& Text)
    {
        TScFrameWriter w(kScRecvWeatherObservation, true, Version);
        // The text is written with its terminating zero, so its field is one byte longer than the
        // text.
        w.U32(Request).Text(Text, Text.size() + 1);
        return w.Finish();
    }

    void OnReadable(QTcpSocket* s)
    {
        // operator[] creates a default entry if the socket is somehow missing.
        TClient& c = Clients[s];
        std::vector<uint8_t> f;
        for (;;) {
            const auto r = c.Reader.Next(f);
            if (r == TScFrameReader::TResult::NeedMore) {
                // Read no more than the reader holds: the frames read are
                // taken before the next piece comes in.
                const QByteArray bytes = s->read(static_cast<qint64>(c.Reader.Room()));
                if (bytes.isEmpty())
                    return;
                c.Reader.Feed(bytes.constData(), static_cast<size_t>(bytes.size()));
                continue;
            }
            // Any other reader result is a framing error: it is counted, the client is marked, and
            // the socket is aborted.
            if (r != TScFrameReader::TResult::Frame) {
                std::lock_guard l(Mutex);
                ++BadFrames;
                c.Broken = true;
                s->abort();
                return;
            }
            OnFrame(s, c, f);
        }
    }

    void OnFrame(QTcpSocket* s, TClient& c, const std::vector<uint8_t>& f)
    {
        // Callers pass frames the reader accepted, so the client header is there to read.
        const uint32_t version = ScLoadU32(f.data() + 4);
        const uint32_t type = ScLoadU32(f.data() + 8);
        const uint8_t* p = f.data() + kScClientHeaderSize;
        const size_t n = f.size() - kScClientHeaderSize;
        std::unique_lock l(Mutex);
        // Call types carry the top four bits set; any other word is counted as bad and ignored.
        if ((type & 0xF0000000u) != 0xF0000000u) {
            ++BadFrames;
            return;
        }
        switch (type & 0x0FFFFFFFu) {
        case kScCallOpen: {
            // An open body is exactly 280 bytes: a 256-byte name, then fields read at 264 to 276
            // and a 3-byte alias at 261.
            if (n != 256 + 4 + 1 + 3 + 16) {
                ++BadFrames;
                return;
            }
            Opens.push_back({ScLoadText(p, 256), version, ScLoadU32(p + 264), ScLoadU32(p + 268), ScLoadU32(p + 272),
                             ScLoadU32(p + 276), ScLoadText(p + 261, 3)});
            // A rejected client keeps Protocol 0, so it receives nothing from SendAll afterwards.
            // Its exception goes out in the Accepted version and echoes the header word at offset
            // 12.
            if (version != Accepted) {
                TScFrameWriter w(kScRecvException, true, Accepted);
                w.U32(kScExceptionVersionMismatch).U32(ScLoadU32(f.data() + 12)).U32(0);
                l.unlock();
                Send(s, w.Finish());
                return;
            }
            c.Protocol = version;
            // The lock is released before VersionFor, which takes Mutex again.
            l.unlock();
            TScFrameWriter w(kScRecvOpen, true, VersionFor(c));
            w.Text("Korvex scripted simulator", 256);
            for (uint32_t v : {10u, 0u, 61259u, 0u, 10u, 0u, 61259u, 0u, 0u, 0u})
                w.U32(v);
            Send(s, w.Finish());
            return;
        }
        case kScCallAddToDataDefinition:
            // A definition body is 528 bytes: the define id, a 256-byte name, 256-byte units, then
            // the type, epsilon and datum id.
            if (n != 4 + 256 + 256 + 12) {
                ++BadFrames;
                return;
            }
            Definitions.push_back({ScLoadU32(p), ScLoadText(p + 4, 256), ScLoadText(p + 260, 256), ScLoadU32(p + 516),
                                   ScLoadF32(p + 520), ScLoadU32(p + 524)});
            return;
        case kScCallSubscribeToSystemEvent:
            if (n != 4 + 256) {
                ++BadFrames;
                return;
            }
            Subscriptions.push_back({ScLoadU32(p), ScLoadText(p + 4, 256)});
            return;
        case kScCallRequestDataOnSimObject: {
            if (n != 32) {
                ++BadFrames;
                return;
            }
            TRequest r{ScLoadU32(p),      ScLoadU32(p + 4),  ScLoadU32(p + 8),  ScLoadU32(p + 12),
                       ScLoadU32(p + 16), ScLoadU32(p + 20), ScLoadU32(p + 24), ScLoadU32(p + 28)};
            Requests.push_back(r);
            // Only per-second requests are played by ticks. A repeated request id replaces the old
            // entry with Due 0, so it is answered on the next tick. Requests still records every
            // call.
            if (r.Period == kScPeriodSecond)
                Periodic[r.Request] = {r, 0};
            return;
        }
        case kScCallWeatherRequestObservationAtNearestStation: {
            if (n != 12) {
                ++BadFrames;
                return;
            }
            WeatherRequests.push_back({ScLoadU32(p), ScLoadF32(p + 4), ScLoadF32(p + 8)});
            // Without an aircraft the request is only recorded, and a script can answer it with
            // SendWeather.
            const bool answer = Plane.has_value();
            const uint32_t request = ScLoadU32(p);
            l.unlock();
            if (answer)
                Send(s, WeatherFrame(VersionFor(c), request, Observation()));
            return;
        }
        default:
            ++BadFrames;
            return;
        }
    }

    // The values of a definition for the aircraft, datum by datum.
    std::optional<std::vector<uint8_t>> DataFor(uint32_t Define)
    {
        std::vector<uint8_t> out;
        bool found = false;
        const TMovingAircraft p = Plane.value_or(TMovingAircraft{});
        for (const auto& d : Definitions) {
            if (d.Define != Define)
                continue;
            found = true;
            TScFrameWriter w(0, true);  // only its body is used
            if (d.Type == kScDataString8) {
                const std::string text = d.Name == "GPS WP NEXT ID"            ? p.NextWaypointIdent
                                         : d.Name == "GPS APPROACH AIRPORT ID" ? p.DestIdent
                                                                               : std::string();
                w.Text(text, 8);
            } else if (d.Type == kScDataInt32) {
                w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(VariableOf(p, d.Name)))));
            } else {
                w.F64(VariableOf(p, d.Name));
            }
            const auto bytes = w.Finish();
            // Only the body is kept, with the writer's header cut off.
            out.insert(out.end(), bytes.begin() + kScServerHeaderSize, bytes.end());
        }
        return found ? std::optional(out) : std::nullopt;
    }

    // Work is gathered under Mutex and sent after it is released, because SendAll calls
    // VersionFor, which locks.
    void OnTick()
    {
        struct TDue {
            TRequest Request;
            std::optional<std::vector<uint8_t>> Data;
        };
        std::vector<TDue> due;
        std::vector<TSubscription> events;
        {
            std::lock_guard l(Mutex);
            // Ticks is 1 on the first tick, so "4sec" fires on the 4th, 8th and so on.
            ++Ticks;
            if (Plane)
                Plane->Step(1.0, ScratchImage.data());
            for (const auto& sub : Subscriptions)
                if (sub.Name == "1sec" || (sub.Name == "4sec" && Ticks % 4 == 0))
                    events.push_back(sub);
            for (auto& [id, p] : Periodic) {
                if (p.Due > 0) {
                    --p.Due;
                    continue;
                }
                p.Due = p.Request.Interval;
                due.push_back({p.Request, DataFor(p.Request.Define)});
            }
        }
        for (const auto& e : events)
            SendAll([&](uint32_t v) {
                TScFrameWriter w(kScRecvEvent, true, v);
                return w.U32(0xFFFFFFFFu).U32(e.Event).U32(0).Finish();
            });
        for (const auto& d : due) {
            // No datum has this define, so every client gets the unrecognized-id exception instead
            // of data.
            if (!d.Data) {
                SendAll([&](uint32_t v) {
                    TScFrameWriter w(kScRecvException, true, v);
                    return w.U32(kScExceptionUnrecognizedId).U32(0).U32(0).Finish();
                });
                continue;
            }
            SendAll([&](uint32_t v) {
                TScFrameWriter w(kScRecvSimObjectData, true, v);
                w.U32(d.Request.Request).U32(d.Request.Object).U32(d.Request.Define).U32(0).U32(1).U32(1).U32(1);
                return w.Bytes(d.Data->data(), d.Data->size()).Finish();
            });
        }
    }

    // The aircraft moves through an image of its own here; only its state is served.
    std::vector<uint8_t> ScratchImage = std::vector<uint8_t>(65536, 0);
};

TSimConnectScriptServer::TSimConnectScriptServer() : impl_(std::make_unique<TImpl>()) {}

TSimConnectScriptServer::~TSimConnectScriptServer()
{
    // This runs on the serve thread and waits, so the sockets and the server are deleted on their
    // owning thread before Serve is destroyed.
    impl_->Serve.Run([this] {
        // The sockets are copied out first, because Clients is cleared before they are deleted.
        std::vector<QTcpSocket*> sockets;
        for (auto& [socket, client] : impl_->Clients)
            sockets.push_back(socket);
        impl_->Clients.clear();
        for (QTcpSocket* s : sockets) {
            // Dropping the signal connections keeps the disconnected handler from running during
            // abort, erasing from Clients or changing OpenClients.
            s->disconnect();
            s->abort();
            delete s;
        }
        delete impl_->Server;
        impl_->Server = nullptr;
    });
}

bool TSimConnectScriptServer::Start(uint16_t Port, const QHostAddress& Address)
{
    bool ok = false;
    // Run waits, so ok and port_ are set when Start returns. With Port 0, port_ holds the free
    // port that was chosen.
    impl_->Serve.Run([&] {
        auto* server = new QTcpServer(impl_->Serve.Context());
        QObject::connect(server, &QTcpServer::newConnection, impl_->Serve.Context(), [this, server] {
            // A single newConnection signal can cover several pending sockets, so all of them are
            // taken.
            while (QTcpSocket* s = server->nextPendingConnection()) {
                s->setParent(impl_->Serve.Context());
                // Inserts a default TClient, which has no protocol until its open call is
                // accepted.
                impl_->Clients[s];
                {
                    std::lock_guard l(impl_->Mutex);
                    ++impl_->Connections;
                    ++impl_->OpenClients;
                }
                QObject::connect(s, &QTcpSocket::readyRead, impl_->Serve.Context(), [this, s] { impl_->OnReadable(s); });
                QObject::connect(s, &QTcpSocket::disconnected, impl_->Serve.Context(), [this, s] {
                    {
                        std::lock_guard l(impl_->Mutex);
                        --impl_->OpenClients;
                    }
                    impl_->Clients.erase(s);
                    // deleteLater defers deletion, because the socket is still emitting this
                    // signal.
                    s->deleteLater();
                });
            }
        });
        ok = server->listen(Address, Port);
        impl_->Server = server;
        port_ = server->serverPort();
    });
    return ok;
}

void TSimConnectScriptServer::SetAcceptedProtocol(uint32_t Protocol)
{
    std::lock_guard l(impl_->Mutex);
    // This affects later open calls only; clients already accepted keep their own Protocol.
    impl_->Accepted = Protocol;
}

void TSimConnectScriptServer::SetAnswerVersion(uint32_t Version)
{
    std::lock_guard l(impl_->Mutex);
    impl_->AnswerVersion = Version;
}

void TSimConnectScriptServer::AttachAircraft(const TMovingAircraft& Aircraft)
{
    std::lock_guard l(impl_->Mutex);
    // The server keeps its own copy, which Tick steps; later changes to the caller's aircraft are
    // not seen.
    impl_->Plane = Aircraft;
}

// Each getter returns a copy taken under the lock, so callers can read while the serve thread
// appends.
#define KVX_SC_LIST(Type, Member)                                   \
    std::vector<TSimConnectScriptServer::Type> TSimConnectScriptServer::Member() \
    {                                                                \
        std::lock_guard l(impl_->Mutex);                             \
        return impl_->Member;                                        \
    }
KVX_SC_LIST(TOpenCall, Opens)
KVX_SC_LIST(TDatum, Definitions)
KVX_SC_LIST(TSubscription, Subscriptions)
KVX_SC_LIST(TRequest, Requests)
KVX_SC_LIST(TWeatherRequest, WeatherRequests)
#undef KVX_SC_LIST

int TSimConnectScriptServer::BadFrames()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->BadFrames;
}

int TSimConnectScriptServer::Connections()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->Connections;
}

int TSimConnectScriptServer::OpenClients()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->OpenClients;
}

void TSimConnectScriptServer::SendEvent(uint32_t EventId, uint32_t Data)
{
    // Post queues the send without waiting, so sends reach the clients in the order they were
    // called.
    impl_->Serve.Post([this, EventId, Data] {
        impl_->SendAll([&](uint32_t v) {
            TScFrameWriter w(kScRecvEvent, true, v);
            return w.U32(0xFFFFFFFFu).U32(EventId).U32(Data).Finish();
        });
    });
}

void TSimConnectScriptServer::SendObjectData(uint32_t Request, uint32_t Define, const std::vector<uint8_t>& Data)
{
    impl_->Serve.Post([this, Request, Define, Data] {
        impl_->SendAll([&](uint32_t v) {
            TScFrameWriter w(kScRecvSimObjectData, true, v);
            // The object word is always 0 here, unlike the periodic answers in OnTick, which echo
            // the request's object.
            w.U32(Request).U32(0).U32(Define).U32(0).U32(1).U32(1).U32(1);
            return w.Bytes(Data.data(), Data.size()).Finish();
        });
    });
}

void TSimConnectScriptServer::SendWeather(uint32_t Request, const std::string& Observation)
{
    impl_->Serve.Post([this, Request, Observation] {
        impl_->SendAll([&](uint32_t v) { return TImpl::WeatherFrame(v, Request, Observation); });
    });
}

void TSimConnectScriptServer::SendException(uint32_t Exception)
{
    impl_->Serve.Post([this, Exception] {
        impl_->SendAll([&](uint32_t v) {
            TScFrameWriter w(kScRecvException, true, v);
            return w.U32(Exception).U32(0).U32(0).Finish();
        });
    });
}

void TSimConnectScriptServer::SendQuit()
{
    impl_->Serve.Post([this] {
        impl_->SendAll([](uint32_t v) { return TScFrameWriter(kScRecvQuit, true, v).Finish(); });
    });
}

void TSimConnectScriptServer::SendRaw(const std::vector<uint8_t>& Bytes)
{
    impl_->Serve.Post([this, Bytes] {
        // Unlike SendAll, these bytes go to every connected client, including clients not yet
        // opened or marked broken.
        for (auto& [socket, client] : impl_->Clients)
            impl_->Send(socket, Bytes);
    });
}

void TSimConnectScriptServer::Tick()
{
    // Asynchronous: Tick returns before the simulated second has been played.
    impl_->Serve.Post([this] { impl_->OnTick(); });
}
