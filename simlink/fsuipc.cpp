// The FSUIPC client over the WebSocket interface: the socket on a thread of
// its own, and the exchange logic on the caller's thread.
#include "simlink/fsuipc.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <netdb.h>

#include "platform/numbers.h"
#include "simlink/deadline.h"
#include "simlink/hostlookup.h"

namespace {

using TClock = std::chrono::steady_clock;

const char* const kResultTexts[] = {
    "Successful operation",
    "Attempt to Open when already Open",
    "Cannot link to FSUIPC or WideClient",
    "Failed to Register common message with Windows",
    "Failed to create Atom for mapping filename",
    "Failed to create a file mapping object",
    "Failed to open a view to the file map",
    "Incorrect version of FSUIPC, or not FSUIPC",
    "Sim is not version requested",
    "Call cannot execute, link not Open",
    "Call cannot execute: no requests accumulated",
    "IPC timed out all retries",
    "IPC sendmessage failed all retries",
    "IPC request contains bad data",
    "Maybe running on WideClient, but FS not running on Server, or wrong FSUIPC",
    "Read or Write request cannot be added, memory for Process is full",
};

// One exchange carries at most this much, as the classic interface's
// request block did; beyond it a request is refused with code 15.
constexpr size_t kMaxPieces = 1024;
constexpr size_t kMaxBytes = 32 * 1024;
// An answer beyond this size is not the interface's: the link drops it.
constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
// What the link holds for a server at most. An exchange is answered with a
// few messages, so a server that sends more messages than kMaxInbox (or
// more bytes than kMaxInboxBytes) before the link takes them, or does not
// take what the link sends (the answers to its pings included), ends the
// link (code 13).
constexpr size_t kMaxInbox = 64;
constexpr size_t kMaxInboxBytes = 4 * kMaxAnswerBytes;
constexpr qint64 kMaxUnsent = 1024 * 1024;
// A message may come in frames of at most kMaxFrameBytes. The socket's own
// read buffer holds one whole frame (the WebSocket layer takes a frame only
// when all of it is there) and no more, so a flood waits in the network
// instead of in memory, and the socket's thread is never long away from its
// queue.
constexpr qint64 kMaxFrameBytes = 128 * 1024;
constexpr qint64 kReadBufferBytes = kMaxFrameBytes + 14;  // and the longest frame header

constexpr const char* kFsuipcStopped = "The FSUIPC link was stopped";

} // namespace

const char* FsuipcResultText(uint32_t Code)
{
    return Code < std::size(kResultTexts) ? kResultTexts[Code] : "Unknown error";
}

std::string FsuipcConnectErrorText(uint32_t Code)
{
    return Format("Cannot connect to Flight Simulator error #%d\r(%s)",
                  {static_cast<int64_t>(Code), FsuipcResultText(Code)});
}

// ---- The socket -------------------------------------------------------------

// The WebSocket and its own thread. The socket object lives on that thread
// and is only touched there; the caller's thread sends through queued calls
// and takes what arrives from the inbox.
class TFsuipcClient::TLink {
public:
    enum class TWait { Message, Timeout, Closed };

    TLink()
    {
        ctx_ = new QObject;
        ctx_->moveToThread(&thread_);
        thread_.start();
    }

    ~TLink()
    {
        // The context, and the socket with it, are deleted on their own
        // thread as it finishes. The socket thread takes one bounded piece
        // of input at a time, so it comes to this soon whatever the server
        // sends.
        RunOnSocketThread([this] { ctx_->deleteLater(); });
        thread_.quit();
        thread_.wait();
    }

