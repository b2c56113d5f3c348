/*
 * Checks the archive calls that list and copy records chosen by a key field. The fixture fills
 * Voci with three rows, ids 1 and 2 under tariff 1 and id 3 under tariff 2, so copies get ids from
 * 4 on. Tests then look rows up by id to compare copies with their originals.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <gtest/gtest.h>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;
using testsupport::AddTable;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// Voci: items of tariffs, keyed by an auto-increment idVoce.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        voci = AddTable(archive, "Voci", "idVoce,idTariffa,Nome,Prezzo,Extra", "LLTFL", 0, 0);
        ASSERT_NE(voci, nullptr);
        Add(1, "acqua", "1.5");
        Add(1, "fogna", "0.25");
        Add(2, "depurazione", "0.75");
    }

    // idVoce is not set here: the new row brings its own number, which is how the three rows get
    // 1, 2 and 3.
    void Add(int tariff, const char* name, const char* price) {
        const int row = voci->NewRow(false);
        voci->SetIntFieldByName("idTariffa", tariff, row);
        voci->SetTextFieldByName("Nome", name, row);
        voci->SetTextFieldByName("Prezzo", price, row);
    }

    int RowOf(int id) const { return voci->FindRowByIntName("idVoce", id, false, false); }
    clsString Text(int id, const char* field) const {
        return voci->GetTextFieldByName(field, RowOf(id));
    }
    int Int(int id, const char* field) const { return voci->GetIntFieldByName(field, RowOf(id)); }

    static std::vector<int> Values(const clsCInts& list) {
        std::vector<int> values;
        for (int i = 0; i < list.Count(); ++i)
            values.push_back(list.ValueAt(i));
        return values;
    }

    clsArchivio archive;
    clsRowSet* voci = nullptr;
};

} // namespace

TEST_F(RecordsTest, ListRecordsCollectsTheIdsInTheAskedOrder) {
    clsCInts ids;
    // A leftover value that must be gone after the call: the list is replaced, not extended.
    ids.AddValue(99, 1);
    EXPECT_EQ(archive.ListRecords("Voci", "idTariffa", 1, "idVoce", ids, ""), 2);
    EXPECT_EQ(Values(ids), (std::vector<int>{1, 2}));
    EXPECT_EQ(archive.ListRecords("Voci", "idTariffa", 1, "idVoce", ids, "Nome desc"), 2);
    EXPECT_EQ(Values(ids), (std::vector<int>{2, 1}));
    EXPECT_EQ(archive.ListRecords("Voci", "idTariffa", 7, "idVoce", ids, ""), 0);
    EXPECT_EQ(archive.ListRecords("Nessuna", "idTariffa", 1, "idVoce", ids, ""), 0);
    EXPECT_EQ(ids.Count(), 0);
}

TEST_F(RecordsTest, CopiesMovedToANewKeyKeepTheirFields) {
    clsCInts ids;
    // Both rows of tariff 1 are copied to tariff 5, and the list receives the ids of the copies,
    // not of the originals.
    EXPECT_EQ(archive.DuplicateRecords("Voci", "idTariffa", 1, 5, "idVoce", ids, "", 0, false), 2);
    EXPECT_EQ(Values(ids), (std::vector<int>{4, 5}));
    EXPECT_EQ(Int(4, "idTariffa"), 5);
    EXPECT_EQ(Text(4, "Nome"), "acqua");
    EXPECT_EQ(Text(4, "Prezzo"), "1.5");
    EXPECT_EQ(Text(5, "Nome"), "fogna");
    EXPECT_EQ(Int(1, "idTariffa"), 1);
    EXPECT_EQ(Int(2, "idTariffa"), 1);
    EXPECT_EQ(voci->GetRowCount(), 5);
}

TEST_F(RecordsTest, CopiesUnderTheSameKeyKeepItAndTakeTheExtraValue) {
    clsCInts ids;
    EXPECT_EQ(archive.DuplicateRecords("Voci", "idTariffa", 2, 2, "idVoce", ids, "Extra", 0, false),
              1);
    EXPECT_EQ(Int(ids.ValueAt(0), "idTariffa"), 2);
    EXPECT_EQ(Int(ids.ValueAt(0), "Extra"), 0);
    // The answer is 2 because the copy made above also stands under tariff 2 and is copied along
    // with id 3.
    EXPECT_EQ(archive.DuplicateRecords("Voci", "idTariffa", 2, 2, "idVoce", ids, "Extra", 7, false),
              2);
    EXPECT_EQ(Int(ids.ValueAt(0), "Extra"), 7);
    EXPECT_EQ(Int(ids.ValueAt(1), "Extra"), 7);
    EXPECT_EQ(Text(ids.ValueAt(1), "Nome"), "depurazione");
    // The extra value goes to the copies; the original keeps its 0.
    EXPECT_EQ(Int(3, "Extra"), 0);
}

TEST_F(RecordsTest, DuplicateRecordCopiesOneRecordById) {
    const int copy = archive.DuplicateRecord("Voci", "idVoce", 2, "idTariffa", 9, false);
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(Text(copy, "Nome"), "fogna");
    EXPECT_EQ(Int(copy, "idTariffa"), 9);
    EXPECT_EQ(Int(2, "idTariffa"), 1);
    // An unknown id and an unknown table both answer -1 and add nothing, so the count stays at the
    // three rows plus one copy.
    EXPECT_EQ(archive.DuplicateRecord("Voci", "idVoce", 42, "", 0, false), -1);
    EXPECT_EQ(archive.DuplicateRecord("Nessuna", "idVoce", 1, "", 0, false), -1);
    EXPECT_EQ(voci->GetRowCount(), 4);
}
