// Support: an archive component over a new archive in a temporary folder,
// with the tables an apportionment reads and writes, and the worked 2023
// apportionment the calculation tests share.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Modal.h"
#include "tests/support/Calctables.h"
#include "tests/support/TempDir.h"
#include "tests/support/Workedapportionment.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace calctest {

class ArchivioCalcolo : public ::testing::Test {
protected:
    void SetUp() override {
        archivio = std::make_unique<TZorvanArchive>(nullptr);
        archivio->SetName("Archivio");
        const std::string base = dir.Path();
        ASSERT_TRUE(archivio->New((base + "/riparti.qvx").c_str(), (base + "/blob").c_str()));
        ASSERT_TRUE(archivio->GetConnected());
        ASSERT_TRUE(archivio->CreateTables(testsupport::CalcTables()));
    }

    // One row; values in SQL form ('text', numbers).
    void Riga(const char* table, const char* fields, const std::string& values) {
        const std::string sql =
            std::string("insert into ") + table + "(" + fields + ") values(" + values + ")";
        ASSERT_EQ(archivio->SqlExecute(sql.c_str()), 1) << sql;
    }

    // The worked apportionment 7 of 2023 (see the expectations in the tests).
    void Esempio() {
        testsupport::WorkedApportionment(
            [this](const char* table, const char* fields, const std::string& values) {
                Riga(table, fields, values);
            });
    }

    int Conta(const char* sql) { return archivio->QueryInt(sql, -1); }

    // The worked apportionment 7 changed by the statements, computed, every
    // question answered by its default: refused for the reason motivo,
    // keeping no rows and writing no instalment, or, motivo null, computed.
    void CalcolaEsempio(clsRiparto& riparto, const std::vector<const char*>& modifiche,
                        const char* motivo) {
        Esempio();
        for (const char* sql : modifiche)
            ASSERT_GE(archivio->SqlExecute(sql), 1) << sql;
        const TModalHookScope modale{[](TModalRequest& r) { return MessageBoxDefault(r.Flags); }};
        const bool calcolato = riparto.Calcola();
        if (motivo) {
            EXPECT_FALSE(calcolato);
            EXPECT_EQ(riparto.Motivo().ToStd(), motivo);
            EXPECT_EQ(riparto.Calcoli.Count(), 0);
            EXPECT_EQ(Conta("select * from TotaliRate"), 0);
        } else {
            ASSERT_TRUE(calcolato) << riparto.Motivo().ToStd();
        }
    }

    testsupport::TempDir dir;
    std::unique_ptr<TZorvanArchive> archivio;
};

} // namespace calctest
