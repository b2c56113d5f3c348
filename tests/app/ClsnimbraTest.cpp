// The application object and the schema of a new archive: the global
// instance, the golden schema, what a second creation and the first rows do,
// and the frame's new-archive path through the two hooks.
#include "app/Clsnimbra.h"

#include "QuilBase/Clsstring.h"
#include "calc/Calcrecords.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Modal.h"
#include "tests/app/Support.h"
#include "tests/support/Calctables.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"
#include "tests/support/Workedapportionment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using apptest::AppArchive;
using apptest::ByName;
using apptest::SchemaText;
using quilbase::clsString;

namespace {

// Counts the hooks the frame calls, and still builds the schema.
class CountingNimbra : public clsNimbra {
public:
    bool CreateArchive() override {
        ++created;
        return clsNimbra::CreateArchive();
    }
    int created = 0;
};

std::string Golden() {
    return testsupport::ReadWholeFile(std::string(NIMBRA_APP_TEST_DIR) + "/schema.txt");
}

TEST(Applicazione, IsTheFramesGlobalInstanceWithTheApplicationsIdentity) {
    EXPECT_EQ(GlobalApplication(), &Applicazione);
    EXPECT_EQ(Applicazione.Name().ToStd(), "Nimbra");
    EXPECT_EQ(Applicazione.Tag().ToStd(), "NBX");
    EXPECT_EQ(Applicazione.WebSite().ToStd(), ""); // the setting's default
    EXPECT_FALSE(Applicazione.DiagnosticMode());
    EXPECT_EQ(Applicazione.Archive(), nullptr);
    // A second application object leaves the global instance as it is.
    clsNimbra other;
    EXPECT_EQ(GlobalApplication(), &Applicazione);
}

constexpr const char* kChildVariable = "NIMBRA_TEST_APP_CHILD";
constexpr const char* kChildSite = "http://127.0.0.1:1/nimbra";

// The site comes from the settings file, read before main; with no package
// library the start-up request fails and the object is built all the same.
TEST(Applicazione, TakesTheWebSiteFromTheSettingsBeforeMain) {
    testsupport::TempDir config;
    const testsupport::EnvScope home("XDG_CONFIG_HOME", config.Path().c_str());
    std::filesystem::create_directories(config.File("nimbra"));
    testsupport::WriteWholeFile(config.File("nimbra/settings.ini"),
                                std::string("[web]\nsite=") + kChildSite +
                                    "\n[package]\nlibrary=libnessuna.so\n");
    const testsupport::EnvScope child(kChildVariable, "1");
    EXPECT_EQ(testsupport::RunSelf("ApplicazioneChild.ReportsItsSite"), 0);
}

TEST(ApplicazioneChild, ReportsItsSite) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as a child of the application tests";
    EXPECT_EQ(GlobalApplication(), &Applicazione);
    EXPECT_EQ(Applicazione.WebSite().ToStd(), kChildSite);
    EXPECT_FALSE(Applicazione.StartupOk());
}

class Schema : public AppArchive {};

TEST_F(Schema, ANewArchiveHoldsTheGoldenSchemaAtRelease38) {
    ASSERT_TRUE(archive.New(File("nuovo.qvx").c_str(), dir.Path().c_str()));
    EXPECT_TRUE(nimbra.CreateArchive());
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kNewRelease);
    EXPECT_EQ(SchemaText(archive), Golden());
}

TEST_F(Schema, CreatingItAgainChangesNothing) {
    ASSERT_TRUE(archive.New(File("nuovo.qvx").c_str(), dir.Path().c_str()));
    EXPECT_TRUE(nimbra.CreateArchive());
    ASSERT_EQ(archive.SqlExecute("insert into Usi(Nome) values('Domestico')"), 1);
    const std::string before = SchemaText(archive);
    EXPECT_FALSE(nimbra.CreateArchive()) << "its tables are there already";
    EXPECT_EQ(SchemaText(archive), before);
    EXPECT_EQ(archive.QueryStr("select Nome from Usi where idUso=1", "?").ToStd(), "Domestico");
}

// The first row of every table gets key 1, whatever it holds.
TEST_F(Schema, TheFirstRowOfEveryTableGetsKey1) {
    ASSERT_TRUE(archive.New(File("nuovo.qvx").c_str(), dir.Path().c_str()));
    EXPECT_TRUE(nimbra.CreateArchive());
    for (int t = 0; t < kNimbraTableCount; ++t) {
        const std::string name = NimbraTableName(static_cast<NimbraTable>(t));
        SCOPED_TRACE(name);
        zorvan::clsTableInfo info;
        ASSERT_TRUE(archive.GetTableInfo(name.c_str(), info));
        const std::string field = info.GetFieldName(1).ToStd();
        const char letter = info.GetTypeLetters()[1];
        const std::string value = letter == 'T' ? "'x'" : letter == 'D' ? "'01/02/2024'" : "7";
        ASSERT_EQ(archive.SqlExecute(
                      ("insert into " + name + "(" + field + ") values(" + value + ")").c_str()),
                  1);
        const std::string key = info.GetFieldName(0).ToStd();
        EXPECT_EQ(archive.QueryInt(("select " + key + " from " + name).c_str(), -1), 1);
    }
}

