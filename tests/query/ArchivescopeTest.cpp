#include "archive/Archivescope.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Slotarray.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Clsparser.h"
#include "query/Clsscriptquery.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Raisingcell.h"
#include "tests/support/Sessionmarks.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::MakeColumnRaise;
using testsupport::MarksOf;
using testsupport::SessionMarks;
using zorvan::clsArchivio;
using zorvan::clsQueryHandle;
using zorvan::clsRowSet;
using zorvan::clsUser;
using zorvan::clsVariableScope;

namespace {

// Persone (Id, Nome, Eta), Valori (Nome, Valore) and Patch (Tipo, Testo).
void AddTables(clsArchivio& archive) {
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

class ArchiveScope : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(AddTables(archive)); }

    SessionMarks MarksNow() const { return MarksOf(archive); }
    clsUser& Session() { return *archive.GetCurrentUser(); }

    clsArchivio archive;
};

// --- The guards on their own ---------------------------------------------------------

TEST_F(ArchiveScope, AQueryHandleIsClosedOnEveryWayOut) {
    const SessionMarks before = MarksNow();
    const struct {
        const char* way;
        std::function<void(clsArchivio&)> block;
    } cases[] = {
        {"end of block",
         [](clsArchivio& a) {
             const clsQueryHandle h(a, "select * from Persone", zorvan::QueryRows::All);
             ASSERT_TRUE(h.Valid());
             EXPECT_EQ(a.SqlGetRowCount(h.Get()), 2);
         }},
        {"exception",
         [](clsArchivio& a) {
             try {
                 const clsQueryHandle h(a, "select * from Persone", zorvan::QueryRows::All);
                 ASSERT_TRUE(h.Valid());
                 throw std::runtime_error("inside");
             } catch (const std::runtime_error&) {
             }
         }},
        {"closed early, then the block ends",
         [](clsArchivio& a) {
             clsQueryHandle h(a, "select * from Persone", zorvan::QueryRows::All);
             h.Close();
             EXPECT_FALSE(h.Valid());
             h.Close();
         }},
        {"a handle taken over",
         [](clsArchivio& a) {
             const int opened = a.SqlQuery("select * from Valori", zorvan::QueryRows::All);
             ASSERT_GE(opened, 0);
             const clsQueryHandle h(a, opened);
             EXPECT_EQ(h.Get(), opened);
         }},
        // A statement that fails gives no handle, and nothing is closed.
        {"a statement that fails",
         [](clsArchivio& a) {
             const clsQueryHandle h(a, "select * from Nessuna", zorvan::QueryRows::All);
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
        clsQueryHandle h(archive, "select * from Persone", zorvan::QueryRows::All);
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
        Session().AddVariable("x=inner");
        EXPECT_EQ(archive.Compute("x"), clsString("inner"));
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(MarksNow(), before);
    EXPECT_EQ(archive.Compute("x"), clsString("outer"));
    { const clsVariableScope none(nullptr); }
    EXPECT_EQ(MarksNow(), before);
}

} // namespace

namespace {

// --- Exceptions through the engine --------------------------------------------------
// In each case one column of a table raises whenever it is read, and the
// case runs a formula or an operation that reads it inside the named block.
// The exception leaves that block and every block around it (in a formula
// the function call answers it with the generic error): afterwards the
// session's handles, scopes and level must be as they were.

struct ThroughCase {
    const char* block;
    const char* table;
    const char* field;
    // True when an exception ended the run.
    std::function<bool(clsArchivio&)> run;
    // False where the block's own caller answers the exception as a failure.
    bool raises = true;
    // A row the case needs, added before the column raises.
    const char* insert = nullptr;
};

std::function<bool(clsArchivio&)> Formula(const char* text) {
    return [text](clsArchivio& archive) {
        clsString result;
        return archive.GetCurrentUser()->Compute(text, result, false) == zorvan::kErrGeneric;
    };
}

std::function<bool(clsArchivio&)> Raises(std::function<void(clsArchivio&)> run) {
    return [run](clsArchivio& archive) {
        try {
            run(archive);
            return false;
        } catch (const std::exception&) {
            return true;
        }
    };
}

TEST(ArchiveScopeThrough, ExceptionsLeaveNoHandleScopeOrLevelBehind) {
    const ThroughCase cases[] = {
        {"FSCRIPT: the script's level", "Persone", "Nome",
         Formula("FSCRIPT(\"query q as 'select * from Persone'\" & LF & \"loop on q\")")},
        {"FEXECUTE PATCH: the patch's query", "Patch", "Testo",
         Formula("FEXECUTE('1', 'PATCH', 'select * from Patch')")},
        {"FSEARCH tables formula: its level and each table's scope", "Persone", "Nome",
         Formula("FSEARCH('tables formula', '1')")},
        {"FGET: the lookup's query", "Persone", "Nome",
         Formula("FGET('select Nome from Persone where Id=2')")},
        // A statement answers an exception as its own failure, so these runs
        // end normally; the scopes they passed through must still be closed.
        {"FRCOUNT: the statement's scope", "Persone", "Nome",
         Formula("FRCOUNT('Persone', 'Nome=''Anna''')"), false},
        {"a select with a formula in its where: the rows' scope", "Persone", "Nome",
         Raises([](clsArchivio& a) {
             const clsQueryHandle h(a, "select * from Persone where Eta>{20}",
                                    zorvan::QueryRows::All);
             EXPECT_FALSE(h.Valid());
         }),
         false},
        {"an update by formulas: the rows' scope", "Persone", "Nome", Raises([](clsArchivio& a) {
             EXPECT_FALSE(
                 a.SqlExecute("update Persone set Eta=Eta+1 where Id=1", zorvan::QueryRows::All));
         }),
         false},
        {"UpdateField: the rows' scope", "Persone", "Nome", Raises([](clsArchivio& a) {
             a.FindRowSet("Persone")->UpdateField("Eta", "1", true, false, false, {});
         })},
        {"constants from a table: the query", "Valori", "Valore", Raises([](clsArchivio& a) {
             zorvan::SetConstantsFromTable(*a.GetCurrentUser(), "Valori");
         })},
        {"a single value: the query", "Persone", "Nome",
         Raises([](clsArchivio& a) { a.QueryStr("select Nome from Persone where Id=2", ""); })},
        {"records of a key: the query", "Persone", "Id", Raises([](clsArchivio& a) {
             quilbase::clsCInts ids;
             a.ListRecords("Persone", "Eta", 40, "Id", ids, "");
         })},
        {"stored variables: the query", "ZSYSVARS", "Value",
         Raises([](clsArchivio& a) { a.InitUserVariables(); }), true,
         "insert into ZSYSVARS(Name,Value) values('V','1')"},
        {"computed sheets: the sheets' query", "ZSYST_SHEETS", "Code",
         Raises([](clsArchivio& a) { a.ComputeSheets(); }), true,
         "insert into ZSYST_SHEETS(idSheet,Code) values(1,'S1')"},
    };
    for (const ThroughCase& c : cases) {
        SCOPED_TRACE(c.block);
        clsArchivio archive;
        ASSERT_NO_FATAL_FAILURE(AddTables(archive));
        if (c.insert) {
            ASSERT_TRUE(archive.SqlExecute(c.insert, zorvan::QueryRows::All));
        }
        ASSERT_TRUE(MakeColumnRaise(*archive.FindRowSet(c.table), c.field));

        const SessionMarks before = MarksOf(archive);
        EXPECT_EQ(c.run(archive), c.raises);
        EXPECT_EQ(MarksOf(archive), before);
    }
}

// A login whose session cannot be given the archive's variables, for the
// heap refuses (each pass refuses its slot arrays from one more on) or a
// stored variable raises when read: a login that does not end whole (an
// error raised, or no index) leaves the sessions as they were, and a login
// after it reads the variables.
TEST(ArchiveScopeThrough, ALoginThatDoesNotEndWholeLeavesNoSessionBehind) {
    const auto withVariable = [](clsArchivio& archive) {
        ASSERT_TRUE(archive.SqlExecute("insert into ZSYSVARS(Name,Value) values('Anno','2024')",
                                       zorvan::QueryRows::All));
    };
    // Runs a login as run makes it; whether it ended whole.
    const auto check = [](clsArchivio& archive, const std::function<int()>& run) {
        const int before = archive.GetUserCount();
        int index = -1;
        bool raised = false;
        try {
            index = run();
        } catch (const std::exception&) {
            raised = true;
        }
        if (raised || index < 0) {
            EXPECT_EQ(archive.GetUserCount(), before);
        } else {
            EXPECT_EQ(archive.GetUserCount(), before + 1);
            EXPECT_EQ(archive.GetUser(index), archive.GetCurrentUser());
        }
        return !raised && index >= 0;
    };
    const auto worksOn = [](clsArchivio& archive) {
        const int again = archive.Login();
        ASSERT_GE(again, 0);
        clsString value;
        EXPECT_EQ(archive.GetUser(again)->Compute("Anno", value, false), 0);
        EXPECT_EQ(value, "2024");
    };
    bool whole = false;
    for (int skip = 0; skip < 2000 && !whole; ++skip) {
        SCOPED_TRACE("slot arrays refused after " + std::to_string(skip));
        clsArchivio archive;
        ASSERT_NO_FATAL_FAILURE(withVariable(archive));
        const std::uint64_t refused = quilbase::RefusedAllocations();
        const bool ended = check(archive, [&] {
            const testsupport::FailingHeap heap(skip, INT_MAX);
            return archive.Login();
        });
        whole = quilbase::RefusedAllocations() == refused;
        EXPECT_TRUE(ended || !whole);
        worksOn(archive);
    }
    EXPECT_TRUE(whole);

    clsArchivio archive;
    ASSERT_NO_FATAL_FAILURE(withVariable(archive));
    ASSERT_TRUE(MakeColumnRaise(*archive.FindRowSet("ZSYSVARS"), "Value"));
    EXPECT_FALSE(check(archive, [&] { return archive.Login(); }));
}

} // namespace
