#include "remote/Zorvanclient.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "platform/vcl/core/Sysutils.h"
#include "remote/Quiltcpclient.h"
#include "remote/Serverthread.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "table/Clstableinfo.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/Handlewrites.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/Tcplistener.h"
#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::RemoteLoginScope;
using testsupport::RemoteServer;
using testsupport::TempDir;

namespace {

// A remote client logged in to a server, both in this process.
struct Connected {
    explicit Connected(const std::string& address)
        : tcp(std::make_unique<TQuilTcpClient>(nullptr)) {
        EXPECT_TRUE(client.ImpostaClient(tcp.get(), clsString(address.c_str()),
                                         testsupport::kRemoteUser, testsupport::kRemotePassword));
    }
    ~Connected() { client.SetQuilTcpClient(nullptr); }
    std::unique_ptr<TQuilTcpClient> tcp;
    TZorvanClient client{nullptr};
};

using ZorvanClientTest = testsupport::RemoteServerTest;

// The rows a query finds; -1 when it fails.
int RowsOf(TZorvanArchive& archive, const std::string& sql) {
    const int handle = archive.SqlQuery(clsString(sql.c_str()), clsString());
    if (handle < 0) return -1;
    const int rows = archive.SqlGetRowCount(handle);
    archive.SqlClose(handle);
    return rows;
}

// --- Every command against the local call on a twin ---------------------------------------

using namespace qsockets;

// Every int argument: the handle of the query both sides opened first.
int gSampleInt = 0;

template <class T> void Sample(T& value) {
    if constexpr (std::is_same_v<T, int>)
        value = gSampleInt;
    else if constexpr (std::is_same_v<T, bool>)
        value = false;
    else if constexpr (std::is_same_v<T, char>)
        value = 'T';
    else if constexpr (std::is_same_v<T, double>)
        value = 1.5;
    else if constexpr (std::is_same_v<T, unsigned int>)
        value = 1;
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        value = 1;
    else if constexpr (std::is_same_v<T, clsString>)
        value = "Clienti";
    else if constexpr (std::is_same_v<T, clsStrings>)
        value.Put("Nome", "Anna");
    else if constexpr (std::is_same_v<T, clsCStrings>)
        value.AddValue("Anna", 1);
    else if constexpr (std::is_same_v<T, clsCInts>)
        value.AddValue(0, 1);
}

// The result and the filled arguments of one call, as the bytes of their
// values; or what it threw.
template <class R, auto Member, class... P>
std::string CallWith(TZorvanArchive& archive, std::tuple<P...>*) {
    std::tuple<RemoteSlot<RemoteType<P>>...> slots;
    std::apply([](auto&... slot) { (Sample(slot.value), ...); }, slots);
    clsTcpPacket out;
    out.Release();
    try {
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&... slot) { (archive.*Member)(slot.value...); }, slots);
        } else {
            const R result =
                std::apply([&](auto&... slot) { return (archive.*Member)(slot.value...); }, slots);
            RemoteValue<RemoteType<R>>::Pack(out, result);
        }
    } catch (const std::exception& error) {
        return std::string("threw ") + error.what();
    }
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if constexpr (kIsFilled<P>)
                    RemoteValue<RemoteType<P>>::Pack(out, std::get<I>(slots).value);
            }(),
            ...);
    }
    (std::index_sequence_for<P...>{});
    return out.ToStd();
}

// Only the plain commands answer as the local call: the others differ by
// design (the connection check, login, the requests refused remotely, and
// the ends of sessions: a client ends its own only; the samples name
// another).
template <int Position, auto Member>
void Compare(TZorvanArchive& remote, TZorvanArchive& twin, const char* name,
             std::vector<std::string>& differences, int& compared) {
    constexpr int command = ZorvanRemoteCommand(Position);
    if constexpr (RouteOf(Position) == qsockets::RemoteRoute::Plain) {
        using Signature = RemoteSignature<decltype(Member)>;
        using Params = typename Signature::Params;
        const std::string there =
            CallWith<typename Signature::Result, Member>(remote, static_cast<Params*>(nullptr));
        const std::string here =
            CallWith<typename Signature::Result, Member>(twin, static_cast<Params*>(nullptr));
        ++compared;
        if (there != here) differences.push_back(std::to_string(command) + " " + name);
    }
}

