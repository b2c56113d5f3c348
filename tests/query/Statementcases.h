// Statementcases: a table of statements, each with the count it answers and
// the rows it leaves, run on one archive.
#pragma once

#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

struct StatementCase {
    const char* statement;
    int count;        // what Execute answers
    const char* rows; // RowsText of the result, looked at when count >= 0
};

inline void RunStatementCases(zorvan::clsArchivio& archive,
                              const std::vector<StatementCase>& cases) {
    for (const StatementCase& sc : cases) {
        zorvan::clsSqlRowSet rs(&archive);
        EXPECT_EQ(rs.Execute(sc.statement), sc.count) << sc.statement;
        if (sc.count >= 0) {
            EXPECT_EQ(RowsText(rs), sc.rows) << sc.statement;
        }
    }
}

} // namespace testsupport
