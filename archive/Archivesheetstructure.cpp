// Archivesheetstructure: the shape of a sheet of clsArchivio.
//
// Inserting and removing rows and columns moves the cell records of one sheet
// and rewrites every formula, on any sheet, that names a moved cell of it.
// Hiding negates stored sizes. The sizes are the int arrays ColumnWidths and
// RowHeights of the sheet's ZSYST_SHEETS record:
//
//   element  meaning
//   0        the header column (row) of the sheet control
//   n >= 1   column (row) n, in tenths of a millimetre
//   value    0 = default size; negative = hidden, shown again at |value|
//
// A missing element reads 0; writing past the end extends the array.
//
// Invariants:
//   1. A reference is "$" + Code + "." + address [":" address]; an address
//      is letters and digits, each optionally after a '$' that fixes it.
//      A moved address is written without markers; a token that is not a
//      well-formed address is kept as written.
//   2. Removal deletes the cells of the removed band and moves the cells
//      after it back, so two records never share an address; references
//      into the band land on its first row (column), references after it
//      move back, and the removed sizes go (the arrays keep their length,
//      the freed tail reads as default size).
//   3. Counts, positions and fills are bounded by kSheetMaxRow,
//      kSheetMaxColumn and kSheetMaxFill; an edit beyond them is refused.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Stringtokens.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsString;

namespace {

constexpr const char* kFormulaDelimiters = "+-*/~,()<>=#&[] \t\n\r";
constexpr int kMaxArrayIndex = (1 << 20) - 1;

const char* SizeField(bool columns) {
    return columns ? "ColumnWidths" : "RowHeights";
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "[$]letters[$]digits" with at most three letters and seven digits: what a
// cell address can be. Anything else is not rewritten.
bool IsCellAddress(const clsString& text) {
    const char* p = text.c_str();
    const int n = text.Length();
    int i = 0;
    if (i < n && p[i] == '$') ++i;
    const int letters = i;
    while (i < n && IsLetter(p[i]))
        ++i;
    if (i == letters || i - letters > 3) return false;
    if (i < n && p[i] == '$') ++i;
    const int digits = i;
    while (i < n && quilbase::IsAsciiDigit(p[i]))
        ++i;
    return i == n && i > digits && i - digits <= 7;
}

// The new coordinate of one axis: a removal (delta < 0) sends coordinates
// inside the band [first, first - delta) to first.
std::int64_t MoveCoordinate(std::int64_t at, int first, int delta) {
    if (delta < 0 && at < std::int64_t(first) - delta) return first;
    return at + delta;
}

// One address of a reference, moved when it lies at or after both firsts.
clsString MoveAddress(const clsString& address, int firstRow, int rowDelta, int firstColumn,
                      int columnDelta) {
    if (!IsCellAddress(address)) return address;
    int row = 0;
    int column = 0;
    const int flags = quilbase::UpperCase(address).ParseCellName(row, column);
    if (row < firstRow || column < firstColumn) return address;
    const std::int64_t newRow = (flags & 1) ? row : MoveCoordinate(row, firstRow, rowDelta);
    const std::int64_t newColumn =
        (flags & 2) ? column : MoveCoordinate(column, firstColumn, columnDelta);
    if (newRow < 1 || newRow > INT_MAX || newColumn < 1 || newColumn > INT_MAX) return address;
    return quilbase::CellName(static_cast<int>(newRow), static_cast<int>(newColumn));
}

// Element i of the sizes, 0 past the end.
int SizeAt(const std::vector<int>& sizes, int i) {
    return i >= 0 && i < static_cast<int>(sizes.size()) ? sizes[i] : 0;
}

// Opens count entries of size at index first (padding with 0 up to it), or
// for a negative count drops -count entries from first, keeping the length.
void ShiftSizes(std::vector<int>& sizes, int first, int count, int size) {
    if (count > 0) {
        if (static_cast<int>(sizes.size()) < first) sizes.resize(first, 0);
        sizes.insert(sizes.begin() + first, count, size);
        return;
    }
    const int n = static_cast<int>(sizes.size());
    for (int i = first; i < n; ++i)
        sizes[i] = SizeAt(sizes, i - count);
}

clsCInts ToCInts(const std::vector<int>& sizes) {
    clsCInts list;
    for (int size : sizes)
        list.AddValue(size, 1);
    return list;
}

std::vector<int> ToVector(const clsCInts& list) {
    std::vector<int> sizes;
    sizes.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        sizes.push_back(list.ValueAt(i));
    return sizes;
}

} // namespace

bool clsArchivio::InsertSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                                      int columnCount, int rowSize, int columnSize) {
    // A negative count would remove: it counts as none here.
    rowCount = std::max(rowCount, 0);
    columnCount = std::max(columnCount, 0);
    if (!current_ || (rowCount < 1 && columnCount < 1)) return false;
    return ShiftSheetElements(idSheet, firstRow, rowCount, firstColumn, columnCount, rowSize,
                              columnSize);
}

