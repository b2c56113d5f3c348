// Quiltcpclient: TQuilTcpClient, the TCP client component of the remote
// archive.
//
// It owns the one packet through which the remote archive's client sends
// every request and reads every reply, and a text-mode client socket whose
// thread is never started: requests and replies go on the caller's thread,
// each request waiting for its reply.
//
// Invariants:
//   1. The packet is made with its 1 MiB reserve and its header, and lives as
//      long as the component.
//   2. A reply that does not come within the receive time-out (a setting)
//      closes the connection, so a late reply can never be taken for the
//      answer to the next request.
//   3. The component is used from one thread at a time.
#pragma once

#include "remote/Quiltcpbase.h"

class TQuilTcpClient : public TQuilTcpBase {
public:
    explicit TQuilTcpClient(TComponent* owner);
    ~TQuilTcpClient() override;

    qsockets::clsTcpPacket* GetTcpPacket() const { return packet_.get(); }

private:
    std::unique_ptr<qsockets::clsTcpPacket> packet_;
};
