// Window messages: synchronous send, posting from other threads, handles that are gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/winmsg.h"

namespace {

class TRecorder : public TWindowHost {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Seen.push_back({msg, wParam, lParam, std::this_thread::get_id()});
        if (msg == WM_COPYDATA) {
            // The receiver checks the size before it trusts the record.
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (cds->cbData != sizeof(int32_t))
                return 0;
            return *static_cast<const int32_t*>(cds->lpData) + 1;
        }
        return static_cast<LRESULT>(wParam) * 2;
    }
    struct Call { UINT Msg; WPARAM W; LPARAM L; std::thread::id Thread; };
    std::vector<Call> Seen;
};

void ProcessEventsUntil(const std::function<bool()>& done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(WindowMessages, SendRunsAtOnceAndReturnsTheResult)
{
    TRecorder host;
    EXPECT_EQ(SendMessage(host.Handle(), WM_USER + 4001, 21, 0), 42);
    // The plug-in side reaches the same handler through the handle alone.
    EXPECT_EQ(KvxSendMessage(host.Handle(), WM_USER + 4002, 5, 0), 10);
    ASSERT_EQ(host.Seen.size(), 2u);
    EXPECT_EQ(host.Seen[1].Msg, WM_USER + 4002u);
}

TEST(WindowMessages, CopyDataChecksTheRecordSize)
{
    TRecorder host;
    int32_t value = 41;
    COPYDATASTRUCT good{1, sizeof(value), &value};
    EXPECT_EQ(SendMessage(host.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&good)), 42);
    COPYDATASTRUCT wrong{1, 2, &value};
    EXPECT_EQ(SendMessage(host.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&wrong)), 0);
}

TEST(WindowMessages, PostFromOtherThreadsArrivesOnTheHostThreadInOrder)
{
    TRecorder host;
    const HWND wnd = host.Handle();
    constexpr int kPerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([wnd, t] {
            for (int i = 0; i < kPerThread; ++i)
                EXPECT_EQ(PostMessage(wnd, WM_USER + 10 + t, static_cast<WPARAM>(i), 0), 1);
        });
    }
    for (auto& w : workers)
        w.join();
    // Nothing runs before the event loop does.
    EXPECT_TRUE(host.Seen.empty());
    ProcessEventsUntil([&] { return host.Seen.size() == 4 * kPerThread; });
    ASSERT_EQ(host.Seen.size(), 4u * kPerThread);
    std::vector<int> next(4, 0);
    for (const auto& c : host.Seen) {
        EXPECT_EQ(c.Thread, std::this_thread::get_id());
        const int t = static_cast<int>(c.Msg - (WM_USER + 10));
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 4);
        EXPECT_EQ(c.W, static_cast<WPARAM>(next[t]++)) << "messages of one thread keep their order";
    }
}

TEST(WindowMessages, AHandleThatIsGoneAnswersNothing)
{
    HWND stale = nullptr;
    {
        TRecorder host;
        stale = host.Handle();
        EXPECT_TRUE(IsWindow(stale));
        // Queued but never delivered: the host goes first.
        EXPECT_EQ(PostMessage(stale, WM_USER + 1, 1, 0), 1);
    }
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_EQ(PostMessage(stale, WM_USER + 1, 1, 0), 0);
    EXPECT_EQ(SendMessage(stale, WM_USER + 1, 1, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
    EXPECT_EQ(KvxSendMessage(nullptr, WM_USER, 0, 0), 0);
}

TEST(WindowMessages, PostingWhileTheHostIsFreedIsSafe)
{
    // A worker keeps posting while the UI thread creates and frees hosts:
    // posts to a freed handle must fail cleanly, never touch freed memory.
    std::atomic<HWND> current{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread worker([&] {
        while (!stop) {
            if (HWND w = current.load())
                posted += PostMessage(w, WM_USER, 0, 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto host = std::make_unique<TRecorder>();
        current = host->Handle();
        QCoreApplication::processEvents();
        current = nullptr;
        host.reset();
    }
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
    SUCCEED() << posted.load() << " messages posted";
}

TEST(WindowMessages, AnOwnedPayloadIsFreedWhenItsReceiverGoesFirst)
{
    static std::vector<LPARAM> released;
    released.clear();
    auto release = [](LPARAM l) { released.push_back(l); };
    {
        TRecorder delivered;
        EXPECT_EQ(PostMessageOwned(delivered.Handle(), WM_USER + 1, 0, 11, release), 1);
        ProcessEventsUntil([&] { return delivered.Seen.size() == 1; });
        ASSERT_EQ(delivered.Seen.size(), 1u);
        TRecorder gone;
        EXPECT_EQ(PostMessageOwned(gone.Handle(), WM_USER + 1, 0, 22, release), 1);
    }
    // The delivered payload belongs to its receiver; the undelivered one was freed.
    EXPECT_EQ(released, std::vector<LPARAM>{22});
    EXPECT_EQ(PostMessageOwned(nullptr, WM_USER + 1, 0, 33, release), 0);
    EXPECT_EQ(released, std::vector<LPARAM>{22}) << "on failure the caller keeps the payload";
}
