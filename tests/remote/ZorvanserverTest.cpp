#include "remote/Zorvanserver.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clssocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Serverthread.h"
#include "remote/Zorvancommands.h"
#include "tests/support/Frames.h"
#include "tests/support/Remotekinds.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

using qsockets::clsTcpPacket;
using quilbase::clsCStrings;
using quilbase::clsIntegers;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::BeginRequest;
using testsupport::KindList;
using testsupport::RawClient;
using testsupport::RemoteLoginScope;
using testsupport::RemoteServer;
using testsupport::TempDir;
using testsupport::Varint;

namespace {

class ZorvanServerTest : public testsupport::RemoteServerTest {};

struct Counters {
    std::int64_t packetsRead, bytesRead, packetsWrite, bytesWrite;
    int errors;
    static Counters Of(const TZorvanServer& s) {
        return {s.PacketsRead(), s.BytesRead(), s.PacketsWrite(), s.BytesWrite(), s.ErrorCount()};
    }
};

// --- One request, one reply -----------------------------------------------------------------

struct Case {
    const char* what;
    bool loggedIn;
    // Fills the request (the client may make calls of its own first).
    std::function<void(RawClient&, clsTcpPacket&)> request;
    int code;
    int errors; // ErrorCount added
    // Checks the reply after its error code.
    std::function<void(clsTcpPacket&, TZorvanArchive&, RawClient&)> check;
};

void Nothing(clsTcpPacket&, TZorvanArchive&, RawClient&) {}

void Command(clsTcpPacket& p, int command) {
    BeginRequest(p, command);
}

// The connection check does not reload: the load count stays.
Case ConnectionCheck(bool value, bool loggedIn) {
    return {value ? "command 3 with true" : "command 3 with false",
            loggedIn,
            [value](RawClient&, clsTcpPacket& p) {
                Command(p, 3);
                p.Pack_bool(value);
            },
            0,
            0,
            [](clsTcpPacket& p, TZorvanArchive& a, RawClient&) {
                bool connected = false;
                p.UnPack_bool(connected);
                EXPECT_TRUE(connected);
                EXPECT_EQ(a.GetLoadCount(), 1u);
            }};
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Numbers that name no command are answered with error 1 (the
        // request gets a reply, so a client never waits for nothing).
        {"command 0", true, [](RawClient&, clsTcpPacket& p) { Command(p, 0); }, 1, 0, Nothing},
        {"command 1", true, [](RawClient&, clsTcpPacket& p) { Command(p, 1); }, 1, 0, Nothing},
        {"command 209", true, [](RawClient&, clsTcpPacket& p) { Command(p, 209); }, 1, 0, Nothing},
        {"command -5", true, [](RawClient&, clsTcpPacket& p) { Command(p, -5); }, 1, 0, Nothing},
        // New is never sent: nothing is read and the session is not touched.
        {"command 6 (New)", true,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 6);
             p.Pack_string("/tmp/x.qvx");
             p.Pack_string("");
         },
         1, 0,
         [](clsTcpPacket& p, TZorvanArchive& a, RawClient& c) {
             EXPECT_EQ(p.Remaining(), 0);
             EXPECT_EQ(a.GetUserId(), c.UserId()); // as the login left it
         }},
        // The connection check does not reload: the load count stays.
        ConnectionCheck(true, false),
        ConnectionCheck(false, true),
        {"command 22 answers the code alone", true,
         [](RawClient&, clsTcpPacket& p) { Command(p, 22); },
         0, 0, [](clsTcpPacket& p, TZorvanArchive&, RawClient&) { EXPECT_EQ(p.Remaining(), 0); }},
        {"command 191 answers the filled list alone", true,
         [](RawClient& c, clsTcpPacket& p) {
             Command(p, 80);
             p.Pack_string("select * from Clienti");
             p.Pack_string("");
             ASSERT_EQ(c.Call(p), 0);
             const int handle = p.UnPack_int();
             ASSERT_GE(handle, 0);
             Command(p, 191);
             p.Pack_int(handle);
             p.Pack_cstrings(clsCStrings());
         },
         0, 0,
         [](clsTcpPacket& p, TZorvanArchive&, RawClient&) {
             clsCStrings values;
             p.UnPack_cstrings(values);
             ASSERT_EQ(values.Count(), 2);
             EXPECT_EQ(values.ValueAt(0), clsString("Anna"));
             EXPECT_EQ(p.Remaining(), 0);
         }},
        {"command 2 on the component's own hook", true,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 2);
             clsIntegers map;
             map.Put("a", 1);
             clsStrings list;
             list.Put("k", "v");
             p.Pack_integers(map);
             p.Pack_strings(list);
         },
         0, 0,
         [](clsTcpPacket& p, TZorvanArchive&, RawClient&) {
             EXPECT_EQ(p.UnPack_int(), 0);
             clsIntegers map;
             clsStrings list;
             p.UnPack_integers(map);
             p.UnPack_strings(list);
             ASSERT_EQ(map.Count(), 1);
             EXPECT_EQ(map.ValueOf("a"), 1);
             ASSERT_EQ(list.Count(), 1);
             EXPECT_EQ(list.ValueAt(0), clsString("v"));
         }},
        // A value of the wrong kind: error 4, counted; the session in force
        // is the connection's.
        {"a garbled 13 (an int for a text)", true,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 13);
             p.Pack_string("Clienti");
             p.Pack_string("Nome");
             p.Pack_int(5);
         },
         4, 1,
         [](clsTcpPacket& p, TZorvanArchive& a, RawClient& c) {
             EXPECT_EQ(p.Remaining(), 0);
             EXPECT_EQ(a.GetUserId(), c.UserId());
         }},
        {"a request without its header", true,
         [](RawClient&, clsTcpPacket& p) {
             p.Release();
             p.Pack_int(16);
         },
         4, 1, Nothing},
        // The gate: nothing but login and the connection check before login.
        {"command 16 before login", false, [](RawClient&, clsTcpPacket& p) { Command(p, 16); }, 2,
         0, Nothing},
        {"command 2 before login", false,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 2);
             p.Pack_integers(clsIntegers());
             p.Pack_strings(clsStrings());
         },
         2, 0, Nothing},
        // Paths on the server and ODBC are refused for remote requests.
        {"command 27 (ExportArchive)", true,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 27);
             p.Pack_string("/tmp/out.qvx");
             p.Pack_string("Clienti");
         },
         3, 0, Nothing},
        {"command 29 (LinkODBC)", true, [](RawClient&, clsTcpPacket& p) { Command(p, 29); }, 3, 0,
         Nothing},
        {"command 183 (SqlMergeFromTxt)", true,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 183);
             p.Pack_int(0);
             p.Pack_string("/etc/passwd");
             for (int i = 0; i < 4; ++i)
                 p.Pack_bool(false);
         },
         3, 0, Nothing},
        {"command 185 (SqlSaveToTxt)", true,
         [](RawClient&, clsTcpPacket& p) {
             Command(p, 185);
             p.Pack_int(0);
             p.Pack_string("/tmp/out.txt");
         },
         3, 0, Nothing},
        {"command 16 answers its int", true, [](RawClient&, clsTcpPacket& p) { Command(p, 16); }, 0,
         0, [](clsTcpPacket& p, TZorvanArchive&, RawClient&) { p.UnPack_int(); }},
    };
    return cases;
}

