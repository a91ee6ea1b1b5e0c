// Window messages. A window handle (HWND) is an opaque pointer to a host
// object that answers messages in WindowProc. SendMessage calls it at once on
// the calling thread; PostMessage queues the message to the host's thread
// through the Qt event loop and may be called from any thread. A handle that
// is gone answers nothing: SendMessage returns 0 and PostMessage FALSE.
//
// Plug-ins reach the host through the handle alone, without linking the
// program: see KvxSendMessage below, which calls through the handle's own
// function pointer.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/kvxplatform_export.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT = unsigned;

enum : UINT {
    WM_NULL = 0x0000,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_COPYDATA = 0x004A,
    WM_HELP = 0x0053,
    WM_DROPFILES = 0x0233,
    WM_TIMER = 0x0113,
    WM_USER = 0x0400,
};

// The data of WM_COPYDATA (lParam points to it). Receivers check cbData
// against the size of the record they expect.
struct COPYDATASTRUCT {
    uintptr_t dwData;
    uint32_t cbData;
    void* lpData;
};

class TWindowHost;

// The handle as seen from outside: the first member is the dispatch function,
// so a plug-in can send a message with nothing but this header.
struct TWindowHandle {
    LRESULT (*Dispatch)(TWindowHandle* self, UINT msg, WPARAM wParam, LPARAM lParam);
};
using HWND = TWindowHandle*;

// A host object: whatever answers messages (main window, panels, threads'
// receivers). Register on construction, unregister before destruction
// (the destructor does it), and post only to a live handle.
class KVXPLATFORM_API TWindowHost {
public:
    TWindowHost();
    virtual ~TWindowHost();
    TWindowHost(const TWindowHost&) = delete;
    TWindowHost& operator=(const TWindowHost&) = delete;

    HWND Handle() { return &handle_.Public; }
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

    struct Impl;

private:
    struct HandleBlock {
        TWindowHandle Public;
        TWindowHost* Owner;
    } handle_;
    Impl* impl_;
    friend struct TWindowHostAccess;
};

// Runs the handler at once on the calling thread; 0 for a handle that is gone.
KVXPLATFORM_API LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message to the thread that created the host; FALSE (0) for a
// handle that is gone. Safe from any thread.
KVXPLATFORM_API int PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// As PostMessage, for a message whose lParam the receiver owns (a copy made
// for it): when the message is never delivered because its receiver goes
// first, Release(lParam) frees it instead. On FALSE nothing was queued and
// the caller still owns lParam.
KVXPLATFORM_API int PostMessageOwned(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*Release)(LPARAM));
// True while the handle belongs to a live host.
KVXPLATFORM_API bool IsWindow(HWND wnd);
// The live host behind the handle, or nullptr: for code in the host's own
// process that needs the object itself (a plug-in's dialog that belongs
// over the window the handle names).
KVXPLATFORM_API TWindowHost* WindowHost(HWND wnd);

// The plug-in side: sends through the handle with no link to the program.
inline LRESULT KvxSendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return wnd && wnd->Dispatch ? wnd->Dispatch(wnd, msg, wParam, lParam) : 0;
}
