// Threadedsocket: clsSocketClient, a socket that is also a worker thread.
//
// A socket server makes one for each accepted connection; the TCP client
// component owns one and drives it from its caller's thread without starting
// it. Started, its thread serves the connection by itself: in text mode each
// text that arrives (or that another thread posts with PushInput) goes to the
// stored callback, and texts posted with PushOutput(text, false) go out
// unframed; in packet mode each frame received is handed to OnPacket.
//
// Invariants:
//   1. While its thread runs, that thread is the connection's only reader.
//      Other threads reach it only through the text queues and the two
//      packet queues, each under its own lock, never two locks at once.
//   2. The thread ends when it is asked to stop or when the connection is
//      no longer valid (a peer that closes its end closes the socket), so a
//      dead connection never keeps a thread polling.
//   3. The packet queues own what they hold: ClearQueues and the destructor
//      free queued packets; PopPacket hands its packet to the caller.
//   4. Destruction first stops the thread and waits for it, then empties the
//      queues, then closes the connection.
//   5. Received text is never logged, only its byte count.
#pragma once

#include "QuilBase/Clsprotected.h"
#include "QuilBase/Clsthread.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"

namespace qsockets {

using clsPacketQueue = quilbase::clsProtectedPCollection<clsTcpPacket>;

class clsSocketClient : public clsSocket, public quilbase::clsThread {
public:
    // owner: the accepting server or null; handle: -1 for a socket that will
    // connect by itself; packetMode false selects text mode.
    clsSocketClient(clsSocket* owner, int handle, bool packetMode);

    // Virtual operations after those of clsSocket, in slot order.
    ~clsSocketClient() override;
    void Execute() override;
    // The stored callback's answer for (data, this, text); 0 without one.
    virtual int CallBack(const quilbase::clsString& text);
    // One pass of receiving; the callback's or OnPacket's answer, else 0.
    virtual int ExtractMessage();
    // Packet mode: queues a new (reset) packet and answers true; text mode
    // answers false.
    virtual bool NewInPacket();
    virtual bool NewOutPacket();
    // Frees the queued packets, then empties the text queues.
    bool ClearQueues() override;

    bool IsPacketMode() const { return packetMode_; }
    // The first packet of the queue, taken out (the caller owns it); null
    // when the queue is empty.
    static clsTcpPacket* PopPacket(clsPacketQueue& queue) { return queue.Pop(); }
    clsPacketQueue& InPackets() { return inPackets_; }
    clsPacketQueue& OutPackets() { return outPackets_; }

private:
    static void FreeAll(clsPacketQueue& queue);
    bool QueueNewPacket(clsPacketQueue& queue) const;

    bool packetMode_;
    clsPacketQueue inPackets_;
    clsPacketQueue outPackets_;
};

} // namespace qsockets
