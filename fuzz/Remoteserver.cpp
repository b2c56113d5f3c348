// Requests to the remote archive's server, as a connection hands them to it:
// a server switched on (listening on 127.0.0.1, a port the system picks, no
// client ever connects) serves an archive component on a small archive, and
// each request is evaluated in turn on one packet, whose session carries
// over from request to request as a connection's does. Option bit 0 logs in
// first with the accepted user, so the requests meet a session; without it
// they come before any login. Bit 1: the requests carry their own packet
// header (else the harness writes it). Then requests follow, each as a
// 16-bit little-endian length and that many bytes (at most 16). Every
// request must get a reply: an error code alone, or 0 and its values. A
// request of a command of the table whose values are not whole (a text, a
// number or a list cut short, a value of another kind) must be answered an
// error and change nothing in the archive.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "fuzz/Archiveload.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Archives.h"
#include "tests/support/Remotekinds.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kUser = "remoto";
constexpr const char* kPassword = "parola";
constexpr int kMaxRequests = 16;

// The accepted login, set once for the process.
bool AcceptLogin() {
    quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    settings.acceptedUser = kUser;
    settings.passwordSalt = quilbase::clsString();
    settings.passwordDigest = RemotePasswordDigest(kPassword);
    quilbase::SetRemoteSettings(settings);
    return true;
}

// The served archive, its bytes made once for the process.
quilbase::clsString WriteArchive() {
    static const std::string bytes = [] {
        zorvan::clsArchivio archive;
        fuzzing::AddSmallTables(archive);
        archive.CreateSystemTables();
        return fuzzing::SavedBytes(archive, 1, quilbase::GetArchiveSettings().defaultKey);
    }();
    return fuzzing::WriteMade("served.zrv", bytes);
}

// Evaluates the request; its reply's error code, or -1 when there was none.
int Evaluate(TZorvanServer& server, qsockets::clsTcpPacket& packet) {
    if (!server.EvaluatePacket(&packet)) return -1;
    packet.Rewind();
    try {
        packet.ReadHeader();
        return packet.UnPack_int();
    } catch (const std::exception&) {
        return -1;
    }
}

// False when the request names a command of the table and its values do
// not follow whole from it; true for anything else (the server judges the
// header and the command itself) and for the connection check, which reads
// none of its values (a bare check is answered, as peers send it).
bool ValuesWhole(const quilbase::clsString& bytes) {
    qsockets::clsTcpPacket packet;
    packet.SetData(bytes);
    int command = 0;
    try {
        packet.ReadHeader();
        command = packet.UnPack_int();
    } catch (const std::exception&) {
        return true;
    }
    if (qsockets::RouteOfCommand(command) == qsockets::RemoteRoute::Probe) return true;
    for (const qsockets::RemoteCommandRow& row : qsockets::RemoteCommandTable())
        if (row.command == command) return testsupport::ReadsWhole(packet, row.arguments);
    return true;
}

// The archive's tables, row by row.
std::string Tables(TZorvanArchive& archive) {
    return testsupport::DumpTables(*archive.GetEngine());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool accepted = AcceptLogin();
    (void)accepted;
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const quilbase::clsString path = WriteArchive();
    if (path.IsEmpty()) return 0;

    TZorvanArchive archive(nullptr);
    archive.SetName("ServedArchive");
    archive.BlobFolder = quilbase::clsString(fuzzing::TempFolder());
    archive.SetArchive(path);
    archive.SetConnected(true);
    TZorvanServer server(nullptr);
    server.SetZorvanArchive(&archive);
    server.SetHost("127.0.0.1");
    server.SetPort(0);
    server.SetConnected(true);
    if (!server.GetServing()) return 0;

    qsockets::clsTcpPacket packet;
    if (options & 1) {
        packet.Reset();
        packet.Pack_int(qsockets::kCommandLogin);
        packet.Pack_string("fuzz");
        packet.Pack_string(kUser);
        packet.Pack_string(kPassword);
        if (Evaluate(server, packet) != qsockets::kRemoteOk) {
            std::fprintf(stderr, "the accepted login is refused\n");
            std::abort();
        }
    }
    std::string_view rest = input.Rest();
    for (int n = 0; n < kMaxRequests && rest.size() >= 2; ++n) {
        const std::size_t length =
            std::min<std::size_t>(rest.size() - 2, static_cast<std::uint8_t>(rest[0]) |
                                                       static_cast<std::uint8_t>(rest[1]) << 8);
        const std::string_view request = rest.substr(2, length);
        rest.remove_prefix(2 + length);
        quilbase::clsString bytes;
        if (!(options & 2)) {
            packet.Reset();
            bytes =
                quilbase::clsString(packet.View().substr(0, qsockets::clsTcpPacket::kHeaderLength));
        }
        bytes += quilbase::clsString(request);
        const bool whole = ValuesWhole(bytes);
        const std::string before = whole ? std::string() : Tables(archive);
        packet.SetData(bytes);
        const int code = Evaluate(server, packet);
        if (code < qsockets::kRemoteOk || code > qsockets::kRemoteLoginRefused) {
            std::fprintf(stderr, "request %d got no reply (%d)\n", n, code);
            std::abort();
        }
        if (!whole && (code == qsockets::kRemoteOk || Tables(archive) != before)) {
            std::fprintf(stderr, "request %d, its values not whole, was %s\n", n,
                         code == qsockets::kRemoteOk ? "answered done" : "refused but changed data");
            std::abort();
        }
    }
    server.SetConnected(false);
    return 0;
}
