// What becomes of a request whose handling raises: the peer gets an answer or
// the end of the connection, the server serves on, and why is written down.
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Frames.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/Tcplistener.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using qsockets::clsSocket;
using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::BeginRequest;
using testsupport::RawClient;

namespace {

struct CommandCase {
    const char* what;
    // Builds the packet under test, starting from a newly constructed one.
    std::function<void(clsTcpPacket&)> fill;
    // The value RequestCommand should give, -1 when no int can be read right after a whole header.
    int command;
};

TEST(RequestCommand, ReadsTheIntAfterTheHeaderWithoutRaisingOrMoving) {
    const CommandCase cases[] = {
        {"a request", [](clsTcpPacket& p) { BeginRequest(p, 16); }, 16},
        {"a request with arguments",
         [](clsTcpPacket& p) {
             BeginRequest(p, 81);
             p.Pack_string("select 1");
         },
         81},
        {"a header only", [](clsTcpPacket& p) { p.Reset(); }, -1},
        {"no header",
         [](clsTcpPacket& p) {
             // Release takes the header away too, so the int packed next stands where a header
             // should be.
             p.Release();
             p.Pack_int(16);
         },
         -1},
        {"a text in place of the command",
         [](clsTcpPacket& p) {
             p.Reset();
             // The digits are packed as a string, and a string is not converted to a command.
             p.Pack_string("16");
         },
         -1},
        {"a header cut short",
         [](clsTcpPacket& p) {
             // Reset writes a whole header first, so that the cut to six bytes falls inside it.
             p.Reset();
             p.Truncate(6);
         },
         -1},
        {"nothing", [](clsTcpPacket& p) { p.Release(); }, -1},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        clsTcpPacket packet;
        c.fill(packet);
        // Taken after fill, since packing moves the position; the look at the command must leave
        // it where it was.
        const int position = packet.Position();
        EXPECT_EQ(packet.RequestCommand(), c.command);
        EXPECT_EQ(packet.Position(), position);
    }
}

class ServerLogTest : public testsupport::RemoteServerTest {
protected:
    // Gives the whole log so far, so a test that wants one entry has to cut off what was there
    // before.
    std::string LogText() { return testsupport::ReadWholeFile(dir.File("server.log")); }
};

// Before, the reason of a request that raised went nowhere: the peer got
// "failed" and the log stayed empty.
TEST_F(ServerLogTest, ARequestThatRaisesIsAnsweredFailedAndItsReasonLogged) {
    const CommandCase cases[] = {
        {"wrong kinds",
         [](clsTcpPacket& p) {
             BeginRequest(p, 30);
             // An int and a bool do not match the kinds that command 30 unpacks, so the check of
             // the value's tag raises.
             p.Pack_int(7);
             p.Pack_bool(true);
         },
         0},
        {"a count the bytes cannot hold",
         [](clsTcpPacket& p) {
             BeginRequest(p, 12);
             p.PackTag(clsTcpPacket::kTagStrings);
             // Announces 2147483647 strings with none behind it. The count has to be refused by
             // the check, before anything is reserved or read for it.
             p.Pack_int(0x7FFFFFFF);
         },
         0},
    };
    Server().SetLogFile(clsString(dir.File("server.log").c_str()));
    RawClient client(Port());
    ASSERT_EQ(client.Login(), 0);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The log grows by appending, so the text beyond this length is what the one request
        // added.
        const std::string before = LogText();
        clsTcpPacket packet;
        c.fill(packet);
        // The log is read straight after the answer arrives, so the reason must be written before
        // the answer is sent.
        EXPECT_EQ(client.Call(packet), qsockets::kRemoteFailed);
        const std::string added = LogText().substr(before.size());
        EXPECT_NE(added.find("not evaluated: clsTcpPacket::CheckCode failed!"), std::string::npos)
            << added;
        EXPECT_NE(added.find("request from 127.0.0.1:"), std::string::npos) << added;
    }
    // The same connection is served on.
    clsTcpPacket packet;
    // A well-formed request on the same client: answering it with 0 shows that the two failures
    // left neither the connection nor its session broken.
    BeginRequest(packet, 81);
    packet.Pack_string("select count(*) from Clienti");
    packet.Pack_int(-1);
    packet.Pack_bool(false);
    EXPECT_EQ(client.Call(packet), 0);
}

