// The new-version check: the download thread and the reading of the
// version file.
#include "app/newver/mgetnewver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "core/kvxutils.h"
#include "platform/inifiles.h"
#include "platform/savefile.h"

namespace {

// A version file names a few programs; anything larger is not one.
constexpr qint64 MaxVersionFileBytes = 64 * 1024;

// A whole number as the runtime's string-to-integer conversion takes it:
// an optional sign and decimal digits within 32 bits, nothing else.
bool ParseInt32(const std::string& Text, int32_t& Value)
{
    size_t i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-'))
        negative = Text[i++] == '-';
    if (i == Text.size())
        return false;
    int64_t v = 0;
    for (; i < Text.size(); ++i) {
        if (Text[i] < '0' || Text[i] > '9')
            return false;
        v = v * 10 + (Text[i] - '0');
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<int32_t>::max())
        return false;
    Value = static_cast<int32_t>(v);
    return true;
}

bool RunningVersionFromRecord(std::string& InternalName, std::string& FileVersion)
{
    TFileVersionInfo info{};
    if (!ReadVersionInfo(info))
        return false;
    InternalName = info.InternalName;
    FileVersion = info.FileVersion;
    return true;
}

// How often a waiting download looks for a stop request or a deadline.
constexpr int SliceMs = 50;
// The status lines and header fields of every response of one exchange
// together (interim "100 Continue" answers and redirects included): a
// server that sends headers without end is cut off here.
constexpr qint64 MaxHeaderBytes = 16 * 1024;
constexpr int MaxRedirects = 5;

// One HTTP/1.1 GET on the calling thread, written out by hand so that every
// wait is short: a stop request or the end of the exchange's time is seen
// within one slice, whatever the server does. Only the status, the length
// of the body and redirects are understood; the body is capped.
class THttpGet {
public:
    THttpGet(const QThread& Thread, int IdleMs, int ExchangeMs)
        : thread_(Thread), idleMs_(IdleMs), exchangeMs_(ExchangeMs)
    {
        clock_.start();
    }

    // The body of a 2xx answer; false for anything else.
    bool Get(QUrl Url, QByteArray& Body)
    {
        for (int redirects = 0;; ++redirects) {
            QUrl location;
            if (!Exchange(Url, Body, location))
                return false;
            if (location.isEmpty())
                return true;
            // Never from https down to http, nor to anything but the web.
            const QString from = Url.scheme().toLower();
            const QString to = location.scheme().toLower();
            if (redirects == MaxRedirects || (to != "http" && to != "https") || (from == "https" && to == "http") ||
                location.host().isEmpty())
                return false;
            Url = location;
        }
    }

private:
    bool Ended() const
    {
        return thread_.isInterruptionRequested() || clock_.hasExpired(exchangeMs_);
    }

    bool Exchange(const QUrl& Url, QByteArray& Body, QUrl& Location)
    {
        std::unique_ptr<QTcpSocket> socket;
        if (Url.scheme().toLower() == "https") {
#if QT_CONFIG(ssl)
            if (!QSslSocket::supportsSsl())
                return false;
            socket = std::make_unique<QSslSocket>();
#else
            return false;
#endif
        } else {
            socket = std::make_unique<QTcpSocket>();
        }
        socket->setReadBufferSize(64 * 1024);
        buffer_.clear();
        closed_ = false;
        if (!Connect(*socket, Url) || !SendRequest(*socket, Url))
            return false;

        // Interim answers (1xx) come before the real one.
        int status = 0;
        std::map<QByteArray, QByteArray> fields;
        do {
            if (!ReadHead(*socket, status, fields))
                return false;
        } while (status >= 100 && status <= 199);

        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            const auto location = fields.find("location");
            if (location == fields.end())
                return false;
            Location = Url.resolved(QUrl::fromEncoded(location->second.trimmed()));
            return Location.isValid();
        }
        if (status < 200 || status > 299)
            return false;
        return ReadBody(*socket, fields, Body);
    }

