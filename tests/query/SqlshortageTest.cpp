// Statements run while the heap refuses memory fail whole, and leave the
// statements after them whole. Before, an insert could store its row with
// cells missing and answer success, an update could answer failure or
// success having written nothing, and the first statement of its kind in the
// process kept its keyword list as far as the heap let it be built: every
// later update of the process failed. The refusals are the containers'
// slots, simulated (FailingHeap), from the first slot on or after a few.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FailingHeap.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

constexpr const char* kChildVariable = "NIMBRA_SQL_SHORTAGE_CHILD";

// Clienti(Nome T, Eta L): Anna 30, Bruno 31, Carla 32.
struct Clienti {
    clsArchivio archive;
    Clienti() {
        zorvan::clsRowSet* table = testsupport::AddTable(archive, "Clienti", "Nome,Eta", "TL");
        EXPECT_NE(table, nullptr);
        if (!table) return;
        testsupport::AddValues(*table, {"Anna", "30"});
        testsupport::AddValues(*table, {"Bruno", "31"});
        testsupport::AddValues(*table, {"Carla", "32"});
    }
    // "Nome Eta" per row, as a select finds them.
    std::string Rows() {
        const int handle =
            archive.SqlQuery("select * from Clienti", zorvan::QueryRows::All, clsString());
        if (handle < 0) return "no query";
        zorvan::clsRowSet* rows = archive.GetQueryRowSet(handle);
        std::string text;
        for (int row = 0; row < rows->GetRowCount(); ++row)
            text += rows->GetTextField(0, row, -1).ToStd() + " " +
                    std::to_string(rows->GetIntField(1, row, -1)) + "\n";
        archive.SqlClose(handle);
        return text;
    }
};

constexpr const char* kFixture = "Anna 30\nBruno 31\nCarla 32\n";

struct Statement {
    const char* sql;
    const char* rows; // after it ran
    const char* undo;
};

const Statement kStatements[] = {
    {"update Clienti set Eta=45 where Nome='Bruno'", "Anna 30\nBruno 45\nCarla 32\n",
     "update Clienti set Eta=31 where Nome='Bruno'"},
    {"insert into Clienti(Nome,Eta) values('Dario',44)", "Anna 30\nBruno 31\nCarla 32\nDario 44\n",
     "delete from Clienti where Nome='Dario'"},
};

// In a process of its own: each statement's kind runs first while the heap
// refuses, so its keyword list is first built then.
TEST(SqlShortageChild, EachStatementFailsWholeOrIsDoneWholeAndTheNextIsWhole) {
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs as the child of SqlShortage.StatementsFailWholeUnderShortage";
    Clienti world;
    ASSERT_EQ(world.Rows(), kFixture);
    for (const Statement& statement : kStatements) {
        for (const int skip : {0, 1, 2, 3, 5, 8, 13, 21}) {
            SCOPED_TRACE(std::string(statement.sql) + ", slots refused after " +
                         std::to_string(skip));
            bool done = false;
            {
                const testsupport::FailingHeap heap(skip, INT_MAX);
                done = world.archive.SqlExecute(statement.sql, zorvan::QueryRows::All);
            }
            if (skip == 0) {
                EXPECT_FALSE(done);
            }
            if (!done) {
                EXPECT_EQ(world.Rows(), kFixture) << "a failed statement changed the table";
                ASSERT_TRUE(world.archive.SqlExecute(statement.sql, zorvan::QueryRows::All));
            }
            EXPECT_EQ(world.Rows(), statement.rows);
            ASSERT_TRUE(world.archive.SqlExecute(statement.undo, zorvan::QueryRows::All));
            ASSERT_EQ(world.Rows(), kFixture);
        }
    }
}

TEST(SqlShortage, StatementsFailWholeUnderShortage) {
    const testsupport::EnvScope child(kChildVariable, "1");
    EXPECT_EQ(testsupport::RunSelf("SqlShortageChild.*"), 0);
}

} // namespace
