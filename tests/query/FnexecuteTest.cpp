/*
 * Checks the two formula functions that run text as a program. FEXECUTE evaluates its text line by
 * line and joins the results with line feeds, and with PATCH it lets the rows of a select rework
 * that output. FSCRIPT runs its text as a script and answers with the code of the last evaluation.
 * Both use the fixture's parser and archive, so scripts leave variables behind and can reach the
 * tables made in SetUp.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsoperando.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Archiveformulas.h"

#include <gtest/gtest.h>

using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::FormulaCase;
using zorvan::clsOperando;
using zorvan::clsRowSet;

namespace {

class FnexecuteTest : public testsupport::ArchiveFormulaTest {
protected:
    void SetUp() override {
        clsRowSet* p = AddTable(archive, "Patch", "Tipo,Testo,Set", "LTL");
        ASSERT_NE(p, nullptr);
        // Set groups the rows into two patches. In the first, the row with Tipo 0 discards what
        // came before it, so only b and c remain. In the second, the row with Tipo 1 takes x out
        // again, so the output 1 is followed by y alone.
        AddValues(*p, {"2", "a", "1"});
        AddValues(*p, {"0", "b", "1"});
        AddValues(*p, {"2", "c", "1"});
        AddValues(*p, {"2", "x", "2"});
        AddValues(*p, {"1", "", "2"});
        AddValues(*p, {"2", "y", "2"});
        clsRowSet* u = AddTable(archive, "Units", "Code", "T");
        ASSERT_NE(u, nullptr);
        AddValues(*u, {"U1"});
        AddValues(*u, {"U2"});
    }

    void SetText(const char* name, const char* text) {
        // Passing a program through a variable avoids doubling the quotes it contains.
        parser.AddVariable2(name, clsOperando(clsString(text)));
    }
};

} // namespace

TEST_F(FnexecuteTest, LinesAreJoined) {
    // Each case holds the formula, the expected text and the expected error code.
    const FormulaCase cases[] = {
        {"FEXECUTE('1' & LF & '1+1' & LF & '3' & LF)", "1\n2\n3", 0},
        // A failing line adds nothing; only the last line's code decides.
        {"FEXECUTE('1+' & LF & '2' & LF & '3')", "2\n3", 0},
        {"FEXECUTE('1' & LF & '2+')", "", 18},
        {"FEXECUTE('')", "", 0},
        {"FEXECUTE()", "", 18},
        // Carriage returns count as blanks in the lines.
        {"FEXECUTE('1' & CRLF & '2')", "1\n2", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnexecuteTest, PatchReworksTheOutput) {
    // Entries of a patched output are joined by the byte A6. The literal is split before "c"
    // because c is a hex digit and would be read as part of the escape; y is not one, so that
    // literal can stay whole.
    const FormulaCase cases[] = {
        {"FEXECUTE('1', 'PATCH', 'select * from Patch where Set=1')",
         "b\xA6"
         "c",
         0},
        {"FEXECUTE('1', 'patch', 'select * from Patch where Set=2')", "1\xA6y", 0},
        // A successful patch resets the failing last line's code.
        {"FEXECUTE('2+', 'PATCH', 'select * from Patch where Set=1')",
         "b\xA6"
         "c",
         0},
        // A patch that gives no handle changes nothing.
        {"FEXECUTE('1', 'PATCH', 'select * from Missing')", "1", 0},
        {"FEXECUTE('2+', 'PATCH', 'select * from Missing')", "", 18},
        {"FEXECUTE('1', 'PATCH', 'select * from Patch', 'x')", "1", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnexecuteTest, PatchReadsOnly) {
    EXPECT_EQ(Compute("FEXECUTE('1', 'PATCH', 'delete from Patch')"), "error 18");
    EXPECT_EQ(Compute("FEXECUTE('1', 'PATCH', \"insert into Patch(Tipo) values(0)\")"), "error 18");
    // All six rows are still there, so neither the delete nor the insert was run.
    EXPECT_EQ(archive.FindRowSet("Patch")->GetRowCount(), 6);
    EXPECT_EQ(archive.GetRowSetCount(), 19 + 2); // with the system tables
}

TEST_F(FnexecuteTest, ScriptsRunEveryLine) {
    // The same script is run with each kind of line break, and each run has to give the same
    // results.
    const char* const bodies[] = {"\r\n", "\n", "\r"};
    for (const char* br : bodies) {
        SCOPED_TRACE(testing::PrintToString(br));
        // The script sets n back to 0 itself, because the variables of the previous pass are still
        // in the parser.
        const std::string script = std::string("set n = 0") + br +
                                   "query q as 'select * from Units'" + br + "loop on q" + br +
                                   "set n = n + 1" + br + "set last = q.Code" + br + "next q" + br;
        SetText("script", script.c_str());
        EXPECT_EQ(Compute("FSCRIPT(script)"), "0");
        // One count for each of the two units, with the last code read being U2.
        EXPECT_EQ(Compute("n"), "2");
        EXPECT_EQ(Compute("last"), "U2");
        EXPECT_EQ(archive.GetRowSetCount(), 19 + 2); // with the system tables
    }
}

TEST_F(FnexecuteTest, ScriptArguments) {
    // The order matters, since the third case reads what the second left. The script sets y to 1,
    // but with 'y' named as second argument it reads 0 afterwards.
    const FormulaCase cases[] = {
        {"FSCRIPT('set x = 5')", "0", 0},
        {"FSCRIPT('set y = 1', 'y')", "0", 0},
        {"FVAR('y')", "0", 0},
    };
    CHECK_FORMULAS(cases);
    EXPECT_EQ(Compute("x"), "5");
    // The code of the script's last evaluation.
    EXPECT_NE(Compute("FSCRIPT('print 1+')"), "0");
}

TEST_F(FnexecuteTest, ProgramsThatStartThemselvesStop) {
    // The text evaluates itself, so without a limit on nesting the call would not return. FEXECUTE
    // passes the failure up as error 18, while the outer FSCRIPT below still answers 0.
    SetText("self", "FEXECUTE(self)");
    EXPECT_EQ(Compute("FEXECUTE(self)"), "error 18");
    SetText("again", "print FSCRIPT(again)");
    EXPECT_EQ(Compute("FSCRIPT(again)"), "0");
}
