#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Recorder.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Sessionmarks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsIntegers;
using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::MarksOf;
using testsupport::RowsText;
using testsupport::SessionMarks;
using testsupport::TempDir;

namespace {

// A source whose cursor fails after the first row, as a remote archive's may.
class Failing : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlNext(const int handle) override {
        if (failNext) throw std::runtime_error("connection lost");
        return TZorvanArchive::SqlNext(handle);
    }
    bool failNext = false;
};

clsCStrings Items(std::initializer_list<const char*> items) {
    clsCStrings list;
    for (const char* item : items)
        list.AddValue(item, 1);
    return list;
}

// Two archive components over files of their own:
//
//   source  Usi      idUso(auto) Codice Nome
//                    1 U1 Domestico, 2 U2 Commerciale, 3 O'Neil Apostrofo
//           Tariffe  idTariffa(auto) idUso Nome
//                    1 2 Ta, 2 1 Tb, 3 3 Tc
//           Solo     idSolo(auto) Nome          (not in the target)
//   target  Usi      idUso(auto) Nome Codice Nota (other order, one more field)
//                    1 Esistente U2 -, 2 Altro X1 -
//           Tariffe  idTariffa(auto) Nome idUso, empty, its counter at 10
//
// New target ids are 3, 4, 5 for Usi and 11, 12, 13 for Tariffe, so a copied
// identifier would show.
class ArchiveImport : public ::testing::Test {
protected:
    void SetUp() override {
        {
            zorvan::clsArchivio engine;
            zorvan::clsRowSet* usi = AddTable(engine, "Usi", "idUso,Codice,Nome", "LTT", 0);
            ASSERT_NE(usi, nullptr);
            AddValues(*usi, {"1", "U1", "Domestico"});
            AddValues(*usi, {"2", "U2", "Commerciale"});
            AddValues(*usi, {"3", "O'Neil", "Apostrofo"});
            zorvan::clsRowSet* tariffe =
                AddTable(engine, "Tariffe", "idTariffa,idUso,Nome", "LLT", 0);
            ASSERT_NE(tariffe, nullptr);
            AddValues(*tariffe, {"1", "2", "Ta"});
            AddValues(*tariffe, {"2", "1", "Tb"});
            AddValues(*tariffe, {"3", "3", "Tc"});
            zorvan::clsRowSet* solo = AddTable(engine, "Solo", "idSolo,Nome", "LT", 0);
            ASSERT_NE(solo, nullptr);
            AddValues(*solo, {"1", "Unico"});
            Write(engine, "sorgente.qvx");
        }
        {
            zorvan::clsArchivio engine;
            zorvan::clsRowSet* usi = AddTable(engine, "Usi", "idUso,Nome,Codice,Nota", "LTTT", 0);
            ASSERT_NE(usi, nullptr);
            AddValues(*usi, {"1", "Esistente", "U2", "-"});
            AddValues(*usi, {"2", "Altro", "X1", "-"});
            ASSERT_NE(AddTable(engine, "Tariffe", "idTariffa,Nome,idUso", "LTL", 0, 10), nullptr);
            Write(engine, "archivio.qvx");
        }
        Connect(source, "sorgente.qvx");
        Connect(target, "archivio.qvx");
        source.SetTcpLog(&sourceLog);
        target.SetTcpLog(&targetLog);
    }

    void Write(zorvan::clsArchivio& engine, const char* name) {
        ASSERT_TRUE(engine.SaveAs(dir.File(name).c_str(), 0,
                                  quilbase::GetArchiveSettings().defaultKey, {}, ""));
    }
    void Connect(TZorvanArchive& archive, const char* name) {
        archive.SetArchive(dir.File(name).c_str());
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }

    // The target's table, every row's cells joined by "|", rows by ";".
    std::string Target(const char* table) const {
        return RowsText(*target.GetEngine()->FindRowSet(table));
    }

    TempDir dir;
    Failing source{nullptr};
    TZorvanArchive target{nullptr};
    testsupport::RecordingLog sourceLog, targetLog;
};

TEST_F(ArchiveImport, WithoutAKeyEveryRowIsCopiedWithTheTargetsIdentifiers) {
    EXPECT_TRUE(target.ImportArchive(&source, Items({"Usi,idUso"})));
    // Copied by field name; the field the source lacks stays empty.
    EXPECT_EQ(Target("Usi"), "1|Esistente|U2|-;2|Altro|X1|-;"
                             "3|Domestico|U1|;4|Commerciale|U2|;5|Apostrofo|O'Neil|");
    // An empty key field is no key either.
    EXPECT_TRUE(target.ImportArchive(&source, Items({"Usi,idUso,"})));
    EXPECT_EQ(target.GetEngine()->FindRowSet("Usi")->GetRowCount(), 8);
    EXPECT_TRUE(target.GetModified());
}