TEST_F(ZorvanClientTest, EveryCommandAnswersAsTheLocalCallOnATwin) {
    testsupport::WriteFixtureArchive(dir.File("twin.qvx"));
    TZorvanClient twin(nullptr); // no TCP client: every operation local
    twin.BlobFolder = clsString(dir.Path().c_str());
    twin.SetArchive(clsString(dir.File("twin.qvx").c_str()));
    twin.SetConnected(true);
    ASSERT_TRUE(twin.GetConnected());
    Connected remote(served->Address());
    ASSERT_TRUE(remote.client.GetConnected());
    // The same session on both sides, with the same query open.
    ASSERT_EQ(twin.Login("twin", "", ""), remote.tcp->GetTcpPacket()->UserId());
    gSampleInt = remote.client.SqlQuery("select * from Clienti", "");
    ASSERT_GE(gSampleInt, 0);
    ASSERT_EQ(twin.SqlQuery("select * from Clienti", ""), gSampleInt);

    std::vector<std::string> differences;
    int compared = 0;
#define ZORVAN_OP(pos, id, name, result, args, qual, kind)                                         \
    Compare<pos, static_cast<result(TZorvanArchive::*) args qual>(&TZorvanArchive::name)>(         \
        remote.client, twin, #name, differences, compared);
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP
    EXPECT_EQ(compared, 189);
    for (const std::string& d : differences)
        ADD_FAILURE() << "differs: " << d;
}

// QueryInt, QueryDouble and QueryStr read, over the wire as here: a statement
// that would change data changes nothing on either side and answers the
// given value, and every answer is the twin's.
TEST_F(ZorvanClientTest, SingleValueQueriesOnlyReadAndAnswerAsTheLocalCallOnATwin) {
    testsupport::WriteFixtureArchive(dir.File("twin.qvx"));
    TZorvanClient twin(nullptr);
    twin.BlobFolder = clsString(dir.Path().c_str());
    twin.SetArchive(clsString(dir.File("twin.qvx").c_str()));
    twin.SetConnected(true);
    ASSERT_TRUE(twin.GetConnected());
    Connected remote(served->Address());
    ASSERT_TRUE(remote.client.GetConnected());
    const std::string served = testsupport::DumpTables(*Served()->GetEngine(), false);
    const std::string local = testsupport::DumpTables(*twin.GetEngine(), false);
    ASSERT_EQ(served, local);

    struct Case {
        const char* sql;
        bool writes;
    };
    const Case cases[] = {
        {"delete from Clienti where Nome='Bruno'", true},
        {"update Clienti set Eta=555 where Nome='Anna'", true},
        {"insert into Clienti (Nome,Eta) values('Dario',60)", true},
        {"select Eta from Clienti where Nome='Carla'", false},
        {"select Nome from Clienti where Eta=31", false},
        // No aggregates in the subset: the given value, on both sides.
        {"select count(*) from Clienti", false},
    };
    for (const Case& c : cases) {
        // A select's write-back writes, as it does here: only the writes try it.
        for (const bool writeBack : c.writes ? std::vector{false, true} : std::vector{false}) {
            SCOPED_TRACE(std::string(c.sql) + (writeBack ? " (write-back)" : ""));
            const int there = remote.client.QueryInt(c.sql, -7, writeBack);
            EXPECT_EQ(there, twin.QueryInt(c.sql, -7, writeBack));
            const double thereDouble = remote.client.QueryDouble(c.sql, -7.5, writeBack);
            EXPECT_DOUBLE_EQ(thereDouble, twin.QueryDouble(c.sql, -7.5, writeBack));
            const std::string thereText = remote.client.QueryStr(c.sql, "nulla", writeBack).ToStd();
            EXPECT_EQ(thereText, twin.QueryStr(c.sql, "nulla", writeBack).ToStd());
            if (c.writes) {
                EXPECT_EQ(there, -7);
                EXPECT_DOUBLE_EQ(thereDouble, -7.5);
                EXPECT_EQ(thereText, "nulla");
            }
        }
    }
    EXPECT_EQ(remote.client.QueryInt("select Eta from Clienti where Nome='Carla'", -7), 32);
    EXPECT_EQ(testsupport::DumpTables(*Served()->GetEngine(), false), served);
    EXPECT_EQ(testsupport::DumpTables(*twin.GetEngine(), false), local);
}

// Every write of field values through a handle answers across the wire what
// the server's engine answered: a refused write is never taken as made.
TEST_F(ZorvanClientTest, EveryWriteThroughAHandleAnswersWhetherItWasMade) {
    Connected remote(served->Address());
    ASSERT_TRUE(remote.client.GetConnected());
    const int h = remote.client.SqlQuery("select * from Clienti", "");
    ASSERT_GE(h, 0);
    testsupport::ExpectEveryHandleWriteAnswers(remote.client, h);
}

// --- Local mode and what never travels --------------------------------------------------------

TEST_F(ZorvanClientTest, TheEightFileOperationsRefuseInTcpMode) {
    Connected remote(served->Address());
    const std::int64_t read = Server().PacketsRead();
    struct Refused {
        const char* name;
        std::function<void(TZorvanClient&)> call;
    };
    const Refused cases[] = {
        {"FindRowSet", [](TZorvanClient& c) { c.FindRowSet("Clienti"); }},
        {"DiscardChanges", [](TZorvanClient& c) { c.DiscardChanges(); }},
        {"New", [](TZorvanClient& c) { EXPECT_TRUE(c.New("x.qvx", "")); }},
        {"SaveAs", [](TZorvanClient& c) { EXPECT_TRUE(c.SaveAs("x.qvx", {})); }},
        {"CopyToQvx", [](TZorvanClient& c) { EXPECT_EQ(c.CopyToQvx("x.qvx", false), 1); }},
        {"AddRow", [](TZorvanClient& c) { EXPECT_GE(c.AddRow("Clienti", ""), 0); }},
        {"MergeArchive",
         [](TZorvanClient& c) { EXPECT_EQ(c.MergeArchive("x.qvx", "", false), 1); }},
        {"ImportArchive",
         [](TZorvanClient& c) { EXPECT_TRUE(c.ImportArchive(&c, clsCStrings())); }},
    };
    for (const Refused& r : cases) {
        SCOPED_TRACE(r.name);
        try {
            r.call(remote.client);
            ADD_FAILURE() << "no exception";
        } catch (const ERemoteError& e) {
            EXPECT_EQ(e.Code(), qsockets::kClientLocalOnly);
            EXPECT_EQ(e.Message(), AnsiString(("l'operazione non si fa su un archivio remoto: " +
                                               std::string(r.name) + " (errore 104)")
                                                  .c_str()));
        }
    }
    remote.client.EnableDebugLog(2); // the local engine's level; nothing sent
    EXPECT_EQ(Server().PacketsRead(), read);
}

// Before, a server's error was thrown as a pointer made with new, which a
// window's handler met as an unknown exception (and leaked), with only the
// code's digits for text.
TEST(ZorvanClientErrors, TestErrorRaisesTheCodeWithItsWords) {
    EXPECT_NO_THROW(TZorvanClient::TestError(0));
    const std::pair<int, const char*> cases[] = {
        {qsockets::kRemoteUnknownCommand, "il server non conosce il comando (errore 1)"},
        {qsockets::kRemoteNotLoggedIn,
         "il collegamento non ha fatto l'accesso al server (errore 2)"},
        {qsockets::kRemoteRefused, "il server non esegue questa richiesta da remoto (errore 3)"},
        {qsockets::kRemoteFailed, "il server non ha potuto eseguire la richiesta (errore 4)"},
        {qsockets::kRemoteNoArchive, "il server non ha un archivio aperto (errore 5)"},
        {qsockets::kRemoteLoginRefused, "il server ha rifiutato l'accesso (errore 6)"},
        {qsockets::kRemoteServerFull, "il server \xE8 pieno (errore 7)"},
        // The client's own, never sent by a server.
        {qsockets::kClientNoConnection, "non c'\xE8 collegamento con il server (errore 100)"},
        {qsockets::kClientServerClosed, "il server ha chiuso la connessione (errore 101)"},
        {qsockets::kClientNoReply, "il server non ha risposto in tempo (errore 102)"},
        {qsockets::kClientDamagedReply, "la risposta del server \xE8 danneggiata (errore 103)"},
        // Codes the protocol does not have: a newer server's, or damage.
        {9, "il server ha risposto con un errore sconosciuto (errore 9)"},
        {-12, "il server ha risposto con un errore sconosciuto (errore -12)"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        try {
            TZorvanClient::TestError(code);
            ADD_FAILURE() << "no exception";
        } catch (const ERemoteError& e) {
            EXPECT_EQ(e.Code(), code);
            EXPECT_STREQ(e.what(), text);
        }
    }
}

// The code an operation raised; 0 when it raised nothing, -1 for another
// exception than ERemoteError.
int RaisedCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const ERemoteError& e) {
        EXPECT_EQ(e.Message(), AnsiString(qsockets::RemoteErrorText(e.Code()).c_str()));
        return e.Code();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "raised " << e.what();
        return -1;
    }
    return 0;
}

