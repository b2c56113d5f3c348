#include "remote/Clssocketserver.h"

#include "QuilBase/Clsstrings.h"
#include "remote/Archivesocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Threadedsocket.h"
#include "tests/support/Hangbound.h"
#include "tests/support/NoDescriptorsLeft.h"
#include "tests/support/Tcplistener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using qsockets::clsSocketClient;
using qsockets::clsSocketServer;
using quilbase::clsString;

namespace {

// A client connected to the server's port.
std::unique_ptr<clsSocketClient> ConnectTo(const clsSocketServer& server) {
    auto client = std::make_unique<clsSocketClient>(nullptr, -1, false);
    client->SetAddress(
        clsString(("127.0.0.1:" + std::to_string(ntohs(server.PeerAddress().sin_port))).c_str()),
        0);
    EXPECT_TRUE(client->Open(true, clsString(), nullptr));
    return client;
}

TEST(ClssocketserverTest, AnAddressWithoutHostIsTheLoopback) {
    qsockets::clsZorvanServer server(nullptr);
    EXPECT_EQ(ntohl(server.PeerAddress().sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(server.PeerAddress().sin_port), 8080);
    EXPECT_FALSE(server.OnPacket(nullptr));
}

TEST(ClssocketserverTest, AcceptListsTheClientAndTellsOnceOfTheChange) {
    clsSocketServer server("127.0.0.1:0");
    ASSERT_TRUE(server.Start(true, clsString()));
    EXPECT_NE(ntohs(server.PeerAddress().sin_port), 0); // the system's port, read back
    server.TakeListChanged();
    auto client = ConnectTo(server);
    ASSERT_TRUE(server.WaitForConnection(testsupport::kHangBoundMs));
    std::shared_ptr<clsSocketClient> accepted = server.Accept();
    ASSERT_NE(accepted, nullptr);
    EXPECT_TRUE(server.TakeListChanged());
    EXPECT_FALSE(server.TakeListChanged());
    quilbase::clsStrings list;
    ASSERT_EQ(server.GetClients(list), 1);
    // Its peer text, "+", and the empty address text of an accepted socket.
    EXPECT_EQ(list.ValueAt(0), accepted->PeerText() + "+");
    EXPECT_EQ(server.FindClient(accepted->PeerText()), accepted);

    server.OnDisconnect(accepted->PeerText());
    EXPECT_EQ(server.ClientCount(), 0);
    EXPECT_TRUE(server.TakeListChanged());
    // The connection thread's hold keeps the socket alive after the list let go.
    EXPECT_TRUE(accepted->IsValid());
    server.DisconnectAll();
    EXPECT_FALSE(accepted->IsValid());
}

// A server that makes no client for a handle closes the handle at once.
class RefusingServer : public clsSocketServer {
public:
    RefusingServer() : clsSocketServer("127.0.0.1:0") {}
    ~RefusingServer() override { StopAndWait(); }
    clsSocketClient* NewClient(int) override { return nullptr; }
};

TEST(ClssocketserverTest, AHandleWithoutClientIsClosedAtOnce) {
    RefusingServer server;
    ASSERT_TRUE(server.Start(true, clsString()));
    auto client = ConnectTo(server);
    ASSERT_TRUE(server.WaitForConnection(testsupport::kHangBoundMs));
    EXPECT_EQ(server.Accept(), nullptr);
    EXPECT_EQ(server.ClientCount(), 0);
    char byte = 0;
    EXPECT_FALSE(client->ReadExact(&byte, 1, true)); // the end of the stream
}

// A server that records the waits after refused accepts instead of waiting.
class RecordingServer : public clsSocketServer {
public:
    RecordingServer() : clsSocketServer("127.0.0.1:0") {}
    ~RecordingServer() override {
        StopAndWait();
        DisconnectAll(); // the accepted client's thread ends before this server does
    }
    std::vector<int> waits;

protected:
    void BackOff(int milliseconds) override { waits.push_back(milliseconds); }
};

using testsupport::NoDescriptorsLeft;

// A pending connection stays readable while the system refuses to accept
// it: the accepting thread waits longer each time and logs it once.
TEST(ClssocketserverTest, WithoutDescriptorsAcceptWaitsLongerEachTimeAndLogsOnce) {
    RecordingServer server;
    ASSERT_TRUE(server.Start(true, clsString()));
    auto client = ConnectTo(server);
    ASSERT_TRUE(server.WaitForConnection(testsupport::kHangBoundMs));
    testing::internal::CaptureStdout();
    {
        NoDescriptorsLeft exhausted;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(server.Accept(), nullptr);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.waits, (std::vector<int>{10, 20, 40, 80, 160, 320, 640, 1000, 1000}));
    std::size_t lines = 0;
    for (std::size_t at = log.find("accept refused"); at != std::string::npos;
         at = log.find("accept refused", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    // With descriptors again the connection is taken, without a wait.
    EXPECT_NE(server.Accept(), nullptr);
    EXPECT_EQ(server.waits.size(), 9u);
}

TEST(ClssocketserverTest, APlainServerEndsItsLoopOnExitInAnyCase) {
    clsSocketServer server("127.0.0.1:0");
    ASSERT_TRUE(server.clsThread::Start()); // the loop listens by itself
    server.PushInput("EXIT");
    server.Join(); // would not return while the loop ran
    EXPECT_FALSE(server.IsRunning());
    // It listened before it ended; the listening socket stays open.
    EXPECT_EQ(server.GetState(), qsockets::clsSocket::kOpen);
}

TEST(ClssocketserverTest, CloseDeadClientsReachesOnClosedOutsideTheLock) {
    qsockets::clsZorvanServer server(nullptr);
    server.SetAddress("127.0.0.1:0", 0);
    ASSERT_TRUE(server.Start(true, clsString()));
    auto client = ConnectTo(server);
    ASSERT_TRUE(server.WaitForConnection(testsupport::kHangBoundMs));
    std::shared_ptr<clsSocketClient> accepted = server.Accept();
    ASSERT_NE(accepted, nullptr);
    accepted->Close();
    server.CloseDeadClients();
    EXPECT_EQ(server.ClientCount(), 0);
}

} // namespace
