// Sessions of the remote archive's server kept apart: what one client opens
// another cannot reach, switch on, or wear down.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Settings.h"
#include "remote/Clstcppacket.h"
#include "remote/Loginthrottle.h"
#include "remote/Serverthread.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Bounded.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::RawClient;

namespace {

// --- Results and table slots ---------------------------------------------------------------

using SessionsTest = testsupport::RemoteServerTest;

// Two clients logged in to one server.
class TwoClientsTest : public SessionsTest {
protected:
    void SetUp() override {
        SessionsTest::SetUp();
        first = std::make_unique<RawClient>(Port());
        second = std::make_unique<RawClient>(Port());
        ASSERT_EQ(first->Login(), 0);
        ASSERT_EQ(second->Login(), 0);
    }
    std::unique_ptr<RawClient> first;
    std::unique_ptr<RawClient> second;
};

// The error code and the bytes after it of the reply to the request.
std::pair<int, std::string> Answer(RawClient& client,
                                   const std::function<void(clsTcpPacket&)>& request) {
    clsTcpPacket packet;
    request(packet);
    const int code = client.Call(packet);
    return {code, packet.ToStd().substr(static_cast<std::size_t>(packet.Position()))};
}

// The handle, or the error code's negative, of a query the client opens.
int Query(RawClient& client, const char* sql, const char* name) {
    clsTcpPacket packet;
    BeginRequest(packet, 80);
    packet.Pack_string(sql);
    packet.Pack_string(name);
    const int code = client.Call(packet);
    return code == 0 ? packet.UnPack_int() : -code;
}

// Two commands on one handle that answer an int.
constexpr int kRowCount = 151; // SqlGetRowCount
constexpr int kClose = 60;     // SqlClose

int OnHandle(RawClient& client, int command, int handle) {
    clsTcpPacket packet;
    BeginRequest(packet, command);
    packet.Pack_int(handle);
    EXPECT_EQ(client.Call(packet), 0);
    return packet.UnPack_int();
}

void RemoveTable(RawClient& client, const char* name) {
    clsTcpPacket packet;
    BeginRequest(packet, 54); // RemoveTable
    packet.Pack_string(name);
    packet.Pack_bool(false);
    EXPECT_EQ(client.Call(packet), 0);
}

// The slot of the row set in the archive's list; -1 when it is none of them.
int SlotOf(const zorvan::clsArchivio& engine, const zorvan::clsRowSet* rowSet) {
    for (int i = 0; i < engine.GetRowSetCount(); ++i)
        if (engine.GetQueryRowSet(i) == rowSet) return i;
    return -1;
}

// What a row set holds: its fields, cursor and every cell, as text.
std::string Contents(const zorvan::clsRowSet* rowSet) {
    if (!rowSet) return "(none)";
    std::string text =
        rowSet->GetFieldsText().ToStd() + " at " + std::to_string(rowSet->GetCurrentRow()) + ":";
    for (int row = 0; row < rowSet->GetRowCount(); ++row)
        for (int col = 0; col < rowSet->GetColCount(); ++col)
            text += " " + rowSet->GetTextField(col, row).ToStd();
    return text;
}

// A definition of the table named, with the fields of Clienti renamed.
void PackRenamed(clsTcpPacket& p, const char* table) {
    zorvan::clsTableInfo info(
        nullptr, {.name = table, .fields = "Cognome,Anni", .letters = "TL", .autoIncCounter = -1});
    p.Pack_tableinfo(info);
}

// Client A opens a query result and a private table; client B, logged in to
// the same server, names them by their handles. Every request B makes with
// one of A's handles is answered as the same request with a handle that
// names nothing, and leaves A's result and table as they were.
TEST_F(TwoClientsTest, AnotherSessionsResultOrTableSlotIsAnUnknownHandle) {
    RawClient& a = *first;
    RawClient& b = *second;

    const int result = Query(a, "select * from Clienti", "");
    ASSERT_GE(result, 0);
    clsTcpPacket packet;
    BeginRequest(packet, 33); // CreateUserTables
    packet.Pack_string("Clienti");
    ASSERT_EQ(a.Call(packet), 0);

    const zorvan::clsRowSet* ownResult = nullptr;
    const zorvan::clsRowSet* ownTable = nullptr;
    int table = -1;
    {
        const TZorvanServer::ArchiveHold served = Served();
        const zorvan::clsArchivio& engine = *served->GetEngine();
        ownResult = engine.GetQueryRowSet(result);
        ownTable = engine.GetUser(a.UserId())->FindRowSet("Clienti");
        table = SlotOf(engine, ownTable);
    }
    ASSERT_NE(ownResult, nullptr);
    ASSERT_GE(table, 0);
    const auto state = [&] {
        const TZorvanServer::ArchiveHold served = Served();
        const zorvan::clsArchivio& engine = *served->GetEngine();
        return Contents(engine.GetQueryRowSet(result)) + " | " +
               Contents(engine.GetQueryRowSet(table));
    };
    const std::string before = state();
    // A slot beyond every row set.
    constexpr int kNothing = 100000;

    struct Row {
        const char* what;
        bool tableSlot; // A's private table, else A's query result
        std::function<void(clsTcpPacket&, int handle)> request;
    };
    const Row rows[] = {
        // Reading.
        {"SqlGetRowCount", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 151);
             p.Pack_int(h);
         }},
        {"SqlGetTextFieldByName", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 135);
             p.Pack_int(h);
             p.Pack_string("Nome");
             p.Pack_int(-1);
         }},
        {"SqlGetRecords", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 188);
             p.Pack_int(h);
             p.Pack_string("Nome,Eta");
             p.Pack_records(qsockets::clsRecordList(true));
         }},
        {"SqlGetQuery", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 72);
             p.Pack_int(h);
         }},
        {"SqlGetTableInfo of the table", true,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 38);
             p.Pack_int(h);
             p.Pack_tableinfo(zorvan::clsTableInfo());
         }},
        // Moving the cursor and writing.
        {"SqlNext", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 196);
             p.Pack_int(h);
         }},
        {"SqlSetTextFieldByName", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 89);
             p.Pack_int(h);
             p.Pack_string("Nome");
             p.Pack_string("Zeno");
             p.Pack_int(-1);
         }},
        {"SqlSetTextFieldByColumn", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 88);
             p.Pack_int(h);
             p.Pack_int(0);
             p.Pack_string("Zeno");
             p.Pack_int(-1);
         }},
        {"SqlNewDataRow", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 104);
             p.Pack_int(h);
             p.Pack_bool(false);
         }},
        {"SqlDeleteRow", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 105);
             p.Pack_int(h);
             p.Pack_int(0);
         }},
        // Renaming fields through the handle.
        {"SqlSetTableInfo of the table", true,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 39);
             p.Pack_int(h);
             PackRenamed(p, "Nessuna");
         }},
        {"SqlSetSourceTableInfo of the result", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 41);
             p.Pack_int(h);
             PackRenamed(p, "Nessuna");
         }},
        {"SqlSetPrefix of the table", true,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 42);
             p.Pack_int(h);
             p.Pack_string("X_");
             p.Pack_bool(false);
         }},
        {"SqlSetPrefix of the result", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 42);
             p.Pack_int(h);
             p.Pack_string("X_");
             p.Pack_bool(false);
         }},
        {"SqlAddField of the table", true,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 117);
             p.Pack_int(h);
             p.Pack_string("Nuovo");
             p.Pack_byte('T');
             p.Pack_string("");
             p.Pack_bool(false);
         }},
        // Closing: directly, and through a join that fails on the handle.
        {"SqlJoin that fails", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 116);
             p.Pack_string("");
             p.Pack_int(0);
             p.Pack_string("Nome");
             p.Pack_string("Nessuno");
             p.Pack_string("Nessuno");
             p.Pack_string("Nessuna");
             p.Pack_int(h);
         }},
        {"SqlClose", false,
         [](clsTcpPacket& p, int h) {
             BeginRequest(p, 60);
             p.Pack_int(h);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int handle = row.tableSlot ? table : result;
        const auto unknown = Answer(b, [&](clsTcpPacket& p) { row.request(p, kNothing); });
        const auto others = Answer(b, [&](clsTcpPacket& p) { row.request(p, handle); });
        EXPECT_EQ(others, unknown);
        EXPECT_EQ(state(), before);
    }
    // A reaches its result as before, and closes it.
    EXPECT_EQ(OnHandle(a, kRowCount, result), 3);
    EXPECT_EQ(OnHandle(a, kClose, result), 1);
}

