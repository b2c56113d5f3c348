/*
 * Builds the client component around one packet and a text-mode socket that carries both
 * configured time-outs, and disconnects before any of it is freed.
 */
#include "remote/Quiltcpclient.h"

#include "QuilBase/Basesettings.h"
#include "remote/Clstcppacket.h"
#include "remote/Threadedsocket.h"

#include <utility>

TQuilTcpClient::TQuilTcpClient(TComponent* owner)
    : TQuilTcpBase(owner), packet_(std::make_unique<qsockets::clsTcpPacket>()) {
    auto socket = std::make_unique<qsockets::clsSocketClient>(nullptr, -1, false);
    socket->SetReceiveTimeout(quilbase::GetRemoteSettings().receiveTimeoutMs);
    // A server that stops reading does not hold a request for ever.
    socket->SetSendTimeout(quilbase::GetRemoteSettings().frameTimeoutMs);
    SetSocket(std::move(socket));
}

TQuilTcpClient::~TQuilTcpClient() {
    Destroying();
    SetConnected(false);
    // Freed last, so GetTcpPacket is still non-null while the connection closes.
    packet_.reset();
}
