// A whole apportionment of 500 units and 20 tariff items (three of them
// formulas reading two parameters per unit; items for every use and for
// each of the units' two uses, so every unit is billed), beside the same
// select statements walked alone through the archive component: the ratio
// shows what the calculation adds to the queries it cannot avoid. Every
// case stops with an error, naming the reason, when the calculation refuses
// the bill: a refusal is fast and must never pass for a calculation.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "bench/Calcolo.h"
#include "bench/Callcost.h"
#include "bench/Timing.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "tests/support/Calctables.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kUnits = 500;
constexpr int kItems = 20;
constexpr int kFormulaItems = 3;

// Items for every use (0) and for each use of the units (1 and 2).
const char* UsoVoce(int item) {
    switch (item % 4) {
    case 1:
        return "1";
    case 3:
        return "2";
    default:
        return "0";
    }
}

struct CalcArchive {
    std::filesystem::path folder;
    std::unique_ptr<TZorvanArchive> archive;

    explicit CalcArchive(int units = kUnits) : units(units) {
        folder =
            std::filesystem::path(benchsupport::ScratchFolder()) / ("calc" + std::to_string(units));
        std::filesystem::create_directories(folder);
        archive = std::make_unique<TZorvanArchive>(nullptr);
        if (!archive->New((folder / "a.qvx").c_str(), (folder / "blob").c_str()))
            failed = "a new archive";
        else if (!archive->CreateTables(testsupport::CalcTables()))
            failed = "the calculation's tables";
        // The bill grows with the units, so each unit's share of the residual
        // (the bill less what the items make) is alike at every size: a bill
        // fixed at the small size leaves the larger archive's units owing
        // less than nothing.
        Run("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,idLetturaResiduo,DataInizio,DataFine,Totale,Qta,TipoResiduo) "
            "values(1,1,1,1,2,0,'01/01/2023','31/12/2023'," +
            std::to_string(200 * units) + ",0,0)");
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
                n + ",1," + n + "," + UsoVoce(i) + "," + std::to_string(tipo) + ",'Voce " + n +
                "',1.5,0,100,0,'A*K1+TOTALE*K2',10)");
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
    void Run(const std::string& sql) {
        if (archive->SqlExecute(sql.c_str()) != 1) failed = sql;
    }
    // The last statement of the fixture that failed; empty when all ran.
    std::string failed;
    // Every unit has both readings: the calculation bills them all.
    int units;
};

// Whether the fixture was built and one calculation on it bills every
// unit; when not, the benchmark stops saying why.
bool Computes(benchmark::State& state, CalcArchive& archive, std::uint64_t* impronta = nullptr) {
    if (!benchsupport::FixtureBuilt(state, archive.failed)) return false;
    return benchsupport::Ricalcolato(state, *archive.archive, 1, archive.units, impronta);
}

CalcArchive& Shared() {
    static CalcArchive archive;
    return archive;
}

// The archive of units units: the shared one, or one of that size made once.
CalcArchive& OfUnits(int units) {
    if (units == kUnits) return Shared();
    static std::map<int, std::unique_ptr<CalcArchive>> made;
    std::unique_ptr<CalcArchive>& archive = made[units];
    if (!archive) archive = std::make_unique<CalcArchive>(units);
    return *archive;
}

double& QueriesTime() {
    static double nanoseconds = 0;
    return nanoseconds;
}

// Every row of a select read field by field, as the calculation reads it;
// answers the rows read.
int Walk(TZorvanArchive& a, const std::string& sql, const char* const* fields) {
    const TZorvanQueryHandle query(a, sql.c_str());
    const int h = query.Get();
    int rows = 0;
    while (!a.SqlEof(h)) {
        for (const char* const* f = fields; *f; ++f)
            benchmark::DoNotOptimize(a.SqlGetTextFieldByName(h, *f, kPlainField));
        a.SqlNext(h);
        ++rows;
    }
    return rows;
}