bool clsArchivio::RemoveSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                                      int columnCount) {
    rowCount = std::max(rowCount, 0);
    columnCount = std::max(columnCount, 0);
    if (!current_ || (rowCount < 1 && columnCount < 1)) return false;
    return ShiftSheetElements(idSheet, firstRow, -rowCount, firstColumn, -columnCount, 50, 50);
}

bool clsArchivio::ShiftSheetElements(int idSheet, int firstRow, int rowDelta, int firstColumn,
                                     int columnDelta, int rowSize, int columnSize) {
    if (!current_ || (rowDelta == 0 && columnDelta == 0) || idSheet < 0) return false;
    // Every cell lies at row and column 1 or later.
    firstRow = std::max(firstRow, 1);
    firstColumn = std::max(firstColumn, 1);
    if (firstRow > kSheetMaxRow || firstColumn > kSheetMaxColumn ||
        std::abs(std::int64_t(rowDelta)) > kSheetMaxRow ||
        std::abs(std::int64_t(columnDelta)) > kSheetMaxColumn)
        return false;

    const clsString id = clsString() + idSheet;
    const clsQueryHandle sheetQuery(*this, "select * from ZSYST_SHEETS where idSheet=" + id,
                                    QueryRows::All);
    const int sheet = sheetQuery.Get();
    SqlFirst(sheet);

    // Cells: those inside a removed band go, those at or after both firsts move.
    clsQueryHandle cells(*this,
                         "select * from ZSYST_CELLS where idSheet=" + id + " and Row>=" + firstRow +
                             " and Column>=" + firstColumn + " order by Row,Column",
                         QueryRows::All);
    if (clsRowSet* rowSet = HandleForWrite(cells.Get())) {
        const int rowCol = rowSet->FindField("Row");
        const int columnCol = rowSet->FindField("Column");
        for (int r = 0; r < rowSet->GetRowCount(); ++r) {
            if (!rowSet->GetRow(r)) continue;
            const std::int64_t row = rowSet->GetIntField(rowCol, r);
            const std::int64_t column = rowSet->GetIntField(columnCol, r);
            if (row <= 0 && column <= 0) continue;
            if ((rowDelta < 0 && row < std::int64_t(firstRow) - rowDelta) ||
                (columnDelta < 0 && column < std::int64_t(firstColumn) - columnDelta)) {
                rowSet->DeleteRow(r, false);
                continue;
            }
            if (rowDelta != 0 && row + rowDelta <= INT_MAX)
                rowSet->SetIntField(rowCol, static_cast<int>(row + rowDelta), r);
            if (columnDelta != 0 && column + columnDelta <= INT_MAX)
                rowSet->SetIntField(columnCol, static_cast<int>(column + columnDelta), r);
        }
    }
    cells.Close();

    // Sizes.
    clsCInts list;
    GetSheetColRowDims(idSheet, list, false, 0);
    std::vector<int> rowSizes = ToVector(list);
    GetSheetColRowDims(idSheet, list, true, 0);
    std::vector<int> columnSizes = ToVector(list);
    if (rowDelta != 0) {
        ShiftSizes(rowSizes, firstRow, rowDelta, rowSize);
        SetSheetColRowDims(idSheet, ToCInts(rowSizes), false, false);
    }
    if (columnDelta != 0) {
        ShiftSizes(columnSizes, firstColumn, columnDelta, columnSize);
        SetSheetColRowDims(idSheet, ToCInts(columnSizes), true, false);
    }
    if (rowDelta > 0 || columnDelta > 0)
        FillSheet(idSheet, static_cast<int>(rowSizes.size()) - 1,
                  static_cast<int>(columnSizes.size()) - 1);

    // Formulas of every sheet that name this one.
    const clsString prefix = "$" + SqlGetTextFieldByName(sheet, "Code") + ".";
    const clsQueryHandle formulaQuery(
        *this, "select * from ZSYST_CELLS where Formula#" + quilbase::Quote(prefix, '\''),
        QueryRows::All);
    const int formulas = formulaQuery.Get();
    for (SqlFirst(formulas); !SqlEof(formulas); SqlNext(formulas)) {
        const clsString formula = SqlGetTextFieldByName(formulas, "Formula");
        const clsString moved =
            UpdateSheetFormula(formula, prefix, firstRow, rowDelta, firstColumn, columnDelta);
        if (moved.Length() != formula.Length() || moved.Compare(formula, false) != 0)
            SqlSetTextFieldByName(formulas, "Formula", moved);
    }
    return true;
}

