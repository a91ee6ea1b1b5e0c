// The scripted FSUIPC WebSocket server.
#include "fsuipcserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>
#include <map>

#include "servethread.h"
#include "simlink/fsuipcwire.h"

namespace {

// Finds the TFsuipcType whose FsuipcTypeName equals Name, trying the six listed types in turn; on
// no match Type is left untouched and the false return makes the whole declaration fail.
bool TypeFromName(const QString& Name, TFsuipcType& Type)
{
    for (TFsuipcType t : {TFsuipcType::Int, TFsuipcType::UInt, TFsuipcType::Float, TFsuipcType::String,
                          TFsuipcType::Lat, TFsuipcType::Lon}) {
        if (Name == QLatin1String(FsuipcTypeName(t))) {
            Type = t;
            return true;
        }
    }
    return false;
}

// Builds a compact one-line JSON answer; command, name and success are set after copying Extra, so
// they override any keys of the same name in Extra.
QString Reply(const QString& Command, const QString& Name, bool Success, const QJsonObject& Extra = {})
{
    QJsonObject o = Extra;
    o["command"] = Command;
    o["name"] = Name;
    o["success"] = Success;
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Failures carry a numeric errorCode and text; below, 1 is an unknown command, 2 an undeclared
// group, 3 a bad declaration and 4 a bad write value.
QString Failure(const QString& Command, const QString& Name, int Code, const QString& Message)
{
    QJsonObject e;
    e["errorCode"] = Code;
    e["errorMessage"] = Message;
    return Reply(Command, Name, false, e);
}

} // namespace

// The socket maps are used only inside lambdas run on Serve's context, so they need no lock; the
// image, mode, aircraft and logs are shared with callers on other threads through Mutex.
struct TFsuipcScriptServer::TImpl {
    using TGroup = std::vector<TFsuipcOffset>;

    TServeThread Serve;
    QWebSocketServer* Server = nullptr;                      // server thread
    // Groups are kept per socket, so two clients may declare the same group name independently; an
    // entry is made for each accepted socket, which lets the destructor find sockets that never
    // declared anything.
    std::map<QWebSocket*, std::map<QString, TGroup>> Groups;  // server thread
    std::vector<std::pair<QWebSocket*, QString>> Held;       // server thread

    std::mutex Mutex;  // guards everything below
    // One byte per address 0 to 65535; declarations, Poke and Peek are all bounded against this
    // size.
    std::vector<uint8_t> Image = std::vector<uint8_t>(65536, 0);
    TMode Mode = TMode::Normal;
    std::optional<TMovingAircraft> Plane;
    double StepPerRead = 0;
    std::vector<TWrite> Writes;
    std::vector<QByteArray> Commands;
    // Reads counts offsets.read commands on declared groups, in every mode; Connections counts
    // accepted sockets and is never lowered on disconnect.
    int Reads = 0;
    int Connections = 0;

    // Callers must hold Mutex; if a group has two offsets with one name, the later offset's value
    // ends up in the object.
    QJsonObject Values(const TGroup& Group)
    {
        QJsonObject data;
        for (const auto& o : Group)
            data[o.Name] = FsuipcValueFromBytes(o.Type, Image.data() + o.Address, o.Size);
        return data;
    }

