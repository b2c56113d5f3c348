// What becomes of a connection or a session whose end raises at one of its
// steps: the steps after it still run, the connection and its session end as
// they would, why is in the server's log with the peer (and the session),
// and the server serves the next peer.
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Sysutils.h"
#include "remote/Archivesocketserver.h"
#include "remote/Clssocket.h"
#include "remote/Clssocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Serverthread.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using qsockets::clsSocketClient;
using qsockets::clsSocketFilter;
using qsockets::clsSocketServer;
using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::RawClient;

namespace {

// The steps that raise next. Each raises once, so a later close (a
// destructor's among them) meets no raise.
struct Faults {
    std::atomic<bool> write{false};           // the next write on a connection
    std::atomic<bool> close{false};           // the next close of an open connection, once closed
    std::atomic<bool> closeAgain{false};      // the next close of a connection already closed
    std::atomic<bool> receive{false};         // the next receive of a connection thread
    std::atomic<bool> connectionEnded{false}; // the socket server's end of a connection, after it
    std::atomic<bool> peerEnd{false};         // the component's disconnect of a peer, before it
    std::atomic<bool> removeUser{false};      // the archive's end of a session by id, before it
    std::atomic<bool> removePeerUser{false};  // the archive's end of a peer's session, before it
};

void RaiseIf(std::atomic<bool>& armed, const char* message) {
    if (armed.exchange(false)) throw Exception(message);
}

// A connection's byte pipe whose writes raise when told to.
class RaisingWrites : public clsSocketFilter {
public:
    RaisingWrites(std::unique_ptr<clsSocketFilter> inner, Faults& faults)
        : clsSocketFilter(inner->Socket(), inner->Context()), inner_(std::move(inner)),
          faults_(faults) {}
    int Read(void* buffer, int size, int wait) override { return inner_->Read(buffer, size, wait); }
    int Write(const void* data, int length) override {
        RaiseIf(faults_.write, "the send was refused");
        return inner_->Write(data, length);
    }

private:
    std::unique_ptr<clsSocketFilter> inner_;
    Faults& faults_;
};

// An accepted connection whose writes, closes and receives raise when told to.
class SeamClient : public clsSocketClient {
public:
    SeamClient(clsSocketServer* owner, int handle, Faults& faults)
        : clsSocketClient(owner, handle, true), faults_(faults) {}
    bool SetFilter(std::unique_ptr<clsSocketFilter> filter) override {
        if (filter) filter = std::make_unique<RaisingWrites>(std::move(filter), faults_);
        return clsSocketClient::SetFilter(std::move(filter));
    }
    void Close() override {
        const bool open = IsValid();
        clsSocketClient::Close();
        if (open)
            RaiseIf(faults_.close, "the close was refused");
        else
            RaiseIf(faults_.closeAgain, "the second close was refused");
    }
    bool ReceiveAndDispatch(clsTcpPacket* packet) override {
        RaiseIf(faults_.receive, "the frame reader broke");
        return clsSocketClient::ReceiveAndDispatch(packet);
    }

private:
    Faults& faults_;
};

class SeamSocketServer : public qsockets::clsZorvanServer {
public:
    SeamSocketServer(TZorvanServer* owner, Faults& faults)
        : clsZorvanServer(owner), faults_(faults) {}
    clsSocketClient* NewClient(int handle) override {
        return new SeamClient(this, handle, faults_);
    }
    void OnConnectionEnded(const clsString& peer, int session, std::uint64_t load) override {
        clsZorvanServer::OnConnectionEnded(peer, session, load);
        RaiseIf(faults_.connectionEnded, "the list refused the end");
    }

private:
    Faults& faults_;
};

class SeamServer : public TZorvanServer {
public:
    explicit SeamServer(Faults& faults) : TZorvanServer(nullptr), faults_(faults) {}
    ~SeamServer() override {
        SetConnected(false);
        CloseSocketServer();
    }
    bool CreateSocketServer() override {
        CloseSocketServer();
        auto server = std::make_unique<SeamSocketServer>(this, faults_);
        listening = server.get();
        auto thread = std::make_unique<TServerThread>(true, server.get());
        SetSocketServer(std::move(server), std::move(thread));
        return true;
    }
    bool Disconnect(const clsString& peer) override {
        RaiseIf(faults_.peerEnd, "the peer's stop was refused");
        return TZorvanServer::Disconnect(peer);
    }
    SeamSocketServer* listening = nullptr;

private:
    Faults& faults_;
};

class RaisingArchive : public TZorvanArchive {
public:
    explicit RaisingArchive(Faults& faults) : TZorvanArchive(nullptr), faults_(faults) {}
    bool RemoveUser(const int id) override {
        RaiseIf(faults_.removeUser, "the session list refused");
        return TZorvanArchive::RemoveUser(id);
    }
    bool RemovePeerUser(const clsString& name) override {
        RaiseIf(faults_.removePeerUser, "the peer's session list refused");
        return TZorvanArchive::RemovePeerUser(name);
    }

private:
    Faults& faults_;
};

// A server with the seams on the fixture archive, logging to server.log.
struct Served {
    explicit Served(const testsupport::TempDir& dir) : log(dir.File("server.log")) {
        const std::string path = dir.File("a.qvx");
        archive.SetName("ServedArchive");
        archive.BlobFolder = clsString(dir.Path().c_str());
        archive.SetArchive(clsString(path.c_str()));
        archive.SetConnected(true);
        EXPECT_TRUE(archive.GetConnected());
        server.SetZorvanArchive(&archive);
        server.SetLogFile(clsString(log.c_str()));
        server.SetHost("127.0.0.1");
        server.SetPort(0);
        server.SetConnected(true);
        EXPECT_TRUE(server.GetServing());
    }
    std::string Log() const { return testsupport::ReadWholeFile(log); }
    // The peer text of the one listed connection.
    clsString Peer() {
        quilbase::clsStrings clients;
        EXPECT_EQ(server.GetClientsList(clients), 1);
        const std::string entry = clients.ValueAt(0).ToStd();
        return clsString(entry.substr(0, entry.find('+')).c_str());
    }
    bool SessionLives(int id) { return server.HoldArchive()->GetEngine()->GetUser(id) != nullptr; }
    void WaitForTheEnd() { server.GetServerThread()->WaitForConnections(0); }