clsString clsArchivio::UpdateSheetFormula(const clsString& formula, const clsString& prefix,
                                          int firstRow, int rowDelta, int firstColumn,
                                          int columnDelta) {
    if (prefix.IsEmpty()) return clsString();
    std::vector<clsString> tokens;
    quilbase::Tokenize(formula, kFormulaDelimiters, tokens);
    clsString text;
    int used = 0;
    for (const clsString& token : tokens) {
        used += token.Length();
        const bool quoted = token.Length() > 0 && (token[0] == '\'' || token[0] == '"');
        if (token.Length() <= prefix.Length() || quoted ||
            token.Match(prefix, clsString::kMatchStarts, false) == 0) {
            text += token;
            continue;
        }
        const clsString rest = quilbase::SubString(token, prefix.Length());
        int pos = 0;
        const clsString first = quilbase::GetToken(rest, ':', pos);
        const clsString second = pos >= 0 ? quilbase::GetToken(rest, ':', pos) : clsString();
        text += prefix;
        text += MoveAddress(first, firstRow, rowDelta, firstColumn, columnDelta);
        if (!second.IsEmpty()) {
            text += ':';
            text += MoveAddress(second, firstRow, rowDelta, firstColumn, columnDelta);
        }
    }
    // A quote left open at the end yields no token: keep that tail as written.
    if (used < formula.Length()) text += quilbase::SubString(formula, used);
    return text;
}

bool clsArchivio::HideShowSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                                        int columnCount) {
    if (!current_ || (rowCount == 0 && columnCount == 0)) return false;
    const clsQueryHandle query(
        *this, clsString("select * from ZSYST_SHEETS where idSheet=") + idSheet, QueryRows::All);
    const int handle = query.Get();
    if (SqlFirst(handle) >= 0) {
        auto negate = [&](const char* field, int first, int count) {
            // Element -1 would mean the column's current element: never named.
            const std::int64_t end = std::min<std::int64_t>(std::int64_t(first) + count,
                                                            std::int64_t(kMaxArrayIndex) + 1);
            for (std::int64_t i = std::max(first, 0); i < end; ++i) {
                const int value = SqlGetIntFieldByName(handle, field, static_cast<int>(i));
                if (value != 0 && value != INT_MIN)
                    SqlSetIntFieldByName(handle, field, -value, static_cast<int>(i));
            }
        };
        negate(SizeField(true), firstColumn, columnCount);
        negate(SizeField(false), firstRow, rowCount);
    }
    return true;
}

int clsArchivio::GetSheetColRowDims(int idSheet, clsCInts& sizes, bool columns, int defaultSize) {
    sizes.Clear({.deleteItems = true});
    if (idSheet < 0) return 0;
    clsRowSet* table = FindRowSet("ZSYST_SHEETS");
    if (!table) return 0;
    const int col = table->FindSourceColumn(SizeField(columns));
    const int row = table->FindRowByIntName("idSheet", idSheet, false, false);
    if (col < 0 || row < 0) return 0;
    const int count = table->GetFieldArrayCount(col, row);
    for (int i = 0; i < count; ++i) {
        const int size = table->GetIntField(col, row, i);
        sizes.AddValue(size == 0 ? defaultSize : size, 1);
    }
    return sizes.Count();
}

