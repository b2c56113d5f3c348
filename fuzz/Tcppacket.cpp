// Packets and frames of the remote archive. The first byte chooses the form:
// bit 0 clear, the rest is a packet's bytes, read by every reader in turn
// (bit 1: after its header; bit 2: also recorded in a traffic log); bit 0
// set, the rest is what a peer sends, read frame by frame from one end of a
// socket pair whose other end then closes. Readers may fail; they must not
// read or allocate beyond the bytes.
#include "QuilBase/Clsfile.h"
#include "fuzz/Fuzzing.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"
#include "tests/support/Packetreaders.h"

#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using qsockets::clsTcpPacket;

// The largest input sent through the socket pair: it must fit the pair's
// buffers, since one thread writes and then reads.
constexpr std::size_t kMaxStream = 64 * 1024;
constexpr int kMaxFrames = 16;

void ReadPacket(std::uint8_t options, std::string_view bytes) {
    clsTcpPacket packet;
    for (const auto& read : testsupport::kPacketReaders) {
        packet.SetData(quilbase::clsString(bytes));
        try {
            if (options & 2) packet.ReadHeader();
            while (packet.Remaining() > 0)
                read(packet);
        } catch (const std::exception&) {
        }
    }
    if (options & 4) {
        quilbase::clsFile log;
        if (log.Open(quilbase::clsString(fuzzing::TempFolder() + "/traffic.bin"), "wb"))
            packet.WriteToLog(log);
    }
}

void ReadFrames(std::string_view bytes) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    const std::string_view sent = bytes.substr(0, kMaxStream);
    std::size_t at = 0;
    while (at < sent.size()) {
        const ssize_t n = ::send(fds[1], sent.data() + at, sent.size() - at, MSG_DONTWAIT);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    qsockets::clsSocket socket(nullptr, fds[0]);
    qsockets::DefaultFilterContext().CreateFilter(&socket, false);
    clsTcpPacket packet;
    for (int i = 0; i < kMaxFrames && socket.ReceiveFrame(&packet); ++i) {
        try {
            packet.ReadHeader();
            packet.UnPack_int();
        } catch (const std::exception&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const std::string_view bytes = input.Rest();
    if (options & 1)
        ReadFrames(bytes);
    else
        ReadPacket(options, bytes);
    return 0;
}
