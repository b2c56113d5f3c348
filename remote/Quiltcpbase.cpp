/*
 * Runs one owned socket in two roles. As the serving side, ReadFromSocket receives a frame, hands
 * it to the virtual EvaluatePacket and sends back what that leaves in the packet, all under the
 * component's lock. As the asking side, SendPacket and GetPacket work on the owned socket without
 * taking that lock.
 */
#include "remote/Quiltcpbase.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Syncobjs.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"

#include <utility>

using quilbase::clsString;

TQuilTcpBase::TQuilTcpBase(TComponent* owner)
    : TComponent(owner), section_(std::make_unique<TCriticalSection>()) {}

TQuilTcpBase::~TQuilTcpBase() {
    Destroying();
    // In a destructor this virtual call runs this class's version, not a derived override. The
    // lock is freed last.
    SetConnected(false);
    socket_.reset();
    section_.reset();
}

void TQuilTcpBase::SetSocket(std::unique_ptr<qsockets::clsSocket> socket) {
    socket_ = std::move(socket);
}

std::unique_ptr<qsockets::clsSocket> TQuilTcpBase::TakeSocket() {
    return std::move(socket_);
}

void TQuilTcpBase::SetConnected(bool value) {
    // The socket layer answers a failure (Open false): nothing here raises.
    if (socket_) {
        // Cleared before the close, so other threads do not read a connection that is going away.
        // This happens even when the call then returns without connecting.
        connected_ = false;
        socket_->Close();
    }
    const TComponentState state = ComponentState();
    if (!value || !socket_ || state.Contains(csDestroying) || state.Contains(csDesigning)) return;
    clsString port;
    port.SetInt(port_);
    socket_->SetAddress(host_ + ":" + port, port_);
    connected_ = socket_->Open(true, binaryLogFile_, nullptr);
}

bool TQuilTcpBase::ReadFromSocket(qsockets::clsSocket* socket, qsockets::clsTcpPacket* packet) {
    if (!socket || !packet || !socket->NoError()) return false;
    const Hold held(*this);
    // A request whose serving raised gets no reply; it is counted, and why
    // is kept for LastError.
    clsString reason;
    const bool served = quilbase::KeepingReason(false, reason, [&] {
        if (socket->IsValid() && socket->ReceiveFrame(packet)) {
            // Counted before EvaluatePacket, which leaves the reply in the same packet; the length
            // read afterwards is the reply's.
            CountRead(packet->Length());
            packet->Rewind();
            if (EvaluatePacket(packet) && socket->SendReply(packet, qsockets::kRemoteFailed))
                CountWrite(packet->Length());
        }
        return true;
    });
    if (!served) {
        // Still under the guard taken above, as LastError copies this text from other threads.
        lastError_ = reason;
        CountError();
    }
    return served;
}

clsString TQuilTcpBase::LastError() {
    const Hold held(*this);
    return lastError_;
}

bool TQuilTcpBase::SendPacket(qsockets::clsTcpPacket* packet, bool resetAfterSend) {
    if (!packet || !socket_) return false;
    const bool sent = socket_->SendFrame(packet);
    // Reset whether or not the frame went out, so a failed send cannot be repeated from this
    // packet.
    if (resetAfterSend) packet->Reset();
    return sent;
}

bool TQuilTcpBase::GetPacket(qsockets::clsTcpPacket* packet) {
    if (!packet || !socket_) return false;
    const bool received = socket_->ReceiveFrame(packet);
    // Rewound even when nothing was received; the result alone tells whether there is a frame to
    // read.
    packet->Rewind();
    return received;
}

bool TQuilTcpBase::EvaluatePacket(qsockets::clsTcpPacket* /*packet*/) {
    return false;
}

bool TQuilTcpBase::SendMessage(const clsString& text) {
    if (!socket_ || text.IsEmpty()) return false;
    return socket_->WriteText(text, true);
}

clsString TQuilTcpBase::GetMessage() {
    if (!socket_) return clsString();
    clsString text = socket_->ReadAvailableText(false);
    const std::size_t nul = text.View().find('\0');
    if (nul != std::string_view::npos) text.Truncate(static_cast<int>(nul));
    return text;
}

bool TQuilTcpBase::Lock() {
    if (!section_) return true;
    section_->Enter();
    // Set only once the section is entered, so a thread still waiting for it does not touch the
    // flag.
    locked_ = true;
    return true;
}

bool TQuilTcpBase::UnLock() {
    if (!section_) return true;
    locked_ = false;
    section_->Leave();
    return true;
}

bool TQuilTcpBase::PingServer() {
    return socket_ && socket_->WaitWrite(false);
}
