/*
 * Serves one connection in a loop that lasts until a stop is asked for or the socket is no longer
 * valid. In text mode a pass hands one text to the stored callback, then writes at most one queued
 * output text. In packet mode a pass reads a frame straight from the socket for OnPacket. The
 * queues are shared with other threads, so the destructor stops this thread before emptying them.
 */
#include "remote/Threadedsocket.h"

#include "QuilBase/Clstsafeoutput.h"
#include "QuilBase/Scopes.h"

#include <memory>

namespace qsockets {

using quilbase::clsString;

clsSocketClient::clsSocketClient(clsSocket* owner, int handle, bool packetMode)
    : clsSocket(owner, handle), clsThread(clsString()), packetMode_(packetMode) {}

clsSocketClient::~clsSocketClient() {
    StopAndWait();
    ClearQueues();
    Close();
}

void clsSocketClient::FreeAll(clsPacketQueue& queue) {
    while (clsTcpPacket* packet = queue.Pop())
        delete packet;
}

bool clsSocketClient::ClearQueues() {
    FreeAll(inPackets_);
    FreeAll(outPackets_);
    return clsThread::ClearQueues();
}

bool clsSocketClient::QueueNewPacket(clsPacketQueue& queue) const {
    if (!packetMode_) return false;
    auto packet = std::make_unique<clsTcpPacket>();
    // A negative answer means the queue did not take the packet, so the unique_ptr still frees it;
    // release comes only after a successful push.
    if (queue.Push(packet.get()) < 0) return false;
    packet.release();
    return true;
}

bool clsSocketClient::NewInPacket() {
    return QueueNewPacket(inPackets_);
}

bool clsSocketClient::NewOutPacket() {
    return QueueNewPacket(outPackets_);
}

int clsSocketClient::CallBack(const clsString& text) {
    tSocketCallback function = Callback();
    return function ? function(CallbackData(), this, text) : 0;
}

int clsSocketClient::ExtractMessage() {
    if (packetMode_) {
        std::unique_ptr<clsTcpPacket> packet(inPackets_.Pop());
        if (packet || !WaitRead(true)) return 0;
        quilbase::gTSafeOutput.Write("clsSocketClient: ExtractMessage", true);
        packet = std::make_unique<clsTcpPacket>();
        return ReceiveFrame(packet.get()) && OnPacket(packet.get()) ? 1 : 0;
    }
    clsString text = PopInput();
    // Posted text goes first; the socket is read only when none is queued.
    if (text.IsEmpty() && WaitRead(false)) text = ReadAvailableText(false);
    if (text.IsEmpty()) return 0;
    clsString count;
    count.SetInt(text.Length());
    Log("[" + count + " bytes]");
    // The callback's failure stays with this text; the next one is read, and
    // why is logged.
    clsString reason;
    // A callback that raises answers 0, the same as having no callback.
    const int answer = quilbase::KeepingReason(0, reason, [&] { return CallBack(text); });
    if (!reason.IsEmpty()) Log("clsSocketClient: callback failed: " + reason);
    return answer;
}

void clsSocketClient::Execute() {
    Log("clsSocketClient::Execute: " + PeerText());
    while (!ShouldStop() && IsAlive() && IsValid()) {
        if (!IsRunning()) continue;
        ExtractMessage();
        if (packetMode_) continue;
        const clsString out = PopOutput();
        if (!out.IsEmpty()) WriteText(out, false);
    }
}

} // namespace qsockets
