// Requests the remote archive's server serves while the heap refuses it
// memory: each is answered with error 4, which the client raises, never with
// code 0 and a value that stands for the refusal (-1, false, the caller's
// default); a right login that cannot be made is such a failure, not a
// refused login. Once the heap gives memory again, the same requests are
// served right. The refusals of the containers' slots are simulated on the
// connection's thread for one request at a time (FailingHeap), from the
// first slot or after a few, over real sockets.
#include "QuilBase/Basesettings.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Archivesocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Serverthread.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "table/Cellheap.h"
#include "tests/support/Archives.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::RawClient;

namespace {

// A socket server that serves the next request, when told, while the heap
// refuses every slot array after the first `skip`.
class PressedSocketServer : public qsockets::clsZorvanServer {
public:
    using clsZorvanServer::clsZorvanServer;
    std::atomic<bool> armed{false};
    std::atomic<int> skip{0};

    bool OnPacket(clsTcpPacket* packet) override {
        if (!armed.exchange(false)) return clsZorvanServer::OnPacket(packet);
        const testsupport::FailingHeap heap(skip, INT_MAX);
        return clsZorvanServer::OnPacket(packet);
    }
};

class PressedServer : public TZorvanServer {
public:
    PressedServer() : TZorvanServer(nullptr) {}
    ~PressedServer() override {
        SetConnected(false);
        CloseSocketServer();
    }
    bool CreateSocketServer() override {
        CloseSocketServer();
        auto server = std::make_unique<PressedSocketServer>(this);
        pressed = server.get();
        auto thread = std::make_unique<TServerThread>(true, server.get());
        SetSocketServer(std::move(server), std::move(thread));
        return true;
    }
    PressedSocketServer* pressed = nullptr;
};

// An archive whose next login, when told, makes no session, as the engine
// answers when it cannot make or store one (-1).
class SessionlessArchive : public TZorvanArchive {
public:
    SessionlessArchive() : TZorvanArchive(nullptr) {}
    std::atomic<bool> refuse{false};
    int Login(const clsString& name, const clsString& second, const clsString& third) override {
        if (refuse.exchange(false)) return -1;
        return TZorvanArchive::Login(name, second, third);
    }
};

class ShortageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = dir.File("a.qvx");
        testsupport::WriteFixtureArchive(path);
        archive.SetName("ServedArchive");
        archive.BlobFolder = clsString(dir.Path().c_str());
        archive.SetArchive(clsString(path.c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        server.SetZorvanArchive(&archive);
        server.SetLogFile(clsString(dir.File("server.log").c_str()));
        server.SetHost("127.0.0.1");
        server.SetPort(0);
        server.SetConnected(true);
        ASSERT_TRUE(server.GetServing());
        client = std::make_unique<RawClient>(server.GetPort());
        ASSERT_EQ(client->Login(), 0);
    }
    // The error code of the request, served while the heap refuses every
    // slot array after the first `skip`.
    int UnderPressure(int skip, RawClient& on, clsTcpPacket& packet) {
        server.pressed->skip = skip;
        server.pressed->armed = true;
        return on.Call(packet);
    }
    // The sessions the served archive holds.
    int Sessions() {
        const TZorvanServer::ArchiveHold held = server.HoldArchive();
        int live = 0;
        for (int id = 0; id < 10000; ++id)
            if (held->GetEngine()->GetUser(id)) ++live;
        return live;
    }

    testsupport::TempDir dir;
    testsupport::RemoteLoginScope login;
    SessionlessArchive archive;
    PressedServer server;
    std::unique_ptr<RawClient> client;
};

constexpr int kSqlQuery = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlQuery));
constexpr int kSqlGetRowCount = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlGetRowCount));
constexpr int kQueryInt = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::QueryInt));
constexpr int kSqlExecute = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlExecute));
constexpr int kSqlClose = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlClose));
constexpr int kSqlGetTextFieldByNameRow =
    ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlGetTextFieldByNameRow));
constexpr int kSqlGetIntFieldByNameRow =
    ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlGetIntFieldByNameRow));

// A request and how to read its answer, served right when memory is there.
struct Operation {
    const char* what;
    std::function<void(clsTcpPacket&)> request;
    // Reads the values after the code 0 of a reply served right.
    std::function<void(clsTcpPacket&, RawClient&)> check;
    // The statement that puts the table back as it was before the request.
    const char* undo;
};