    std::string log;
    Faults faults;
    RaisingArchive archive{faults};
    SeamServer server{faults};
};

// One request the server answers with 0 to a logged-in connection.
int CountTables(RawClient& client) {
    clsTcpPacket packet;
    BeginRequest(packet, 16);
    return client.Call(packet);
}

struct EndCase {
    const char* what;
    std::atomic<bool> Faults::*armed;
    // How the connection is made to end.
    enum { PeerCloses, ServerDisconnects, ListDropsPeer, ReadingRaises } how;
    // What the log says, "@" standing for the peer text and "#" for the
    // session.
    const char* logged;
    bool sessionEnds;
};

std::string WithSession(std::string text, int session) {
    const std::size_t at = text.find('#');
    if (at != std::string::npos) text.replace(at, 1, std::to_string(session));
    return text;
}

// Ends a logged-in connection as the case says, with its step armed to
// raise, and checks what is left.
void RunEndCase(const EndCase& c) {
    testsupport::TempDir dir;
    testsupport::WriteFixtureArchive(dir.File("a.qvx"));
    Served served(dir);
    auto client = std::make_unique<RawClient>(served.server.GetPort());
    ASSERT_EQ(client->Login(), 0);
    const int session = client->UserId();
    const std::string peer = served.Peer().ToStd();
    std::string expected = WithSession(c.logged, session);
    for (std::size_t at = expected.find('@'); at != std::string::npos;
         at = expected.find('@', at + peer.size()))
        expected.replace(at, 1, peer);

    (served.faults.*c.armed) = true;
    switch (c.how) {
    case EndCase::PeerCloses:
        client.reset();
        served.WaitForTheEnd();
        break;
    case EndCase::ServerDisconnects:
        served.server.Disconnect(clsString(peer.c_str()));
        // The log is written before the disconnect answers, so one that
        // left the connection open fails here, not in a wait for its end.
        ASSERT_NE(served.Log().find(expected), std::string::npos) << served.Log();
        served.WaitForTheEnd();
        break;
    case EndCase::ListDropsPeer:
        served.server.listening->OnDisconnect(clsString(peer.c_str()));
        EXPECT_EQ(served.server.listening->ClientCount(), 0);
        // The connection itself goes on until its peer closes.
        EXPECT_EQ(CountTables(*client), 0);
        client.reset();
        served.WaitForTheEnd();
        break;
    case EndCase::ReadingRaises:
        // A request makes the thread read again, if it already waits in
        // a reading begun before the raise was set: that reading
        // answers it, and the next raises.
        CountTables(*client);
        served.WaitForTheEnd();
        break;
    }
    EXPECT_FALSE(served.faults.*c.armed) << "the step never ran";
    EXPECT_NE(served.Log().find(expected), std::string::npos) << served.Log();
    EXPECT_EQ(served.server.listening->ClientCount(), 0);
    EXPECT_EQ(served.SessionLives(session), !c.sessionEnds);

    RawClient next(served.server.GetPort());
    ASSERT_EQ(next.Login(), 0);
    EXPECT_EQ(CountTables(next), 0);
}

// Before, each of these raises was swallowed: nothing reached the log, and
// where the raise came first the steps after it did not run (the close of a
// disconnect, the end of a session after a failed close, the drop of a peer).
TEST(ConnectionEnds, AStepThatRaisesIsLoggedAndTheEndGoesOn) {
    const EndCase cases[] = {
        {"the zeros of a disconnect cannot go", &Faults::write, EndCase::ServerDisconnects,
         "disconnecting @: @: writing the zeros: the send was refused", true},
        {"the close of a disconnect raises", &Faults::close, EndCase::ServerDisconnects,
         "disconnecting @: @: closing: the close was refused", true},
        {"the session of a disconnected peer does not end", &Faults::removePeerUser,
         EndCase::ServerDisconnects, "session of @ not ended: the peer's session list refused",
         true},
        {"the session of an ending connection does not end", &Faults::removeUser,
         EndCase::PeerCloses, "session # of @ not ended: the session list refused", false},
        {"the close as the connection ends raises", &Faults::closeAgain, EndCase::PeerCloses,
         "connection @ (session #) not ended cleanly: closing it: the second close was refused",
         true},
        {"the socket server's end of the connection raises", &Faults::connectionEnded,
         EndCase::PeerCloses,
         "connection @ (session #) not ended cleanly: ending it: the list refused the end", true},
        {"the component's end of a dropped peer raises", &Faults::peerEnd, EndCase::ListDropsPeer,
         "peer @ not dropped cleanly: ending what is kept of it: the peer's stop was refused",
         true},
        {"the connection's reading raises", &Faults::receive, EndCase::ReadingRaises,
         "connection @ (session #) ended by an error: the frame reader broke", true},
    };
    testsupport::RemoteLoginScope login;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunEndCase(c);
    }
}