    bool Connect(QTcpSocket& Socket, const QUrl& Url)
    {
        const QString host = Url.host();
        const quint16 port = static_cast<quint16>(Url.port(Url.scheme().toLower() == "https" ? 443 : 80));
        QList<QHostAddress> addresses;
        if (QHostAddress literal; literal.setAddress(host))
            addresses.push_back(literal);
        else if (!Lookup(host, addresses))
            return false;
        for (const QHostAddress& address : addresses) {
            // The socket's own lookup would block without a time limit.
#if QT_CONFIG(ssl)
            if (auto* ssl = qobject_cast<QSslSocket*>(&Socket))
                ssl->connectToHostEncrypted(address.toString(), port, host);
            else
#endif
                Socket.connectToHost(address, port);
            if (WaitConnected(Socket))
                return true;
            Socket.abort();
            if (Ended())
                return false;
        }
        return false;
    }

    // The addresses of Host, looked up in the background; the wait ends at
    // a stop request or a deadline like every other.
    bool Lookup(const QString& Host, QList<QHostAddress>& Addresses)
    {
        QEventLoop loop;
        bool answered = false;
        const int id = QHostInfo::lookupHost(Host, &loop, [&](const QHostInfo& Info) {
            answered = true;
            if (Info.error() == QHostInfo::NoError)
                Addresses = Info.addresses();
            loop.quit();
        });
        QElapsedTimer waited;
        waited.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (Ended() || waited.hasExpired(idleMs_))
                loop.quit();
        });
        tick.start(SliceMs);
        if (!answered)
            loop.exec();
        if (!answered)
            QHostInfo::abortHostLookup(id);
        return !Addresses.isEmpty();
    }

    bool WaitConnected(QTcpSocket& Socket)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
#if QT_CONFIG(ssl)
            if (auto* ssl = qobject_cast<QSslSocket*>(&Socket)) {
                if (ssl->waitForEncrypted(SliceMs))
                    return true;
            } else
