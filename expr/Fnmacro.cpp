// Fnmacro: the macro functions FMACRO, FMACROGET, FMACROADD, FMACRODEL and
// FMACROCLEAR over the parser's macro list (named formula texts whose
// placeholders #1#, #2#, ... stand for the call's values). FMACRO evaluates
// the filled-in body on a level of its own, so the calling evaluation's
// stacks stay as they were and an error of the body stays in that level: a
// failing body gives the empty text. Each checks its argument count first
// (error 18).
//
// A macro may call macros, itself included: nesting deeper than
// clsParser::kMaxNestedLevels evaluation levels fails with error 18, so a body that calls
// itself without end cannot exhaust memory or the call stack.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// The body of the macro named by argument 0 with placeholder k replaced by
// the text of argument k, k = 1, 2, ... in turn (a value that holds a later
// placeholder is filled by the later step); empty for an unknown name.
clsString FilledBody(const BuiltinCall& call) {
    clsString body = call.parser.Macros().ValueOf(call.ArgText(0));
    if (body.IsEmpty()) return body;
    for (int k = 1; k < call.n; ++k) {
        const clsString placeholder = clsString("#") + k + "#";
        body.Replace(placeholder, call.ArgText(k));
    }
    return body;
}

// FMACROGET(name, value, ...): the filled-in body; an unknown name (or an
// empty body) leaves argument 0 as it is.
int Fmacroget(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrMacro);
    const clsString body = FilledBody(call);
    if (!body.IsEmpty()) call.Result().SetText(body);
    return kErrOk;
}

// FMACRO(name, value, ...): the result of evaluating the filled-in body.
int Fmacro(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrMacro);
    const clsString body = FilledBody(call);
    if (body.IsEmpty()) return kErrOk;
    if (call.parser.GetLevel() >= clsParser::kMaxNestedLevels) return call.Fail(kErrMacro);
    clsString result;
    if (call.parser.Solve(body, result, call.applySubstitutions, true) != kErrOk)
        result.Truncate(0);
    call.Result().SetText(result);
    return kErrOk;
}

// FMACROADD(name, body): "^^" stands for a double quote and the bytes C2 B0
// for an apostrophe in the stored body.
int Fmacroadd(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrMacro);
    const clsString name = call.ArgText(0);
    if (name.IsEmpty()) return kErrOk;
    clsString body = call.ArgText(1);
    body.Replace("^^", "\"");
    body.Replace("\xC2\xB0", "'");
    call.parser.SetMacro(name, body);
    return kErrOk;
}

int Fmacrodel(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrMacro);
    const clsString name = call.ArgText(0);
    if (!name.IsEmpty()) call.parser.DeleteMacro(name);
    return kErrOk;
}

// FMACROCLEAR(): writes no value.
int Fmacroclear(BuiltinCall& call) {
    if (call.n != 0) return call.Fail(kErrMacro);
    call.parser.ClearMacros();
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFMACRO, &Fmacro},       {fnFMACROGET, &Fmacroget},     {fnFMACROADD, &Fmacroadd},
    {fnFMACRODEL, &Fmacrodel}, {fnFMACROCLEAR, &Fmacroclear},
};

} // namespace

const BuiltinFamily kMacroFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
