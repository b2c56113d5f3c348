// Clssocket: clsSocket, one TCP socket of the remote archive, with its byte
// pipe (clsSocketFilter), the factory of pipes (clsSocketFilterContext) and
// the process-wide start of the socket layer (clsSocketEngine).
//
// A socket connects to a numeric IPv4 address, waits in its receive or with
// poll, reads and writes through its filter, and moves whole packets
// (Clstcppacket) as frames. Raw text (the socket client's text mode, a TCP
// component's log lines) goes over the same connection without framing.
//
// Frame:
//
//   | field  | size         | content                                        |
//   |--------|--------------|------------------------------------------------|
//   | length | 1 to 5 bytes | varint (7-bit groups, low first) of the block  |
//   | block  | length bytes | the packet as one compression block, level 9   |
//   |        |              | (Clscompresslz: 16-byte header, zlib data);    |
//   |        |              | a packet of up to 256 bytes in stored blocks   |
//
// A length of 0 carries an empty packet. Frames follow one another with
// nothing between them.
//
// Invariants:
//   1. A frame from the peer whose length takes more than 5 bytes, exceeds
//      the frame cap (a setting), or whose block does not unpack (a stated
//      length above UnpackLimit(), a ZIP file, damaged data) closes the
//      connection; nothing is allocated for what it states, and the block is
//      read in pieces as its bytes arrive, so memory follows the input.
//   2. The end of the stream is a close: a read that meets it closes the
//      socket, so no loop keeps finding it readable.
//   3. Every write to one socket holds its write lock: frames and texts of
//      several threads never interleave.
//   4. Close may come from any thread: the connection is shut down in both
//      directions at once, which wakes a thread waiting on it, and the
//      descriptor is released only when no read or write still uses it.
//   5. IsValid is false from the moment Close begins; a socket accepted by a
//      server is valid only while that server is.
//   6. Log lines go to quilbase::gTSafeOutput, one whole line per write, and
//      only when logging is on; received text is never logged. Close takes
//      nothing from the heap without logging, and goes on when its line
//      cannot be made: it runs in destructors.
//   7. Records of the traffic log are written whole, one at a time.
//   8. A socket may have caps of its own, below the settings' (a server's
//      connection that has not logged in), and a deadline: a read or a write
//      that would wait past it closes the socket. A read that waits longer
//      than the receive time-out for its next byte, and a write that waits
//      longer than the send time-out for room for its next byte, close the
//      socket too: a peer that stops reading cannot hold a writer. With a
//      frame time-out set, a received frame must be whole within it from its
//      first byte, or the socket closes: a peer that sends a byte now and
//      then cannot hold a reader either.
//   9. A socket packs and unpacks its frames with compressors and buffers
//      of its own, kept from frame to frame up to 4 MiB; packing holds the
//      write lock, unpacking is the reader's.
//  10. A read that wants fewer bytes than the receive buffer holds takes
//      what the connection has (up to 32 KiB) and keeps the rest for the
//      next read: ReadExact, ReadAvailable and WaitRead see those bytes
//      first. Only the socket's one reader reads.
//
// What this leaves to others: accepting connections (the socket server) and
// what a received packet means (OnPacket of a server socket).
#pragma once

#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsmutex.h"
#include "QuilBase/Clsstring.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <vector>

namespace qsockets {

// A packet this short goes in zlib's stored blocks, which every peer unpacks
// as it unpacks a packed one: level 9 would save a few bytes of it at the
// cost of more time than its trip over the loopback.
constexpr std::int32_t kStoredPacket = 256;

// The block of a frame carrying the packet's bytes, into packer: stored up to
// kStoredPacket bytes, else level 9. False when it cannot be made.
bool PackFrameBlock(quilbase::clsCompressLZ& packer, const void* data, std::int32_t length);

class clsSocket;
class clsTcpPacket;
class clsSocketFilterContext;

// Received text for a client socket: (data, socket, text) -> its answer.
using tSocketCallback = int (*)(void* data, clsSocket* socket, const quilbase::clsString& text);

// Starts the socket layer once per process.
class clsSocketEngine {
public:
    static clsSocketEngine& Instance();
    // Answers the result of the first start on every later call.
    bool Startup();
    void Cleanup();

private:
    clsSocketEngine() = default;
    std::once_flag once_;
    bool started_ = false;
};

// The byte pipe of a socket: plain recv and send on its descriptor.
class clsSocketFilter {
public:
    clsSocketFilter(clsSocket* socket, clsSocketFilterContext* context)
        : socket_(socket), context_(context) {}
    clsSocketFilter(const clsSocketFilter&) = delete;
    clsSocketFilter& operator=(const clsSocketFilter&) = delete;