#endif
            if (Socket.waitForConnected(SliceMs))
                return true;
            if (Socket.state() == QAbstractSocket::UnconnectedState || Ended() || waited.hasExpired(idleMs_))
                return false;
        }
    }

    bool SendRequest(QTcpSocket& Socket, const QUrl& Url)
    {
        QByteArray target = Url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (Url.hasQuery())
            target += "?" + Url.query(QUrl::FullyEncoded).toLatin1();
        const QByteArray host = Url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
        Socket.write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                     "\r\nAccept: */*\r\nUser-Agent: kvx\r\nConnection: close\r\n\r\n");
        QElapsedTimer waited;
        waited.start();
        while (Socket.bytesToWrite() > 0) {
            if (!Socket.waitForBytesWritten(SliceMs) && Socket.state() != QAbstractSocket::ConnectedState)
                return false;
            if (Ended() || waited.hasExpired(idleMs_))
                return false;
        }
        return true;
    }

    // Adds up to Most bytes from the socket to the buffer, waiting in slices
    // for them; false when the peer closed with nothing more, or at a stop
    // request, the exchange's end or IdleMs without a byte.
    bool Fill(QTcpSocket& Socket, qint64 Most)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (Ended())
                return false;
            if (Socket.bytesAvailable() > 0) {
                const QByteArray part = Socket.read(std::max<qint64>(1, Most));
                buffer_ += part;
                return !part.isEmpty();
            }
            if (Socket.state() != QAbstractSocket::ConnectedState) {
                closed_ = true;
                return false;
            }
            if (!Socket.waitForReadyRead(SliceMs) && Socket.bytesAvailable() == 0 &&
                (Socket.state() != QAbstractSocket::ConnectedState || waited.hasExpired(idleMs_))) {
                closed_ = Socket.state() != QAbstractSocket::ConnectedState;
                return false;
            }
        }
    }

    // One status line and its header fields (names in lower case), within
    // what is left of MaxHeaderBytes.
    bool ReadHead(QTcpSocket& Socket, int& Status, std::map<QByteArray, QByteArray>& Fields)
    {
        qsizetype end;
        while ((end = buffer_.indexOf("\r\n\r\n")) < 0) {
            if (buffer_.size() > headerBytesLeft_ || !Fill(Socket, headerBytesLeft_ - buffer_.size() + 4))
                return false;
        }
        const qsizetype size = end + 4;
        if (size > headerBytesLeft_)
            return false;
        headerBytesLeft_ -= size;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        buffer_.remove(0, size);

        // "HTTP/1.1 200 OK"
        const QByteArray statusLine = lines.front().trimmed();
        const QList<QByteArray> parts = statusLine.split(' ');
        bool ok = false;
        Status = parts.size() >= 2 && parts[0].startsWith("HTTP/1.") && parts[1].size() == 3 ? parts[1].toInt(&ok) : 0;
        if (!ok)
            return false;
        Fields.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                return false;
            Fields[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        return true;
    }

    bool ReadBody(QTcpSocket& Socket, const std::map<QByteArray, QByteArray>& Fields, QByteArray& Body)
    {
        const auto field = [&Fields](const char* Name) {
            const auto it = Fields.find(Name);
            return it == Fields.end() ? QByteArray() : it->second;
        };
        if (field("transfer-encoding").toLower().contains("chunked"))
            return ReadChunks(Socket, Body);
        if (const QByteArray length = field("content-length"); !length.isEmpty()) {
            bool ok = false;
            const qint64 n = length.toLongLong(&ok);
            if (!ok || n < 0 || n > MaxVersionFileBytes)
                return false;
            while (buffer_.size() < n)
                if (!Fill(Socket, n - buffer_.size()))
                    return false;
            Body = buffer_.left(n);
            return true;
        }
        // No length: the body ends where the server closes (not where it
        // stops sending, nor at a stop request).
        while (Fill(Socket, MaxVersionFileBytes + 1 - buffer_.size()))
            if (buffer_.size() > MaxVersionFileBytes)
                return false;
        if (!closed_ || Ended())
            return false;
        Body = buffer_;
        return true;
    }

    // "size CR LF data CR LF" until a chunk of size 0, then the trailer
    // fields, which count against the header bytes.
    bool ReadChunks(QTcpSocket& Socket, QByteArray& Body)
    {
        Body.clear();
        for (;;) {
            qsizetype eol;
            while ((eol = buffer_.indexOf("\r\n")) < 0)
                if (buffer_.size() > 64 || !Fill(Socket, 64))
                    return false;
            QByteArray sizeText = buffer_.left(eol);
            if (const qsizetype semicolon = sizeText.indexOf(';'); semicolon >= 0)
                sizeText.truncate(semicolon);
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            // The size is the server's, up to 2^63 - 1: compared with the room
            // left, as Body.size() + size could overflow. Body never exceeds
            // the cap, so the room is never negative.
            if (!ok || size < 0 || size > MaxVersionFileBytes - Body.size())
                return false;
            buffer_.remove(0, eol + 2);
            if (size == 0)
                break;
            while (buffer_.size() < size + 2)
                if (!Fill(Socket, size + 2 - buffer_.size()))
                    return false;
            if (buffer_.mid(size, 2) != "\r\n")
                return false;
            Body += buffer_.left(size);
            buffer_.remove(0, size + 2);
        }
        for (;;) {
            qsizetype eol;
            while ((eol = buffer_.indexOf("\r\n")) < 0)
                if (buffer_.size() > headerBytesLeft_ || !Fill(Socket, headerBytesLeft_ - buffer_.size() + 2))
                    return false;
            headerBytesLeft_ -= eol + 2;
            if (headerBytesLeft_ < 0)
                return false;
            buffer_.remove(0, eol + 2);
            if (eol == 0)
                return true;
        }
    }

    const QThread& thread_;
    int idleMs_;
    int exchangeMs_;
    QElapsedTimer clock_;
    qint64 headerBytesLeft_ = MaxHeaderBytes;
    QByteArray buffer_;
    bool closed_ = false;  // the server closed the connection
};

}  // namespace

// Downloads one file into a private temporary file. The socket lives and
// dies on this thread; the owner reads TempFile() and Failed() only after
// the thread has finished.
class TVInfoDownload : public QThread {
public:
    TVInfoDownload(QUrl Url, int TimeoutMs, int ExchangeMs)
        : url_(std::move(Url)), timeoutMs_(TimeoutMs), exchangeMs_(ExchangeMs)
    {
    }

