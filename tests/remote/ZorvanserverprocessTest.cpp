// The remote archive's server in a process of its own, met as an attacker
// meets it: peers speak to it over the loopback only, it reads its settings
// from its settings file, and it is stopped as a service is, with SIGTERM.
// After each attack (connections that end while the heap refuses memory, one
// address that opens every place, frames that crawl, a save past the file-size
// limit) honest clients are served and SIGTERM still stops the server.
#include "QuilBase/Basesettings.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Settings.h"
#include "platform/vcl/core/Thread.h"
#include "remote/Archivesocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Serverthread.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Fifo.h"
#include "tests/support/Floodpeers.h"
#include "tests/support/Frames.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::kHangBound;
using testsupport::kHangBoundMs;
using testsupport::Peer;
using testsupport::RawClient;
using testsupport::Stallers;
using testsupport::Untouched;

namespace {

constexpr const char* kChild = "ServerProcessChild.ServesUntilTerminated";
// The pipe the server tells its port and its events on.
constexpr const char* kEventsVariable = "NIMBRA_SERVER_PROCESS_EVENTS";
// How many logged-in connections end while the heap refuses memory (the
// first accept meets it too).
constexpr const char* kPressureVariable = "NIMBRA_SERVER_PROCESS_PRESSURE";
// Set: files the server writes may not grow past the archive's size.
constexpr const char* kFileLimitVariable = "NIMBRA_SERVER_PROCESS_FILE_LIMIT";

constexpr int kSave = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::Save));
constexpr int kSqlExecute = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlExecute));
constexpr int kCountTables = 16;

// --- The server's process -----------------------------------------------------------------

void Tell(int fd, const std::string& line) {
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        ADD_FAILURE() << "the parent was not told " << line;
}

// The heap refuses every block this thread asks for, texts and the
// containers' slots alike.
struct Pressure {
    testsupport::FailingHeap slots{0, INT_MAX};
    testsupport::FailingTexts texts{0, INT_MAX};
};

// A socket server that meets memory pressure: its first accept runs under it
// (and its connection's thread cannot start), and so do the ends of its
// first `pressured` logged-in connections; once such an end is over, with
// the pressure gone, it tells "ended <n>".
class PressedSocketServer : public qsockets::clsZorvanServer {
public:
    PressedSocketServer(TZorvanServer* owner, int pressured, int events)
        : clsZorvanServer(owner), pressured_(pressured), events_(events) {}
    qsockets::clsSocketClient* NewClient(int handle) override {
        // The accept thread's pressure lasts until its next accept.
        acceptPressure_.reset();
        thread_.reset();
        if (pressured_ > 0 && ++accepts_ == 1) {
            acceptPressure_ = std::make_unique<Pressure>();
            thread_ = std::make_unique<TThread::FailingStarts>(1);
        }
        return clsZorvanServer::NewClient(handle);
    }
    void OnConnectionEnded(const clsString& peer, int session, std::uint64_t load) override {
        const int end = session > 0 ? ++ends_ : 0;
        if (end == 0 || end > pressured_) {
            clsZorvanServer::OnConnectionEnded(peer, session, load);
            return;
        }
        struct Told {
            int events;
            int end;
            ~Told() { Tell(events, "ended " + std::to_string(end) + "\n"); }
        } told{events_, end};
        Pressure pressure;
        clsZorvanServer::OnConnectionEnded(peer, session, load);
    }

private:
    int pressured_;
    int events_;
    int accepts_ = 0;
    std::unique_ptr<Pressure> acceptPressure_;
    std::unique_ptr<TThread::FailingStarts> thread_;
    std::atomic<int> ends_{0};
};

class ChildServer : public TZorvanServer {
public:
    ChildServer(int pressured, int events)
        : TZorvanServer(nullptr), pressured_(pressured), events_(events) {}
    ~ChildServer() override {
        SetConnected(false);
        CloseSocketServer();
    }
    bool CreateSocketServer() override {
        CloseSocketServer();
        auto server = std::make_unique<PressedSocketServer>(this, pressured_, events_);
        auto thread = std::make_unique<TServerThread>(true, server.get());
        SetSocketServer(std::move(server), std::move(thread));
        return true;
    }

private:
    int pressured_;
    int events_;
};

