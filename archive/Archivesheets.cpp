// Archivesheets: the sheets of clsArchivio and their recalculation.
//
// A sheet is a record of ZSYST_SHEETS; its cells are records of ZSYST_CELLS
// addressed by 1-based Row and Column, each holding a Value and optionally a
// Formula. Every cell is a variable of the current session named "$" + the
// sheet's Code + "." + its address (B3), so formulas reach cells of any
// sheet. The recalculation defines the plain cells, then evaluates the
// formula cells pass after pass in (sheet, row, column) order until a pass
// changes nothing, and writes back only the values that changed.
//
// Invariants:
//   1. After ComputeSheets every cell of every sheet (records with Row and
//      Column above 0) is a variable of the session, until its variables
//      are cleared again.
//   2. The passes are bounded: a chain of n formula cells settles within n
//      passes and the next one confirms it, so cells still changing after
//      n + 1 passes form a cycle; the recalculation then stops and fails.
//   3. A value that differs only in letter case is no change and is not
//      written back.
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clscomputecell.h"
#include "archive/Clsuser.h"
#include "expr/Clsoperando.h"
#include "table/Clsrowset.h"

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsPCollection;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Style flags of a style record's fields.
constexpr int kStyleBold = 0x10000;
constexpr int kStyleItalic = 0x20000;
constexpr int kStyleUnderline = 0x40000;
constexpr int kStyleStrikethrough = 0x2;
constexpr int kStyleAlign[4] = {0, 0x400, 0x800, 0x1000};

bool SameValue(const clsString& a, const clsString& b) {
    return a.Length() == b.Length() && a.Compare(b, false) == 0;
}

} // namespace

bool clsArchivio::ComputeSheets() {
    clsUser* user = current_;
    if (!user) return false;
    user->ClearVariables();

    clsStrings prefixes;
    clsQueryHandle sheets(*this, "select * from ZSYST_SHEETS", QueryRows::All);
    int handle = sheets.Get();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle)) {
        const int id = SqlGetIntFieldByName(handle, "idSheet");
        prefixes.Put(clsString() + id, "$" + SqlGetTextFieldByName(handle, "Code") + ".");
    }
    sheets.Close();

    clsPCollection<clsComputeCell> cells(1);
    const clsQueryHandle cellRows(*this, "select * from ZSYST_CELLS order by idSheet,Row,Column",
                                  QueryRows::All);
    handle = cellRows.Get();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle)) {
        const int row = SqlGetIntFieldByName(handle, "Row");
        const int column = SqlGetIntFieldByName(handle, "Column");
        if (row <= 0 || column <= 0) continue;
        const int idSheet = SqlGetIntFieldByName(handle, "idSheet");
        const clsString name =
            prefixes.ValueOf(clsString() + idSheet) + quilbase::CellName(row, column);
        const clsString formula = SqlGetTextFieldByName(handle, "Formula");
        const clsString value = SqlGetTextFieldByName(handle, "Value");
        if (formula.IsEmpty())
            user->AddVariable2(name, clsOperando(value));
        else
            cells.Add(
                new clsComputeCell(SqlGetIntFieldByName(handle, "idCell"), name, formula, value));
        SqlSetTextFieldByName(handle, "Error", clsString());
    }

    bool settled = false;
    for (int pass = 0; pass <= cells.Count() && !settled; ++pass) {
        settled = true;
        for (int i = 0; i < cells.Count(); ++i) {
            clsComputeCell* cell = cells.Get(i);
            const clsString result = Compute(cell->Formula, false, false);
            if (!SameValue(result, cell->Value)) {
                settled = false;
                cell->Changed = true;
                cell->Value = result;
            }
            user->AddVariable2(cell->Name, clsOperando(cell->Value));
        }
    }

    clsCInts idColumn;
    idColumn.AddValue(SqlGetFieldColumn(handle, "idCell"), 1);
    for (int i = 0; i < cells.Count(); ++i) {
        const clsComputeCell* cell = cells.Get(i);
        if (!cell->Changed) continue;
        clsCInts id;
        id.AddValue(cell->idCell, 1);
        if (SheetFindRow(handle, idColumn, id) < 0) continue;
        SqlSetTextFieldByName(handle, "Value", cell->Value);
        SqlSetTextFieldByName(handle, "Error", cell->Error);
    }
    return settled;
}

int clsArchivio::GetSheetFontStyles(int idStyle) {
    const clsQueryHandle query(
        *this, clsString("select * from ZSYST_STYLES where idStyle=") + (idStyle < 1 ? 1 : idStyle),
        QueryRows::All);
    SqlFirst(query.Get());
    return SqlGetSheetFontStyles(query.Get());
}

int clsArchivio::SqlGetSheetFontStyles(int handle) {
    int flags = 0;
    if (SqlGetIntFieldByName(handle, "Bold") != 0) flags |= kStyleBold;
    if (SqlGetIntFieldByName(handle, "Italic") != 0) flags |= kStyleItalic;
    if (SqlGetIntFieldByName(handle, "Underline") != 0) flags |= kStyleUnderline;
    if (SqlGetIntFieldByName(handle, "Strikethrough") != 0) flags |= kStyleStrikethrough;
    const int align = SqlGetIntFieldByName(handle, "Align");
    if (align >= 1 && align <= 3) flags |= kStyleAlign[align];
    return flags;
}

// --- Row helpers of the sheet and record operations ------------------------------

int clsArchivio::SheetFindRow(int handle, const clsCInts& columns, const clsCInts& values) {
    clsRowSet* rowSet = Handle(handle);
    if (!rowSet) return -1;
    const int row = rowSet->FindRowByColumns(columns, values, false, true);
    return row < 0 ? -1 : row;
}

int clsArchivio::SheetNewRow(int handle) {
    clsRowSet* rowSet = HandleForWrite(handle);
    return rowSet ? rowSet->NewRow(false) : -1;
}

} // namespace zorvan
