// Formula evaluation against muparser evaluating the same formulas.
//
// Each formula is parsed and evaluated on every iteration, as the system does
// (it keeps no compiled form); muparser is given its expression again each
// time, so it parses too. Cases run in pairs, Formula/N/muparser first: it
// stores its time per evaluation, and ours then reports "vs_muparser", its own
// time divided by muparser's (below 1: faster). items_per_second is
// evaluations per second. Without muparser the cases of ours run alone.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "bench/Timing.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <string>

#ifdef NIMBRA_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

struct Formula {
    const char* label;
    const char* text;
    int variables; // named v1 .. vN, holding 1.5, 2.5, ...
    double value;  // what it evaluates to
};

const Formula kFormulas[] = {
    {"vars0", "(1+2)*3-4/5+2^3*(7-6)", 0, 16.2},
    {"vars3", "v1*v2+v3-(v1/v2)*v3", 3, 5.15},
    {"vars20", "v1+v2*v3-v4/v5+v6*v7-v8+v9*v10+v11-v12*v13+v14/v15+v16-v17*v18+v19-v20", 20,
     -315.13269794721407},
};

// Whether a side's last evaluation gave the formula's value (to a part in
// 10^9, the digits a number's text keeps); when not, the case stops.
bool Evaluated(benchmark::State& state, const Formula& formula, double value) {
    return benchsupport::Succeeded(
        state, std::abs(value - formula.value) <= 1e-9 * std::abs(formula.value),
        "the formula did not evaluate to its value");
}

double VariableValue(int i) {
    return i + 0.5;
}

// "v1", "v2", ...; appended rather than concatenated, which keeps GCC 12's
// false -Wrestrict report about std::string's operator+ away.
std::string VariableName(int n) {
    std::string name = "v";
    name += std::to_string(n);
    return name;
}

double& MuparserTime(int formula) {
    static double times[std::size(kFormulas)] = {};
    return times[formula];
}

template <typename Body> double TimePerIteration(benchmark::State& state, Body&& body) {
    const double nanoseconds = benchsupport::NanosecondsPerIteration(state, body);
    state.SetItemsProcessed(state.iterations());
    return nanoseconds;
}

#ifdef NIMBRA_HAVE_MUPARSER
void BM_FormulaMuparser(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const Formula& formula = kFormulas[index];
    mu::Parser parser;
    double values[32];
    for (int i = 0; i < formula.variables; ++i) {
        values[i] = VariableValue(i + 1);
        parser.DefineVar(VariableName(i + 1), &values[i]);
    }
    const std::string text = formula.text;
    double value = 0;
    MuparserTime(index) = TimePerIteration(state, [&] {
        parser.SetExpr(text);
        benchmark::DoNotOptimize(value = parser.Eval());
    });
    if (!Evaluated(state, formula, value)) MuparserTime(index) = 0;
    state.SetLabel(formula.label);
}
#endif

void BM_FormulaOurs(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const Formula& formula = kFormulas[index];
    zorvan::clsArchivio archive;
    zorvan::clsParser& parser = *archive.GetCurrentUser();
    for (int i = 0; i < formula.variables; ++i) {
        const std::string name = VariableName(i + 1);
        parser.AddVariable2(name.c_str(), zorvan::clsOperando(VariableValue(i + 1)));
    }
    const quilbase::clsString text(formula.text);
    quilbase::clsString result;
    if (parser.Compute(text, result, false) != 0) {
        state.SkipWithError("the formula does not evaluate");
        return;
    }
    const double ours = TimePerIteration(
        state, [&] { benchmark::DoNotOptimize(parser.Compute(text, result, false)); });
    if (!Evaluated(state, formula, quilbase::StrToDouble(result.c_str(), false))) return;
    if (MuparserTime(index) > 0) state.counters["vs_muparser"] = ours / MuparserTime(index);
    state.SetLabel(formula.label);
}

#ifdef NIMBRA_HAVE_MUPARSER
BENCHMARK(BM_FormulaMuparser)->DenseRange(0, 2);
#endif
BENCHMARK(BM_FormulaOurs)->DenseRange(0, 2);

} // namespace