// A text written by column answers the server engine's answer: 0 for a write
// made through the session's own result, -1 (nothing written) for a handle
// of another session, which names nothing for it.
TEST_F(TwoClientsTest, ATextWrittenByColumnAnswersWhetherItWasMade) {
    const int result = Query(*first, "select * from Clienti", "");
    ASSERT_GE(result, 0);
    const auto write = [&](RawClient& client, const char* text) {
        clsTcpPacket packet;
        BeginRequest(packet, 88); // SqlSetTextFieldByColumn
        packet.Pack_int(result);
        packet.Pack_int(0);
        packet.Pack_string(text);
        packet.Pack_int(-1);
        EXPECT_EQ(client.Call(packet), 0);
        return packet.UnPack_int();
    };
    EXPECT_EQ(write(*second, "Zeno"), -1) << "another session's result";
    EXPECT_EQ(write(*first, "Zeno"), 0);
    const TZorvanServer::ArchiveHold served = Served();
    EXPECT_EQ(served->GetEngine()->GetQueryRowSet(result)->GetTextField(0, 0).ToStd(), "Zeno");
}

// The names of the tables the client's session lists.
std::vector<std::string> TableNames(RawClient& client) {
    clsTcpPacket packet;
    BeginRequest(packet, 51); // ListTables
    packet.Pack_strings(quilbase::clsStrings());
    packet.Pack_int(-1);
    packet.Pack_bool(false);
    packet.Pack_bool(false);
    EXPECT_EQ(client.Call(packet), 0);
    packet.UnPack_int();
    quilbase::clsStrings names;
    packet.UnPack_strings(names);
    std::vector<std::string> list;
    for (int i = 0; i < names.Count(); ++i)
        list.push_back(names.ValueAt(i).ToStd());
    return list;
}

bool Lists(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A result opened under a name is named for its session only: another
// session neither lists nor removes it by that name, and may open a result
// of the same name for itself.
TEST_F(TwoClientsTest, ANamedResultIsNamedForItsOwnSessionOnly) {
    RawClient& a = *first;
    RawClient& b = *second;
    const int result = Query(a, "select * from Clienti where Eta>30", "Riservato");
    ASSERT_GE(result, 0);
    const zorvan::clsRowSet* named = Served()->GetEngine()->GetQueryRowSet(result);
    EXPECT_TRUE(Lists(TableNames(a), "Riservato"));
    EXPECT_FALSE(Lists(TableNames(b), "Riservato"));

    RemoveTable(b, "Riservato");
    EXPECT_EQ(Served()->GetEngine()->GetQueryRowSet(result), named);

    EXPECT_GE(Query(b, "select * from Clienti", "Riservato"), 0);
    EXPECT_TRUE(Lists(TableNames(b), "Riservato"));
    EXPECT_EQ(OnHandle(a, kRowCount, result), 2);
}

// A result that goes by its name leaves its handle behind: when the slot is
// handed out again, the handle names another session's result, which its
// old holder must not reach.
TEST_F(TwoClientsTest, AHandleWhoseResultWentDoesNotReachTheNextResultInItsSlot) {
    RawClient& a = *first;
    RawClient& b = *second;
    const int gone = Query(a, "select * from Clienti", "Mio");
    ASSERT_GE(gone, 0);
    RemoveTable(a, "Mio");
    ASSERT_EQ(Query(b, "select * from Clienti where Eta>30", ""), gone);
    EXPECT_EQ(OnHandle(a, kRowCount, gone), -1);
    EXPECT_EQ(OnHandle(a, kClose, gone), 0);
    EXPECT_EQ(OnHandle(b, kRowCount, gone), 2);
}

// The program's own session on the served archive is no remote session: it
// reaches every slot as it always did.
TEST_F(SessionsTest, TheProgramsOwnSessionStillReachesAClientsResult) {
    RawClient a(Port());
    ASSERT_EQ(a.Login(), 0);
    const int result = Query(a, "select * from Clienti", "");
    ASSERT_GE(result, 0);
    const TZorvanServer::ArchiveHold served = Served();
    const int program = served->Login("program", testsupport::kRemoteUser, clsString());
    ASSERT_GT(program, 0);
    served->SetUserId(program);
    EXPECT_EQ(served->SqlGetRowCount(result), 3);
    EXPECT_EQ(served->SqlGetTextFieldByNameRow(result, 1, "Nome", kPlainField), clsString("Bruno"));
}

// --- Sessions that go without their connection -------------------------------------------

constexpr int kAddVariable2 = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::AddVariable2));
constexpr int kListVariables = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::ListVariables));
constexpr int kSqlExecute = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlExecute));

// The error code of the request, and the int it answers after code 0.
std::pair<int, int> IntAnswer(RawClient& client, const std::function<void(clsTcpPacket&)>& ask) {
    clsTcpPacket packet;
    ask(packet);
    const int code = client.Call(packet);
    return {code, code == 0 ? packet.UnPack_int() : 0};
}

// The session's variables as the client lists them; "error N" for a code.
std::string Variables(RawClient& client) {
    clsTcpPacket packet;
    BeginRequest(packet, kListVariables);
    packet.Pack_strings(quilbase::clsStrings());
    const int code = client.Call(packet);
    if (code != 0) return "error " + std::to_string(code);
    packet.UnPack_int();
    quilbase::clsStrings list;
    packet.UnPack_strings(list);
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
        text += list.ValueAt(i).ToStd() + ";";
    return text;
}

int SetVariable(RawClient& client, const char* name, const char* value) {
    return IntAnswer(client, [&](clsTcpPacket& p) {
               BeginRequest(p, kAddVariable2);
               p.Pack_string(name);
               p.Pack_string(value);
           })
        .first;
}

