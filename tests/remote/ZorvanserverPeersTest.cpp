// What one peer of the remote archive server can do to the others: a peer
// that never reads its replies, a connection whose thread cannot start. Each
// case runs against the real server through real sockets at the loopback.
#include "QuilBase/Basesettings.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Thread.h"
#include "remote/Clssocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Serverthread.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Bounded.h"
#include "tests/support/Floodpeers.h"
#include "tests/support/Frames.h"
#include "tests/support/Hangbound.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::Frame;
using testsupport::RawClient;
using testsupport::RemoteServer;

namespace {

class ServerPeersTest : public testsupport::RemoteServerTest {
protected:
    int Connections() { return Server().GetServerThread()->ConnectionCount(); }
};

// The condition is what the test waits for; the hang bound only turns a hang
// into a failure.
using testsupport::kHangBound;

bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The bytes of one request frame without arguments.
std::string RequestFrame(int command) {
    clsTcpPacket packet;
    BeginRequest(packet, command);
    return Frame(std::string(packet.c_str(), static_cast<std::size_t>(packet.Length())));
}

// A peer that sends requests and never reads a reply. Its receive buffer is
// kept small, and so is the send buffer of the server's end of the
// connection (ShrinkServerEnd), so a few thousand small replies fill what the
// system holds for the connection and the server's writes find no room. Left
// to itself the system lets a send buffer grow to megabytes, and filling that
// with replies of a few bytes takes the server tens of seconds.
class DeafPeer {
public:
    explicit DeafPeer(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    ~DeafPeer() { ::close(fd_); }
    DeafPeer(const DeafPeer&) = delete;
    DeafPeer& operator=(const DeafPeer&) = delete;

    bool Connected() const { return connected_; }
    // The server runs in this process: its end of this connection is the
    // socket among the process's descriptors whose peer is this one's own
    // address. Its send buffer is set small, which also stops the system
    // from growing it. False when no such socket is found.
    bool ShrinkServerEnd() const {
        sockaddr_in own{};
        socklen_t ownSize = sizeof own;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0) return false;
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            int fd = -1;
            const std::string name = entry.path().filename().string();
            if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{})
                continue;
            sockaddr_in peer{};
            socklen_t peerSize = sizeof peer;
            if (fd == fd_ ||
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
                peerSize != sizeof peer || peer.sin_family != AF_INET ||
                peer.sin_port != own.sin_port || peer.sin_addr.s_addr != own.sin_addr.s_addr)
                continue;
            const int small = 4096;
            found = ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small) == 0;
        }
        return found;
    }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Sends the bytes again and again until the server ends the connection
    // (true) or `done` says so; false when the guard runs out first.
    bool FloodUntilClosed(const std::string& bytes, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kHangBound;
        std::size_t at = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            pollfd entry{fd_, POLLOUT, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const ssize_t r =
                ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
            if (r > 0) at = (at + static_cast<std::size_t>(r)) % bytes.size();
        }
        return false;
    }

private:
    int fd_;
    bool connected_ = false;
};

// --- Writes with a deadline --------------------------------------------------------------------

TEST_F(ServerPeersTest, APeerThatNeverReadsItsRepliesIsClosedAndFreesItsPlace) {
    RestartWith([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = 300;
        s.frameTimeoutMs = 300;
        s.connectionCap = 1;
        s.loginShare = 1;
        s.userShare = 1;
    });
    struct Row {
        const char* what;
        bool loggedIn;
    };
    const Row rows[] = {
        // The login deadline holds while the server waits to write.
        {"not logged in", false},
        // The write's own deadline, as a started frame's read has.
        {"logged in", true},
    };
    // One frame built once and repeated: building a packet costs more than
    // sending it.
    const std::string request = RequestFrame(16);
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += request;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DeafPeer peer(Port());
        ASSERT_TRUE(peer.Connected());
        ASSERT_TRUE(WaitUntil([&] { return Connections() == 1; }));
        ASSERT_TRUE(peer.ShrinkServerEnd());
        if (row.loggedIn) {
            // Its reply is never read either.
            clsTcpPacket packet;
            BeginRequest(packet, 25);
            packet.Pack_string("any name");
            packet.Pack_string(testsupport::kRemoteUser);
            packet.Pack_string(testsupport::kRemotePassword);
            ASSERT_TRUE(peer.Send(
                Frame(std::string(packet.c_str(), static_cast<std::size_t>(packet.Length())))));
        }
        EXPECT_TRUE(peer.FloodUntilClosed(flood, [&] { return Connections() == 0; }))
            << "the server still waits to write to a peer that reads nothing";
        Server().GetServerThread()->WaitForConnections(0);
    }
    // The place is free again for an honest client. The short login time-out
    // holds for it too: it logs in with as many fresh connections as a slow
    // machine takes.
    std::unique_ptr<RawClient> honest;
    ASSERT_EQ(testsupport::LogInUntilServed(Server(), honest), 0);
    clsTcpPacket packet;
    BeginRequest(packet, 16);
    EXPECT_EQ(honest->Call(packet), 0);
}