    bool Failed() const { return failed_; }
    const std::string& TempFile() const { return tempFile_; }

protected:
    void run() override
    {
        failed_ = true;
        QByteArray body;
        if (!THttpGet(*this, timeoutMs_, exchangeMs_).Get(url_, body) || isInterruptionRequested())
            return;

        // Made with a random name, readable by this user only, in the
        // temporary folder: no other program or check shares it.
        QTemporaryFile file(QDir::tempPath() + "/kvx-version-XXXXXX.ini");
        file.setAutoRemove(false);
        if (!file.open())
            return;
        const bool written = file.write(body) == body.size() && file.flush();
        file.close();
        if (!written) {
            file.remove();
            return;
        }
        tempFile_ = QFile::encodeName(file.fileName()).toStdString();
        failed_ = false;
    }

private:
    QUrl url_;
    int timeoutMs_;
    int exchangeMs_;
    bool failed_ = true;
    std::string tempFile_;
};

TmGetNewVer::TmGetNewVer(QObject* Owner) : QObject(Owner), ReadRunningVersion(RunningVersionFromRecord) {}

TmGetNewVer::~TmGetNewVer()
{
    Stop();
}

void TmGetNewVer::Check()
{
    if (thread_ || URLCurrVerFile.empty())
        return;
    const QUrl url(QString::fromStdString(URLCurrVerFile), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return;

    thread_ = new TVInfoDownload(url, TimeoutMs, ExchangeTimeoutMs);
    // The serial tells this thread's end from that of one stopped before.
    const uint64_t serial = ++serial_;
    connect(thread_, &QThread::finished, this, [this, serial] {
        if (serial == serial_ && thread_)
            DownloadDone();
    }, Qt::QueuedConnection);
    thread_->start();
}

void TmGetNewVer::Stop()
{
    if (!thread_)
        return;
    ++serial_;
    // The download looks for this between waits of at most SliceMs.
    thread_->requestInterruption();
    thread_->wait();
    if (!thread_->TempFile().empty())
        std::remove(thread_->TempFile().c_str());
    delete thread_;
    thread_ = nullptr;
}

void TmGetNewVer::DownloadDone()
{
    thread_->wait();  // finished already: this only joins it
    const bool failed = thread_->Failed();
    tempFile_ = thread_->TempFile();
    delete thread_;
    thread_ = nullptr;
    if (!failed || !FailureDlg)
        CheckVersionFile();
    emit CheckDone();
}

void TmGetNewVer::CheckVersionFile()
{
    const std::string file = tempFile_;
    tempFile_.clear();
    std::string name, running, current, url;
    bool read = false;
    if (!file.empty() && FileExists(file) && ReadRunningVersion && ReadRunningVersion(name, running) &&
        !name.empty()) {
        try {
            TIniFile ini(file);
            current = ini.ReadString("CurrentVersions", name, "");
            url = ini.ReadString("DownloadURL", name, "");
            read = true;
        } catch (const std::exception&) {
            // An unreadable file ends the check like a missing one.
        }
    }
    // Deleted before the events: the owner's question may stay open a
    // long time, and the file has been read.
    if (!file.empty())
        std::remove(file.c_str());
    if (!read)
        return;
    if (OnGetURL)
        OnGetURL(*this, current, url);
    if (OnNewVersion && IsNewerVersion(current, running))
        OnNewVersion(*this, current);
}

bool TmGetNewVer::PackVersion(const std::string& Version, uint32_t& Value)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = Version.find('.', start);
        parts.push_back(Version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos || parts.size() == 4)
            break;
        start = dot + 1;
    }
    if (parts.size() < 4)
        return false;
    // 32-bit arithmetic that wraps, as the packing was defined.
    static const uint32_t weights[4] = {1u << 20, 1u << 14, 1u << 7, 1u};
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        int32_t part = 0;
        if (!ParseInt32(parts[i], part))
            return false;
        value += static_cast<uint32_t>(part) * weights[i];
    }
    Value = value;
    return true;
}

bool TmGetNewVer::IsNewerVersion(const std::string& Latest, const std::string& Running)
{
    uint32_t latest = 0, running = 0;
    return PackVersion(Latest, latest) && PackVersion(Running, running) && latest > running;
}
