// Calcolo: the checks of the benchmarks that compute an apportionment: a
// refused calculation is quick, and so is one that billed nobody; neither
// may pass for a fast one.
#pragma once

#include "bench/Timing.h"
#include "calc/Clsriparto.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

namespace benchsupport {

// What is wrong with a calculation that went through for units units,
// each with both readings; empty when nothing is: a row per unit and the
// totals row last; on every unit's row a cell of every item of the tariff
// in its order, the items of the unit's own use amounting to more than
// nothing, and a total above zero; the units' totals adding up to the
// bill to the cent, as the totals row's last cell does. A calculation that
// skipped the amounts would still share the bill, all of it as residual.
inline std::string WhatIsNotBilled(clsRiparto& riparto, int units) {
    const clsTariffa* tariffa = riparto.Tariffa.get();
    const int rows = riparto.Calcoli.Count();
    if (!tariffa || rows != units + 1 || !riparto.Calcoli.Get(rows - 1)->IsTotale)
        return "the calculation did not give a row per unit and the totals";
    double billed = 0;
    for (int i = 0; i < units; ++i) {
        const clsCalcolo& row = *riparto.Calcoli.Get(i);
        const std::string unit = "unit " + std::to_string(row.idInterno);
        if (row.IsTotale || row.Importi.Count() < tariffa->Voci.Count())
            return unit + " has not a cell for every item";
        double own = 0;
        for (int k = 0; k < tariffa->Voci.Count(); ++k) {
            const clsVoce* voce = tariffa->Voci.Get(k);
            const clsImporto& cell = *row.Importi.Get(k);
            if (cell.Voce != voce) return unit + " has not its items in the tariff's order";
            if (voce->idUso == 0 || voce->idUso == row.idUso) own += cell.Importo;
        }
        if (!(own > 0) || !(row.Totale > 0))
            return unit + " is not billed for its items (items " + std::to_string(own) +
                   ", total " + std::to_string(row.Totale) + ")";
        billed += row.Totale;
    }
    // Whole cents each: their sum is the bill's cents, within a cent's part.
    const auto toTheCent = [&riparto](double amount) {
        return std::abs(amount - riparto.Totale) < 0.005;
    };
    if (!toTheCent(billed)) return "the units' totals do not add up to the bill";
    // The totals row sums every column, the units' totals among them.
    const clsCalcolo& totals = *riparto.Calcoli.Get(rows - 1);
    const clsImporto* total = totals.Importi.Get(totals.Importi.Count() - 1);
    if (!total || !total->Voce || total->Voce->Tipo != tvTotale || !toTheCent(total->Importo))
        return "the totals row does not hold the bill";
    return {};
}

// Computes the apportionment of units units; when it is refused, or does
// not bill every unit as WhatIsNotBilled checks, the benchmark stops
// naming why.
inline bool Calcolato(benchmark::State& state, clsRiparto& riparto, int units) {
    if (!riparto.Calcola()) {
        const std::string why =
            "the calculation refused the bill: " + std::string(riparto.Motivo().c_str());
        return Succeeded(state, false, why.c_str());
    }
    const std::string wrong = WhatIsNotBilled(riparto, units);
    return Succeeded(state, wrong.empty(), wrong.c_str());
}

// A fresh calculation of the bill idRiparto checked as Calcolato checks it,
// for a benchmark whose timed calculations only answered whether they
// went through.
inline bool Ricalcolato(benchmark::State& state, TZorvanArchive& archive, int idRiparto,
                        int units) {
    clsRiparto riparto(&archive, idRiparto);
    return Calcolato(state, riparto, units);
}

// Whether a fixture's statements all ran (failed: the last one that did
// not, empty when all ran); when not, the benchmark stops naming it.
inline bool FixtureBuilt(benchmark::State& state, const std::string& failed) {
    const std::string why = "the fixture did not build: " + failed;
    return Succeeded(state, failed.empty(), why.c_str());
}

// One calculation of the bill idRiparto, for a timed loop that checks after
// it: refused turns true, and stays so, when the calculation is refused.
inline bool CalcolaUna(TZorvanArchive& archive, int idRiparto, bool& refused) {
    clsRiparto riparto(&archive, idRiparto);
    const bool done = riparto.Calcola();
    if (!done) refused = true;
    return done;
}

} // namespace benchsupport
