// Fnsearch: FSEARCH and FTSEARCH, questions about the archive as a whole:
// which tables there are, which of them hold given values or have a row that
// meets a formula, and in which folder a table lies. Every answer is one
// text; lists of table names are joined with ",".
//
// Invariants:
//   1. A command is matched whole, without regard to letter case; a command
//      with the wrong argument count fails with error 8.
//   2. "tables formula" tests each table in a variable scope of its own, so
//      the fields published for one table are never seen by the next.
//   3. A folder walk that meets a folder twice stops.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "expr/Parserlevel.h"
#include "query/Archiveof.h"
#include "query/Databasefunctions.h"
#include "table/Clsrowset.h"

#include <iterator>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace zorvan {

namespace {

bool IsCommand(const clsString& command, const char* name) {
    return command.Compare(name, false) == 0;
}

clsString ListAllTables(clsArchivio& archive, clsStrings& names) {
    archive.ListTables(names, -1, {.withSubfolders = true});
    return names.Join(",");
}

// The dotted path of the table's folder, root first; empty when there is no
// such table.
clsString TablePath(clsArchivio& archive, const clsString& table) {
    const clsRowSet* rowSet = archive.FindRowSet(table);
    if (!rowSet) return clsString();
    clsString path;
    clsCInts seen;
    for (int code = rowSet->GetFolder(); code != 0 && seen.IndexOf(code) < 0;) {
        seen.AddValue(code, 1);
        const clsString where = clsString(" from ZSYSFOLDERS where Code=") + code;
        const clsQueryHandle query(archive, "select Name,Parent" + where, QueryRows::First);
        if (!query.Valid()) break;
        const int handle = query.Get();
        if (archive.SqlGetRowCount(handle) == 0) break;
        const clsString name = archive.SqlGetTextFieldByName(handle, "Name");
        const int parent = archive.SqlGetIntFieldByName(handle, "Parent");
        path = path.IsEmpty() ? name : name + "." + path;
        code = parent;
    }
    return path;
}

// The owner's tables in which the field (any field when empty) holds one of
// the values, letter case ignored.
clsString TablesHoldingValues(clsArchivio& archive, const clsString& field,
                              const clsStrings& values) {
    clsStrings hits;
    clsUser* owner = archive.GetOwner();
    NamedRowSets* tables = owner ? owner->GetNamedRowSets() : nullptr;
    for (int i = 0; tables && i < tables->Count(); ++i) {
        clsRowSet* rowSet = tables->GetValue(i);
        if (!rowSet || rowSet->GetName().IsEmpty()) continue;
        for (int v = 0; v < values.Count(); ++v) {
            clsCStrings one;
            one.AddValue(values.ValueAt(v), 1);
            clsCInts rows;
            if (rowSet->SearchRows(field, one, rows, clsString::kMatchEqual)) {
                hits.Add(rowSet->GetName());
                break;
            }
        }
    }
    return hits.Join(",");
}

// The listed tables with a row for which the formula gives a non-zero
// integer.
clsString TablesMeetingFormula(BuiltinCall& call, const clsString& formula) {
    clsArchivio& archive = *ArchiveOf(call.parser.GetArchive());
    clsStrings names;
    archive.ListTables(names, -1, {.withSubfolders = true});
    clsParser* session = archive.GetCurrentUser();
    if (!session) return clsString();
    clsStrings taken;
    const clsParserLevel level(session);
    for (int i = 0; i < names.Count(); ++i) {
        const clsString name = names.ValueAt(i);
        clsRowSet* rowSet = archive.FindRowSet(name);
        if (!rowSet) continue;
        bool meets = false;
        {
            const clsVariableScope scope(session);
            meets = rowSet->CountRows(formula, true) > 0;
        }
        if (meets) taken.Add(name);
    }
    return taken.Join(",");
}

// FSEARCH(command, ...) and FTSEARCH(value, ...).
int Search(BuiltinCall& call) {
    if (call.n < 1) return call.Fail(kErrParameterCount);
    clsArchivio& archive = *ArchiveOf(call.parser.GetArchive());
    const bool shortForm = call.entry.code == fnFTSEARCH;
    const clsString command = shortForm ? clsString("value") : call.ArgText(0);
    const clsString field = shortForm ? call.parser.FtField() : call.ArgText(1);
    const int firstValue = shortForm ? 0 : 2;

    clsString answer;
    if (IsCommand(command, "table") && call.n == 2) {
        answer = TablePath(archive, call.ArgText(1));
    } else if (IsCommand(command, "tables")) {
        clsStrings names;
        answer = ListAllTables(archive, names);
    } else if (IsCommand(command, "tables formula") && call.n == 2) {
        answer = TablesMeetingFormula(call, call.ArgText(1));
    } else if (IsCommand(command, "folder")) {
        answer = "#" + command + "#";
    } else if (IsCommand(command, "value") && call.n > firstValue) {
        clsStrings values;
        for (int i = firstValue; i < call.n; ++i)
            values.Add(call.ArgText(i));
        answer = TablesHoldingValues(archive, field, values);
    } else {
        return call.Fail(kErrParameterCount);
    }
    call.Result().SetText(answer);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFSEARCH, &Search},
    {fnFTSEARCH, &Search},
};

} // namespace

const BuiltinFamily kSearchFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