// The apostrophe of O'Neil is doubled in the lookup, so its row is found too.
TEST_F(ArchiveImport, RowsFoundByTheirKeyAreLeftAsTheyAre) {
    EXPECT_TRUE(target.ImportArchive(&source, Items({"Usi,idUso,Codice"})));
    const std::string once = "1|Esistente|U2|-;2|Altro|X1|-;3|Domestico|U1|;4|Apostrofo|O'Neil|";
    EXPECT_EQ(Target("Usi"), once);
    EXPECT_TRUE(target.ImportArchive(&source, Items({"Usi,idUso,Codice"})));
    EXPECT_EQ(Target("Usi"), once);
}

TEST_F(ArchiveImport, ReferencesFollowOnlyTheTablesOfEarlierItems) {
    struct Case {
        const char* why;
        std::vector<const char*> items;
        const char* usi;
        const char* tariffe; // idTariffa|Nome|idUso
    };
    const Case cases[] = {
        {"Usi first: new ids 3, 4, 5 for the source's 1, 2, 3",
         {"Usi,idUso", "Tariffe,idTariffa"},
         "1|Esistente|U2|-;2|Altro|X1|-;3|Domestico|U1|;4|Commerciale|U2|;5|Apostrofo|O'Neil|",
         "11|Ta|4;12|Tb|3;13|Tc|5"},
        {"Usi first, by key: U2 is the target's 1",
         {"Usi,idUso,Codice", "Tariffe,idTariffa"},
         "1|Esistente|U2|-;2|Altro|X1|-;3|Domestico|U1|;4|Apostrofo|O'Neil|",
         "11|Ta|1;12|Tb|3;13|Tc|4"},
        {"Tariffe first: the source's values stay",
         {"Tariffe,idTariffa", "Usi,idUso"},
         "1|Esistente|U2|-;2|Altro|X1|-;3|Domestico|U1|;4|Commerciale|U2|;5|Apostrofo|O'Neil|",
         "11|Ta|2;12|Tb|1;13|Tc|3"},
    };
    for (const Case& c : cases) {
        SetUp(); // fresh files and connections
        clsCStrings items;
        for (const char* item : c.items)
            items.AddValue(item, 1);
        EXPECT_TRUE(target.ImportArchive(&source, items)) << c.why;
        EXPECT_EQ(Target("Usi"), c.usi) << c.why;
        EXPECT_EQ(Target("Tariffe"), c.tariffe) << c.why;
    }
}

// A table either side lacks imports nothing; the items after it go on.
TEST_F(ArchiveImport, AMissingTableIsPassedOver) {
    EXPECT_TRUE(
        target.ImportArchive(&source, Items({"Manca,idManca", "Solo,idSolo", "Usi,idUso"})));
    EXPECT_EQ(target.GetEngine()->FindRowSet("Usi")->GetRowCount(), 5);
    EXPECT_EQ(target.GetEngine()->FindRowSet("Solo"), nullptr);
}

TEST_F(ArchiveImport, NothingIsImportedUnlessBothSidesAreConnected) {
    struct Case {
        const char* why;
        bool nullSource, sourceConnected, targetConnected;
    };
    const Case cases[] = {
        {"a null source", true, true, true},
        {"a source not connected", false, false, true},
        {"a target not connected", false, true, false},
    };
    for (const Case& c : cases) {
        source.SetConnected(c.sourceConnected);
        target.SetConnected(c.targetConnected);
        ASSERT_EQ(target.GetConnected(), c.targetConnected) << c.why;
        sourceLog.lines.clear();
        targetLog.lines.clear();
        EXPECT_FALSE(target.ImportArchive(c.nullSource ? nullptr : &source,
                                          Items({"Usi,idUso", "Tariffe,idTariffa"})))
            << c.why;
        EXPECT_EQ(target.GetEngine()->FindRowSet("Usi")->GetRowCount(), 2) << c.why;
        EXPECT_EQ(target.GetEngine()->FindRowSet("Tariffe")->GetRowCount(), 0) << c.why;
        EXPECT_FALSE(target.GetEngine()->GetModified()) << c.why;
        EXPECT_TRUE(sourceLog.lines.empty()) << c.why;
        EXPECT_TRUE(targetLog.lines.empty()) << c.why;
    }
}