    // 0, or the code of the failure.
    uint32_t Open(const QUrl& Url, int TimeoutMs)
    {
        {
            std::lock_guard l(mutex_);
            if (aborted_)
                return FSUIPC_ERR_NOFS;
            state_ = TState::Connecting;
            openResult_ = FSUIPC_ERR_OK;
            dropCode_ = FSUIPC_ERR_SENDMSG;
            error_.clear();
            ClearInbox();
        }
        QMetaObject::invokeMethod(ctx_, [this, Url] { StartOpen(Url); }, Qt::QueuedConnection);
        std::unique_lock l(mutex_);
        if (cv_.wait_for(l, std::chrono::milliseconds(TimeoutMs), [this] { return state_ != TState::Connecting; }))
            return openResult_;
        l.unlock();
        // No answer in time: a server that took the connection but not the
        // handshake counts as silent (11), one never reached as absent (2).
        bool reached = false;
        RunOnSocketThread([this, &reached] {
            reached = socket_ && !socket_->peerAddress().isNull();
            AbortSocket();
        });
        SetClosed();
        return reached ? FSUIPC_ERR_TIMEOUT : FSUIPC_ERR_NOFS;
    }

    // Does not wait: the socket goes on its own thread (before the link is
    // destroyed, as calls to one object run in order).
    void Close()
    {
        QMetaObject::invokeMethod(ctx_, [this] { AbortSocket(); }, Qt::QueuedConnection);
        SetClosed();
    }

    // Any thread, without waiting: ends the connection for good, and every
    // wait in Open or Next returns at once.
    void Abort()
    {
        {
            std::lock_guard l(mutex_);
            aborted_ = true;
            if (error_.empty())
                error_ = kFsuipcStopped;
            if (state_ == TState::Connecting)
                openResult_ = FSUIPC_ERR_NOFS;
            state_ = TState::Closed;
            ClearInbox();
            cv_.notify_all();
        }
        QMetaObject::invokeMethod(ctx_, [this] { AbortSocket(); }, Qt::QueuedConnection);
    }

    // Why the connection ended ("" while it is up or was closed by the caller).
    std::string Error()
    {
        std::lock_guard l(mutex_);
        return error_;
    }

    bool IsOpen()
    {
        std::lock_guard l(mutex_);
        return state_ == TState::Open;
    }

    bool Send(const QByteArray& Text)
    {
        if (!IsOpen())
            return false;
        QMetaObject::invokeMethod(
            ctx_,
            [this, Text] {
                if (!socket_)
                    return;
                socket_->sendTextMessage(QString::fromUtf8(Text));
                if (tcp_)
                    CheckUnsent(socket_, tcp_);
            },
            Qt::QueuedConnection);
        return true;
    }

    // The next message that arrived, waiting until Deadline at most.
    TWait Next(QByteArray& Text, TClock::time_point Deadline)
    {
        std::unique_lock l(mutex_);
        cv_.wait_until(l, Deadline, [this] { return !inbox_.empty() || state_ != TState::Open; });
        if (!inbox_.empty()) {
            Text = std::move(inbox_.front());
            inbox_.pop_front();
            inboxBytes_ -= static_cast<size_t>(Text.size());
            return TWait::Message;
        }
        return state_ != TState::Open ? TWait::Closed : TWait::Timeout;
    }

    // The code a dropped connection leaves: 13 when it was dropped over an
    // answer too big to be the interface's, else 12.
    uint32_t DropCode()
    {
        std::lock_guard l(mutex_);
        return dropCode_;
    }

private:
    enum class TState { Closed, Connecting, Open };

    // ---- On the socket's thread.