// A reason may carry anything a request brought: each entry stays one line
// of the log, however it is made, and a long one is cut.
TEST_F(ServerLogTest, AnEntryIsOneLineWhateverItCarries) {
    Server().SetLogFile(clsString(dir.File("server.log").c_str()));
    Server().Log("first\r\nforged\tline\x01");
    Server().Log(clsString(std::string(5000, 'x').c_str()));
    const std::string text = LogText();
    // Two entries, two line ends: the line break inside the first text must not add a third.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    const std::string first = text.substr(0, text.find('\n'));
    // Each control character becomes one blank: CR and LF give the two after "first", the tab
    // gives one, and the byte 1 gives the one at the end.
    EXPECT_NE(first.find("first  forged line "), std::string::npos) << first;
    const std::string second = text.substr(first.size() + 1);
    // Of the 5000 letters 400 are kept. The count works because the rest of the entry has no x in
    // it.
    EXPECT_EQ(std::count(second.begin(), second.end(), 'x'), 400) << second;
}

// A server socket whose handling of every packet raises.
class RaisingServer : public clsSocket {
public:
    // Starts without a handle; Create below gives it a socket.
    RaisingServer() : clsSocket(nullptr, -1) {}
    bool OnPacket(clsTcpPacket*) override { throw std::runtime_error("handling failed"); }
};

// Before, the request stayed unanswered on an open connection, and the peer
// waited for ever.
TEST(ReceiveAndDispatch, AHandlingThatRaisesEndsTheConnectionAndLogsWhy) {
    RaisingServer owner;
    ASSERT_TRUE(owner.Create(true, clsString()));
    testsupport::SocketPair pair;
    // Takes over one end of the pair with the raising server as its owner, so a packet received
    // here is handed to that server's OnPacket. The other end stays with the test, which closes
    // it.
    clsSocket accepted(&owner, pair.a);
    qsockets::DefaultFilterContext().CreateFilter(&accepted, false);
    accepted.SetLogging(true);
    clsTcpPacket request;
    request.Pack_int(3);
    // Framed by hand and sent before the dispatch, so the read finds a complete request and does
    // not wait.
    ASSERT_TRUE(testsupport::SendAll(pair.b, testsupport::Frame(request.ToStd())));
    clsTcpPacket packet;
    testing::internal::CaptureStdout();
    const bool handled = accepted.ReceiveAndDispatch(&packet);
    // The capture ends before the checks, so that their own messages are not swallowed by it.
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(handled);
    EXPECT_NE(output.find("handling failed"), std::string::npos) << output;
    // Must stop the test on failure: with the connection still open, the blocking recv below would
    // never return.
    ASSERT_FALSE(accepted.IsValid());
    char byte = 0;
    // Zero from recv is the end of the stream, so the peer learns that no answer will come.
    EXPECT_EQ(::recv(pair.b, &byte, 1, 0), 0);
    ::close(pair.b);
}

int Raising(void*, clsSocket*, const clsString&) {
    throw std::runtime_error("callback refused the text");
}

// Before, the callback's reason vanished.
TEST(SocketClientText, ACallbackThatRaisesAnswersZeroAndIsLogged) {
    testsupport::SocketPair pair;
    qsockets::clsSocketClient client(nullptr, pair.a, false);
    qsockets::DefaultFilterContext().CreateFilter(&client, false);
    // The callback must be in place before ExtractMessage, which hands it the text received.
    client.SetCallback(nullptr, &Raising);
    client.SetLogging(true);
    ASSERT_TRUE(testsupport::SendAll(pair.b, "abc"));
    testing::internal::CaptureStdout();
    const int answer = client.ExtractMessage();
    const std::string output = testing::internal::GetCapturedStdout();
    // The raise stays inside ExtractMessage and turns into 0, so the caller needs no handler of
    // its own.
    EXPECT_EQ(answer, 0);
    EXPECT_NE(output.find("callback failed: callback refused the text"), std::string::npos)
        << output;
    ::close(pair.b);
}

} // namespace
