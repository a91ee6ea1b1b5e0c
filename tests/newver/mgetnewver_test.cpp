// The new-version check against a scripted HTTP server on 127.0.0.1: the
// version packing, what the events see for each kind of answer, and a
// download that is still running when its owner goes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "app/newver/mgetnewver.h"
#include "testutil.h"

namespace {

// Answers every request with Response, closes at once without answering,
// or holds the connection open until Release().
class TVersionServer {
public:
    enum TMode { Answer, CloseAtOnce, Hold };

    TVersionServer()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::string Url() const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/vers/kvx.ini";
    }

    // An answer with the given status line and body.
    void Serve(const std::string& Body, const std::string& Status = "200 OK")
    {
        Response = QByteArray::fromStdString("HTTP/1.1 " + Status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                             std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
    }

    std::string Url(const std::string& Path) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + Path;
    }

    void Release()
    {
        for (QTcpSocket* socket : held_)
            Send(socket);
        held_.clear();
    }

    TMode Mode = Answer;
    QByteArray Response;
    // Answers for particular paths, whole as they go out; other paths get Response.
    std::map<QByteArray, QByteArray> ByPath;
    int Requests = 0;

private:
    void Read(QTcpSocket* Socket)
    {
        QByteArray& request = requests_[Socket];
        request += Socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++Requests;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        // A later connection may get this socket's address: it starts afresh.
        requests_.erase(Socket);
        const auto answer = words.size() > 1 ? ByPath.find(words[1]) : ByPath.end();
        if (answer != ByPath.end())
            Send(Socket, answer->second);
        else if (Mode == CloseAtOnce)
            Socket->abort();
        else if (Mode == Hold)
            held_.push_back(Socket);
        else
            Send(Socket);
    }

    static void Send(QTcpSocket* Socket, const QByteArray& Data)
    {
        Socket->write(Data);
        Socket->disconnectFromHost();
    }
    void Send(QTcpSocket* Socket) { Send(Socket, Response); }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> requests_;
    std::vector<QTcpSocket*> held_;
};

// A server on a thread of its own that answers each request without end, so
// that it keeps sending while the test's thread is blocked: header fields one
// after the other as fast as the connection takes them, interim "100
// Continue" answers, or a header field one byte every 20 ms.
class TEndlessServer {
public:
    enum TMode { Headers, Continues, Trickle };

