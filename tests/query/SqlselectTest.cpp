#include "QuilBase/Clsstring.h"
#include "QuilBase/Slotarray.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "query/Sqlstatements.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using quilbase::clsString;
using testsupport::Define;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;
using zorvan::QueryRows;

namespace {

// Three tables: Usi(idUso L, Nome T, Quota F), Letture(Code L, Uso L, Valore L),
// Vuota(a L). Usi row 5 is deleted, row 6 marked; neither is ever selected.
class SqlSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(usi, "Usi", "idUso,Nome,Quota", "LTF"));
        ASSERT_TRUE(Define(letture, "Letture", "Code,Uso,Valore", "LLL"));
        ASSERT_TRUE(Define(vuota, "Vuota", "a", "L"));
        const struct {
            int id;
            const char* nome;
            double quota;
        } usiRows[] = {{1, "Cucina", 2.5}, {2, "Bagno", 1},  {3, "Giardino", 4}, {4, "Cabina", 1},
                       {5, "Deleted", 9},  {6, "Marked", 9}, {7, "abside", 0.5}};
        for (const auto& r : usiRows) {
            const int at = usi.NewRow(false);
            usi.SetIntField(0, r.id, at);
            usi.SetTextField(1, r.nome, at);
            usi.SetDoubleField(2, r.quota, at);
        }
        usi.DeleteRow(4, false);
        usi.GetRow(5)->SetMarked();
        FillLetture();
        zorvan::clsUser* user = archive.GetCurrentUser();
        ASSERT_NE(user, nullptr);
        user->RegisterRowSet("Usi", &usi);
        user->RegisterRowSet("Letture", &letture);
        user->RegisterRowSet("Vuota", &vuota);
    }
    // Letture's four rows, Code 10..13, Uso 1,2,1,2, Valore 100..400.
    void FillLetture() {
        letture.ClearRows();
        for (int i = 0; i < 4; ++i) {
            const int at = letture.NewRow(false);
            letture.SetIntField(0, 10 + i, at);
            letture.SetIntField(1, 1 + i % 2, at);
            letture.SetIntField(2, 100 * (i + 1), at);
        }
    }
    // The first column of every row, joined by ",".
    std::string Column(const clsSqlRowSet& rs, int col = 0) const {
        std::string out;
        for (int i = 0; i < rs.GetRowCount(); ++i) {
            if (i) out += ",";
            out += rs.GetTextField(col, i).ToStd();
        }
        return out;
    }

    clsArchivio archive;
    clsRowSet usi{&archive, clsRowSet::kKindTable};
    clsRowSet letture{&archive, clsRowSet::kKindTable};
    clsRowSet vuota{&archive, clsRowSet::kKindTable};
};

struct Case {
    const char* statement;
    int count;         // Execute's answer
    const char* first; // first column of the rows, in row order
};

