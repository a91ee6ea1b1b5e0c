// TSimConnectThread: the simulator link over SimConnect. It opens a
// connection, defines its data, subscribes to the "1sec" and "4sec" system
// events, asks for the in-flight data every second and handles every
// SimConnect message that arrived since its last 50 ms turn: the events ask
// for data, the position asks for the weather at the nearest station, and the
// in-flight data becomes the same sample and position the FSUIPC link posts,
// posted to the panel and the main window the same way (with the 10-second
// tick and, while keep-centred is on, the 5-second centring). It writes
// nothing back to the simulator: the switches that write (auto-fly,
// altimeter, flight path, radios) have no effect over this link.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "simlink/fsthread.h"
#include "simlink/simconnect.h"
#include "simlink/simrecords.h"

// The 64 values of the in-flight data definition in its order, the 32-bit
// integers among them as doubles (exactly).
using TScSampleValues = std::array<double, 64>;
// The definition's bytes as the simulator sends them (float64 and int32,
// little-endian, packed in the definition's order); false when Size is short.
bool ReadScSampleValues(const uint8_t* Data, size_t Size, TScSampleValues& Values);
// The values as the sample and the position record the windows take, with
// the accumulated distance in metres. The magnetic variation and the time-zone
// offset follow from the simulator's two headings and its two clocks, so
// their signs are those the records define whatever the simulator's own are.
void ConvertScSample(const TScSampleValues& Values, double AccumulatedDistance, TSimSampleRecord& Sample,
                     TSimPositionRecord& Position);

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
    // The keep-centred switch (WM_KVX_SET_CENTER_ON_MAP), read under the lock.
    bool CenterOnMap();

    // Why the connection ended ("" while it is up or was never opened).
    std::string LinkError();

protected:
    void DoStart() override;
    // Ends the connection's waits, an open under way and the turn's sleep at once.
    void Interrupt() override;
    void HandleMessage(const TThreadMsg& Msg) override;

private:
    // The work callback: every message that arrived since the last turn.
    void DispatchWaiting();
    void Dispatch();
    // True when the data was a new in-flight sample (then in sample_ and position_).
    bool HandleObjectData(const uint8_t* Data, DWORD Size);
    // Posts the new sample and runs the timed steps (worker, outside the lock).
    void PostSample();

    TSimConnectBinding binding_;
    // Read by Interrupt on the terminating thread.
    std::atomic<SC_HANDLE> handle_{nullptr};

    // Worker only (the posts carry copies).
    TSimPositionRecord position_{};
    double lastTick_ = 0, last5_ = 0, last2_ = 0;
    long double accumulated_ = 0, prevLat_ = 0, prevLon_ = 0;

    // The main window, read under the lock.
    HWND MainWindow()
    {
        std::lock_guard l(Lock);
        return main_;
    }
    bool lostReported_ = false;  // worker only

    // Guarded by Lock.
    TSimSampleRecord sample_{};  // the last in-flight data (request 8)
    int32_t lastWeather_ = 0;
    HWND main_ = nullptr;
    HWND panel_ = nullptr;
    bool centerOnMap_ = false;
    char nextWaypoint_[8] = {};
    char destination_[8] = {};
};