    explicit TEndlessServer(TMode Mode) : mode_(Mode)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(listen_, 4), 0);
        EXPECT_EQ(::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TEndlessServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/vers/kvx.ini"; }
    std::atomic<int> Requests{0};

private:
    // Waits up to Ms for the socket to become readable (or writable).
    static bool Ready(int Fd, short Events, int Ms)
    {
        pollfd p{Fd, Events, 0};
        return ::poll(&p, 1, Ms) > 0;
    }

    void Run()
    {
        while (!stop_) {
            if (!Ready(listen_, POLLIN, 50))
                continue;
            const int peer = ::accept(listen_, nullptr, nullptr);
            if (peer < 0)
                continue;
            Serve(peer);
            ::close(peer);
        }
    }

    void Serve(int Peer)
    {
        std::string request;
        char buffer[1024];
        while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
            if (!Ready(Peer, POLLIN, 50))
                continue;
            const ssize_t n = ::recv(Peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        ++Requests;
        const auto send = [this, Peer](const std::string& Data) {
            while (!stop_ && !Ready(Peer, POLLOUT, 50)) {
            }
            return !stop_ && ::send(Peer, Data.data(), Data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Data.size());
        };
        if (mode_ != Continues && !send("HTTP/1.1 200 OK\r\n"))
            return;
        for (long i = 0;; ++i) {
            bool sent = false;
            if (mode_ == Headers) {
                sent = send("X-Pad-" + std::to_string(i) + ": " + std::string(64, 'a') + "\r\n");
            } else if (mode_ == Continues) {
                sent = send("HTTP/1.1 100 Continue\r\n\r\n");
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sent = send(i == 0 ? "X-Slow: " : "a");
            }
            if (!sent)
                return;
        }
    }

    TMode mode_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A checker of a program "kvx" 4.0.0.690 that records its events; the
// temporary folder is a fresh one, so what a check leaves there shows.
class NewVersion : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        savedTmp_ = tmp ? tmp : "";
        hadTmp_ = tmp != nullptr;
        ::setenv("TMPDIR", tmpDir_.Path().c_str(), 1);
        checker_ = MakeChecker();
    }
    void TearDown() override
    {
        checker_.reset();
        if (hadTmp_)
            ::setenv("TMPDIR", savedTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    std::unique_ptr<TmGetNewVer> MakeChecker()
    {
        auto c = std::make_unique<TmGetNewVer>();
        c->URLCurrVerFile = server_.Url();
        c->ReadRunningVersion = [](std::string& Name, std::string& Version) {
            Name = "kvx";
            Version = "4.0.0.690";
            return true;
        };
        c->OnGetURL = [this](TmGetNewVer&, const std::string& Version, const std::string& Url) {
            gotUrl_.push_back(Version + " " + Url);
        };
        c->OnNewVersion = [this](TmGetNewVer&, const std::string& Version) { newVersions_.push_back(Version); };
        return c;
    }

    // Runs one check to its end, which must come within WithinMs.
    void RunCheck(int WithinMs = 10000)
    {
        QSignalSpy done(checker_.get(), &TmGetNewVer::CheckDone);
        checker_->Check();
        ASSERT_TRUE(checker_->Running());
        ASSERT_TRUE(done.wait(WithinMs));
        EXPECT_FALSE(checker_->Running());
    }

    static std::string VersionFile(const std::string& Version)
    {
        return "[CurrentVersions]\r\nkvx=" + Version + "\r\n[DownloadURL]\r\nkvx=http://example.org/kvx.zip\r\n";
    }

    TTempDir tmpDir_;
    std::string savedTmp_;
    bool hadTmp_ = false;
    TVersionServer server_;
    std::unique_ptr<TmGetNewVer> checker_;
    std::vector<std::string> gotUrl_;
    std::vector<std::string> newVersions_;
};

TEST(NewVersionPacking, PartsAreWeightedAndSpill)
{
    struct Case { const char* name; const char* text; bool ok; uint32_t value; };
    const Case cases[] = {
        {"running build",         "4.0.0.690",   true, 4194994},
        {"next minor",            "4.1.0.0",     true, 4210688},
        {"next release",          "4.0.1.0",     true, 4194432},
        {"small build",           "4.0.0.200",   true, 4194504},
        {"fifth part ignored",    "4.0.0.690.9", true, 4194994},
        {"signed part",           "4.0.1.-1",    true, 4194431},
        {"three parts",           "4.0.0",       false, 0},
        {"empty part",            "4..0.1",      false, 0},
        {"letters",               "4.0.0.6a",    false, 0},
        {"blank inside",          "4.0. 0.1",    false, 0},
        {"too wide for 32 bits",  "4.0.0.99999999999", false, 0},
        {"empty",                 "",            false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t value = 12345;
        EXPECT_EQ(TmGetNewVer::PackVersion(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    // The comparison is of the packed values: a wide build outweighs a release.
    EXPECT_TRUE(TmGetNewVer::IsNewerVersion("4.0.0.200", "4.0.1.0"));
    EXPECT_FALSE(TmGetNewVer::IsNewerVersion("4.0.1.0", "4.0.0.690"));
    EXPECT_FALSE(TmGetNewVer::IsNewerVersion("4.1.0.0", "4.0.0"));
    // Unsigned: a part that wraps to the top bit counts as very new.
    EXPECT_TRUE(TmGetNewVer::IsNewerVersion("2048.0.0.0", "4.0.0.690"));
}

TEST_F(NewVersion, AnswersOfTheServer)
{
    struct Case {
        const char* name;
        std::string body;
        std::string status;
        bool failureDlg;
        std::vector<std::string> gotUrl;
        std::vector<std::string> newVersions;
    };
    const std::string url = " http://example.org/kvx.zip";
    const Case cases[] = {
        {"newer", VersionFile("4.1.0.0"), "200 OK", true, {"4.1.0.0" + url}, {"4.1.0.0"}},
        {"same", VersionFile("4.0.0.690"), "200 OK", true, {"4.0.0.690" + url}, {}},
        {"older", VersionFile("4.0.0.100"), "200 OK", true, {"4.0.0.100" + url}, {}},
        {"three parts", VersionFile("4.0.0"), "200 OK", true, {"4.0.0" + url}, {}},
        {"release below a wide build", VersionFile("4.0.1.0"), "200 OK", true, {"4.0.1.0" + url}, {}},
        {"not a number", VersionFile("4.x.0.0"), "200 OK", true, {"4.x.0.0" + url}, {}},
        {"other program's key", "[CurrentVersions]\r\nkvxdbwiz=9.0.0.0\r\n", "200 OK", true, {" "}, {}},
        {"not an INI file", std::string("\x89PNG\r\n\x1a\n\0\0\xff[CurrentVersions", 24), "200 OK", true, {" "}, {}},
        {"HTTP error", VersionFile("9.0.0.0"), "404 Not Found", true, {}, {}},
        {"HTTP error, file checked anyway", VersionFile("9.0.0.0"), "500 Server Error", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gotUrl_.clear();
        newVersions_.clear();
        server_.Serve(c.body, c.status);
        checker_->FailureDlg = c.failureDlg;
        RunCheck();
        EXPECT_EQ(gotUrl_, c.gotUrl);
        EXPECT_EQ(newVersions_, c.newVersions);
        EXPECT_TRUE(ListFolder(tmpDir_.Path()).empty());
    }
    EXPECT_EQ(server_.Requests, 10);
}

TEST_F(NewVersion, AnswersInOtherShapes)
{
    const std::string file = VersionFile("4.1.0.0");
    const std::string half = file.substr(0, 20);
    const std::string rest = file.substr(20);
    const auto hex = [](size_t n) {
        char text[16];
        std::snprintf(text, sizeof text, "%zx", n);
        return std::string(text);
    };
    const std::string here = server_.Url("/vers/kvx.ini");
    // The version file padded with comment lines to Size bytes, sent as two
    // chunks: the file, then the padding.
    const auto chunkedTo = [&file, &hex](size_t Size) {
        std::string pad;
        while (file.size() + pad.size() < Size)
            pad += ";" + std::string(std::min<size_t>(62, Size - file.size() - pad.size() - 1), 'x') + "\n";
        pad.resize(Size - file.size());
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + hex(file.size()) + "\r\n" + file + "\r\n" +
               hex(pad.size()) + "\r\n" + pad + "\r\n0\r\n\r\n";
    };
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string answer;  // whole, as it goes out
        bool newer;
    };
    const Case cases[] = {
        {"length from the closing connection", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + file, true},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + hex(half.size()) + ";x=1\r\n" + half + "\r\n" +
             hex(rest.size()) + "\r\n" + rest + "\r\n0\r\nX-Sum: 1\r\n\r\n",
         true},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcdXY0\r\n\r\n", false},
        // The body is capped at 64 KiB whatever sizes the server announces:
        // the sizes are compared with the room left, never added up.
        {"chunks filling the cap", chunkedTo(64 * 1024), true},
        {"chunks one byte past the cap", chunkedTo(64 * 1024 + 1), false},
        {"largest chunk size after a chunk", chunked + "4\r\nabcd\r\n7fffffffffffffff\r\n" + file + "\r\n0\r\n\r\n",
         false},
        {"largest chunk size first", chunked + "7fffffffffffffff\r\n" + file + "\r\n0\r\n\r\n", false},
        {"chunk size past 64 bits", chunked + "4\r\nabcd\r\n10000000000000000\r\n" + file + "\r\n0\r\n\r\n",
         false},
        {"negative chunk size", chunked + "4\r\nabcd\r\n-1\r\n" + file + "\r\n0\r\n\r\n", false},
        {"largest length", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n" + file, false},
        {"interim answers first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: " +
             std::to_string(file.size()) + "\r\n\r\n" + file,
         true},
        {"moved, relative location", "HTTP/1.1 302 Found\r\nLocation: /vers/moved.ini\r\nContent-Length: 0\r\n\r\n",
         true},
        {"moved without a location", "HTTP/1.1 301 Moved\r\nContent-Length: 0\r\n\r\n", false},
        {"moved in a circle", "HTTP/1.1 307 Again\r\nLocation: " + here + "\r\nContent-Length: 0\r\n\r\n", false},
        {"moved to a file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n",
         false},
        {"length past the cap", "HTTP/1.1 200 OK\r\nContent-Length: 9999999\r\n\r\n" + file, false},
        {"body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + file, false},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false},
        {"header line without a name", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n" + file, false},
    };
    server_.ByPath["/vers/moved.ini"] = QByteArray::fromStdString(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) + "\r\n\r\n" + file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newVersions_.clear();
        server_.Response = QByteArray::fromStdString(c.answer);
        RunCheck();
        EXPECT_EQ(newVersions_, c.newer ? std::vector<std::string>{"4.1.0.0"} : std::vector<std::string>{});
        EXPECT_TRUE(ListFolder(tmpDir_.Path()).empty());
    }
}

TEST_F(NewVersion, AnswerWithoutEndIsCutOff)
{
    // Waiting for the next bytes never runs out here: the server always
    // sends some. The caps on the headers and on the whole exchange end it.
    checker_->TimeoutMs = 60000;
    checker_->ExchangeTimeoutMs = 1000;
    struct Case { const char* name; TEndlessServer::TMode mode; };
    const Case cases[] = {
        {"header fields without end",      TEndlessServer::Headers},
        {"interim answers without end",    TEndlessServer::Continues},
        {"a header field a byte at a time", TEndlessServer::Trickle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEndlessServer server(c.mode);
        checker_->URLCurrVerFile = server.Url();
        RunCheck(5000);
        EXPECT_EQ(server.Requests.load(), 1);
        EXPECT_TRUE(gotUrl_.empty());
        EXPECT_TRUE(ListFolder(tmpDir_.Path()).empty());
    }
}

TEST_F(NewVersion, StopEndsADownloadAtOnceWhateverTheServerSends)
{
    checker_->TimeoutMs = 60000;
    checker_->ExchangeTimeoutMs = 60000;
    for (const auto mode : {TEndlessServer::Headers, TEndlessServer::Continues, TEndlessServer::Trickle}) {
        SCOPED_TRACE(mode);
        TEndlessServer server(mode);
        checker_->URLCurrVerFile = server.Url();
        checker_->Check();
        ASSERT_TRUE(QTest::qWaitFor([&server] { return server.Requests.load() == 1; }, 10000));
        // A window that closes now waits for this: well under a second,
        // however busy the server keeps the connection.
        QElapsedTimer clock;
        clock.start();
        checker_->Stop();
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_FALSE(checker_->Running());
        EXPECT_TRUE(ListFolder(tmpDir_.Path()).empty());
    }
}

TEST_F(NewVersion, NoServerOrNoAnswerIsSilent)
{
    // A server that was there and is gone: the connection is refused.
    std::string goneUrl;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        goneUrl = "http://127.0.0.1:" + std::to_string(gone.serverPort()) + "/vers/kvx.ini";
    }
    for (bool failureDlg : {true, false}) {
        SCOPED_TRACE(failureDlg ? "failure ends the check" : "file checked anyway");
        checker_->FailureDlg = failureDlg;
        checker_->URLCurrVerFile = goneUrl;
        RunCheck();
        checker_->URLCurrVerFile = server_.Url();
        server_.Mode = TVersionServer::CloseAtOnce;
        RunCheck();
    }
    // A server that never finishes its answer: the transfer times out.
    server_.Mode = TVersionServer::Hold;
    checker_->TimeoutMs = 300;
    RunCheck();
    EXPECT_TRUE(gotUrl_.empty());
    EXPECT_TRUE(newVersions_.empty());
    EXPECT_TRUE(ListFolder(tmpDir_.Path()).empty());

    // No address, or one that is not a web address: nothing starts.
    for (const char* address : {"", "file:///etc/hostname", "ftp://127.0.0.1/kvx.ini", "http://"}) {
        SCOPED_TRACE(address);
        checker_->URLCurrVerFile = address;
        checker_->Check();
        EXPECT_FALSE(checker_->Running());
    }
}

TEST_F(NewVersion, CheckReturnsAtOnceAndOneRunsAtATime)
{
    server_.Mode = TVersionServer::Hold;
    server_.Serve(VersionFile("4.1.0.0"));
    QSignalSpy done(checker_.get(), &TmGetNewVer::CheckDone);
    checker_->Check();
    checker_->Check();  // ignored while the first runs
    ASSERT_TRUE(QTest::qWaitFor([this] { return server_.Requests == 1; }, 10000));
    EXPECT_TRUE(checker_->Running());
    EXPECT_TRUE(newVersions_.empty());
    server_.Release();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(newVersions_, std::vector<std::string>{"4.1.0.0"});
    EXPECT_EQ(server_.Requests, 1);
}

TEST_F(NewVersion, OwnerGoingStopsAndJoinsASlowDownload)
{
    server_.Mode = TVersionServer::Hold;
    server_.Serve(VersionFile("4.1.0.0"));
    checker_->TimeoutMs = 60000;
    checker_->Check();
    ASSERT_TRUE(QTest::qWaitFor([this] { return server_.Requests == 1; }, 10000));

    // Far below the transfer timeout: the thread was told to stop, not waited out.
    QElapsedTimer clock;
    clock.start();
    checker_.reset();
    EXPECT_LT(clock.elapsed(), 10000);

    EXPECT_TRUE(newVersions_.empty());
    EXPECT_TRUE(ListFolder(tmpDir_.Path()).empty());

    // Stopped before the thread got going: it joins just the same.
    checker_ = MakeChecker();
    checker_->Check();
    checker_->Stop();
    EXPECT_FALSE(checker_->Running());
}

}  // namespace