// --- Memory of large requests ------------------------------------------------------------------

TEST_F(ServerPeersTest, ALargeRequestHoldsItsBytesOnceWhileServedAndGivesThemBackAfter) {
    using testsupport::HeapWatch;
    if (!HeapWatch::Available()) GTEST_SKIP() << "needs the sanitizer allocator's hooks";
    constexpr std::int64_t kUnpacked = 32 << 20;
    constexpr std::int64_t kSlack = 8 << 20;
    constexpr int kPeers = 4;
    std::string frame;
    {
        // A request of 32 MiB that travels as a frame of some 32 KiB.
        clsTcpPacket packet;
        BeginRequest(packet, 16);
        packet.Pack_string(quilbase::clsString(std::string_view(std::string(kUnpacked, '\0'))));
        frame = Frame(std::string(packet.c_str(), static_cast<std::size_t>(packet.Length())));
    }
    ASSERT_LT(frame.size(), 64u * 1024);
    std::vector<std::unique_ptr<RawClient>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.push_back(std::make_unique<RawClient>(Port()));
        ASSERT_EQ(peers.back()->Login(), 0);
    }
    const std::int64_t before = HeapWatch::Now();
    HeapWatch::ResetPeak();
    for (auto& peer : peers)
        ASSERT_TRUE(peer->SendBytes(frame));
    clsTcpPacket reply;
    for (auto& peer : peers)
        EXPECT_NE(peer->Reply(reply), RawClient::kClosed);
    // Each connection held the request's bytes once, not a copy beside them.
    EXPECT_LE(HeapWatch::Peak() - before, kPeers * (kUnpacked + kUnpacked / 4) + kSlack);
    // A small request after: the large one's memory went when it was answered.
    for (auto& peer : peers) {
        BeginRequest(reply, 16);
        EXPECT_EQ(peer->Call(reply), 0);
    }
    EXPECT_LE(HeapWatch::Now() - before, kSlack);
}

// --- What a session leaves ------------------------------------------------------------------------

// The peer text the server knows the client by: its own address and port.
std::string PeerTextOf(RawClient& client) {
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (::getsockname(client.Socket().Descriptor(), reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return std::string();
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &own.sin_addr, address, sizeof address);
    return std::string(address) + ":" + std::to_string(ntohs(own.sin_port));
}

// Before, every login and close left 173 bytes behind for good (10,000
// cycles: 1.7 MiB): the engine's place of the session and the component's
// entry of the connection's peer text were never given back. A few hundred
// cycles tell as much: every list the server keeps per connection is as long
// after them as before, and the heap holds no more than a few bytes a cycle.
// The heap is read over two spans of cycles: what a cycle keeps shows in
// both, a buffer that grows once (a list's, the allocator's) in one only.
// The 10,000 cycles and the server's resident size are a benchmark's
// (bench/SessionsBench.cpp).
TEST_F(ServerPeersTest, LoginsAndClosesLeaveNothingBehind) {
    using testsupport::HeapWatch;
    const bool watched = HeapWatch::Available();
    constexpr int kSpan = 200;
    // Eight bytes a cycle, and room for what buffers keep once.
    constexpr std::int64_t kBound = kSpan * 8 + 1024;
    std::string lastPeer;
    const auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            {
                RawClient client(Port());
                ASSERT_EQ(client.Login(), 0) << i;
                lastPeer = PeerTextOf(client);
            }
            // The server ends a session as its connection ends: a few are
            // let pile up, never more than the places.
            if (i % 64 == 63) Server().GetServerThread()->WaitForConnections(0);
        }
        Server().GetServerThread()->WaitForConnections(0);
    };
    // What the server keeps per connection, list by list.
    const auto lists = [&] {
        const TZorvanServer::ArchiveHold served = Served();
        auto* sockets = dynamic_cast<const qsockets::clsSocketServer*>(Server().GetSocket());
        return std::vector<int>{served->GetEngine()->GetUserCount(),
                                served->GetPeerUserID(clsString(lastPeer.c_str())),
                                sockets ? sockets->ClientCount() : -1,
                                Server().GetServerThread()->ConnectionCount()};
    };
    // Lists and buffers grow to what the cycles need once.
    cycles(100);
    const std::vector<int> before = lists();
    std::int64_t least = INT64_MAX;
    for (int span = 0; span < 2; ++span) {
        const std::int64_t bytes = HeapWatch::Now();
        cycles(kSpan);
        least = std::min(least, HeapWatch::Now() - bytes);
        EXPECT_EQ(lists(), before) << "after span " << span;
    }
    EXPECT_EQ(Served()->GetPeerUserID(clsString(lastPeer.c_str())), -1) << lastPeer;
    if (watched) {
        RecordProperty("bytes_kept", std::to_string(least));
        EXPECT_LE(least, kBound);
    }
}

