// Archivesheetimport: outside data into the sheets of clsArchivio.
//
// Separated text lands in the cells of one sheet, line i in row first + i and
// field j in column first + j; a field beginning with "=" is a formula. An
// XML document (an XBRL instance) becomes variables of the session, one per
// text element, named element + ":" + its contextRef; then every cell that
// carries a Reference formula receives that formula's result as its value.
//
// Invariants:
//   1. A merge only adds and updates cell records, never removes one; an
//      address already present is updated in place, so it stays unique.
//   2. Both Formula and Value of every reached cell are written: a formula
//      empties the value, a plain field empties the formula.
//   3. Rows and columns beyond kSheetMaxRow and kSheetMaxColumn are not
//      written.
//   4. An XML document is read whole before anything changes: a text cut
//      short, damaged or without an element defines no variable and
//      recomputes no cell.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsxml.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"

#include <cstdint>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

bool clsArchivio::MergeSheetFromCSV(int idSheet, int firstRow, int firstColumn,
                                    const clsCStrings& lines, char separator, char quote) {
    if (!current_ || firstRow <= 0 || firstColumn <= 0 || idSheet < 0) return true;
    const clsQueryHandle query(*this,
                               clsString("select * from ZSYST_CELLS where idSheet=") + idSheet +
                                   " and Row>=" + firstRow + " and Column>=" + firstColumn +
                                   " order by Row,Column",
                               0);
    const int handle = query.Get();
    if (handle < 0) return true;
    const int sheetCol = SqlGetFieldColumn(handle, "idSheet");
    const int rowCol = SqlGetFieldColumn(handle, "Row");
    const int columnCol = SqlGetFieldColumn(handle, "Column");
    const int formulaCol = SqlGetFieldColumn(handle, "Formula");
    const int valueCol = SqlGetFieldColumn(handle, "Value");
    clsCInts columns;
    columns.AddValue(sheetCol, 1);
    columns.AddValue(rowCol, 1);
    columns.AddValue(columnCol, 1);

    for (int i = 0; i < lines.Count(); ++i) {
        const std::int64_t row = std::int64_t(firstRow) + i;
        if (row > kSheetMaxRow) break;
        const clsString* line = lines.Get(i);
        if (!line) continue;
        clsStrings pieces;
        pieces.Split(*line, separator);
        for (int j = 0; j < pieces.Count(); ++j) {
            const std::int64_t column = std::int64_t(firstColumn) + j;
            if (column > kSheetMaxColumn) break;
            clsString piece = pieces.ValueAt(j);
            piece.Unquote(true, quote);
            clsCInts address;
            address.AddValue(idSheet, 1);
            address.AddValue(static_cast<int>(row), 1);
            address.AddValue(static_cast<int>(column), 1);
            if (SheetFindRow(handle, columns, address) < 0) {
                if (SheetNewRow(handle) < 0) continue;
                SqlSetIntFieldByColumn(handle, sheetCol, idSheet);
                SqlSetIntFieldByColumn(handle, rowCol, static_cast<int>(row));
                SqlSetIntFieldByColumn(handle, columnCol, static_cast<int>(column));
            }
            const bool formula = piece.Length() > 0 && piece[0] == '=';
            SqlSetTextFieldByColumn(handle, formulaCol, formula ? piece : clsString());
            SqlSetTextFieldByColumn(handle, valueCol, formula ? clsString() : piece);
        }
    }
    return true;
}

const clsXML* clsArchivio::ReadSheetXML(const clsString& xml, clsXML& document,
                                        clsString& refusal) {
    const int read = document.Parse(xml);
    if (read < 0) {
        refusal = clsString("Il documento XML \xE8 interrotto o danneggiato alla riga ") +
                  quilbase::XmlFailureLine(xml, read) + ".";
        return nullptr;
    }
    for (int i = 0; i < document.ChildCount(); ++i)
        if (const clsXML* child = document.ChildAt(i);
            child && child->Type() != quilbase::xmlInstruction &&
            child->Type() != quilbase::xmlComment && child->Type() != quilbase::xmlCData)
            return child;
    // Nothing but a declaration, comments or blanks: the line where it ends.
    refusal = clsString("Il documento XML finisce alla riga ") +
              quilbase::XmlFailureLine(xml, -(xml.Length() + 1)) + " senza alcun elemento.";
    return nullptr;
}

bool clsArchivio::SheetImportXML(const clsString& xml, clsString* refusal) {
    clsUser* user = current_;
    if (!user) return false;
    clsXML document;
    clsString why;
    if (!ReadSheetXML(xml, document, why)) {
        if (refusal) *refusal = why;
        return false;
    }
    clsCStrings attributes;
    attributes.AddValue(clsString("contextRef"), 1);
    clsCStrings lines;
    document.ExportLines(clsString(), attributes, lines);
    user->AddVariables(lines);

    const clsQueryHandle query(
        *this, "select * from ZSYST_CELLS where Reference>' ' order by Row,Column", 0);
    const int handle = query.Get();
    for (SqlFirst(handle); !SqlEof(handle); SqlNext(handle))
        SqlSetTextFieldByName(handle, "Value",
                              Compute(SqlGetTextFieldByName(handle, "Reference"), false, false));
    return true;
}

} // namespace zorvan