TEST_F(ZorvanServerTest, EachRequestGetsItsReplyAndCounts) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        RawClient client(Port());
        if (c.loggedIn) {
            ASSERT_EQ(client.Login(), 0);
        }
        clsTcpPacket packet;
        c.request(client, packet);
        const Counters before = Counters::Of(Server());
        const std::int64_t sent = packet.Length();
        ASSERT_EQ(client.Call(packet), c.code);
        const Counters after = Counters::Of(Server());
        EXPECT_EQ(after.packetsRead, before.packetsRead + 1);
        EXPECT_EQ(after.bytesRead, before.bytesRead + sent);
        EXPECT_EQ(after.packetsWrite, before.packetsWrite + 1);
        EXPECT_EQ(after.bytesWrite, before.bytesWrite + packet.Length());
        EXPECT_EQ(after.errors, before.errors + c.errors);
        c.check(packet, *Served(), client);
    }
}

TEST(ZorvanServerWithoutArchive, AnswersNoArchiveAndCountsIt) {
    TempDir dir;
    RemoteLoginScope login;
    testsupport::WriteFixtureArchive(dir.File("a.qvx"));
    RemoteServer remote(dir.File("a.qvx"), false);
    RawClient client(remote.server.GetPort());
    const int errors = remote.server.ErrorCount();
    EXPECT_EQ(client.Login(), qsockets::kRemoteNoArchive);
    clsTcpPacket packet;
    BeginRequest(packet, 3);
    packet.Pack_bool(true);
    EXPECT_EQ(client.Call(packet), qsockets::kRemoteNoArchive);
    EXPECT_EQ(remote.server.ErrorCount(), errors + 2);
}

TEST(ZorvanServerSwitchedOff, CountsNothingAndAnswersNothing) {
    TZorvanServer server(nullptr);
    clsTcpPacket packet;
    BeginRequest(packet, 16);
    EXPECT_FALSE(server.EvaluatePacket(&packet));
    EXPECT_EQ(server.PacketsRead(), 0);
    EXPECT_EQ(server.BytesRead(), 0);
    EXPECT_EQ(server.ErrorCount(), 0);
    EXPECT_FALSE(server.GetServing());
}

// --- Login ------------------------------------------------------------------------------------

TEST_F(ZorvanServerTest, ARefusedLoginIsAnsweredAndClosesTheConnection) {
    struct Refusal {
        const char* what;
        const char* user;
        const char* password;
    };
    const Refusal refusals[] = {
        {"wrong password", testsupport::kRemoteUser, "Secret"},
        {"wrong user", "Tester", testsupport::kRemotePassword},
        {"empty password", testsupport::kRemoteUser, ""},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        RawClient client(Port());
        EXPECT_EQ(client.Login(r.user, r.password), qsockets::kRemoteLoginRefused);
        clsTcpPacket packet;
        EXPECT_EQ(client.Reply(packet), RawClient::kClosed);
    }
    RawClient fresh(Port());
    EXPECT_EQ(fresh.Login(), 0);
    EXPECT_GT(fresh.UserId(), 0);
}

TEST_F(ZorvanServerTest, WithNoAcceptedLoginSetEveryLoginIsRefused) {
    const quilbase::RemoteSettings settings = quilbase::GetRemoteSettings();
    for (const char* which : {"user", "digest"}) {
        SCOPED_TRACE(which);
        RestartWith([&](quilbase::RemoteSettings& s) {
            s = settings;
            (std::string(which) == "user" ? s.acceptedUser : s.passwordDigest) = "";
        });
        RawClient client(Port());
        EXPECT_EQ(client.Login(), qsockets::kRemoteLoginRefused);
    }
}

TEST(RemotePassword, DigestIsSaltedAndCheckedWithBothHalves) {
    const clsString a = RemotePasswordDigest("pw");
    const clsString b = RemotePasswordDigest("pw");
    EXPECT_NE(a, b); // a new salt each time
    ASSERT_EQ(a.Length(), 32 + 1 + 64);
    EXPECT_EQ(a.View()[32], ':');

    const quilbase::RemoteSettings saved = quilbase::GetRemoteSettings();
    quilbase::RemoteSettings s = saved;
    s.acceptedUser = "u";
    // The halves as two settings, the digest in capitals.
    s.passwordSalt = clsString(a.View().substr(0, 32));
    s.passwordDigest = clsString(std::string(a.View().substr(33)).c_str());
    std::string upper = s.passwordDigest.ToStd();
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    s.passwordDigest = clsString(upper.c_str());
    quilbase::SetRemoteSettings(s);
    EXPECT_TRUE(RemoteLoginAccepted("u", "pw"));
    EXPECT_FALSE(RemoteLoginAccepted("u", "pW"));
    EXPECT_FALSE(RemoteLoginAccepted("U", "pw"));
    quilbase::SetRemoteSettings(saved);
}

