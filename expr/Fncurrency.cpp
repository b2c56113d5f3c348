// Fncurrency: FDPIC, which switches the parser's decimal comma on or off, and
// FCURR, which writes a value as an amount with two decimals. The decimal
// comma stays with the parser until the next FDPIC. FCURR reads the value's
// text with the library's separator guessing (so a text with three digits
// after its only separator may read as thousands) and never fails on a value.
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <iterator>

namespace zorvan {

namespace {

// FDPIC(on): amounts with a decimal comma when on is not 0; the argument
// stays the result.
int Fdpic(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    call.parser.decimalComma = call.ArgInt(0) != 0;
    return kErrOk;
}

// FCURR(value [, no grouping [, mode]]). The mode decides the separators:
//   mode   reads a lone separator as decimal comma   writes the decimals with
//   0      when decimalComma                         decimalComma's choice
//   1      when decimalComma                         a comma
//   2      when decimalComma                         a point
//   3      always                                    a comma
//   other  as mode 0
int Fcurr(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    const bool grouping = call.n < 2 || call.ArgInt(1) == 0;
    const int mode = call.n >= 3 ? call.ArgInt(2) : 0;
    const bool commaDecimal = call.parser.decimalComma;
    const bool readComma = mode == 3 || commaDecimal;
    bool writeComma = commaDecimal;
    if (mode == 1 || mode == 3) writeComma = true;
    if (mode == 2) writeComma = false;
    const double value = call.ArgText(0).ToDouble(0, readComma);
    call.Result().SetText(quilbase::clsCurrency(value, 2).Format(writeComma, grouping));
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFDPIC, &Fdpic},
    {fnFCURR, &Fcurr},
};

} // namespace

const BuiltinFamily kCurrencyFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