    void StartOpen(const QUrl& Url)
    {
        AbortSocket();
        {
            std::lock_guard l(mutex_);
            if (state_ != TState::Connecting)
                return;  // aborted before the socket thread came to it
        }
        socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, ctx_);
        socket_->setMaxAllowedIncomingMessageSize(kMaxAnswerBytes);
        socket_->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
        socket_->setReadBufferSize(kReadBufferBytes);
        QWebSocket* s = socket_;
        QObject::connect(s, &QWebSocket::connected, ctx_, [this, s] {
            if (s != socket_)
                return;
            if (s->subprotocol() != QLatin1String("fsuipc")) {
                AbortSocket();
                Conclude(FSUIPC_ERR_VERSION);
                return;
            }
            std::lock_guard l(mutex_);
            if (state_ == TState::Connecting)
                state_ = TState::Open;
            cv_.notify_all();
        });
        QObject::connect(s, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), ctx_,
                         [this, s](QAbstractSocket::SocketError) {
                             if (s == socket_)
                                 Failed(s);
                         });
        // A close the socket starts itself (an answer over the size limit)
        // ends the connection at once, not after the closing handshake.
        QObject::connect(s, &QWebSocket::aboutToClose, ctx_, [this, s] {
            if (s == socket_)
                Failed(s);
        });
        QObject::connect(s, &QWebSocket::disconnected, ctx_, [this, s] {
            if (s != socket_)
                return;
            // The error, when there is one, tells more: let it come first.
            // The socket may be gone by then, and another in its place.
            QTimer::singleShot(0, ctx_, [this, p = QPointer<QWebSocket>(s)] {
                if (p && p == socket_)
                    Failed(p);
            });
        });
        QObject::connect(s, &QWebSocket::textMessageReceived, ctx_, [this, s](const QString& text) {
            if (s == socket_)
                Arrived(text.toUtf8());
        });
        QObject::connect(s, &QWebSocket::binaryMessageReceived, ctx_, [this, s](const QByteArray& bytes) {
            if (s == socket_)
                Arrived(bytes);
        });
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("fsuipc")});
        socket_->open(QNetworkRequest(Url), options);
        // The WebSocket answers the server's pings by itself, through the
        // TCP socket it owns: what waits there to go out is watched each
        // time input comes in, which is when those answers are made.
        if (auto* tcp = s->findChild<QTcpSocket*>()) {
            QObject::connect(tcp, &QTcpSocket::readyRead, ctx_, [this, s, tcp] { CheckUnsent(s, tcp); });
            tcp_ = tcp;
        }
    }

    void CheckUnsent(QWebSocket* s, QTcpSocket* tcp)
    {
        if (s == socket_ && tcp->bytesToWrite() > kMaxUnsent)
            Overrun(Format("The FSUIPC server does not take what the link sends: more than %d bytes wait to go out",
                           {static_cast<int64_t>(kMaxUnsent)}));
    }

    // The server broke a bound: the connection ends with Why (code 13).
    void Overrun(const std::string& Why)
    {
        {
            std::lock_guard l(mutex_);
            if (state_ != TState::Open)
                return;
            error_ = Why;
            dropCode_ = FSUIPC_ERR_DATA;
            state_ = TState::Closed;
            ClearInbox();
            cv_.notify_all();
        }
        // Not from inside the socket's own signal: after it returns.
        QMetaObject::invokeMethod(ctx_, [this] { AbortSocket(); }, Qt::QueuedConnection);
    }

    // The socket failed or closed: while connecting that concludes the open,
    // afterwards the connection is gone.
    void Failed(QWebSocket* s)
    {
        const bool reached = !s->peerAddress().isNull();
        const TDrop drop = DropOf(s->closeCode(), s->closeReason());
        std::lock_guard l(mutex_);
        if (state_ == TState::Connecting) {
            openResult_ = reached ? FSUIPC_ERR_VERSION : FSUIPC_ERR_NOFS;
            // The open may go on at once with the host's next address on
            // this link: what this socket signals from now on (a failure
            // comes as more than one signal) must not end that one.
            socket_ = nullptr;
            tcp_ = nullptr;
            QMetaObject::invokeMethod(
                ctx_,
                [s] {
                    s->abort();
                    s->deleteLater();
                },
                Qt::QueuedConnection);
        } else if (state_ == TState::Open) {
            dropCode_ = drop.Code;
            error_ = drop.Why;
        }
        state_ = TState::Closed;
        cv_.notify_all();
    }

    struct TDrop {
        uint32_t Code;
        std::string Why;
    };
    // Why the connection closed, from the code the close carries. The
    // WebSocket layer closes the link's socket itself, with 1002, 1007 or
    // 1009, when what the server sent breaks the protocol, is text that is
    // not UTF-8, or is larger than the link takes; and with 1001 and a text
    // of its own when a frame stays unfinished (5 s). A server closes with
    // the first three only over what a client sent, which the link's frames
    // (the layer's own, carrying UTF-8 JSON of bounded size) never give it
    // reason to. Every other close is the server's.
    static TDrop DropOf(QWebSocketProtocol::CloseCode Code, const QString& Reason)
    {
        switch (Code) {
        case QWebSocketProtocol::CloseCodeTooMuchData:
            return {FSUIPC_ERR_DATA,
                    Format("The FSUIPC server sent a message larger than %d bytes or a frame larger than %d bytes",
                           {static_cast<int64_t>(kMaxAnswerBytes), static_cast<int64_t>(kMaxFrameBytes)})};
        case QWebSocketProtocol::CloseCodeWrongDatatype:
            return {FSUIPC_ERR_DATA, "The FSUIPC server sent a text message that is not UTF-8"};
        case QWebSocketProtocol::CloseCodeProtocolError:
            return {FSUIPC_ERR_DATA, "The FSUIPC server sent a frame that breaks the WebSocket protocol"};
        case QWebSocketProtocol::CloseCodeGoingAway:
            if (Reason == QCoreApplication::translate("QWebSocketDataProcessor", "Timeout when reading data from socket."))
                return {FSUIPC_ERR_SENDMSG, "The FSUIPC server stopped sending in the middle of a message"};
            break;
        default:
            break;
        }
        return {FSUIPC_ERR_SENDMSG, "The FSUIPC server closed the connection"};
    }

    void Conclude(uint32_t Code)
    {
        std::lock_guard l(mutex_);
        if (state_ != TState::Connecting)
            return;
        openResult_ = Code;
        state_ = TState::Closed;
        cv_.notify_all();
    }

    void Arrived(QByteArray Text)
    {
        {
            std::lock_guard l(mutex_);
            if (state_ != TState::Open)
                return;
            const size_t bytes = static_cast<size_t>(Text.size());
            if (inbox_.size() < kMaxInbox && inboxBytes_ + bytes <= kMaxInboxBytes) {
                inbox_.push_back(std::move(Text));
                inboxBytes_ += bytes;
                cv_.notify_all();
                return;
            }
        }
        Overrun(Format("The FSUIPC server sent more than %d messages or %d bytes before the link took them",
                       {static_cast<int64_t>(kMaxInbox), static_cast<int64_t>(kMaxInboxBytes)}));
    }

    void AbortSocket()
    {
        if (!socket_)
            return;
        QWebSocket* s = socket_;
        socket_ = nullptr;  // late signals of the old socket are ignored
        tcp_ = nullptr;
        s->abort();
        s->deleteLater();
    }

    // ---- Either thread.

    void SetClosed()
    {
        std::lock_guard l(mutex_);
        state_ = TState::Closed;
        ClearInbox();
        cv_.notify_all();
    }

    // Runs Fn on the socket thread and waits until it has run. The wait is a
    // promise of our own rather than Qt's blocking queued call, whose
    // arguments stay on the calling thread's stack for the socket thread to
    // read: behind a semaphore inside Qt, where the thread checker cannot see
    // it, so that later use of the same stack looked like a race.
    template <class TFn>
    void RunOnSocketThread(TFn Fn)
    {
        auto ran = std::make_shared<std::promise<void>>();
        std::future<void> done = ran->get_future();
        QMetaObject::invokeMethod(
            ctx_,
            [Fn, ran] {
                Fn();
                ran->set_value();
            },
            Qt::QueuedConnection);
        done.wait();
    }

    // Under mutex_.
    void ClearInbox()
    {
        inbox_.clear();
        inboxBytes_ = 0;
    }

    QThread thread_;
    QObject* ctx_ = nullptr;
    QWebSocket* socket_ = nullptr;  // socket thread only
    QTcpSocket* tcp_ = nullptr;     // socket thread only: the one socket_ writes through

    std::mutex mutex_;
    std::condition_variable cv_;
    TState state_ = TState::Closed;
    bool aborted_ = false;
    uint32_t openResult_ = FSUIPC_ERR_OK;
    uint32_t dropCode_ = FSUIPC_ERR_SENDMSG;
    std::string error_;
    std::deque<QByteArray> inbox_;
    size_t inboxBytes_ = 0;
};

