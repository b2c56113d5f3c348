// Calcolo: the checks of the benchmarks that compute an apportionment: a
// refused calculation is quick, and must never pass for a fast one.
#pragma once

#include "bench/Timing.h"
#include "calc/Clsriparto.h"

#include <benchmark/benchmark.h>
#include <string>

namespace benchsupport {

// Computes the apportionment; when it is refused, or gives no rows, the
// benchmark stops naming the reason the calculation gave.
inline bool Calcolato(benchmark::State& state, clsRiparto& riparto) {
    const bool done = riparto.Calcola() && riparto.Calcoli.Count() > 0;
    const std::string why =
        "the calculation refused the bill: " + std::string(riparto.Motivo().c_str());
    return Succeeded(state, done, why.c_str());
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