TEST_F(SqlSelectTest, GoldenStatements) {
    const std::vector<Case> cases = {
        {"SELECT * FROM Usi", 5, "1,2,3,4,7"},
        {"select*from Usi", 5, "1,2,3,4,7"},
        {"select * from Vuota", 0, ""},
        {"select * from Usi where idUso = 2", 1, "2"},
        {"select * from Usi where idUso != 2", 4, "1,3,4,7"},
        {"select * from Usi where idUso < 3", 2, "1,2"},
        {"select * from Usi where idUso <= 3", 3, "1,2,3"},
        {"select * from Usi where idUso =< 3", 3, "1,2,3"},
        {"select * from Usi where idUso > 3", 2, "4,7"},
        {"select * from Usi where idUso >= 3", 3, "3,4,7"},
        {"select * from Usi where idUso <> 3", 4, "1,2,4,7"},
        {"select * from Usi where idUso == 3", 5, "1,2,3,4,7"},
        {"select * from Usi where idUso = 5", 0, ""},
        {"select * from Usi where idUso = 6", 0, ""},
        {"select * from Usi where Nome#'ab'", 2, "4,7"},
        {"select * from Usi where Nome #< 'C'", 2, "1,4"},
        {"select * from Usi where Nome <# 'C'", 2, "1,4"},
        {"select * from Usi where Nome #> 'no'", 2, "2,3"},
        {"select * from Usi where Nome #%/ 'G%o'", 1, "3"},
        {"select * from Usi where Nome !#< 'C'", 3, "2,3,7"},
        {"select * from Usi where Nome !# 'a'", 0, ""},
        {"select * from Usi where Nome #/ 'Cucina e bagno'", 2, "1,2"}, // case ignored
        {"select * from Usi where idUso = '3'", 1, "3"},
        {"select * from Usi where idUso = 1 ; 3 ; 7", 3, "1,3,7"},
        {"select * from Usi where idUso > 1 : < 4", 2, "2,3"},
        {"select * from Usi where idUso > 1 ^ > 3", 2, "2,3"},
        {"select * from Usi where idUso = 1 or idUso = 2 and Quota > 1", 1, "1"},
        {"select * from Usi where idUso = 4 or idUso = 2 and Quota = 1", 2, "2,4"},
        {"select * from Usi where idUso = 1 xor Quota > 2", 1, "3"},
        {"select * from Usi where Quota = 1 order by idUso desc", 2, "4,2"},
        {"select Nome from Usi where idUso>0 order by Nome", 5,
         "abside,Bagno,Cabina,Cucina,Giardino"},
        {"select Nome,idUso from Usi where Quota = 1 order by idUso desc", 2, "Cabina,Bagno"},
        // The order names a column of the result, not of the table.
        {"select Nome from Usi order by Quota", -1, ""},
        {"select Usi.Nome from Usi where idUso = 7", 1, "abside"},
        {"select count(*)as idUso from Usi", 5, "1,2,3,4,7"},
        {"select * from Usi where idUso > 2 having x", 3, "3,4,7"},
        {"select * from Usi where x = 5", -1, ""},
        {"select y from Usi", -1, ""},
        {"select * from Nessuna", -1, ""},
        {"select * from Usi where idUso =", -1, ""},
        {"select * from Usi where idUso = 1 and", -1, ""},
        {"select * from Usi where Nome =# 'a'", -1, ""},
        {"select * from Usi order by Nessuno", -1, ""},
        {"select * from Usi where Nome = 'it''s'", 0, ""},
        {"", -1, ""},
        {"drop table Usi", -1, ""},
    };
    for (const Case& c : cases) {
        clsSqlRowSet rs(&archive);
        EXPECT_EQ(rs.Execute(c.statement), c.count) << c.statement;
        if (c.count >= 0) {
            EXPECT_EQ(Column(rs), c.first) << c.statement;
        }
    }
}

TEST_F(SqlSelectTest, FirstOnlyStopsAtTheFirstRowUnlessOrdered) {
    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("select * from Usi where idUso > 1", QueryRows::First), 1);
    EXPECT_EQ(Column(rs), "2");
    EXPECT_EQ(rs.Execute("select * from Usi where idUso > 1 order by idUso desc", QueryRows::First),
              4);
    EXPECT_EQ(Column(rs), "7,4,3,2");
}

