// A server whose serving thread the system refuses says why in its log.
#include "platform/vcl/core/Thread.h"
#include "remote/Zorvanserver.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;

namespace {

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

} // namespace
