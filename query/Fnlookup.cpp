// Fnlookup: the table lookup functions FT, FTY, FMIN, FMAX, FGET, FGETX,
// FGETF, FGETV, FLIST and FINTER. Each builds one statement of the SQL
// subset from fixed texts and its arguments, runs it through a query handle
// of the parser's archive, reads the first row (FLIST: every row) and closes
// the handle again.
//
// Most of them read lookup tables shaped as key X, optional key Y and the
// parser's lookup field (option FT_FIELD, "@0" = the Valore column).
//
// Invariants:
//   1. No handle stays open after a call, on any path.
//   2. Every value put between apostrophes in a where has its apostrophes
//      doubled, so a value cannot end its literal and add conditions.
//   3. A statement written by the caller (FGET with one argument) runs only
//      when it is a select: a lookup reads, never changes a table.
//   4. The row readers never stop an evaluation: a bad call or an empty
//      lookup leaves an error operand at the function's position. FINTER
//      stops it with error 8 or 15.
//   5. A table text ending in "?" gives the statement instead of running it.
#include "QuilBase/Clsstring.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "expr/Builtins.h"
#include "expr/Clsparser.h"
#include "query/Archiveof.h"
#include "query/Databasefunctions.h"
#include "query/Sqlstatements.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

using quilbase::clsString;
using quilbase::Quote;

