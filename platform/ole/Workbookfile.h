// Workbookfile: a sheet's cells written as a workbook file (.xlsx) through
// libxlsxwriter, which stays private to this unit.
//
// Invariants:
//   1. Numbers are written as numbers, texts as shared strings in UTF-8.
//   2. A failure raises EWorkbookError (the path and libxlsxwriter's reason)
//      and leaves no partial file at the path.
//   3. Nothing outside the sheet is written: the caller keeps cells within
//      kSheetRows x kSheetColumns and texts within kCellTextLimit.
#pragma once

#include "platform/vcl/core/Ansistring.h"

#include <map>
#include <utility>

// The size of a sheet.
inline constexpr int kSheetRows = 1048576;
inline constexpr int kSheetColumns = 16384;

struct TSheetCell {
    AnsiString text;
    bool isNumber = false;
    double number = 0;
};
// Cells by (row, column), both from 0.
using TSheetCells = std::map<std::pair<int, int>, TSheetCell>;

// The longest text a cell of a workbook holds.
inline constexpr int kCellTextLimit = 32767;

// Writes the cells as the first sheet of a new workbook at path (which the
// caller has made, empty). EWorkbookError when anything fails.
void WriteWorkbookFile(const AnsiString& path, const TSheetCells& cells);
