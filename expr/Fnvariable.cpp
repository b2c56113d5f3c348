// Fnvariable: the variable and option functions FV, FVAR, FVARN, FVAROK,
// FVARKO, FNOTA, FVARNAMES, FSET, FSETVARS, FSWAP, FSETOPT and FGETOPT.
// They are how formulas keep state between evaluations: every setter writes
// the parser's current scope (or its options) and outlives the formula that
// called it. Lookups walk the scopes from the current one down; a missing
// variable is never an error, the readers give their defaults. Each checks
// its argument count first (error 8).
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "expr/Clsvariabili.h"

#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// FV, FVAR, FVARN: a copy of the variable with its kind; when it is missing
// FV gives the empty text and FVAR and FVARN the text "0". FVARN then makes
// the result its number reading.
template <bool ZeroWhenMissing, bool AsNumber> int ReadVariable(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    clsOperando value;
    if (!call.parser.LookupVariable(call.ArgText(0), value) && ZeroWhenMissing) value.SetText("0");
    if constexpr (AsNumber) value.SetNumber(value.GetNumber());
    call.Result().Assign(value);
    return kErrOk;
}

// FVAROK and FVARKO: the number 1 or 0 for whether the variable exists.
template <bool WhenFound> int TestVariable(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    clsOperando value;
    const bool found = call.parser.LookupVariable(call.ArgText(0), value);
    call.Result().SetInt(found == WhenFound ? 1 : 0);
    return kErrOk;
}

// FNOTA(list, ...): 1 when some note of the comma-separated lists has its
// variable NOTA_<name>.
int Fnota(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    bool found = false;
    clsOperando value;
    for (int i = 0; i < call.n && !found; ++i) {
        const clsString list = call.ArgText(i);
        int pos = 0;
        do {
            const clsString item = quilbase::GetToken(list, ',', pos);
            found = call.parser.LookupVariable("NOTA_" + item, value);
        } while (!found && pos >= 0);
    }
    call.Result().SetInt(found ? 1 : 0);
    return kErrOk;
}

// FVARNAMES(filter [, separator]): the variables of every scope, from scope
// 0 up to the current one; with a separator as name=value pairs, without one
// as names joined by ",".
int Fvarnames(BuiltinCall& call) {
    if (call.n != 1 && call.n != 2) return call.Fail(kErrParameterCount);
    const clsString filter = call.ArgText(0);
    clsString separator = call.ArgText(1);
    const bool withValues = !separator.IsEmpty();
    if (!withValues) separator = ",";
    clsString result;
    for (int s = 0; s <= call.parser.GetCurrentScope(); ++s) {
        const clsVariabili* scope = call.parser.GetScope(s);
        if (!scope) continue;
        // The separator stands before every later scope's list, also an
        // empty one, once something was listed.
        if (s > 0 && !result.IsEmpty()) result += separator;
        result += scope->List(separator, filter, withValues, filter.IsEmpty());
    }
    call.Result().SetText(result);
    return kErrOk;
}

// FSET(name, value, ...): each value copied with its kind; the last one is
// the result.
int Fset(BuiltinCall& call) {
    if (call.n < 2 || call.n % 2 != 0) return call.Fail(kErrParameterCount);
    for (int i = 0; i + 1 < call.n; i += 2)
        call.parser.AddVariable2(call.ArgText(i), *call.Arg(i + 1));
    const clsOperando last = *call.Arg(call.n - 1);
    call.Result().Assign(last);
    return kErrOk;
}

// FSETVARS(assignments, separator, keep): name=value pairs cut at the
// separator's first byte, stored as texts; answers how many pairs were read.
int Fsetvars(BuiltinCall& call) {
    if (call.n != 3) return call.Fail(kErrParameterCount);
    const clsString text = call.ArgText(0);
    const clsString separatorText = call.ArgText(1);
    // Without a separator each value runs to the end of the text.
    const char separator = separatorText.IsEmpty() ? '\0' : separatorText[0];
    if (call.ArgNumber(2) == 0) call.parser.ClearVariables();
    int count = 0;
    int pos = 0;
    do {
        const clsString name = quilbase::GetToken(text, '=', pos);
        const clsString value = quilbase::GetToken(text, separator, pos);
        if (!name.IsEmpty()) call.parser.AddVariable2(name, clsOperando(value));
        ++count;
    } while (pos >= 0);
    call.Result().SetInt(count);
    return kErrOk;
}

// FSWAP(name, value): the previous value (the number 0 when there was none);
// the variable then holds the value's text.
int Fswap(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const clsString name = call.ArgText(0);
    clsOperando previous;
    if (!call.parser.LookupVariable(name, previous)) previous.SetInt(0);
    call.parser.AddVariable2(name, clsOperando(call.ArgText(1)));
    call.Result().Assign(previous);
    return kErrOk;
}

int Fsetopt(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const clsString value = call.ArgText(1);
    call.parser.SetOption(call.ArgText(0), value);
    call.Result().SetText(value);
    return kErrOk;
}

int Fgetopt(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    call.Result().SetText(call.parser.Options().ValueOf(call.ArgText(0)));
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFNOTA, &Fnota},
    {fnFV, &ReadVariable<false, false>},
    {fnFVAR, &ReadVariable<true, false>},
    {fnFVARN, &ReadVariable<true, true>},
    {fnFVARNAMES, &Fvarnames},
    {fnFVAROK, &TestVariable<true>},
    {fnFVARKO, &TestVariable<false>},
    {fnFSET, &Fset},
    {fnFSETVARS, &Fsetvars},
    {fnFSWAP, &Fswap},
    {fnFSETOPT, &Fsetopt},
    {fnFGETOPT, &Fgetopt},
};

} // namespace

const BuiltinFamily kVariableFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
