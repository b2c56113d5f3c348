// A linked field's lookups over real tables of an archive: each loads with a
// query and closes it on every way out.
#include "table/Clslinkedfield.h"

#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/Tablecells.h"

#include <exception>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::FailingHeap;
using testsupport::Str;
using zorvan::clsArchivio;
using zorvan::clsLinkedField;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// Lookups over real tables of an archive: Usi(idUso, Nome, idCond),
// Contatti(idContatto, Cognome, Nome) and Unita, whose rows point at both
// and carry the values that conditions paste into a lookup's where.
class LinkedTableLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        clsRowSet* usi = AddTable(archive, "Usi", "idUso,Nome,idCond", "LTL");
        ASSERT_NE(usi, nullptr);
        AddValues(*usi, {"1", "Negozio", "1"});
        AddValues(*usi, {"2", "Abitazione", "1"});
        AddValues(*usi, {"3", "Box", "2"});
        clsRowSet* contatti = AddTable(archive, "Contatti", "idContatto,Cognome,Nome", "LTT");
        ASSERT_NE(contatti, nullptr);
        AddValues(*contatti, {"1", "O'Brien", "Kate"});
        AddValues(*contatti, {"2", "Rossi", "Anna"});
        AddValues(*contatti, {"3", "O'Brien", "Sean"});
        AddValues(*contatti, {"4", "x", "Zeno"});
        unita = AddTable(archive, "Unita", "idUnita,idUso,idCond,idContatto,Cognome", "LLLLT");
        ASSERT_NE(unita, nullptr);
        AddValues(*unita, {"10", "2", "1", "3", "O'Brien"});
        AddValues(*unita, {"11", "3", "2", "4", "x' or 'a'='a"});
        AddValues(*unita, {"12", "1", "1", "2", "Rossi"});
        slots = archive.GetRowSetCount();
        live = clsSqlRowSet::GetLiveCount();
    }
    // Every lookup closes the handle of its query.
    void TearDown() override {
        EXPECT_EQ(archive.GetRowSetCount(), slots);
        EXPECT_EQ(clsSqlRowSet::GetLiveCount(), live);
    }
    // A query over every row of Unita with these linked fields.
    int Query(const char* linked) {
        archive.SetLinkedFields("Unita", linked);
        return archive.SqlQuery("select * from Unita", zorvan::QueryRows::All);
    }
    // The lookup list of the field for the row: "key=description,...".
    std::string Values(int handle, const char* field, int row) {
        archive.SqlReloadLinkedField(handle, field, row);
        clsStrings values;
        archive.SqlGetLinkedFieldValues(handle, field, values);
        return Str(values.Join(",", true, true));
    }

    clsArchivio archive;
    clsRowSet* unita = nullptr;
    int slots = 0;
    int live = 0;
};

} // namespace

TEST_F(LinkedTableLookupTest, AQueryResultAnswersDescriptionAndKeyOfEveryRow) {
    const int h = Query("idUso=Usi.idUso:Nome");
    ASSERT_GE(h, 0);
    const char* expected[] = {"Abitazione", "Box", "Negozio"};
    int row = 0;
    for (archive.SqlFirst(h); !archive.SqlEof(h); archive.SqlNext(h), ++row) {
        SCOPED_TRACE(row);
        const clsString key = archive.SqlGetTextFieldByName(h, "idUso");
        EXPECT_EQ(Str(archive.SqlGetLinkedFieldValue(h, "idUso", key)), expected[row]);
        EXPECT_EQ(Str(archive.SqlGetLinkedFieldKey(h, "idUso", expected[row])), Str(key));
    }
    EXPECT_EQ(row, 3);
    // Letter case does not matter to a key; an unknown text has none.
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldKey(h, "idUso", "BOX")), "3");
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldKey(h, "idUso", "Cantina")), "");
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldValue(h, "idUso", "9")), "");

    // Every value, ordered by description.
    clsStrings values;
    EXPECT_EQ(archive.SqlGetLinkedFieldValues(h, "idUso", values), 3);
    EXPECT_EQ(Str(values.Join(",", true, true)), "2=Abitazione,3=Box,1=Negozio");
    // The table's own row set sets up no linked fields: only query results do.
    EXPECT_EQ(Str(unita->GetLinkedFieldValue("idUso", "1")), "");
    EXPECT_EQ(archive.SqlClose(h), 1);
}

TEST_F(LinkedTableLookupTest, TheSheetOfACellIsLookedUpInTheSystemTable) {
    clsRowSet* sheets = archive.FindRowSet("ZSYST_SHEETS");
    clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    ASSERT_NE(sheets, nullptr);
    ASSERT_NE(cells, nullptr);
    AddValues(*sheets, {"7", "0", "Letture", "L"});
    AddValues(*sheets, {"8", "0", "Costi", "C"});
    AddValues(*cells, {"1", "8"});
    AddValues(*cells, {"2", "7"});
    const int h = archive.SqlQuery("select idCell,idSheet from ZSYST_CELLS order by idCell",
                                   zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldValue(h, "idSheet", "8")), "Costi");
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldKey(h, "idSheet", "letture")), "7");
    // A fixed list of the same definition text answers beside it.
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldValue(h, "Type", "2")), "date");
    EXPECT_EQ(archive.SqlClose(h), 1);
}

