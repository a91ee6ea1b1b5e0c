// The new-version check: the download thread and the reading of the
// version file.
#include "app/newver/mgetnewver.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <limits>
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

}  // namespace

// Downloads one file into a private temporary file. The network objects
// live and die on this thread; the owner reads TempFile() and Failed()
// only after the thread has finished.
class TVInfoDownload : public QThread {
public:
    TVInfoDownload(QUrl Url, int TimeoutMs) : url_(std::move(Url)), timeoutMs_(TimeoutMs) {}

    bool Failed() const { return failed_; }
    const std::string& TempFile() const { return tempFile_; }

protected:
    void run() override
    {
        failed_ = true;
        QNetworkAccessManager manager;
        QNetworkRequest request(url_);
        request.setTransferTimeout(timeoutMs_);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QNetworkReply* r = reply.get();
        // QThread::quit is safe from this thread; it ends exec() below.
        QObject::connect(r, &QNetworkReply::finished, r, [this] { quit(); });
        QObject::connect(r, &QNetworkReply::downloadProgress, r, [r](qint64 Received, qint64) {
            if (Received > MaxVersionFileBytes)
                r->abort();
        });
        // A stop asked for before the loop runs makes exec() return at once.
        if (!isInterruptionRequested())
            exec();
        if (!r->isFinished() || isInterruptionRequested()) {
            r->abort();
            return;
        }
        if (r->error() != QNetworkReply::NoError)
            return;
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            return;
        const QByteArray body = r->read(MaxVersionFileBytes + 1);
        if (body.size() > MaxVersionFileBytes)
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

    thread_ = new TVInfoDownload(url, TimeoutMs);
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
    thread_->requestInterruption();
    thread_->quit();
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
