// Calcolo: the checks of the benchmarks that compute an apportionment: a
// refused calculation is quick, and so is one that billed nobody; neither
// may pass for a fast one.
#pragma once

#include "bench/Timing.h"
#include "bench/Verdict.h"
#include "calc/Calcrecords.h"
#include "calc/Clsriparto.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport {

// What is wrong with a calculation that went through for units units,
// each with both readings; empty when nothing is: a row per unit and the
// totals row last, every row with the same cells; on every unit's row a
// cell of every item of the tariff in its order, the items of the unit's
// own use amounting to more than nothing, a total above zero that its
// cells before the total cell add up to, cent by cent, and that cell
// holding it; the units' totals adding up to the bill to the cent; and each
// cell of the totals row holding the sum of its column over the units, the
// last one the bill. A calculation that skipped the amounts would still
// share the bill, all of it as residual; one that lost a cell's cents on
// the way to a total, or to the totals row, would still bill in full.
inline std::string WhatIsNotBilled(clsRiparto& riparto, int units) {
    const clsTariffa* tariffa = riparto.Tariffa.get();
    const int rows = riparto.Calcoli.Count();
    if (!tariffa || rows != units + 1 || !riparto.Calcoli.Get(rows - 1)->IsTotale)
        return "the calculation did not give a row per unit and the totals";
    const clsCalcolo& totals = *riparto.Calcoli.Get(rows - 1);
    const int cells = totals.Importi.Count();
    // Each column's cents over the units, the totals row's to come.
    std::vector<std::int64_t> columns(static_cast<std::size_t>(std::max(cells, 0)), 0);
    std::int64_t billed = 0;
    for (int i = 0; i < units; ++i) {
        const clsCalcolo& row = *riparto.Calcoli.Get(i);
        const std::string unit = "unit " + std::to_string(row.idInterno);
        if (row.IsTotale || row.Importi.Count() < tariffa->Voci.Count())
            return unit + " has not a cell for every item";
        if (row.Importi.Count() != cells)
            return unit + " has " + std::to_string(row.Importi.Count()) +
                   " cells where the totals row has " + std::to_string(cells);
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
        // The cells up to the total cell, items, VAT and residual, are what
        // the unit pays: whole cents each, adding up to its total.
        std::int64_t sum = 0;
        for (int k = 0; k < cells; ++k) {
            const std::int64_t cents = Centesimi(row.Importi.Get(k)->Importo);
            columns[static_cast<std::size_t>(k)] += cents;
            if (k < cells - 1) sum += cents;
        }
        const clsImporto& totalCell = *row.Importi.Get(cells - 1);
        if (!totalCell.Voce || totalCell.Voce->Tipo != tvTotale ||
            Centesimi(totalCell.Importo) != Centesimi(row.Totale))
            return unit + "'s total cell does not hold its total";
        if (sum != Centesimi(row.Totale))
            return unit + "'s cells add up to " + std::to_string(sum) + " cents, its total is " +
                   std::to_string(Centesimi(row.Totale));
        billed += Centesimi(row.Totale);
    }
    if (billed != Centesimi(riparto.Totale)) return "the units' totals do not add up to the bill";
    // The totals row sums every column, the units' totals among them.
    for (int k = 0; k < cells; ++k)
        if (Centesimi(totals.Importi.Get(k)->Importo) != columns[static_cast<std::size_t>(k)])
            return "the totals row's cell " + std::to_string(k) + " holds " +
                   std::to_string(Centesimi(totals.Importi.Get(k)->Importo)) +
                   " cents, its column adds up to " +
                   std::to_string(columns[static_cast<std::size_t>(k)]);
    const clsImporto* total = cells > 0 ? totals.Importi.Get(cells - 1) : nullptr;
    if (!total || !total->Voce || total->Voce->Tipo != tvTotale ||
        Centesimi(total->Importo) != Centesimi(riparto.Totale))
        return "the totals row does not hold the bill";
    return {};
}

// A digest of what a calculation made: its rows in their order, each
// row's unit and the cents of every cell, folded (FNV-1a). Two
// calculations of one bill give the same; one that made other rows or
// cells, or none, another. Cheap beside the calculation it digests.
inline std::uint64_t Impronta(const clsRiparto& riparto) {
    std::uint64_t h = 14695981039346656037ULL;
    const auto fold = [&h](std::int64_t value) {
        for (int byte = 0; byte < 8; ++byte) {
            h ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xFF;
            h *= 1099511628211ULL;
        }
    };
    fold(riparto.Calcoli.Count());
    for (int i = 0; i < riparto.Calcoli.Count(); ++i) {
        const clsCalcolo& row = *riparto.Calcoli.Get(i);
        fold(row.idInterno);
        fold(row.Importi.Count());
        for (int k = 0; k < row.Importi.Count(); ++k)
            fold(Centesimi(row.Importi.Get(k)->Importo));
    }
    return h;
}

// Computes the apportionment of units units; when it is refused, or does
// not bill every unit as WhatIsNotBilled checks, the benchmark stops
// naming why. impronta, when given, receives the calculation's digest.
inline bool Calcolato(benchmark::State& state, clsRiparto& riparto, int units,
                      std::uint64_t* impronta = nullptr) {
    if (!riparto.Calcola()) {
        const std::string why =
            "the calculation refused the bill: " + std::string(riparto.Motivo().c_str());
        return Succeeded(state, false, why.c_str());
    }
    const std::string wrong = WhatIsNotBilled(riparto, units);
    if (impronta) *impronta = Impronta(riparto);
    return Succeeded(state, wrong.empty(), wrong.c_str());
}

// A fresh calculation of the bill idRiparto checked as Calcolato checks it;
// impronta, when given, receives its digest, which every timed calculation
// of the bill must give again (CalcolaUna).
inline bool Ricalcolato(benchmark::State& state, TZorvanArchive& archive, int idRiparto,
                        int units, std::uint64_t* impronta = nullptr) {
    clsRiparto riparto(&archive, idRiparto);
    return Calcolato(state, riparto, units, impronta);
}

// Why a timed calculation did not hold, for the benchmark's failure.
inline constexpr const char* kCalcoloDiverso =
    "a timed calculation was refused or made other amounts than the checked one";

// Whether a fixture's statements all ran (failed: the last one that did
// not, empty when all ran); when not, the benchmark stops naming it.
inline bool FixtureBuilt(benchmark::State& state, const std::string& failed) {
    const std::string why = "the fixture did not build: " + failed;
    return Succeeded(state, failed.empty(), why.c_str());
}

// One calculation of the bill idRiparto, for a timed loop: wrong turns
// true, and stays so, when the calculation is refused or what it made is
// not what the checked one made (its digest, impronta). Every timed call is
// checked, so a call that answered without calculating never passes for a
// fast one.
inline bool CalcolaUna(TZorvanArchive& archive, int idRiparto, std::uint64_t impronta,
                       bool& wrong) {
    clsRiparto riparto(&archive, idRiparto);
    const bool done = (Broken("calcolo") || riparto.Calcola()) && Impronta(riparto) == impronta;
    if (!done) wrong = true;
    return done;
}

} // namespace benchsupport