TEST_F(ZorvanServerTest, LoginMarksItsSessionRemoteUnderTheConnectionsAddress) {
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    zorvan::clsUser* session = Served()->GetEngine()->GetUser(client.UserId());
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsRemote());
    // Recorded under the peer address the server sees, not the name sent.
    EXPECT_EQ(Served()->GetPeerUserID("any name"), -1);
    clsStrings clients;
    ASSERT_EQ(Server().GetClientsList(clients), 1);
    const std::string entry = clients.ValueAt(0).ToStd();
    const std::string peer = entry.substr(0, entry.find('+'));
    EXPECT_EQ(Served()->GetPeerUserID(clsString(peer.c_str())), client.UserId());

    // A second login on the connection ends the first session.
    const int first = client.UserId();
    ASSERT_EQ(client.Login(), 0);
    EXPECT_NE(client.UserId(), first);
    EXPECT_EQ(Served()->GetEngine()->GetUser(first), nullptr);
}

TEST_F(ZorvanServerTest, AClosedConnectionEndsItsSessionAtOnce) {
    int id = 0;
    {
        RawClient client(Port());
        ASSERT_EQ(client.Login(), 0);
        id = client.UserId();
        ASSERT_NE(Served()->GetEngine()->GetUser(id), nullptr);
    }
    Server().GetServerThread()->WaitForConnections(0);
    EXPECT_EQ(Served()->GetEngine()->GetUser(id), nullptr);
    EXPECT_EQ(Server().GetServerThread()->ConnectionCount(), 0);
}

TEST_F(ZorvanServerTest, AReplyBeyondTheFrameCapIsAnsweredAsAFailure) {
    // A request fits, the list of every table does not.
    RestartWith([](quilbase::RemoteSettings& s) { s.frameCap = 120; });
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    clsTcpPacket packet;
    BeginRequest(packet, 51);
    packet.Pack_strings(clsStrings());
    packet.Pack_int(-1);
    packet.Pack_bool(false);
    packet.Pack_bool(false);
    EXPECT_EQ(client.Call(packet), qsockets::kRemoteFailed);
    EXPECT_EQ(packet.Remaining(), 0);
    // The connection serves on.
    BeginRequest(packet, 16);
    EXPECT_EQ(client.Call(packet), 0);
}

// A single-value query that would write is answered byte for byte as one
// whose select fails (a table that is not there), and writes nothing.
TEST_F(ZorvanServerTest, ASingleValueQueryThatWouldWriteIsAnsweredAsAFailedSelect) {
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    const std::string before = testsupport::DumpTables(*Served()->GetEngine(), false);
    struct Query {
        int command;
        std::function<void(clsTcpPacket&)> value;
    };
    const Query queries[] = {
        {ZorvanRemoteCommand(static_cast<int>(ZorvanOp::QueryInt)),
         [](clsTcpPacket& p) { p.Pack_int(-7); }},
        {ZorvanRemoteCommand(static_cast<int>(ZorvanOp::QueryDouble)),
         [](clsTcpPacket& p) { p.Pack_double(-7.5); }},
        {ZorvanRemoteCommand(static_cast<int>(ZorvanOp::QueryStr)),
         [](clsTcpPacket& p) { p.Pack_string("nulla"); }},
    };
    const auto reply = [&](const Query& q, const char* sql, bool writeBack) {
        clsTcpPacket packet;
        BeginRequest(packet, q.command);
        packet.Pack_string(sql);
        q.value(packet);
        packet.Pack_bool(writeBack);
        EXPECT_EQ(client.Call(packet), 0);
        // The values after the code: the header holds the time of the reply.
        return packet.ToStd().substr(static_cast<std::size_t>(packet.Position()));
    };
    for (const Query& q : queries) {
        for (const char* sql : {"delete from Clienti where Nome='Bruno'",
                                "update Clienti set Eta=555 where Nome='Anna'",
                                "insert into Clienti (Nome,Eta) values('Dario',60)"}) {
            for (const bool writeBack : {false, true}) {
                SCOPED_TRACE(std::to_string(q.command) + " " + sql);
                EXPECT_EQ(reply(q, sql, writeBack), reply(q, "select Eta from Nessuna", writeBack));
            }
        }
    }
    EXPECT_EQ(testsupport::DumpTables(*Served()->GetEngine(), false), before);
}

// --- Bad input through a raw socket ----------------------------------------------------------