// A disconnect of every peer stops each of them even when stopping one
// raises, and the log names the peer that did not stop cleanly.
TEST(ConnectionEnds, ADisconnectOfEveryPeerStopsTheOthersAfterOneRaises) {
    testsupport::RemoteLoginScope login;
    testsupport::TempDir dir;
    testsupport::WriteFixtureArchive(dir.File("a.qvx"));
    Served served(dir);
    RawClient first(served.server.GetPort());
    ASSERT_EQ(first.Login(), 0);
    RawClient second(served.server.GetPort());
    ASSERT_EQ(second.Login(), 0);
    served.faults.write = true;
    served.server.Disconnect("*");
    const std::string log = served.Log();
    ASSERT_NE(log.find("disconnecting *: 127.0.0.1:"), std::string::npos) << log;
    ASSERT_NE(log.find(": writing the zeros: the send was refused"), std::string::npos) << log;
    served.WaitForTheEnd();
    EXPECT_FALSE(served.SessionLives(first.UserId()));
    EXPECT_FALSE(served.SessionLives(second.UserId()));
    RawClient next(served.server.GetPort());
    EXPECT_EQ(next.Login(), 0);
}

// A socket server whose cap cannot be read: the accept raises after the
// system handed over the connection.
class RaisingCapServer : public clsSocketServer {
public:
    RaisingCapServer() : clsSocketServer("127.0.0.1:0") {}
    ~RaisingCapServer() override { StopAndWait(); }
    int ConnectionCap() const override { throw Exception("the cap cannot be read"); }
};

// Before, the log said "!" and the accepted handle stayed open, unowned.
TEST(SocketServerAccept, AnAcceptThatRaisesIsLoggedWithItsMessageAndItsHandleClosed) {
    RaisingCapServer server;
    ASSERT_TRUE(server.Start(true, clsString()));
    clsSocketClient client(nullptr, -1, false);
    client.SetAddress(
        clsString(("127.0.0.1:" + std::to_string(ntohs(server.PeerAddress().sin_port))).c_str()),
        0);
    ASSERT_TRUE(client.Open(true, clsString(), nullptr));
    ASSERT_TRUE(server.WaitForConnection(testsupport::kHangBoundMs));
    testing::internal::CaptureStdout();
    EXPECT_EQ(server.Accept(), nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(output.find("# accept failed: the cap cannot be read"), std::string::npos) << output;
    EXPECT_EQ(server.ClientCount(), 0);
    char byte = 0;
    EXPECT_FALSE(client.ReadExact(&byte, 1, true)); // the end of the stream
}

} // namespace
