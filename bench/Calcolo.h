// Calcolo: the check of the benchmarks that compute an apportionment: a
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

} // namespace benchsupport