// The rows of Clienti as "Nome Eta" lines, read by a fresh query.
std::string Rows(RawClient& on) {
    clsTcpPacket p;
    BeginRequest(p, kSqlQuery);
    p.Pack_string("select * from Clienti");
    p.Pack_string("");
    if (on.Call(p) != 0) return "no query";
    const int handle = p.UnPack_int();
    BeginRequest(p, kSqlGetRowCount);
    p.Pack_int(handle);
    if (on.Call(p) != 0) return "no count";
    const int count = p.UnPack_int();
    std::string rows;
    for (int row = 0; row < count; ++row) {
        BeginRequest(p, kSqlGetTextFieldByNameRow);
        p.Pack_int(handle);
        p.Pack_int(row);
        p.Pack_string("Nome");
        p.Pack_int(0);
        if (on.Call(p) != 0) return "no name";
        clsString name;
        p.UnPack_string(name);
        BeginRequest(p, kSqlGetIntFieldByNameRow);
        p.Pack_int(handle);
        p.Pack_int(row);
        p.Pack_string("Eta");
        p.Pack_int(0);
        if (on.Call(p) != 0) return "no age";
        rows += name.ToStd() + " " + std::to_string(p.UnPack_int()) + "\n";
    }
    BeginRequest(p, kSqlClose);
    p.Pack_int(handle);
    on.Call(p);
    return rows;
}

constexpr const char* kFixtureRows = "Anna 30\nBruno 31\nCarla 32\n";

// Before, the query of rows that exist answered code 0 with -1, the single
// value code 0 with the caller's default, the insert code 0 with false:
// values a client takes for the archive's answers.
TEST_F(ShortageTest, AnOperationThatRanShortOfMemoryAnswersErrorFourNeverADefault) {
    const auto statement = [](const char* sql) {
        return [sql](clsTcpPacket& p) {
            BeginRequest(p, kSqlExecute);
            p.Pack_string(sql);
        };
    };
    const auto done = [](const char* rows) {
        return [rows](clsTcpPacket& p, RawClient& on) {
            EXPECT_EQ(p.UnPack_int(), 1);
            EXPECT_EQ(Rows(on), rows);
        };
    };
    const Operation operations[] = {
        {"a query of rows that exist",
         [](clsTcpPacket& p) {
             BeginRequest(p, kSqlQuery);
             p.Pack_string("select * from Clienti");
             p.Pack_string("");
         },
         [](clsTcpPacket& p, RawClient& on) {
             const int handle = p.UnPack_int();
             ASSERT_GE(handle, 0);
             BeginRequest(p, kSqlGetRowCount);
             p.Pack_int(handle);
             ASSERT_EQ(on.Call(p), 0);
             EXPECT_EQ(p.UnPack_int(), 3);
         },
         nullptr},
        {"a single value",
         [](clsTcpPacket& p) {
             BeginRequest(p, kQueryInt);
             p.Pack_string("select Eta from Clienti where Nome='Bruno'");
             p.Pack_int(-7);
             p.Pack_bool(false);
         },
         [](clsTcpPacket& p, RawClient&) { EXPECT_EQ(p.UnPack_int(), 31); }, nullptr},
        {"an insert", statement("insert into Clienti(Nome,Eta) values('Dario',44)"),
         done("Anna 30\nBruno 31\nCarla 32\nDario 44\n"),
         "delete from Clienti where Nome='Dario'"},
        {"an update", statement("update Clienti set Eta=45 where Nome='Bruno'"),
         done("Anna 30\nBruno 45\nCarla 32\n"), "update Clienti set Eta=31 where Nome='Bruno'"},
    };
    for (const Operation& operation : operations) {
        for (const int skip : {0, 1, 2, 3, 5, 8, 13, 21, 34}) {
            SCOPED_TRACE(std::string(operation.what) + ", slots refused after " +
                         std::to_string(skip));
            clsTcpPacket packet;
            operation.request(packet);
            const int code = UnderPressure(skip, *client, packet);
            // Refused from the first slot on, the operation cannot be done;
            // later, it may be done before the heap refuses anything.
            if (skip == 0 || code != 0) {
                EXPECT_EQ(code, qsockets::kRemoteFailed);
                EXPECT_EQ(packet.Remaining(), 0) << "an error code comes alone";
                // What failed changed nothing: the request served right finds
                // the table as it was.
                EXPECT_EQ(Rows(*client), kFixtureRows);
                operation.request(packet);
                ASSERT_EQ(client->Call(packet), 0);
            }
            operation.check(packet, *client);
            if (operation.undo) {
                statement(operation.undo)(packet);
                ASSERT_EQ(client->Call(packet), 0);
            }
            ASSERT_EQ(Rows(*client), kFixtureRows);
        }
    }
    EXPECT_NE(testsupport::ReadWholeFile(dir.File("server.log")).find("memory ran short"),
              std::string::npos);
}

