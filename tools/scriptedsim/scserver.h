// A scripted SimConnect server speaking the network protocol: it answers
// the open call, records the data definitions, subscriptions and requests a
// client makes, and sends what the script says: system events, object data,
// weather observations, exceptions, a quit, or raw bytes. Tick plays one
// simulated second with an attached aircraft: the "1sec" event (and "4sec"
// every fourth second), the data of the periodic requests (an exception for
// a definition nobody defined) and the answers to weather requests. Every
// call is safe from any thread.
#pragma once
#include <QHostAddress>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movingaircraft.h"

class TSimConnectScriptServer {
public:
    TSimConnectScriptServer();
    ~TSimConnectScriptServer();
    TSimConnectScriptServer(const TSimConnectScriptServer&) = delete;
    TSimConnectScriptServer& operator=(const TSimConnectScriptServer&) = delete;

    bool Start(uint16_t Port = 0, const QHostAddress& Address = QHostAddress::LocalHost);
    uint16_t Port() const { return port_; }

    // A client speaking another protocol version gets the version-mismatch
    // exception instead of the open answer (4 at first).
    void SetAcceptedProtocol(uint32_t Protocol);
    // The protocol version written into the answers; 0 (the start value)
    // answers in the client's own.
    void SetAnswerVersion(uint32_t Version);
    void AttachAircraft(const TMovingAircraft& Aircraft);

    struct TOpenCall {
        std::string Name;
        uint32_t Protocol, Major, Minor, BuildMajor, BuildMinor;
        std::string Alias;
    };
    struct TDatum {
        uint32_t Define;
        std::string Name, Units;
        uint32_t Type;
        float Epsilon;
        uint32_t DatumId;
    };
    struct TSubscription {
        uint32_t Event;
        std::string Name;
    };
    struct TRequest {
        uint32_t Request, Define, Object, Period, Flags, Origin, Interval, Limit;
    };
    struct TWeatherRequest {
        uint32_t Request;
        float Latitude, Longitude;
    };
    std::vector<TOpenCall> Opens();
    std::vector<TDatum> Definitions();
    std::vector<TSubscription> Subscriptions();
    std::vector<TRequest> Requests();
    std::vector<TWeatherRequest> WeatherRequests();
    // Frames of the client that were not the calls above, or broke the framing.
    int BadFrames();
    // Connections made, and those still open.
    int Connections();
    int OpenClients();

    // To every open client, in the order called.
    void SendEvent(uint32_t EventId, uint32_t Data = 0);
    void SendObjectData(uint32_t Request, uint32_t Define, const std::vector<uint8_t>& Data);
    void SendWeather(uint32_t Request, const std::string& Observation);
    void SendException(uint32_t Exception);
    void SendQuit();
    void SendRaw(const std::vector<uint8_t>& Bytes);
    // One simulated second (see above).
    void Tick();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    uint16_t port_ = 0;
};
