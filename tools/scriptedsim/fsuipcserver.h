// A scripted FSUIPC WebSocket server: it serves a 64 KiB offset image to
// clients over the interface's JSON commands (declare a group, read it,
// write to it), logs every write, and can move an aircraft through the
// image. Tests start it on a free port of 127.0.0.1; tools/scriptedsim runs it
// by hand. Every call is safe from any thread: the sockets live on the
// server's own thread.
#pragma once
#include <QHostAddress>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "movingaircraft.h"

class TFsuipcScriptServer {
public:
    enum class TMode {
        Normal,
        Silent,     // takes commands, answers none
        Malformed,  // answers reads with text that is not JSON
        WrongData,  // answers reads with a text where a number belongs
        Oversized,  // answers reads with a 2 MiB message
        Hold,       // keeps the answers to reads until ReleaseHeld
    };

    TFsuipcScriptServer();
    ~TFsuipcScriptServer();
    TFsuipcScriptServer(const TFsuipcScriptServer&) = delete;
    TFsuipcScriptServer& operator=(const TFsuipcScriptServer&) = delete;

    // Listens (Port 0: a free port) and accepts handshakes that ask for one
    // of Subprotocols (none: it answers without one). False when the port is taken.
    bool Start(uint16_t Port = 0, const QStringList& Subprotocols = {QStringLiteral("fsuipc")},
               const QHostAddress& Address = QHostAddress::LocalHost);
    uint16_t Port() const { return port_; }
    void SetMode(TMode Mode);
    // Sends the answers kept in Hold mode, late.
    void ReleaseHeld();

    // The offset image.
    void Poke(uint32_t Offset, const void* Data, size_t Size);
    std::vector<uint8_t> Peek(uint32_t Offset, size_t Size);
    template <class T>
    void Set(uint32_t Offset, T Value)
    {
        Poke(Offset, &Value, sizeof Value);
    }
    template <class T>
    T Get(uint32_t Offset)
    {
        T v;
        const auto bytes = Peek(Offset, sizeof v);
        std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }

    // Puts the aircraft into the image; with StepPerRead above 0 it moves
    // that many simulator seconds before every read a client makes.
    void AttachAircraft(const TMovingAircraft& Aircraft, double StepPerRead);
    // Moves an attached aircraft on (a tool's timer).
    void AdvanceAircraft(double Seconds);
    std::optional<TMovingAircraft> Aircraft();

    // Every value a client wrote, in order.
    struct TWrite {
        uint32_t Address;
        std::vector<uint8_t> Bytes;
    };
    std::vector<TWrite> Writes();
    void ClearWrites();
    int Reads();
    int Connections();
    // Every command text received, in order.
    std::vector<QByteArray> Commands();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    uint16_t port_ = 0;
};