// Before, client A's session of the load before answered code 0 with an
// empty list and -1, and a client B logged in after the load got A's number
// again: A then listed and set B's variables, read B's results, ended B's
// session with RemoveUser (answered true) and, by closing, ended it again,
// after which B's reads answered code 0 with -1. The same held when the
// program ended A's session itself. A session belongs to its connection and
// to the load it was opened on: A is logged out and answered error 2, and
// B's session is B's alone.
TEST_F(SessionsTest, ASessionThatWentWithoutItsConnectionLeavesItLoggedOutAndReachesNoOther) {
    struct Row {
        const char* what;
        std::function<void(TZorvanArchive&, int session)> end;
    };
    const Row rows[] = {
        {"the archive loaded again", [](TZorvanArchive& a, int) { ASSERT_TRUE(a.Reload(true)); }},
        {"the program's RemoveUser", [](TZorvanArchive& a, int s) { ASSERT_TRUE(a.RemoveUser(s)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Sessions are numbered from the start at each load: begin there.
        ASSERT_TRUE(Served()->Reload(true));
        auto a = std::make_unique<RawClient>(Port());
        ASSERT_EQ(a->Login(), 0);
        ASSERT_EQ(SetVariable(*a, "mia", "1"), 0);
        const int session = a->UserId();
        row.end(*Served(), session);

        EXPECT_EQ(Variables(*a), "error 2");
        EXPECT_EQ(Query(*a, "select * from Clienti", ""), -qsockets::kRemoteNotLoggedIn);

        RawClient b(Port());
        ASSERT_EQ(b.Login(), 0);
        const std::string fresh = Variables(b);
        ASSERT_EQ(SetVariable(b, "sua", "2"), 0);
        const std::string own = Variables(b);
        ASSERT_NE(own, fresh);
        const int result = Query(b, "select * from Clienti", "");
        ASSERT_GE(result, 0);

        // Nothing of B's is A's to read, change or end.
        EXPECT_EQ(Variables(*a), "error 2");
        EXPECT_EQ(SetVariable(*a, "sua", "3"), qsockets::kRemoteNotLoggedIn);
        EXPECT_EQ(IntAnswer(*a, [&](clsTcpPacket& p) {
                      BeginRequest(p, kRowCount);
                      p.Pack_int(result);
                  }).first,
                  qsockets::kRemoteNotLoggedIn);
        EXPECT_EQ(IntAnswer(*a, [&](clsTcpPacket& p) {
                      BeginRequest(p, qsockets::kCommandRemoveUser);
                      p.Pack_int(b.UserId());
                  }).first,
                  qsockets::kRemoteNotLoggedIn);
        a.reset();
        Server().GetServerThread()->WaitForConnections(1);

        EXPECT_EQ(Variables(b), own);
        EXPECT_EQ(OnHandle(b, kRowCount, result), 3);
        clsTcpPacket packet;
        BeginRequest(packet, kSqlExecute);
        packet.Pack_string("insert into Clienti(Nome,Eta) values('Dario',44)");
        ASSERT_EQ(b.Call(packet), 0);
        EXPECT_EQ(packet.UnPack_int(), 1);
        BeginRequest(packet, kSqlExecute);
        packet.Pack_string("delete from Clienti where Nome='Dario'");
        ASSERT_EQ(b.Call(packet), 0);

        // A new login on a connection like A's is served as ever.
        RawClient again(Port());
        ASSERT_EQ(again.Login(), 0);
        EXPECT_GE(Query(again, "select * from Clienti", ""), 0);
    }
}

// Before, a logged-in connection whose next login was refused lost the
// number of its session with the refusal, and the close that follows ended
// nothing: the session stayed for as long as the server ran.
TEST_F(SessionsTest, ALoginRefusedOnALoggedInConnectionEndsItsSessionBeforeTheClose) {
    const int sessions = Served()->GetEngine()->GetUserCount();
    RawClient a(Port());
    ASSERT_EQ(a.Login(), 0);
    ASSERT_EQ(Served()->GetEngine()->GetUserCount(), sessions + 1);
    EXPECT_EQ(a.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    clsTcpPacket packet;
    EXPECT_EQ(a.Reply(packet), RawClient::kClosed);
    testsupport::WithinBound([&] { Server().GetServerThread()->WaitForConnections(0); });
    EXPECT_EQ(Served()->GetEngine()->GetUserCount(), sessions);
}

// --- The server's own settings ------------------------------------------------------------

// The debug log writes every session's statements into a file on the server:
// a remote peer may neither switch it on nor change what the program chose.
TEST_F(SessionsTest, ARemotePeerCannotSwitchTheDebugLog) {
    Served()->EnableDebugLog(zorvan::clsArchivio::kLogFormulas);
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    for (const int flags :
         {zorvan::clsArchivio::kLogStatements,
          zorvan::clsArchivio::kLogStatements | zorvan::clsArchivio::kLogFormulas, 0}) {
        SCOPED_TRACE(flags);
        clsTcpPacket packet;
        BeginRequest(packet, qsockets::kCommandEnableDebugLog);
        packet.Pack_int(flags);
        EXPECT_EQ(client.Call(packet), qsockets::kRemoteRefused);
        EXPECT_EQ(packet.Remaining(), 0);
        EXPECT_EQ(Served()->GetEngine()->GetDebugFlags(), zorvan::clsArchivio::kLogFormulas);
    }
}

// --- Login guesses ---------------------------------------------------------------------------

using qsockets::clsLoginThrottle;

constexpr clsLoginThrottle::Clock::time_point kStart =
    clsLoginThrottle::Clock::time_point{} + std::chrono::hours(100);

// A wrong login of the name from the address: its turn as it came, then its
// refusal counted.
clsLoginThrottle::Turn Guess(clsLoginThrottle& throttle, std::string_view address,
                             std::string_view user, const clsLoginThrottle::Limits& limits,
                             clsLoginThrottle::Clock::time_point now) {
    const clsLoginThrottle::Turn turn = throttle.Attempt(address, user, limits, now);
    throttle.Refused(address, user, limits, now);
    return turn;
}

TEST(LoginThrottle, PastTheFreeAttemptsEachWaitsOneStepMoreUpToTheCap) {
    const clsLoginThrottle::Limits limits =
        clsLoginThrottle::FromSettings(quilbase::DefaultRemoteSettings());
    struct Row {
        int attempt;
        int waitMs;
    };
    const Row rows[] = {
        {1, 0},      {5, 0},      {6, 1000},   {7, 2000},    {8, 3000},
        {34, 29000}, {35, 30000}, {36, 30000}, {200, 30000},
    };
    clsLoginThrottle throttle;
    // The name has logged in from the address: it keeps a count of its own
    // there.
    throttle.Accepted("10.0.0.1", "tester", limits, kStart);
    int attempt = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attempt);
        clsLoginThrottle::Turn turn{};
        while (attempt < row.attempt) {
            turn = Guess(throttle, "10.0.0.1", "tester", limits, kStart);
            ++attempt;
        }
        EXPECT_EQ(turn.attempt, row.attempt);
        EXPECT_EQ(turn.waitMs, row.waitMs);
    }
    // Another address, and another user from the same address, have counts
    // of their own: the user's login waits for none of those refusals, but
    // the answer to its refusal waits what the address owes. An accepted
    // login clears its own count only.
    EXPECT_EQ(throttle.Attempt("10.0.0.2", "tester", limits, kStart).waitMs, 0);
    clsLoginThrottle::Limits twoUsers = limits;
    twoUsers.users = {"tester", "other"};
    const clsLoginThrottle::Turn other = throttle.Attempt("10.0.0.1", "other", twoUsers, kStart);
    EXPECT_EQ(other.waitMs, 0);
    EXPECT_EQ(other.answerMs, 30000);
    throttle.Accepted("10.0.0.1", "other", limits, kStart);
    EXPECT_EQ(throttle.Attempt("10.0.0.1", "tester", limits, kStart).attempt, 201);
    throttle.Accepted("10.0.0.1", "tester", limits, kStart);
    const clsLoginThrottle::Turn again = throttle.Attempt("10.0.0.1", "tester", limits, kStart);
    EXPECT_EQ(again.attempt, 1);
    EXPECT_EQ(again.waitMs, 0);
}

// The attempts of one count wait in turn: each has the turn once those before
// it have left the line, answered or gone; another count's attempt has its
// turn at once. Whoever waits is woken through its descriptor.
TEST(LoginThrottle, AttemptsOfOneCountWaitInTurnAndAnotherCountsDoNot) {
    clsLoginThrottle::Limits limits;
    limits.users = {"admin", "tester"};
    clsLoginThrottle throttle;
    const auto readable = [](const clsLoginThrottle::Place& place) {
        pollfd entry{place.WakeDescriptor(), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1;
    };
    clsLoginThrottle::Place first;
    clsLoginThrottle::Place second;
    auto third = std::make_unique<clsLoginThrottle::Place>();
    clsLoginThrottle::Place other;
    for (clsLoginThrottle::Place* place : {&first, &second, third.get(), &other})
        ASSERT_TRUE(place->MakeWakeable());
    EXPECT_EQ(throttle.Attempt("10.0.0.5", "admin", limits, kStart, &first).ahead, 0);
    EXPECT_EQ(throttle.Attempt("10.0.0.5", "admin", limits, kStart, &second).ahead, 1);
    EXPECT_EQ(throttle.Attempt("10.0.0.5", "admin", limits, kStart, third.get()).ahead, 2);
    EXPECT_EQ(throttle.Attempt("10.0.0.5", "tester", limits, kStart, &other).ahead, 0);
    EXPECT_TRUE(first.HasTurn());
    EXPECT_TRUE(other.HasTurn());
    EXPECT_FALSE(second.HasTurn());
    EXPECT_FALSE(readable(second));
    EXPECT_FALSE(third->HasTurn());
    // The third goes before its turn (its connection closed): it holds no
    // one up, and counts for nothing. The first and second are refused.
    third.reset();
    throttle.Refused("10.0.0.5", "admin", limits, kStart);
    throttle.Leave(first);
    EXPECT_TRUE(second.HasTurn());
    EXPECT_TRUE(readable(second));
    EXPECT_EQ(throttle.Owed(second, limits, kStart).attempt, 2);
    throttle.Refused("10.0.0.5", "admin", limits, kStart);
    throttle.Leave(second);
    clsLoginThrottle::Place next;
    const clsLoginThrottle::Turn turn = throttle.Attempt("10.0.0.5", "admin", limits, kStart, &next);
    EXPECT_EQ(turn.attempt, 3);
    EXPECT_EQ(turn.ahead, 0);
    EXPECT_TRUE(next.HasTurn());
}

// Addresses beyond the table's size share one count, unless one kept has
// been idle long enough to give its place up: the table never grows, and no
// address escapes the brake.
TEST(LoginThrottle, TheTableIsBoundedAndAddressesBeyondItShareOneCount) {
    clsLoginThrottle::Limits limits;
    limits.freeAttempts = 1;
    limits.stepMs = 10;
    limits.addresses = 2;
    limits.forget = std::chrono::minutes(1);
    const auto later = [](int seconds) { return kStart + std::chrono::seconds(seconds); };
    struct Row {
        const char* address;
        int seconds;
        int attempt;
        int waitMs;
    };
    const Row rows[] = {
        {"a", 0, 1, 0},   // a has a place
        {"b", 0, 1, 0},   // and so has b
        {"c", 0, 1, 0},   // the table is full: c counts in the shared count
        {"d", 10, 2, 10}, // and so does d, after c
        {"a", 30, 2, 10}, // a keeps its own count
        {"e", 65, 1, 0},  // b, idle for a minute, gives its place up to e
        {"c", 69, 3, 20}, // a and e are not idle: c still shares the count
        {"f", 95, 1, 0},  // a, idle for a minute, gives its place up to f
        {"a", 96, 4, 30}, // a, without a place now, counts in the shared count
    };
    clsLoginThrottle throttle;
    // Each address keeps a count of its own for the name, where the table
    // has room.
    for (const char* address : {"a", "b", "c", "d", "e", "f"})
        throttle.Accepted(address, "tester", limits, kStart);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.address) + " at " + std::to_string(row.seconds) + " s");
        const clsLoginThrottle::Turn turn =
            Guess(throttle, row.address, "tester", limits, later(row.seconds));
        EXPECT_EQ(turn.attempt, row.attempt);
        EXPECT_EQ(turn.waitMs, row.waitMs);
        EXPECT_LE(throttle.Size(), 2u);
    }
}

