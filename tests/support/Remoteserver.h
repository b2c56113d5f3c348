// Remoteserver: a remote archive server in the test process (127.0.0.1, a
// port the system picks) serving a fixture archive, one accepted login, and
// a raw client that speaks frames, for tests of the remote archive.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clstcppacket.h"
#include "remote/Serverthread.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Hangbound.h"
#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

inline constexpr const char* kRemoteUser = "tester";
inline constexpr const char* kRemotePassword = "secret";

// Remote settings with one accepted login (and the given receive time-out),
// restored at the end.
class RemoteLoginScope {
public:
    explicit RemoteLoginScope(int receiveTimeoutMs = 0) : saved_(quilbase::GetRemoteSettings()) {
        quilbase::RemoteSettings settings = saved_;
        settings.acceptedUser = kRemoteUser;
        settings.passwordSalt = quilbase::clsString();
        settings.passwordDigest = RemotePasswordDigest(kRemotePassword);
        if (receiveTimeoutMs > 0) settings.receiveTimeoutMs = receiveTimeoutMs;
        quilbase::SetRemoteSettings(settings);
    }
    ~RemoteLoginScope() { quilbase::SetRemoteSettings(saved_); }
    RemoteLoginScope(const RemoteLoginScope&) = delete;
    RemoteLoginScope& operator=(const RemoteLoginScope&) = delete;

private:
    quilbase::RemoteSettings saved_;
};

// An archive file with the table Clienti (Nome text, Eta integer) and rows.
inline void WriteFixtureArchive(const std::string& path,
                                std::initializer_list<const char*> names = {"Anna", "Bruno",
                                                                            "Carla"}) {
    zorvan::clsArchivio engine;
    zorvan::clsRowSet* table = AddTable(engine, "Clienti", "Nome,Eta", "TL");
    ASSERT_NE(table, nullptr);
    int age = 30;
    for (const char* name : names) {
        const std::string years = std::to_string(age++);
        AddValues(*table, {name, years.c_str()});
    }
    ASSERT_TRUE(engine.SaveAs(quilbase::clsString(path.c_str()), 0,
                              quilbase::GetArchiveSettings().defaultKey, {}, ""));
}

// An archive component on the file and a server serving it, switched on.
struct RemoteServer {
    explicit RemoteServer(const std::string& path, bool serveArchive = true) {
        archive.SetName("ServedArchive");
        // Blobs go beside the archive, never into the working folder.
        archive.BlobFolder = quilbase::clsString(path.substr(0, path.rfind('/')).c_str());
        archive.SetArchive(quilbase::clsString(path.c_str()));
        archive.SetConnected(true);
        EXPECT_TRUE(archive.GetConnected());
        if (serveArchive) server.SetZorvanArchive(&archive);
        server.SetHost("127.0.0.1");
        server.SetPort(0);
        server.SetConnected(true);
        EXPECT_TRUE(server.GetServing());
        EXPECT_NE(server.GetPort(), 0);
    }
    ~RemoteServer() { server.SetConnected(false); }
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(server.GetPort()); }

    TZorvanArchive archive{nullptr};
    TZorvanServer server{nullptr};
};

// A test with a server on a fixture archive (a.qvx in its own folder) and
// one accepted login.
class RemoteServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFixtureArchive(dir.File("a.qvx"));
        served = std::make_unique<RemoteServer>(dir.File("a.qvx"));
    }
    TZorvanServer& Server() { return served->server; }
    // The server again, under the remote settings as changed: its threads
    // start after the change, so they read it as its writer left it.
    void RestartWith(const std::function<void(quilbase::RemoteSettings&)>& change) {
        served.reset();
        quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
        change(settings);
        quilbase::SetRemoteSettings(settings);
        served = std::make_unique<RemoteServer>(dir.File("a.qvx"));
    }
    // The served archive under the server's lock, as the program reaches it
    // while connections are served; the lock holds to the end of the
    // statement, which must not wait for a reply.
    TZorvanServer::ArchiveHold Served() { return Server().HoldArchive(); }
    int Port() { return Server().GetPort(); }

    TempDir dir;
    RemoteLoginScope login;
    std::unique_ptr<RemoteServer> served;
};

