// Condomini: a small archive of condominiums and their units in a temporary
// folder, an archive component connected to it, and data sets over it, for
// the tests of the data components.
//
//   Condomini  idCondominio(auto) Nome
//              1 Aurora, 2 Betulle
//   Interni    idInterno(auto) idCondominio Nome Ordine Quota Importo Data Matricola
//              1 1 Rossi   1 ...   (rows 0..4; Ordine within the condominium)
//              2 1 Bianchi 2
//              3 2 Verdi   1
//              4 2 Neri    2
//              5 1 Gialli  3
//
// Row r of "select * from Interni" is unit r + 1; its Quota is 1.5 * (r + 1),
// its Importo (r + 1) * 10.25, its Data 2024-01-(r + 1), its Matricola
// 10^12 + r + 1.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

inline constexpr const char* kInterni = "select * from Interni";
inline constexpr const char* kCondomini = "select * from Condomini";

// Writes the archive of the header at path.
inline void WriteCondomini(const std::string& path) {
    zorvan::clsArchivio engine;
    zorvan::clsRowSet* condomini = AddTable(engine, "Condomini", "idCondominio,Nome", "LT", 0, 2);
    ASSERT_NE(condomini, nullptr);
    AddValues(*condomini, {"1", "Aurora"});
    AddValues(*condomini, {"2", "Betulle"});
    zorvan::clsRowSet* interni = AddTable(
        engine, "Interni", "idInterno,idCondominio,Nome,Ordine,Quota,Importo,Data,Matricola",
        "LLTLFCDU", 0, 5);
    ASSERT_NE(interni, nullptr);
    const char* units[][4] = {{"1", "1", "Rossi", "1"},
                              {"2", "1", "Bianchi", "2"},
                              {"3", "2", "Verdi", "1"},
                              {"4", "2", "Neri", "2"},
                              {"5", "1", "Gialli", "3"}};
    for (int r = 0; r < 5; ++r) {
        const std::string n = std::to_string(r + 1);
        const std::string quota = std::to_string(1.5 * (r + 1)).substr(0, 4);
        const std::string importo = std::to_string((r + 1) * 10.25).substr(0, 5);
        const std::string data = "0" + n + "/01/2024";
        const std::string matricola = std::to_string(1000000000000ULL + r + 1);
        AddValues(*interni, {units[r][0], units[r][1], units[r][2], units[r][3], quota.c_str(),
                             importo.c_str(), data.c_str(), matricola.c_str()});
    }
    ASSERT_TRUE(engine.SaveAs(quilbase::clsString(path.c_str()), 0,
                              quilbase::GetArchiveSettings().defaultKey, {}, ""));
}

// The archive of the header, connected, as "Archivio".
class CondominiTest : public ::testing::Test {
protected:
    CondominiTest() { archive.SetName("Archivio"); }

    void SetUp() override {
        WriteCondomini(Path());
        archive.SetArchive(quilbase::clsString(Path().c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }

    std::string Path() const { return dir.File("condomini.qvx"); }

    // A data set named name over sql, linked to the archive, not connected.
    std::unique_ptr<TZorvanDataSet> MakeDataSet(const char* name, const char* sql,
                                                TComponent* owner = nullptr) {
        auto dataSet = std::make_unique<TZorvanDataSet>(owner);
        dataSet->SetName(name);
        dataSet->SetSql(sql);
        dataSet->SetZorvanArchive(&archive);
        return dataSet;
    }

    TempDir dir;
    TZorvanArchive archive{nullptr};
};

} // namespace testsupport
