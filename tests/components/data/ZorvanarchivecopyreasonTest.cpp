// The copy to another file keeps, as the saves do, what was raised on its way
// for GetSaveError.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Tcplogtarget.h"
#include "components/data/Zorvanarchive.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

// A log target whose line cannot be sent.
class BrokenLog : public clsTcpLogTarget {
public:
    bool GetConnected() const override { return true; }
    bool SendMessage(const clsString&) override { throw std::runtime_error("rete caduta"); }
};

class CopyReason : public ::testing::Test {
protected:
    void SetUp() override {
        clsArchivio engine;
        ASSERT_NE(testsupport::AddTable(engine, "Clienti", "Nome", "T"), nullptr);
        ASSERT_TRUE(engine.SaveAs(Path("a.qvx"), 0, quilbase::GetArchiveSettings().defaultKey,
                                  false, false, false, ""));
        archive.SetArchive(Path("a.qvx"));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }

    clsString Path(const char* name) const { return clsString(dir.File(name).c_str()); }

    testsupport::TempDir dir;
    BrokenLog log;
    TZorvanArchive archive{nullptr};
};

struct Case {
    const char* what;
    std::function<int(TZorvanArchive&, const clsString&)> run;
    int refused;
};

// Before, the copy answered its refusal with GetSaveError empty.
TEST_F(CopyReason, WhatIsRaisedOnTheWayIsKeptForTheCaller) {
    const Case cases[] = {
        {"copy", [](TZorvanArchive& a, const clsString& p) { return a.CopyToQvx(p, false); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(archive.GetSaveError().IsEmpty());
        archive.SetTcpLog(&log);
        EXPECT_EQ(c.run(archive, Path("b.qvx")), c.refused);
        EXPECT_EQ(archive.GetSaveError(), clsString("rete caduta"));
        archive.SetTcpLog(nullptr);
        // Saved, the archive's reason is empty again.
        EXPECT_TRUE(archive.Save(false));
        EXPECT_TRUE(archive.GetSaveError().IsEmpty());
    }
}

} // namespace