    // What Read and Write answer when the socket has no bytes or no room now.
    static constexpr int kWouldBlock = -2;

    virtual ~clsSocketFilter() = default;
    // recv, waiting up to waitMicroseconds for bytes when there are none (0:
    // not at all): the bytes read, 0 at the end of the stream (or without a
    // socket), kWouldBlock when none came, -1 on error. A long wait is the
    // receive's own (the socket's receive wait), so a reply costs one call
    // where a poll and a read would be two; a short one polls first.
    virtual int Read(void* buffer, int size, int waitMicroseconds);
    // send without SIGPIPE, never waiting (the socket waits for room before
    // it calls again): the bytes written, kWouldBlock, or -1.
    virtual int Write(const void* data, int length);

    clsSocket* Socket() const { return socket_; }
    clsSocketFilterContext* Context() const { return context_; }

private:
    clsSocket* socket_;
    clsSocketFilterContext* context_;
};

// Makes filters; one process-wide default serves sockets opened without one.
class clsSocketFilterContext {
public:
    clsSocketFilterContext() = default;
    clsSocketFilterContext(const clsSocketFilterContext&) = delete;
    clsSocketFilterContext& operator=(const clsSocketFilterContext&) = delete;

    virtual ~clsSocketFilterContext() = default;
    // Installs a new filter with the socket's SetFilter; its answer.
    virtual bool CreateFilter(clsSocket* socket, bool flag);
};

clsSocketFilterContext& DefaultFilterContext();

class clsSocket {
public:
    enum State { kClosed = 0, kOpening = 1, kOpen = 2, kFailed = 3 };
    static constexpr int kReceiveBufferSize = 32 * 1024;
    static constexpr int kWriteChunk = 1024 * 1024;
    static constexpr int kMaxLengthBytes = 5;
    static constexpr int kShortWaitMicroseconds = 100;
    static constexpr int kLongWaitMilliseconds = 10000;

    // owner: the server socket that accepted handle, or null; handle: -1 for
    // a socket that will connect by itself.
    clsSocket(clsSocket* owner, int handle);
    clsSocket(const clsSocket&) = delete;
    clsSocket& operator=(const clsSocket&) = delete;

    // Virtual operations, in slot order.
    virtual bool OnOpening() { return true; }
    virtual bool OnOpened() { return true; }
    virtual ~clsSocket();
    virtual void SetCallback(void* data, tSocketCallback function);
    virtual bool Lock();
    virtual bool Unlock();
    virtual bool IsValid() const;
    // Host before the first ':' (empty: 127.0.0.1), port after it (default
    // when there is none). False when the host is no dotted IPv4 address or
    // the port is outside 0..65535: Open then fails without connecting.
    virtual bool SetAddress(const quilbase::clsString& text, int defaultPort);
    // Connects (always blocking); a socket already valid is not connected
    // again and answers NoError.
    virtual bool Open(bool blocking, const quilbase::clsString& logName,
                      clsSocketFilterContext* context);
    virtual void Close();
    // A server socket's handler of a received packet; the base answers false.
    virtual bool OnPacket(clsTcpPacket* packet);
    // Receives one frame when one comes within the long wait, records it in
    // the owning server's traffic log and answers the server's OnPacket.
    virtual bool ReceiveAndDispatch(clsTcpPacket* packet);
    virtual bool SetFilter(std::unique_ptr<clsSocketFilter> filter);
    virtual clsSocketFilter* GetFilter() const { return filter_.get(); }

    // --- Connection ----------------------------------------------------------
    // Makes the descriptor when there is none; opens the traffic log when a
    // name is given.
    bool Create(bool blocking, const quilbase::clsString& logName);
    bool WaitRead(bool longWait);
    bool WaitWrite(bool longWait);
    bool NoError();

    // --- Bytes -----------------------------------------------------------------
    // All n bytes or false. Without a filter only n == 0 succeeds. With a
    // receive time-out set, a wait for the next byte that outlasts it closes
    // the socket.
    bool ReadExact(void* buffer, int n, bool longWait);
    // Exactly n bytes, or empty.
    quilbase::clsString ReadText(int n, bool longWait);
    // What one read brings into the receive buffer (up to 32 KiB); 0 when
    // nothing came.
    int ReadAvailable(bool longWait);
    quilbase::clsString ReadAvailableText(bool longWait);
    const char* ReceiveBuffer() const { return receiveBuffer_.data(); }
    // Writes in chunks of at most 1 MiB under the write lock; false when a
    // write fails, the socket closes, or there is no filter for n > 0. With
    // a send time-out set, a wait for room that outlasts it closes the socket.
    bool WriteAll(const void* data, int n, bool longWait);
    bool WriteText(const quilbase::clsString& text, bool longWait);