// Before, a right login whose session could not be made was answered "login
// refused" (6) and its connection closed, as for a wrong password; one whose
// session the heap let be made only in part was answered 4 and left that
// session behind. The logins under the heap's refusals come with ever more
// sessions open, refused from the first slot on or after a few, so some find
// the list of sessions full and the heap refusing to grow it.
TEST_F(ShortageTest, ARightLoginThatCannotBeMadeAnswersErrorFourAndMayBeTriedAgain) {
    {
        RawClient other(server.GetPort());
        archive.refuse = true;
        EXPECT_EQ(other.Login(), qsockets::kRemoteFailed);
        clsTcpPacket packet;
        BeginRequest(packet, 16);
        EXPECT_EQ(other.Call(packet), qsockets::kRemoteNotLoggedIn);
        ASSERT_EQ(other.Login(), 0);
    }
    std::vector<std::unique_ptr<RawClient>> held;
    for (int open = 0; open < 8; ++open) {
        for (int skip = 0; skip < 12; ++skip) {
            SCOPED_TRACE(std::to_string(open) + " more sessions open, slots refused after " +
                         std::to_string(skip));
            RawClient other(server.GetPort());
            clsTcpPacket packet;
            BeginRequest(packet, qsockets::kCommandLogin);
            packet.Pack_string("any name");
            packet.Pack_string(testsupport::kRemoteUser);
            packet.Pack_string(testsupport::kRemotePassword);
            const int code = UnderPressure(skip, other, packet);
            if (skip == 0 || code != 0) {
                ASSERT_EQ(code, qsockets::kRemoteFailed);
                // Not logged in, still connected: the login goes again.
                BeginRequest(packet, 16);
                EXPECT_EQ(other.Call(packet), qsockets::kRemoteNotLoggedIn);
                ASSERT_EQ(other.Login(), 0);
            }
            BeginRequest(packet, 16);
            EXPECT_EQ(other.Call(packet), 0);
        }
        held.push_back(std::make_unique<RawClient>(server.GetPort()));
        ASSERT_EQ(held.back()->Login(), 0);
    }
    held.clear();
    // No session of the failed logins is left: once the other connections
    // have ended, the owner's, the program's and the fixture client's remain.
    server.GetServerThread()->WaitForConnections(1);
    EXPECT_EQ(Sessions(), 3);
}

// --- The cell heap refusing a slab ------------------------------------------------------

constexpr const char* kSlabsChild =
    "ZorvanServerCappedCellsChild.FiftyReadersAnswerRightValuesOrErrorFour";
constexpr int kReaders = 50;
constexpr int kBigRows = 20000;
// What the cell heap may map beyond what it holds once the readers are in:
// four slabs, 8 MiB, as a server whose address space is capped at its size
// and a little more.
constexpr std::size_t kSlabsToSpare = 4;

// Under AddressSanitizer the cells live on the general heap (Cellheap.h,
// invariant 7): the readers run in a process of its own whose cells are on
// the slabs.
TEST(ZorvanServerCappedCells, FiftyReadersAnswerRightValuesOrErrorFour) {
    testsupport::EnvScope slabs(zorvan::cellheap::kSlabsVariable, "1");
    EXPECT_EQ(testsupport::RunSelf(kSlabsChild), 0);
}

