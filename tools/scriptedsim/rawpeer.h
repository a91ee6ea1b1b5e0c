// A raw TCP peer on 127.0.0.1 for byte-level and hostile-server tests of
// the link: it takes one client at a time and runs a script with it on a
// thread of its own, over plain sockets, so what the client sends and what
// it is sent are bytes written out by hand, not frames of the link's own
// code. Every wait of a script is cut into short slices and ends when the
// peer stops, so a script that floods or trickles never outlives its test.
//
// The WebSocket helpers speak just enough of the protocol (RFC 6455) for a
// server: the opening handshake, the client's masked frames, and unmasked
// frames of its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TRawPeer {
public:
    class TConn {
    public:
        // Sends every byte; false once the peer stops or the client has gone.
        bool Send(const void* Data, size_t Size);
        bool Send(const std::vector<uint8_t>& Bytes) { return Send(Bytes.data(), Bytes.size()); }
        bool Send(const std::string& Text) { return Send(Text.data(), Text.size()); }
        // What arrives within Ms, at most Max bytes (none when the client
        // has gone or the peer stops). Every byte read is kept by the peer.
        std::vector<uint8_t> Read(size_t Max, int Ms);
        // Exactly Size bytes within Ms in all.
        bool ReadExactly(void* Out, size_t Size, int Ms);
        // Reads and drops what has arrived, at most Max bytes; how many.
        size_t Drain(size_t Max);
        // True once the peer stops or the client has closed its side.
        bool Done();
        // Sleeps up to Ms, less when the peer stops.
        void Pause(int Ms);
        // The pieces pushed since the last call, in order.
        std::vector<std::vector<uint8_t>> TakePushed();

    private:
        friend class TRawPeer;
        TConn(TRawPeer& Peer, int Fd) : peer_(Peer), fd_(Fd) {}
        TRawPeer& peer_;
        int fd_;
        bool closed_ = false;
    };
    using TScript = std::function<void(TConn&)>;

    TRawPeer() = default;
    ~TRawPeer() { Stop(); }
    TRawPeer(const TRawPeer&) = delete;
    TRawPeer& operator=(const TRawPeer&) = delete;

    // Listens on a free port of 127.0.0.1 and runs Script for each client.
    bool Start(TScript Script);
    uint16_t Port() const { return port_; }
    // Ends the script under way and closes the sockets; idempotent.
    void Stop();

    // Every byte the scripts read, in order.
    std::vector<uint8_t> Received();
    // Hands bytes to the script (TConn::TakePushed); any thread.
    void Push(std::vector<uint8_t> Bytes);
    int Clients() { return clients_.load(); }
    // True while a script runs with a client.
    bool Serving() { return serving_.load(); }

private:
    void Run();

    TScript script_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> clients_{0};
    std::atomic<bool> serving_{false};
    std::mutex mutex_;
    std::vector<uint8_t> received_;  // under mutex_
    std::vector<std::vector<uint8_t>> pushed_;  // under mutex_
};

// ---- WebSocket, the server's side -------------------------------------------

// Reads the client's opening handshake and accepts it with Subprotocol
// (none when empty); the request's text goes to Request. False when no
// handshake came within Ms.
bool WsAccept(TRawPeer::TConn& Conn, const std::string& Subprotocol, int Ms, std::string* Request = nullptr);
// One frame of the client, unmasked: its first byte (FIN and opcode) and
// payload; false when none began within Ms.
bool WsReadFrame(TRawPeer::TConn& Conn, uint8_t& Head, std::vector<uint8_t>& Payload, int Ms);
// Reads the client's frames until one holds Part (true) or the connection
// ends (false).
bool WsReadUntil(TRawPeer::TConn& Conn, const std::string& Part);
// A whole unmasked frame of the server.
std::vector<uint8_t> WsFrame(uint8_t Opcode, const std::string& Payload, bool Fin = true);

inline constexpr uint8_t kWsText = 0x1, kWsClose = 0x8, kWsPing = 0x9, kWsPong = 0xA;
