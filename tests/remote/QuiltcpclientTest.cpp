/*
 * Drives a TCP client component and its serving base class over real loopback connections, without
 * the tests starting a thread of their own. Connect points the client at a listener and keeps the
 * accepted end as peer, so what one side writes can be checked on the other. The serving tests
 * send a request through the client, let a component take it from peer with ReadFromSocket, then
 * look at the reply, the counters and the last error. Tests that need other remote settings change
 * shared ones, so they put the saved settings back before their next check.
 */
#include "remote/Quiltcpclient.h"

#include "QuilBase/Basesettings.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"
#include "tests/support/Tcplistener.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using qsockets::clsSocket;
using qsockets::clsTcpPacket;
using quilbase::clsString;

// A client component connected to a listener on 127.0.0.1, with the
// accepted end as a socket of the test.
class TcpClientTest : public ::testing::Test {
protected:
    testsupport::TcpListener listener;
    TQuilTcpClient client{nullptr};
    // Null until Connect has run. Declared last, so it is destroyed before the client and the
    // listener.
    std::unique_ptr<clsSocket> peer;

    void Connect() {
        client.SetHost("");
        client.SetPort(listener.Port());
        client.SetConnected(true);
        // A failure leaves Connect here, so no accept is tried without a connection.
        ASSERT_TRUE(client.GetConnected());
        // The system completes the connection while it waits in the listener's queue, so one
        // thread can connect first and accept afterwards.
        peer.reset(new clsSocket(nullptr, listener.Accept()));
        qsockets::DefaultFilterContext().CreateFilter(peer.get(), false);
    }
};

TEST_F(TcpClientTest, EmptyHostAimsAtTheLoopback) {
    client.SetPort(8000);
    client.SetConnected(true);
    // Holds whether or not something listens on port 8000, as the check is on the address aimed at
    // and not on the outcome.
    EXPECT_EQ(client.GetSocket()->PeerText().ToStd(), "127.0.0.1:8000");
    client.SetConnected(false);
    Connect();
    EXPECT_EQ(client.GetSocket()->PeerText().ToStd(), listener.Address());
    EXPECT_TRUE(client.PingServer());
    client.SetConnected(false);
    EXPECT_FALSE(client.GetConnected());
    EXPECT_FALSE(client.PingServer());
}

TEST_F(TcpClientTest, ARefusedConnectionLeavesItDisconnected) {
    client.SetPort(testsupport::TcpListener().Port()); // closed again at once
    client.SetConnected(true);
    EXPECT_FALSE(client.GetConnected());
}

TEST_F(TcpClientTest, SendWithResetLeavesTheHeaderOnly) {
    Connect();
    clsTcpPacket* packet = client.GetTcpPacket();
    ASSERT_EQ(packet->Length(), clsTcpPacket::kHeaderLength);
    packet->Pack_int(3);
    packet->Pack_string("select");
    // Copied before the send, because the reset that follows it strips the packet down to its
    // header.
    const std::string sent = packet->ToStd();
    ASSERT_TRUE(client.SendPacket(packet, true));
    EXPECT_EQ(packet->Length(), clsTcpPacket::kHeaderLength);
    EXPECT_EQ(packet->Position(), 0);

    clsTcpPacket received;
    ASSERT_TRUE(peer->ReceiveFrame(&received));
    EXPECT_EQ(received.ToStd(), sent);
    // The reply comes back rewound, header first.
    received.Reset();
    received.Pack_int(0);
    ASSERT_TRUE(peer->SendFrame(&received));
    // The packet that carried the request is reused for the reply, whose bytes replace what it
    // held.
    ASSERT_TRUE(client.GetPacket(packet));
    EXPECT_EQ(packet->Position(), 0);
    // Position 0 is the start of the header, so the header has to be read before the first value
    // can be unpacked.
    packet->ReadHeader();
    EXPECT_EQ(packet->UnPack_int(), 0);
    EXPECT_FALSE(client.SendPacket(nullptr, true));
    EXPECT_FALSE(client.GetPacket(nullptr));
}