// An address's user names beyond its table share one count; another
// address's names are not touched, and the shared count is not cleared by a
// login accepted under one of its names.
TEST(LoginThrottle, NamesBeyondAnAddresssTableShareOneCount) {
    clsLoginThrottle::Limits limits;
    limits.freeAttempts = 1;
    limits.stepMs = 10;
    limits.namesPerAddress = 2;
    clsLoginThrottle throttle;
    struct Row {
        const char* address;
        const char* user;
        int attempt;
        int waitMs;
    };
    for (const char* name : {"n1", "n2", "n3", "n4", "n5"})
        for (const char* address : {"a", "b"})
            throttle.Accepted(address, name, limits, kStart);
    const Row rows[] = {
        {"a", "n1", 1, 0}, {"a", "n2", 1, 0},  // a's table is full
        {"a", "n3", 1, 0}, {"a", "n4", 2, 10}, // beyond it: one count
        {"b", "n3", 1, 0},                     // b has a table of its own
        {"a", "n1", 2, 10},                    // a name with a place keeps it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.address) + " " + row.user);
        const clsLoginThrottle::Turn turn = Guess(throttle, row.address, row.user, limits, kStart);
        EXPECT_EQ(turn.attempt, row.attempt);
        EXPECT_EQ(turn.waitMs, row.waitMs);
    }
    throttle.Accepted("a", "n3", limits, kStart);
    EXPECT_EQ(throttle.Attempt("a", "n5", limits, kStart).attempt, 3);
    // Names count by their first bytes: a longer name does not grow the table.
    const std::string longName(10 * clsLoginThrottle::kNameBytes, 'x');
    throttle.Accepted("c", longName, limits, kStart);
    EXPECT_EQ(Guess(throttle, "c", longName, limits, kStart).attempt, 1);
    EXPECT_EQ(throttle.Attempt("c", longName + "y", limits, kStart).attempt, 2);
}