TEST_F(ZorvanServerTest, BadInputGetsAnErrorReplyOrACloseAndTheServerServesOn) {
    struct Row {
        const char* what;
        bool loggedIn;
        std::string bytes;
    };
    std::vector<Row> rows;
    rows.push_back({"garbage bytes", false, "\x93\x87 this is no frame at all"});
    for (const testsupport::BadFrame& frame : testsupport::BadFrames())
        rows.push_back({frame.what, false, frame.bytes});
    const auto frameOf = [](const std::function<void(clsTcpPacket&)>& fill) {
        clsTcpPacket packet;
        fill(packet);
        return testsupport::Frame(packet.ToStd());
    };
    rows.push_back({"a packet without header", true, frameOf([](clsTcpPacket& p) {
                        p.Release();
                        p.Pack_int(16);
                    })});
    rows.push_back({"a negative text length", false, frameOf([](clsTcpPacket& p) {
                        BeginRequest(p, 25);
                        p.PackTag(clsTcpPacket::kTagString);
                        p.Pack_int(-1);
                    })});
    rows.push_back({"a count of 2^31 - 1 with nothing after", true, frameOf([](clsTcpPacket& p) {
                        BeginRequest(p, 12);
                        p.PackTag(clsTcpPacket::kTagStrings);
                        p.Pack_int(0x7FFFFFFF);
                    })});
    rows.push_back({"wrong kinds", true, frameOf([](clsTcpPacket& p) {
                        BeginRequest(p, 30);
                        p.Pack_int(7);
                        p.Pack_bool(true);
                    })});
    rows.push_back({"512 zero bytes", false, std::string(512, '\0')});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            RawClient client(Port());
            if (row.loggedIn) {
                ASSERT_EQ(client.Login(), 0);
            }
            ASSERT_TRUE(client.SendBytes(row.bytes));
            client.EndWriting();
            // Every reply that comes is an error; the server ends with a close.
            clsTcpPacket reply;
            int code = 0;
            while ((code = client.Reply(reply)) != RawClient::kClosed)
                EXPECT_NE(code, 0);
        }
        RawClient fresh(Port());
        ASSERT_EQ(fresh.Login(), 0);
        clsTcpPacket packet;
        BeginRequest(packet, 81);
        packet.Pack_string("select count(*) from Clienti");
        packet.Pack_int(-1);
        packet.Pack_bool(false);
        EXPECT_EQ(fresh.Call(packet), 0);
    }
}

// --- Peers that have not logged in, stall or crowd ---------------------------------------------

// The peak of the process's resident memory since the last ResetPeak, in
// bytes (0 when the system does not tell).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::int64_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key)) * 1024;
    return 0;
}

// A compression block of n zero bytes, packed a piece at a time so that the
// zeros are never held whole.
std::string ZeroBlock(std::uint32_t n) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    std::string block = testsupport::BlockHeader(n);
    const std::vector<unsigned char> zeros(1u << 20, 0);
    std::vector<unsigned char> out(1u << 16);
    std::uint32_t left = n;
    int r = Z_OK;
    do {
        const std::uint32_t piece = std::min<std::uint32_t>(left, zeros.size());
        z.next_in = const_cast<unsigned char*>(zeros.data());
        z.avail_in = piece;
        left -= piece;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            r = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            block.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (left > 0 || r != Z_STREAM_END);
    deflateEnd(&z);
    return block;
}

// A request that sets an option to a text of n bytes: served with code 0.
clsTcpPacket& OptionRequest(clsTcpPacket& packet, int n) {
    BeginRequest(packet, 176);
    packet.Pack_string("Prova");
    packet.Pack_string(clsString(std::string(static_cast<std::size_t>(n), 'x').c_str()));
    packet.Pack_bool(false);
    return packet;
}

// Reads replies until the server closes; every reply that comes is an error.
void ExpectClosedByTheServer(RawClient& client) {
    clsTcpPacket reply;
    int code = 0;
    while ((code = client.Reply(reply)) != RawClient::kClosed)
        EXPECT_NE(code, 0);
}