    // --- Frames ----------------------------------------------------------------
    // True when the whole frame went out; a packet whose block would exceed
    // the frame cap is not sent. A frame cut by a failed write closes the
    // connection.
    bool SendFrame(clsTcpPacket* packet);
    // The reply to a request a server evaluated: one too long for a frame
    // goes as the code `failed` alone, so the peer never waits for a reply
    // that cannot come. True when either went out.
    bool SendReply(clsTcpPacket* packet, std::int32_t failed);
    // The next frame into the packet (rewound); false, with the connection
    // closed, for the frames of invariant 1 and when the stream ends. When
    // receiving raised (no memory for the frame), the connection closes too,
    // and ReceiveFault says why.
    bool ReceiveFrame(clsTcpPacket* packet);
    // Why the last receive failed when it raised; empty when it did not.
    // The reader's.
    const quilbase::clsString& ReceiveFault() const { return receiveFault_; }
    // The connection was closed here because a wait outlasted its time-out
    // or deadline; false again once a new one is made.
    bool TimedOut() const { return timedOut_; }

    // --- Properties ------------------------------------------------------------
    quilbase::clsString PeerText() const;
    int GetState() const { return state_; }
    int Handle() const { return handle_; }
    // The descriptor for the filter while a read or write uses it.
    int Descriptor() const { return fd_; }
    clsSocket* Owner() const { return owner_; }
    const quilbase::clsString& GetAddressText() const { return addressText_; }
    const sockaddr_in& PeerAddress() const { return peer_; }
    void SetPeerAddress(const sockaddr_in& address) { peer_ = address; }
    bool IsSsl() const { return ssl_; }
    void SetSsl(bool ssl) { ssl_ = ssl; }
    bool IsBlocking() const { return blocking_; }
    bool Logging() const { return logging_; }
    void SetLogging(bool on) { logging_ = on; }
    // The longest a blocking receive on the descriptor now waits (the
    // system's receive time-out, set again only when it changes); false on a
    // socket that does not block and for a wait shorter than the system
    // times a receive (its clock ticks), which the caller polls for instead.
    // The reader's.
    bool SetReceiveWait(int microseconds);
    // poll for the events within the wait; true when one of them (or an
    // error or hang-up) is reported.
    bool Wait(short events, int microseconds);
    // Milliseconds a read may wait for its next byte; 0: no limit.
    void SetReceiveTimeout(int milliseconds) { receiveTimeoutMs_ = milliseconds; }
    // Milliseconds a write may wait for room for its next byte; 0: no limit.
    void SetSendTimeout(int milliseconds) { sendTimeoutMs_ = milliseconds; }
    // Milliseconds a received frame may take from its first byte to its
    // last; 0: no limit.
    void SetFrameTimeout(int milliseconds) { frameTimeoutMs_ = milliseconds; }
    // Whether the peer has logged in (a server's connection): a socket
    // server counts the connections of an address that have not.
    void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
    bool LoggedIn() const { return loggedIn_; }
    // The user name of the connection's live session; empty while it has
    // none. The remote archive's server sets and reads it under its
    // component's lock only.
    void SetSessionUser(const quilbase::clsString& user) { sessionUser_ = user; }
    const quilbase::clsString& SessionUser() const { return sessionUser_; }
    // Caps of this socket's received frames below the settings': the block
    // and its unpacked length (0: the settings' alone).
    void SetFrameLimits(std::uint32_t frame, std::uint32_t unpacked) {
        frameLimit_ = frame;
        unpackedLimit_ = unpacked;
    }
    // A wait for bytes that would last past the moment closes the socket
    // instead; time_point::max() is no deadline.
    void SetDeadline(std::chrono::steady_clock::time_point moment) {
        deadline_ = moment.time_since_epoch().count();
    }
    // Appends one record of the packet to this socket's traffic log, when
    // one is open; false otherwise.
    bool AppendToTrafficLog(clsTcpPacket& packet);

protected:
    void Log(const quilbase::clsString& text) const;
    void* CallbackData() const { return callbackData_; }
    tSocketCallback Callback() const { return callback_; }
    void SetState(State state) { state_ = state; }

private:
    friend class DescriptorUse;

