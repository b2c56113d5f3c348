// Letture: a small archive of meter readings with an array column and a
// table of tariffs, an archive component connected to it, a data set over
// the readings and a source on it, for the tests of the custom-drawn bound
// controls.
//
//   Letture   idLettura(auto) Nome Valori(array of text) idTariffa Note
//             row r: r + 1, "Lettura r", {"v r.0", "v r.1", "v r.2"},
//             7 for row 0, 9 for row 1, 12 for the others, "nota r"
//             (rows 0..9)
//   Tariffe   idTariffa Nome: 7 Domestica, 9 O'Brien, 12 Commerciale
//
// The data set "Letture" and the source "Fonte" are made by SetUp, not
// connected.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

inline constexpr const char* kLetture = "select * from Letture";
inline constexpr int kLettureRows = 10;
// The columns of Letture.
inline constexpr int kValori = 2;
inline constexpr int kTariffa = 3;

// Writes the archive of the header at path.
inline void WriteLetture(const std::string& path) {
    zorvan::clsArchivio engine;
    zorvan::clsRowSet* letture = AddTable(engine, "Letture", "idLettura,Nome,Valori,idTariffa,Note",
                                          "LTtLT", 0, kLettureRows);
    ASSERT_NE(letture, nullptr);
    for (int r = 0; r < kLettureRows; ++r) {
        const std::string n = std::to_string(r);
        const std::string id = std::to_string(r + 1);
        const std::string nome = "Lettura " + n;
        const char* tariffa = r == 0 ? "7" : (r == 1 ? "9" : "12");
        const std::string nota = "nota " + n;
        const int row = AddValues(*letture, {id.c_str(), nome.c_str(), "", tariffa, nota.c_str()});
        for (int i = 0; i < 3; ++i) {
            const std::string value = "v " + n + "." + std::to_string(i);
            letture->SetTextField(kValori, value.c_str(), row, i);
        }
    }
    zorvan::clsRowSet* tariffe = AddTable(engine, "Tariffe", "idTariffa,Nome", "LT");
    ASSERT_NE(tariffe, nullptr);
    AddValues(*tariffe, {"7", "Domestica"});
    AddValues(*tariffe, {"9", "O'Brien"});
    AddValues(*tariffe, {"12", "Commerciale"});
    ASSERT_TRUE(engine.SaveAs(quilbase::clsString(path.c_str()), 0,
                              quilbase::GetArchiveSettings().defaultKey, {}, ""));
}

class LettureTest : public ::testing::Test {
protected:
    LettureTest() { archive.SetName("Archivio"); }

    void SetUp() override {
        WriteLetture(dir.File("letture.qvx"));
        archive.SetArchive(quilbase::clsString(dir.File("letture.qvx").c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        dataSet = std::make_unique<TZorvanDataSet>(nullptr);
        dataSet->SetName("Letture");
        dataSet->SetSql(kLetture);
        dataSet->SetZorvanArchive(&archive);
        source = std::make_unique<TZorvanDataSource>(nullptr);
        source->SetName("Fonte");
        source->SetZorvanDataSet(dataSet.get());
    }

    // Connected with the cursor on row.
    void ConnectAt(int row) {
        dataSet->SetConnected(true);
        ASSERT_TRUE(dataSet->GetConnected());
        dataSet->SetCurrentRow(row);
    }

    std::string Field(int column, int row, int index = -1) {
        return dataSet->GetTextFieldByColumn(column, row, index).ToStd();
    }

    // Whether a client of that name is registered with hub.
    static bool HasClient(const clsComponentNotify* hub, const char* name) {
        for (int i = 0; i < hub->GetClientCount(); ++i)
            if (const clsClient* client = hub->GetClient(i); client && client->Name == name)
                return true;
        return false;
    }

    TempDir dir;
    TZorvanArchive archive{nullptr};
    std::unique_ptr<TZorvanDataSet> dataSet;
    std::unique_ptr<TZorvanDataSource> source;
};

} // namespace testsupport
