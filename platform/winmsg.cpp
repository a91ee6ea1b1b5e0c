// Window handles over Qt's event loop.
#include "platform/winmsg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <mutex>
#include <unordered_map>

namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TPostedMessage : public QEvent {
public:
    TPostedMessage(UINT msg, WPARAM w, LPARAM l, void (*release)(LPARAM) = nullptr)
        : QEvent(kPostedMessageEvent), Msg(msg), W(w), L(l), Release(release)
    {
    }
    // Qt deletes the events still queued for a receiver that is deleted: an
    // owned payload that never reached its receiver is freed here.
    ~TPostedMessage() override
    {
        if (Release && !Delivered)
            Release(L);
    }
    UINT Msg;
    WPARAM W;
    LPARAM L;
    void (*Release)(LPARAM);
    bool Delivered = false;
};

// Live handles. PostMessage may run on any thread: it looks the handle up and
// posts under this lock, and a host leaves the table under it before it goes,
// so a message is never posted to a freed receiver.
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_map<HWND, TWindowHost*>& Registry()
{
    static std::unordered_map<HWND, TWindowHost*> r;
    return r;
}

TWindowHost* LiveHost(HWND wnd)
{
    auto& r = Registry();
    auto it = r.find(wnd);
    return it == r.end() ? nullptr : it->second;
}

LRESULT DispatchThroughHandle(TWindowHandle* self, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(self, msg, wParam, lParam);
}

} // namespace

// Receives the posted messages on the thread that created the host.
struct TWindowHost::Impl : public QObject {
    explicit Impl(TWindowHost* owner) : Owner(owner) {}
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessageEvent)
            return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        m->Delivered = true;
        Owner->WindowProc(m->Msg, m->W, m->L);
        return true;
    }
    TWindowHost* Owner;
};

TWindowHost::TWindowHost() : handle_{{&DispatchThroughHandle}, this}, impl_(new Impl(this))
{
    std::lock_guard lock(RegistryMutex());
    Registry()[Handle()] = this;
}

TWindowHost::~TWindowHost()
{
    {
        std::lock_guard lock(RegistryMutex());
        Registry().erase(Handle());
    }
    // Deleting the receiver drops any message still queued for it.
    delete impl_;
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWindowHost* host = nullptr;
    {
        std::lock_guard lock(RegistryMutex());
        host = LiveHost(wnd);
    }
    return host ? host->WindowProc(msg, wParam, lParam) : 0;
}

struct TWindowHostAccess {
    static QObject* Receiver(TWindowHost* host) { return host->impl_; }
};

int PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessageOwned(wnd, msg, wParam, lParam, nullptr);
}

int PostMessageOwned(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*Release)(LPARAM))
{
    std::lock_guard lock(RegistryMutex());
    TWindowHost* host = LiveHost(wnd);
    if (!host)
        return 0;
    QCoreApplication::postEvent(TWindowHostAccess::Receiver(host), new TPostedMessage(msg, wParam, lParam, Release));
    return 1;
}

bool IsWindow(HWND wnd)
{
    std::lock_guard lock(RegistryMutex());
    return LiveHost(wnd) != nullptr;
}

TWindowHost* WindowHost(HWND wnd)
{
    std::lock_guard lock(RegistryMutex());
    return LiveHost(wnd);
}