// Only a select with a where stops at its first row; a statement that writes
// changes every row it names, whatever rows the caller asked for.
TEST_F(SqlSelectTest, FirstRowsBoundOnlyASelectWithAWhere) {
    const struct {
        const char* statement;
        int answer;        // Execute's answer, rows asked: the first
        const char* code;  // the Code column of Letture afterwards, every row
        const char* value; // its Valore column
    } cases[] = {
        {"select * from Letture", 4, "10,11,12,13", "100,200,300,400"},
        {"select * from Letture where Uso = 1", 1, "10,11,12,13", "100,200,300,400"},
        {"update Letture set Valore=0 where Uso = 1", 2, "10,11,12,13", "0,200,0,400"},
        {"delete from Letture where Uso = 2", 0, "10,12", "100,300"},
        {"insert into Letture(Code,Uso,Valore) values(14,1,500)", 1, "10,11,12,13,14",
         "100,200,300,400,500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        FillLetture();
        clsSqlRowSet rs(&archive);
        EXPECT_EQ(rs.Execute(c.statement, QueryRows::First), c.answer);
        clsSqlRowSet all(&archive);
        ASSERT_GE(all.Execute("select * from Letture"), 0);
        EXPECT_EQ(Column(all, 0), c.code);
        EXPECT_EQ(Column(all, 2), c.value);
    }
}

TEST_F(SqlSelectTest, OrderByKeepsTiesInAStableOrder) {
    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("select * from Letture order by Uso"), 4);
    const std::string uses = Column(rs, 1);
    EXPECT_EQ(uses, "1,1,2,2");
    EXPECT_EQ(rs.Execute("select * from Letture order by Uso,Code desc"), 4);
    EXPECT_EQ(Column(rs), "12,10,13,11");
}

TEST_F(SqlSelectTest, ResultWritesReachTheTable) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Nome from Usi where idUso = 3"), 1);
    EXPECT_EQ(rs.SetTextField(0, "Orto", 0), 0);
    EXPECT_EQ(usi.GetTextField(1, 2).ToStd(), "Orto");
}

TEST_F(SqlSelectTest, TableFilterBindsEveryRowEvenWithAnOrInTheWhere) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = "Usi",
                      .fields = "idUso,Nome,Quota",
                      .letters = "LTF",
                      .filter = "\"Quota=1\"",
                      .filterOn = true});
    ASSERT_TRUE(usi.SetTableInfo(def));
    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("select * from Usi"), 2);
    EXPECT_EQ(Column(rs), "2,4");
    // (idUso = 1 or idUso = 2) and Quota = 1: the OR cannot escape the filter.
    EXPECT_EQ(rs.Execute("select * from Usi where idUso = 1 or idUso = 2"), 1);
    EXPECT_EQ(Column(rs), "2");
}

TEST_F(SqlSelectTest, DeleteMarksTheSelectedRowsAndKeepsNone) {
    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("DELETE FROM Usi WHERE idUso = 2 ; 4"), 0);
    EXPECT_EQ(rs.GetRowCount(), 0);
    EXPECT_TRUE(usi.IsRowDeleted(1));
    EXPECT_TRUE(usi.IsRowDeleted(3));
    EXPECT_EQ(usi.GetRowCount(), 7);
    EXPECT_EQ(rs.Execute("select * from Usi"), 3);
    EXPECT_EQ(Column(rs), "1,3,7");
    EXPECT_EQ(rs.Execute("delete from Usi where nothing = 1"), -1);
    EXPECT_EQ(rs.Execute("delete Usi"), -1);
    EXPECT_EQ(rs.Execute("delete from Letture"), 0);
    EXPECT_EQ(rs.Execute("select * from Letture"), 0);
}

TEST_F(SqlSelectTest, FormulaConstantsSeeTheRowsFields) {
    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("select * from Letture where Valore = {Letture.Code*0+200}"), 1);
    EXPECT_EQ(Column(rs), "11");
    EXPECT_EQ(rs.Execute("select * from Letture where Valore = {(Letture.Code - 9) * 100}"), 4);
    EXPECT_EQ(rs.Execute("select * from Letture where Valore = {1 + 1"), -1);
}