// ---- The client -------------------------------------------------------------

TFsuipcClient::TFsuipcClient() = default;

TFsuipcClient::~TFsuipcClient()
{
    Close();
}

void TFsuipcClient::SetServer(const std::string& Host, uint16_t Port)
{
    host_ = Host;
    port_ = Port;
}

bool TFsuipcClient::Fail(uint32_t Code)
{
    result_ = Code;
    return false;
}

bool TFsuipcClient::Open(uint32_t)
{
    if (link_ && link_->IsOpen())
        return Fail(FSUIPC_ERR_OPEN);
    reads_.clear();
    writes_.clear();
    queuedPieces_ = queuedBytes_ = 0;
    ForgetGroups();
    TLink* link;
    {
        std::lock_guard l(linkMutex_);
        if (aborted_)
            return Fail(FSUIPC_ERR_NOFS);
        if (!link_)
            link_ = std::make_unique<TLink>();
        link = link_.get();
        lastError_.clear();
    }
    // The name is looked up here, within the open's limit and given up
    // when the link is stopped (hostlookup.h), and the socket goes to the
    // numeric address: a lookup left to the socket would run on a thread
    // the program waits for as it ends.
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs_);
    const THostLookupResult found =
        host_.empty() ? THostLookupResult{}
                      : LookUpHost(host_, port_, deadline, [this] {
                            std::lock_guard l(linkMutex_);
                            return aborted_;
                        });
    // Each address in turn, as getaddrinfo ordered them, until one is
    // reached: a server that answered, or did not in time, has the last word.
    result_ = FSUIPC_ERR_NOFS;
    std::vector<QHostAddress> tried;
    for (const addrinfo* ai = found.Addresses.get(); ai && result_ == FSUIPC_ERR_NOFS; ai = ai->ai_next) {
        const QHostAddress address(ai->ai_addr);
        if (address.isNull() || std::find(tried.begin(), tried.end(), address) != tried.end())
            continue;
        tried.push_back(address);
        const int left = RemainingMs(deadline);
        if (left == 0)
            break;
        QUrl url;
        url.setScheme(QStringLiteral("ws"));
        url.setHost(address.toString());  // QUrl puts an IPv6 address in brackets
        url.setPort(port_);
        url.setPath(QStringLiteral("/fsuipc/"));
        if (url.isValid())
            result_ = link->Open(url, left);
    }
    return result_ == FSUIPC_ERR_OK;
}

