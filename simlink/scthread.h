// TSimConnectThread: the simulator link over SimConnect. It opens a
// connection, defines its data, subscribes to the "1sec" and "4sec" system
// events and handles what arrived each 50 ms turn: the events ask
// for data, the data asks for the weather at the nearest station. It posts
// nothing to the windows, and the definitions it never requests stay
// unrequested, as the link has always behaved.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "simlink/fsthread.h"
#include "simlink/simconnect.h"
#include "simlink/simrecords.h"

class TSimConnectThread : public TFsThread {
public:
    // Binds SimConnect from the link settings (complete when a host is named).
    explicit TSimConnectThread(bool CreateSuspended);
    // Ends the worker, closes an open connection and unbinds.
    ~TSimConnectThread() override;

    bool IsLoaded() const { return binding_.Module != nullptr; }
    void SetWindows(HWND MainWindow, HWND Panel);

    // On the user-interface thread, before Resume: up to five tries 25 ms
    // apart, then the data definitions and the subscriptions. True when a
    // connection is open.
    bool Open();
    // Closes an open connection and unbinds.
    void Close();

    // What the messages filled in, read under the lock.
    int32_t LastWeatherValue();
    std::string NextWaypointIdent();
    std::string DestinationIdent();
    // The client name the open call used ("KvxIpc_" and the process id in hex).
    static std::string ClientName();

    // Why the connection ended ("" while it is up or was never opened).
    std::string LinkError();

protected:
    void DoStart() override;
    // Ends the connection's waits, and an open under way, at once.
    void Interrupt() override;

private:
    // The work callback: every message that arrived since the last turn.
    void DispatchWaiting();
    void Dispatch();
    void HandleObjectData(const uint8_t* Data, DWORD Size);

    TSimConnectBinding binding_;
    // Read by Interrupt on the terminating thread.
    std::atomic<SC_HANDLE> handle_{nullptr};

    // Guarded by Lock.
    TSimSampleRecord sample_{};  // filled by request 8, which is never made
    int32_t lastWeather_ = 0;
    HWND main_ = nullptr;
    HWND panel_ = nullptr;
    char nextWaypoint_[8] = {};
    char destination_[8] = {};
};
