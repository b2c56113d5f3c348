/*
 * Checks the two scope guards of the archive: clsQueryHandle, which closes a query when its block
 * is left, and clsVariableScope, which puts a session's variables back. Most tests take the
 * session marks first, let a guard go out of scope by some route, and then expect equal marks. The
 * fixture gives each test a fresh archive with three small tables.
 */
#include "archive/Archivescope.h"

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Sessionmarks.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::MarksOf;
using testsupport::SessionMarks;
using zorvan::clsArchivio;
using zorvan::clsQueryHandle;
using zorvan::clsRowSet;
using zorvan::clsUser;
using zorvan::clsVariableScope;

namespace {

// Persone (Id, Nome, Eta), Valori (Nome, Valore) and Patch (Tipo, Testo).
class ArchiveScope : public ::testing::Test {
protected:
    void SetUp() override {
        // The last text holds one type letter per column, so "LTL" covers Id, Nome and Eta. A
        // failed ASSERT here returns from SetUp, and gtest then skips the test body.
        clsRowSet* persone = AddTable(archive, "Persone", "Id,Nome,Eta", "LTL");
        ASSERT_NE(persone, nullptr);
        AddValues(*persone, {"1", "Anna", "30"});
        AddValues(*persone, {"2", "Bruno", "40"});
        clsRowSet* valori = AddTable(archive, "Valori", "Nome,Valore", "TT");
        ASSERT_NE(valori, nullptr);
        AddValues(*valori, {"K", "7"});
        clsRowSet* patch = AddTable(archive, "Patch", "Tipo,Testo", "LT");
        ASSERT_NE(patch, nullptr);
        AddValues(*patch, {"2", "a"});
    }

    SessionMarks MarksNow() const { return MarksOf(archive); }
    clsUser& Session() { return *archive.GetCurrentUser(); }

    clsArchivio archive;
};

// --- The guards on their own ---------------------------------------------------------

TEST_F(ArchiveScope, AQueryHandleIsClosedOnEveryWayOut) {
    // Taken once for the whole table of cases, so a handle left open by one case makes the later
    // comparisons fail as well.
    const SessionMarks before = MarksNow();
    const struct {
        const char* way;
        std::function<void(clsArchivio&)> block;
    } cases[] = {
        {"end of block",
         [](clsArchivio& a) {
             const clsQueryHandle h(a, "select * from Persone", 0);
             // ASSERT returns from the lambda only, which must therefore return void. The loop
             // below still compares the marks and goes on to the next case.
             ASSERT_TRUE(h.Valid());
             EXPECT_EQ(a.SqlGetRowCount(h.Get()), 2);
         }},
        {"exception",
         [](clsArchivio& a) {
             try {
                 const clsQueryHandle h(a, "select * from Persone", 0);
                 ASSERT_TRUE(h.Valid());
                 // Unwinding destroys h before the handler is entered, so the query is closed by
                 // the destructor alone.
                 throw std::runtime_error("inside");
             } catch (const std::runtime_error&) {
             }
         }},
        {"closed early, then the block ends",
         [](clsArchivio& a) {
             clsQueryHandle h(a, "select * from Persone", 0);
             h.Close();
             EXPECT_FALSE(h.Valid());
             // The handle is already given up: neither this second Close nor the destructor may
             // close anything again.
             h.Close();
         }},
        {"a handle taken over",
         [](clsArchivio& a) {
             const int opened = a.SqlQuery("select * from Valori", 0);
             ASSERT_GE(opened, 0);
             // From here the guard owns the handle opened above, which is why no SqlClose follows.
             const clsQueryHandle h(a, opened);
             EXPECT_EQ(h.Get(), opened);
         }},
        // A statement that fails gives no handle, and nothing is closed.
        {"a statement that fails",
         [](clsArchivio& a) {
             const clsQueryHandle h(a, "select * from Nessuna", 0);
             EXPECT_FALSE(h.Valid());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        c.block(archive);
        EXPECT_EQ(MarksNow(), before);
    }
}

TEST_F(ArchiveScope, AReleasedHandleStaysWithTheCaller) {
    const SessionMarks before = MarksNow();
    int handle = -1;
    {
        clsQueryHandle h(archive, "select * from Persone", 0);
        // Release empties the guard, so the end of the block closes nothing and the query can
        // still be read below.
        handle = h.Release();
        EXPECT_FALSE(h.Valid());
    }
    ASSERT_GE(handle, 0);
    EXPECT_EQ(archive.SqlGetRowCount(handle), 2);
    EXPECT_EQ(archive.SqlClose(handle), 1);
    EXPECT_EQ(MarksNow(), before);
}

// A table's slot answers like a handle: a guard given one must not destroy it.
TEST_F(ArchiveScope, AGuardGivenATableSlotLeavesTheTable) {
    clsRowSet* table = archive.FindRowSet("Persone");
    int slot = 0;
    // Finds the slot by pointer; without a match the loop ends at the slot count, which the ASSERT
    // below reports.
    while (slot < archive.GetRowSetCount() && archive.GetQueryRowSet(slot) != table)
        ++slot;
    ASSERT_LT(slot, archive.GetRowSetCount());
    { const clsQueryHandle h(archive, slot); }
    EXPECT_EQ(archive.FindRowSet("Persone"), table);
    EXPECT_EQ(archive.GetQueryRowSet(slot), table);
}

TEST_F(ArchiveScope, AVariableScopeHidesAndThenRestoresTheCallersVariables) {
    Session().AddVariable("x=outer");
    const SessionMarks before = MarksNow();
    try {
        const clsVariableScope scope(&Session());
        // Sets the same name inside the scope; once the exception has destroyed the scope, x must
        // read "outer" again.
        Session().AddVariable("x=inner");
        EXPECT_EQ(archive.Compute("x"), clsString("inner"));
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(MarksNow(), before);
    EXPECT_EQ(archive.Compute("x"), clsString("outer"));
    { const clsVariableScope none(nullptr); }
    // A scope built on a null session is accepted and leaves the current session as it was.
    EXPECT_EQ(MarksNow(), before);
}

} // namespace
