// A server that does not start says why in its log: a serving thread the
// system refuses, a setting it cannot use.
#include "QuilBase/Basesettings.h"
#include "platform/vcl/core/Thread.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;

namespace {

// A server on 127.0.0.1, a port the system picks, logging into the file
// (removed first), switched on, then off again; whether it served.
bool StartAndStop(const std::string& log) {
    std::filesystem::remove(log);
    TZorvanServer server(nullptr);
    server.SetLogFile(clsString(log.c_str()));
    server.SetHost("127.0.0.1");
    server.SetPort(0);
    server.SetConnected(true);
    const bool serving = server.GetServing();
    server.SetConnected(false);
    return serving;
}

// Before, the refusal was swallowed: the socket listened, no thread served
// it, and the log stayed empty.
TEST(ZorvanServerStart, AServingThreadTheSystemRefusesIsLogged) {
    testsupport::TempDir dir;
    const std::string log = dir.File("server.log");
    TZorvanServer server(nullptr);
    server.SetLogFile(clsString(log.c_str()));
    server.SetHost("127.0.0.1");
    server.SetPort(0);
    {
        TThread::FailingStarts failing(1);
        server.SetConnected(true);
    }
    EXPECT_FALSE(server.GetServing());
    const std::string text = testsupport::ReadWholeFile(log);
    EXPECT_NE(text.find("server not started: thread start refused"), std::string::npos) << text;
    server.SetConnected(false);
}

// As found from outside: a host the server could not read ("localhost", a
// blank after the address, 127.0.0.300, a name) made it listen on every
// interface, and a port out of range on one the system chose, with no log
// line. Such an address keeps the server from starting, its log naming the
// value; "0.0.0.0" written so, and the loopback, start.
TEST(ZorvanServerStart, AnAddressTheServerCannotReadKeepsItFromStarting) {
    struct Case {
        const char* host;
        int port;
        const char* said;
    };
    const Case cases[] = {
        {"localhost", 0, "the host \"localhost\" is no IPv4 address"},
        {"127.0.0.1 ", 0, "the host \"127.0.0.1 \" is no IPv4 address"},
        {"127.0.0.300", 0, "the host \"127.0.0.300\" is no IPv4 address"},
        {"server.example", 0, "the host \"server.example\" is no IPv4 address"},
        {"127.0.0.1", 70000, "the port 70000 is outside 0..65535"},
        {"127.0.0.1", 65536, "the port 65536 is outside 0..65535"},
        {"127.0.0.1", -1, "the port -1 is outside 0..65535"},
    };
    testsupport::TempDir dir;
    const std::string log = dir.File("server.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::filesystem::remove(log);
        TZorvanServer server(nullptr);
        server.SetLogFile(clsString(log.c_str()));
        server.SetHost(c.host);
        server.SetPort(c.port);
        server.SetConnected(true);
        EXPECT_FALSE(server.GetServing());
        EXPECT_EQ(server.GetSocket(), nullptr);
        const std::string text = testsupport::ReadWholeFile(log);
        EXPECT_NE(text.find(std::string("server not started: ") + c.said), std::string::npos)
            << text;
        server.SetConnected(false);
    }
    for (const char* host : {"127.0.0.1", "0.0.0.0"}) {
        TZorvanServer server(nullptr);
        server.SetHost(host);
        server.SetPort(0);
        server.SetConnected(true);
        EXPECT_TRUE(server.GetServing()) << host;
        server.SetConnected(false);
    }
}

// A share of the places above the connection cap, however it was set,
// keeps the server from starting, and its log names the setting, its value
// and its range (set in the settings file, the file's line is named:
// ServerProcess). With shares within the cap, it starts.
TEST(ZorvanServerStart, AShareAboveTheCapKeepsTheServerFromStarting) {
    struct Case {
        std::function<void(quilbase::RemoteSettings&)> change;
        const char* said;
    };
    const Case cases[] = {
        {[](auto& s) { s.userShare = 300; },
         "userShare=300 is not a whole number from 0 to connectionCap (256)"},
        {[](auto& s) { s.loginShare = 257; },
         "loginShare=257 is not a whole number from 1 to connectionCap (256)"},
        // The cap lowered below the shares' defaults.
        {[](auto& s) { s.connectionCap = 8; },
         "loginShare=16 is not a whole number from 1 to connectionCap (8)"},
        {[](auto& s) {
             s.connectionCap = 20;
             s.loginShare = 0;
         },
         "userShare=32 is not a whole number from 0 to connectionCap (20)"},
    };
    const quilbase::RemoteSettings saved = quilbase::GetRemoteSettings();
    testsupport::TempDir dir;
    const std::string log = dir.File("server.log");
    const auto start = [&](const std::function<void(quilbase::RemoteSettings&)>& change) {
        quilbase::RemoteSettings changed = saved;
        change(changed);
        quilbase::SetRemoteSettings(changed);
        const bool serving = StartAndStop(log);
        quilbase::SetRemoteSettings(saved);
        return serving;
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(start(c.change)) << c.said;
        const std::string text = testsupport::ReadWholeFile(log);
        EXPECT_NE(text.find(std::string("server not started: the setting [remote] ") + c.said),
                  std::string::npos)
            << text;
    }
    // No share (0), shares as wide as the cap, or no cap (0, set in code).
    EXPECT_TRUE(start([](quilbase::RemoteSettings& s) { s.connectionCap = 0; }));
    EXPECT_TRUE(start([](quilbase::RemoteSettings& s) {
        s.connectionCap = 8;
        s.loginShare = 8;
        s.userShare = 0;
    }));
    EXPECT_TRUE(start([](quilbase::RemoteSettings& s) {
        s.loginShare = 0;
        s.userShare = 256;
    }));
}

// A server that can accept no login serves still, but says so once, as it
// starts: an accepted name that is empty or only blanks (before, a blank
// name was accepted, typed as it stood), a password digest that is empty.
// With both set, it says nothing of the kind.
TEST(ZorvanServerStart, AServerThatCanAcceptNoLoginSaysSoOnceAtStart) {
    struct Case {
        const char* user;
        const char* digest;
        const char* said; // null: nothing said
    };
    const std::string digest = RemotePasswordDigest("parola").ToStd();
    const Case cases[] = {
        {"", digest.c_str(), "no login will be accepted: the setting [remote] acceptedUser is empty"},
        {"   ", digest.c_str(),
         "no login will be accepted: the setting [remote] acceptedUser is empty"},
        {"remoto", "", "no login will be accepted: the setting [remote] passwordDigest is empty"},
        {"remoto", digest.c_str(), nullptr},
    };
    const quilbase::RemoteSettings saved = quilbase::GetRemoteSettings();
    testsupport::TempDir dir;
    const std::string log = dir.File("server.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.user + "]");
        quilbase::RemoteSettings settings = saved;
        settings.acceptedUser = c.user;
        settings.passwordSalt = clsString();
        settings.passwordDigest = c.digest;
        quilbase::SetRemoteSettings(settings);
        EXPECT_TRUE(StartAndStop(log));
        EXPECT_EQ(RemoteLoginAccepted(c.user, "parola"), c.said == nullptr);
        const std::string text = testsupport::ReadWholeFile(log);
        const std::size_t at = text.find("no login will be accepted");
        if (c.said) {
            EXPECT_NE(text.find(c.said), std::string::npos) << text;
            EXPECT_EQ(text.find("no login will be accepted", at + 1), std::string::npos) << text;
        } else {
            EXPECT_EQ(at, std::string::npos) << text;
        }
    }
    quilbase::SetRemoteSettings(saved);
}

} // namespace
