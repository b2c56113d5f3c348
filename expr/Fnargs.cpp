// Fnargs: the argument and text functions FP, FN, FE, FQ, FS, FSS, FSUBST and
// FMID. Each picks, converts, quotes, joins or cuts the text forms of its
// arguments; an error operand among them counts as its empty text and never
// makes the result an error. FP and FN never fail; the others check their
// argument counts first (FE and FQ with error 10, the rest with error 8).
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <cstdint>
#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// FP(n, a1, a2, ...): the text of argument n, empty when n is out of range.
int Fp(BuiltinCall& call) {
    clsOperando result;
    if (call.n > 0) {
        const int index = call.ArgInt(0);
        if (index >= 1 && index <= call.n - 1) result.Concat(*call.Arg(index));
    }
    call.Result().Assign(result);
    return kErrOk;
}

// FN(x, ...): the number reading of x (0 without arguments).
int Fn(BuiltinCall& call) {
    call.Result().SetNumber(call.ArgNumber(0));
    return kErrOk;
}

// FE(part): the variable FE_<part>, of whatever kind it holds.
int Fe(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrFEParameters);
    clsOperando value;
    if (!call.parser.LookupVariable("FE_" + call.ArgText(0), value)) return call.Fail(kErrFE);
    call.Result().Assign(value);
    return kErrOk;
}

// FQ(text): the text between apostrophes, inner apostrophes doubled.
int Fq(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrFEParameters);
    call.Result().SetText(quilbase::Quote(call.ArgText(0), '\''));
    return kErrOk;
}

// FS(a, b, ...): the texts joined.
int Fs(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    clsOperando result;
    for (int i = 0; i < call.n; ++i)
        result.Concat(*call.Arg(i));
    call.Result().Assign(result);
    return kErrOk;
}

// FSS(separator, a, b, ...): the texts joined with the separator.
int Fss(BuiltinCall& call) {
    if (call.n < 2) return call.Fail(kErrParameterCount);
    const clsOperando separator = *call.Arg(0);
    clsOperando result;
    for (int i = 1; i < call.n; ++i) {
        if (i > 1) result.Concat(separator);
        result.Concat(*call.Arg(i));
    }
    call.Result().Assign(result);
    return kErrOk;
}

// FSUBST(text, find, with): every occurrence replaced, letter case ignored.
int Fsubst(BuiltinCall& call) {
    if (call.n != 3) return call.Fail(kErrParameterCount);
    clsString text = call.ArgText(0);
    if (!text.IsEmpty()) text.Replace(call.ArgText(1), call.ArgText(2), {.caseSensitive = false});
    call.Result().SetText(text);
    return kErrOk;
}

// FMID(text, start from 1 [, length]): a part of the text.
int Fmid(BuiltinCall& call) {
    if (call.n != 2 && call.n != 3) return call.Fail(kErrParameterCount);
    const clsString text = call.ArgText(0);
    // Positions count from 1 in the formula; the lowest 32-bit start must not wrap.
    const std::int64_t start = static_cast<std::int64_t>(call.ArgInt(1)) - 1;
    clsString part;
    if (start >= 0 && start < text.Length()) {
        const int from = static_cast<int>(start);
        const int length = call.n == 3 ? call.ArgInt(2) : text.Length() - from;
        part = quilbase::SubString(text, from, length);
    }
    call.Result().SetText(part);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFP, &Fp}, {fnFN, &Fn},   {fnFE, &Fe},         {fnFQ, &Fq},
    {fnFS, &Fs}, {fnFSS, &Fss}, {fnFSUBST, &Fsubst}, {fnFMID, &Fmid},
};

} // namespace

const BuiltinFamily kArgumentFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
