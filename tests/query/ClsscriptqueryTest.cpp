/*
 * Runs small scripts against an archive table and compares the entries they put out and the rows
 * they leave behind. Run hands the lines to ExecuteScript with the fixture's parser, so variables
 * set by one script remain for later formulas and scripts in the same test. A query line opens
 * handles through clsScriptQuery, and loop, next, update, new and copy then work on its cursor by
 * name. Codes shows the table afterwards, and the row set count shows whether handles were closed
 * again.
 */
#include "query/Clsscriptquery.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsoperando.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Archiveformulas.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsRowSet;
using zorvan::clsScriptQuery;

namespace {

// Every test starts with three units whose Flag is 0, so any other flag or any further row was
// written by the script under test.
class ClsscriptqueryTest : public testsupport::ArchiveFormulaTest {
protected:
    clsRowSet* units = nullptr;

    void SetUp() override {
        units = AddTable(archive, "Units", "Code,Flag", "TL");
        ASSERT_NE(units, nullptr);
        AddValues(*units, {"U1", "0"});
        AddValues(*units, {"U2", "0"});
        AddValues(*units, {"U3", "0"});
    }

    // Runs the lines; the output entries as "key=value" (or the value).
    std::vector<std::string> Run(std::initializer_list<const char*> lines, int* code = nullptr) {
        clsStrings script;
        for (const char* line : lines)
            script.Add(clsString(line));
        clsStrings output;
        const int result = zorvan::ExecuteScript(parser, script, output);
        if (code) *code = result;
        std::vector<std::string> out;
        for (int i = 0; i < output.Count(); ++i) {
            // GetKey may return null for an entry without a key, and such an entry is shown by its
            // value alone. An entry printed as "n=3" and one with key n and value 3 look alike
            // here.
            const clsString key = output.GetKey(i) ? *output.GetKey(i) : clsString();
            out.push_back(key.IsEmpty() ? output.ValueAt(i).ToStd()
                                        : key.ToStd() + "=" + output.ValueAt(i).ToStd());
        }
        return out;
    }

    // One "code/flag " group for each row in table order, so appended rows show up at the end.
    std::string Codes() {
        std::string all;
        for (int i = 0; i < units->GetRowCount(); ++i)
            all +=
                units->GetTextField(0, i).ToStd() + "/" + units->GetTextField(1, i).ToStd() + " ";
        return all;
    }

    using Lines = std::vector<std::string>;
};

} // namespace

TEST_F(ClsscriptqueryTest, LoopPrintsOneEntryPerRow) {
    EXPECT_EQ(Run({"query q as 'select * from Units'", "loop on q", "print q.Code", "next q"}),
              (Lines{"U1", "U2", "U3"}));
    // Keywords in any letter case, comments, blank lines and tabs.
    EXPECT_EQ(Run({"QUERY q AS 'select * from Units'", "", "-- a comment", "\tLoop on q",
                   "PRINT q.Code & '!'", "rem another", "Next q  "}),
              (Lines{"U1!", "U2!", "U3!"}));
    // The handles of the run are closed.
    EXPECT_EQ(archive.GetRowSetCount(), 19 + 1); // with the system tables
}

TEST_F(ClsscriptqueryTest, LinesCutFromCrLfOrLfTextsRunAndPrint) {
    // Cut at CR, a CR LF text leaves a LF at the start of every further line;
    // cut at LF, it leaves a CR at the end. Either way every line runs.
    EXPECT_EQ(Run({"query q as 'select * from Units'", "\nloop on q", "\nprint q.Code", "\nnext q",
                   "\nprint 'end'"}),
              (Lines{"U1", "U2", "U3", "end"}));
    EXPECT_EQ(Run({"query q as 'select * from Units'\r", "loop on q\r", "print q.Code\r",
                   "next q\r", "print 'end'\r\n"}),
              (Lines{"U1", "U2", "U3", "end"}));
}

TEST_F(ClsscriptqueryTest, SetAndPrintl) {
    // A set line puts out an entry with the variable's name as key, on every pass. A printl line
    // appends to the entry before it instead of starting one: 'n=' followed by 3 gives "n=3".
    EXPECT_EQ(Run({"set total = 0", "query q as 'select * from Units'", "loop on q",
                   "set total = total+1", "next q", "print 'n='", "printl total"}),
              (Lines{"total=0", "total=1", "total=2", "total=3", "n=3"}));
    // The variable outlives the run because it is stored in the parser, which the fixture shares
    // with Compute.
    EXPECT_EQ(Compute("total"), "3");
    EXPECT_EQ(Run({"printl 'a'", "printl 'b'"}), (Lines{"ab"}));
}

TEST_F(ClsscriptqueryTest, LoopOverNoRowsRunsTheBodyOnce) {
    // With no row to read, q.Code is empty text and not an error, so the body prints "body" once
    // and next lets the run go on.
    EXPECT_EQ(Run({"query q as 'select * from Units where Code=''none'''", "loop on q",
                   "print 'body' & q.Code", "next q", "print 'end'"}),
              (Lines{"body", "end"}));
}

