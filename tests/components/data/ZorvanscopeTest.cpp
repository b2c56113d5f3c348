/*
 * Checks that the guards holding a query handle or a variable scope give it back however their
 * block ends: normally, through an exception, or with a close that itself fails. Each test takes
 * the engine's session marks before a guard exists and compares them after it is gone, so a query
 * or scope left open shows as a difference. The queries read a two-row table in an archive created
 * new in a temporary folder.
 */
#include "components/data/Zorvanscope.h"

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Sessionmarks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::MarksOf;
using testsupport::SessionMarks;

namespace {

// An archive whose result closes fail, as a remote archive's may on the wire.
class FailingClose : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    // The inherited close runs before the throw, so the engine has already let the query go when
    // the error appears; the marks can therefore match even after a failed close.
    int SqlClose(const int handle) override {
        TZorvanArchive::SqlClose(handle);
        throw std::runtime_error("connection lost");
    }
};

// A connected component over a new archive with the table Persone (Nome).
class ZorvanScope : public ::testing::Test {
protected:
    void SetUp() override { Connect(archive); }

    // A failed ASSERT returns from this helper only, so a test that calls it directly goes on
    // running.
    void Connect(TZorvanArchive& a) {
        const std::string base = dir.Path();
        ASSERT_TRUE(a.New((base + "/a.qvx").c_str(), base.c_str()));
        zorvan::clsRowSet* persone = AddTable(*a.GetEngine(), "Persone", "Nome", "T");
        ASSERT_NE(persone, nullptr);
        AddValues(*persone, {"Anna"});
        AddValues(*persone, {"Bruno"});
    }
    SessionMarks MarksNow(const TZorvanArchive& a) const { return MarksOf(*a.GetEngine()); }

    // Declared before archive and so destroyed after it: the folder object outlives the component
    // whose files lie in it.
    testsupport::TempDir dir;
    TZorvanArchive archive{nullptr};
};

TEST_F(ZorvanScope, AQueryHandleIsClosedOnEveryWayOut) {
    const SessionMarks before = MarksNow(archive);
    {
        const TZorvanQueryHandle h(archive, "select * from Persone");
        ASSERT_TRUE(h.Valid());
        EXPECT_EQ(archive.SqlGetRowCount(h.Get()), 2);
    }
    EXPECT_EQ(MarksNow(archive), before);
    try {
        const TZorvanQueryHandle h(archive, "select * from Persone");
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(MarksNow(archive), before);
    {
        // The guard also takes over a handle that SqlQuery has already opened.
        const TZorvanQueryHandle h(archive, archive.SqlQuery("select * from Persone", ""));
        EXPECT_TRUE(h.Valid());
    }
    EXPECT_EQ(MarksNow(archive), before);
    int kept = -1;
    {
        TZorvanQueryHandle h(archive, "select * from Persone");
        // Release hands the query to the caller: it still answers with its 2 rows after the block
        // and has to be closed by hand.
        kept = h.Release();
    }
    EXPECT_EQ(archive.SqlGetRowCount(kept), 2);
    EXPECT_EQ(archive.SqlClose(kept), 1);
    EXPECT_EQ(MarksNow(archive), before);
}

// The close that fails is swallowed at the end of the block, also while an
// exception of the block's own leaves it; a close by hand reports it.
TEST_F(ZorvanScope, AFailingCloseNeverRaisesFromTheEndOfABlock) {
    FailingClose remote(nullptr);
    Connect(remote);
    const SessionMarks before = MarksNow(remote);
    EXPECT_NO_THROW({ const TZorvanQueryHandle h(remote, "select * from Persone"); });
    // The block throws a logic_error and the close a runtime_error, so the type tells which one
    // came out. An exception escaping a destructor during unwinding would end the program through
    // std::terminate.
    EXPECT_THROW(
        {
            const TZorvanQueryHandle h(remote, "select * from Persone");
            throw std::logic_error("inside");
        },
        std::logic_error);
    EXPECT_EQ(MarksNow(remote), before);
    TZorvanQueryHandle h(remote, "select * from Persone");
    EXPECT_THROW(h.Close(), std::runtime_error);
    // The handle is given up even though Close raised.
    EXPECT_FALSE(h.Valid());
    EXPECT_EQ(MarksNow(remote), before);
}

TEST_F(ZorvanScope, AVariableScopeIsPoppedOnlyWhenItWasPushed) {
    archive.AddVariable("x=outer");
    // Taken after x=outer is added, so the outer variable belongs to the state that must come
    // back.
    const SessionMarks before = MarksNow(archive);
    try {
        const TZorvanVariableScope scope(&archive);
        archive.AddVariable("x=inner");
        EXPECT_EQ(archive.Compute("x"), clsString("inner"));
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(MarksNow(archive), before);
    EXPECT_EQ(archive.Compute("x"), clsString("outer"));

    // Not connected: nothing is pushed, and the engine's scopes stay as they
    // are while the block connects.
    TZorvanArchive idle(nullptr);
    const std::string base = dir.Path();
    {
        // Built before the connection exists, so this guard has pushed nothing and must remember
        // that when its block ends, by which time the component is connected.
        const TZorvanVariableScope scope(&idle);
        ASSERT_TRUE(idle.New((base + "/b.qvx").c_str(), base.c_str()));
        const SessionMarks connected = MarksNow(idle);
        {
            const TZorvanVariableScope inner(&idle);
            EXPECT_EQ(MarksNow(idle).scopes, connected.scopes + 1);
        }
        EXPECT_EQ(MarksNow(idle), connected);
    }
    // A pop by the outer guard would have taken away one of the scopes that came with the
    // connection.
    EXPECT_EQ(idle.GetEngine()->GetCurrentUser()->GetScopeCount(), 2);
    { const TZorvanVariableScope none(nullptr); }
}

} // namespace
