// A whole apportionment of 500 units and 20 tariff items (three of them
// formulas reading two parameters per unit), beside the same select
// statements walked alone through the archive component: the ratio shows
// what the calculation adds to the queries it cannot avoid.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "bench/Timing.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "tests/support/Calctables.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

using quilbase::clsString;

namespace {

constexpr int kUnits = 500;
constexpr int kItems = 20;
constexpr int kFormulaItems = 3;

struct CalcArchive {
    std::filesystem::path folder;
    std::unique_ptr<TZorvanArchive> archive;

    explicit CalcArchive(int units = kUnits) {
        folder =
            std::filesystem::path(benchsupport::ScratchFolder()) / ("calc" + std::to_string(units));
        std::filesystem::create_directories(folder);
        archive = std::make_unique<TZorvanArchive>(nullptr);
        archive->New((folder / "a.qvx").c_str(), (folder / "blob").c_str());
        archive->CreateTables(testsupport::CalcTables());
        Run("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,idLetturaResiduo,DataInizio,DataFine,Totale,Qta,TipoResiduo) "
            "values(1,1,1,1,2,0,'01/01/2023','31/12/2023',100000,0,0)");
        Run("insert into Condomini(idCondominio,Nome) values(1,'Bench')");
        Run("insert into Usi(idUso,Nome) values(1,'Domestico')");
        Run("insert into Usi(idUso,Nome) values(2,'Altro')");
        Run("insert into Tariffe(idTariffa,Ordine,Nome) values(1,1,'Tariffa')");
        Run("insert into Letture(idLettura,idCondominio,Data) values(1,1,'01/01/2023')");
        Run("insert into Letture(idLettura,idCondominio,Data) values(2,1,'31/12/2023')");
        Run("insert into Rate(idRata,idRiparto,Data,Percentuale) values(1,1,'31/03/2024',50)");
        Run("insert into Rate(idRata,idRiparto,Data,Percentuale) values(2,1,'30/06/2024',50)");
        for (int i = 0; i < kItems; ++i) {
            // Bands, readings, fixed, equal and proportional parts; three formulas.
            const int tipo = i == 5 || i == 11 || i == 17 ? 5 : i % 5;
            const std::string n = std::to_string(i + 1);
            Run("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                "Infinito,Formula,IVA) values(" +
                n + ",1," + n + "," + (i % 4 == 3 ? "2" : "0") + "," + std::to_string(tipo) +
                ",'Voce " + n + "',1.5,0,100,0,'A*K1+TOTALE*K2',10)");
        }
        for (int u = 1; u <= units; ++u) {
            const std::string n = std::to_string(u);
            Run("insert into Persone(idPersona,idCondominio,Nominativo) values(" + n + ",1,'P " +
                n + "')");
            Run("insert into Interni(idInterno,idCondominio,Ordine,Interno,idPersona,idUso) "
                "values(" +
                n + ",1," + std::to_string(units - u) + ",'Int " + n + "'," + n + "," +
                (u % 5 == 0 ? "2" : "1") + ")");
            Run("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura,NumPersone) "
                "values(" +
                n + ",1," + n + "," + std::to_string(u * 10) + ",2)");
            Run("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura,NumPersone) "
                "values(" +
                std::to_string(units + u) + ",2," + n + "," + std::to_string(u * 10 + 50 + u % 90) +
                ",2)");
            Run("insert into Parametri(idParametro,idInterno,Nome,Valore) values(" +
                std::to_string(2 * u) + "," + n + ",'K1',0.5)");
            Run("insert into Parametri(idParametro,idInterno,Nome,Valore) values(" +
                std::to_string(2 * u + 1) + "," + n + ",'K2',0.01)");
        }
    }
    void Run(const std::string& sql) { archive->SqlExecute(sql.c_str()); }
};

CalcArchive& Shared() {
    static CalcArchive archive;
    return archive;
}

double& QueriesTime() {
    static double nanoseconds = 0;
    return nanoseconds;
}

// Every row of a select read field by field, as the calculation reads it.
void Walk(TZorvanArchive& a, const std::string& sql, const char* const* fields) {
    const TZorvanQueryHandle query(a, sql.c_str());
    const int h = query.Get();
    while (!a.SqlEof(h)) {
        for (const char* const* f = fields; *f; ++f)
            benchmark::DoNotOptimize(a.SqlGetTextFieldByName(h, *f, -1));
        a.SqlNext(h);
    }
}

void BM_CalcQueriesAlone(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    static const char* const riparto[] = {"idCondominio", "Totale", "DataFine", nullptr};
    static const char* const interno[] = {"idInterno", "idUso", "Ordine", nullptr};
    static const char* const dettaglio[] = {"idInterno", "Lettura", "NumPersone", nullptr};
    static const char* const voce[] = {"idVoce", "Tipo", "Prezzo", "Formula", nullptr};
    static const char* const parametro[] = {"Nome", "Valore", nullptr};
    QueriesTime() = benchsupport::NanosecondsPerIteration(state, [&] {
        Walk(a, "select * from Riparti where idRiparto=1", riparto);
        Walk(a, "select * from Condomini where idCondominio=1", riparto);
        Walk(a, "select * from Interni where idCondominio=1 order by idInterno", interno);
        for (int l = 1; l <= 2; ++l)
            Walk(a,
                 "select * from Dettagli where idLettura=" + std::to_string(l) +
                     " order by idInterno",
                 dettaglio);
        Walk(a, "select * from Voci where idTariffa=1 order by Ordine,idUso,idVoce", voce);
        for (int u = 1; u <= kUnits; ++u) {
            const std::string n = std::to_string(u);
            Walk(a, "select * from Interni where idInterno=" + n, interno);
            for (int f = 0; f < kFormulaItems; ++f)
                Walk(a, "select * from Parametri where idInterno=" + n, parametro);
            benchmark::DoNotOptimize(a.QueryInt(
                ("select idPersona from Interni where idInterno=" + n).c_str(), 0, false));
        }
    });
}

void BM_Calcola(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    const double ours = benchsupport::NanosecondsPerIteration(state, [&] {
        clsRiparto riparto(&a, 1);
        benchmark::DoNotOptimize(riparto.Calcola());
    });
    if (QueriesTime() > 0) state.counters["vs_queries"] = ours / QueriesTime();
}

// The same apportionment over ten times the units: the ratio of the times
// shows how the calculation grows (linear work gives 10).
void BM_CalcolaGrowth(benchmark::State& state) {
    const auto time = [](CalcArchive& archive) {
        return benchsupport::SecondsPerCall(
            [&] {
                clsRiparto riparto(archive.archive.get(), 1);
                return riparto.Calcola();
            },
            0.5, 64);
    };
    static CalcArchive small(kUnits);
    static CalcArchive large(kUnits * 10);
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds = time(small);
        largeSeconds = time(large);
    }
    benchsupport::SetGrowthCounters(state, "ms_500", smallSeconds, "ms_5000", largeSeconds);
}

BENCHMARK(BM_CalcQueriesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calcola)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcolaGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