TEST(ZorvanClientErrors, AnUnconnectedTcpClientGivesNoConnectionAndKeepsOutArguments) {
    TQuilTcpClient tcp(nullptr);
    TZorvanClient client(nullptr);
    client.SetQuilTcpClient(&tcp);
    clsStrings names;
    names.Put("marker", "1");
    EXPECT_EQ(RaisedCode([&] { client.ListTables(names, -1); }),
              qsockets::kClientNoConnection);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names.ValueAt(0), clsString("1"));
    client.SetQuilTcpClient(nullptr);
}

TEST(ZorvanClientErrors, ASilentServerTimesOutIntoNoReply) {
    RemoteLoginScope shortWait(200);
    testsupport::TcpListener silent; // accepts at the system's level, never answers
    TQuilTcpClient tcp(nullptr);
    tcp.SetHost("127.0.0.1");
    tcp.SetPort(silent.Port());
    tcp.SetConnected(true);
    ASSERT_TRUE(tcp.GetConnected());
    TZorvanClient client(nullptr);
    client.SetQuilTcpClient(&tcp);
    EXPECT_EQ(RaisedCode([&] { client.QueryInt("select 1", 0); }), qsockets::kClientNoReply);
    EXPECT_FALSE(tcp.GetSocket()->IsValid());
    EXPECT_FALSE(tcp.GetConnected());
    EXPECT_EQ(RaisedCode([&] { client.QueryInt("select 1", 0); }),
              qsockets::kClientNoConnection);
    client.SetQuilTcpClient(nullptr);
}

