// The units' instalments are replaced only by a calculation whose writes the
// archive took. A refused write refuses the calculation, saying so, and the
// instalments of the calculation before stay as they were. Before, the old
// ones were deleted first, neither write's answer was read, and the
// calculation answered success: a refused write left the old instalments
// beside the new ones, or none at all.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Modal.h"
#include "tests/support/Calctables.h"
#include "tests/support/TempDir.h"
#include "tests/support/Workedapportionment.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// An archive that refuses, when told, the new instalments, or as many
// deletions of instalments as it is told, however they are asked for: a
// statement, or rows of a query over them.
class RateRifiutate : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int AddRecords(const clsString& table, const clsString& fields,
                   const clsCStrings& values) override {
        if (table.Compare("TotaliRate", false) == 0 &&
            (rifiutaAggiunta || aggiunteAccettate-- == 0))
            return 0;
        return TZorvanArchive::AddRecords(table, fields, values);
    }
    int SqlExecute(const clsString& sql) override {
        if (Rifiuta(sql.ToStd().rfind("delete from TotaliRate", 0) == 0)) return 0;
        return TZorvanArchive::SqlExecute(sql);
    }
    bool SqlDeleteRow(const int handle, const int row) override {
        return !Rifiuta(DiRate(handle)) && TZorvanArchive::SqlDeleteRow(handle, row);
    }
    bool SqlDeleteRows(const int handle, const quilbase::clsCInts& rows) override {
        return !Rifiuta(DiRate(handle)) && TZorvanArchive::SqlDeleteRows(handle, rows);
    }
    bool rifiutaAggiunta = false;
    // When 0 or more, the writes of instalments taken before one is refused.
    int aggiunteAccettate = -1;
    int cancellazioniRifiutate = 0;

private:
    bool DiRate(int handle) {
        return SqlGetQuery(handle).ToStd().find("TotaliRate") != std::string::npos;
    }
    // Counts a deletion of instalments refused.
    bool Rifiuta(bool diRate) {
        if (!diRate || cancellazioniRifiutate == 0) return false;
        --cancellazioniRifiutate;
        return true;
    }
};

class RateScritte : public ::testing::Test {
protected:
    void SetUp() override {
        archivio.SetName("Archivio");
        ASSERT_TRUE(archivio.New(dir.File("riparti.qvx").c_str(), dir.File("blob").c_str()));
        ASSERT_TRUE(archivio.CreateTables(testsupport::CalcTables()));
        testsupport::WorkedTwoUnits(
            [this](const char* table, const char* fields, const std::string& values) {
                const std::string sql =
                    std::string("insert into ") + table + "(" + fields + ") values(" + values + ")";
                ASSERT_EQ(archivio.SqlExecute(sql.c_str()), 1) << sql;
            });
    }

    // Every instalment row of the worked apportionment (keys are not numbered
    // in these tables: 0).
    std::vector<std::string> Rate() {
        std::vector<std::string> rows;
        const int h = archivio.SqlQuery(
            "select idTotaleRata,idInterno,Ordine,Data,Importo from TotaliRate where "
            "idRiparto=20 order by idTotaleRata",
            "");
        for (; h >= 0 && !archivio.SqlEof(h); archivio.SqlNext(h)) {
            std::string row;
            for (int c = 0; c < 5; ++c)
                row += (c ? " " : "") + archivio.SqlGetTextFieldByColumn(h, c, kPlainField).ToStd();
            rows.push_back(row);
        }
        if (h >= 0) {
            EXPECT_EQ(archivio.SqlClose(h), 1);
        }
        return rows;
    }

    testsupport::TempDir dir;
    RateRifiutate archivio{nullptr};
    // The questions a calculation asks take their default.
    TModalHookScope modale{[](TModalRequest& r) { return MessageBoxDefault(r.Flags); }};
};

struct Rifiuto {
    const char* what;
    bool aggiunta;
    int cancellazioni;
};

const Rifiuto kRifiuti[] = {
    {"the new instalments refused", true, 0},
    // The new rows were added: they are taken out again.
    {"the old instalments not deleted", false, 1},
};

