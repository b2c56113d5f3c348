// An archive's tables as its statements fill and rename them.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/archive/Archivetablesfixture.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsTableInfo;

namespace {

// Adds nothing to the base fixture, so the tests here work on its archive, persone and valori
// members and only the suite name differs.
class ArchiveTablesSqlTest : public archivetables::ArchiveTablesTest {};

} // namespace

// --- Creating tables -------------------------------------------------------------

TEST_F(ArchiveTablesSqlTest, DefinitionsByNameAndByHandle) {
    clsTableInfo info;
    // An unknown name is answered with false. The next call can therefore reuse info without a
    // reset, since a successful read fills it with the definition of Persone.
    EXPECT_FALSE(archive.GetTableInfo("Nessuna", info));
    ASSERT_TRUE(archive.GetTableInfo("Persone", info));
    EXPECT_EQ(info.GetFieldsText().ToStd(), "Id,Nome");

    // Adds a third field, Eta, to a table that already exists. The letters string holds one letter
    // for each field in the same order, so fields and letters have to grow together.
    info.Set(nullptr, {.name = "Persone",
                       .fields = "Id,Nome,Eta",
                       .letters = "LTL",
                       .keyFields = "Id",
                       .defaultOrder = "Nome",
                       .folder = 2,
                       .autoIncColumn = 0,
                       .autoIncCounter = 3});
    // The flag is cleared just before the call, so the true value read afterwards can only come
    // from SetTableInfo and not from the fixture's own table building.
    archive.ClearModified();
    EXPECT_TRUE(archive.SetTableInfo(info));
    EXPECT_TRUE(archive.GetModified());
    // The pointer taken before the change already shows the new fields: the definition is applied
    // to the existing row set instead of a replacement.
    EXPECT_EQ(persone->GetFieldsText().ToStd(), "Id,Nome,Eta");

    const int handle = archive.SqlQuery("select Nome from Persone", zorvan::QueryRows::All);
    ASSERT_GE(handle, 0);
    // One handle gives two definitions. The result definition describes the selected columns, here
    // Nome alone, while the source definition describes the whole table behind them.
    clsTableInfo result;
    ASSERT_TRUE(archive.SqlGetTableInfo(handle, result));
    EXPECT_EQ(result.GetFieldsText().ToStd(), "Nome");
    clsTableInfo source;
    ASSERT_TRUE(archive.SqlGetSourceTableInfo(handle, source));
    EXPECT_EQ(source.GetFieldsText().ToStd(), "Id,Nome,Eta");
    archive.SqlClose(handle);

    // A handle naming nothing falls back to the table the definition names.
    clsTableInfo named;
    named.SetName("Valori");
    ASSERT_TRUE(archive.SqlGetTableInfo(9999, named));
    EXPECT_EQ(named.GetFieldsText().ToStd(), "Nome,Valore");
    clsTableInfo none;
    // Neither the handle nor the empty definition names a table, so there is nothing to fall back
    // on.
    EXPECT_FALSE(archive.SqlGetTableInfo(-1, none));
}

TEST_F(ArchiveTablesSqlTest, RenamingThroughTheSourceDefinition) {
    const int handle = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    ASSERT_GE(handle, 0);
    clsTableInfo info;
    ASSERT_TRUE(archive.SqlGetSourceTableInfo(handle, info));

    // A name another table has is refused before anything changes.
    info.SetName("Valori");
    // Both lookups by name are checked after the refusal as well as the name itself, because a
    // half-done rename could leave the table and the archive's index in disagreement.
    EXPECT_FALSE(archive.SqlSetSourceTableInfo(handle, info));
    EXPECT_EQ(persone->GetName().ToStd(), "Persone");
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(archive.FindRowSet("Valori"), valori);

    info.SetName("Gente");
    archive.ClearModified();
    EXPECT_TRUE(archive.SqlSetSourceTableInfo(handle, info));
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(persone->GetName().ToStd(), "Gente");
    // The same object must now be found under the new name and no longer under the old one, so
    // pointers held by callers survive a rename.
    EXPECT_EQ(archive.FindRowSet("Gente"), persone);
    EXPECT_EQ(archive.FindRowSet("Persone"), nullptr);

    // Only the letter case changes: the table's own name is not "another".
    info.SetName("GENTE");
    EXPECT_TRUE(archive.SqlSetSourceTableInfo(handle, info));
    EXPECT_EQ(persone->GetName().ToStd(), "GENTE");
    archive.SqlClose(handle);
}

// --- Private tables of a session -----------------------------------------------

TEST_F(ArchiveTablesSqlTest, ANewArchiveHasOnlyTheSystemTablesAndANewId) {
    // The id, the version and the list of deleted objects are given values first, so that the
    // checks after New can tell a real reset from values that were never touched.
    const auto id = archive.GetArchiveId();
    archive.SetVersion(30);
    const unsigned removed = 5;
    archive.GetDeletedObjects().Add(&removed);
    testsupport::TempDir dir;
    EXPECT_TRUE(archive.New(dir.File("new.qvx").c_str(), "/tmp/blobs", 1234, false));
    EXPECT_EQ(archive.FindRowSet("Persone"), nullptr);
    clsStrings all;
    EXPECT_EQ(archive.ListTables(all, -1), 19);
    EXPECT_EQ(archive.FindRowSet("ZSYSFOLDERS")->GetRowCount(), 6);
    EXPECT_NE(archive.GetArchiveId(), id);
    EXPECT_EQ(archive.GetArchiveKey(), 1234);
    EXPECT_EQ(archive.GetBlobFolder().ToStd(), "/tmp/blobs");
    // The 30 set above is gone: New puts both release numbers at 38.
    EXPECT_EQ(archive.GetZorvanRelease(), 38);
    EXPECT_EQ(archive.GetUserRelease(), 38);
    EXPECT_EQ(archive.GetDeletedObjects().Count(), 0);
    EXPECT_EQ(archive.GetCurrentUser()->GetUserIndex(), 1);

    // The file holds the same.
    clsArchivio loaded;
    // The file is read back with the same key that New was given, 1234, in a second archive that
    // shares no state with the first.
    clsArchivio::clsLoadArchive options;
    options.archiveKey = 1234;
    ASSERT_EQ(loaded.LoadArchive(dir.File("new.qvx").c_str(), options), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetUserRelease(), 38);
    EXPECT_EQ(loaded.GetArchiveId(), archive.GetArchiveId());
    EXPECT_EQ(loaded.FindRowSet("ZSYSFOLDERS")->GetRowCount(), 6);
    // The folder "missing" does not exist, so the file cannot be written and New reports that with
    // false.
    EXPECT_FALSE(archive.New(dir.File("missing/new.qvx").c_str(), "", 0, false));
}

// --- Searching values ------------------------------------------------------------