void TFsuipcClient::Close()
{
    std::unique_ptr<TLink> link;
    {
        std::lock_guard l(linkMutex_);
        link = std::move(link_);
        if (link)
            lastError_ = link->Error();
    }
    if (link)
        link->Close();
    link.reset();  // outside the lock: Abort never waits for the socket thread
    reads_.clear();
    writes_.clear();
    queuedPieces_ = queuedBytes_ = 0;
    ForgetGroups();
}

void TFsuipcClient::Abort()
{
    std::lock_guard l(linkMutex_);
    aborted_ = true;
    if (link_)
        link_->Abort();
    else if (lastError_.empty())
        lastError_ = kFsuipcStopped;
}

std::string TFsuipcClient::LastError() const
{
    std::lock_guard l(linkMutex_);
    return link_ ? link_->Error() : lastError_;
}

void TFsuipcClient::ForgetGroups()
{
    groups_.clear();
    outstanding_.clear();
    writeGroup_.clear();
    writeOffsets_.clear();
}

bool TFsuipcClient::IsOpen() const
{
    return link_ && link_->IsOpen();
}

bool TFsuipcClient::Read(uint32_t Offset, int Size, void* Dest, TFsuipcType Type)
{
    return Queue(reads_, Offset, Size, Type, static_cast<uint8_t*>(Dest), nullptr);
}

bool TFsuipcClient::Write(uint32_t Offset, int Size, const void* Source, TFsuipcType Type)
{
    return Queue(writes_, Offset, Size, Type, nullptr, static_cast<const uint8_t*>(Source));
}