TEST_F(TcpClientTest, AReplyThatDoesNotComeEndsTheConnection) {
    quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    const quilbase::RemoteSettings saved = settings;
    settings.receiveTimeoutMs = 20;
    quilbase::SetRemoteSettings(settings);
    TQuilTcpClient impatient(nullptr);
    // The short timeout is in force only while impatient is constructed, so it must be taken there
    // and not at the read. The fixture's client was built earlier, under the saved settings.
    quilbase::SetRemoteSettings(saved);
    impatient.SetPort(listener.Port());
    impatient.SetConnected(true);
    // Nobody accepts this connection, yet it counts as connected from the listener's queue. The
    // other end therefore stays silent.
    ASSERT_TRUE(impatient.GetConnected());
    EXPECT_FALSE(impatient.GetPacket(impatient.GetTcpPacket()));
    // The socket is given up along with the wait, so a late reply cannot be taken for the answer
    // to a later request.
    EXPECT_FALSE(impatient.GetSocket()->IsValid());
}

TEST_F(TcpClientTest, MessagesGoUnframedAndComeBackUpToTheirFirstNul) {
    Connect();
    EXPECT_FALSE(client.SendMessage(""));
    EXPECT_TRUE(client.SendMessage("riga"));
    EXPECT_EQ(testsupport::ReceiveExactly(peer->Handle(), 4), "riga");
    // Four bytes and nothing after them: neither a length nor a closing NUL travels with the text.
    EXPECT_FALSE(testsupport::HasBytes(peer->Handle()));

    // With nothing sent yet, the call has to come back empty instead of waiting.
    EXPECT_TRUE(client.GetMessage().IsEmpty());
    // The explicit length 5 keeps the NUL and the two letters after it; without it the string
    // would end at "ab".
    ASSERT_TRUE(testsupport::SendAll(peer->Handle(), std::string("ab\0cd", 5)));
    clsString message;
    // An empty answer can also mean that the bytes have not arrived yet, so the read is repeated
    // until there is text.
    while (message.IsEmpty())
        message = client.GetMessage();
    EXPECT_EQ(message.ToStd(), "ab");
}

TEST_F(TcpClientTest, AnArchiveSendsItsLogLinesThroughTheClient) {
    Connect();
    TZorvanArchive archive(nullptr);
    archive.SetTcpLog(&client);
    archive.Login("x", "", "");
    archive.SetTcpLog(nullptr);
    // The log line is the command and the user name, 5 + 1 + 1 = 7 bytes; the two empty arguments
    // leave no trace in it.
    EXPECT_EQ(testsupport::ReceiveExactly(peer->Handle(), 7), "login x");
    EXPECT_FALSE(testsupport::HasBytes(peer->Handle()));
}

TEST(QuiltcpbaseTest, LockedHoldsBetweenLockAndUnlock) {
    TQuilTcpBase base(nullptr);
    EXPECT_FALSE(base.GetLocked());
    EXPECT_TRUE(base.Lock());
    EXPECT_TRUE(base.Lock()); // recursive for its holder
    EXPECT_TRUE(base.GetLocked());
    // Each Lock needs its own UnLock, so the two above are paired with two here before the lock
    // counts as free.
    EXPECT_TRUE(base.UnLock());
    EXPECT_TRUE(base.UnLock());
    EXPECT_FALSE(base.GetLocked());
    // Without a socket there is nothing to connect, send or read.
    base.SetConnected(true);
    EXPECT_FALSE(base.GetConnected());
    EXPECT_FALSE(base.SendMessage("x"));
    EXPECT_TRUE(base.GetMessage().IsEmpty());
    EXPECT_FALSE(base.PingServer());
}

// A served connection: the client component's socket and the accepted end,
// served by a component of the test.
class ServeTest : public TcpClientTest {
protected:
    clsTcpPacket request;
    void SendRequest() {
        request.Pack_int(3);
        request.Pack_string("select");
        // Sent without a reset, so request keeps its bytes and its length can be compared with
        // what the server counted.
        ASSERT_TRUE(client.SendPacket(&request, false));
    }
};

TEST_F(ServeTest, TheBaseCountsTheRequestAndSendsNothing) {
    Connect();
    TQuilTcpBase base(nullptr);
    SendRequest();
    clsTcpPacket packet;
    EXPECT_TRUE(base.ReadFromSocket(peer.get(), &packet));
    EXPECT_EQ(base.PacketsRead(), 1);
    // Bytes are counted as the length of the packet itself.
    EXPECT_EQ(base.BytesRead(), request.Length());
    EXPECT_EQ(base.PacketsWrite(), 0);
    EXPECT_EQ(base.BytesWrite(), 0);
    EXPECT_EQ(packet.Position(), 0);
    // No bytes wait at the client's end, which shows that the base wrote no reply.
    EXPECT_FALSE(client.GetSocket()->WaitRead(false));
    EXPECT_FALSE(base.ReadFromSocket(nullptr, &packet));
    EXPECT_FALSE(base.ReadFromSocket(peer.get(), nullptr));
}