TEST_F(Schema, ANewArchiveThroughTheFrameEndsAt44AfterItsFirstOpening) {
    CountingNimbra counting;
    counting.SetArchive(&archive);
    const std::string path = File("nuovo.qvx");
    EXPECT_TRUE(counting.NewArchive(path.c_str()));
    EXPECT_EQ(counting.created, 1);
    EXPECT_FALSE(archive.GetConnected());
    counting.OpenArchive(path.c_str());
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kNewRelease);
    EXPECT_EQ(counting.UpgradeArchive(), 1);
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
    // Every field was there already; the schema is the golden one.
    EXPECT_TRUE(archive.added.empty());
    EXPECT_EQ(ByName(SchemaText(archive)), ByName(Golden()));

    // Opening an existing archive never creates the schema again.
    counting.OpenArchive(path.c_str());
    EXPECT_EQ(counting.created, 1);
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
}

// Every value of a computed apportionment and the instalments it wrote, as
// text (amounts to the micro-unit).
std::vector<std::string> Results(TZorvanArchive& archive, int idRiparto) {
    std::vector<std::string> out;
    const auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", v);
        return std::string(text);
    };
    clsRiparto riparto(&archive, idRiparto);
    if (!riparto.Calcola()) return {"not computed"};
    out.push_back("days " + number(riparto.Giorni) + " total " + number(riparto.TotaleImporti) +
                  " residual " + number(riparto.Residuo));
    for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
        const clsCalcolo& r = *riparto.Calcoli.Get(i);
        std::string line = "unit " + std::to_string(r.idInterno) + " " +
                           number(r.ConsumoInPeriodo) + " " + number(r.ConsumoInFattura) + " " +
                           number(r.NumPersone) + " " + number(r.Totale);
        for (int k = 0; k < r.Importi.Count(); ++k) {
            const clsImporto c = r.GetImporto(k);
            line += " | " + number(c.Quantita) + " " + number(c.Imponibile) + " " +
                    number(c.Importo) + " " + number(c.IVA);
        }
        out.push_back(line);
    }
    const TZorvanQueryHandle rate(
        archive, ("select * from TotaliRate where idRiparto=" + std::to_string(idRiparto) +
                  " order by idInterno,Ordine")
                     .c_str());
    for (; !archive.SqlEof(rate.Get()); archive.SqlNext(rate.Get()))
        out.push_back(
            "instalment " +
            std::to_string(archive.SqlGetIntFieldByName(rate.Get(), "idInterno", kPlainField)) +
            " " +
            archive.SqlGetDateFieldByName(rate.Get(), "Data", kPlainField).DateText().ToStd() +
            " " + number(archive.SqlGetDoubleFieldByName(rate.Get(), "Importo", kPlainField)));
    return out;
}

// The worked apportionment gives the same values on an archive the
// application made and upgraded as on the bare declared tables the
// calculation's tests build (no links, no order), so the upgrade leaves the
// calculation every field it names, with its type.
TEST_F(Schema, TheWorkedApportionmentComputesAlikeOnTheApplicationsTables) {
    std::vector<std::string> messages;
    TModalHookScope modal{[&](TModalRequest& r) {
        messages.push_back(r.Text.c_str());
        return IDOK;
    }};
    const auto fill = [](TZorvanArchive& a) {
        testsupport::WorkedApportionment(
            [&](const char* table, const char* fields, const std::string& values) {
                const std::string sql =
                    std::string("insert into ") + table + "(" + fields + ") values(" + values + ")";
                ASSERT_EQ(a.SqlExecute(sql.c_str()), 1) << sql;
            });
    };
    NewAndOpen(File("nimbra.qvx"));
    ASSERT_EQ(nimbra.UpgradeArchive(), 1);
    fill(archive);

    TZorvanArchive reference(nullptr);
    ASSERT_TRUE(reference.New(File("riferimento.qvx").c_str(), dir.Path().c_str()));
    ASSERT_TRUE(reference.CreateTables(testsupport::CalcTables()));
    fill(reference);

    const std::vector<std::string> expected = Results(reference, 7);
    // The totals, three units, the totals row, nine instalments.
    ASSERT_EQ(expected.size(), 1u + 4u + 9u);
    EXPECT_EQ(expected[0], "days 90.000000 total 546.040000 residual 53.960000");
    EXPECT_EQ(Results(archive, 7), expected);
    EXPECT_TRUE(messages.empty());
}

} // namespace
