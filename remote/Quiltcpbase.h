// Quiltcpbase: TQuilTcpBase, the component that puts one socket of the
// socket layer behind properties, counts the traffic and offers the
// component's single lock.
//
// The TCP client (Quiltcpclient) and the TCP server derive from it; the
// archive component sends its log lines to a client through the
// clsTcpLogTarget side (GetConnected, SendMessage). A request goes: Reset of
// the packet, the command and arguments packed, SendPacket (reset after
// send), GetPacket, then the reply read after the packet's ReadHeader.
//
// Invariants:
//   1. The component owns its socket (made by a derived class) and its
//      critical section; the destructor closes, then frees both.
//   2. The critical section is the component's one lock, recursive for its
//      holder; ReadFromSocket holds it while a request is evaluated, so
//      requests are evaluated one at a time whatever thread serves them.
//   3. Locked, Connected, the error count and the four 64-bit counters may
//      be read from any thread; bytes are counted as unpacked packet lengths.
//   4. Locked is true from Lock until UnLock, cleared before the section is
//      left so that the next holder's Locked is never overwritten.
//   5. Nothing here logs a message's text.
//   6. The lock is held by a scope guard (Hold) wherever it is taken, so no
//      way out of a locked block leaves it held: a thread that ended while
//      holding it would keep every other thread waiting for good.
#pragma once

#include "QuilBase/Clsstring.h"
#include "components/data/Tcplogtarget.h"
#include "platform/vcl/core/Classes.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TCriticalSection;

namespace qsockets {
class clsSocket;
class clsTcpPacket;
} // namespace qsockets

class TQuilTcpBase : public TComponent, public clsTcpLogTarget {
public:
    // The component's lock (Lock), given back (UnLock) when the guard goes,
    // however its block ends.
    class Hold {
    public:
        explicit Hold(TQuilTcpBase& component) : component_(component) { component_.Lock(); }
        ~Hold() { component_.UnLock(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TQuilTcpBase& component_;
    };

    // Virtual operations after those of TComponent, in slot order.
    explicit TQuilTcpBase(TComponent* owner);
    ~TQuilTcpBase() override;
    // Closes the socket; with true (a socket, the component neither being
    // destroyed nor designed) connects to Host:Port (an empty Host is
    // 127.0.0.1) and keeps whether that worked. The socket answers a failure,
    // so nothing here raises.
    virtual void SetConnected(bool value);
    // Serves one request on the socket under the lock: receives it, lets
    // EvaluatePacket answer and sends the reply (SendReply: one too long
    // for a frame goes as a failure, as on the server's connections). True
    // also when nothing
    // came; false without socket or packet, with an error pending on the
    // socket, or when serving raised (counted in ErrorCount).
    virtual bool ReadFromSocket(qsockets::clsSocket* socket, qsockets::clsTcpPacket* packet);
    // One frame out; with resetAfterSend the packet is Reset afterwards.
    virtual bool SendPacket(qsockets::clsTcpPacket* packet, bool resetAfterSend);
    // One frame in, the packet rewound.
    virtual bool GetPacket(qsockets::clsTcpPacket* packet);
    // The reply to a request, left in the packet; the base has none.
    virtual bool EvaluatePacket(qsockets::clsTcpPacket* packet);
    // The text's bytes unframed; false for an empty text or without socket.
    bool SendMessage(const quilbase::clsString& text) override;
    // What one read brings within the short wait, up to its first NUL.
    virtual quilbase::clsString GetMessage();
    virtual bool Lock();
    virtual bool UnLock();
    // The socket is writable within the short wait.
    virtual bool PingServer();

    // --- Properties --------------------------------------------------------------
    bool GetConnected() const override { return connected_; }
    const quilbase::clsString& GetHost() const { return host_; }
    void SetHost(const quilbase::clsString& host) { host_ = host; }
    int GetPort() const { return port_; }
    void SetPort(int port) { port_ = port; }
    bool GetLocked() const { return locked_; }
    const quilbase::clsString& GetBinaryLogFile() const { return binaryLogFile_; }
    void SetBinaryLogFile(const quilbase::clsString& name) { binaryLogFile_ = name; }
    int ErrorCount() const { return errorCount_; }
    // Why the last request counted in ErrorCount failed; empty before one.
    quilbase::clsString LastError();
    std::int64_t PacketsRead() const { return packetsRead_; }
    std::int64_t BytesRead() const { return bytesRead_; }
    std::int64_t PacketsWrite() const { return packetsWrite_; }
    std::int64_t BytesWrite() const { return bytesWrite_; }
    qsockets::clsSocket* GetSocket() const { return socket_.get(); }

protected:
    // For the constructors of derived components; frees the socket it held.
    void SetSocket(std::unique_ptr<qsockets::clsSocket> socket);
    // Hands the socket over, holding none afterwards.
    std::unique_ptr<qsockets::clsSocket> TakeSocket();
    void CountError() { ++errorCount_; }
    void CountRead(std::int64_t bytes) {
        ++packetsRead_;
        bytesRead_ += bytes;
    }
    void CountWrite(std::int64_t bytes) {
        ++packetsWrite_;
        bytesWrite_ += bytes;
    }

private:
    std::unique_ptr<qsockets::clsSocket> socket_;
    std::unique_ptr<TCriticalSection> section_;
    std::atomic<bool> locked_{false};
    std::atomic<bool> connected_{false};
    quilbase::clsString host_;
    int port_ = 0;
    quilbase::clsString binaryLogFile_;
    std::atomic<int> errorCount_{0};
    quilbase::clsString lastError_; // under the lock
    std::atomic<std::int64_t> packetsRead_{0};
    std::atomic<std::int64_t> bytesRead_{0};
    std::atomic<std::int64_t> packetsWrite_{0};
    std::atomic<std::int64_t> bytesWrite_{0};
};