// Before, every address had a count of its own for a name: sixteen guessers
// of one name from sixteen addresses got sixteen times the answers of one.
// Now the attempts of a name from the addresses where it has not logged in
// within a day are one count, waiting in one line; an address where it has
// keeps its own count and line, until its day is over.
TEST(LoginThrottle, AddressesNewToANameShareItsCountAndLineAndOneWhereItLoggedInKeepsItsOwn) {
    clsLoginThrottle::Limits limits;
    limits.users = {"tester"};
    limits.freeAttempts = 1;
    limits.stepMs = 1000;
    limits.capMs = 30000;
    // Counts are not forgotten within the days this test spans.
    limits.forget = std::chrono::hours(100);
    clsLoginThrottle throttle;
    throttle.Accepted("10.0.0.1", "tester", limits, kStart);
    constexpr int kGuessers = 16;
    std::vector<std::unique_ptr<clsLoginThrottle::Place>> guesses;
    for (int i = 0; i < kGuessers; ++i) {
        const std::string address = "10.0.1." + std::to_string(i);
        guesses.push_back(std::make_unique<clsLoginThrottle::Place>());
        const clsLoginThrottle::Turn turn =
            throttle.Attempt(address, "tester", limits, kStart, guesses.back().get());
        EXPECT_EQ(turn.attempt, i + 1) << address;
        EXPECT_EQ(turn.ahead, i) << address;
    }
    // Another name from the same addresses has a count of its own.
    EXPECT_EQ(throttle.Attempt("10.0.1.3", "other", limits, kStart).attempt, 1);
    // The guesses are refused one after another: each owes one step more
    // than the one before it when its turn comes.
    const auto refuseNext = [&](int i) {
        const std::string address = "10.0.1." + std::to_string(i);
        clsLoginThrottle::Place& place = *guesses[static_cast<std::size_t>(i)];
        EXPECT_TRUE(place.HasTurn()) << address;
        const clsLoginThrottle::Turn turn = throttle.Owed(place, limits, kStart);
        EXPECT_EQ(turn.attempt, i + 1) << address;
        EXPECT_EQ(turn.waitMs, std::min(i * 1000, 30000)) << address;
        throttle.Refused(address, "tester", limits, kStart);
        throttle.Leave(place);
    };
    for (int i = 0; i < kGuessers / 2; ++i)
        refuseNext(i);
    // The name's own address: its own count, at once, its turn at once,
    // while guesses are still in the name's line.
    clsLoginThrottle::Place honest;
    clsLoginThrottle::Turn turn = throttle.Attempt("10.0.0.1", "tester", limits,
                                                   kStart + std::chrono::hours(23), &honest);
    EXPECT_EQ(turn.attempt, 1);
    EXPECT_EQ(turn.waitMs, 0);
    EXPECT_EQ(turn.ahead, 0);
    EXPECT_TRUE(honest.HasTurn());
    for (int i = kGuessers / 2; i < kGuessers; ++i)
        refuseNext(i);
    // An accepted login clears its own count, never the name's.
    throttle.Accepted("10.0.0.1", "tester", limits, kStart + std::chrono::hours(23));
    EXPECT_EQ(Guess(throttle, "10.0.1.0", "tester", limits, kStart).attempt, kGuessers + 1);
    // A day after its last login the address is new to the name again.
    guesses.clear();
    turn = throttle.Attempt("10.0.0.1", "tester", limits,
                            kStart + std::chrono::hours(47) + std::chrono::minutes(1));
    EXPECT_EQ(turn.attempt, kGuessers + 2);
}

// Before, a name trusted only the 16 addresses it had logged in from last:
// once 16 other machines had logged in under it (an office logs in under the
// one user name), the user's own address was new to the name again and its
// right login waited behind the guessers. Now an address stays trusted for
// its day however many others log in; the list is bounded by its size, and
// while it is full of addresses within their day a new one is not trusted.
TEST(LoginThrottle, AnAddressStaysTrustedForItsDayHoweverManyOthersLogIn) {
    clsLoginThrottle::Limits limits;
    limits.users = {"tester"};
    limits.freeAttempts = 1;
    limits.forget = std::chrono::hours(100);
    const auto later = [](int hours) { return kStart + std::chrono::hours(hours); };
    // A guess from a stranger spends the name's free attempt: from then on
    // only an address with a count of its own is answered without a wait.
    const auto ownCount = [&](clsLoginThrottle& throttle, const char* address, int hours) {
        return throttle.Attempt(address, "tester", limits, later(hours)).waitMs == 0;
    };
    clsLoginThrottle throttle;
    throttle.Accepted("10.0.0.1", "tester", limits, kStart);
    for (int i = 0; i < 40; ++i)
        throttle.Accepted("10.0.2." + std::to_string(i), "tester", limits,
                          kStart + std::chrono::minutes(i + 1));
    Guess(throttle, "10.9.9.9", "tester", limits, kStart);
    EXPECT_TRUE(ownCount(throttle, "10.0.0.1", 1));
    EXPECT_TRUE(ownCount(throttle, "10.0.2.39", 1));
    EXPECT_FALSE(ownCount(throttle, "10.9.9.8", 1));

    limits.trustedPerUser = 3;
    clsLoginThrottle bounded;
    Guess(bounded, "10.9.9.9", "tester", limits, kStart);
    for (const char* address : {"a", "b", "c", "d"})
        bounded.Accepted(address, "tester", limits, kStart);
    struct Row {
        const char* address;
        int hours;
        bool own;
    };
    const Row rows[] = {
        {"a", 1, true},
        {"c", 1, true},
        {"d", 1, false},  // the list was full of addresses within their day
        {"a", 25, false}, // a day after its login a is new to the name again
    };
    for (const Row& row : rows)
        EXPECT_EQ(ownCount(bounded, row.address, row.hours), row.own)
            << row.address << " after " << row.hours << " h";
    // Those whose day is over make room for a new one.
    bounded.Accepted("d", "tester", limits, later(25));
    EXPECT_TRUE(ownCount(bounded, "d", 26));
}

// Before, every name tried had a count of its own in a table of 1,024 names,
// and the names beyond it shared one count: made-up names filled the table,
// the user's name, not in it, was counted with every guess of every other
// name, and its accepted login found no place to record its address. Now
// only the server's users have a count of their own: made-up names, however
// many, are counted against their address.
TEST(LoginThrottle, MadeUpNamesCountAgainstTheirAddressAndNeverShareAUsersLine) {
    clsLoginThrottle::Limits limits;
    limits.users = {"tester"};
    clsLoginThrottle throttle;
    constexpr int kMadeUp = 5000;
    for (int i = 0; i < kMadeUp; ++i)
        Guess(throttle, "10.0.0.7", "made-up " + std::to_string(i), limits, kStart);
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 50; ++i)
            Guess(throttle, "10.0.1." + std::to_string(g),
                  "guess " + std::to_string(g) + "." + std::to_string(i), limits, kStart);
    EXPECT_EQ(throttle.UserCount(), 0u);
    struct Row {
        const char* address;
        const char* user;
        int attempt;
        int waitMs;
        int answerMs;
    };
    const Row rows[] = {
        {"10.0.0.7", "made-up again", kMadeUp + 1, 30000, 30000}, // the address's count
        {"10.0.1.0", "made-up again", 51, 30000, 30000},
        {"10.0.0.8", "made-up 1", 1, 0, 0}, // another address: its own count
        {"10.0.0.200", "tester", 1, 0, 0},  // the user, from an address new to it
        // From the guessers' address the user waits for none of their
        // guesses; the answer to its refusal would wait what they owe.
        {"10.0.0.7", "tester", 1, 0, 30000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.address) + " " + row.user);
        const clsLoginThrottle::Turn turn = throttle.Attempt(row.address, row.user, limits, kStart);
        EXPECT_EQ(turn.attempt, row.attempt);
        EXPECT_EQ(turn.waitMs, row.waitMs);
        EXPECT_EQ(turn.answerMs, row.answerMs);
    }
    // Its accepted login records its address: braked guesses of its name
    // from elsewhere do not hold it up there.
    throttle.Accepted("10.0.0.200", "tester", limits, kStart);
    for (int i = 0; i < 40; ++i)
        Guess(throttle, "10.0.2.1", "tester", limits, kStart);
    EXPECT_EQ(throttle.Attempt("10.0.2.2", "tester", limits, kStart).waitMs, 30000);
    EXPECT_EQ(throttle.Attempt("10.0.0.200", "tester", limits, kStart).waitMs, 0);
    EXPECT_EQ(throttle.UserCount(), 1u);
}