TEST_F(RateScritte, ARefusedWriteRefusesTheCalculationAndKeepsTheInstalmentsOfBefore) {
    for (const Rifiuto& c : kRifiuti) {
        SCOPED_TRACE(c.what);
        {
            clsRiparto primo(&archivio, 20);
            ASSERT_TRUE(primo.Calcola()) << primo.Motivo().ToStd();
        }
        const std::vector<std::string> prima = Rate();
        ASSERT_EQ(prima.size(), 6u);
        archivio.rifiutaAggiunta = c.aggiunta;
        archivio.cancellazioniRifiutate = c.cancellazioni;

        clsRiparto riparto(&archivio, 20);
        EXPECT_FALSE(riparto.Calcola());
        EXPECT_EQ(riparto.Motivo().ToStd(),
                  "le rate degli interni non si possono scrivere nell'archivio: restano quelle "
                  "del calcolo precedente");
        EXPECT_EQ(riparto.Calcoli.Count(), 0) << "no rows kept";
        EXPECT_EQ(Rate(), prima);
        archivio.rifiutaAggiunta = false;
        archivio.cancellazioniRifiutate = 0;
    }
}

// Thousands of units' instalments are written in blocks as they are made:
// a block the archive refuses after others it took refuses the
// calculation alike, the blocks taken are taken out again, and the
// instalments of before stay as they were.
TEST_F(RateScritte, ABlockRefusedAfterOthersKeepsTheInstalmentsOfBefore) {
    RateRifiutate grande{nullptr};
    ASSERT_TRUE(grande.New(dir.File("grande.qvx").c_str(), dir.File("blob2").c_str()));
    ASSERT_TRUE(grande.CreateTables(testsupport::CalcTables()));
    testsupport::ManyUnits(
        [&](const char* table, const char* fields, const std::string& values) {
            const std::string sql =
                std::string("insert into ") + table + "(" + fields + ") values(" + values + ")";
            ASSERT_EQ(grande.SqlExecute(sql.c_str()), 1) << sql;
        },
        1200);
    // How many instalments the apportionment has, and what they add up to.
    const auto rate = [&] {
        std::pair<int, double> quante{0, 0.0};
        const int h = grande.SqlQuery("select Importo from TotaliRate where idRiparto=30", "");
        for (; h >= 0 && !grande.SqlEof(h); grande.SqlNext(h)) {
            ++quante.first;
            quante.second += grande.SqlGetDoubleFieldByColumn(h, 0, kPlainField);
        }
        if (h >= 0) grande.SqlClose(h);
        return quante;
    };
    {
        clsRiparto primo(&grande, 30);
        ASSERT_TRUE(primo.Calcola()) << primo.Motivo().ToStd();
    }
    ASSERT_EQ(grande.SqlExecute("update TotaliRate set Importo=1 where idRiparto=30"), 1);
    const auto prima = rate();
    ASSERT_EQ(prima, std::make_pair(3600, 3600.0));
    grande.aggiunteAccettate = 2;
    clsRiparto riparto(&grande, 30);
    EXPECT_FALSE(riparto.Calcola());
    EXPECT_EQ(grande.aggiunteAccettate, -1) << "the third block was asked for and refused";
    EXPECT_EQ(riparto.Motivo().ToStd(),
              "le rate degli interni non si possono scrivere nell'archivio: restano quelle "
              "del calcolo precedente");
    EXPECT_EQ(rate(), prima);
}

// The writes taken, the new instalments replace the old ones: none of those
// of before stays beside them.
TEST_F(RateScritte, ACalculationTheArchiveTakesReplacesTheInstalments) {
    {
        clsRiparto primo(&archivio, 20);
        ASSERT_TRUE(primo.Calcola());
    }
    const std::vector<std::string> prima = Rate();
    ASSERT_EQ(prima.size(), 6u);
    ASSERT_EQ(archivio.SqlExecute("update TotaliRate set Importo=999 where idRiparto=20"), 1);
    clsRiparto secondo(&archivio, 20);
    ASSERT_TRUE(secondo.Calcola());
    EXPECT_EQ(Rate(), prima);
}

} // namespace
