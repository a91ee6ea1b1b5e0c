// The raw TCP peer and its WebSocket helpers.
#include "rawpeer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;
// Waits are cut into slices of this length so stop_ and deadlines are checked at least this often.
constexpr int kSliceMs = 20;

int LeftMs(TClock::time_point Deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    // Floored at 0 so poll is never handed a negative timeout, which would mean waiting forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

// ---- Connection -------------------------------------------------------------

bool TRawPeer::TConn::Send(const void* Data, size_t Size)
{
    const auto* p = static_cast<const uint8_t*>(Data);
    size_t sent = 0;
    while (sent < Size) {
        if (Done())
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE;
        // MSG_DONTWAIT keeps the loop able to notice stop.
        const ssize_t n = ::send(fd_, p + sent, Size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Buffer full or interrupted: wait up to one slice for room, then try again.
            pollfd w{fd_, POLLOUT, 0};
            ::poll(&w, 1, kSliceMs);
        } else {
            // Any other failure marks the connection closed, and the Done check at the top of the
            // loop then returns false.
            closed_ = true;
        }
    }
    return true;
}

// Returns the first chunk, up to Max bytes, that arrives within Ms, and adds it to the peer's
// received_ log; the result is empty on timeout, close or stop.
std::vector<uint8_t> TRawPeer::TConn::Read(size_t Max, int Ms)
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(Ms);
    std::vector<uint8_t> out;
    while (!Done()) {
        pollfd r{fd_, POLLIN, 0};
        if (::poll(&r, 1, std::min(kSliceMs, LeftMs(deadline))) > 0) {
            out.resize(Max);
            const ssize_t n = ::recv(fd_, out.data(), Max, MSG_DONTWAIT);
            if (n > 0) {
                out.resize(static_cast<size_t>(n));
                std::lock_guard l(peer_.mutex_);
                peer_.received_.insert(peer_.received_.end(), out.begin(), out.end());
                return out;
            }
            out.clear();
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                closed_ = true;
        }
        // Checked after the poll, so Ms of 0 still makes one attempt with no wait.
        if (LeftMs(deadline) == 0)
            break;
    }
    return out;
}

// False on timeout, close or stop; any bytes already read are left in Out.
bool TRawPeer::TConn::ReadExactly(void* Out, size_t Size, int Ms)
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(Ms);
    auto* p = static_cast<uint8_t*>(Out);
    size_t got = 0;
    while (got < Size) {
        const int left = LeftMs(deadline);
        if (left == 0 || Done())
            return false;
        const auto piece = Read(Size - got, left);
        std::copy(piece.begin(), piece.end(), p + got);
        got += piece.size();
    }
    return true;
}

// Discards up to Max bytes that are already buffered, without waiting, and returns the count; it
// stops at the first would-block.
size_t TRawPeer::TConn::Drain(size_t Max)
{
    uint8_t buf[65536];
    size_t total = 0;
    while (total < Max && !Done()) {
        const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, Max - total), MSG_DONTWAIT);
        if (n > 0) {
            total += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            closed_ = true;
        break;
    }
    return total;
}

bool TRawPeer::TConn::Done()
{
    return closed_ || peer_.stop_.load();
}

void TRawPeer::TConn::Pause(int Ms)
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(Ms);
    // Sleeps in slices so Stop is not held up by a long pause.
    while (!peer_.stop_.load() && LeftMs(deadline) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, LeftMs(deadline))));
}

std::vector<std::vector<uint8_t>> TRawPeer::TConn::TakePushed()
{
    std::lock_guard l(peer_.mutex_);
    // The list is swapped out under the lock, so each pushed item is handed out once.
    return std::exchange(peer_.pushed_, {});
}

// ---- Peer -------------------------------------------------------------------

