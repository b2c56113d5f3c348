#include "remote/Quiltcpclient.h"

#include "QuilBase/Basesettings.h"
#include "remote/Clssocketclient.h"
#include "remote/Clstcppacket.h"

TQuilTcpClient::TQuilTcpClient(TComponent* owner)
    : TQuilTcpBase(owner), packet_(new qsockets::clsTcpPacket) {
    auto* socket = new qsockets::clsSocketClient(nullptr, -1, false);
    socket->SetReceiveTimeout(quilbase::GetRemoteSettings().receiveTimeoutMs);
    SetSocket(socket);
}

TQuilTcpClient::~TQuilTcpClient() {
    Destroying();
    SetConnected(false);
    delete packet_;
    packet_ = nullptr;
}
