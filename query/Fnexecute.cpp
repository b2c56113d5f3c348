// Fnexecute: FEXECUTE and FSCRIPT, which run a whole program text from
// inside a formula. FEXECUTE evaluates a text of formulas line by line and
// joins their results, and in its PATCH form reworks the joined text by the
// rows of a query (Tipo 0 replaces, 1 restores the joined results, 2 appends
// the broken bar and the row's Testo). FSCRIPT hands its text to the script
// runner and answers the runner's code.
//
// Invariants:
//   1. The lines run on an evaluation level of their own: errors of single
//      lines never reach the calling evaluation, only the last line's code
//      decides.
//   2. The PATCH statement is run only when it is a select, and its handle
//      is closed before the call answers.
//   3. Programs that start programs nest at most clsParser::kMaxNestedLevels
//      levels deep (error 18 beyond).
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "expr/Parserlevel.h"
#include "query/Archiveof.h"
#include "query/Clsscriptquery.h"
#include "query/Databasefunctions.h"
#include "query/Sqlstatements.h"

#include <iterator>

using quilbase::clsString;
using quilbase::clsStrings;

namespace zorvan {

namespace {

// The broken bar of the system's character set, between patched texts.
constexpr char kPatchBar = static_cast<char>(0xA6);

// The output reworked by the rows (Tipo, Testo) of the statement; false when
// the statement gives no handle.
bool Patch(clsArchivio& archive, const clsString& statement, clsString& output) {
    const clsQueryHandle query(archive, statement, QueryRows::All);
    if (!query.Valid()) return false;
    const int handle = query.Get();
    clsString patched = output;
    for (; !archive.SqlEof(handle); archive.SqlNext(handle)) {
        const int kind = archive.SqlGetIntFieldByName(handle, "Tipo");
        const clsString text = archive.SqlGetTextFieldByName(handle, "Testo");
        switch (kind) {
        case 0:
            patched = text;
            break;
        case 1:
            patched = output;
            break;
        case 2:
            patched += kPatchBar;
            patched += text;
            break;
        default:
            break;
        }
    }
    output = patched;
    return true;
}

// FEXECUTE(lines [, "PATCH", statement]).
int Fexecute(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrMacro);
    const clsString text = call.ArgText(0);
    if (text.IsEmpty()) return kErrOk;
    if (call.parser.GetLevel() >= clsParser::kMaxNestedLevels) return call.Fail(kErrMacro);

    clsString output;
    int appended = 0;
    int lastCode = 0;
    {
        const clsParserLevel level(&call.parser);
        for (int pos = 0; pos >= 0;) {
            const clsString line = quilbase::GetToken(text, '\n', pos);
            clsString result;
            lastCode = call.parser.Solve(line, result, call.applySubstitutions, false);
            if (lastCode != 0) continue;
            if (appended++ > 0) output += "\n";
            output += result;
        }
    }

    if (call.n == 3 && call.ArgText(1).Compare("PATCH", false) == 0) {
        const clsString statement = call.ArgText(2);
        // A patch reads rows: a statement that would change data fails.
        if (!IsSelect(statement)) return call.Fail(kErrMacro);
        if (Patch(*ArchiveOf(call.parser.GetArchive()), statement, output)) lastCode = 0;
    }
    if (lastCode != 0) return call.Fail(kErrMacro);
    call.Result().SetText(output);
    return kErrOk;
}

// FSCRIPT(script): the lines are cut at every CR and every LF, so texts
// with CR LF, LF or CR line ends run every line (the runner skips empty
// ones).
int Fscript(BuiltinCall& call) {
    if (call.n == 0) return kErrOk;
    if (call.n > 1) {
        call.Result().SetInt(0);
        return kErrOk;
    }
    if (call.parser.GetLevel() >= clsParser::kMaxNestedLevels) return call.Fail(kErrMacro);
    const clsString text = call.ArgText(0);
    clsStrings lines;
    int start = 0;
    for (int i = 0; i <= text.Length(); ++i) {
        if (i < text.Length() && text[i] != '\r' && text[i] != '\n') continue;
        if (i > start) lines.Add(quilbase::SubString(text, start, i - start));
        start = i + 1;
    }
    clsStrings output;
    int code = 0;
    {
        const clsParserLevel level(&call.parser);
        code = ExecuteScript(call.parser, lines, output);
    }
    call.Result().SetInt(code);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFEXECUTE, &Fexecute},
    {fnFSCRIPT, &Fscript},
};

} // namespace

const BuiltinFamily kExecuteFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