    void OnText(QWebSocket* Socket, const QString& Text)
    {
        // Text that is not a JSON object gives an empty object, so command is empty and the
        // message is answered as an unknown command.
        const QJsonDocument doc = QJsonDocument::fromJson(Text.toUtf8());
        const QJsonObject cmd = doc.object();
        const QString command = cmd.value("command").toString();
        const QString name = cmd.value("name").toString();
        // Groups is used before the lock is taken because only the server thread touches it.
        auto& groups = Groups[Socket];
        std::unique_lock l(Mutex);
        // Every message is logged as received, unparsable and unknown ones included, before
        // anything is checked.
        Commands.push_back(Text.toUtf8());
        // Mode is copied under the lock so one command is handled and answered under one mode even
        // if SetMode runs meanwhile.
        const TMode mode = Mode;
        QString answer;
        if (command == QLatin1String("offsets.declare")) {
            TGroup group;
            for (const auto& item : cmd.value("offsets").toArray()) {
                const QJsonObject o = item.toObject();
                TFsuipcOffset offset;
                offset.Name = o.value("name").toString();
                // A missing address becomes 0xFFFFFFFF from the -1 default and fails the bound
                // check; the sum is taken in 64 bits so it cannot wrap. Address 65532 with size 4
                // ends exactly at 65536 and passes; 65534 with size 4 gives 65538 and fails.
                offset.Address = static_cast<uint32_t>(o.value("address").toInt(-1));
                offset.Size = o.value("size").toInt();
                if (offset.Name.isEmpty() || !TypeFromName(o.value("type").toString(), offset.Type) ||
                    !FsuipcSizeAllowed(offset.Type, offset.Size) || offset.Address + uint64_t(offset.Size) > 65536) {
                    answer = Failure(command, name, 3, QStringLiteral("Bad offset declaration"));
                    // One bad offset fails the whole declaration, and a group already declared
                    // under this name stays as it was.
                    break;
                }
                group.push_back(offset);
            }
            if (answer.isEmpty()) {
                // Declaring a name again replaces its group; an empty offsets array declares an
                // empty group.
                groups[name] = group;
                answer = Reply(command, name, true);
            }
        } else if (command == QLatin1String("offsets.read")) {
            auto it = groups.find(name);
            if (it == groups.end()) {
                answer = Failure(command, name, 2, QStringLiteral("Offset group not declared"));
            } else {
                ++Reads;
                // The aircraft moves before values are taken, so every read shows a fresh
                // position.
                if (Plane && StepPerRead > 0)
                    Plane->Step(StepPerRead, Image.data());
                QJsonObject data = Values(it->second);
                // Only the first declared offset is corrupted; an empty group is answered
                // normally.
                if (mode == TMode::WrongData && !it->second.empty())
                    data[it->second.front().Name] = QStringLiteral("x");
                QJsonObject extra;
                extra["data"] = data;
                answer = Reply(command, name, true, extra);
            }
        } else if (command == QLatin1String("offsets.write")) {
            auto it = groups.find(name);
            if (it == groups.end()) {
                answer = Failure(command, name, 2, QStringLiteral("Offset group not declared"));
            } else {
                for (const auto& item : cmd.value("offsets").toArray()) {
                    const QJsonObject w = item.toObject();
                    const QString offsetName = w.value("name").toString();
                    auto o = std::find_if(it->second.begin(), it->second.end(),
                                          [&](const TFsuipcOffset& x) { return x.Name == offsetName; });
                    // For an unknown offset name the buffer is empty and the test below fails
                    // before o is dereferenced.
                    std::vector<uint8_t> bytes(o == it->second.end() ? 0 : static_cast<size_t>(o->Size));
                    if (o == it->second.end() || !FsuipcValueToBytes(o->Type, w.value("value"), bytes.data(), o->Size)) {
                        answer = Failure(command, name, 4, QStringLiteral("Bad value for %1").arg(offsetName));
                        break;
                    }
                    // Addresses were bounded at declaration, so the copy stays inside the image;
                    // items before a failing one stay written and logged.
                    std::copy(bytes.begin(), bytes.end(), Image.begin() + o->Address);
                    Writes.push_back({o->Address, bytes});
                }
                // Every command is answered under its own name.
                if (answer.isEmpty())
                    answer = Reply(command, name, true);
            }
        } else {
            answer = Failure(command, name, 1, QStringLiteral("Unknown command"));
        }
        // The lock is dropped before sending so Peek, Poke and the counters are not held up by
        // socket I/O.
        l.unlock();

        const bool read = command == QLatin1String("offsets.read");
        switch (mode) {
        // The command has already taken effect above (group declared, bytes written, read
        // counted); only the answer is dropped.
        case TMode::Silent:
            return;
        case TMode::Malformed:
            if (read)
                answer = QStringLiteral("{\"command\": \"offsets.read\", \"na");
            break;
        case TMode::Oversized:
            if (read)
                answer = QString(2 * 1024 * 1024, QLatin1Char('x'));
            break;
        case TMode::Hold:
            if (read) {
                // The answer was built at read time, so ReleaseHeld later sends the image as it
                // was then.
                Held.emplace_back(Socket, answer);
                return;
            }
            break;
        default:
            break;
        }
        Socket->sendTextMessage(answer);
    }
};

TFsuipcScriptServer::TFsuipcScriptServer() : impl_(std::make_unique<TImpl>()) {}

TFsuipcScriptServer::~TFsuipcScriptServer()
{
    // Sockets and server go on their own thread, their signals cut first so
    // nothing reaches this object while it is taken apart.
    impl_->Serve.Run([this] {
        // Sockets are collected first because the map is cleared before they are deleted.
        std::vector<QWebSocket*> sockets;
        for (auto& [socket, groups] : impl_->Groups)
            sockets.push_back(socket);
        impl_->Groups.clear();
        impl_->Held.clear();
        for (QWebSocket* s : sockets) {
            // Cutting the signals keeps the disconnected handler, which erases from Groups and
            // calls deleteLater, from running for a socket deleted here.
            s->disconnect();
            s->abort();
            delete s;
        }
        delete impl_->Server;
        impl_->Server = nullptr;
    });
}

bool TFsuipcScriptServer::Start(uint16_t Port, const QStringList& Subprotocols, const QHostAddress& Address)
{
    bool ok = false;
    impl_->Serve.Run([&] {
        auto* server = new QWebSocketServer(QStringLiteral("Korvex scripted simulator"), QWebSocketServer::NonSecureMode,
                                            impl_->Serve.Context());
        server->setSupportedSubprotocols(Subprotocols);
        QObject::connect(server, &QWebSocketServer::newConnection, impl_->Serve.Context(), [this, server] {
            // Every queued connection is taken in one signal, since several can be pending at
            // once.
            while (QWebSocket* s = server->nextPendingConnection()) {
                s->setParent(impl_->Serve.Context());
                // Creates the socket's empty group map at once so the destructor will find and
                // delete it.
                impl_->Groups[s];
                {
                    std::lock_guard l(impl_->Mutex);
                    ++impl_->Connections;
                }
                QObject::connect(s, &QWebSocket::textMessageReceived, impl_->Serve.Context(),
                                 [this, s](const QString& text) { impl_->OnText(s, text); });
                QObject::connect(s, &QWebSocket::disconnected, impl_->Serve.Context(), [this, s] {
                    impl_->Groups.erase(s);
                    // Held answers for a departing socket are dropped so ReleaseHeld never sends
                    // to it; deleteLater is used because this runs inside the socket's own signal.
                    std::erase_if(impl_->Held, [s](const auto& h) { return h.first == s; });
                    s->deleteLater();
                });
            }
        });
        // listen fails when the port is taken; serverPort then gives 0, and with Port 0 it gives
        // the port the system chose.
        ok = server->listen(Address, Port);
        impl_->Server = server;
        port_ = server->serverPort();
    });
    return ok;
}

void TFsuipcScriptServer::SetMode(TMode Mode)
{
    std::lock_guard l(impl_->Mutex);
    impl_->Mode = Mode;
}

void TFsuipcScriptServer::ReleaseHeld()
{
    // Held answers go out on the server thread in the order they were held, and each is sent once.
    impl_->Serve.Run([this] {
        for (const auto& [socket, answer] : impl_->Held)
            socket->sendTextMessage(answer);
        impl_->Held.clear();
    });
}

void TFsuipcScriptServer::Poke(uint32_t Offset, const void* Data, size_t Size)
{
    std::lock_guard l(impl_->Mutex);
    // An out-of-range write is ignored whole, not clipped: Poke at 65534 with 4 bytes changes
    // nothing.
    if (Offset + Size <= impl_->Image.size())
        std::memcpy(impl_->Image.data() + Offset, Data, Size);
}

std::vector<uint8_t> TFsuipcScriptServer::Peek(uint32_t Offset, size_t Size)
{
    std::lock_guard l(impl_->Mutex);
    std::vector<uint8_t> bytes(Size, 0);
    // An out-of-range Peek returns Size zero bytes, so Get on a bad offset yields a zero value.
    if (Offset + Size <= impl_->Image.size())
        std::memcpy(bytes.data(), impl_->Image.data() + Offset, Size);
    return bytes;
}

void TFsuipcScriptServer::AttachAircraft(const TMovingAircraft& Aircraft, double StepPerRead)
{
    std::lock_guard l(impl_->Mutex);
    impl_->Plane = Aircraft;
    impl_->StepPerRead = StepPerRead;
    // Init writes the aircraft's full offset set, overwriting any earlier Poke at those offsets.
    impl_->Plane->Init(impl_->Image.data());
}

void TFsuipcScriptServer::AdvanceAircraft(double Seconds)
{
    std::lock_guard l(impl_->Mutex);
    if (impl_->Plane)
        impl_->Plane->Step(Seconds, impl_->Image.data());
}

std::optional<TMovingAircraft> TFsuipcScriptServer::Aircraft()
{
    std::lock_guard l(impl_->Mutex);
    // Returned as a copy so the caller reads the state without holding the lock.
    return impl_->Plane;
}

std::vector<TFsuipcScriptServer::TWrite> TFsuipcScriptServer::Writes()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->Writes;
}

void TFsuipcScriptServer::ClearWrites()
{
    std::lock_guard l(impl_->Mutex);
    impl_->Writes.clear();
}

int TFsuipcScriptServer::Reads()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->Reads;
}

int TFsuipcScriptServer::Connections()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->Connections;
}

std::vector<QByteArray> TFsuipcScriptServer::Commands()
{
    std::lock_guard l(impl_->Mutex);
    return impl_->Commands;
}
