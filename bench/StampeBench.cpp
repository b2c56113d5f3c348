// The three apportionment prints on one apportionment of 300 units and 15
// tariff items, each beside the calculation alone on the same data: the
// table (calculation, rows written into the grid, layout of the preview),
// and the Prepare of the generic and of the postal slips. The ratios show
// what a print costs on top of the calculation it cannot do without.
#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "bench/Application.h"
#include "bench/Timing.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "print/Quilgrid.h"
#include "tests/support/Calctables.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

using quilbase::clsString;

namespace {

constexpr int kUnits = 300;
constexpr int kItems = 15;

struct PrintArchive {
    std::unique_ptr<TZorvanArchive> archive;

    PrintArchive() {
        const auto folder = std::filesystem::path(benchsupport::ScratchFolder()) / "stampe";
        std::filesystem::create_directories(folder);
        archive = std::make_unique<TZorvanArchive>(nullptr);
        archive->New((folder / "a.qvx").c_str(), (folder / "blob").c_str());
        archive->CreateTables(testsupport::CalcTables());
        Run("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,idLetturaResiduo,DataInizio,DataFine,Totale,Qta,TipoResiduo) "
            "values(1,1,1,1,2,0,'01/01/2023','31/12/2023',500000,0,1)");
        Run("insert into Condomini(idCondominio,Nome,IBAN) values(1,'Bench',"
            "'IT60X0542811101000000123456')");
        Run("insert into Usi(idUso,Nome) values(1,'Domestico')");
        Run("insert into Tariffe(idTariffa,Ordine,Nome) values(1,1,'Tariffa')");
        Run("insert into Letture(idLettura,idCondominio,Data,UM) values(1,1,'01/01/2023','mc')");
        Run("insert into Letture(idLettura,idCondominio,Data,UM) values(2,1,'31/12/2023','mc')");
        for (int r = 1; r <= 3; ++r)
            Run("insert into Rate(idRata,idRiparto,Data,Percentuale) values(" + std::to_string(r) +
                ",1,'30/0" + std::to_string(r + 3) + "/2024',33)");
        for (int i = 0; i < kItems; ++i) {
            // Bands, readings, fixed, equal and proportional parts, two VAT rates.
            const std::string n = std::to_string(i + 1);
            Run("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                "Infinito,IVA) values(" +
                n + ",1," + n + ",0," + std::to_string(i % 5) + ",'Voce " + n + "',1.5,0,100,0," +
                (i % 2 ? "10" : "22") + ")");
        }
        for (int u = 1; u <= kUnits; ++u) {
            const std::string n = std::to_string(u);
            Run("insert into Persone(idPersona,Nominativo,Indirizzo,CAP,Comune,Provincia) values(" +
                n + ",'Persona " + n + "','Via " + n + "','27100','Pavia','PV')");
            Run("insert into Interni(idInterno,idCondominio,Ordine,Interno,idPersona,idUso) "
                "values(" +
                n + ",1," + n + ",'Int " + n + "'," + n + ",1)");
            Run("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura,NumPersone) "
                "values(" +
                n + ",1," + n + "," + std::to_string(u * 10) + ",2)");
            Run("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura,NumPersone) "
                "values(" +
                std::to_string(kUnits + u) + ",2," + n + "," +
                std::to_string(u * 10 + 40 + u % 70) + ",2)");
        }
    }
    void Run(const std::string& sql) { archive->SqlExecute(sql.c_str()); }
};

PrintArchive& Shared() {
    static PrintArchive archive;
    return archive;
}

double& CalcolaTime() {
    static double nanoseconds = 0;
    return nanoseconds;
}

void Ratio(benchmark::State& state, double ours) {
    if (CalcolaTime() > 0) state.counters["vs_calcola"] = ours / CalcolaTime();
}

void BM_StampeCalcolaAlone(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    CalcolaTime() = benchsupport::NanosecondsPerIteration(state, [&] {
        clsRiparto riparto(&a, 1);
        benchmark::DoNotOptimize(riparto.Calcola());
    });
}

// The table as the print build makes it: computed, attached, printed, laid out.
void BM_StampaRiparto(benchmark::State& state) {
    benchsupport::NeedApplication();
    TZorvanArchive& a = *Shared().archive;
    TQuilGrid grid(nullptr);
    grid.SetPageWidthDmm(2100);
    grid.SetPageHeightDmm(2970);
    grid.SetPageOrientation(1);
    const double ours = benchsupport::NanosecondsPerIteration(state, [&] {
        clsStampaRiparto stampa(&a, 0, 1);
        stampa.Riparto().Calcola();
        stampa.AttachPrinter(&grid, false, clsString(), 0);
        benchmark::DoNotOptimize(stampa.Print(0));
        stampa.AttachPrinter(nullptr, false, clsString(), 0);
    });
    state.counters["pages"] = grid.TotalPages();
    Ratio(state, ours);
}

void BM_PrepareBollettini(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    clsStampaBollettini stampa(&a, 0, 1);
    stampa.Riparto().Calcola();
    int sets = 0;
    const double ours =
        benchsupport::NanosecondsPerIteration(state, [&] { sets = stampa.Prepare(1); });
    state.counters["sets"] = sets;
    Ratio(state, ours);
}

void BM_PrepareBollettiniPostali(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    {
        // The instalments the postal slips read.
        clsRiparto riparto(&a, 1);
        riparto.Calcola();
    }
    int sets = 0;
    const double ours = benchsupport::NanosecondsPerIteration(state, [&] {
        clsStampaBollettiniPostali stampa(&a, 0, 1);
        stampa.Prepare(1);
        sets = stampa.Sets().Count();
    });
    state.counters["sets"] = sets;
    Ratio(state, ours);
}

BENCHMARK(BM_StampeCalcolaAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampaRiparto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareBollettini)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareBollettiniPostali)->Unit(benchmark::kMillisecond);

} // namespace