// --- A thread that does not start ----------------------------------------------------------------

TEST_F(ServerPeersTest, AConnectionWhoseThreadCannotStartIsClosedAndTheServerAcceptsOn) {
    {
        TThread::FailingStarts failing(1);
        RawClient refused(Port());
        clsTcpPacket reply;
        // No reply comes: the server closes the connection it cannot serve.
        EXPECT_EQ(refused.Reply(reply), RawClient::kClosed);
    }
    Server().GetServerThread()->WaitForConnections(0);
    RawClient next(Port());
    ASSERT_EQ(next.Login(), 0);
    clsTcpPacket packet;
    BeginRequest(packet, 16);
    EXPECT_EQ(next.Call(packet), 0);
}


// --- A request whose connection is gone --------------------------------------------------------

constexpr int kSqlExecute = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlExecute));
constexpr int kQueryStr = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::QueryStr));

// The name of the row of Clienti so named, as the client reads it; "" when
// there is none.
std::string ReadName(RawClient& client, const std::string& name) {
    clsTcpPacket packet;
    BeginRequest(packet, kQueryStr);
    packet.Pack_string(("select Nome from Clienti where Nome='" + name + "'").c_str());
    packet.Pack_string("");
    packet.Pack_bool(false);
    EXPECT_EQ(client.Call(packet), 0);
    clsString read;
    packet.UnPack_string(read);
    return read.ToStd();
}

// The server's end of the client's connection; null when it is not listed.
std::shared_ptr<qsockets::clsSocketClient> ServerEndOf(TZorvanServer& server, RawClient& client) {
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (::getsockname(client.Socket().Descriptor(), reinterpret_cast<sockaddr*>(&own), &size) != 0)
        return nullptr;
    const auto* sockets = dynamic_cast<const qsockets::clsSocketServer*>(server.GetSocket());
    for (int i = 0; sockets && i < sockets->ClientCount(); ++i) {
        std::shared_ptr<qsockets::clsSocketClient> end = sockets->ClientAt(i);
        if (end && end->PeerAddress().sin_port == own.sin_port &&
            end->PeerAddress().sin_addr.s_addr == own.sin_addr.s_addr)
            return end;
    }
    return nullptr;
}

// Bytes of the descriptor's queue that ioctl reports (what is unread, or
// what is sent and not yet taken by the peer); -1 on failure.
int Queued(int fd, unsigned long request) {
    int bytes = 0;
    return ::ioctl(fd, request, &bytes) == 0 ? bytes : -1;
}

