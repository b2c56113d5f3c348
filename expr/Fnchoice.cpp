// Fnchoice: the choice and validation functions FSELECT, FEQ, FVALIDATE and
// FPARSE. FSELECT and FEQ match text forms without regard to letter case and
// with equal length (so 1 matches "1" but not "1.0"); FVALIDATE runs its test
// formulas on a level of its own, so the calling evaluation's stacks stay as
// they were, and leaves the variable "$" holding the last value tried; FPARSE
// lists the names a formula refers to through the formula compiler. All four
// answer texts and fail with error 8 on a count they do not accept.
//
// FSELECT with an even count ends with a candidate that has no value: when it
// is the one that matches, the missing value reads as the empty text (the
// stack is never read above the call's arguments).
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Builtins.h"
#include "expr/Clsformula.h"
#include "expr/Clsparser.h"

#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

bool SameText(const clsString& a, const clsString& b) {
    return a.Length() == b.Length() && a.Compare(b, false) == 0;
}

// FSELECT(key, candidate, value, candidate, value, ...).
int Fselect(BuiltinCall& call) {
    if (call.n < 4) return call.Fail(kErrParameterCount);
    const clsString key = call.ArgText(0);
    clsString chosen;
    for (int i = 1; i < call.n; i += 2) {
        if (SameText(key, call.ArgText(i))) {
            chosen = call.ArgText(i + 1); // empty past the last argument
            break;
        }
    }
    call.Result().SetText(chosen);
    return kErrOk;
}

// FEQ(key, candidate, ...): "1" when some candidate matches, else "0".
int Feq(BuiltinCall& call) {
    if (call.n < 2) return call.Fail(kErrParameterCount);
    const clsString key = call.ArgText(0);
    bool found = false;
    for (int i = 1; i < call.n && !found; ++i)
        found = SameText(key, call.ArgText(i));
    call.Result().SetText(found ? "1" : "0");
    return kErrOk;
}

// FVALIDATE(test, value, test, value, ...): the first value whose test holds
// with "$" set to it; failing tests count as not passed.
int Fvalidate(BuiltinCall& call) {
    if (call.n < 2 || call.n % 2 != 0) return call.Fail(kErrParameterCount);
    clsString chosen;
    for (int i = 0; i + 1 < call.n; i += 2) {
        const clsString test = call.ArgText(i);
        const clsString value = call.ArgText(i + 1);
        call.parser.AddVariable2("$", clsOperando(value));
        clsString result;
        // Each test on the level just above the caller's (the same state
        // every time), never on the caller's own.
        const int code = call.parser.Solve(test, result, false, true);
        if (code == kErrOk && result.ToDouble(0) != 0) {
            chosen = value;
            break;
        }
    }
    call.Result().SetText(chosen);
    return kErrOk;
}

// FPARSE(mode, formula): the names the formula refers to, joined by ",".
int Fparse(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const clsString mode = call.ArgText(0);
    if (!SameText(mode, "P") && !SameText(mode, "PARAMETERS")) return call.Fail(kErrParameterCount);
    const quilbase::clsFormula formula(call.ArgText(1), true);
    quilbase::clsStrings names;
    formula.ListNames(names, true);
    call.Result().SetText(names.Join(","));
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFPARSE, &Fparse},
    {fnFSELECT, &Fselect},
    {fnFVALIDATE, &Fvalidate},
    {fnFEQ, &Feq},
};

} // namespace

const BuiltinFamily kChoiceFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
