// Fntoken: the token functions FTOKEN, FTOKENL, FTOKENR, FTOKENLW, FTOKENRW
// and the fill function FFILL. Tokens are the pieces of a text between one
// separator byte (the first byte of the separator argument, NUL when it is
// empty, which cuts nothing): numbered from 0, two separators in a row hold
// an empty token, a separator at the very end opens none, and an empty text
// is one empty token. Quotes mean nothing here. Every result is a text.
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"

#include <climits>
#include <cstdint>
#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

char SeparatorOf(const clsString& text) {
    return text.c_str()[0];
}

enum class TokenPart { kToken, kUpToToken, kAfterToken };

// FTOKEN, FTOKENLW, FTOKENRW(text, separator, index [, default index]): the
// token at the index, the text up to it, or the text after it. When that is
// empty and a lower default index is given, the token at the default index;
// an index beyond the tokens (or below 0) gives the empty text, no default.
int Token(BuiltinCall& call, TokenPart part) {
    if (call.n < 3) return call.Fail(kErrParameterCount);
    const clsString text = call.ArgText(0);
    const char separator = SeparatorOf(call.ArgText(1));
    const int index = call.ArgInt(2);
    const int defaultIndex = call.n >= 4 ? call.ArgInt(3) : index;
    if (defaultIndex > index) return call.Fail(kErrTokenIndex);

    clsString kept;
    clsString value;
    int pos = 0;
    for (int k = 0; k <= index && pos != -1; ++k) {
        const clsString token = quilbase::GetToken(text, separator, pos);
        if (k == defaultIndex) kept = token;
        if (k < index) continue;
        // pos is just past the separator that ended the token, or -1 when
        // the token took the rest of the text.
        switch (part) {
        case TokenPart::kToken:
            value = token;
            break;
        case TokenPart::kUpToToken:
            value = pos == -1 ? text : quilbase::Left(text, pos - 1);
            break;
        case TokenPart::kAfterToken:
            value = pos == -1 ? clsString() : quilbase::SubString(text, pos);
            break;
        }
        if (value.IsEmpty() && defaultIndex != index) value = kept;
    }
    call.Result().SetText(value);
    return kErrOk;
}

int Ftoken(BuiltinCall& call) {
    return Token(call, TokenPart::kToken);
}

int Ftokenlw(BuiltinCall& call) {
    return Token(call, TokenPart::kUpToToken);
}

int Ftokenrw(BuiltinCall& call) {
    return Token(call, TokenPart::kAfterToken);
}

// FTOKENL(text, separator): the text before the first separator (exact byte).
int Ftokenl(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    call.Result().SetText(quilbase::GetFirstToken(call.ArgText(0), SeparatorOf(call.ArgText(1))));
    return kErrOk;
}

// FTOKENR(text, separator): the text after the first separator, found without
// regard to letter case; empty when there is none.
int Ftokenr(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    call.Result().SetText(
        quilbase::AfterFirst(call.ArgText(0), SeparatorOf(call.ArgText(1)), true));
    return kErrOk;
}

// FFILL(text, width, fill): a positive width keeps the last width bytes,
// filling in front; otherwise the first -width bytes, filling behind.
int Ffill(BuiltinCall& call) {
    if (call.n != 3) return call.Fail(kErrParameterCount);
    clsString text = call.ArgText(0);
    const std::int32_t width = call.ArgInt(1);
    const char fill = SeparatorOf(call.ArgText(2));
    if (width > 0) {
        text.PadLeft(fill, width);
    } else {
        // The lowest 32-bit width has no positive counterpart.
        text.PadRight(fill, width == INT_MIN ? INT_MAX : -width);
    }
    call.Result().SetText(text);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFTOKEN, &Ftoken},     {fnFTOKENL, &Ftokenl},   {fnFTOKENR, &Ftokenr},
    {fnFTOKENLW, &Ftokenlw}, {fnFTOKENRW, &Ftokenrw}, {fnFFILL, &Ffill},
};

} // namespace

const BuiltinFamily kTokenFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