void BM_CalcQueriesAlone(benchmark::State& state) {
    if (!benchsupport::FixtureBuilt(state, Shared().failed)) return;
    TZorvanArchive& a = *Shared().archive;
    static const char* const riparto[] = {"idCondominio", "Totale", "DataFine", nullptr};
    static const char* const interno[] = {"idInterno", "idUso", "Ordine", nullptr};
    static const char* const dettaglio[] = {"idInterno", "Lettura", "NumPersone", nullptr};
    static const char* const voce[] = {"idVoce", "Tipo", "Prezzo", "Formula", nullptr};
    static const char* const parametro[] = {"Nome", "Valore", nullptr};
    // The rows the selects find on the fixture, every payer among them.
    constexpr int kRows = 2 + kUnits + 2 * kUnits + kItems + kUnits * (1 + 2 * kFormulaItems);
    int rows = 0;
    QueriesTime() = benchsupport::NanosecondsPerIteration(state, [&] {
        rows = Walk(a, "select * from Riparti where idRiparto=1", riparto);
        rows += Walk(a, "select * from Condomini where idCondominio=1", riparto);
        rows += Walk(a, "select * from Interni where idCondominio=1 order by idInterno", interno);
        for (int l = 1; l <= 2; ++l)
            rows += Walk(a,
                         "select * from Dettagli where idLettura=" + std::to_string(l) +
                             " order by idInterno",
                         dettaglio);
        rows += Walk(a, "select * from Voci where idTariffa=1 order by Ordine,idUso,idVoce", voce);
        for (int u = 1; u <= kUnits; ++u) {
            const std::string n = std::to_string(u);
            rows += Walk(a, "select * from Interni where idInterno=" + n, interno);
            for (int f = 0; f < kFormulaItems; ++f)
                rows += Walk(a, "select * from Parametri where idInterno=" + n, parametro);
            if (a.QueryInt(("select idPersona from Interni where idInterno=" + n).c_str(), 0) != u)
                rows = -1;
        }
    });
    if (!benchsupport::Succeeded(state, rows == kRows, "the selects did not read every row"))
        QueriesTime() = 0;
}

void BM_Calcola(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    std::uint64_t impronta = 0;
    if (!Computes(state, Shared(), &impronta)) return;
    bool wrong = false;
    const double ours = benchsupport::NanosecondsPerIteration(
        state, [&] { benchsupport::CalcolaUna(a, 1, impronta, wrong); });
    if (!benchsupport::Succeeded(state, !wrong, benchsupport::kCalcoloDiverso) ||
        !Computes(state, Shared()))
        return;
    if (QueriesTime() > 0) state.counters["vs_queries"] = ours / QueriesTime();
}

// The same apportionment over ten times the units: the ratio of the times
// shows how the calculation grows (linear work gives 10). The two sizes are
// measured in turn, round after round, and each reports its median round,
// wall and processor time, so a burst of the machine's other work moves
// neither much.
void BM_CalcolaGrowth(benchmark::State& state) {
    bool wrong = false;
    const auto cost = [&wrong](CalcArchive& archive, std::uint64_t impronta) {
        return benchsupport::CostPerCall(
            [&] { return benchsupport::CalcolaUna(*archive.archive, 1, impronta, wrong); }, 0.2,
            64);
    };
    static CalcArchive small(kUnits);
    static CalcArchive large(kUnits * 10);
    std::uint64_t smallImpronta = 0;
    std::uint64_t largeImpronta = 0;
    if (!Computes(state, small, &smallImpronta) || !Computes(state, large, &largeImpronta)) return;
    constexpr int kRounds = 5;
    std::vector<benchsupport::CallCost> smallRounds;
    std::vector<benchsupport::CallCost> largeRounds;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            smallRounds.push_back(cost(small, smallImpronta));
            largeRounds.push_back(cost(large, largeImpronta));
        }
    }
    if (!benchsupport::Succeeded(state, !wrong, benchsupport::kCalcoloDiverso) ||
        !Computes(state, small) || !Computes(state, large))
        return;
    const benchsupport::CallCost smallCost = benchsupport::MedianCost(smallRounds);
    const benchsupport::CallCost largeCost = benchsupport::MedianCost(largeRounds);
    benchsupport::SetGrowthCounters(state, "ms_500", smallCost.wallSeconds, "ms_5000",
                                    largeCost.wallSeconds);
    benchsupport::SetCostGrowthCounters(state, "500", smallCost, "5000", largeCost);
}

