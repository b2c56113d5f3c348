// Fncode: FCHAR, FMD5, FHEX, FBIN, F64 and FREVERSE, which turn values into
// character codes, digests and digit strings. Every result is a text; no
// value makes them fail (an error operand reads as the empty text and as 0),
// only a wrong argument count does.
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// FCHAR(code): the one byte of the code's low 8 bits; empty for 0.
int Fchar(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    const char byte = static_cast<char>(call.ArgInt(0) & 0xFF);
    clsString text;
    if (byte != 0) text += byte;
    call.Result().SetText(text);
    return kErrOk;
}

// FMD5(text): the digest of the text's bytes, 32 upper-case hex digits.
int Fmd5(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    call.Result().SetText(quilbase::Md5Digest(call.ArgText(0), false));
    return kErrOk;
}

// The 64-bit reading of the one argument in a base, with a minimum of digits.
int Digits(BuiltinCall& call, int base, int minDigits, clsString& text) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    text.SetUInt64(call.Arg(0)->GetUInt64(), false, base, minDigits, false);
    return kErrOk;
}

// FHEX(value): 16 hexadecimal digits.
int Fhex(BuiltinCall& call) {
    clsString text;
    if (const int code = Digits(call, 16, 16, text)) return code;
    call.Result().SetText(text);
    return kErrOk;
}

// FBIN(value): binary digits without leading zeros.
int Fbin(BuiltinCall& call) {
    clsString text;
    if (const int code = Digits(call, 2, 1, text)) return code;
    call.Result().SetText(text);
    return kErrOk;
}

// F64(value): the 64 bits in eight lines of eight, most significant first,
// each line ended by a line feed.
int F64(BuiltinCall& call) {
    clsString bits;
    if (const int code = Digits(call, 2, 64, bits)) return code;
    clsString text;
    for (int line = 0; line < 8; ++line) {
        text += quilbase::SubString(bits, line * 8, 8);
        text += '\n';
    }
    call.Result().SetText(text);
    return kErrOk;
}

// FREVERSE(text, size): the order of the text's size-byte groups reversed,
// outside in; a text shorter than two groups is unchanged.
int Freverse(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    clsString text = call.ArgText(0);
    text.ReverseGroups(call.ArgInt(1));
    call.Result().SetText(text);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFCHAR, &Fchar}, {fnFMD5, &Fmd5}, {fnFHEX, &Fhex},
    {fnFBIN, &Fbin},   {fnF64, &F64},   {fnFREVERSE, &Freverse},
};

} // namespace

const BuiltinFamily kCodeFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