    // -1 when the socket is closed; otherwise the descriptor, counted as in
    // use until ReleaseDescriptor.
    int AcquireDescriptor();
    // The wait cut to what is left before the deadline (for the reader, also
    // before the end of the frame being received); false, with the socket
    // closed, once it has passed.
    bool WithinDeadline(int& microseconds, bool reading);
    // The wait cut to what is left of the time-out since the last byte moved
    // and to the deadline; false, with the socket closed, once either passed.
    bool WithinTimeout(int& microseconds, std::chrono::steady_clock::time_point lastByte,
                       int timeoutMs, bool reading);
    bool ReceiveFrameBytes(clsTcpPacket& packet);
    // A frame's block of n bytes into blockIn_, within the long wait.
    bool ReadBlock(int n);
    // Waits for the next frame by reading what comes into the bytes read
    // ahead; true when bytes are there.
    bool ReadAheadWithin(bool longWait);
    // The frame being received has begun: it must be whole within the frame
    // time-out.
    void StartFrameClock();
    void ReleaseDescriptor();
    void CloseTrafficLog();

    std::atomic<int> state_{kClosed};
    std::atomic<int> handle_;
    std::atomic<int> fd_;
    int users_ = 0;
    bool releasePending_ = false;
    std::mutex descriptorLock_;

    clsSocket* owner_;
    quilbase::clsString addressText_;
    sockaddr_in peer_{};
    bool addressOk_ = false;
    bool blocking_ = true;
    bool ssl_ = false;
    bool logging_ = false;
    quilbase::clsString receiveFault_;
    std::atomic<int> receiveTimeoutMs_{0};
    std::atomic<int> sendTimeoutMs_{0};
    std::atomic<int> frameTimeoutMs_{0};
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> timedOut_{false};
    quilbase::clsString sessionUser_;
    // The reader's: when the frame being received must be whole.
    std::chrono::steady_clock::time_point frameDeadline_ =
        std::chrono::steady_clock::time_point::max();
    std::atomic<std::uint32_t> frameLimit_{0};
    std::atomic<std::uint32_t> unpackedLimit_{0};
    std::atomic<std::chrono::steady_clock::rep> deadline_{
        std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
    quilbase::clsCompressLZ packer_{9};
    quilbase::clsCompressLZ unpacker_{9};
    // A frame as it goes out, under the write lock, and a block as it came
    // in, the reader's: kept from frame to frame as the compressors'
    // buffers are, up to the same size.
    quilbase::clsString frameOut_;
    std::vector<char> blockIn_;
    std::vector<char> receiveBuffer_;
    // Bytes read ahead of the reader (invariant 10): [aheadAt_, aheadEnd_).
    std::vector<char> ahead_;
    int aheadAt_ = 0;
    int aheadEnd_ = 0;
    // The reader's: WaitRead found bytes that no read has taken yet.
    bool readable_ = false;
    // The reader's: the receive time-out last set on the descriptor (0: none).
    int receiveWait_ = 0;
    quilbase::clsFile trafficLog_;
    std::mutex trafficLogLock_;
    std::unique_ptr<clsSocketFilter> filter_;
    void* callbackData_ = nullptr;
    tSocketCallback callback_ = nullptr;
    quilbase::clsMutex lock_;
    std::recursive_mutex writeLock_;
};

// Sends each write at once instead of holding a small one back while an
// earlier one waits for its acknowledgement: every frame is one write, and a
// request waits for its reply.
void SetNoDelay(int fd);

// The socket's peer address as text: dotted address, ':', decimal port.
quilbase::clsString AddressText(const clsSocket& socket);
// What keeps a host and port from being listened on or connected to: a
// host that is no IPv4 address written as four numbers with dots
// ("127.0.0.1"; "0.0.0.0" for every interface; an empty host is
// 127.0.0.1), a port outside lowestPort..65535 (0 lets a server's system
// pick one; a client needs a port of its own).
enum class AddressProblem { None, Host, Port };
AddressProblem CheckAddress(const quilbase::clsString& host, int port, int lowestPort);
// Why a server cannot listen on the host and port, for a log line (empty
// when it can).
quilbase::clsString AddressFault(const quilbase::clsString& host, int port);

// Holds the descriptor for one read, write or wait (or a call such as bind
// or accept), so that a Close from another thread shuts it down but leaves
// it open until this use ends. Fd() is -1 for a closed socket.
class DescriptorUse {
public:
    explicit DescriptorUse(clsSocket& socket) : socket_(socket), fd_(socket.AcquireDescriptor()) {}
    ~DescriptorUse() {
        if (fd_ >= 0) socket_.ReleaseDescriptor();
    }
    DescriptorUse(const DescriptorUse&) = delete;
    DescriptorUse& operator=(const DescriptorUse&) = delete;
    int Fd() const { return fd_; }

private:
    clsSocket& socket_;
    int fd_;
};

} // namespace qsockets
