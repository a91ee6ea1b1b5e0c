// TFsuipcClient: the simulator's offsets over the FSUIPC WebSocket interface
// (ws://ADDRESS:PORT/fsuipc/, subprotocol "fsuipc", where ADDRESS is the
// host's numeric address, an IPv6 one in brackets), behind the five
// operations the link is written against: open, queue a read, queue a
// write, process, close. Every operation leaves a result code with the
// classic texts.
//
// Process sends the queued requests as one exchange: the writes go to the
// one write group, the reads are one declared group, and the exchange ends
// with one read of the read group (of the write group when only writes were
// queued) that must be answered within the time limit. A read group is
// declared once per distinct list of offsets and reused; the write group
// holds every offset written so far and is declared anew (under a new name)
// only when a write names an offset it lacks, so a link that writes a fixed
// set of offsets settles on one write group after its first few writes.
//
// Codes that a socket cannot produce keep their meaning; the socket's own
// failures map to: cannot reach the server 2, handshake or subprotocol
// refused 7, no answer in time 11, connection lost while sending or waiting
// 12, a malformed or refused answer 13. A server that breaks one of the
// link's bounds (a message over 1 MiB or a frame over 128 KiB, more than 64
// messages or 4 MiB sent before the link takes them, more than 1 MiB that
// the link sends left untaken) loses the connection with code 13 and a
// LastError text; so does one whose frames break the WebSocket protocol or
// whose text is not UTF-8 (the link closes the connection over them).
//
// One client is used by one thread at a time (it may move from thread to
// thread between calls: the socket lives on a thread of its own).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "simlink/fsuipcwire.h"

enum : uint32_t {
    FSUIPC_ERR_OK = 0,
    FSUIPC_ERR_OPEN = 1,
    FSUIPC_ERR_NOFS = 2,
    FSUIPC_ERR_REGMSG = 3,
    FSUIPC_ERR_ATOM = 4,
    FSUIPC_ERR_MAP = 5,
    FSUIPC_ERR_VIEW = 6,
    FSUIPC_ERR_VERSION = 7,
    FSUIPC_ERR_WRONGFS = 8,
    FSUIPC_ERR_NOTOPEN = 9,
    FSUIPC_ERR_NODATA = 10,
    FSUIPC_ERR_TIMEOUT = 11,
    FSUIPC_ERR_SENDMSG = 12,
    FSUIPC_ERR_DATA = 13,
    FSUIPC_ERR_RUNNING = 14,
    FSUIPC_ERR_SIZE = 15,
};

// The text of a result code; "Unknown error" beyond the table.
const char* FsuipcResultText(uint32_t Code);
// "Cannot connect to Flight Simulator error #%d\r(%s)" with the code and its text.
std::string FsuipcConnectErrorText(uint32_t Code);

// Where the interface listens: the defaults of its public clients.
inline constexpr const char* kFsuipcDefaultHost = "localhost";
inline constexpr uint16_t kFsuipcDefaultPort = 2048;

class TFsuipcClient {
public:
    TFsuipcClient();
    ~TFsuipcClient();  // closes
    TFsuipcClient(const TFsuipcClient&) = delete;
    TFsuipcClient& operator=(const TFsuipcClient&) = delete;

    // Taken at the next Open.
    void SetServer(const std::string& Host, uint16_t Port);
    // Milliseconds the open (the host name's lookup with the handshake) and
    // each exchange may take; 2000 at first.
    void SetTimeout(int Ms) { timeoutMs_ = Ms; }

    // Connects (RequestedSim 0 = any simulator; the interface serves one):
    // looks the host up (hostlookup.h) and tries its addresses in turn until
    // one is reached. A host that cannot be found is code 2.
    bool Open(uint32_t RequestedSim = 0);
    // Ends the connection without waiting for the socket's thread.
    void Close();
    // Ends the link for good, from any thread and without waiting, also
    // while another thread waits in Open, its name lookup included (Open
    // then fails with code 2), or
    // Process (code 12); every later Open fails with code 2.
    void Abort();
    // Why the connection ended ("" while it is up or was closed by Close):
    // the server closed it, sent what the link closed it over (a broken
    // frame or bound, text that is not UTF-8, a message left unfinished),
    // or the link was stopped. Any thread.
    std::string LastError() const;
    // True while the connection is up (it may drop at any time).
    bool IsOpen() const;

    // Queues a read of Size bytes at Offset into Dest, filled by the next
    // successful Process (and left alone by a failed one). Integers of other
    // sizes than 1, 2 and 4 bytes travel as several unsigned pieces, so
    // every bit arrives. False (code 15) when the exchange would grow too big.
    bool Read(uint32_t Offset, int Size, void* Dest, TFsuipcType Type = TFsuipcType::UInt);
    // Queues a write of the Size bytes at Source (copied now).
    bool Write(uint32_t Offset, int Size, const void* Source, TFsuipcType Type = TFsuipcType::UInt);
    // Sends everything queued and waits for the answer; the queue is empty
    // afterwards either way.
    bool Process();

    uint32_t Result() const { return result_; }

private:
    struct TPiece {
        uint32_t Address;
        TFsuipcType Type;
        int Size;
        size_t At;  // where its bytes go in (or come from) the request's bytes
    };
    struct TRequest {
        std::vector<TPiece> Pieces;
        uint8_t* Dest = nullptr;         // reads
        std::vector<uint8_t> Bytes;      // writes: the source; reads: the answer
    };
    class TLink;

    bool Queue(std::vector<TRequest>& List, uint32_t Offset, int Size, TFsuipcType Type, uint8_t* Dest,
               const uint8_t* Source);
    // The name of the read group declared with exactly these pieces; appends
    // its declaration to Out when it is new.
    QString ReadGroupFor(const std::vector<TRequest>& List, std::vector<QByteArray>& Out);
    // The write group holding every piece of List, declared anew into Out
    // when one is missing; Names gets the offset name of each piece in order.
    QString WriteGroupFor(const std::vector<TRequest>& List, std::vector<QByteArray>& Out, std::vector<QString>& Names);
    void ForgetGroups();
    uint32_t Exchange(const QString& ReadGroup, bool CopyReads);
    uint32_t TakeAnswer(const TFsuipcAnswer& Answer, const QString& ReadGroup, bool CopyReads, bool& Done);
    bool Fail(uint32_t Code);

    // The link's pointer changes only on the client's thread, under
    // linkMutex_, which Abort takes to reach it from another thread.
    std::unique_ptr<TLink> link_;
    mutable std::mutex linkMutex_;
    bool aborted_ = false;     // under linkMutex_
    std::string lastError_;    // under linkMutex_: of the link closed last
    std::string host_ = kFsuipcDefaultHost;
    uint16_t port_ = kFsuipcDefaultPort;
    int timeoutMs_ = 2000;
    uint32_t result_ = FSUIPC_ERR_OK;

    std::vector<TRequest> reads_;
    std::vector<TRequest> writes_;
    size_t queuedPieces_ = 0;
    size_t queuedBytes_ = 0;

    // Declared groups by their list of pieces, and the reads of each group
    // sent and not answered yet (a late answer to a timed-out exchange is
    // told apart from the one being waited for by this count).
    std::map<QByteArray, QString> groups_;
    // The write group: its offsets in the order of their names ("o0", ...).
    QString writeGroup_;
    std::vector<TFsuipcOffset> writeOffsets_;
    std::map<QString, int> outstanding_;
    int groupCount_ = 0;
};