// A statement run again reads its table as the table is at that moment:
// what the earlier run learnt of the statement's text holds nothing of the
// table's names or rows.
TEST_F(SqlSelectTest, AStatementRunAgainMeetsItsTableAsItIsNow) {
    const clsString byName = "select Nome from Usi where idUso=2";
    // Longer than what is kept of a statement: read anew each time.
    const clsString padded = byName + clsString(std::string(2000, ' '));
    for (const clsString& statement : {byName, padded}) {
        SCOPED_TRACE(statement.Length());
        usi.SetTextField(1, "Bagno", 1);
        EXPECT_TRUE(zorvan::IsSelect(statement));
        clsSqlRowSet rs(&archive);
        EXPECT_EQ(rs.Execute(statement), 1);
        EXPECT_EQ(Column(rs), "Bagno");
        usi.SetTextField(1, "Bagno grande", 1);
        EXPECT_EQ(rs.Execute(statement), 1);
        EXPECT_EQ(Column(rs), "Bagno grande");
        ASSERT_TRUE(usi.RenameField("Nome", "Descrizione"));
        EXPECT_EQ(rs.Execute(statement), -1);
        EXPECT_EQ(rs.Execute("select Descrizione from Usi where idUso=2"), 1);
        EXPECT_EQ(Column(rs), "Bagno grande");
        ASSERT_TRUE(usi.RenameField("Descrizione", "Nome"));
    }
}

// What a thread keeps of the statements and wheres it ran (so that the
// next run of the same text skips reading and compiling it) never outlives
// the table it was made over: after any change of the table's fields, a
// statement run again on the same thread gives what it gives on a thread
// that never ran it, whether the change moved the names it reads, gave them
// to other columns, changed a type, or took them away.
TEST(SqlSelectKept, AStatementRunAgainAfterItsTableChangedReadsAsOnAFreshThread) {
    struct Edit {
        const char* what;
        bool (*edit)(clsRowSet& usi);
    };
    const Edit edits[] = {
        {"nothing", [](clsRowSet&) { return true; }},
        {"two fields exchanged", [](clsRowSet& usi) { return usi.ExchangeFields(0, 2); }},
        {"a field moved first", [](clsRowSet& usi) { return usi.MoveField(2, 0); }},
        {"the first field removed", [](clsRowSet& usi) { return usi.RemoveField("idUso"); }},
        {"a field added",
         [](clsRowSet& usi) { return usi.AddField("Altro", 'L', clsString(), false) >= 0; }},
        {"a read field renamed away", [](clsRowSet& usi) { return usi.RenameField("Quota", "Peso"); }},
        {"two names swapped",
         [](clsRowSet& usi) {
             return usi.RenameField("Nome", "X") && usi.RenameField("Quota", "Nome") &&
                    usi.RenameField("X", "Quota");
         }},
        {"a type changed",
         [](clsRowSet& usi) { return Define(usi, "Usi", "idUso,Nome,Quota", "LTT"); }},
    };
    const char* const statements[] = {
        "select Nome from Usi where Quota=1",
        "select * from Usi where Nome='Bagno'",
        "select Quota,idUso from Usi where idUso>1 and Quota<3",
        "select Nome from Usi where Quota#<'2'",
    };
    // What the statement gives: Execute's answer, then every row's cells.
    const auto run = [](clsArchivio& archive, const char* statement) {
        clsSqlRowSet rs(&archive);
        const int answer = rs.Execute(statement);
        return std::to_string(answer) + ":" + testsupport::RowsText(rs);
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        clsArchivio archive;
        ASSERT_EQ(archive.Reset(), 1);
        clsRowSet usi(&archive, clsRowSet::kKindTable);
        ASSERT_TRUE(Define(usi, "Usi", "idUso,Nome,Quota", "LTF"));
        const struct {
            int id;
            const char* nome;
            double quota;
        } rows[] = {{1, "Cucina", 2.5}, {2, "Bagno", 1}, {3, "Giardino", 4}, {4, "Cabina", 1}};
        for (const auto& r : rows) {
            const int at = usi.NewRow(false);
            usi.SetIntField(0, r.id, at);
            usi.SetTextField(1, r.nome, at);
            usi.SetDoubleField(2, r.quota, at);
        }
        archive.GetCurrentUser()->RegisterRowSet("Usi", &usi);
        for (const char* statement : statements)
            ASSERT_NE(run(archive, statement).rfind("-1:", 0), 0u) << statement;
        ASSERT_TRUE(e.edit(usi));
        for (const char* statement : statements) {
            std::string fresh;
            std::thread([&] { fresh = run(archive, statement); }).join();
            EXPECT_EQ(run(archive, statement), fresh) << statement;
        }
    }
}

