// The client's load test answers false when an operation raises, and keeps
// why: a server's error code in its words, any other error as its message.
#include "remote/Zorvanclient.h"

#include "QuilBase/Basesettings.h"
#include "archive/Clsarchivio.h"
#include "platform/vcl/core/Sysutils.h"
#include "table/Clstableinfo.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

// A client in the process whose table creation raises what raise raises.
class RaisingClient : public TZorvanClient {
public:
    using TZorvanClient::TZorvanClient;
    bool CreateTable(const zorvan::clsTableInfo& info) override {
        if (raise) raise();
        return TZorvanClient::CreateTable(info);
    }
    std::function<void()> raise;
};

struct RaiseCase {
    const char* what;
    std::function<void()> raise;
    const char* why;
};

// Before, the load test answered false without a word of why, and a server's
// error (a pointer made with new) was never freed.
TEST(StressError, ATestThatRaisesAnswersFalseAndKeepsWhy) {
    const RaiseCase cases[] = {
        {"a server's error code", [] { TZorvanClient::TestError(4); },
         "il server non ha potuto eseguire la richiesta (errore 4)"},
        {"a lost connection", [] { throw Exception("no connection"); }, "no connection"},
    };
    for (const RaiseCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const clsString path(dir.File("a.qvx").c_str());
        ASSERT_TRUE(zorvan::clsArchivio().SaveAs(path, 0, quilbase::GetArchiveSettings().defaultKey,
                                                 {}, ""));
        RaisingClient client(nullptr);
        client.BlobFolder = clsString(dir.Path().c_str());
        client.SetArchive(path);
        client.SetConnected(true);
        ASSERT_TRUE(client.GetConnected());
        EXPECT_EQ(client.GetStressError(), clsString());
        client.raise = c.raise;
        EXPECT_FALSE(client.Stress(1, 0, 0));
        EXPECT_EQ(client.GetStressError(), clsString(c.why));
        // The reason stays until the next failure.
        client.raise = nullptr;
        EXPECT_TRUE(client.Stress(1, 0, 0));
        EXPECT_EQ(client.GetStressError(), clsString(c.why));
    }
}

} // namespace