bool TFsuipcClient::Queue(std::vector<TRequest>& List, uint32_t Offset, int Size, TFsuipcType Type, uint8_t* Dest,
                          const uint8_t* Source)
{
    if (Size <= 0 || Offset + static_cast<uint64_t>(Size) > 0x10000)
        return Fail(FSUIPC_ERR_DATA);
    TRequest r;
    r.Dest = Dest;
    if (FsuipcSizeAllowed(Type, Size)) {
        r.Pieces.push_back({Offset, Type, Size, 0});
    } else {
        // Raw bytes: as many unsigned pieces of 4, then 2 and 1 bytes as it takes.
        for (int at = 0; at < Size;) {
            const int left = Size - at;
            const int n = left >= 4 ? 4 : left >= 2 ? 2 : 1;
            r.Pieces.push_back({Offset + static_cast<uint32_t>(at), TFsuipcType::UInt, n, static_cast<size_t>(at)});
            at += n;
        }
    }
    if (queuedPieces_ + r.Pieces.size() > kMaxPieces || queuedBytes_ + static_cast<size_t>(Size) > kMaxBytes)
        return Fail(FSUIPC_ERR_SIZE);
    r.Bytes.assign(static_cast<size_t>(Size), 0);
    if (Source)
        std::memcpy(r.Bytes.data(), Source, static_cast<size_t>(Size));
    queuedPieces_ += r.Pieces.size();
    queuedBytes_ += static_cast<size_t>(Size);
    List.push_back(std::move(r));
    return true;
}

QString TFsuipcClient::ReadGroupFor(const std::vector<TRequest>& List, std::vector<QByteArray>& Out)
{
    QByteArray key;
    std::vector<TFsuipcOffset> offsets;
    for (const auto& r : List) {
        for (const auto& p : r.Pieces) {
            key += QByteArray::number(p.Address) + ':' + FsuipcTypeName(p.Type) + ':' + QByteArray::number(p.Size) + ';';
            offsets.push_back({QStringLiteral("o%1").arg(offsets.size()), p.Address, p.Type, p.Size});
        }
    }
    auto it = groups_.find(key);
    if (it != groups_.end())
        return it->second;
    const QString name = QStringLiteral("kvxR%1").arg(++groupCount_);
    groups_[key] = name;
    Out.push_back(FsuipcDeclareCommand(name, offsets));
    return name;
}

QString TFsuipcClient::WriteGroupFor(const std::vector<TRequest>& List, std::vector<QByteArray>& Out,
                                     std::vector<QString>& Names)
{
    bool grown = writeGroup_.isEmpty();
    for (const auto& r : List) {
        for (const auto& p : r.Pieces) {
            auto it = std::find_if(writeOffsets_.begin(), writeOffsets_.end(), [&](const TFsuipcOffset& o) {
                return o.Address == p.Address && o.Type == p.Type && o.Size == p.Size;
            });
            if (it == writeOffsets_.end()) {
                writeOffsets_.push_back({QStringLiteral("o%1").arg(writeOffsets_.size()), p.Address, p.Type, p.Size});
                it = writeOffsets_.end() - 1;
                grown = true;
            }
            Names.push_back(it->Name);
        }
    }
    if (grown) {
        writeGroup_ = QStringLiteral("kvxW%1").arg(++groupCount_);
        Out.push_back(FsuipcDeclareCommand(writeGroup_, writeOffsets_));
    }
    return writeGroup_;
}

