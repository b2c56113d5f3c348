/*
 * Checks how variables and macros stored in an archive's system tables reach its sessions.
 * Variables come from ZSYSVARS on top of a set of built-in ones, and go to a session when it logs
 * in, when its variables are cleared or when InitUserVariables is called. Macros come from
 * ZSYSSUBSTS as substitutions, and only LoadMacros or the loading of a file hands them to the
 * session current at that time. Rows written later stay unseen until one of these steps runs, so
 * the order of writing, loading and logging in decides what Compute answers.
 */
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Clsvariabili.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// The substitutions of the current session as "key=value;" texts.
std::string Substitutions(const clsArchivio& archive) {
    // The order of the list and repeated keys both stay visible in the text, and the tests compare
    // exactly these.
    std::string out;
    const auto& list = archive.GetCurrentUser()->Substitutions();
    for (int i = 0; i < list.Count(); ++i)
        out += list.KeyAt(i).ToStd() + "=" + list.ValueAt(i).ToStd() + ";";
    return out;
}

} // namespace

TEST(ArchiveVariables, BuiltInTextsEvaluateInANewSession) {
    clsArchivio archive;
    EXPECT_EQ(archive.Compute("CRLF").ToStd(), "\r\n");
    EXPECT_EQ(archive.Compute("NULL").ToStd(), "");
    EXPECT_EQ(archive.Compute("TAB").ToStd(), "\t");

    // Removes the current session. With no session there are no variables, so even a built-in name
    // evaluates to empty text.
    archive.RemoveUser(-2);
    EXPECT_EQ(archive.Compute("CRLF").ToStd(), "");
}

TEST(ArchiveVariables, StoredVariablesReachEverySession) {
    clsArchivio archive;
    clsRowSet* vars = archive.FindRowSet("ZSYSVARS");
    ASSERT_NE(vars, nullptr);
    // Four rows cover the different cases: two new names, one row without a name and one that
    // reuses the built-in name CR.
    AddValues(*vars, {"Sconto", "0.1"});
    AddValues(*vars, {"Ente", "Comune"});
    AddValues(*vars, {"", "senza nome"});
    AddValues(*vars, {"CR", "ridefinito"});

    // Rows written after a session began reach it only when it reloads.
    EXPECT_EQ(archive.Compute("Ente").ToStd(), "");
    // The session from the constructor began before the rows were written, so it has to be told to
    // read them.
    EXPECT_EQ(archive.InitUserVariables(), 1);
    EXPECT_EQ(archive.Compute("Ente").ToStd(), "Comune");

    archive.Login();
    const zorvan::clsUser& session = *archive.GetCurrentUser();
    EXPECT_EQ(archive.Compute("Sconto").ToStd(), "0.1");
    // Variable names are matched without regard to letter case: the row says "Ente".
    EXPECT_EQ(archive.Compute("ente").ToStd(), "Comune");
    // A stored variable of a built-in name replaces it.
    EXPECT_EQ(archive.Compute("CR").ToStd(), "ridefinito");
    EXPECT_EQ(archive.Compute("LF").ToStd(), "\n");
    // The nameless row defines nothing.
    EXPECT_EQ(session.GetScope(0)->GetCount(), zorvan::kBuiltInVariableCount + 2);
    EXPECT_EQ(session.GetScope(1)->GetCount(), 0);

    // Clearing a session's variables loads them again.
    vars->SetTextFieldByName("Value", "Regione", 1);
    archive.GetCurrentUser()->ClearVariables();
    EXPECT_EQ(archive.Compute("Ente").ToStd(), "Regione");
    // Queries for the variables leave no handle open.
    EXPECT_EQ(archive.GetCurrentUser()->GetOpenHandles().Count(), 0);
}

TEST(ArchiveVariables, WithoutTheVariableTableOnlyTheBuiltIns) {
    clsArchivio archive;
    // Closing takes the system tables away, so both loaders find no table to read. They still
    // answer 1, since a missing table counts as empty and not as a failure.
    archive.Close();
    EXPECT_EQ(archive.InitUserVariables(), 1);
    EXPECT_EQ(archive.GetCurrentUser()->GetScope(0)->GetCount(), zorvan::kBuiltInVariableCount);
    EXPECT_EQ(archive.LoadMacros(), 1);
    EXPECT_EQ(archive.GetCurrentUser()->Substitutions().Count(), 0);
}

TEST(ArchiveVariables, MacrosLoadInTheirOrderIntoTheCurrentSessionOnly) {
    clsArchivio archive;
    clsRowSet* substs = archive.FindRowSet("ZSYSSUBSTS");
    ASSERT_NE(substs, nullptr);
    // Written out of order on purpose: the first field gives the order 1, 2, 3, so A=a comes
    // before B=bi. The key A occurs twice and both entries are kept.
    AddValues(*substs, {"2", "B", "bi"});
    AddValues(*substs, {"1", "A", "a"});
    AddValues(*substs, {"3", "A", "again"});
    EXPECT_EQ(archive.LoadMacros(), 1);
    EXPECT_EQ(Substitutions(archive), "A=a;B=bi;A=again;");
    // The second argument decides whether substitutions are applied to the result: 'B' becomes bi
    // with true and stays B with false.
    EXPECT_EQ(archive.Compute("'B'", true).ToStd(), "bi");
    EXPECT_EQ(archive.Compute("'B'", false).ToStd(), "B");

    // A session logged in later receives variables but no macros.
    archive.Login();
    EXPECT_EQ(Substitutions(archive), "");

    archive.RemoveUser(-2);
    // Without a current session there is nowhere to put the macros, and the answer is 0 instead of
    // 1.
    EXPECT_EQ(archive.LoadMacros(), 0);
}

TEST(ArchiveVariables, ALoadGivesTheFilesVariablesAndMacrosToTheCurrentSession) {
    testsupport::TempDir dir;
    const std::string path = dir.File("variabili.qvx");
    {
        // The writing archive lives only in this block, so what the second one knows can come from
        // the file alone.
        clsArchivio archive;
        AddValues(*archive.FindRowSet("ZSYSVARS"), {"Ente", "Comune"});
        AddValues(*archive.FindRowSet("ZSYSSUBSTS"), {"2", "B", "bi"});
        AddValues(*archive.FindRowSet("ZSYSSUBSTS"), {"1", "A", "a"});
        ASSERT_TRUE(archive.SaveAs(path.c_str(), 0, 0, {}, ""));
    }

    clsArchivio loaded;
    ASSERT_EQ(loaded.LoadArchive(path.c_str(), clsArchivio::clsLoadArchive()),
              clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetCurrentUser()->GetUserIndex(), 1);
    EXPECT_EQ(loaded.Compute("Ente").ToStd(), "Comune");
    EXPECT_EQ(loaded.Compute("CRLF").ToStd(), "\r\n");
    // The rows were saved as 2, 1 and arrive as 1, 2, so a load sorts the macros just as
    // LoadMacros does.
    EXPECT_EQ(Substitutions(loaded), "A=a;B=bi;");
    EXPECT_EQ(loaded.GetCurrentUser()->GetOpenHandles().Count(), 0);

    // A later session gets the variables but not the macros.
    loaded.Login();
    EXPECT_EQ(loaded.Compute("Ente").ToStd(), "Comune");
    EXPECT_EQ(Substitutions(loaded), "");
}
