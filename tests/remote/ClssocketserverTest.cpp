#include "remote/Clssocketserver.h"

#include "QuilBase/Clsstrings.h"
#include "remote/Clssocketclient.h"
#include "remote/Clstcppacket.h"
#include "remote/Clszorvanserver.h"
#include "tests/support/Tcplistener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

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
    ASSERT_TRUE(server.WaitForConnection(10000));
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
    ASSERT_TRUE(server.WaitForConnection(10000));
    EXPECT_EQ(server.Accept(), nullptr);
    EXPECT_EQ(server.ClientCount(), 0);
    char byte = 0;
    EXPECT_FALSE(client->ReadExact(&byte, 1, true)); // the end of the stream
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
    ASSERT_TRUE(server.WaitForConnection(10000));
    std::shared_ptr<clsSocketClient> accepted = server.Accept();
    ASSERT_NE(accepted, nullptr);
    accepted->Close();
    server.CloseDeadClients();
    EXPECT_EQ(server.ClientCount(), 0);
}

} // namespace