TEST_F(ZorvanServerTest, BeforeLoginFramesAndTheirUnpackedLengthAreCappedSmall) {
    const std::uint32_t cap = quilbase::GetRemoteSettings().loginFrameCap;
    ASSERT_EQ(cap, 64u * 1024); // the default
    const std::string bomb = ZeroBlock(255u * 1024 * 1024);
    ASSERT_LT(bomb.size(), 256u * 1024);
    const std::string unpacksPastTheCap = ZeroBlock(4 * cap);
    ASSERT_LT(unpacksPastTheCap.size(), cap);
    struct Row {
        const char* what;
        std::string bytes;
    };
    const Row rows[] = {
        {"a block of 254 KiB that unpacks to 255 MiB", Varint(bomb.size()) + bomb},
        {"a small block that unpacks past the cap",
         Varint(unpacksPastTheCap.size()) + unpacksPastTheCap},
        {"a length one past the cap", Varint(cap + 1) + std::string(100, '\x02')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetPeak();
        const std::int64_t start = StatusBytes("VmRSS:");
        {
            RawClient client(Port());
            client.SendBytes(row.bytes); // the server may close before all of it is in
            // No reply: the frame is not read on, and the connection closes.
            clsTcpPacket reply;
            EXPECT_EQ(client.Reply(reply), RawClient::kClosed);
        }
        Server().GetServerThread()->WaitForConnections(0);
        EXPECT_LT(StatusBytes("VmHWM:") - start, 100 * 1024 * 1024);
    }
    // Once logged in, the caps of the settings alone hold.
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    clsTcpPacket packet;
    EXPECT_EQ(client.Call(OptionRequest(packet, 4 * static_cast<int>(cap))), 0);
}

TEST_F(ZorvanServerTest, HalfFramesAndConnectionsThatDoNotLogInAreClosedAfterTheirTimeOuts) {
    RestartWith([](quilbase::RemoteSettings& s) {
        s.loginTimeoutMs = 200;
        s.frameTimeoutMs = 200;
    });
    // Logged in before the others come, and idle for longer than their
    // time-outs: it stays. The login time-out holds for it too, so it logs
    // in with as many fresh connections as a slow machine takes.
    std::unique_ptr<RawClient> idle;
    ASSERT_EQ(testsupport::LogInUntilServed(Server(), idle), 0);

    struct Row {
        const char* what;
        bool loggedIn;
        std::string bytes;
    };
    const std::string halfFrame = Varint(100) + std::string(10, '\x02');
    const Row rows[] = {
        {"silent, not logged in", false, ""},
        {"half a frame, not logged in", false, halfFrame},
        {"half a frame, logged in", true, halfFrame},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<RawClient> client;
        if (row.loggedIn) {
            ASSERT_EQ(testsupport::LogInUntilServed(Server(), client), 0);
        } else {
            client = std::make_unique<RawClient>(Port());
        }
        if (!row.bytes.empty()) {
            ASSERT_TRUE(client->SendBytes(row.bytes));
        }
        // No time-out of the client's own: the read ends when the server closes.
        ExpectClosedByTheServer(*client);
    }
    Server().GetServerThread()->WaitForConnections(1);
    clsTcpPacket packet;
    BeginRequest(packet, 16);
    EXPECT_EQ(idle->Call(packet), 0);
}

TEST_F(ZorvanServerTest, ConnectionsPastTheCapAreClosedAtOnce) {
    RestartWith([](quilbase::RemoteSettings& s) {
        s.connectionCap = 2;
        s.loginShare = 2;
        s.userShare = 2;
    });
    auto first = std::make_unique<RawClient>(Port());
    RawClient second(Port());
    ASSERT_EQ(first->Login(), 0);
    ASSERT_EQ(second.Login(), 0);
    {
        RawClient third(Port());
        ExpectClosedByTheServer(third);
    }
    clsTcpPacket packet;
    BeginRequest(packet, 16);
    EXPECT_EQ(first->Call(packet), 0);
    // A place that frees is taken again.
    first.reset();
    Server().GetServerThread()->WaitForConnections(1);
    RawClient fourth(Port());
    EXPECT_EQ(fourth.Login(), 0);
    BeginRequest(packet, 16);
    EXPECT_EQ(second.Call(packet), 0);
}

// --- Sessions of others -------------------------------------------------------------------------

TEST_F(ZorvanServerTest, AClientEndsItsOwnSessionOnlyNeverAnothers) {
    RawClient own(Port());
    RawClient other(Port());
    ASSERT_EQ(own.Login(), 0);
    ASSERT_EQ(other.Login(), 0);
    clsStrings clients;
    ASSERT_EQ(Server().GetClientsList(clients), 2);
    std::vector<std::string> peers;
    for (int i = 0; i < clients.Count(); ++i) {
        const std::string entry = clients.ValueAt(i).ToStd();
        peers.push_back(entry.substr(0, entry.find('+')));
    }
    const std::string otherPeer =
        Served()->GetPeerUserID(clsString(peers[0].c_str())) == other.UserId() ? peers[0]
                                                                               : peers[1];
    struct Row {
        const char* what;
        std::function<void(clsTcpPacket&)> request;
    };
    const Row refused[] = {
        {"RemoveUser of the other's id",
         [&](clsTcpPacket& p) {
             BeginRequest(p, 35);
             p.Pack_int(other.UserId());
         }},
        {"RemovePeerUser of every peer",
         [&](clsTcpPacket& p) {
             BeginRequest(p, 36);
             p.Pack_string("*");
         }},
        {"RemovePeerUser of the other's peer",
         [&](clsTcpPacket& p) {
             BeginRequest(p, 36);
             p.Pack_string(clsString(otherPeer.c_str()));
         }},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        clsTcpPacket packet;
        row.request(packet);
        EXPECT_EQ(own.Call(packet), qsockets::kRemoteRefused);
        EXPECT_NE(Served()->GetEngine()->GetUser(other.UserId()), nullptr);
        BeginRequest(packet, 81);
        packet.Pack_string("select count(*) from Clienti");
        packet.Pack_int(-1);
        packet.Pack_bool(false);
        EXPECT_EQ(other.Call(packet), 0);
    }
    clsTcpPacket packet;
    BeginRequest(packet, 35);
    packet.Pack_int(own.UserId());
    ASSERT_EQ(own.Call(packet), 0);
    bool ended = false;
    packet.UnPack_bool(ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Served()->GetEngine()->GetUser(own.UserId()), nullptr);
    EXPECT_NE(Served()->GetEngine()->GetUser(other.UserId()), nullptr);
    // Its session ended, the connection is logged out until it logs in again.
    BeginRequest(packet, 16);
    EXPECT_EQ(own.Call(packet), qsockets::kRemoteNotLoggedIn);
    ASSERT_EQ(own.Login(), 0);
    BeginRequest(packet, 16);
    EXPECT_EQ(own.Call(packet), 0);
}

// --- Reply types ---------------------------------------------------------------------------------

// Every command the server serves answers the values of the command table,
// in their kinds: a client that reads by the table reads every reply.
TEST_F(ZorvanServerTest, EveryCommandsReplyHasTheKindsOfTheCommandTable) {
    const std::map<std::string, testsupport::KindIo>& kinds = testsupport::RemoteKinds();
    auto client = std::make_unique<RawClient>(Port());
    ASSERT_EQ(client->Login(), 0);
    int served = 0;
    for (const qsockets::RemoteCommandRow& row : qsockets::RemoteCommandTable()) {
        if (row.command == qsockets::kCommandLogin) continue; // a frame of its own
        SCOPED_TRACE(std::to_string(row.command) + " " + row.operation);
        clsTcpPacket packet;
        BeginRequest(packet, row.command);
        for (const std::string& kind : KindList(row.arguments)) {
            ASSERT_TRUE(kinds.count(kind)) << kind;
            kinds.at(kind).pack(packet);
        }
        const int code = client->Call(packet);
        ASSERT_NE(code, RawClient::kClosed);
        if (code != 0) {
            EXPECT_EQ(packet.Remaining(), 0); // an error code comes alone
            continue;
        }
        ++served;
        for (const std::string& kind : KindList(row.reply))
            EXPECT_NO_THROW(kinds.at(kind).unpack(packet)) << kind;
        EXPECT_EQ(packet.Remaining(), 0);
        // A command may have ended the session (its own): log in again.
        if (Served()->GetEngine()->GetUser(client->UserId()) == nullptr) {
            client = std::make_unique<RawClient>(Port());
            ASSERT_EQ(client->Login(), 0);
        }
    }
    EXPECT_GT(served, 150);
}

// What a peer meets at every command number, written from the protocol and
// not from the server's route table: numbers no command has (0, 1, the eight
// the client never sends, beyond 208) are unknown before and after a login;
// before one, only the connection check (3) is answered; after one, the
// debug log, the export, ODBC and the two text transfers are refused. The
// rest are served: sent bare, each answers or fails on its missing values.
TEST_F(ZorvanServerTest, EveryCommandNumberGetsTheAnswerOfTheProtocol) {
    const auto unknown = [](int c) { return c < 2 || (c >= 4 && c <= 11) || c > 208; };
    const std::set<int> refused = {24, 27, 29, 183, 185};
    const int kLogin = 25;
    // The ends of sessions read their one value before anything else
    // (ZorvanServerTest.AClientEndsItsOwnSessionOnlyNeverAnothers walks them).
    const std::set<int> endsSession = {35, 36};
    RawClient before(Port());
    for (int command = -1; command <= 210; ++command) {
        if (command == kLogin) continue;
        SCOPED_TRACE(command);
        clsTcpPacket packet;
        BeginRequest(packet, command);
        const int code = before.Call(packet);
        if (unknown(command))
            EXPECT_EQ(code, qsockets::kRemoteUnknownCommand);
        else if (command == 3)
            EXPECT_EQ(code, qsockets::kRemoteOk);
        else
            EXPECT_EQ(code, qsockets::kRemoteNotLoggedIn);
    }
    auto after = std::make_unique<RawClient>(Port());
    ASSERT_EQ(after->Login(), 0);
    for (int command = -1; command <= 210; ++command) {
        if (command == kLogin || endsSession.count(command)) continue;
        SCOPED_TRACE(command);
        clsTcpPacket packet;
        BeginRequest(packet, command);
        const int code = after->Call(packet);
        ASSERT_NE(code, RawClient::kClosed);
        if (unknown(command))
            EXPECT_EQ(code, qsockets::kRemoteUnknownCommand);
        else if (refused.count(command))
            EXPECT_EQ(code, qsockets::kRemoteRefused);
        else
            EXPECT_TRUE(code == qsockets::kRemoteOk || code == qsockets::kRemoteFailed) << code;
    }
}

// As found over a real socket: after login, a SqlExecute whose text declared
// 31 bytes but carried the first 17 ("delete from Clienti" of "delete from
// Clienti where Eta=30") was answered 0 and emptied the table. A request
// whose text is cut anywhere inside it is answered the damaged-values code
// and changes nothing; the whole text still runs.
TEST_F(ZorvanServerTest, ARequestWhoseTextIsCutShortChangesNothing) {
    const int command = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlExecute));
    const clsString sql("delete from Clienti where Eta=30");
    const auto rows = [&] {
        clsStrings lines;
        const auto a = Served();
        const int h = a->SqlQuery("select * from Clienti", "");
        a->SqlSaveToList(h, lines, false, 0, false, quilbase::clsCInts(), false);
        a->SqlClose(h);
        return lines.Join("\n").ToStd();
    };
    const std::string before = rows();
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    clsTcpPacket whole;
    BeginRequest(whole, command);
    whole.Pack_string(sql);
    const std::string bytes(whole.View());
    for (int cut = 1; cut <= sql.Length(); ++cut) {
        SCOPED_TRACE(cut);
        clsTcpPacket packet;
        packet.SetData(clsString(bytes.substr(0, bytes.size() - static_cast<std::size_t>(cut))));
        EXPECT_EQ(client.Call(packet), qsockets::kRemoteFailed);
        EXPECT_EQ(rows(), before);
    }
    clsTcpPacket packet;
    packet.SetData(clsString(bytes));
    EXPECT_EQ(client.Call(packet), qsockets::kRemoteOk);
    EXPECT_NE(rows(), before) << "the whole text ran";
}

