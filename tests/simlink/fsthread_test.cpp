// The polling thread base: hooks, the message pump, WM_QUIT, exceptions of
// the work callback, waking and freeing.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/msgbox.h"
#include "simlinktest.h"
#include "simlink/fsthread.h"

namespace {

// What a probe thread did; may outlive the thread.
struct TCounts {
    std::atomic<int> Starts{0}, Stops{0};
};

// A thread that counts its hooks and keeps the messages it handled.
class TProbeThread : public TFsThread {
public:
    explicit TProbeThread(TCounts* Counts = nullptr) : TFsThread(true), counts_(Counts ? Counts : &own_) {}
    ~TProbeThread() override { StopWorker(); }

    int Starts() const { return counts_->Starts.load(); }
    int Stops() const { return counts_->Stops.load(); }
    std::atomic<int> Turns{0};
    std::mutex M;
    std::vector<UINT> Handled;

    std::vector<UINT> HandledCopy()
    {
        std::lock_guard l(M);
        return Handled;
    }

protected:
    void DoStart() override { ++counts_->Starts; }
    void DoStop() override { ++counts_->Stops; }
    void HandleMessage(const TThreadMsg& Msg) override
    {
        std::lock_guard l(M);
        Handled.push_back(Msg.Msg);
    }

private:
    TCounts own_;
    TCounts* counts_;
};

struct TReports {
    std::mutex M;
    std::vector<std::string> Texts;
    std::vector<std::thread::id> Threads;
    size_t Size()
    {
        std::lock_guard l(M);
        return Texts.size();
    }
};

} // namespace

TEST(FsThread, ASuspendedThreadThatNeverRanIsFreedWithoutItsHooks)
{
    TCounts counts;
    std::atomic<int> turns{0};
    {
        TProbeThread t(&counts);
        t.SetWork([&](TFsThread*) { ++turns; });
        t.PostMessage(WM_USER + 1);
    }
    EXPECT_EQ(counts.Starts.load(), 0);
    EXPECT_EQ(counts.Stops.load(), 0);
    EXPECT_EQ(turns.load(), 0);
}

TEST(FsThread, QuitEndsTheLoopAfterTheTurnAndTheMessagesBehindItAreStillHandled)
{
    TProbeThread t;
    t.SetInterval(1);
    t.SetWork([&](TFsThread*) { ++t.Turns; });
    // Queued before the worker runs: the first turn's pump takes all three.
    ASSERT_TRUE(t.PostMessage(WM_USER + 1));
    ASSERT_TRUE(t.PostMessage(WM_QUIT));
    ASSERT_TRUE(t.PostMessage(WM_USER + 2));
    t.Resume();
    t.WaitFor();  // ends on its own: nobody called Terminate
    EXPECT_EQ(t.HandledCopy(), (std::vector<UINT>{WM_USER + 1, WM_QUIT, WM_USER + 2}));
    EXPECT_EQ(t.Turns.load(), 1);
    EXPECT_EQ(t.Starts(), 1);
    EXPECT_EQ(t.Stops(), 1);
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(t.EnteredLoop());
}

TEST(FsThread, WithoutWorkTheWorkerStillSleepsAndPumps)
{
    TProbeThread t;
    t.SetInterval(2);
    t.Resume();
    ASSERT_TRUE(t.PostMessage(WM_USER + 7, 1, 2));
    ASSERT_TRUE(WaitUntil([&] { return t.HandledCopy().size() == 1; }));
    ASSERT_TRUE(PostThreadMessage(t.ThreadID(), WM_USER + 8, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return t.HandledCopy().size() >= 2; }));
    EXPECT_EQ(t.HandledCopy()[0], WM_USER + 7u);
    t.Terminate();
    t.WaitFor();
    EXPECT_EQ(t.Stops(), 1);
}

TEST(FsThread, ExceptionsOfTheWorkAreReportedOnTheUserThreadOncePerFailingTurn)
{
    TReports reports;
    const auto previous = SetFsThreadExceptionHandler([&](uint32_t, const std::string& Text) {
        std::lock_guard l(reports.M);
        reports.Texts.push_back(Text);
        reports.Threads.push_back(std::this_thread::get_id());
    });
    {
        TProbeThread t;
        t.SetInterval(1);
        // Turn 1 fails, turn 2 aborts silently, turn 3 fails, later turns work.
        t.SetWork([&](TFsThread*) {
            const int turn = ++t.Turns;
            if (turn == 1)
                throw std::runtime_error("first failure");
            if (turn == 2)
                throw EAbort();
            if (turn == 3)
                throw std::runtime_error("second failure");
        });
        t.Resume();
        ASSERT_TRUE(WaitUntil([&] { return t.Turns.load() >= 6 && reports.Size() >= 2; }));
        EXPECT_TRUE(t.Running());  // the failures did not end the worker
        EXPECT_EQ(t.LastException(), "second failure");
    }
    SetFsThreadExceptionHandler(previous);
    std::lock_guard l(reports.M);
    EXPECT_EQ(reports.Texts, (std::vector<std::string>{"first failure", "second failure"}));
    for (const auto& id : reports.Threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(FsThread, WithoutAHandlerTheReportIsAnErrorBox)
{
    TScriptedMessageBoxes boxes;
    TProbeThread t;
    t.SetInterval(1);
    t.SetWork([&](TFsThread*) {
        if (++t.Turns == 1)
            throw std::runtime_error("No answer from the simulator");
    });
    t.Resume();
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Text, "No answer from the simulator");
    EXPECT_EQ(boxes.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
}

TEST(FsThread, AFailureThatIsNoOrdinaryExceptionEndsOnlyTheWorker)
{
    TProbeThread t;
    t.SetInterval(1);
    t.SetWork([&](TFsThread*) {
        ++t.Turns;
        throw 42;
    });
    t.Resume();
    t.WaitFor();  // ends without Terminate
    EXPECT_EQ(t.Turns.load(), 1);
    EXPECT_EQ(t.Stops(), 0);
    EXPECT_FALSE(t.Running());
}

TEST(FsThread, FreeingWakesAWorkerInTheMiddleOfALongSleep)
{
    auto t = std::make_unique<TProbeThread>();
    t->SetInterval(10 * 60 * 1000);
    t->SetWork([&](TFsThread* Sender) { ++static_cast<TProbeThread*>(Sender)->Turns; });
    t->Resume();
    ASSERT_TRUE(WaitUntil([&] { return t->Turns.load() == 1; }));
    // Without the wake in the destructor this would wait out the ten minutes.
    t.reset();
}

TEST(ThreadMessages, ReachOnlyThreadsThatExist)
{
    uint32_t id;
    {
        TProbeThread t;
        id = t.ThreadID();
        EXPECT_TRUE(PostThreadMessage(id, WM_USER, 0, 0));  // queued for when it runs
        TProbeThread other;
        EXPECT_NE(other.ThreadID(), id);
    }
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));
}
