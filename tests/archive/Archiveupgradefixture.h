// The older-version fixture, shared by the upgrade's own tests and its SQL cases.
#pragma once

#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace archiveupgrade {

using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

// Files of older versions made by patching the version of a file this
// engine wrote (key 0, no dates in the tables the tests look at).
class ArchiveUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        clsRowSet* legacy = AddTable(archive, "Vecchia", "Nome,p_Prezzo", "TT");
        ASSERT_NE(legacy, nullptr);
        AddValues(*legacy, {"uno", "10"});
    }

    // Saves archive, patches the version byte and loads the result.
    int LoadAs(int version, bool useTrash = false) {
        loaded.Close();
        const std::string path = dir.File("a.qvx");
        EXPECT_TRUE(archive.SaveAs(path.c_str(), 0, 0, {}, ""));
        std::string bytes = ReadWholeFile(path);
        bytes[5] = static_cast<char>(version);
        WriteWholeFile(dir.File("old.qvx"), bytes);
        clsArchivio::clsLoadArchive options;
        options.useTrash = useTrash;
        return loaded.LoadArchive(dir.File("old.qvx").c_str(), options);
    }

    int Rows(const char* statement) { return loaded.SqlExecuteCount(statement); }

    TempDir dir;
    clsArchivio archive;
    clsArchivio loaded;
};

} // namespace archiveupgrade