TEST_F(ArchiveImport, NoQueryStaysOpenOnEitherSide) {
    const SessionMarks sourceBefore = MarksOf(*source.GetEngine());
    const SessionMarks targetBefore = MarksOf(*target.GetEngine());
    EXPECT_TRUE(target.ImportArchive(
        &source, Items({"Usi,idUso,Codice", "Tariffe,idTariffa", "Manca,idManca"})));
    EXPECT_EQ(MarksOf(*source.GetEngine()), sourceBefore);
    EXPECT_EQ(MarksOf(*target.GetEngine()), targetBefore);

    source.failNext = true;
    EXPECT_THROW(std::ignore = target.ImportArchive(&source, Items({"Usi,idUso"})),
                 std::runtime_error);
    EXPECT_EQ(MarksOf(*source.GetEngine()), sourceBefore);
    EXPECT_EQ(MarksOf(*target.GetEngine()), targetBefore);
}

// A source that loaded only in part (its header states fewer tables than
// it holds: the tariffs are read, the uses they name are not) imports
// nothing. Before, the import answered true and brought the tariffs
// pointing at whichever use here had their old keys.
TEST_F(ArchiveImport, ASourceReadOnlyInPartImportsNothing) {
    {
        zorvan::clsArchivio engine;
        zorvan::clsRowSet* tariffe = AddTable(engine, "Tariffe", "idTariffa,idUso,Nome", "LLT", 0);
        zorvan::clsRowSet* usi = AddTable(engine, "Usi", "idUso,Codice,Nome", "LTT", 0);
        ASSERT_NE(tariffe, nullptr);
        ASSERT_NE(usi, nullptr);
        AddValues(*tariffe, {"1", "2", "Ta"});
        AddValues(*tariffe, {"2", "1", "Tb"});
        AddValues(*usi, {"1", "U1", "Domestico"});
        AddValues(*usi, {"2", "U2", "Commerciale"});
        Write(engine, "intera.qvx");
    }
    testsupport::WriteWholeFile(
        dir.File("parte.qvx"),
        testsupport::WithTableCount(testsupport::ReadWholeFile(dir.File("intera.qvx")), 1));
    source.SetArchive(dir.File("parte.qvx").c_str());
    source.SetConnected(true);
    ASSERT_TRUE(source.GetConnected());
    ASSERT_TRUE(source.IsCorrupted());
    target.GetEngine()->ClearModified();

    EXPECT_FALSE(target.ImportArchive(&source, Items({"Usi,idUso", "Tariffe,idTariffa"})));
    EXPECT_EQ(Target("Usi"), "1|Esistente|U2|-;2|Altro|X1|-");
    EXPECT_EQ(Target("Tariffe"), "");
    EXPECT_FALSE(target.GetEngine()->GetModified());
}

// A row whose reference to an earlier item's table names a row that did
// not come (none in the source, or one left out) is left out and counted,
// and the rows under it follow it. Before, it came in naming whichever row
// here had that old key. 0 names no row.
TEST_F(ArchiveImport, RowsWhoseParentDidNotComeAreLeftOutAndCounted) {
    zorvan::clsRowSet* tariffe = source.GetEngine()->FindRowSet("Tariffe");
    ASSERT_NE(tariffe, nullptr);
    AddValues(*tariffe, {"4", "9", "Orfana"});
    AddValues(*tariffe, {"5", "0", "Di tutti"});
    zorvan::clsRowSet* voci =
        AddTable(*source.GetEngine(), "Voci", "idVoce,idTariffa,Nome", "LLT", 0);
    ASSERT_NE(voci, nullptr);
    AddValues(*voci, {"1", "1", "di Ta"});
    AddValues(*voci, {"2", "4", "di Orfana"});
    AddValues(*voci, {"3", "8", "di nessuna"});
    ASSERT_NE(AddTable(*target.GetEngine(), "Voci", "idVoce,idTariffa,Nome", "LLT", 0), nullptr);

    clsIntegers map;
    std::vector<TImportLeftOut> leftOut;
    EXPECT_TRUE(target.ImportArchiveWithMap(
        &source, Items({"Usi,idUso", "Tariffe,idTariffa", "Voci,idVoce"}), map, &leftOut));
    EXPECT_EQ(Target("Tariffe"), "11|Ta|4;12|Tb|3;13|Tc|5;14|Di tutti|0");
    EXPECT_EQ(Target("Voci"), "1|11|di Ta");
    ASSERT_EQ(leftOut.size(), 2u);
    EXPECT_EQ(leftOut[0].table.ToStd(), "Tariffe");
    EXPECT_EQ(leftOut[0].parent.ToStd(), "Usi");
    EXPECT_EQ(leftOut[0].rows, 1);
    EXPECT_EQ(leftOut[1].table.ToStd(), "Voci");
    EXPECT_EQ(leftOut[1].parent.ToStd(), "Tariffe");
    EXPECT_EQ(leftOut[1].rows, 2);
    ASSERT_NE(map.Get("idTariffa\t4"), nullptr);
    EXPECT_EQ(*map.Get("idTariffa\t4"), 0) << "a row left out maps to none";
}

} // namespace
