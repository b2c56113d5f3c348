// Fntext: the text functions FTRIM, FTRIML, FTRIMR, FONLYONE, FLEN, FCASE,
// FINSTR, FNE and FTEXT. They read the text forms of their arguments (an
// error operand is its empty text, or 0 as a mode or position) and fail only
// on their argument counts, on a trim character that is not one byte, and on
// a file that cannot be read. Letters match without regard to case wherever
// a text is searched; trimming compares bytes.
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "expr/Formulahost.h"

#include <climits>
#include <cstdint>
#include <iterator>
#include <vector>

using quilbase::clsString;

namespace zorvan {

namespace {

// FTRIM, FTRIML and FTRIMR(text, character): the runs of the character at
// both ends, the left end or the right end removed.
int Trim(BuiltinCall& call, bool left, bool right) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const clsString what = call.ArgText(1);
    if (what.Length() != 1 || what[0] == 0) return call.Fail(kErrParameter2);
    clsString text = call.ArgText(0);
    text.Trim(what[0], left && right, right && !left);
    call.Result().SetText(text);
    return kErrOk;
}

int Ftrim(BuiltinCall& call) {
    return Trim(call, true, true);
}

int Ftriml(BuiltinCall& call) {
    return Trim(call, true, false);
}

int Ftrimr(BuiltinCall& call) {
    return Trim(call, false, true);
}

// FONLYONE(text, piece): no two copies of the piece in a row. Each pass
// halves the runs, so passes repeat until one shortens nothing.
int Fonlyone(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    clsString text = call.ArgText(0);
    const clsString piece = call.ArgText(1);
    const clsString twice = piece + piece;
    while (!text.IsEmpty()) {
        const int before = text.Length();
        text.Replace(twice, piece, {.caseSensitive = false});
        if (text.Length() == before) break;
    }
    call.Result().SetText(text);
    return kErrOk;
}

// FLEN(value): the byte length of its text form, as an integer.
int Flen(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    call.Result().SetUInt64(static_cast<std::uint64_t>(call.Arg(0)->GetLength()));
    return kErrOk;
}

// FCASE(text, mode): 0 upper, 1 lower, 2 first byte upper, 3 words
// capitalised; any other mode leaves the argument as it is, kind and all.
int Fcase(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    const clsString text = call.ArgText(0);
    switch (call.ArgInt(1)) {
    case 0:
        call.Result().SetText(quilbase::UpperCase(text));
        break;
    case 1:
        call.Result().SetText(quilbase::LowerCase(text));
        break;
    case 2:
        call.Result().SetText(quilbase::CapitalizeFirst(text));
        break;
    case 3:
        call.Result().SetText(quilbase::Capitalize(text));
        break;
    default:
        break;
    }
    return kErrOk;
}

// FINSTR(piece, text [, start]): the 0-based position of the piece at or
// after start, or -1.
int Finstr(BuiltinCall& call) {
    if (call.n != 2 && call.n != 3) return call.Fail(kErrParameterCount);
    const clsString piece = call.ArgText(0);
    const clsString text = call.ArgText(1);
    const int start = call.n == 3 ? call.ArgInt(2) : 0;
    int at = -1;
    if (piece.IsEmpty()) {
        // The library's search never matches an empty piece; here it is
        // found where the search starts, inside the text.
        if (start >= 0 && start < text.Length()) at = start;
    } else {
        at = text.Find(piece, start, {.caseSensitive = false});
    }
    call.Result().SetInt(at);
    return kErrOk;
}

// FNE(a, b, ...): the first text that is not empty.
int Fne(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    clsString text;
    for (int i = 0; i < call.n && text.IsEmpty(); ++i)
        text = call.ArgText(i);
    call.Result().SetText(text);
    return kErrOk;
}

// FTEXT(path): the file's bytes up to the first NUL, as they are.
int Ftext(BuiltinCall& call) {
    if (call.n != 1) return call.Fail(kErrParameterCount);
    // A remote peer's formula may not read the server's files.
    const clsFormulaHost* archive = call.parser.GetArchive();
    if (archive && archive->CurrentSessionIsRemote()) return call.Fail(kErrFileNotFound);
    quilbase::clsFile file;
    if (!file.Open(call.ArgText(0), "rb")) return call.Fail(kErrFileNotFound);
    const std::int64_t size = file.SeekEnd() ? file.Tell() : -1;
    // A text holds at most INT_MAX bytes; a file that cannot be measured or
    // is larger than that cannot be read as one.
    if (size < 0 || size > INT_MAX / 2 || !file.Rewind()) return call.Fail(kErrFileNotFound);
    std::vector<char> bytes(static_cast<std::size_t>(size) + 1, 0);
    const int got = file.Read(bytes.data(), static_cast<int>(size));
    file.Close();
    clsString text;
    text.Assign(bytes.data(), quilbase::StrNLen(bytes.data(), got));
    call.Result().SetText(text);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFTRIM, &Ftrim},       {fnFTRIML, &Ftriml}, {fnFTRIMR, &Ftrimr},
    {fnFONLYONE, &Fonlyone}, {fnFLEN, &Flen},     {fnFCASE, &Fcase},
    {fnFINSTR, &Finstr},     {fnFNE, &Fne},       {fnFTEXT, &Ftext},
};

} // namespace

const BuiltinFamily kTextFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
