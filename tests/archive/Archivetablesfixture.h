// The tables fixture, shared by the archive's table tests and their SQL cases.
#pragma once

#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <gtest/gtest.h>

namespace archivetables {

using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

// An archive with the shared table Persone (auto-increment Id, 3 rows) and
// Valori (2 rows).
class ArchiveTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        persone = AddTable(archive, "Persone", "Id,Nome", "LT", 0, 3);
        ASSERT_NE(persone, nullptr);
        AddValues(*persone, {"1", "Anna"});
        AddValues(*persone, {"2", "Bruno"});
        AddValues(*persone, {"3", "anna"});
        valori = AddTable(archive, "Valori", "Nome,Valore", "TT");
        ASSERT_NE(valori, nullptr);
        AddValues(*valori, {"pi", "Anna"});
        AddValues(*valori, {"e", "2.7"});
    }

    clsArchivio archive;
    clsRowSet* persone = nullptr;
    clsRowSet* valori = nullptr;
};

} // namespace archivetables