bool TFsuipcClient::Process()
{
    if (!IsOpen()) {
        reads_.clear();
        writes_.clear();
        queuedPieces_ = queuedBytes_ = 0;
        return Fail(FSUIPC_ERR_NOTOPEN);
    }
    if (reads_.empty() && writes_.empty())
        return Fail(FSUIPC_ERR_NODATA);

    std::vector<QByteArray> out;
    QString writeGroup;
    if (!writes_.empty()) {
        std::vector<QString> names;
        writeGroup = WriteGroupFor(writes_, out, names);
        std::vector<std::pair<QString, QJsonValue>> values;
        for (const auto& r : writes_)
            for (const auto& p : r.Pieces)
                values.emplace_back(names[values.size()], FsuipcValueFromBytes(p.Type, r.Bytes.data() + p.At, p.Size));
        out.push_back(FsuipcWriteCommand(writeGroup, values));
    }
    const bool copyReads = !reads_.empty();
    const QString readGroup = copyReads ? ReadGroupFor(reads_, out) : writeGroup;
    out.push_back(FsuipcReadCommand(readGroup));

    uint32_t code = FSUIPC_ERR_OK;
    for (const auto& text : out) {
        if (!link_->Send(text)) {
            code = FSUIPC_ERR_SENDMSG;
            break;
        }
    }
    if (code == FSUIPC_ERR_OK) {
        ++outstanding_[readGroup];
        code = Exchange(readGroup, copyReads);
    }
    if (code == FSUIPC_ERR_OK && copyReads)
        for (auto& r : reads_)
            std::memcpy(r.Dest, r.Bytes.data(), r.Bytes.size());
    reads_.clear();
    writes_.clear();
    queuedPieces_ = queuedBytes_ = 0;
    result_ = code;
    return code == FSUIPC_ERR_OK;
}

uint32_t TFsuipcClient::Exchange(const QString& ReadGroup, bool CopyReads)
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        QByteArray text;
        switch (link_->Next(text, deadline)) {
        case TLink::TWait::Timeout: return FSUIPC_ERR_TIMEOUT;
        case TLink::TWait::Closed: return link_->DropCode();
        case TLink::TWait::Message: break;
        }
        TFsuipcAnswer answer;
        if (!ParseFsuipcAnswer(text, answer)) {
            // Most likely the answer being waited for: count it as taken so
            // the next exchange stays in step.
            if (outstanding_[ReadGroup] > 0)
                --outstanding_[ReadGroup];
            return FSUIPC_ERR_DATA;
        }
        bool done = false;
        const uint32_t code = TakeAnswer(answer, ReadGroup, CopyReads, done);
        if (code != FSUIPC_ERR_OK || done)
            return code;
    }
}

uint32_t TFsuipcClient::TakeAnswer(const TFsuipcAnswer& Answer, const QString& ReadGroup, bool CopyReads, bool& Done)
{
    if (Answer.Command == QLatin1String("offsets.declare")) {
        if (Answer.Success)
            return FSUIPC_ERR_OK;
        // Declared again at the next exchange.
        if (Answer.Name == writeGroup_) {
            writeGroup_.clear();
            writeOffsets_.clear();
        }
        for (auto it = groups_.begin(); it != groups_.end(); ++it)
            if (it->second == Answer.Name) {
                groups_.erase(it);
                break;
            }
        return FSUIPC_ERR_DATA;
    }
    if (Answer.Command == QLatin1String("offsets.write"))
        return Answer.Success ? FSUIPC_ERR_OK : FSUIPC_ERR_DATA;
    if (Answer.Command != QLatin1String("offsets.read"))
        return FSUIPC_ERR_OK;
    int& waiting = outstanding_[Answer.Name];
    if (waiting == 0)
        return FSUIPC_ERR_OK;  // an answer nobody waits for
    --waiting;
    if (Answer.Name != ReadGroup || waiting > 0)
        return FSUIPC_ERR_OK;  // the late answer of an exchange that timed out
    Done = true;
    if (!Answer.Success)
        return FSUIPC_ERR_DATA;
    if (!CopyReads)
        return FSUIPC_ERR_OK;
    size_t index = 0;
    for (auto& r : reads_) {
        for (const auto& p : r.Pieces) {
            const QJsonValue v = Answer.Data.value(QStringLiteral("o%1").arg(index++));
            if (!FsuipcValueToBytes(p.Type, v, r.Bytes.data() + p.At, p.Size))
                return FSUIPC_ERR_DATA;
        }
    }
    return FSUIPC_ERR_OK;
}