// As a hostile tester found: a text whose length was written as 2^32 + 31
// with its 31 bytes sent was read whole and its statement ran, and command
// number 2^32 + 77 ran as SqlExecute: numbers were cut to their low 32
// bits. A number written wider than its kind holds is no number of it.
TEST_F(ZorvanServerTest, ANumberWrittenWiderThanItsKindChangesNothing) {
    const int command = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::SqlExecute));
    const std::string sql = "delete from Clienti where Eta=30";
    const auto rows = [&] { return testsupport::DumpTables(*Served()->GetEngine()); };
    const std::string before = rows();
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    // 2^32 + n as a varint: n's low seven bits, three groups, then 16.
    const auto wide = [](std::size_t n) {
        return std::string{static_cast<char>(0x80 | (n & 0x7F)), '\x80', '\x80', '\x80', '\x10'};
    };
    clsTcpPacket header;
    header.Reset();
    const std::string head(header.View());
    const struct {
        const char* what;
        std::string request;
    } cases[] = {
        {"a text's length", "\x02" + std::string(1, static_cast<char>(command)) + "\x04\x02" +
                                wide(sql.size()) + sql},
        {"the command", "\x02" + wide(static_cast<std::size_t>(command)) + "\x04\x02" +
                            std::string(1, static_cast<char>(sql.size())) + sql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsTcpPacket packet;
        packet.SetData(clsString(head + c.request));
        const int code = client.Call(packet);
        EXPECT_NE(code, qsockets::kRemoteOk);
        EXPECT_NE(code, RawClient::kClosed);
        EXPECT_EQ(rows(), before);
    }
}

