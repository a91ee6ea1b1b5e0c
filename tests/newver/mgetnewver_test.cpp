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

#include <cstdlib>
#include <map>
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

    void Release()
    {
        for (QTcpSocket* socket : held_)
            Send(socket);
        held_.clear();
    }

    TMode Mode = Answer;
    QByteArray Response;
    int Requests = 0;

private:
    void Read(QTcpSocket* Socket)
    {
        QByteArray& request = requests_[Socket];
        request += Socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++Requests;
        if (Mode == CloseAtOnce)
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

    // Runs one check to its end.
    void RunCheck()
    {
        QSignalSpy done(checker_.get(), &TmGetNewVer::CheckDone);
        checker_->Check();
        ASSERT_TRUE(checker_->Running());
        ASSERT_TRUE(done.wait(10000));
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