void clsArchivio::SetSheetColRowDims(int idSheet, const clsCInts& sizes, bool columns,
                                     bool keepHidden) {
    if (idSheet < 0) return;
    clsRowSet* table = FindRowSet("ZSYST_SHEETS");
    if (!table) return;
    const int col = table->FindSourceColumn(SizeField(columns));
    const int row = table->FindRowByIntName("idSheet", idSheet, false, false);
    if (col < 0 || row < 0) return;
    const int count = std::min(sizes.Count(), kMaxArrayIndex + 1);
    for (int i = 0; i < count; ++i) {
        const int stored = table->GetIntField(col, row, i);
        if (keepHidden && stored < 0) continue;
        const int size = sizes.ValueAt(i);
        if (stored == size) continue;
        SetModified();
        table->SetIntField(col, size, row, i);
    }
}

void clsArchivio::DefaultSheetColRowDim(int idSheet, bool columns, int size) {
    clsCInts sizes;
    const int count = GetSheetColRowDims(idSheet, sizes, columns, 0);
    sizes.Clear({.deleteItems = true});
    sizes.AddValue(size, count);
    SetSheetColRowDims(idSheet, sizes, columns, false);
}

int clsArchivio::FillSheet(int idSheet, int rows, int columns) {
    if (idSheet < 0) return 0;
    const clsQueryHandle query(
        *this, clsString("select * from ZSYST_CELLS where idSheet=") + idSheet, QueryRows::All);
    const int handle = query.Get();
    clsRowSet* rowSet = Handle(handle);
    if (!rowSet) return 0;
    const int sheetCol = SqlGetFieldColumn(handle, "idSheet");
    const int rowCol = SqlGetFieldColumn(handle, "Row");
    const int columnCol = SqlGetFieldColumn(handle, "Column");

    // The addresses taken, so each address is looked up once.
    auto key = [](std::int64_t row, std::int64_t column) {
        return (row << 32) ^ (column & 0xFFFFFFFF);
    };
    std::unordered_set<std::int64_t> taken;
    std::int64_t lastRow = rows;
    std::int64_t lastColumn = columns;
    for (int r = 0; r < rowSet->GetRowCount(); ++r) {
        if (!rowSet->GetRow(r) || rowSet->GetIntField(sheetCol, r) != idSheet) continue;
        const int row = rowSet->GetIntField(rowCol, r);
        const int column = rowSet->GetIntField(columnCol, r);
        taken.insert(key(row, column));
        lastRow = std::max<std::int64_t>(lastRow, row);
        lastColumn = std::max<std::int64_t>(lastColumn, column);
    }
    if (lastRow > kSheetMaxRow || lastColumn > kSheetMaxColumn ||
        std::max<std::int64_t>(lastRow, 0) * std::max<std::int64_t>(lastColumn, 0) >
            kSheetMaxFill) {
        return -1;
    }

    int added = 0;
    for (int row = 1; row <= lastRow; ++row) {
        for (int column = 1; column <= lastColumn; ++column) {
            if (taken.count(key(row, column)) != 0) continue;
            if (SheetNewRow(handle) < 0) continue;
            SqlSetIntFieldByColumn(handle, sheetCol, idSheet);
            SqlSetIntFieldByColumn(handle, rowCol, row);
            SqlSetIntFieldByColumn(handle, columnCol, column);
            ++added;
        }
    }

    // Writing the last element with its own value makes each array reach it.
    if (clsRowSet* table = FindRowSet("ZSYST_SHEETS")) {
        const int record = table->FindRowByIntName("idSheet", idSheet, false, false);
        auto extend = [&](bool columns, std::int64_t last) {
            const int col = table->FindSourceColumn(SizeField(columns));
            if (record < 0 || col < 0 || last < 0) return;
            const int at = static_cast<int>(last);
            if (table->GetFieldArrayCount(col, record) > at) return;
            SetModified();
            table->SetIntField(col, table->GetIntField(col, record, at), record, at);
        };
        extend(false, lastRow);
        extend(true, lastColumn);
    }
    return added;
}

} // namespace zorvan
