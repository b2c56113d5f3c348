// A save of the archive component whose file is in place but whose folder
// could not be synced succeeds, and GetUnconfirmedSave says why in the
// program's words, for each of the saves; the next confirmed save clears it.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "tests/support/Archives.h"
#include "tests/support/FolderNotSynced.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

using quilbase::clsString;

namespace {

struct Save {
    const char* what;
    bool (*run)(TZorvanArchive& archive, const clsString& other);
};

const Save kSaves[] = {
    {"save", [](TZorvanArchive& a, const clsString&) { return a.Save(false); }},
    {"save as", [](TZorvanArchive& a, const clsString& other) { return a.SaveAs(other, {}); }},
    {"export",
     [](TZorvanArchive& a, const clsString& other) { return a.ExportArchive(other, "Clienti"); }},
};

TEST(UnconfirmedSave, AFolderNotSyncedIsToldAndTheSaveStands) {
    for (const Save& s : kSaves) {
        SCOPED_TRACE(s.what);
        testsupport::TempDir dir;
        const clsString path(dir.File("a.qvx").c_str());
        const clsString other(dir.File("b.qvx").c_str());
        {
            zorvan::clsArchivio engine;
            ASSERT_NE(testsupport::AddTable(engine, "Clienti", "Nome", "T"), nullptr);
            ASSERT_TRUE(engine.SaveAs(path, 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
        }
        TZorvanArchive archive{nullptr};
        archive.SetArchive(path);
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());

        std::optional<testsupport::FolderNotSynced> unsynced;
        unsynced.emplace();
        EXPECT_TRUE(s.run(archive, other));
        EXPECT_EQ(unsynced->Moves(), 1);
        unsynced.reset();
        EXPECT_EQ(archive.GetUnconfirmedSave().ToStd(), "ci sono troppi file aperti");
        EXPECT_EQ(archive.GetSaveError().ToStd(), "");

        EXPECT_TRUE(s.run(archive, other));
        EXPECT_EQ(archive.GetUnconfirmedSave().ToStd(), "");
    }
}

} // namespace
