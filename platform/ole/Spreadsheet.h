// Spreadsheet: the layer's own spreadsheet program, the automation object
// made for "Excel.Application". It has the members the system's export
// drives, and keeps what is pasted into it in workbook files:
//
//   object       member          kind            arguments      answers
//   application  Visible         get, put       put: bool/int  bool
//                Workbooks       get or method  none           the workbooks
//                Quit            method         declared only: fails
//   workbooks    Open            method         path text      a workbook
//                Add             method         declared only: fails
//   workbook     ActiveSheet     get or method  none           a sheet
//                SaveAs, Close   method         declared only: fail
//   sheet        Range           get or method  1 or 2 cells   a range
//   range        PasteSpecial    method         none           nothing
//                NumberFormat    get, put       put: text      text
//
// Invariants:
//   1. An opened file is never written, nor read: Open only checks that it
//      is a file, and its workbook starts with an empty sheet.
//   2. A paste puts the clipboard's text, cut at LF (a CR before it dropped)
//      and TAB, into the sheet from the range's top-left cell: a text that
//      reads whole as a plain decimal number becomes a number, unless its
//      cell has the text format, an empty text clears its cell, any other
//      text is kept as text. Then the whole sheet is written, with
//      libxlsxwriter, to a new file of the temporary folder whose name no
//      other file had. A paste that cannot be written changes nothing and
//      raises EWorkbookError.
//   3. Putting Visible true after a paste hands the file of the last paste,
//      once, to the desktop's opener (ShellExecute, never a shell).
//   4. Texts are Windows-1252 inside; files get UTF-8.
//   5. A number format put on a range covers the rectangle its cells span,
//      over any format put before; a cell under none has "General", and a
//      get answers the format of the range's top-left cell. Only the text
//      format "@" changes what a paste makes of a text; formats are not
//      written to the file.
#pragma once

#include "platform/ole/Workbookfile.h"
#include "platform/vcl/core/Ansistring.h"

#include <memory>
#include <string_view>

class IDispatch;

inline constexpr const char* kSpreadsheetProgram = "Excel.Application";
// The number format that keeps what is pasted into its cells as text.
inline constexpr const char* kTextFormat = "@";

std::shared_ptr<IDispatch> NewSpreadsheetApplication();

// True, with the number, when text is a plain decimal number: an optional
// '-', digits, and optionally '.' and more digits; and the double holds it
// exactly enough (at most 15 significant digits), so a long code of digits
// stays text and loses nothing.
bool ReadPlainNumber(std::string_view text, double& number);

// The cell of an address such as "B3" (letters, then a row from 1): row and
// column from 0. False for anything else, or a cell outside the sheet.
bool ReadCellAddress(const AnsiString& address, int& row, int& column);
