// The links' host name lookup on detached threads of its own.
#include "simlink/hostlookup.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

#include "simlink/deadline.h"

namespace {

using TClock = std::chrono::steady_clock;

// The longest the open sleeps before it asks whether it was abandoned.
constexpr int kAbandonSliceMs = 20;

// One lookup. The thread shares this record (with the lookup function it
// calls) and touches nothing else; whoever lets go of it last frees it with
// its addresses.
struct TPendingLookup {
    std::string Host, Port;
    TSimLinkLookup Lookup;
    std::mutex Mutex;
    std::condition_variable Done;
    // Set under Mutex with Rc and List, which never change afterwards: an
    // open that saw it set reads them without the lock.
    bool Finished = false;
    int Rc = 0;
    addrinfo* List = nullptr;

    ~TPendingLookup()
    {
        if (List)
            ::freeaddrinfo(List);
    }
};

addrinfo StreamHints()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    return hints;
}

std::mutex& LookupMutex()
{
    static std::mutex m;
    return m;
}
// Under LookupMutex: the lookup function, and the lookup last started.
TSimLinkLookup& LookupFunction()
{
    static TSimLinkLookup f;
    return f;
}
std::shared_ptr<TPendingLookup>& LastLookup()
{
    static std::shared_ptr<TPendingLookup> l;
    return l;
}

// The lookup of Host and Port under way, or a new one on a thread of its
// own; throws std::system_error when no thread can be had.
std::shared_ptr<TPendingLookup> StartLookup(const std::string& Host, const std::string& Port)
{
    std::lock_guard l(LookupMutex());
    std::shared_ptr<TPendingLookup>& last = LastLookup();
    if (last && last->Host == Host && last->Port == Port) {
        std::lock_guard d(last->Mutex);
        if (!last->Finished)
            return last;
    }
    auto lookup = std::make_shared<TPendingLookup>();
    lookup->Host = Host;
    lookup->Port = Port;
    lookup->Lookup = LookupFunction();
    if (!lookup->Lookup)
        lookup->Lookup = [](const char* H, const char* P, const addrinfo* Hints, addrinfo** Out) {
            return ::getaddrinfo(H, P, Hints, Out);
        };
    std::thread([lookup] {
        const addrinfo hints = StreamHints();
        addrinfo* list = nullptr;
        const int rc = lookup->Lookup(lookup->Host.c_str(), lookup->Port.c_str(), &hints, &list);
        std::lock_guard d(lookup->Mutex);
        lookup->Rc = rc;
        lookup->List = rc == 0 ? list : nullptr;
        lookup->Finished = true;
        lookup->Done.notify_all();
    }).detach();
    last = lookup;
    return lookup;
}

} // namespace

void SetSimLinkLookup(TSimLinkLookup Lookup)
{
    std::lock_guard l(LookupMutex());
    LookupFunction() = std::move(Lookup);
}

THostLookupResult LookUpHost(const std::string& Host, uint16_t Port, TClock::time_point Deadline,
                             const std::function<bool()>& Abandoned)
{
    using TOutcome = THostLookupResult::TOutcome;
    THostLookupResult result;
    const std::string port = std::to_string(Port);
    addrinfo hints = StreamHints();
    hints.ai_flags = AI_NUMERICHOST;
    auto numeric = std::make_shared<TPendingLookup>();
    if (::getaddrinfo(Host.c_str(), port.c_str(), &hints, &numeric->List) == 0) {
        result.Outcome = TOutcome::Found;
        result.Addresses = std::shared_ptr<const addrinfo>(numeric, numeric->List);
        return result;
    }
    std::shared_ptr<TPendingLookup> lookup;
    try {
        lookup = StartLookup(Host, port);
    } catch (const std::system_error&) {
        result.Outcome = TOutcome::NoThread;
        return result;
    }
    std::unique_lock l(lookup->Mutex);
    while (!lookup->Finished) {
        if (Abandoned()) {
            result.Outcome = TOutcome::Abandoned;
            return result;
        }
        const int left = RemainingMs(Deadline);
        if (left == 0) {
            result.Outcome = TOutcome::TimedOut;
            return result;
        }
        lookup->Done.wait_for(l, std::chrono::milliseconds(std::min(left, kAbandonSliceMs)));
    }
    if (lookup->Rc != 0 || !lookup->List) {
        result.Outcome = TOutcome::Failed;
        result.Error = lookup->Rc != 0 ? lookup->Rc : EAI_NONAME;
        return result;
    }
    result.Outcome = TOutcome::Found;
    result.Addresses = std::shared_ptr<const addrinfo>(lookup, lookup->List);
    return result;
}
