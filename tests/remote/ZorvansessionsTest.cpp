// Sessions of the remote archive's server kept apart: what one client opens
// another cannot reach, switch on, or wear down.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Remoteserver.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::RawClient;

namespace {

// --- Results and table slots ---------------------------------------------------------------

using SessionsTest = testsupport::RemoteServerTest;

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
    zorvan::clsTableInfo info(nullptr, table, "Cognome,Anni", "TL", "", "", clsString(), false,
                              nullptr, 0, -1, -1, false, 0, clsString(), false, "", "", "", "");
    p.Pack_tableinfo(info);
}

// Client A opens a query result and a private table; client B, logged in to
// the same server, names them by their handles. Every request B makes with
// one of A's handles is answered as the same request with a handle that
// names nothing, and leaves A's result and table as they were.
TEST_F(SessionsTest, AnotherSessionsResultOrTableSlotIsAnUnknownHandle) {
    RawClient a(Port());
    RawClient b(Port());
    ASSERT_EQ(a.Login(), 0);
    ASSERT_EQ(b.Login(), 0);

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
    BeginRequest(packet, 151);
    packet.Pack_int(result);
    ASSERT_EQ(a.Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), 3);
    BeginRequest(packet, 60);
    packet.Pack_int(result);
    ASSERT_EQ(a.Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), 1);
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
TEST_F(SessionsTest, ANamedResultIsNamedForItsOwnSessionOnly) {
    RawClient a(Port());
    RawClient b(Port());
    ASSERT_EQ(a.Login(), 0);
    ASSERT_EQ(b.Login(), 0);
    const int result = Query(a, "select * from Clienti where Eta>30", "Riservato");
    ASSERT_GE(result, 0);
    const zorvan::clsRowSet* named = Served()->GetEngine()->GetQueryRowSet(result);
    EXPECT_TRUE(Lists(TableNames(a), "Riservato"));
    EXPECT_FALSE(Lists(TableNames(b), "Riservato"));

    clsTcpPacket packet;
    BeginRequest(packet, 54); // RemoveTable
    packet.Pack_string("Riservato");
    packet.Pack_bool(false);
    EXPECT_EQ(b.Call(packet), 0);
    EXPECT_EQ(Served()->GetEngine()->GetQueryRowSet(result), named);

    EXPECT_GE(Query(b, "select * from Clienti", "Riservato"), 0);
    EXPECT_TRUE(Lists(TableNames(b), "Riservato"));
    BeginRequest(packet, 151); // SqlGetRowCount
    packet.Pack_int(result);
    ASSERT_EQ(a.Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), 2);
}

// A result that goes by its name leaves its handle behind: when the slot is
// handed out again, the handle names another session's result, which its
// old holder must not reach.
TEST_F(SessionsTest, AHandleWhoseResultWentDoesNotReachTheNextResultInItsSlot) {
    RawClient a(Port());
    RawClient b(Port());
    ASSERT_EQ(a.Login(), 0);
    ASSERT_EQ(b.Login(), 0);
    const int gone = Query(a, "select * from Clienti", "Mio");
    ASSERT_GE(gone, 0);
    clsTcpPacket packet;
    BeginRequest(packet, 54); // RemoveTable
    packet.Pack_string("Mio");
    packet.Pack_bool(false);
    ASSERT_EQ(a.Call(packet), 0);
    ASSERT_EQ(Query(b, "select * from Clienti where Eta>30", ""), gone);
    BeginRequest(packet, 151); // SqlGetRowCount
    packet.Pack_int(gone);
    ASSERT_EQ(a.Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), -1);
    BeginRequest(packet, 60); // SqlClose
    packet.Pack_int(gone);
    ASSERT_EQ(a.Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), 0);
    BeginRequest(packet, 151);
    packet.Pack_int(gone);
    ASSERT_EQ(b.Call(packet), 0);
    EXPECT_EQ(packet.UnPack_int(), 2);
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
    EXPECT_EQ(served->SqlGetTextFieldByNameRow(result, 1, "Nome", -1), clsString("Bruno"));
}

// --- The server's own settings ------------------------------------------------------------

// The debug log writes every session's statements into a file on the server:
// a remote peer may neither switch it on nor change what the program chose.
TEST_F(SessionsTest, ARemotePeerCannotSwitchTheDebugLog) {
    Served()->EnableDebugLog(zorvan::clsArchivio::kLogFormulas);
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    for (const int flags : {zorvan::clsArchivio::kLogStatements,
                            zorvan::clsArchivio::kLogStatements | zorvan::clsArchivio::kLogFormulas,
                            0}) {
        SCOPED_TRACE(flags);
        clsTcpPacket packet;
        BeginRequest(packet, qsockets::kCommandEnableDebugLog);
        packet.Pack_int(flags);
        EXPECT_EQ(client.Call(packet), qsockets::kRemoteRefused);
        EXPECT_EQ(packet.Remaining(), 0);
        EXPECT_EQ(Served()->GetEngine()->GetDebugFlags(), zorvan::clsArchivio::kLogFormulas);
    }
}

} // namespace