bool TRawPeer::Start(TScript Script)
{
    script_ = std::move(Script);
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Loopback with port 0 lets the system pick a port, which getsockname then reports.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(a.sin_port);
    // The thread starts after port_ is set, so Port is valid as soon as Start returns.
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TRawPeer::Stop()
{
    stop_.store(true);
    // The join waits for a running script to return, so scripts should watch Done to let Stop
    // finish promptly.
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

// Serves one connection at a time on the peer's thread; others wait in the backlog of 4 until the
// script returns.
void TRawPeer::Run()
{
    while (!stop_.load()) {
        pollfd p{listenFd_, POLLIN, 0};
        // The poll times out every slice so stop_ is checked even with no client.
        if (::poll(&p, 1, kSliceMs) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++clients_;
        // serving_ is true only while a script runs.
        serving_.store(true);
        TConn conn(*this, fd);
        script_(conn);
        serving_.store(false);
        ::close(fd);
    }
}

std::vector<uint8_t> TRawPeer::Received()
{
    std::lock_guard l(mutex_);
    return received_;
}

void TRawPeer::Push(std::vector<uint8_t> Bytes)
{
    std::lock_guard l(mutex_);
    pushed_.push_back(std::move(Bytes));
}

// ---- WebSocket --------------------------------------------------------------

bool WsAccept(TRawPeer::TConn& Conn, const std::string& Subprotocol, int Ms, std::string* Request)
{
    const auto deadline = TClock::now() + std::chrono::milliseconds(Ms);
    std::string text;
    while (text.find("\r\n\r\n") == std::string::npos) {
        // The request is capped at 8192 bytes and at Ms overall.
        if (text.size() > 8192 || LeftMs(deadline) == 0 || Conn.Done())
            return false;
        const auto piece = Conn.Read(1, LeftMs(deadline));  // a byte at a time: nothing past the request is taken
        text.append(piece.begin(), piece.end());
    }
    if (Request)
        *Request = text;
    const std::string field = "Sec-WebSocket-Key:";
    // The field name is matched case-sensitively, and the key is trimmed of the surrounding
    // spaces.
    const size_t at = text.find(field);
    if (at == std::string::npos)
        return false;
    const size_t end = text.find("\r\n", at);
    QByteArray key = QByteArray::fromStdString(text.substr(at + field.size(), end - at - field.size())).trimmed();
    // The accept value is the Base64 of the SHA-1 of the key followed by the fixed WebSocket
    // handshake GUID.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: " +
                         accept.toStdString() + "\r\n";
    // The subprotocol is sent only when one is given.
    if (!Subprotocol.empty())
        answer += "Sec-WebSocket-Protocol: " + Subprotocol + "\r\n";
    answer += "\r\n";
    return Conn.Send(answer);
}

bool WsReadFrame(TRawPeer::TConn& Conn, uint8_t& Head, std::vector<uint8_t>& Payload, int Ms)
{
    // Up to Ms for the frame to begin; then the rest of it is waited for,
    // so a frame is never cut in two.
    uint8_t h[2];
    if (!Conn.ReadExactly(h, 1, Ms))
        return false;
    // After the first byte, the rest of the frame shares one 5 s deadline.
    const auto deadline = TClock::now() + std::chrono::milliseconds(5000);
    if (!Conn.ReadExactly(h + 1, 1, LeftMs(deadline)))
        return false;
    Head = h[0];
    // Lengths 126 and 127 announce a 2- or 8-byte big-endian length: second byte 0xFE is masked
    // with 126, and ext bytes 0x01 0x00 give 256.
    uint64_t size = h[1] & 0x7F;
    if (size >= 126) {
        uint8_t ext[8];
        const size_t n = size == 126 ? 2 : 8;
        if (!Conn.ReadExactly(ext, n, LeftMs(deadline)))
            return false;
        size = 0;
        for (size_t i = 0; i < n; ++i)
            size = size << 8 | ext[i];
    }
    // Frames over 1 MiB are refused before any payload is read.
    if (size > (1u << 20))
        return false;
    uint8_t mask[4] = {0, 0, 0, 0};
    if ((h[1] & 0x80) && !Conn.ReadExactly(mask, 4, LeftMs(deadline)))
        return false;
    Payload.resize(static_cast<size_t>(size));
    if (size > 0 && !Conn.ReadExactly(Payload.data(), Payload.size(), LeftMs(deadline)))
        return false;
    // Unmasked frames XOR with zeros and stay unchanged.
    for (size_t i = 0; i < Payload.size(); ++i)
        Payload[i] ^= mask[i % 4];
    return true;
}

// Reads frames 50 ms at a time, discarding each one whose payload lacks Part; it has no timeout
// beyond close or stop.
bool WsReadUntil(TRawPeer::TConn& Conn, const std::string& Part)
{
    uint8_t head = 0;
    std::vector<uint8_t> payload;
    while (!Conn.Done())
        if (WsReadFrame(Conn, head, payload, 50) &&
            std::string(payload.begin(), payload.end()).find(Part) != std::string::npos)
            return true;
    return false;
}

std::vector<uint8_t> WsFrame(uint8_t Opcode, const std::string& Payload, bool Fin)
{
    std::vector<uint8_t> f;
    // Frames are built unmasked, as a server sends them.
    f.push_back(static_cast<uint8_t>((Fin ? 0x80 : 0) | Opcode));
    const uint64_t n = Payload.size();
    // 300 bytes encodes as 126 then 0x01 0x2C; 70000 takes the 8-byte form.
    if (n < 126) {
        f.push_back(static_cast<uint8_t>(n));
    } else if (n < 65536) {
        f.push_back(126);
        f.push_back(static_cast<uint8_t>(n >> 8));
        f.push_back(static_cast<uint8_t>(n));
    } else {
        f.push_back(127);
        for (int i = 7; i >= 0; --i)
            f.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    f.insert(f.end(), Payload.begin(), Payload.end());
    return f;
}