// The first calculation on an archive just opened from its file, beside
// the calculations after it on the same archive: what the first call pays
// to build what the later ones find ready. Medians of several archives.
void BM_CalcolaFirst(benchmark::State& state) {
    CalcArchive& shared = OfUnits(static_cast<int>(state.range(0)));
    std::uint64_t impronta = 0;
    if (!Computes(state, shared, &impronta)) return;
    const clsString file((shared.folder / "first.qvx").c_str());
    if (!benchsupport::Succeeded(state, shared.archive->SaveAs(file, {}),
                                 "the archive cannot be saved"))
        return;
    constexpr int kRounds = 7;
    std::vector<double> firsts;
    std::vector<double> warms;
    bool wrong = false;
    for (auto _ : state) {
        for (int round = 0; round < kRounds && !wrong; ++round) {
            TZorvanArchive archive(nullptr);
            archive.SetArchive(file);
            archive.SetConnected(true);
            if (!benchsupport::Succeeded(state, archive.GetConnected(),
                                         "the saved archive does not load"))
                return;
            // The archive read from its file bills as the one it was saved
            // from, every call.
            const auto calcola = [&] {
                return benchsupport::CalcolaUna(archive, 1, impronta, wrong);
            };
            firsts.push_back(benchsupport::SecondsPerCall(calcola, 0, 1));
            warms.push_back(benchsupport::SecondsPerCall(calcola, 0.1));
            if (round == 0 && !benchsupport::Ricalcolato(state, archive, 1, shared.units)) return;
        }
    }
    if (!benchsupport::Succeeded(state, !wrong, benchsupport::kCalcoloDiverso)) return;
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double first = median(firsts);
    const double warm = median(warms);
    state.counters["first_ms"] = first * 1e3;
    state.counters["warm_ms"] = warm * 1e3;
    state.counters["first_vs_warm"] = warm > 0 ? first / warm : 0;
}

// The first calculation of a process that has just opened the archive,
// as a person's first "Calcola riparto" after the program starts, beside
// the later ones of the same process (bench/tools/Calcolafirst.cpp, which
// checks every one); each iteration is one process, the figures the
// medians of theirs.
void BM_CalcolaFirstProcess(benchmark::State& state) {
    CalcArchive& source = OfUnits(static_cast<int>(state.range(0)));
    if (!Computes(state, source)) return;
    const std::string file = (source.folder / "process.qvx").string();
    if (!benchsupport::Succeeded(state, source.archive->SaveAs(clsString(file.c_str()), {}),
                                 "the archive cannot be saved"))
        return;
    const std::string command = std::string(NIMBRA_CALCOLAFIRST_TOOL) + " '" + file + "' " +
                                std::to_string(source.units);
    std::vector<double> firsts, laters, ratios, cpuRatios;
    for (auto _ : state) {
        std::FILE* child = popen(command.c_str(), "r");
        double first = 0, later = 0, firstCpu = 0, laterCpu = 0;
        const bool read = child && std::fscanf(child, "%lf %lf %lf %lf", &first, &later,
                                               &firstCpu, &laterCpu) == 4;
        const int status = child ? pclose(child) : -1;
        if (!benchsupport::Succeeded(state, read && status == 0 && later > 0 && laterCpu > 0,
                                     "a calculation of the fresh process failed its check"))
            return;
        firsts.push_back(first);
        laters.push_back(later);
        ratios.push_back(first / later);
        cpuRatios.push_back(firstCpu / laterCpu);
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["first_ms"] = median(firsts) * 1e3;
    state.counters["later_ms"] = median(laters) * 1e3;
    state.counters["first_vs_later"] = median(ratios);
    state.counters["first_vs_later_cpu"] = median(cpuRatios);
}

BENCHMARK(BM_CalcQueriesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calcola)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcolaGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcolaFirst)->Arg(kUnits)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcolaFirstProcess)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