// A statement read while the heap refused memory may have lost a clause: it
// is read again at its next run, which finds its row.
TEST_F(SqlSelectTest, AStatementReadWhileMemoryWasRefusedIsReadAgain) {
    const clsString statement = "select Nome from Usi where idUso=2 order by Nome";
    for (const int skip : {0, 1, 2, 3, 5, 8, 13}) {
        SCOPED_TRACE(skip);
        clsSqlRowSet rs(&archive);
        quilbase::SimulateSlotFailures(skip, 1000);
        static_cast<void>(rs.Execute(statement));
        quilbase::SimulateSlotFailures(0, 0);
        EXPECT_EQ(rs.Execute(statement), 1);
        EXPECT_EQ(Column(rs), "Bagno");
    }
}

// Selects run by the where's formulas of a select, more of them than a
// thread keeps read, each row again: the select around them stays whole.
TEST_F(SqlSelectTest, StatementsRunInsideASelectLeaveItRight) {
    std::string where;
    for (int k = 0; k < 20; ++k) {
        // Blanks inside the quotes make twenty texts of one statement.
        if (k > 0) where += " or ";
        where += "Valore = {FGET('select" + std::string(static_cast<std::size_t>(k + 1), ' ') +
                 "Valore from Letture where Code=11')}";
    }
    const clsString statement = clsString(("select Code from Letture where " + where).c_str());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        clsSqlRowSet rs(&archive);
        EXPECT_EQ(rs.Execute(statement), 1);
        EXPECT_EQ(Column(rs), "11");
    }
}

TEST_F(SqlSelectTest, ReloadRunsTheStoredSelectInAnyCase) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("SELECT * FROM Usi WHERE idUso < 3"), 2);
    const int at = usi.NewRow(false);
    usi.SetIntField(0, 0, at);
    EXPECT_EQ(rs.Reload(), 3);
    EXPECT_EQ(rs.GetCurrentRow(), 0); // the select run again starts on its first row
    clsSqlRowSet none(&archive);
    EXPECT_EQ(none.Reload(), -1);
}

} // namespace

TEST_F(SqlSelectTest, NamesBeginningWithAtKeepTheirKeywords) {
    const std::vector<Case> cases = {
        {"select @0 from Letture where Code = 10", 1, "100"},
        {"select Code from Letture where @0 > 250", 2, "12,13"},
        {"select @0,Code from Letture order by @0 desc", 4, "400,300,200,100"},
        {"select Code from Letture where Uso='@2'", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        clsSqlRowSet rs(&archive);
        EXPECT_EQ(rs.Execute(c.statement), c.count);
        EXPECT_EQ(Column(rs), c.first);
    }
}

TEST_F(SqlSelectTest, ArrayIndexOfASelectedField) {
    clsRowSet arr{&archive, clsRowSet::kKindTable};
    ASSERT_TRUE(Define(arr, "Arr", "K,Vals", "Lt"));
    const int at = arr.NewRow(false);
    arr.SetTextField(1, "third", at, 2);
    archive.GetCurrentUser()->RegisterRowSet("Arr", &arr);
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select K,Vals[2] from Arr"), 1);
    EXPECT_EQ(rs.GetFieldArrayIndex(1), 2);
    EXPECT_EQ(rs.GetTextField(1, 0, 2).ToStd(), "third");
}

TEST_F(SqlSelectTest, OnlySelectsRead) {
    EXPECT_TRUE(zorvan::IsSelect("select @0 from Usi"));
    EXPECT_TRUE(zorvan::IsSelect("  SELECT*from Usi"));
    EXPECT_FALSE(zorvan::IsSelect("delete from Usi"));
    EXPECT_FALSE(zorvan::IsSelect("selection from Usi"));
    EXPECT_FALSE(zorvan::IsSelect(""));
}