// Before, a connection thread that waited for the component's lock with a
// request in hand evaluated it whatever had become of its connection: a
// client that cut its connection before the answer, came back from the same
// address and read, could miss its insert and see it appear later (171 of
// 989 cut inserts absent at that read, 88 of those there afterwards). Now a
// request whose connection ended before its evaluation began is dropped,
// so what the client reads when it is back stays so.
TEST_F(ServerPeersTest, ARequestWhoseConnectionEndedBeforeItsTurnIsNeverDone) {
    struct Case {
        const char* how;
        bool reset;
        const char* name;
    };
    const Case cases[] = {
        {"closed", false, "Dario"},
        {"reset", true, "Elena"},
    };
    constexpr const char* kFrom = "127.0.0.7";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto cut = std::make_unique<RawClient>(Port(), kFrom);
        ASSERT_EQ(cut->Login(), 0);
        const std::shared_ptr<qsockets::clsSocketClient> end = ServerEndOf(Server(), *cut);
        ASSERT_NE(end, nullptr);
        {
            // The program holds the archive (a save, say): the insert waits
            // for it.
            const TZorvanServer::ArchiveHold held = Served();
            clsTcpPacket packet;
            BeginRequest(packet, kSqlExecute);
            packet.Pack_string(("insert into Clienti(Nome,Eta) values('" + std::string(c.name) +
                                "',40)")
                                   .c_str());
            ASSERT_TRUE(cut->Socket().SendFrame(&packet));
            // The server has taken every byte of it: its connection thread
            // holds the request.
            const qsockets::DescriptorUse server(*end);
            ASSERT_GE(server.Fd(), 0);
            ASSERT_TRUE(WaitUntil([&] {
                return Queued(cut->Socket().Descriptor(), SIOCOUTQ) == 0 &&
                       Queued(server.Fd(), FIONREAD) == 0;
            }));
            if (c.reset) {
                const linger now{1, 0};
                ::setsockopt(cut->Socket().Descriptor(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            }
            cut.reset();
            // The server's end has seen it end.
            ASSERT_TRUE(WaitUntil([&] {
                pollfd entry{server.Fd(), POLLRDHUP, 0};
                return ::poll(&entry, 1, 0) > 0;
            }));
        }
        // The client is back from the same address and reads.
        RawClient back(Port(), kFrom);
        ASSERT_EQ(back.Login(), 0);
        EXPECT_EQ(ReadName(back, c.name), "");
        // The cut connection's thread is over: the insert has not come since.
        testsupport::WithinBound([&] { Server().GetServerThread()->WaitForConnections(1); });
        EXPECT_EQ(ReadName(back, c.name), "");
    }
}


// --- Places shared with a flood -----------------------------------------------------------------

// Before, a newcomer that found its address's share, or the server's cap,
// held by connections not logged in took the place of the oldest of them,
// whatever it had sent: an honest login from the address of a silent flood,
// which opens again every place it loses, was closed without a word unless
// the server had answered it before the flood came round (20, 18 and 15 of
// 20 tries welcomed in three runs). Here the archive is busy while the flood
// comes round. Now a newcomer takes the place of a silent connection first,
// of its own address first: a login that has come keeps its place while a
// silent connection is there to give one.
TEST_F(ServerPeersTest, AnHonestLoginFromTheAddressOfASilentFloodIsWelcomedEveryTime) {
    const quilbase::RemoteSettings defaults = quilbase::DefaultRemoteSettings();
    struct Case {
        const char* what;
        int cap;
        int share;
    };
    const Case cases[] = {
        {"at its address's share", defaults.connectionCap, defaults.loginShare},
        {"at the server's cap", defaults.loginShare, 0},
    };
    constexpr const char* kFrom = "127.0.0.2";
    constexpr int kTries = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartWith([&](quilbase::RemoteSettings& s) {
            // Nobody is closed for not logging in while the test runs.
            s.loginTimeoutMs = testsupport::kHangBoundMs;
            s.connectionCap = c.cap;
            s.loginShare = c.share;
            // One user name's share is within the places.
            s.userShare = std::min(defaults.userShare, c.cap);
        });
        const int places = c.share > 0 ? c.share : c.cap;
        testsupport::Stallers flood(Port(), true);
        for (int i = 0; i < places; ++i)
            flood.Open(kFrom);
        int welcomed = 0;
        for (int i = 0; i < kTries; ++i) {
            RawClient honest(Port(), kFrom);
            const int fd = honest.Socket().Descriptor();
            {
                // The program holds the archive (a save, say): the login
                // waits for it while the flood comes round.
                const TZorvanServer::ArchiveHold busy = Served();
                ASSERT_TRUE(
                    honest.SendLogin(testsupport::kRemoteUser, testsupport::kRemotePassword));
                // The server's end has every byte of it.
                ASSERT_TRUE(WaitUntil([&] { return Queued(fd, SIOCOUTQ) == 0; }));
                // Round once, all the flood's places taken again, and one
                // more: the place of the honest would have been the oldest.
                for (int turn = 0; turn <= places; ++turn) {
                    const int reopened = flood.ReopenClosed(fd);
                    if (reopened < 0) break;
                    ASSERT_GE(reopened, 1) << "try " << i << ", turn " << turn;
                }
            }
            clsTcpPacket reply;
            if (honest.Reply(reply) == 0) ++welcomed;
        }
        EXPECT_EQ(welcomed, kTries);
    }
}

} // namespace