// Every command of the table whose request holds text, its values written
// with text in them, then cut at every length inside each value that holds
// text (a text, or a list, definition or link with texts inside): each cut
// request is answered the damaged-values code (a command refused remotely,
// its refusal: it reads nothing) and leaves the archive as it was, in the
// engine and on the disk. Before, a text cut short was read as the bytes
// there were and the command ran on them.
TEST_F(ZorvanServerTest, EveryCommandWhoseTextIsCutShortIsRefusedAndChangesNothing) {
    const std::string file = dir.File("a.qvx");
    const auto archive = [&] {
        return testsupport::DumpTables(*Served()->GetEngine()) + testsupport::ReadWholeFile(file);
    };
    const std::string before = archive();
    auto client = std::make_unique<RawClient>(Port());
    ASSERT_EQ(client->Login(), 0);
    int walked = 0;
    for (const qsockets::RemoteCommandRow& row : qsockets::RemoteCommandTable()) {
        SCOPED_TRACE(std::to_string(row.command) + " " + row.operation);
        clsTcpPacket whole;
        BeginRequest(whole, row.command);
        std::vector<std::pair<int, int>> texts; // where each value holding text lies
        for (const std::string& kind : KindList(row.arguments)) {
            const testsupport::KindIo& io = testsupport::RemoteKinds().at(kind);
            const int from = whole.Length();
            io.sample(whole);
            if (io.holdsText) texts.emplace_back(from, whole.Length());
        }
        if (texts.empty()) continue;
        ++walked;
        const std::string bytes(whole.View());
        const int refusal = qsockets::RefusedRemotely(qsockets::RouteOfCommand(row.command))
                                ? qsockets::kRemoteRefused
                                : qsockets::kRemoteFailed;
        std::vector<int> answered; // the cuts answered otherwise
        for (const auto& [from, to] : texts) {
            for (int cut = from + 1; cut < to; ++cut) {
                clsTcpPacket packet;
                packet.SetData(clsString(bytes.substr(0, static_cast<std::size_t>(cut))));
                const int code = client->Call(packet);
                if (code != refusal) answered.push_back(cut);
                if (code == RawClient::kClosed || code == qsockets::kRemoteOk) {
                    client = std::make_unique<RawClient>(Port());
                    ASSERT_EQ(client->Login(), 0);
                }
            }
        }
        EXPECT_TRUE(answered.empty()) << answered.size() << " cuts answered otherwise, first at "
                                      << answered.front() << " of " << bytes.size();
        ASSERT_EQ(archive(), before);
    }
    EXPECT_GT(walked, 100);
}

// --- The TCP server's own operations -----------------------------------------------------------

TEST_F(ZorvanServerTest, NotifyClientsSendsEachClientOneFrame) {
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    ASSERT_TRUE(Server().NotifyClients(5, "x"));
    clsTcpPacket notice;
    ASSERT_EQ(client.Reply(notice), 2);
    EXPECT_EQ(notice.UnPack_int(), 5);
    clsString text;
    notice.UnPack_string(text);
    EXPECT_EQ(text, clsString("x"));
    EXPECT_EQ(notice.Remaining(), 0);
    EXPECT_EQ(notice.Length(), clsTcpPacket::kHeaderLength + 2 + 2 + 4);
}

TEST_F(ZorvanServerTest, DisconnectKillsWith512ZeroBytesThenCloses) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<RawClient>(Port()));
        ASSERT_EQ(clients.back()->Login(), 0);
    }
    ASSERT_EQ(Server().GetServerThread()->ConnectionCount(), 2);
    ASSERT_TRUE(Server().Disconnect("*"));
    for (auto& client : clients) {
        char zeros[512];
        ASSERT_TRUE(client->Socket().ReadExact(zeros, 512, true));
        EXPECT_EQ(std::string(zeros, 512), std::string(512, '\0'));
        clsTcpPacket packet;
        // Length 0 frames of the zeros are empty packets; then the close.
        EXPECT_FALSE(client->Socket().ReceiveFrame(&packet));
    }
    Server().GetServerThread()->WaitForConnections(0);
    EXPECT_EQ(Server().GetServerThread()->ConnectionCount(), 0);
}

TEST_F(ZorvanServerTest, LogAppendsADatedLinePerCallOnlyWithALogFile) {
    Server().Log("nothing written");
    const std::string path = dir.File("server.log");
    Server().SetLogFile(clsString(path.c_str()));
    Server().Log("first");
    Server().Log("second");
    const std::string log = testsupport::ReadWholeFile(path);
    const std::size_t cut = log.find("\r\n");
    ASSERT_NE(cut, std::string::npos);
    const std::string one = log.substr(0, cut);
    const std::string two = log.substr(cut + 2);
    EXPECT_NE(one.find("\tfirst"), std::string::npos);
    EXPECT_EQ(one.size(), one.find("\tfirst") + 6);
    EXPECT_GT(one.find('\t'), 0u);
    EXPECT_EQ(two.substr(two.size() - 9), "\tsecond\r\n");
}