TEST_F(LinkedTableLookupTest, AConditionTakesItsQuotedValuesFromTheRowGiven) {
    struct Case {
        const char* field;
        const char* linked;
        int row;
        const char* values;
    };
    const char* byCond = "idUso=Usi.idUso?idCond=#idCond#:Nome";
    const char* bySurname = "idContatto=Contatti.idContatto?Cognome=#Cognome#:Nome";
    const Case cases[] = {
        {"idUso", byCond, 0, "2=Abitazione,1=Negozio"},
        {"idUso", byCond, 1, "3=Box"},
        // Without a row the name becomes "=0": "idCond==0" holds for every row.
        {"idUso", byCond, -2, "2=Abitazione,3=Box,1=Negozio"},
        {"idUso", byCond, zorvan::kCurrentRow, "3=Box"}, // the cursor rests on row 1
        // The apostrophe of O'Brien neither ends the literal nor breaks the where.
        {"idContatto", bySurname, 0, "1=Kate,3=Sean"},
        // A text written to widen the where is one value that no row holds.
        {"idContatto", bySurname, 1, ""},
        {"idContatto", bySurname, 2, "2=Anna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.linked << " row " << c.row);
        const int h = Query(c.linked);
        ASSERT_GE(h, 0);
        archive.SqlSetCurrentRow(h, 1);
        EXPECT_EQ(Values(h, c.field, c.row), c.values);
        EXPECT_EQ(archive.SqlClose(h), 1);
    }
}

TEST_F(LinkedTableLookupTest, AFailedQueryLeavesTheLookupUnloadedAndTheNextOneTriesAgain) {
    // No table Zone yet: the query fails and nothing is kept.
    const int h = Query("idUso=Zone.idZona:Nome");
    ASSERT_GE(h, 0);
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldValue(h, "idUso", "1")), "");
    clsStrings values;
    EXPECT_EQ(archive.SqlGetLinkedFieldValues(h, "idUso", values), 0);
    clsRowSet* zone = AddTable(archive, "Zone", "idZona,Nome", "LT");
    ASSERT_NE(zone, nullptr);
    AddValues(*zone, {"1", "Centro"});
    EXPECT_EQ(Str(archive.SqlGetLinkedFieldValue(h, "idUso", "1")), "Centro");
    EXPECT_EQ(archive.SqlClose(h), 1);
    // The closed handle's slot stays, empty, below the table made after it.
    EXPECT_EQ(archive.GetRowSetCount(), slots + 2);
    slots += 2;
}

TEST_F(LinkedTableLookupTest, WithoutASessionOrAnArchiveNothingLoads) {
    clsLinkedField field(unita, "idUso=Usi.idUso:Nome");
    const int session = archive.Login();
    ASSERT_GE(session, 0);
    ASSERT_TRUE(archive.RemoveUser(session));
    ASSERT_EQ(archive.GetCurrentUser(), nullptr);
    EXPECT_EQ(field.Load(-2), 0);
    EXPECT_FALSE(field.IsLoaded());
    ASSERT_GE(archive.Login(), 0);
    EXPECT_EQ(field.Load(-2), 3);
    EXPECT_TRUE(field.IsLoaded());

    clsLinkedField unowned(nullptr, "idUso=Usi.idUso:Nome");
    EXPECT_EQ(unowned.Load(-2), 0);
    EXPECT_EQ(Str(unowned.GetDescription("1")), "");
    EXPECT_FALSE(unowned.IsLoaded());
}

// Refused allocations at every step of a load: the query handle is closed
// on every way out, and a load that fails (an exception, or a pair the list
// could not take) keeps nothing.
TEST_F(LinkedTableLookupTest, ARefusedAllocationClosesTheQueryAndKeepsNoHalfList) {
    clsLinkedField field(unita, "idUso=Usi.idUso:Nome");
    int failed = 0;
    for (int skip = 0; skip < 400; ++skip) {
        SCOPED_TRACE(skip);
        {
            const FailingHeap heap(skip, 1);
            try {
                field.Load(-2);
            } catch (const std::exception&) {
                EXPECT_FALSE(field.IsLoaded());
            }
        }
        if (!field.IsLoaded()) {
            ++failed;
            EXPECT_EQ(field.GetLookup().Count(), 0);
        }
        EXPECT_EQ(clsSqlRowSet::GetLiveCount(), live);
        EXPECT_EQ(archive.GetRowSetCount(), slots);
    }
    EXPECT_GT(failed, 0);
    EXPECT_EQ(field.Load(-2), 3);
}
