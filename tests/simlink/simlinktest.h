// Helpers of the link tests: waiting on a condition while the test thread
// delivers posted window messages, and windows that keep what they receive.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/winmsg.h"
#include "simlink/hostlookup.h"
#include "simlink/simconnect.h"
#include "simlink/simrecords.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVX_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVX_SANITIZER_HEAP 1
#endif
#endif
#ifdef KVX_SANITIZER_HEAP
// The sanitizers' runtimes count what their allocator holds for the program.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

// The bytes the process holds on its heap now: blocks freed and kept back
// by a sanitizer's quarantine do not count.
inline size_t LiveHeapBytes()
{
#ifdef KVX_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// Samples the live heap while Running holds (at most Ms) and returns the
// largest growth over the heap at the start, in bytes.
inline size_t PeakHeapGrowth(const std::function<bool()>& Running, int Ms)
{
    const size_t start = LiveHeapBytes();
    size_t peak = start;
    QElapsedTimer t;
    t.start();
    while (Running() && t.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        peak = std::max(peak, LiveHeapBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    peak = std::max(peak, LiveHeapBytes());
    return peak - start;
}

// Runs the test thread's events until Done holds or Ms pass; the result of Done.
inline bool WaitUntil(const std::function<bool()>& Done, int Ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

// A window that keeps every message posted to it, and the records that came
// with WM_KVX_SIM_DATA (samples for the panel, positions for the main window).
class TRecordingWindow : public TWindowHost {
public:
    enum class TRole { Panel, Main };
    explicit TRecordingWindow(TRole Role) : role_(Role) {}

    LRESULT WindowProc(UINT Msg, WPARAM wParam, LPARAM lParam) override
    {
        Messages.push_back({Msg, wParam, lParam});
        if (Msg == WM_USER + 4030) {  // WM_KVX_SIM_DATA
            if (role_ == TRole::Panel)
                Samples.push_back(*TakeSimSample(lParam));
            else
                Positions.push_back(*TakeSimPosition(lParam));
        }
        return 0;
    }
    int Count(UINT Msg) const
    {
        int n = 0;
        for (const auto& m : Messages)
            n += m.Msg == Msg;
        return n;
    }

    struct TMsg {
        UINT Msg;
        WPARAM W;
        LPARAM L;
    };
    std::vector<TMsg> Messages;
    std::vector<TSimSampleRecord> Samples;
    std::vector<TSimPositionRecord> Positions;

private:
    TRole role_;
};

// A port of 127.0.0.1 that nothing listens on: taken from the system and
// given back at once.
inline uint16_t ClosedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = s.serverPort();
    s.close();
    return port;
}

// Both links' name lookup replaced, while this lives, by one that never
// answers until this goes (then: no such name), as a resolver whose server
// is silent behaves.
class THangingLookup {
public:
    THangingLookup() : gate_(std::make_shared<TGate>())
    {
        SetSimLinkLookup([gate = gate_](const char* Host, const char*, const addrinfo*, addrinfo**) {
            std::unique_lock l(gate->Mutex);
            gate->Hosts.emplace_back(Host);
            gate->Released.wait(l, [&] { return gate->Open; });
            return EAI_NONAME;
        });
    }
    ~THangingLookup()
    {
        SetSimLinkLookup(nullptr);
        std::lock_guard l(gate_->Mutex);
        gate_->Open = true;
        gate_->Released.notify_all();
    }
    THangingLookup(const THangingLookup&) = delete;
    THangingLookup& operator=(const THangingLookup&) = delete;

    // How many lookups have started (of Host only, when given).
    int Calls(const char* Host = nullptr) const
    {
        std::lock_guard l(gate_->Mutex);
        return static_cast<int>(std::count_if(gate_->Hosts.begin(), gate_->Hosts.end(),
                                              [&](const std::string& h) { return !Host || h == Host; }));
    }

private:
    // Shared with the lookups, which may outlive this.
    struct TGate {
        std::mutex Mutex;
        std::condition_variable Released;
        bool Open = false;
        std::vector<std::string> Hosts;
    };
    std::shared_ptr<TGate> gate_;
};

// Runs Open on a thread of its own while Lookup hangs, calls Stop (when
// given) once the lookup has begun, and joins the thread. True when the open
// ended in the time a stop (2 s) or its own limit (5 s) allows; when it did
// not, Lookup is let go first so that the thread can be joined, and is empty
// afterwards.
inline bool OpenPastHangingLookup(std::optional<THangingLookup>& Lookup, const std::function<void()>& Open,
                                  const std::function<void()>& Stop)
{
    std::atomic<bool> done{false};
    std::thread opener([&] {
        Open();
        done = true;
    });
    bool ended = false;
    if (WaitUntil([&] { return Lookup->Calls() > 0; })) {
        if (Stop)
            Stop();
        ended = WaitUntil([&] { return done.load(); }, Stop ? 2000 : 5000);
    }
    if (!ended)
        Lookup.reset();
    opener.join();
    return ended;
}

// Both links' name lookup replaced, while this lives, by one that finds
// each name of Names at its numeric addresses, in the order given, and no
// other name.
class TMappedLookup {
public:
    using TNames = std::vector<std::pair<std::string, std::vector<std::string>>>;
    explicit TMappedLookup(TNames Names)
    {
        SetSimLinkLookup([Names = std::move(Names)](const char* Host, const char* Port, const addrinfo* Hints,
                                                    addrinfo** Result) {
            for (const auto& [name, addresses] : Names) {
                if (name != Host)
                    continue;
                // One list out of each address's own: freeaddrinfo frees a
                // list node by node.
                addrinfo numeric = *Hints;
                numeric.ai_flags |= AI_NUMERICHOST;
                addrinfo** tail = Result;
                *Result = nullptr;
                for (const std::string& a : addresses) {
                    if (const int rc = ::getaddrinfo(a.c_str(), Port, &numeric, tail); rc != 0) {
                        ::freeaddrinfo(*Result);
                        *Result = nullptr;
                        return rc;
                    }
                    while (*tail)
                        tail = &(*tail)->ai_next;
                }
                return 0;
            }
            return EAI_NONAME;
        });
    }
    ~TMappedLookup() { SetSimLinkLookup(nullptr); }
    TMappedLookup(const TMappedLookup&) = delete;
    TMappedLookup& operator=(const TMappedLookup&) = delete;
};