namespace zorvan {

namespace {

constexpr int kStatementReserve = 8192;
constexpr int kResultReserve = 16384;
// A lower X text this long is no key of a lookup table.
constexpr int kMaxInterText = 8192;

// True when the statement gave a result with at least one row.
bool HasRows(clsArchivio& archive, const clsQueryHandle& handle) {
    return handle.Valid() && archive.SqlGetRowCount(handle.Get()) > 0;
}

// The text of the column at the current row, of the array element the
// select named for it ("@0[2]").
clsString ReadCell(clsArchivio& archive, int handle, int col) {
    if (col < 0) return clsString();
    return archive.SqlGetTextFieldByColumn(handle, col, archive.SqlGetFieldArrayIndex(handle, col));
}

bool IsErrorArg(const BuiltinCall& call, int i) {
    const clsOperando* arg = call.Arg(i);
    return arg && arg->IsError();
}

bool AcceptsCount(int id, int n) {
    switch (id) {
    case fnFTY:
        return n == 3 || n == 4;
    case fnFLIST:
        return n == 4 || n == 7;
    case fnFGET:
        return n >= 1;
    case fnFGETX:
    case fnFGETF:
    case fnFGETV:
        return n >= 2;
    default:
        return n == 2 || n == 3;
    }
}

// What one call reads: the statement, the field of the result to read
// (empty: column 0) and whether the select may stop at its first match.
struct Lookup {
    clsString statement;
    clsString resultField;
    bool firstMatch = true;
    bool refused = false;
};

// FT and FTY: the first row whose keys equal x (and y).
void BuildExact(const BuiltinCall& call, const clsString& table, Lookup& out) {
    const int k = call.entry.code == fnFTY ? 1 : 0;
    const bool withY = call.n == k + 3;
    const clsString& field = call.parser.FtField();
    clsString& s = out.statement;
    s += "select ";
    s += field;
    if (k == 1) {
        s += "[";
        s += call.ArgText(1);
        s += "]";
    }
    s += ",X";
    if (withY) s += ",Y";
    s += " from ";
    s += table;
    s += " where X=";
    s += Quote(call.ArgText(1 + k));
    if (withY) {
        s += " and Y=";
        s += Quote(call.ArgText(2 + k));
    }
    out.resultField = field;
}

// FMAX: the smallest keys not below x (and y); FMIN the greatest not above.
void BuildNearest(const BuiltinCall& call, const clsString& table, Lookup& out) {
    const bool above = call.entry.code == fnFMAX;
    const bool withY = call.n == 3;
    const clsString& field = call.parser.FtField();
    clsString& s = out.statement;
    s += "select ";
    s += field;
    s += ",X";
    if (withY) s += ",Y";
    s += " from ";
    s += table;
    s += above ? " where X>=" : " where X<=";
    s += Quote(call.ArgText(1));
    if (withY) {
        s += above ? " and Y>=" : " and Y<=";
        s += Quote(call.ArgText(2));
    }
    s += above ? " order by X asc" : " order by X desc";
    if (withY) s += above ? ",Y asc" : ",Y desc";
    out.resultField = field;
    out.firstMatch = false;
}

// FLIST, and FGET with three or more arguments: the listed fields (and the
// range field) of the rows meeting the condition, inserted as written.
void BuildList(const BuiltinCall& call, const clsString& table, Lookup& out) {
    const clsString field = call.ArgText(1);
    clsString& s = out.statement;
    s += "select ";
    s += field;
    if (call.n >= 5) {
        s += ",";
        s += call.ArgText(4);
    }
    s += " from ";
    s += table;
    s += " where ";
    s += call.ArgText(2);
    out.resultField = field;
    if (call.entry.code == fnFLIST) out.firstMatch = false;
}

void BuildGet(const BuiltinCall& call, const clsString& table, Lookup& out) {
    if (call.n == 1) {
        // A whole statement of the caller's; column 0 is read.
        if (!IsSelect(table)) out.refused = true;
        out.statement = table;
    } else if (call.n == 2) {
        // No statement: the empty one finds no row.
        out.refused = true;
    } else {
        BuildList(call, table, out);
    }
}

// FGETX, FGETF and FGETV: the first row meeting conditions made of heads
// ("Code=", "Age>") and values; a head beginning with "_" tests the previous
// value against another column ("_<=A" after "Da<=", "120").
void BuildConditions(const BuiltinCall& call, const clsString& table, Lookup& out) {
    const int id = call.entry.code;
    clsString selected = id == fnFGETV ? clsString() : call.ArgText(1);
    clsString heads;
    bool listMode = false;
    if (id == fnFGETF || id == fnFGETV) {
        if (clsRowSet* rowSet = ArchiveOf(call.parser.GetArchive())->FindRowSet(table)) {
            const clsTableInfo& definition = rowSet->GetDefinition();
            if (id == fnFGETF) {
                heads = definition.GetExtraText();
            } else {
                const int keys = call.n - 1;
                selected = definition.GetFieldName(keys);
                for (int i = 0; i < keys; ++i) {
                    if (i > 0) heads += ",";
                    heads += definition.GetFieldName(i);
                    heads += "=";
                }
            }
            listMode = true;
        }
    }
    clsString& s = out.statement;
    s += "select ";
    s += selected;
    s += " from ";
    s += table;
    s += " where ";

    int next = id == fnFGETV ? 1 : 2;
    int headPos = heads.IsEmpty() ? -1 : 0;
    bool headExpected = true;
    bool written = false;
    clsString previous;
    while ((listMode && headPos >= 0) || next < call.n) {
        const bool wasHead = headExpected;
        clsString item;
        if (listMode && headExpected) {
            item = quilbase::GetToken(heads, ',', headPos);
            item.Trim();
        } else {
            // A missing value reads as empty text. FGETX and FGETF paste
            // their values as written (numbers, or literals the caller
            // quoted); FGETV quotes its own.
            item = call.ArgText(next++);
            if (id == fnFGETV) item = Quote(item);
        }
        if (wasHead && item.StartsWith("_")) {
            s += " and ";
            s += previous;
            s += quilbase::Rest(item, 1);
        } else {
            if (wasHead && written) s += " and ";
            previous = item;
            s += item;
            headExpected = !headExpected;
        }
        written = true;
    }
}

// FLIST: the listed columns of every row, joined by the separator; with a
// range table only rows whose range value lies in a range of it.
clsString ListRows(const BuiltinCall& call, int handle) {
    clsArchivio& archive = *ArchiveOf(call.parser.GetArchive());
    const clsString separator = call.ArgText(3);
    const clsString rangeField = call.ArgText(4);
    clsRowSet* ranges = nullptr;
    std::unique_ptr<clsQueryHandle> second;
    if (call.n == 7) {
        const clsString& field = call.parser.FtField();
        clsString statement = "select ";
        statement += field;
        statement += ",X,Y from ";
        statement += call.ArgText(5);
        statement += " where ";
        statement += field;
        statement += "=";
        statement += Quote(call.ArgText(6));
        statement += " order by X,Y";
        second = std::make_unique<clsQueryHandle>(archive, statement, QueryRows::All);
        ranges = archive.GetQueryRowSet(second->Get());
    }

    std::vector<int> columns;
    const clsString fields = call.ArgText(1);
    for (int pos = 0; pos >= 0;) {
        const int col = archive.SqlGetFieldColumn(handle, quilbase::GetToken(fields, ',', pos));
        if (col >= 0) columns.push_back(col);
    }

    clsString result;
    result.Reserve(kResultReserve);
    bool first = true;
    for (int row = archive.SqlGetCurrentRow(handle); row >= 0; row = archive.SqlNext(handle)) {
        if (ranges) {
            const clsString value = archive.SqlGetTextFieldByName(handle, rangeField);
            if (!value.IsEmpty()) {
                const clsTField<clsString> cell(value);
                if (ranges->FindRowByRange("X", "Y", &cell, true) < 0) continue;
            }
        }
        for (const int col : columns) {
            if (!first) result += separator;
            first = false;
            result += ReadCell(archive, handle, col);
        }
    }
    return result;
}

// The row readers: FT, FTY, FMIN, FMAX, FGET, FGETX, FGETF, FGETV, FLIST.
int ReadLookup(BuiltinCall& call) {
    clsOperando& result = call.Result();
    const int id = call.entry.code;
    if (!AcceptsCount(id, call.n)) {
        result.SetError(call.position);
        return kErrOk;
    }
    clsString table = call.ArgText(0);
    const bool debug = table.EndsWith("?");
    if (debug) table.Truncate(table.Length() - 1);
    if (table.IsEmpty() || IsErrorArg(call, 1) || (call.n == 3 && IsErrorArg(call, 2)) ||
        (call.n == 4 && IsErrorArg(call, 3))) {
        result.SetError(call.position);
        return kErrOk;
    }

    Lookup lookup;
    lookup.statement.Reserve(kStatementReserve);
    switch (id) {
    case fnFT:
    case fnFTY:
        BuildExact(call, table, lookup);
        break;
    case fnFMIN:
    case fnFMAX:
        BuildNearest(call, table, lookup);
        break;
    case fnFGET:
        BuildGet(call, table, lookup);
        break;
    case fnFLIST:
        BuildList(call, table, lookup);
        break;
    default:
        BuildConditions(call, table, lookup);
        break;
    }

    if (debug) {
        result.SetText(lookup.statement);
        return kErrOk;
    }
    if (lookup.refused) {
        result.SetError(call.position);
        return kErrOk;
    }
    clsArchivio& archive = *ArchiveOf(call.parser.GetArchive());
    const clsQueryHandle handle(archive, lookup.statement,
                                lookup.firstMatch ? QueryRows::First : QueryRows::All);
    if (!HasRows(archive, handle)) {
        result.SetError(call.position);
        return kErrOk;
    }
    if (id == fnFLIST) {
        result.SetText(ListRows(call, handle.Get()));
    } else {
        const int col = lookup.resultField.IsEmpty()
                            ? 0
                            : archive.SqlGetFieldColumn(handle.Get(), lookup.resultField);
        result.SetText(ReadCell(archive, handle.Get(), col));
    }
    return kErrOk;
}

// One side of FINTER: the X and value texts of the first row, or the texts
// as they were when there is none. False when the statement fails.
bool ReadPoint(clsArchivio& archive, const clsString& statement, const clsString& field,
               clsString& x, clsString& y) {
    const clsQueryHandle handle(archive, statement, QueryRows::All);
    if (!handle.Valid()) return false;
    if (HasRows(archive, handle)) {
        x = ReadCell(archive, handle.Get(), archive.SqlGetFieldColumn(handle.Get(), "X"));
        y = ReadCell(archive, handle.Get(), archive.SqlGetFieldColumn(handle.Get(), field));
    }
    return true;
}

// FINTER(table, x): the value at x interpolated linearly between the rows
// at and below x and at and above it. With no row below, the lower point is
// (0, 0); with no row above, the upper point repeats the lower value.
int Finter(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    clsArchivio& archive = *ArchiveOf(call.parser.GetArchive());
    const clsString table = call.ArgText(0);
    const clsString x = call.ArgText(1);
    const double v = call.ArgNumber(1);
    const clsString& field = call.parser.FtField();
    const clsString head = "select X," + field + " from " + table;

    clsString xText;
    clsString yText;
    if (!ReadPoint(archive, head + " where X<=" + Quote(x) + " order by X desc", field, xText,
                   yText))
        return call.Fail(kErrFInter);
    if (xText.Length() >= kMaxInterText) return call.Fail(kErrFInter);
    const double x0 = xText.ToDouble(0);
    const double y0 = yText.ToDouble(0);
    if (!ReadPoint(archive, head + " where X>=" + Quote(x) + " order by X asc", field, xText,
                   yText))
        return call.Fail(kErrFInter);
    const double x1 = xText.ToDouble(0);
    const double y1 = yText.ToDouble(0);

    double value = y0;
    if (y1 != y0) {
        if (x1 == x0) return call.Fail(kErrFInter);
        const double exact = (v - x0) * (y1 - y0) / (x1 - x0) + y0;
        // Truncated toward zero to 32 bits, as the stored tables expect.
        value = std::isfinite(exact) && std::fabs(exact) < 2147483648.0
                    ? static_cast<double>(static_cast<std::int32_t>(exact))
                    : static_cast<double>(INT32_MIN);
    }
    call.Result().SetNumber(value);
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnFT, &ReadLookup},    {fnFTY, &ReadLookup},   {fnFMIN, &ReadLookup},  {fnFMAX, &ReadLookup},
    {fnFGET, &ReadLookup},  {fnFGETX, &ReadLookup}, {fnFGETF, &ReadLookup}, {fnFGETV, &ReadLookup},
    {fnFLIST, &ReadLookup}, {fnFINTER, &Finter},
};

} // namespace

const BuiltinFamily kLookupFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