int gTerminated[2] = {-1, -1};

extern "C" void OnTerminate(int) {
    const char byte = 't';
    const ssize_t r = ::write(gTerminated[1], &byte, 1);
    (void)r;
}

// The server as a service runs it: its settings from the settings file, a
// fixture archive, and SIGTERM to stop it.
TEST(ServerProcessChild, ServesUntilTerminated) {
    const char* path = std::getenv(kEventsVariable);
    if (!path) GTEST_SKIP() << "runs as the child of the ServerProcess tests";
    // A process of its own starts with the signals' own actions, whatever
    // the parent ignores.
    std::signal(SIGXFSZ, SIG_DFL);
    const int events = ::open(path, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_EQ(::pipe2(gTerminated, O_CLOEXEC), 0);
    struct sigaction terminate{};
    terminate.sa_handler = OnTerminate;
    ASSERT_EQ(::sigaction(SIGTERM, &terminate, nullptr), 0);
    LoadSettings();

    testsupport::TempDir dir;
    const std::string file = dir.File("a.qvx");
    testsupport::WriteFixtureArchive(file);
    TZorvanArchive archive(nullptr);
    archive.SetName("ServedArchive");
    archive.BlobFolder = clsString(dir.Path().c_str());
    archive.SetArchive(clsString(file.c_str()));
    archive.SetConnected(true);
    ASSERT_TRUE(archive.GetConnected());
    if (std::getenv(kFileLimitVariable)) {
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        limit.rlim_cur = std::filesystem::file_size(file);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    const char* pressured = std::getenv(kPressureVariable);
    {
        ChildServer server(pressured ? std::atoi(pressured) : 0, events);
        server.SetZorvanArchive(&archive);
        server.SetHost("127.0.0.1");
        server.SetPort(0);
        const std::string log = dir.File("server.log");
        server.SetLogFile(clsString(log.c_str()));
        server.SetConnected(true);
        if (!server.GetServing()) {
            // Why, as the log says it.
            const std::string text = testsupport::ReadWholeFile(log);
            const std::string notStarted = "server not started: ";
            const std::size_t at = text.find(notStarted);
            const std::size_t from = at == std::string::npos ? text.size() : at + notStarted.size();
            Tell(events, "start " + text.substr(from, text.find("\r\n", from) - from) + "\n");
            server.SetConnected(false);
            archive.SetConnected(false);
            ::close(events);
            return;
        }
        Tell(events, "start ok\n");
        Tell(events, "archive " + file + "\n");
        Tell(events, "port " + std::to_string(server.GetPort()) + "\n");
        char byte = 0;
        while (::read(gTerminated[0], &byte, 1) < 0 && errno == EINTR) {
        }
        server.SetConnected(false);
    }
    archive.SetConnected(false);
    ::close(events);
}

// --- The attackers' side ------------------------------------------------------------------

// The server in a process of its own, over the default settings with one
// accepted login, changed as the test says.
class ServerProcess {
public:
    explicit ServerProcess(const std::function<void(quilbase::RemoteSettings&)>& change = {},
                           int pressured = 0, bool fileLimit = false)
        : events_(dir_.File("events")) {
        NimbraSettings settings = DefaultSettings();
        settings.remote.acceptedUser = testsupport::kRemoteUser;
        settings.remote.passwordDigest = RemotePasswordDigest(testsupport::kRemotePassword);
        if (change) change(settings.remote);
        Launch(SettingsFileText(settings), pressured, fileLimit);
        EXPECT_NE(port_, 0) << "the server did not start: " << start_;
    }
    // The server over a settings file of that text, which may keep it from
    // starting: Start() then says why.
    struct FileText {
        std::string text;
    };
    explicit ServerProcess(const FileText& file) : events_(dir_.File("events")) {
        Launch(file.text, 0, false);
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    const std::string& Archive() const { return archive_; }
    // "ok" once the server serves, else why it did not start, as its log
    // says.
    const std::string& Start() const { return start_; }

    // A client whose reads give up only after the hang bound, so that a
    // server that never answers fails the test instead of holding it.
    std::unique_ptr<RawClient> Client(const char* from = nullptr) {
        auto client = from ? std::make_unique<RawClient>(port_, from)
                           : std::make_unique<RawClient>(port_);
        client->Socket().SetReceiveTimeout(kHangBoundMs);
        return client;
    }

    // Whether the server told the line (waits for it).
    bool Told(const std::string& line) {
        while (heard_.find(line) == std::string::npos) {
            const std::string more = events_.ReadUntil(line);
            if (more.empty()) return false;
            heard_ += more;
        }
        return true;
    }

    // SIGTERM, then the server's exit code once it has ended; -1 when it
    // ended by a signal, or did not end within the hang bound (it is then
    // killed).
    int Terminate() {
        ::kill(pid_, SIGTERM);
        const int pid = pid_;
        pid_ = -1;
        const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        bool ended = false;
        if (handle >= 0) {
            pollfd entry{handle, POLLIN, 0};
            int ready = 0;
            while ((ready = ::poll(&entry, 1, kHangBoundMs)) < 0 && errno == EINTR) {
            }
            ended = ready > 0;
            ::close(handle);
        }
        if (!ended) ::kill(pid, SIGKILL);
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    void Launch(const std::string& settingsText, int pressured, bool fileLimit) {
        const std::string config = dir_.File("config");
        testsupport::EnvScope configFolder("XDG_CONFIG_HOME", config.c_str());
        std::filesystem::create_directories(config + "/nimbra");
        testsupport::WriteWholeFile(SettingsFilePath(), settingsText);
        testsupport::EnvScope eventsPipe(kEventsVariable, events_.Path().c_str());
        const std::string count = std::to_string(pressured);
        testsupport::EnvScope pressure(kPressureVariable, pressured > 0 ? count.c_str() : nullptr);
        testsupport::EnvScope limit(kFileLimitVariable, fileLimit ? "1" : nullptr);
        pid_ = testsupport::StartSelf(kChild);
        EXPECT_GT(pid_, 0);
        start_ = Line("start ");
        if (start_ != "ok") return;
        const std::string portLine = Line("port ");
        port_ = portLine.empty() ? 0 : std::atoi(portLine.c_str());
        archive_ = Line("archive ");
    }

    // The rest of the line the server told after the prefix.
    std::string Line(const std::string& prefix) {
        if (!Told(prefix)) return std::string();
        const std::size_t at = heard_.find(prefix) + prefix.size();
        while (heard_.find('\n', at) == std::string::npos) {
            const std::string more = events_.ReadUntil("\n");
            if (more.empty()) return std::string();
            heard_ += more;
        }
        return heard_.substr(at, heard_.find('\n', at) - at);
    }

    testsupport::TempDir dir_;
    testsupport::Fifo events_;
    std::string heard_;
    int pid_ = -1;
    int port_ = 0;
    std::string archive_;
    std::string start_;
};

// Sends the bytes one at a time, each after a short pause, until the server
// closes the connection (true); false when every byte went or the hang bound
// passed first.
bool CrawlUntilClosed(int fd, const std::string& bytes) {
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    for (const char byte : bytes) {
        if (std::chrono::steady_clock::now() > until) return false;
        // The pause is the crawl's pace; the server's close ends it at once
        // (the server sends nothing else in the middle of a frame).
        pollfd entry{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&entry, 1, 20) > 0) return true;
        if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) return true;
    }
    return false;
}

int CountTables(RawClient& client) {
    clsTcpPacket packet;
    BeginRequest(packet, kCountTables);
    return client.Call(packet);
}

// --- Memory pressure ------------------------------------------------------------------------

// Before, a connection's end that raised for want of memory left the server
// component's lock held by a thread that had ended: every later request and
// end waited for it for good, and SIGTERM could no longer stop the server. An
// accept that raised the same way ended the accept loop for good.
TEST(ServerProcess, MemoryPressureLeavesNoLockHeldAndTheServerServesAgainAfterIt) {
    constexpr int kPressured = 3;
    ServerProcess server({}, kPressured);
    // Accepted under pressure: its thread cannot start, and it is closed.
    EXPECT_EQ(server.Client()->Login(), RawClient::kClosed);
    {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < kPressured; ++i) {
            clients.push_back(server.Client());
            ASSERT_EQ(clients.back()->Login(), 0);
        }
    }
    for (int end = 1; end <= kPressured; ++end)
        ASSERT_TRUE(server.Told("ended " + std::to_string(end) + "\n")) << end;
    // The pressure is over.
    auto honest = server.Client();
    EXPECT_EQ(honest->Login(), 0);
    EXPECT_EQ(CountTables(*honest), 0);
    honest.reset();
    EXPECT_EQ(server.Terminate(), 0);
}

// --- One address against the places ---------------------------------------------------------

// Before, the connections not yet logged in were one count for every
// address: one peer holding all of them kept every other address out.
TEST(ServerProcess, OneAddressHoldingEveryPlaceKeepsNoOtherAddressOut) {
    // Nobody is closed for not logging in while the test runs: the flood
    // holds what it takes.
    ServerProcess server([](quilbase::RemoteSettings& s) { s.loginTimeoutMs = kHangBoundMs; });
    const int cap = quilbase::DefaultRemoteSettings().connectionCap;
    std::vector<std::unique_ptr<Peer>> flood;
    for (int i = 0; i < cap; ++i)
        flood.push_back(std::make_unique<Peer>(server.Port()));
    int served = 0;
    for (int i = 0; i < 20; ++i)
        if (server.Client("127.0.0.2")->Login() == 0) ++served;
    EXPECT_GE(served, 19);
    // Beyond its share each of the flood took the place of its address's
    // oldest: the first was closed, the last holds its place.
    EXPECT_TRUE(flood.front()->ClosedByTheServer());
    EXPECT_TRUE(Untouched(flood.back()->Descriptor()));
    EXPECT_EQ(server.Terminate(), 0);
}

// Before, only a connection that had sent nothing could lose its place: peers
// at 16 addresses, 16 each (the whole cap), each halfway through a login and
// reopened as soon as it was closed, kept every honest login out (0 of 45).
// Now a newcomer takes the place of the oldest connection not logged in of
// the address that holds the most of them.
TEST(ServerProcess, StalledLoginsFromManyAddressesHoldNoDoorAgainstAnHonestLogin) {
    // Nobody is closed for not logging in while the test runs: the flood
    // holds what it takes for as long as it wants.
    constexpr int kHonest = 45;
    // The honest share one user name: it may hold them all.
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.frameTimeoutMs = kHangBoundMs;
        s.userShare = kHonest;
    });
    const quilbase::RemoteSettings defaults = quilbase::DefaultRemoteSettings();
    ASSERT_EQ(16 * defaults.loginShare, defaults.connectionCap);
    Stallers flood(server.Port(), false);
    for (int address = 10; address < 26; ++address)
        for (int i = 0; i < defaults.loginShare; ++i)
            flood.Open("127.0.0." + std::to_string(address));
    int served = 0;
    // The honest stay logged in: the server stays at its cap throughout.
    std::vector<std::unique_ptr<RawClient>> honest;
    for (int i = 0; i < kHonest; ++i) {
        honest.push_back(server.Client("127.0.0.2"));
        if (honest.back()->Login() != 0) continue;
        ++served;
        // The place it took is opened again at once.
        EXPECT_GE(flood.ReopenClosed(), 1);
    }
    EXPECT_EQ(served, kHonest);
    for (auto& client : honest)
        EXPECT_EQ(CountTables(*client), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// However fast the flood reopens what it loses, each reopened connection
// takes a place of the flood's own addresses, never that of the one honest
// newcomer that has not yet logged in (more turns than there are places).
TEST(ServerProcess, AFloodThatReopensAtTheCapNeverTakesTheHonestNewcomersPlace) {
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.frameTimeoutMs = kHangBoundMs;
        s.connectionCap = 32;
        s.loginShare = 8;
    });
    Stallers flood(server.Port(), false);
    for (int address = 10; address < 14; ++address)
        for (int i = 0; i < 8; ++i)
            flood.Open("127.0.0." + std::to_string(address));
    auto honest = server.Client("127.0.0.2");
    for (int turn = 0; turn < 3 * 32; ++turn)
        ASSERT_GE(flood.ReopenClosed(honest->Socket().Descriptor()), 1) << turn;
    EXPECT_TRUE(Untouched(honest->Socket().Descriptor()));
    EXPECT_EQ(honest->Login(), 0);
    EXPECT_EQ(CountTables(*honest), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// Before, one address holding its share of silent connections, reopening
// each closed one, shut out every honest login from that address (0 of 15:
// the many people behind one router), while other addresses were served.
// Now a newcomer at its address's share takes that address's oldest place
// not logged in; a connection logged in, or spoken to, is not special.
TEST(ServerProcess, AnAddressAtItsShareGivesItsOldestPlaceNotLoggedInToItsNewcomer) {
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.frameTimeoutMs = kHangBoundMs;
    });
    const int share = quilbase::DefaultRemoteSettings().loginShare;
    Stallers silent(server.Port(), true);
    for (int i = 0; i < share; ++i)
        silent.Open("127.0.0.2");
    constexpr int kHonest = 15;
    int served = 0;
    for (int i = 0; i < kHonest; ++i) {
        auto honest = server.Client("127.0.0.2");
        if (honest->Login() != 0) continue;
        ++served;
        EXPECT_EQ(CountTables(*honest), 0);
        EXPECT_GE(silent.ReopenClosed(), 1);
    }
    EXPECT_EQ(served, kHonest);
    EXPECT_EQ(server.Client("127.0.0.3")->Login(), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// When every place is taken by connections that have logged in, a newcomer
// is refused; one not logged in gives its place, whether it has spoken or
// not.
TEST(ServerProcess, AFullServerOfLoggedInConnectionsRefusesANewcomer) {
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.connectionCap = 3;
        s.loginShare = 3;
        s.userShare = 3;
    });
    auto first = server.Client();
    ASSERT_EQ(first->Login(), 0);
    auto second = server.Client();
    ASSERT_EQ(second->Login(), 0);
    // Asked before logging in, and answered: it has spoken, and still gives
    // its place.
    auto spoken = server.Client();
    ASSERT_EQ(CountTables(*spoken), 2);
    auto third = server.Client("127.0.0.2");
    EXPECT_EQ(third->Login(), 0);
    clsTcpPacket packet;
    EXPECT_EQ(spoken->Reply(packet), RawClient::kClosed);
    EXPECT_EQ(server.Client("127.0.0.2")->Login(), qsockets::kRemoteServerFull);
    for (RawClient* client : {first.get(), second.get(), third.get()})
        EXPECT_EQ(CountTables(*client), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// Before, one account's holder filled the server with idle logged-in
// connections, and every newcomer, from any address, was closed at once
// without a word: a client could only report a lost connection. Now one user
// name holds at most its share of the places, its login beyond them is
// answered error 7 ("the server is full") before the close, and a newcomer
// for whom the cap leaves no place hears the same before it says anything.
TEST(ServerProcess, AFullServerSaysSoAndOneUserNameCannotFillIt) {
    constexpr int kCap = 6;
    constexpr int kUserShare = 4;
    {
        ServerProcess server([](quilbase::RemoteSettings& s) {
            s.loginTimeoutMs = kHangBoundMs;
            s.connectionCap = kCap;
            s.loginShare = kCap;
            s.userShare = kUserShare;
        });
        // The account's holder logs in from addresses of its own, then once
        // beyond its share.
        std::vector<std::unique_ptr<RawClient>> holder;
        for (int i = 0; i < kUserShare; ++i) {
            holder.push_back(server.Client(("127.0.0." + std::to_string(10 + i)).c_str()));
            ASSERT_EQ(holder.back()->Login(), 0) << i;
        }
        auto beyond = server.Client("127.0.0.30");
        EXPECT_EQ(beyond->Login(), qsockets::kRemoteServerFull);
        clsTcpPacket packet;
        EXPECT_EQ(beyond->Reply(packet), RawClient::kClosed);
        // The places beyond the share stay open to newcomers, and a place the
        // name gives up is its own again.
        auto newcomer = server.Client("127.0.0.31");
        EXPECT_EQ(CountTables(*newcomer), qsockets::kRemoteNotLoggedIn);
        holder.front().reset();
        // The server ends the holder's session as it sees the close.
        int code = qsockets::kRemoteServerFull;
        const auto until = std::chrono::steady_clock::now() + kHangBound;
        while (code == qsockets::kRemoteServerFull && std::chrono::steady_clock::now() < until) {
            newcomer = server.Client("127.0.0.31");
            code = newcomer->Login();
            if (code == qsockets::kRemoteServerFull)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(CountTables(*newcomer), 0);
        EXPECT_EQ(server.Terminate(), 0);
    }
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.connectionCap = kCap;
        s.loginShare = kCap;
        s.userShare = kCap;
    });
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < kCap; ++i) {
        held.push_back(server.Client());
        ASSERT_EQ(held.back()->Login(), 0) << i;
    }
    for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(from);
        auto silent = server.Client(from);
        clsTcpPacket packet;
        EXPECT_EQ(silent->Reply(packet), qsockets::kRemoteServerFull);
        EXPECT_EQ(packet.Remaining(), 0);
        EXPECT_EQ(silent->Reply(packet), RawClient::kClosed);
    }
    for (auto& client : held)
        EXPECT_EQ(CountTables(*client), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// Before, "userShare = 0" in the settings file was dropped (the key took only
// numbers above 0) and the share stayed 32, while the server reads 0 as no
// share: the 33rd login of the one user name was refused as a full server.
// Now the file says 0, and one user name may hold every place.
TEST(ServerProcess, AUserShareOfZeroInTheSettingsFileLeavesOneUserNameNoShare) {
    const int share = quilbase::DefaultRemoteSettings().userShare;
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.userShare = 0;
    });
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i <= share; ++i) {
        held.push_back(server.Client());
        ASSERT_EQ(held.back()->Login(), 0) << i;
    }
    for (auto& client : held)
        EXPECT_EQ(CountTables(*client), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// Before, a setting the server could not use ran it in silence: userShare
// "-1" or "abc" as the default 32, "300" (above the 256 places) as no share
// at all. Now a line of its settings file that it cannot use keeps the
// server from starting, and its log names the setting, its value and its
// range.
TEST(ServerProcess, ASettingTheServerCannotUseKeepsItFromStartingAndIsNamed) {
    const std::string file = "the settings file's ";
    const std::string cap = "connectionCap (256)";
    struct Case {
        const char* lines;
        std::string said;
    };
    const Case cases[] = {
        {"[remote]\nuserShare=-1\n", "[remote] userShare=-1 is not a whole number from 0 to " + cap},
        {"[remote]\nuserShare=abc\n", "[remote] userShare=abc is not a whole number from 0 to " + cap},
        {"[remote]\nuserShare=300\n", "[remote] userShare=300 is not a whole number from 0 to " + cap},
        {"[remote]\nconnectionCap=8\nuserShare=9\n",
         "[remote] userShare=9 is not a whole number from 0 to connectionCap (8)"},
        {"[remote]\nloginShare=0\n", "[remote] loginShare=0 is not a whole number from 1 to " + cap},
        {"[remote]\nloginTimeoutMs=10s\n",
         "[remote] loginTimeoutMs=10s is not a whole number from 1 to 2147483647"},
        {"[remote]\nuserShar=3\n", "[remote] userShar=3 is no setting"},
        {"[rmote]\nuserShare=3\n", "[rmote] is no group of settings"},
    };
    for (const Case& c : cases) {
        ServerProcess server(ServerProcess::FileText{c.lines});
        EXPECT_EQ(server.Start(), file + c.said) << c.lines;
        EXPECT_EQ(server.Port(), 0);
    }
}

// The share counts the connections of an address that have not logged in.
TEST(ServerProcess, AnAddressHoldsItsShareOfPlacesBeforeLoginOnly) {
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = kHangBoundMs;
        s.loginShare = 1;
    });
    auto first = server.Client();
    ASSERT_EQ(first->Login(), 0);
    auto second = server.Client();
    ASSERT_EQ(second->Login(), 0);
    Peer waiting(server.Port());
    Peer beyond(server.Port());
    // Beyond the share, the newcomer takes the waiting one's place.
    EXPECT_TRUE(waiting.ClosedByTheServer());
    EXPECT_TRUE(Untouched(beyond.Descriptor()));
    auto other = server.Client("127.0.0.2");
    EXPECT_EQ(other->Login(), 0);
    EXPECT_EQ(CountTables(*first), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// --- Frames that crawl ----------------------------------------------------------------------

// Before, a frame begun after login had no deadline: one byte now and then,
// each within the wait for the next, kept it open for good.
TEST(ServerProcess, AFrameThatCrawlsIsClosedAfterTheFrameTimeOutBeforeAndAfterLogin) {
    ServerProcess server([](quilbase::RemoteSettings& s) {
        s.frameTimeoutMs = 1000;
        s.loginTimeoutMs = kHangBoundMs;
    });
    auto idle = server.Client();
    ASSERT_EQ(idle->Login(), 0);
    // Far more bytes than a crawl of the hang bound sends, within the frame
    // cap before login.
    const std::uint32_t length = 60000;
    const std::string frame = testsupport::Varint(length) + std::string(length, 'x');
    struct Row {
        const char* what;
        bool loggedIn;
    };
    for (const Row& row : {Row{"not logged in", false}, Row{"logged in", true}}) {
        SCOPED_TRACE(row.what);
        auto crawler = server.Client();
        if (row.loggedIn) {
            ASSERT_EQ(crawler->Login(), 0);
        }
        EXPECT_TRUE(CrawlUntilClosed(crawler->Socket().Descriptor(), frame));
    }
    // Idle all the while, longer than a crawl's frame time-out: still served.
    EXPECT_EQ(CountTables(*idle), 0);
    EXPECT_EQ(server.Terminate(), 0);
}

// --- A save past the file-size limit -------------------------------------------------------

// Before, the limit's signal ended the server's process in the middle of the
// save: every connection was cut.
TEST(ServerProcess, ASavePastTheFileSizeLimitIsRefusedAndTheServerGoesOn) {
    ServerProcess server({}, 0, true);
    const std::string before = testsupport::ReadWholeFile(server.Archive());
    ASSERT_FALSE(before.empty());
    auto client = server.Client();
    ASSERT_EQ(client->Login(), 0);
    clsTcpPacket packet;
    BeginRequest(packet, kSqlExecute);
    packet.Pack_string("insert into Clienti(Nome,Eta) values('Dario',44)");
    ASSERT_EQ(client->Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), 1);
    BeginRequest(packet, kSave);
    packet.Pack_bool(false);
    ASSERT_EQ(client->Call(packet), 0);
    bool saved = true;
    packet.UnPack_bool(saved);
    EXPECT_FALSE(saved);
    // Before, the reason stayed on the server: the reply ended with the
    // result.
    clsString reason;
    ASSERT_GT(packet.Remaining(), 0);
    packet.UnPack_string(reason);
    EXPECT_EQ(reason.ToStd(), "il file supererebbe la dimensione che il sistema consente");
    EXPECT_EQ(CountTables(*client), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(server.Archive()), before);
    client.reset();
    EXPECT_EQ(server.Terminate(), 0);
}

} // namespace
