/*
 * Drives the threaded socket client through its two modes, text and packets. The text tests and
 * the packet frame test run a client over one end of a local socket pair while the test plays the
 * peer on the other end. What the client's thread receives is stored under a mutex, and a
 * condition variable wakes the waiting test. The queue test starts no thread and works on clients
 * with handle -1.
 */
#include "remote/Threadedsocket.h"

#include "remote/Clstcppacket.h"
#include "tests/support/Tcplistener.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using qsockets::clsSocket;
using qsockets::clsSocketClient;
using qsockets::clsTcpPacket;
using quilbase::clsString;

// What the callback received, with a wait for the next text.
struct Received {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> texts;

    // Static, with the object passed as data, because the callback is a plain function pointer. It
    // runs on the client's thread once that is started, hence the lock.
    static int Record(void* data, clsSocket*, const clsString& text) {
        auto* self = static_cast<Received*>(data);
        std::lock_guard<std::mutex> guard(self->lock);
        self->texts.push_back(text.ToStd());
        self->arrived.notify_all();
        return 1;
    }
    // Returns at once if enough texts are already there, since the predicate is checked before
    // sleeping. There is no timeout: a text that never comes hangs the test.
    void WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        arrived.wait(guard, [&] { return texts.size() >= count; });
    }
};

// A text-mode client over one end of a socket pair, recording its callback.
class TextClientTest : public ::testing::Test {
protected:
    testsupport::SocketPair pair;
    clsSocketClient client{nullptr, pair.a, false};
    Received received;

    void SetUp() override {
        qsockets::DefaultFilterContext().CreateFilter(&client, false);
        client.SetCallback(&received, &Received::Record);
    }
    // Joining here matters because received is declared after client and so is destroyed first: a
    // thread still running would record into a dead object. Some tests have already stopped and
    // joined, so both calls are repeated.
    void TearDown() override {
        client.Stop(false);
        client.Join();
        if (pair.b >= 0) ::close(pair.b);
    }
};

TEST_F(TextClientTest, ThreeBytesReachTheCallbackOnce) {
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(testsupport::SendAll(pair.b, "abc"));
    received.WaitFor(1);
    client.Stop(false);
    client.Join();
    // Read without the lock, which is sound only after Join.
    EXPECT_EQ(received.texts, std::vector<std::string>{"abc"});
}

TEST_F(TextClientTest, PostedInputReachesTheCallbackWithoutTraffic) {
    ASSERT_TRUE(client.Start());
    client.PushInput("hello");
    received.WaitFor(1);
    client.Stop(false);
    client.Join();
    EXPECT_EQ(received.texts, std::vector<std::string>{"hello"});
    // Posted input goes to the callback alone; nothing is sent to the peer.
    EXPECT_FALSE(testsupport::HasBytes(pair.b));
}

TEST_F(TextClientTest, PostedOutputGoesOutUnframed) {
    ASSERT_TRUE(client.Start());
    client.PushOutput("raw\x01 text", false);
    // 3 bytes of "raw", the byte 1 and 5 of " text" make 9, with no header before them.
    EXPECT_EQ(testsupport::ReceiveExactly(pair.b, 9), "raw\x01 text");
}

TEST_F(TextClientTest, PeerThatClosesEndsTheThread) {
    ASSERT_TRUE(client.Start());
    ::close(pair.b);
    // Keeps TearDown from closing the same descriptor twice.
    pair.b = -1;
    // Returns because the thread ended by itself.
    client.Join();
    EXPECT_FALSE(client.IsValid());
}

TEST_F(TextClientTest, WithoutACallbackTextIsDropped) {
    client.SetCallback(nullptr, nullptr);
    client.PushInput("x");
    // Called on the test's own thread, as the client was never started.
    EXPECT_EQ(client.ExtractMessage(), 0);
    EXPECT_TRUE(client.PopInput().IsEmpty());
}

TEST(ThreadedsocketTest, QueuesByModeAndClearQueuesEmptiesThemAll) {
    clsSocketClient text(nullptr, -1, false);
    EXPECT_FALSE(text.NewInPacket());
    EXPECT_FALSE(text.NewOutPacket());
    EXPECT_EQ(text.InPackets().Count(), 0);

    clsSocketClient packets(nullptr, -1, true);
    EXPECT_TRUE(packets.NewInPacket());
    EXPECT_TRUE(packets.NewInPacket());
    EXPECT_TRUE(packets.NewOutPacket());
    // The caller owns a popped packet, hence the delete below. One input and one output packet
    // stay queued for ClearQueues.
    clsTcpPacket* first = clsSocketClient::PopPacket(packets.InPackets());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Length(), clsTcpPacket::kHeaderLength);
    delete first;
    packets.PushInput("in");
    packets.PushOutput("out", false);
    // The packets still queued are freed (the leak check sees any left).
    EXPECT_TRUE(packets.ClearQueues());
    EXPECT_EQ(packets.InPackets().Count(), 0);
    EXPECT_EQ(packets.OutPackets().Count(), 0);
    EXPECT_TRUE(packets.PopInput().IsEmpty());
    EXPECT_TRUE(packets.PopOutput().IsEmpty());
    EXPECT_EQ(clsSocketClient::PopPacket(packets.InPackets()), nullptr);
    // Queued packets left at destruction are freed too.
    EXPECT_TRUE(packets.NewOutPacket());
}

// A packet-mode client that hands the packets it receives to the test.
class PacketClient : public clsSocketClient {
public:
    explicit PacketClient(int handle) : clsSocketClient(nullptr, handle, true) {}
    // The thread must end before lock, arrived and bytes are destroyed; the base destructor runs
    // too late for that.
    ~PacketClient() override { StopAndWait(); }
    bool OnPacket(clsTcpPacket* packet) override {
        std::lock_guard<std::mutex> guard(lock);
        bytes.push_back(packet->ToStd());
        arrived.notify_all();
        return true;
    }
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> bytes;
};

TEST(ThreadedsocketTest, PacketModeHandsEachFrameToOnPacket) {
    testsupport::SocketPair pair;
    PacketClient client(pair.a);
    qsockets::DefaultFilterContext().CreateFilter(&client, false);
    clsSocket peer(nullptr, pair.b);
    qsockets::DefaultFilterContext().CreateFilter(&peer, false);
    ASSERT_TRUE(client.Start());
    clsTcpPacket packet;
    packet.Pack_string("request");
    ASSERT_TRUE(peer.SendFrame(&packet));
    {
        // The block releases the lock before Join, so an OnPacket call still under way can finish.
        std::unique_lock<std::mutex> guard(client.lock);
        client.arrived.wait(guard, [&] { return !client.bytes.empty(); });
        EXPECT_EQ(client.bytes.front(), packet.ToStd());
    }
    client.Stop(false);
    peer.Close();
    client.Join();
}

} // namespace