// From one address, a wrong login is answered after the same wait whether
// its name is a user or not: every refused login counts against its address,
// and a refusal's answer waits what the address's count owes. A user's
// login owes before it is checked only what its own count does, so a right
// one is not held up by guesses of other names.
TEST(LoginThrottle, AWrongLoginFromOneAddressIsAnsweredAfterTheSameWaitWhateverTheName) {
    clsLoginThrottle::Limits limits;
    limits.freeAttempts = 2;
    const std::vector<std::string> names = {"x1", "tester", "tester", "x2",    "x3",
                                            "tester", "x4", "tester", "tester"};
    struct Waits {
        std::vector<int> before; // before it is checked
        std::vector<int> answer; // before a refusal is answered
    };
    const auto guess = [&](std::vector<std::string> users) {
        clsLoginThrottle::Limits with = limits;
        with.users = std::move(users);
        clsLoginThrottle throttle;
        Waits waits;
        for (const std::string& name : names) {
            clsLoginThrottle::Place place;
            throttle.Attempt("10.0.0.9", name, with, kStart, &place);
            EXPECT_TRUE(place.HasTurn());
            const clsLoginThrottle::Turn turn = throttle.Owed(place, with, kStart);
            waits.before.push_back(turn.waitMs);
            waits.answer.push_back(turn.answerMs);
            throttle.Refused("10.0.0.9", name, with, kStart);
        }
        return waits;
    };
    const std::vector<int> answers = {0, 0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
    const Waits asUser = guess({"tester"});
    const Waits asNoUser = guess({});
    EXPECT_EQ(asUser.answer, answers);
    EXPECT_EQ(asNoUser.answer, answers);
    EXPECT_EQ(asNoUser.before, answers);
    // Before it is checked, a guess of the user waits what the name's own
    // count owes: from its third guess on, one step more each time.
    EXPECT_EQ(asUser.before, (std::vector<int>{0, 0, 0, 2000, 3000, 1000, 5000, 2000, 3000}));
}

// The brake's settings: their defaults, and the settings file's keys.
TEST(LoginThrottle, TheSettingsFileSetsTheFreeAttemptsStepAndCap) {
    const quilbase::RemoteSettings defaults = DefaultSettings().remote;
    EXPECT_EQ(defaults.loginFreeAttempts, 5);
    EXPECT_EQ(defaults.loginWaitStepMs, 1000);
    EXPECT_EQ(defaults.loginWaitCapMs, 30000);
    const NimbraSettings read = ReadSettingsText("[remote]\n"
                                                 "loginFreeAttempts=3\n"
                                                 "loginWaitStepMs=250\n"
                                                 "loginWaitCapMs=0\n");
    EXPECT_EQ(read.remote.loginFreeAttempts, 3);
    EXPECT_EQ(read.remote.loginWaitStepMs, 250);
    EXPECT_EQ(read.remote.loginWaitCapMs, 30000); // not above 0: the default stays
    EXPECT_EQ(ReadSettingsText(SettingsFileText(read)).remote.loginWaitStepMs, 250);
}

// One user name holds at most 32 of the logged-in places unless the settings
// file says otherwise; 0 there is no share, as the server reads it.
TEST(RemoteSettings, TheSettingsFileSetsTheShareOfOneUserName) {
    EXPECT_EQ(DefaultSettings().remote.userShare, 32);
    for (const int share : {3, 0}) {
        const NimbraSettings read =
            ReadSettingsText("[remote]\nuserShare=" + std::to_string(share) + "\n");
        EXPECT_EQ(read.remote.userShare, share);
        EXPECT_EQ(ReadSettingsText(SettingsFileText(read)).remote.userShare, share);
    }
    EXPECT_EQ(ReadSettingsText("[remote]\nuserShare=-1\n").remote.userShare, 32);
}

class LoginBrakeTest : public SessionsTest {
protected:
    // The server again with the brake's free attempts, step and cap, its
    // log written into the test's folder.
    void Restart(int freeAttempts, int stepMs, int capMs) {
        served.reset();
        quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
        settings.loginFreeAttempts = freeAttempts;
        settings.loginWaitStepMs = stepMs;
        settings.loginWaitCapMs = capMs;
        quilbase::SetRemoteSettings(settings);
        served = std::make_unique<testsupport::RemoteServer>(dir.File("a.qvx"));
        Server().SetLogFile(clsString(log.c_str()));
    }
    // The server's log lines that tell of a login's wait, from "attempt".
    std::vector<std::string> Waits() const {
        std::vector<std::string> waits;
        const std::string text = testsupport::ReadWholeFile(log);
        for (std::size_t at = 0; (at = text.find(": attempt ", at)) != std::string::npos;) {
            const std::size_t end = text.find("\r\n", at);
            waits.push_back(text.substr(at + 2, end - at - 2));
            at = end;
        }
        return waits;
    }
    // Sends a login of the accepted user with the password, without waiting
    // for its answer.
    static void SendLogin(RawClient& client, const char* password) {
        ASSERT_TRUE(client.SendLogin(testsupport::kRemoteUser, password));
    }
    // Waits until the log tells of that many waits.
    void AwaitWaits(std::size_t count) const {
        testsupport::WithinBound([&] {
            while (Waits().size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    // Waits until the server has answered the client (true) or the log
    // tells of a wait beyond the ones it told before (false), whichever
    // comes first.
    bool AnsweredBeforeAnyWait(RawClient& client, std::size_t waitsBefore = 0) const {
        return testsupport::WithinBound([&] {
            for (;;) {
                pollfd entry{client.Socket().Descriptor(), POLLIN, 0};
                if (::poll(&entry, 1, 1) > 0) return true;
                if (Waits().size() > waitsBefore) return false;
            }
        });
    }
    // The server's log lines that tell of a wait of a login from the address:
    // a wait it owes, its place behind others in a line, or the wait of a
    // refusal's answer.
    std::vector<std::string> WaitsFrom(const std::string& address) const {
        std::vector<std::string> waits;
        const std::string text = testsupport::ReadWholeFile(log);
        const std::string from = "login from " + address + ": ";
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;) {
            const std::size_t end = text.find("\r\n", at);
            waits.push_back(text.substr(at, end - at));
            at = end;
        }
        return waits;
    }
    // The first wait the log tells of, for a failure's message.
    std::string FirstWait() const {
        const std::vector<std::string> waits = Waits();
        return waits.empty() ? std::string("(none)") : waits.front();
    }

    const std::string log = dir.File("server.log");
};

// The brake is asked for and logged, whatever time the waits then take: a
// step of 1 ms keeps the test short.
TEST_F(LoginBrakeTest, PastFiveWrongLoginsEachLoginWaitsOneStepMoreAndARightOneStartsOver) {
    Restart(5, 1, 1000);
    const auto wrong = [&] {
        RawClient client(Port());
        EXPECT_EQ(client.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    };
    for (int i = 0; i < 5; ++i)
        wrong();
    EXPECT_TRUE(Waits().empty());
    wrong();
    wrong();
    EXPECT_EQ(Waits(), (std::vector<std::string>{
                           "attempt 6 since the last accepted login waits 1 ms",
                           "attempt 7 since the last accepted login waits 2 ms",
                       }));
    {
        RawClient right(Port());
        EXPECT_EQ(right.Login(), 0);
    }
    ASSERT_EQ(Waits().size(), 3u);
    EXPECT_EQ(Waits().back(), "attempt 8 since the last accepted login waits 3 ms");
    for (int i = 0; i < 5; ++i)
        wrong();
    EXPECT_EQ(Waits().size(), 3u);
}

// Before, the attempts of one address waited side by side: a guesser with
// sixteen connections had sixteen guesses answered per wait. Now the attempts
// of one count wait in turn: each one's wait begins once those before it are
// answered or gone.
TEST_F(LoginBrakeTest, AttemptsOfOneUserAndAddressWaitInTurnNeverSideBySide) {
    constexpr int kDay = 24 * 60 * 60 * 1000;
    Restart(1, kDay, kDay);
    constexpr const char* kFrom = "127.0.0.5";
    {
        RawClient free(Port(), kFrom);
        ASSERT_EQ(free.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    }
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (std::size_t i = 0; i < 3; ++i) {
        guessers.push_back(std::make_unique<RawClient>(Port(), kFrom));
        SendLogin(*guessers.back(), "wrong");
        AwaitWaits(i + 1);
    }
    const std::string day = std::to_string(kDay);
    ASSERT_EQ(Waits(), (std::vector<std::string>{
                           "attempt 2 since the last accepted login waits " + day + " ms",
                           "attempt 3 waits its turn behind 1",
                           "attempt 4 waits its turn behind 2",
                       }));
    // The first goes unanswered, so it counts for nothing: the second's turn
    // comes, and its wait begins.
    guessers[0].reset();
    AwaitWaits(4);
    EXPECT_EQ(Waits().back(), "attempt 2 since the last accepted login waits " + day + " ms");
    // The third goes before its turn, then the second: nobody holds up the
    // next attempt.
    guessers[2].reset();
    guessers[1].reset();
    testsupport::WithinBound([&] { Server().GetServerThread()->WaitForConnections(0); });
    RawClient next(Port(), kFrom);
    SendLogin(next, "wrong");
    AwaitWaits(5);
    EXPECT_EQ(Waits().back(), "attempt 2 since the last accepted login waits " + day + " ms");
    testsupport::WithinBound([&] { served.reset(); });
}

// Before, the brake counted per address: a guesser's wrong logins slowed
// every user of its address, and an honest login there cleared the
// guesser's count. Now a login of another user from that address is not
// slowed, and clears its own count only.
TEST_F(LoginBrakeTest, AGuesserBrakesOnlyItsOwnUserNameAtItsAddress) {
    Restart(1, 1, 1000);
    constexpr const char* kFrom = "127.0.0.5";
    const auto guess = [&] {
        RawClient client(Port(), kFrom);
        EXPECT_EQ(client.Login("admin", "wrong"), qsockets::kRemoteLoginRefused);
    };
    for (int i = 0; i < 3; ++i)
        guess();
    ASSERT_EQ(Waits().size(), 2u);
    {
        RawClient honest(Port(), kFrom);
        EXPECT_EQ(honest.Login(), 0);
    }
    EXPECT_EQ(Waits().size(), 2u) << Waits().back();
    guess();
    ASSERT_EQ(Waits().size(), 3u);
    EXPECT_EQ(Waits().back(), "attempt 4 since the last accepted login waits 3 ms");
}

// Before, the brake counted per user name and address: 16 guessers of one
// name from 16 addresses each had their free attempts and their own line,
// and were answered side by side. Now their attempts are one count of the
// name, in one line, while the right password from an address where the name
// logged in within the day is answered at once, ahead of all of them.
TEST_F(LoginBrakeTest, GuessersOfOneNameFromManyAddressesWaitInOneLineAndTheUserIsServed) {
    constexpr int kDay = 24 * 60 * 60 * 1000;
    constexpr int kGuessers = 16;
    Restart(1, kDay, kDay);
    {
        RawClient earlier(Port());
        ASSERT_EQ(earlier.Login(), 0);
    }
    // That login spent nothing; a guess from an address new to the name
    // spends its one free attempt there.
    {
        RawClient first(Port(), "127.0.0.9");
        ASSERT_EQ(first.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    }
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < kGuessers; ++i) {
        const std::string from = "127.0.0." + std::to_string(10 + i);
        guessers.push_back(std::make_unique<RawClient>(Port(), from.c_str()));
        SendLogin(*guessers.back(), "wrong");
        AwaitWaits(static_cast<std::size_t>(i + 1));
    }
    const std::vector<std::string> waits = Waits();
    EXPECT_EQ(waits.front(), "attempt 2 since the last accepted login waits " +
                                 std::to_string(kDay) + " ms");
    EXPECT_EQ(waits.back(), "attempt " + std::to_string(kGuessers + 1) + " waits its turn behind " +
                                std::to_string(kGuessers - 1));
    RawClient honest(Port());
    EXPECT_EQ(honest.Login(), 0);
    EXPECT_GE(Query(honest, "select * from Clienti", ""), 0);
    // Not one guess has been answered meanwhile.
    for (auto& guesser : guessers) {
        pollfd entry{guesser->Socket().Descriptor(), POLLIN, 0};
        EXPECT_EQ(::poll(&entry, 1, 0), 0);
    }
    EXPECT_EQ(Waits().size(), static_cast<std::size_t>(kGuessers));
    testsupport::WithinBound([&] { served.reset(); });
}

// Before, every login counted toward the brake as it came, before it was
// evaluated, and an accepted one cleared nothing of the name's count: right
// logins from addresses new to the name (every office machine logs in under
// the one user name) were braked past the free attempts, one after another,
// and sent at once were answered one wait after another (11 of 20 not within
// 120 s). Now only refused logins count: right logins from any number of new
// addresses are answered without a wait, and guesses are braked as before.
TEST_F(LoginBrakeTest, RightLoginsFromNewAddressesAreNeverBrakedAndGuessesStillAre) {
    constexpr int kDay = 24 * 60 * 60 * 1000;
    Restart(5, kDay, kDay);
    struct Case {
        const char* what;
        int logins;
        bool atOnce;
        int firstAddress;
    };
    const Case cases[] = {
        {"one after another", 12, false, 20},
        {"at once", 20, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < c.logins; ++i) {
            const std::string from = "127.0.0." + std::to_string(c.firstAddress + i);
            clients.push_back(std::make_unique<RawClient>(Port(), from.c_str()));
            SendLogin(*clients.back(), testsupport::kRemotePassword);
            if (!c.atOnce) {
                ASSERT_TRUE(AnsweredBeforeAnyWait(*clients.back())) << FirstWait();
            }
        }
        for (auto& client : clients) {
            ASSERT_TRUE(AnsweredBeforeAnyWait(*client)) << FirstWait();
            clsTcpPacket reply;
            EXPECT_EQ(client->Reply(reply), 0);
        }
        clients.clear();
        testsupport::WithinBound([&] { Server().GetServerThread()->WaitForConnections(0); });
    }
    EXPECT_TRUE(Waits().empty());
    // Guesses of the name from addresses new to it: five free, then each
    // waits.
    for (int i = 0; i < 5; ++i) {
        const std::string from = "127.0.0." + std::to_string(100 + i);
        RawClient guess(Port(), from.c_str());
        EXPECT_EQ(guess.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    }
    EXPECT_TRUE(Waits().empty()) << FirstWait();
    RawClient braked(Port(), "127.0.0.110");
    SendLogin(braked, "wrong");
    AwaitWaits(1);
    EXPECT_EQ(Waits().back(),
              "attempt 6 since the last accepted login waits " + std::to_string(kDay) + " ms");
    // The user at an address where it logged in is answered at once.
    RawClient usual(Port(), "127.0.0.20");
    EXPECT_EQ(usual.Login(), 0);
    EXPECT_EQ(Waits().size(), 1u);
    testsupport::WithinBound([&] { served.reset(); });
}

// An address where the user logged in keeps its own count however many
// other addresses log in under the name meanwhile: the guessers braked in
// the name's line do not hold it up.
TEST_F(LoginBrakeTest, TheUsersAddressKeepsItsOwnCountHoweverManyOthersLogIn) {
    constexpr int kDay = 24 * 60 * 60 * 1000;
    Restart(1, kDay, kDay);
    {
        RawClient usual(Port(), "127.0.0.60");
        ASSERT_EQ(usual.Login(), 0);
    }
    for (int i = 0; i < 20; ++i) {
        const std::string from = "127.0.0." + std::to_string(70 + i);
        RawClient other(Port(), from.c_str());
        SendLogin(other, testsupport::kRemotePassword);
        ASSERT_TRUE(AnsweredBeforeAnyWait(other)) << from << ": " << FirstWait();
        clsTcpPacket reply;
        EXPECT_EQ(other.Reply(reply), 0);
    }
    // A guess from a new address spends the name's one free attempt there;
    // the next one waits.
    {
        RawClient guess(Port(), "127.0.0.100");
        EXPECT_EQ(guess.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    }
    RawClient braked(Port(), "127.0.0.101");
    SendLogin(braked, "wrong");
    AwaitWaits(1);
    RawClient usual(Port(), "127.0.0.60");
    SendLogin(usual, testsupport::kRemotePassword);
    ASSERT_TRUE(AnsweredBeforeAnyWait(usual, 1)) << Waits().back();
    clsTcpPacket reply;
    EXPECT_EQ(usual.Reply(reply), 0);
    testsupport::WithinBound([&] { served.reset(); });
}

// Before, every name guessed had a count and a line of its own in a table of
// 1,024 names: made-up names from one address, each answered at once, filled
// it, and the user's name, not in it, was counted in the one line of the
// names beyond it with every guess of every other name (its right logins
// waited 18-40 s); its accepted login recorded no address, so it never left
// that line. Now only a name the server can accept has a line of its own: a
// guess of any other name counts against its address, and the user from an
// address it never used is welcomed without a wait while the guessing goes
// on. The verdict is the brake's: the waits the log says it assigned.
TEST_F(LoginBrakeTest, MadeUpNamesNeverHoldUpTheUserWhoseLoginRecordsItsAddress) {
    Restart(5, 1, 1);
    constexpr const char* kFiller = "127.0.0.7";
    constexpr const char* kUser = "127.0.0.200";
    constexpr int kMadeUp = 1030;
    for (int i = 0; i < kMadeUp; ++i) {
        RawClient guess(Port(), kFiller);
        const std::string name = "made-up " + std::to_string(i);
        ASSERT_EQ(guess.Login(name.c_str(), "wrong"), qsockets::kRemoteLoginRefused) << i;
    }
    // Four addresses keep guessing ever new names.
    constexpr int kGuessers = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> guessed[kGuessers] = {};
    std::vector<std::thread> guessers;
    for (int g = 0; g < kGuessers; ++g)
        guessers.emplace_back([&, g] {
            const std::string from = "127.0.0." + std::to_string(10 + g);
            for (int i = 0; !stop; ++i) {
                RawClient guess(Port(), from.c_str());
                const std::string name = "guess " + std::to_string(g) + "." + std::to_string(i);
                EXPECT_EQ(guess.Login(name.c_str(), "wrong"), qsockets::kRemoteLoginRefused);
                ++guessed[g];
            }
        });
    // Until each guesser has made that many guesses.
    const auto guessedAtLeast = [&](int count) {
        testsupport::WithinBound([&] {
            for (const std::atomic<int>& n : guessed)
                while (n < count)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    };
    const auto fewest = [&] {
        int least = guessed[0];
        for (const std::atomic<int>& n : guessed)
            least = std::min(least, n.load());
        return least;
    };
    guessedAtLeast(10);
    {
        RawClient user(Port(), kUser);
        EXPECT_EQ(user.Login(), 0);
    }
    guessedAtLeast(fewest() + 10);
    // The address it logged in from keeps its own count: guesses of its
    // name from elsewhere, braked, do not hold it up there.
    for (int i = 0; i < 7; ++i) {
        RawClient guess(Port(), "127.0.0.30");
        EXPECT_EQ(guess.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    }
    EXPECT_FALSE(WaitsFrom("127.0.0.30").empty());
    {
        RawClient again(Port(), kUser);
        EXPECT_EQ(again.Login(), 0);
    }
    guessedAtLeast(fewest() + 10);
    stop = true;
    for (std::thread& guesser : guessers)
        guesser.join();
    EXPECT_EQ(WaitsFrom(kUser), std::vector<std::string>{});
    // The guessers were braked, each at its own address.
    EXPECT_FALSE(WaitsFrom(kFiller).empty());
    for (int g = 0; g < kGuessers; ++g)
        EXPECT_FALSE(WaitsFrom("127.0.0." + std::to_string(10 + g)).empty()) << g;
}

// Before, a wrong login of the user's name was answered as soon as the
// name's own count allowed, while made-up names from the same address each
// had a count of their own: what the brake did told the user's name from
// any other. Now every refused login counts against its address, and its
// answer waits what the address owes, whatever the name; the user's login
// waits, before it is checked, only what its own count owes.
TEST_F(LoginBrakeTest, AWrongLoginIsAnsweredAfterTheSameWaitWhateverTheName) {
    Restart(1, 1, 1000);
    constexpr const char* kFrom = "127.0.0.40";
    for (const char* name : {"x1", "x2", "x3", testsupport::kRemoteUser, "x4",
                             testsupport::kRemoteUser}) {
        RawClient client(Port(), kFrom);
        EXPECT_EQ(client.Login(name, "wrong"), qsockets::kRemoteLoginRefused) << name;
    }
    const std::string from = std::string("login from ") + kFrom + ": ";
    EXPECT_EQ(WaitsFrom(kFrom), (std::vector<std::string>{
                                    from + "attempt 2 since the last accepted login waits 1 ms",
                                    from + "attempt 3 since the last accepted login waits 2 ms",
                                    from + "the answer to a refused login waits 3 ms more",
                                    from + "attempt 5 since the last accepted login waits 4 ms",
                                    from + "attempt 2 since the last accepted login waits 1 ms",
                                    from + "the answer to a refused login waits 4 ms more",
                                }));
}

// A login that waits holds no lock: the program and a client logged in
// before are served meanwhile. Its wait, far longer than any test, ends at
// once when its connection closes, and when the server switches off.
TEST_F(LoginBrakeTest, AWaitingLoginBlocksNobodyAndEndsWithItsConnectionOrTheServer) {
    constexpr int kDay = 24 * 60 * 60 * 1000;
    Restart(1, kDay, kDay);
    RawClient early(Port());
    ASSERT_EQ(early.Login(), 0); // attempt 1, accepted: the count starts over
    {
        RawClient guess(Port());
        ASSERT_EQ(guess.Login(testsupport::kRemoteUser, "wrong"), qsockets::kRemoteLoginRefused);
    }
    const auto sendLogin = [](RawClient& client) {
        clsTcpPacket packet;
        BeginRequest(packet, qsockets::kCommandLogin);
        packet.Pack_string("any name");
        packet.Pack_string(testsupport::kRemoteUser);
        packet.Pack_string(testsupport::kRemotePassword);
        ASSERT_TRUE(client.Socket().SendFrame(&packet));
    };
    {
        RawClient waiting(Port());
        sendLogin(waiting);
        AwaitWaits(1);
        EXPECT_EQ(Waits().back(),
                  "attempt 2 since the last accepted login waits " + std::to_string(kDay) + " ms");
        EXPECT_GE(Query(early, "select * from Clienti", ""), 0);
        EXPECT_NE(Served()->GetEngine()->GetUser(early.UserId()), nullptr);
    }
    testsupport::WithinBound([&] { Server().GetServerThread()->WaitForConnections(1); });
    EXPECT_EQ(Server().GetServerThread()->ConnectionCount(), 1);

    RawClient waiting(Port());
    sendLogin(waiting);
    AwaitWaits(2);
    testsupport::WithinBound([&] { served.reset(); });
}

} // namespace