// Before, the cell heap threw for a slab the system refused without counting
// the refusal, the statement took it for a failed query and the server
// answered code 0 with -1 (a handle, a row count): 50 readers over a heap
// with 8 MiB to spare got hundreds of such answers and not one error 4.
TEST(ZorvanServerCappedCellsChild, FiftyReadersAnswerRightValuesOrErrorFour) {
    if (!std::getenv(zorvan::cellheap::kSlabsVariable))
        GTEST_SKIP() << "runs as the child of ZorvanServerCappedCells."
                        "FiftyReadersAnswerRightValuesOrErrorFour";
    ASSERT_TRUE(zorvan::cellheap::UsesSlabs());
    testsupport::TempDir dir;
    testsupport::RemoteLoginScope login;
    quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    settings.userShare = kReaders;
    quilbase::SetRemoteSettings(settings);
    {
        zorvan::clsArchivio engine;
        zorvan::clsRowSet* table = testsupport::AddTable(engine, "Grande", "Nome,Eta", "TL");
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < kBigRows; ++i) {
            const std::string name = "nome " + std::to_string(i);
            testsupport::AddValues(*table, {name.c_str(), std::to_string(i % 90).c_str()});
        }
        ASSERT_TRUE(engine.SaveAs(clsString(dir.File("a.qvx").c_str()), 0,
                                  quilbase::GetArchiveSettings().defaultKey, {}, ""));
    }
    testsupport::RemoteServer served(dir.File("a.qvx"));
    ASSERT_TRUE(served.server.GetServing());
    // Logged in one after another: no address meets its share of places
    // before login.
    std::vector<std::unique_ptr<RawClient>> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<RawClient>(served.server.GetPort()));
        ASSERT_EQ(readers.back()->Login(), 0) << i;
    }
    zorvan::cellheap::slabs::CapMappedSlabs(zorvan::cellheap::slabs::MappedSlabs() +
                                            kSlabsToSpare);
    struct Tally {
        int right = 0;
        int refused = 0;
        std::vector<std::string> wrong;
    };
    std::vector<Tally> tallies(kReaders);
    const auto read = [&](RawClient& on, Tally& tally) {
        // Each reader holds its result while it reads, so the results of all
        // fifty need room at once.
        clsTcpPacket p;
        BeginRequest(p, kSqlQuery);
        p.Pack_string("select * from Grande");
        p.Pack_string("");
        int code = on.Call(p);
        const auto count = [&](int got, const std::string& what, auto&& right) {
            if (got == qsockets::kRemoteFailed && p.Remaining() == 0) {
                ++tally.refused;
                return false;
            }
            if (got != 0) {
                tally.wrong.push_back(what + ": code " + std::to_string(got));
                return false;
            }
            return right();
        };
        int handle = -1;
        if (!count(code, "query", [&] {
                handle = p.UnPack_int();
                if (handle >= 0) return ++tally.right, true;
                tally.wrong.push_back("query: code 0 with handle " + std::to_string(handle));
                return false;
            }))
            return;
        for (int round = 0; round < 2; ++round) {
            BeginRequest(p, kSqlGetRowCount);
            p.Pack_int(handle);
            code = on.Call(p);
            count(code, "row count", [&] {
                const int rows = p.UnPack_int();
                if (rows == kBigRows) return ++tally.right, true;
                tally.wrong.push_back("row count: code 0 with " + std::to_string(rows));
                return false;
            });
            BeginRequest(p, kQueryInt);
            p.Pack_string("select Eta from Grande where Nome='nome 1234'");
            p.Pack_int(-7);
            p.Pack_bool(false);
            code = on.Call(p);
            count(code, "single value", [&] {
                const int age = p.UnPack_int();
                if (age == 1234 % 90) return ++tally.right, true;
                tally.wrong.push_back("single value: code 0 with " + std::to_string(age));
                return false;
            });
        }
        BeginRequest(p, kSqlClose);
        p.Pack_int(handle);
        on.Call(p);
    };
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kReaders; ++i)
            threads.emplace_back([&, i] { read(*readers[static_cast<std::size_t>(i)],
                                               tallies[static_cast<std::size_t>(i)]); });
        for (std::thread& thread : threads)
            thread.join();
    }
    zorvan::cellheap::slabs::CapMappedSlabs(0);
    Tally all;
    for (const Tally& tally : tallies) {
        all.right += tally.right;
        all.refused += tally.refused;
        all.wrong.insert(all.wrong.end(), tally.wrong.begin(), tally.wrong.end());
    }
    RecordProperty("right", all.right);
    RecordProperty("refused", all.refused);
    EXPECT_TRUE(all.wrong.empty()) << all.wrong.size() << " wrong answers, the first: "
                                   << all.wrong.front();
    // The cap was met: otherwise the test shows nothing.
    EXPECT_GT(all.refused, 0);
    // With memory again, every reader is served right.
    for (auto& reader : readers) {
        Tally after;
        read(*reader, after);
        EXPECT_EQ(after.refused, 0);
        EXPECT_TRUE(after.wrong.empty()) << after.wrong.front();
    }
}

} // namespace