// Answers each request with its command plus one; raises on command 99.
class EchoServer : public TQuilTcpBase {
public:
    using TQuilTcpBase::TQuilTcpBase;
    // The same packet is request and reply: the command must be read before Reset drops it, and
    // returning true has the packet sent back. Command 3 comes back as 4.
    bool EvaluatePacket(clsTcpPacket* packet) override {
        packet->ReadHeader();
        const int command = packet->UnPack_int();
        if (command == 99) throw std::runtime_error("no such command");
        packet->Reset();
        packet->Pack_int(command + 1);
        return true;
    }
};

TEST_F(ServeTest, ARepliedRequestIsCountedBothWays) {
    Connect();
    EchoServer server(nullptr);
    SendRequest();
    clsTcpPacket packet;
    ASSERT_TRUE(server.ReadFromSocket(peer.get(), &packet));
    EXPECT_EQ(server.PacketsWrite(), 1);
    // After the call, packet holds the reply and no longer the request, so its length is that of
    // the bytes written.
    EXPECT_EQ(server.BytesWrite(), packet.Length());
    clsTcpPacket* reply = client.GetTcpPacket();
    ASSERT_TRUE(client.GetPacket(reply));
    reply->ReadHeader();
    EXPECT_EQ(reply->UnPack_int(), 4);
}

// Answers each request with a block far beyond a small frame cap.
class WordyServer : public TQuilTcpBase {
public:
    using TQuilTcpBase::TQuilTcpBase;
    bool EvaluatePacket(clsTcpPacket* packet) override {
        packet->Reset();
        std::string noise(4096, 'x');
        // Each byte lies in 1 to 255, as the remainder is at most 254 and 1 is added: i = 0 gives
        // 1, i = 1 gives 178. A zero byte would end the text early, since it is packed through
        // c_str.
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>(1 + ((i * 2654435761u) >> 13) % 255);
        packet->Pack_string(noise.c_str());
        return true;
    }
};

// A reply that cannot go in a frame is answered as a request that failed, as
// the server's connections answer it, so the client never waits for it.
TEST_F(ServeTest, AReplyBeyondTheFrameCapGoesAsAFailure) {
    Connect();
    WordyServer server(nullptr);
    SendRequest();
    quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    const quilbase::RemoteSettings saved = settings;
    // Lowered after the request has gone out, so the cap meets the 4096-byte reply and not the
    // sending of the request.
    settings.frameCap = 120;
    quilbase::SetRemoteSettings(settings);
    clsTcpPacket packet;
    // The result is kept and checked after the settings are restored, so the client reads the
    // reply under the usual cap.
    const bool served = server.ReadFromSocket(peer.get(), &packet);
    quilbase::SetRemoteSettings(saved);
    EXPECT_TRUE(served);
    clsTcpPacket* reply = client.GetTcpPacket();
    ASSERT_TRUE(client.GetPacket(reply));
    reply->ReadHeader();
    EXPECT_EQ(reply->UnPack_int(), qsockets::kRemoteFailed);
    // The failure sent in place of the oversized reply counts as one packet written.
    EXPECT_EQ(server.PacketsWrite(), 1);
}

TEST_F(ServeTest, ARequestThatRaisesIsCountedAndGetsNoReply) {
    Connect();
    EchoServer server(nullptr);
    // Packed here instead of through SendRequest, whose command 3 would be answered normally.
    request.Pack_int(99);
    ASSERT_TRUE(client.SendPacket(&request, false));
    clsTcpPacket packet;
    EXPECT_EQ(server.LastError(), clsString());
    EXPECT_FALSE(server.ReadFromSocket(peer.get(), &packet));
    EXPECT_EQ(server.ErrorCount(), 1);
    // Before, why was dropped: only the count told that something failed.
    EXPECT_EQ(server.LastError(), clsString("no such command"));
    // The raise leaves EvaluatePacket midway, and the lock must not stay held because of it, or
    // other threads would wait on it.
    EXPECT_FALSE(server.GetLocked());
    EXPECT_EQ(server.PacketsWrite(), 0);
    EXPECT_FALSE(client.GetSocket()->WaitRead(false));
}

} // namespace
