// Fnlogic: the logic and aggregate functions IF, AND, OR, NOT, NEG, MIN, MAX
// and AVG. Two readings of truth live here on purpose: IF compares its
// condition with the number 0 (so a text is true unless it is exactly "0",
// and the empty text is true), while AND, OR and NOT read numbers (so a text
// is its number and "abc" is false). None of them propagates an error
// operand: it is false, or 0 for MIN, MAX and AVG, whose results are
// formatted number texts.
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// IF(condition, then, else): a copy of then or else, with its kind.
int If(BuiltinCall& call) {
    if (call.n != 3) return call.Fail(kErrParameterCount);
    const bool holds = call.Arg(0)->IsNotEqual(clsOperando(0.0));
    call.Result().Assign(*call.Arg(holds ? 1 : 2));
    return kErrOk;
}

bool IsTrue(const clsOperando& value) {
    return value.GetNumber() != 0;
}

// AND(a, ...), OR(a, ...): 1 or 0; arguments are taken while they can still
// change the answer.
int And(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    bool value = true;
    for (int i = 0; i < call.n && value; ++i)
        value = IsTrue(*call.Arg(i));
    call.Result().SetInt(value ? 1 : 0);
    return kErrOk;
}

int Or(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    bool value = false;
    for (int i = 0; i < call.n && !value; ++i)
        value = IsTrue(*call.Arg(i));
    call.Result().SetInt(value ? 1 : 0);
    return kErrOk;
}

// NOT(a, ...): 1 when every argument is 0.
int Not(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    bool value = true;
    for (int i = 0; i < call.n && value; ++i)
        value = !IsTrue(*call.Arg(i));
    call.Result().SetInt(value ? 1 : 0);
    return kErrOk;
}

// NEG(a, ...): minus the last argument's number.
int Neg(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    call.Result().SetNumber(0.0 - call.ArgNumber(call.n - 1));
    return kErrOk;
}

void SetNumberText(clsOperando& target, double value) {
    clsString text;
    text.SetDouble(value);
    target.SetText(text);
}

// MIN and MAX: ties keep the earlier value; 0 without arguments.
int Min(BuiltinCall& call) {
    double value = call.ArgNumber(0);
    for (int i = 1; i < call.n; ++i) {
        const double next = call.ArgNumber(i);
        if (!(next >= value)) value = next;
    }
    SetNumberText(call.Result(), value);
    return kErrOk;
}

int Max(BuiltinCall& call) {
    double value = call.ArgNumber(0);
    for (int i = 1; i < call.n; ++i) {
        const double next = call.ArgNumber(i);
        if (next > value) value = next;
    }
    SetNumberText(call.Result(), value);
    return kErrOk;
}

// AVG: the mean; "0" without arguments.
int Avg(BuiltinCall& call) {
    double sum = 0;
    for (int i = 0; i < call.n; ++i)
        sum += call.ArgNumber(i);
    SetNumberText(call.Result(), call.n > 0 ? sum / call.n : 0.0);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnIF, &If},   {fnAND, &And}, {fnOR, &Or},   {fnNOT, &Not},
    {fnNEG, &Neg}, {fnMIN, &Min}, {fnMAX, &Max}, {fnAVG, &Avg},
};

} // namespace

const BuiltinFamily kLogicFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