TEST_F(ZorvanServerTest, StatusMessageOfNoConnectionIsEmpty) {
    EXPECT_EQ(Server().StatusMessage("127.0.0.1:1"), clsString());
    TZorvanServer idle(nullptr);
    EXPECT_EQ(idle.StatusMessage("127.0.0.1:1"), clsString());
    clsStrings list;
    list.Add("kept");
    EXPECT_EQ(idle.GetClientsList(list), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(idle.NotifyClients(1, "x"));
    EXPECT_FALSE(idle.PopNewClients());
}

TEST_F(ZorvanServerTest, PopNewClientsTellsOnceOfAChange) {
    Server().PopNewClients(); // switching on emptied the list
    EXPECT_FALSE(Server().PopNewClients());
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    EXPECT_TRUE(Server().PopNewClients());
    EXPECT_FALSE(Server().PopNewClients());
}

TEST_F(ZorvanServerTest, VirtualFunctionAnswersZeroWhateverItIsGiven) {
    clsIntegers map;
    map.Put("n", 3);
    clsStrings list;
    list.Add("v");
    EXPECT_EQ(Server().VirtualFunction(map, list), 0);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(list.Count(), 1);
}

// A switch reached while another runs (here from inside the first) returns
// at once and changes nothing.
class NestingServer : public TZorvanServer {
public:
    NestingServer() : TZorvanServer(nullptr) {}
    bool CreateSocketServer() override {
        other.SetHost("127.0.0.1");
        other.SetPort(0);
        other.SetConnected(true);
        innerServing = other.GetServing();
        return TZorvanServer::CreateSocketServer();
    }
    TZorvanServer other{nullptr};
    bool innerServing = true;
};

TEST(ZorvanServerGuard, ASecondSwitchWhileOneRunsReturnsAtOnce) {
    NestingServer server;
    server.SetHost("127.0.0.1");
    server.SetPort(0);
    server.SetConnected(true);
    EXPECT_TRUE(server.GetServing());
    EXPECT_FALSE(server.innerServing);
    EXPECT_FALSE(server.other.GetServing());
    server.SetConnected(false);
    EXPECT_FALSE(server.GetServing());
}

TEST(ZorvanServerAddress, ListensOnTheLoopbackAtTheSystemsPortForPortZero) {
    TZorvanServer server(nullptr);
    server.SetPort(0); // Host empty: 127.0.0.1
    server.SetConnected(true);
    ASSERT_TRUE(server.GetServing());
    EXPECT_GT(server.GetPort(), 0);
    const sockaddr_in& bound = server.GetSocket()->PeerAddress();
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
    RawClient client(server.GetPort());
    EXPECT_TRUE(client.Socket().IsValid());
}

// --- Load
// ------------------------------------------------------------------------------------------

// The loopback hands a closed connection's port to a new connection at once,
// so a session of another connection can be listed under the address of one
// that is still ending: the ending one ends its own session, not that one.
TEST_F(ZorvanServerTest, AnEndingConnectionEndsItsOwnSessionNotOneUnderItsAddress) {
    int own = 0;
    int other = 0;
    {
        RawClient client(Port());
        ASSERT_EQ(client.Login(), 0);
        own = client.UserId();
        clsStrings clients;
        ASSERT_EQ(Server().GetClientsList(clients), 1);
        const std::string entry = clients.ValueAt(0).ToStd();
        const clsString peer(entry.substr(0, entry.find('+')).c_str());
        other = Served()->Login(peer, testsupport::kRemoteUser, clsString());
        ASSERT_GT(other, 0);
        ASSERT_EQ(Served()->GetPeerUserID(peer), other);
    }
    Server().GetServerThread()->WaitForConnections(0);
    EXPECT_EQ(Served()->GetEngine()->GetUser(own), nullptr);
    EXPECT_NE(Served()->GetEngine()->GetUser(other), nullptr);
}

// The program works on the served archive, in a session of its own, while
// connections log in and end their sessions on their threads: it reaches the
// archive under the server's lock, so no session is freed under its feet.
TEST_F(ZorvanServerTest, TheProgramUsesTheServedArchiveWhileConnectionsEndTheirSessions) {
    const int own = Served()->Login("program", testsupport::kRemoteUser, clsString());
    ASSERT_GT(own, 0);
    std::atomic<bool> done{false};
    int rounds = 0;
    std::thread program([&] {
        while (!done) {
            const TZorvanServer::ArchiveHold archive = Server().HoldArchive();
            archive->SetUserId(own);
            clsStrings tables;
            archive->ListTables(tables, -1);
            EXPECT_NE(archive->GetEngine()->GetUser(own), nullptr);
            ++rounds;
        }
    });
    for (int i = 0; i < 40; ++i) {
        RawClient client(Port());
        ASSERT_EQ(client.Login(), 0);
        clsTcpPacket packet;
        BeginRequest(packet, 16);
        EXPECT_EQ(client.Call(packet), 0);
    }
    Server().GetServerThread()->WaitForConnections(0);
    done = true;
    program.join();
    EXPECT_GT(rounds, 0);
    EXPECT_NE(Served()->GetEngine()->GetUser(own), nullptr);
}

TEST_F(ZorvanServerTest, ConnectLoginCloseCyclesLeaveNoSessionThreadOrSocket) {
    constexpr int kCycles = 200;
    std::vector<int> ids;
    for (int i = 0; i < kCycles; ++i) {
        RawClient client(Port());
        ASSERT_EQ(client.Login(), 0);
        ids.push_back(client.UserId());
    }
    Server().GetServerThread()->WaitForConnections(0);
    for (int id : ids)
        EXPECT_EQ(Served()->GetEngine()->GetUser(id), nullptr) << id;
    EXPECT_EQ(Server().GetServerThread()->ConnectionCount(), 0);
    qsockets::clsSocketServer* listening =
        dynamic_cast<qsockets::clsSocketServer*>(Server().GetSocket());
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(listening->ClientCount(), 0);
}

} // namespace

namespace {

TEST(ZorvanServerTrafficLog, RecordsRequestsButNoCredentials) {
    TempDir dir;
    RemoteLoginScope login;
    testsupport::WriteFixtureArchive(dir.File("a.qvx"));
    TZorvanArchive archive(nullptr);
    archive.SetArchive(clsString(dir.File("a.qvx").c_str()));
    archive.SetConnected(true);
    TZorvanServer server(nullptr);
    server.SetZorvanArchive(&archive);
    server.SetHost("127.0.0.1");
    server.SetPort(0);
    const std::string log = dir.File("traffic.bin");
    server.SetBinaryLogFile(clsString(log.c_str()));
    server.SetConnected(true);
    {
        RawClient client(server.GetPort());
        ASSERT_EQ(client.Login(), 0);
        clsTcpPacket packet;
        BeginRequest(packet, 16);
        ASSERT_EQ(client.Call(packet), 0);
    }
    server.GetServerThread()->WaitForConnections(0);
    server.SetConnected(false);
    const std::string bytes = testsupport::ReadWholeFile(log);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(testsupport::kRemotePassword), std::string::npos);
    EXPECT_EQ(bytes.find(testsupport::kRemoteUser), std::string::npos);
}

} // namespace
