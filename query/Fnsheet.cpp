// Fnsheet: SUM, which adds its arguments and the cells of sheet ranges, and
// FRCOUNT, which counts the rows of a table meeting a condition. FRADD,
// FRADDM, FRADDM2, FRMAX, FRMIN, FRMED, FRNOZERO and FRZERO are known names
// that do no work: their first argument stays as the value.
//
// The sheets of an archive live in two system tables: ZSYST_SHEETS (idSheet,
// Code) and ZSYST_CELLS (idSheet, Row, Column, Value). A range argument such
// as "$S1.A1:B2" names a sheet by its Code and a block of cells.
//
// Invariants:
//   1. The cell table is scanned once per range argument, from its first
//      row, and the scan ends as soon as every cell of the range was found.
//   2. A missing sheet, cell table or cell adds nothing; SUM never fails.
//   3. FRCOUNT closes its handle before it answers.
#include "QuilBase/Clsstring.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "expr/Builtins.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "query/Archiveof.h"
#include "query/Databasefunctions.h"
#include "table/Clsrowset.h"

#include <cstdint>
#include <iterator>

using quilbase::clsString;

namespace zorvan {

namespace {

// A range text cut into sheet name and corner cells.
struct CellRange {
    clsString sheet;
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;
};

CellRange ParseRange(const clsString& text) {
    CellRange range;
    const int dot = text.Find('.');
    if (dot < 0) return range;
    range.sheet = quilbase::Left(text, dot);
    range.sheet.Trim('$');
    int pos = dot + 1;
    const clsString from = quilbase::GetToken(text, ':', pos);
    const clsString to = quilbase::GetToken(text, ':', pos);
    from.ParseCellName(range.row1, range.col1);
    to.ParseCellName(range.row2, range.col2);
    return range;
}

// The total of the Values of the range's cells.
double SumRange(clsArchivio& archive, const clsString& text) {
    const CellRange range = ParseRange(text);
    std::int64_t toFind = (static_cast<std::int64_t>(range.col2) - range.col1 + 1) *
                          (static_cast<std::int64_t>(range.row2) - range.row1 + 1);
    const int sheet = archive.QueryInt(
        "select idSheet from ZSYST_SHEETS where Code=" + quilbase::Quote(range.sheet), 0);
    clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    if (!cells) return 0;
    const int sheetCol = cells->FindField("idSheet");
    const int columnCol = cells->FindField("Column");
    const int rowCol = cells->FindField("Row");
    const int valueCol = cells->FindField("Value");
    double total = 0;
    for (cells->First(); toFind != 0 && !cells->Eof(); cells->Next()) {
        if (cells->GetIntField(sheetCol) != sheet) continue;
        const int row = cells->GetIntField(rowCol);
        const int column = cells->GetIntField(columnCol);
        if (row < range.row1 || row > range.row2 || column < range.col1 || column > range.col2)
            continue;
        --toFind;
        total += cells->GetTextField(valueCol).ToDouble(0, false);
    }
    return total;
}

// SUM(value or range, ...).
int Sum(BuiltinCall& call) {
    if (call.n == 0) return kErrOk;
    double total = 0;
    for (int i = 0; i < call.n; ++i) {
        const clsOperando arg = *call.Arg(i);
        if (arg.Kind() == okRange)
            total += SumRange(*ArchiveOf(call.parser.GetArchive()), arg.GetText());
        else
            total += arg.GetNumber();
    }
    call.Result().SetNumber(total);
    return kErrOk;
}

// FRCOUNT(table, condition): both texts go into the statement as written.
int Frcount(BuiltinCall& call) {
    if (call.n != 2) return call.Fail(kErrParameterCount);
    clsArchivio& archive = *ArchiveOf(call.parser.GetArchive());
    clsString statement = "select * from " + call.ArgText(0);
    const clsString condition = call.ArgText(1);
    if (!condition.IsEmpty()) statement += " where " + condition;
    const clsQueryHandle query(archive, statement, QueryRows::All);
    if (!query.Valid()) return call.Fail(kErrParameterCount);
    call.Result().SetInt(archive.SqlGetRowCount(query.Get()));
    return kErrOk;
}

// The names without work: argument 0 stays as the value.
int Unchanged(BuiltinCall&) {
    return kErrOk;
}

const BuiltinEntry kEntries[] = {
    {fnSUM, &Sum},          {fnFRCOUNT, &Frcount},   {fnFRADD, &Unchanged},
    {fnFRADDM, &Unchanged}, {fnFRADDM2, &Unchanged}, {fnFRMAX, &Unchanged},
    {fnFRMIN, &Unchanged},  {fnFRMED, &Unchanged},   {fnFRNOZERO, &Unchanged},
    {fnFRZERO, &Unchanged},
};

} // namespace

const BuiltinFamily kSheetFunctions = {kEntries, static_cast<int>(std::size(kEntries))};

} // namespace zorvan