// --- Connecting -----------------------------------------------------------------------------

TEST(ZorvanClientAddress, ImpostaClientTakesHostAndPort) {
    RemoteLoginScope shortWait(200);
    struct Case {
        const char* address;
        int port;
    };
    const Case cases[] = {{"127.0.0.1", 8000},
                          {"127.0.0.1:9001", 9001},
                          {"127.0.0.1:", 8000},
                          {"127.0.0.1:65535", 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        TQuilTcpClient tcp(nullptr);
        TZorvanClient client(nullptr);
        client.ImpostaClient(&tcp, c.address, "u", "p");
        EXPECT_EQ(tcp.GetHost(), clsString("127.0.0.1"));
        EXPECT_EQ(tcp.GetPort(), c.port);
        client.SetQuilTcpClient(nullptr);
    }
}

// Before, an address the client could not read went to the socket as it
// was: a name or a host with a space failed to connect without a word, and
// a port of letters was taken as 0. Now each says what cannot be read,
// before anything is attached or sent.
TEST(ZorvanClientAddress, AnAddressTheClientCannotReadSaysSo) {
    struct Case {
        const char* address;
        const char* words;
    };
    const Case cases[] = {
        {"localhost", "\"localhost\" non \xE8 un indirizzo IPv4 scritto come 127.0.0.1"},
        {"127.0.0.1 :8000", "\"127.0.0.1 \" non \xE8 un indirizzo IPv4 scritto come 127.0.0.1"},
        {"127.0.0.300", "\"127.0.0.300\" non \xE8 un indirizzo IPv4 scritto come 127.0.0.1"},
        {"server.example:8000",
         "\"server.example\" non \xE8 un indirizzo IPv4 scritto come 127.0.0.1"},
        {"127.0.0.1:ab", "la porta \"ab\" non \xE8 un numero tra 1 e 65535"},
        {"127.0.0.1:70000", "la porta \"70000\" non \xE8 un numero tra 1 e 65535"},
        {"127.0.0.1:65536", "la porta \"65536\" non \xE8 un numero tra 1 e 65535"},
        {"127.0.0.1:-1", "la porta \"-1\" non \xE8 un numero tra 1 e 65535"},
        {"127.0.0.1:0", "la porta \"0\" non \xE8 un numero tra 1 e 65535"},
        {"127.0.0.1:80:80", "la porta \"80:80\" non \xE8 un numero tra 1 e 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        TQuilTcpClient tcp(nullptr);
        TZorvanClient client(nullptr);
        std::string raised = "nothing";
        try {
            client.ImpostaClient(&tcp, c.address, "u", "p");
        } catch (const ERemoteError& e) {
            EXPECT_EQ(e.Code(), qsockets::kClientBadAddress);
            raised = e.Message().c_str();
        }
        EXPECT_EQ(raised, "l'indirizzo del server non si legge: " + std::string(c.words) +
                              " (errore 105)");
        EXPECT_EQ(client.GetQuilTcpClient(), nullptr);
        EXPECT_FALSE(tcp.GetConnected());
        EXPECT_FALSE(client.GetConnected());
    }
}

// ImpostaClient logs in with a text of its own per connection, which says
// nothing about the process's memory.
TEST(ZorvanClientAddress, ImpostaClientLogsInUnderACounterText) {
    RemoteLoginScope login;
    testsupport::TcpListener listener;
    std::string firstText;
    std::thread peer([&] {
        qsockets::clsSocket accepted(nullptr, listener.Accept());
        qsockets::DefaultFilterContext().CreateFilter(&accepted, false);
        clsTcpPacket packet;
        for (int request = 0; request < 2 && accepted.ReceiveFrame(&packet); ++request) {
            packet.ReadHeader();
            const int command = packet.UnPack_int();
            if (command == kCommandLogin) {
                clsString text;
                packet.UnPack_string(text);
                firstText = text.ToStd();
            }
            packet.Reset();
            packet.Pack_int(0);
            if (command == kCommandLogin)
                packet.Pack_int(1);
            else
                packet.Pack_bool(true);
            accepted.SendFrame(&packet);
        }
    });
    TQuilTcpClient tcp(nullptr);
    TZorvanClient client(nullptr);
    EXPECT_TRUE(client.ImpostaClient(&tcp, clsString(listener.Address().c_str()), "u", "p"));
    peer.join();
    EXPECT_EQ(firstText.rfind("client ", 0), 0u) << firstText;
    EXPECT_EQ(firstText.find("0x"), std::string::npos);
    EXPECT_EQ(tcp.GetTcpPacket()->UserId(), 1);
    client.SetQuilTcpClient(nullptr);
}

// A reply whose values do not fill their declared lengths: a peer answers
// ListTables with the code 0 and its values, cut at every length inside
// them. Each is refused as damaged, and the caller's list keeps what it
// held: no value is handed over before all are read whole.
TEST(ZorvanClientErrors, AReplyCutShortIsRefusedAndHandsNothingOver) {
    RemoteLoginScope login;
    clsTcpPacket whole;
    whole.Reset();
    whole.Pack_int(0);
    const int valuesFrom = whole.Length();
    clsStrings listed;
    listed.Put("Clienti", "Clienti");
    listed.Put("Fornitori", "Fornitori");
    whole.Pack_int(2);
    whole.Pack_strings(listed);
    const std::string bytes(whole.View());
    for (int cut = valuesFrom + 1; cut <= static_cast<int>(bytes.size()); ++cut) {
        SCOPED_TRACE(cut);
        testsupport::TcpListener peer;
        std::thread answering([&] {
            qsockets::clsSocket accepted(nullptr, peer.Accept());
            qsockets::DefaultFilterContext().CreateFilter(&accepted, false);
            clsTcpPacket packet;
            // The login, the connection's check, then ListTables.
            for (int request = 0; request < 3 && accepted.ReceiveFrame(&packet); ++request) {
                if (request == 0) {
                    packet.Reset();
                    packet.Pack_int(0);
                    packet.Pack_int(1);
                } else if (request == 1) {
                    packet.Reset();
                    packet.Pack_int(0);
                    packet.Pack_bool(true);
                } else {
                    packet.SetData(clsString(bytes.substr(0, static_cast<std::size_t>(cut))));
                }
                accepted.SendFrame(&packet);
            }
        });
        TQuilTcpClient tcp(nullptr);
        TZorvanClient client(nullptr);
        const bool connected =
            client.ImpostaClient(&tcp, clsString(peer.Address().c_str()), "u", "p");
        clsStrings names;
        names.Put("marker", "1");
        const int code =
            connected ? RaisedCode([&] { client.ListTables(names, -1); }) : -1;
        tcp.SetConnected(false);
        answering.join();
        ASSERT_TRUE(connected);
        if (cut < static_cast<int>(bytes.size())) {
            EXPECT_EQ(code, qsockets::kClientDamagedReply);
            ASSERT_EQ(names.Count(), 1);
            EXPECT_EQ(names.ValueAt(0), clsString("1"));
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(names.Count(), 2);
        }
        client.SetQuilTcpClient(nullptr);
    }
}

TEST_F(ZorvanClientTest, ImpostaClientConnectsLogsInAndLeavesTcpConnectedFalse) {
    Connected remote(served->Address());
    EXPECT_TRUE(remote.tcp->GetConnected());
    EXPECT_FALSE(remote.client.GetTcpConnected());
    EXPECT_GT(remote.tcp->GetTcpPacket()->UserId(), 0);
    // A remote Reload asks only whether the server's archive is loaded, and
    // counts as a load here.
    const std::uint64_t loads = remote.client.GetLoadCount();
    const std::uint64_t served = Served()->GetLoadCount();
    EXPECT_TRUE(remote.client.Reload(true));
    EXPECT_EQ(remote.client.GetLoadCount(), loads + 1);
    EXPECT_EQ(Served()->GetLoadCount(), served);
    // Another TCP client is another archive.
    TQuilTcpClient other(nullptr);
    remote.client.SetQuilTcpClient(&other);
    EXPECT_EQ(remote.client.GetLoadCount(), loads + 2);
    remote.client.SetQuilTcpClient(nullptr);
}

// Before, a client for which the server had no place saw its connection
// closed without a word and raised "no connection", as for a server that
// went away. Now the server says it is full, and the client raises that as
// an Exception a window's handler shows.
TEST_F(ZorvanClientTest, ALoginToAFullServerRaisesThatTheServerIsFull) {
    RestartWith([](quilbase::RemoteSettings& s) {
        s.connectionCap = 1;
        s.loginShare = 1;
        s.userShare = 1;
    });
    Connected first(served->Address());
    ASSERT_GT(first.tcp->GetTcpPacket()->UserId(), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        TQuilTcpClient tcp(nullptr);
        TZorvanClient client(nullptr);
        std::string raised = "nothing";
        try {
            client.ImpostaClient(&tcp, clsString(served->Address().c_str()),
                                 testsupport::kRemoteUser, testsupport::kRemotePassword);
        } catch (const ERemoteError& error) {
            raised = error.Message().c_str();
        }
        EXPECT_EQ(raised, qsockets::RemoteErrorText(qsockets::kRemoteServerFull));
        // The refused client lets its TCP client go.
        EXPECT_EQ(client.GetQuilTcpClient(), nullptr);
        EXPECT_FALSE(tcp.GetConnected());
    }
}

// Before, a remote save that failed answered false alone: the reason stayed
// with the server's archive component and the client's GetSaveError was
// empty, so a program could show only its generic text. A save that succeeds
// clears the reason, as a local one does.
TEST_F(ZorvanClientTest, ASaveThatFailsOnTheServerGivesItsReasonToTheClient) {
    namespace fs = std::filesystem;
    Connected remote(served->Address());
    ASSERT_TRUE(remote.client.GetConnected());
    ASSERT_EQ(remote.client.SqlExecute("insert into Clienti(Nome,Eta) values('Dario',44)"), 1);
    fs::permissions(dir.File("a.qvx"), fs::perms::owner_read);
    EXPECT_FALSE(remote.client.Save(false));
    EXPECT_EQ(remote.client.GetSaveError().ToStd(),
              "il file o la sua cartella sono in sola lettura");
    fs::permissions(dir.File("a.qvx"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(remote.client.Save(false));
    EXPECT_EQ(remote.client.GetSaveError().ToStd(), "");
}

TEST_F(ZorvanClientTest, ListTablesLeavesOnlyTheReceivedNames) {
    Connected remote(served->Address());
    clsStrings names;
    names.Put("old", "old");
    const int count = remote.client.ListTables(names, -1);
    // The list travels both ways: the server's call adds to what was sent,
    // as a local call adds to what the list held.
    clsStrings local;
    local.Put("old", "old");
    Served()->SetUserId(remote.tcp->GetTcpPacket()->UserId());
    EXPECT_EQ(count, Served()->ListTables(local, -1));
    ASSERT_EQ(names.Count(), local.Count());
    for (int i = 0; i < names.Count(); ++i)
        EXPECT_EQ(names.ValueAt(i), local.ValueAt(i));
}

TEST_F(ZorvanClientTest, TwoConnectionsKeepTheirOwnSessionsWhateverTheInterleaving) {
    // Sessions up to 4 are taken.
    for (int i = 0;
         Served()->Login(clsString(("earlier " + std::to_string(i)).c_str()), "", "") < 4; ++i) {
    }
    Connected a(served->Address());
    Connected b(served->Address());
    ASSERT_EQ(a.tcp->GetTcpPacket()->UserId(), 5);
    ASSERT_EQ(b.tcp->GetTcpPacket()->UserId(), 6);
    a.client.AddVariable2("who", "A");
    b.client.AddVariable2("who", "B");
    const auto own = [](TZorvanClient& c) {
        clsString value;
        c.Solve("who", value, false);
        return value.ToStd();
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(own(a.client), "A");
        EXPECT_EQ(own(b.client), "B");
        EXPECT_EQ(own(b.client), "B");
        EXPECT_EQ(own(a.client), "A");
    }
}

TEST_F(ZorvanClientTest, FtextReadsNoFileForARemoteSession) {
    const std::string path = dir.File("note.txt");
    testsupport::WriteWholeFile(path, "hello");
    const clsString formula(("FTEXT('" + path + "')").c_str());
    const clsString missing(("FTEXT('" + dir.File("none.txt") + "')").c_str());
    clsString here;
    Served()->SetUserId(0);
    ASSERT_EQ(Served()->Solve(formula, here, false), 0);
    EXPECT_EQ(here, clsString("hello"));
    clsString none;
    const int missingCode = Served()->Solve(missing, none, false);
    ASSERT_NE(missingCode, 0);

    Connected remote(served->Address());
    clsString there;
    EXPECT_EQ(remote.client.Solve(formula, there, false), missingCode);
    EXPECT_NE(there, clsString("hello"));
}

// The local port of a connected socket.
int LocalPort(qsockets::clsSocket& socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket.Descriptor(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

TEST_F(ZorvanClientTest, TcpConnectedTrueAgainConnectsAnewAndFalseDisconnects) {
    TQuilTcpClient tcp(nullptr);
    tcp.SetHost("127.0.0.1");
    tcp.SetPort(Server().GetPort());
    TZorvanClient client(nullptr);
    client.SetQuilTcpClient(&tcp);
    client.SetTcpConnected(true);
    ASSERT_TRUE(client.GetTcpConnected());
    ASSERT_TRUE(tcp.GetConnected());
    const int first = LocalPort(*tcp.GetSocket());
    client.SetTcpConnected(true);
    EXPECT_TRUE(client.GetTcpConnected());
    ASSERT_TRUE(tcp.GetConnected());
    EXPECT_NE(LocalPort(*tcp.GetSocket()), first);
    client.SetTcpConnected(false);
    EXPECT_FALSE(client.GetTcpConnected());
    EXPECT_FALSE(tcp.GetConnected());
    client.GetNotify(nullptr); // a notification handler that does nothing
    client.SetQuilTcpClient(nullptr);
}

// --- Load tests through the component's own operations -------------------------------------

TEST_F(ZorvanClientTest, StressRunsInBothModesAndLeavesNoTable) {
    Served()->SetUserId(0);
    clsStrings before;
    Served()->ListTables(before, -1);
    TZorvanClient local(nullptr);
    local.BlobFolder = clsString(dir.Path().c_str());
    local.SetArchive(clsString(dir.File("a.qvx").c_str()));
    local.SetConnected(true);
    EXPECT_TRUE(local.Stress(2, 0, 0));
    Connected remote(served->Address());
    EXPECT_TRUE(remote.client.Stress(2, 0, 0));
    clsStrings after;
    Served()->SetUserId(0);
    Served()->ListTables(after, -1);
    EXPECT_EQ(after.Count(), before.Count());
}

TEST_F(ZorvanClientTest, EightClientsInsertingAndReadingFindEachRowOnce) {
    constexpr int kClients = 8;
    constexpr int kInserts = 250;
    Served()->SetUserId(0);
    const zorvan::clsTableInfo table(
        nullptr, {.name = "Carico", .fields = "Nome", .letters = "T", .autoIncColumn = 0});
    ASSERT_TRUE(Served()->CreateTable(table));
    std::vector<std::thread> threads;
    std::vector<int> found(kClients, 0);
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            Connected remote(served->Address());
            for (int k = 0; k < kInserts; ++k) {
                const std::string value = "c" + std::to_string(c) + "-" + std::to_string(k);
                EXPECT_EQ(remote.client.SqlExecute(clsString(
                              ("insert into Carico (Nome) values('" + value + "')").c_str())),
                          1);
                if (RowsOf(remote.client, "select * from Carico where Nome='" + value + "'") == 1)
                    ++found[c];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int c = 0; c < kClients; ++c)
        EXPECT_EQ(found[c], kInserts) << "client " << c;
}

// --- A server in another process, ended mid-session ---------------------------------------

constexpr const char* kChildFifo = "NIMBRA_REMOTE_SERVER_FIFO";

int gStop[2] = {-1, -1};

extern "C" void OnStop(int) {
    const char byte = 's';
    const ssize_t r = ::write(gStop[1], &byte, 1);
    (void)r;
}

// Serves until killed, or until SIGTERM, on which it stops its server as a
// service does: each connection gets the server's end (its zeros, then the
// close).
TEST(RemoteServerChild, ServesUntilKilled) {
    const char* fifo = std::getenv(kChildFifo);
    if (!fifo) GTEST_SKIP() << "runs as the child of AnEndedServerSaysSo";
    ASSERT_EQ(::pipe2(gStop, O_CLOEXEC), 0);
    struct sigaction stop{};
    stop.sa_handler = OnStop;
    ASSERT_EQ(::sigaction(SIGTERM, &stop, nullptr), 0);
    TempDir dir;
    RemoteLoginScope login;
    testsupport::WriteFixtureArchive(dir.File("a.qvx"));
    RemoteServer remote(dir.File("a.qvx"));
    const std::string port = std::to_string(remote.server.GetPort()) + "\n";
    const int out = ::open(fifo, O_WRONLY);
    ASSERT_GE(out, 0);
    ASSERT_EQ(::write(out, port.data(), port.size()), static_cast<ssize_t>(port.size()));
    ::close(out);
    char byte = 0;
    while (::read(gStop[0], &byte, 1) < 0 && errno == EINTR) {
    }
    remote.server.SetConnected(false);
}

// As found: a server stopped with SIGTERM wrote its zeros to the
// connection before closing it, and the client read the first as its reply
// and raised "clsTcpPacket::CheckCode failed!"; a killed server gave "no
// connection". However the server ends, the caller reads that it closed
// the connection, and the next call that there is none.
TEST(ZorvanClientServerProcess, AnEndedServerSaysSo) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        testsupport::Fifo fifo(dir.File("port"));
        ASSERT_TRUE(fifo.IsOpen());
        testsupport::EnvScope child(kChildFifo, fifo.Path().c_str());
        const int pid = testsupport::StartSelf("RemoteServerChild.ServesUntilKilled");
        ASSERT_GT(pid, 0);
        const std::string port = fifo.ReadUntil("\n");
        ASSERT_FALSE(port.empty());

        RemoteLoginScope login;
        Connected remote("127.0.0.1:" + port.substr(0, port.find('\n')));
        EXPECT_EQ(RowsOf(remote.client, "select * from Clienti"), 3);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(RaisedCode([&] { RowsOf(remote.client, "select * from Clienti"); }),
                  qsockets::kClientServerClosed);
        EXPECT_FALSE(remote.tcp->GetConnected());
        EXPECT_EQ(RaisedCode([&] { RowsOf(remote.client, "select * from Clienti"); }),
                  qsockets::kClientNoConnection);
    }
}

} // namespace
