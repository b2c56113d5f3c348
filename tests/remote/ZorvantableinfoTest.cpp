// The two definition requests through real sockets, at sizes that made
// every client wait: SqlSetTableInfo (39) with very many fields is answered
// and set, and refused for a repeat far down, with work in its length
// (counted as name comparisons, never timed); SqlSetPrefix (42) with a 1 MB
// prefix, a frame of about a kilobyte, is refused and leaves the names.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Remoteserver.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::BeginRequest;
using testsupport::RawClient;
using zorvan::clsTableInfo;

namespace {

constexpr int kSetTableInfo = 39;
constexpr int kSetPrefix = 42;
constexpr int kGetFields = 63;
constexpr int kQuery = 80;
constexpr int kFields = 20000;

class ZorvanTableinfoTest : public testsupport::RemoteServerTest {
protected:
    // The field names of the served table, or "?" when it is missing.
    std::string ServedFields() {
        const auto hold = Served();
        const zorvan::clsRowSet* table = hold->GetEngine()->FindRowSet("Clienti");
        return table ? table->GetFieldsText().ToStd() : "?";
    }
};

std::string FieldList(int n, const char* last = nullptr) {
    std::string text;
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%sCampo_%06d", i > 0 ? "," : "", i);
        text += name;
    }
    if (last) text += std::string(",") + last;
    return text;
}

// The reply's code and the flag it answers (false when the code is not 0).
struct Answer {
    int code;
    bool value;
};

Answer SetTableInfo(RawClient& client, const std::string& fields, int count) {
    clsTableInfo def;
    def.Set(nullptr, {.name = "Clienti",
                      .fields = fields.c_str(),
                      .letters = std::string(static_cast<std::size_t>(count), 'T').c_str()});
    EXPECT_EQ(def.GetFieldCount(), count);
    clsTcpPacket packet;
    BeginRequest(packet, kSetTableInfo);
    packet.Pack_int(-1);
    packet.Pack_tableinfo(def);
    Answer answer{client.Call(packet), false};
    if (answer.code == 0) packet.UnPack_bool(answer.value);
    return answer;
}

Answer SetPrefix(RawClient& client, int handle, const std::string& prefix, bool keepQualifier) {
    clsTcpPacket packet;
    BeginRequest(packet, kSetPrefix);
    packet.Pack_int(handle);
    packet.Pack_string(prefix.c_str());
    packet.Pack_bool(keepQualifier);
    Answer answer{client.Call(packet), false};
    if (answer.code == 0) packet.UnPack_bool(answer.value);
    return answer;
}

int Query(RawClient& client, const char* statement) {
    clsTcpPacket packet;
    BeginRequest(packet, kQuery);
    packet.Pack_string(statement);
    packet.Pack_string("");
    return client.Call(packet) == 0 ? packet.UnPack_int() : -1;
}

std::string QueryFields(RawClient& client, int handle) {
    clsTcpPacket packet;
    BeginRequest(packet, kGetFields);
    packet.Pack_int(handle);
    packet.Pack_strings(clsStrings());
    packet.Pack_string("");
    if (client.Call(packet) != 0 || packet.UnPack_int() != 0) return "?";
    clsStrings names;
    packet.UnPack_strings(names);
    std::string out;
    for (int i = 0; i < names.Count(); ++i)
        out += (i ? "," : "") + names.ValueAt(i).ToStd();
    return out;
}

} // namespace

TEST_F(ZorvanTableinfoTest, ADefinitionOfVeryManyFieldsIsAnsweredAndARepeatFarDownRefused) {
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);

    std::uint64_t before = clsTableInfo::NameComparisons();
    Answer answer = SetTableInfo(client, FieldList(kFields), kFields);
    EXPECT_EQ(answer.code, 0);
    EXPECT_TRUE(answer.value);
    // The server's own work: a scan of the names before each name would
    // compare n(n-1)/2 pairs.
    EXPECT_LE(clsTableInfo::NameComparisons() - before, static_cast<std::uint64_t>(2 * kFields));
    EXPECT_EQ(ServedFields(), FieldList(kFields));

    // A repeat in other letters at the very end: refused with the same code
    // as a short one, and the table stays.
    before = clsTableInfo::NameComparisons();
    answer = SetTableInfo(client, FieldList(kFields, "CAMPO_000003"), kFields + 1);
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.value);
    EXPECT_LE(clsTableInfo::NameComparisons() - before, static_cast<std::uint64_t>(2 * kFields));
    EXPECT_EQ(ServedFields(), FieldList(kFields));
    answer = SetTableInfo(client, "Nome,Eta,nome", 3);
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.value);

    // The connection serves on, and so does another one.
    answer = SetTableInfo(client, "Nome,Eta", 2);
    EXPECT_TRUE(answer.value);
    RawClient other(Port());
    ASSERT_EQ(other.Login(), 0);
    const int handle = Query(other, "select * from Clienti");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(QueryFields(other, handle), "Nome,Eta");
}

TEST_F(ZorvanTableinfoTest, APrefixOfAMegabyteIsRefusedAndOrdinaryOnesQualify) {
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    const int handle = Query(client, "select * from Clienti");
    ASSERT_GE(handle, 0);

    // A megabyte of one letter packs into a frame of about a kilobyte.
    Answer answer = SetPrefix(client, handle, std::string(1 << 20, 'x'), false);
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.value);
    answer = SetPrefix(client, handle, std::string(1 << 20, 'x'), true);
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.value);
    EXPECT_EQ(QueryFields(client, handle), "Nome,Eta");

    answer = SetPrefix(client, handle, "Clienti.", true);
    EXPECT_EQ(answer.code, 0);
    EXPECT_TRUE(answer.value);
    EXPECT_EQ(QueryFields(client, handle), "Clienti.Nome,Clienti.Eta");
    // The table behind the query keeps its names.
    EXPECT_EQ(ServedFields(), "Nome,Eta");

    // Prefixes kept in front of each other stop at the bound.
    int taken = 0;
    for (int i = 0; i < 200 && SetPrefix(client, handle, "Q.", true).value; ++i)
        ++taken;
    EXPECT_LT(taken, 200);
    const std::string fields = QueryFields(client, handle);
    const std::size_t comma = fields.find(',');
    ASSERT_NE(comma, std::string::npos);
    EXPECT_LE(static_cast<int>(comma), clsTableInfo::kMaxPrefixedName);
    EXPECT_LE(static_cast<int>(fields.size() - comma - 1), clsTableInfo::kMaxPrefixedName);
}