TEST_F(ClsscriptqueryTest, NextWithoutLoopGoesBackToTheFirstLine) {
    // Line 0 is skipped on the way back: the run goes on with line 1.
    EXPECT_EQ(Run({"print 'start'", "set n = FVARN('n')+1", "query q as 'select * from Units'",
                   "next q", "print 'done'"}),
              (Lines{"start", "n=1", "n=2", "n=3", "done"}));
}

TEST_F(ClsscriptqueryTest, NextWithARowMovesTheCursorFirst) {
    // The first pass moves to row 1, so the next row read is row 2.
    EXPECT_EQ(Run({"set k = 0", "query q as 'select * from Units'", "loop on q", "print q.Code",
                   "set k = k+1", "next q IF(k=1, 1, '')"}),
              (Lines{"k=0", "U1", "k=1", "U3", "k=2"}));
}

TEST_F(ClsscriptqueryTest, QueryNeedsItsWords) {
    // Two blanks: the name is the empty word and nothing opens.
    EXPECT_EQ(Run({"query  q as 'select * from Units'", "loop on q", "print q.Code"}), (Lines{""}));
    // Here "is" stands where "as" is required, so no query is opened and FV finds nothing to read.
    EXPECT_EQ(Run({"query q is 'select * from Units'", "loop on q", "print 'x' & FV('q.Code')"}),
              (Lines{"x"}));
}

TEST_F(ClsscriptqueryTest, UpdateWritesTheRowBeingRead) {
    // After update, setting q.Flag writes to the table. Such a set puts out its value without a
    // key, so the plain "1" follows "n=1".
    const Lines out = Run({"set n = 0", "query q as 'select * from Units'", "loop on q", "update q",
                           "set n = n+1", "set q.Flag = n", "next q"});
    EXPECT_EQ(out, (Lines{"n=0", "n=1", "1", "n=2", "2", "n=3", "3"}));
    EXPECT_EQ(Codes(), "U1/1 U2/2 U3/3 ");
}

TEST_F(ClsscriptqueryTest, CopyAndNewAppendRows) {
    // The new row N is written before the loop, yet no copy of it appears: the loop covers the
    // three rows found when the query opened. In the loop, q.Code addresses the copied row, while
    // q$.Code gives the code being read, so U1 yields U1c.
    Run({"query q as 'select * from Units'", "new q", "set q.Code = 'N'", "set q.Flag = 9",
         "loop on q", "copy q", "set q.Code = q$.Code & 'c'", "next q"});
    EXPECT_EQ(Codes(), "U1/0 U2/0 U3/0 N/9 U1c/0 U2c/0 U3c/0 ");
    // Past the last row there is no row being read: new adds nothing.
    Run({"query q as 'select * from Units'", "loop on q", "next q", "new q", "set q.Code = 'M'"});
    // Still three original rows, one new and three copies.
    EXPECT_EQ(units->GetRowCount(), 7);
}

TEST_F(ClsscriptqueryTest, CloseForgetsTheQuery) {
    // The loop after close behaves as over an unknown query: one pass with empty fields.
    EXPECT_EQ(Run({"query q as 'select * from Units'", "close q", "loop on q",
                   "print 'x' & FV('q.Code')", "next q"}),
              (Lines{"x"}));
}

TEST_F(ClsscriptqueryTest, StatementsThatChangeDataOpenNothing) {
    // Neither script reports anything, so the row count is the proof that the statement was not
    // run.
    Run({"query q as 'delete from Units'", "loop on q", "next q"});
    EXPECT_EQ(units->GetRowCount(), 3);
    Run({"query q as \"insert into Units(Code,Flag) values('I',1)\"", "loop on q", "next q"});
    EXPECT_EQ(units->GetRowCount(), 3);
    EXPECT_EQ(Codes(), "U1/0 U2/0 U3/0 ");
    // Even with a writer asked for, a statement other than a select leaves both handles negative.
    const clsScriptQuery query(&archive, "delete from Units", true);
    EXPECT_LT(query.GetReader(), 0);
    EXPECT_LT(query.GetWriter(), 0);
    EXPECT_EQ(units->GetRowCount(), 3);
}

TEST_F(ClsscriptqueryTest, QueryHandlesCloseWithTheQuery) {
    // The inner block ends the life of both queries, and the count must then be back to this
    // value.
    const int before = archive.GetRowSetCount();
    {
        const clsScriptQuery query(&archive, "select * from Units", true);
        EXPECT_GE(query.GetReader(), 0);
        EXPECT_GE(query.GetWriter(), 0);
        EXPECT_EQ(archive.SqlGetRowCount(query.GetWriter()), 3);
        // With false only the reading handle is opened, and the writer stays negative.
        const clsScriptQuery reader(&archive, "select * from Units", false);
        EXPECT_LT(reader.GetWriter(), 0);
    }
    EXPECT_EQ(archive.GetRowSetCount(), before);
}

TEST_F(ClsscriptqueryTest, CodeOfTheLastEvaluation) {
    // Starts at a value that differs from success, so a code that was never filled in would be
    // noticed.
    int code = -1;
    Run({"print 1+"}, &code);
    EXPECT_NE(code, 0);
    Run({"print 1+", "print 2"}, &code);
    EXPECT_EQ(code, 0);
    // This line is no statement the runner knows. It evaluates nothing, and the code is that of
    // success.
    Run({"just a comment"}, &code);
    EXPECT_EQ(code, 0);
}