// A packet holding the header and the command number.
inline void BeginRequest(qsockets::clsTcpPacket& packet, int command) {
    packet.Reset();
    packet.Pack_int(command);
}

// A connection that sends frames and reads replies as they come.
class RawClient {
public:
    static constexpr int kClosed = -100;

    explicit RawClient(int port) : socket_(nullptr, -1, false) {
        socket_.SetAddress(quilbase::clsString(("127.0.0.1:" + std::to_string(port)).c_str()), 0);
        EXPECT_TRUE(socket_.Open(true, quilbase::clsString(), nullptr));
    }
    // The same from another address of the loopback (such as 127.0.0.2), so
    // that the server meets a peer address of its own.
    RawClient(int port, const char* from) : socket_(nullptr, ConnectFrom(from, port), false) {
        EXPECT_TRUE(socket_.IsValid()) << "no connection from " << from;
        qsockets::DefaultFilterContext().CreateFilter(&socket_, false);
    }

    qsockets::clsSocketClient& Socket() { return socket_; }

    // Sends the packet and reads the reply into it, past its header: the
    // error code, or kClosed when the server closed instead.
    int Call(qsockets::clsTcpPacket& packet) {
        if (!socket_.SendFrame(&packet)) return kClosed;
        return Reply(packet);
    }
    // The next reply, read past its header up to its error code; kClosed
    // when the server closed.
    int Reply(qsockets::clsTcpPacket& packet) {
        if (!socket_.ReceiveFrame(&packet)) return kClosed;
        packet.ReadHeader();
        return packet.UnPack_int();
    }
    // The login's error code; on success the session id is in UserId().
    int Login(const char* user = kRemoteUser, const char* password = kRemotePassword) {
        qsockets::clsTcpPacket packet;
        if (!SendLogin(user, password, packet)) return kClosed;
        const int code = Reply(packet);
        if (code == 0) userId_ = packet.UnPack_int();
        return code;
    }
    // Sends a login without waiting for its reply; false when it could not
    // go.
    bool SendLogin(const char* user, const char* password) {
        qsockets::clsTcpPacket packet;
        return SendLogin(user, password, packet);
    }
    int UserId() const { return userId_; }
    bool SendBytes(const std::string& bytes) {
        return socket_.WriteAll(bytes.data(), static_cast<int>(bytes.size()), true);
    }
    // Tells the server that nothing more comes.
    void EndWriting() { ::shutdown(socket_.Descriptor(), SHUT_WR); }

    // A descriptor connected from the address to 127.0.0.1:port; -1 on failure.
    static int ConnectFrom(const char* from, int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) return -1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
            ::close(fd);
            return -1;
        }
        qsockets::SetNoDelay(fd);
        return fd;
    }

private:
    bool SendLogin(const char* user, const char* password, qsockets::clsTcpPacket& packet) {
        BeginRequest(packet, 25);
        packet.Pack_string("any name");
        packet.Pack_string(user);
        packet.Pack_string(password);
        return socket_.SendFrame(&packet);
    }

    qsockets::clsSocketClient socket_;
    int userId_ = 0;
};

// Logs a client in on the server, however slow the machine. A test that
// gives the server a short login time-out, to see a silent connection
// closed, gives it to its honest clients too, and on a slow or busy machine
// the server may close one before its login is read. Such a close is
// followed by a fresh connection, up to the hang bound, so the clock never
// decides the test; the server's answer to a login it read (0, or a
// refusal) ends the tries and is returned.
inline int LogInUntilServed(TZorvanServer& server, std::unique_ptr<RawClient>& client) {
    TServerThread& connections = *server.GetServerThread();
    const int others = connections.ConnectionCount();
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    for (;;) {
        client = std::make_unique<RawClient>(server.GetPort());
        const int code = client->Login();
        if (code != RawClient::kClosed || std::chrono::steady_clock::now() > until) return code;
        client.reset();
        // The closed connection's place is free before the next try, for a
        // server that takes few connections.
        connections.WaitForConnections(others);
    }
}

} // namespace testsupport
