// Rowsettext: the rows of a row set as lines of text and back. Part of
// clsRowSet.
//
// Line form, one row per line:
//
//   piece      content
//   header     each field name between double quotes (inner ones doubled),
//              separated by TAB; only with a header
//   row        each cell's export text: a text cell between double quotes
//              with inner ones doubled and its CR LF pairs written as the
//              lineBreak text; other cells their text form. Separated by
//              TAB (mode 0) or ';' (mode 1)
//
// A TAB inside a text cannot travel in this form: the import cuts at every
// TAB, quotes or not.
//
// Invariants:
//   1. Rows marked or deleted are never exported.
//   2. The import writes into the root table's rows by the row set's column
//      numbers, so it expects the table's own columns in the table's order.
//      A line whose auto-increment value is 1 or more updates the row that
//      holds that value, or makes a new row holding it; the table's counter
//      is raised to every value imported, so later rows never repeat one.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// The row's line over this row set's columns (a query's own columns, which
// a reference's line form would not give).
clsString RowLine(const clsRowSet& rs, const clsRow& row, bool trim, int mode,
                  const clsString& lineBreak) {
    clsString line;
    if (mode != 0 && mode != 1) return line;
    for (int col = 0; col < rs.GetColCount(); ++col) {
        const clsField* cell = row.GetField(col);
        clsString text = cell ? cell->GetText(lineBreak) : clsString();
        if (trim) text.Trim(' ');
        if (col > 0) line += mode == 0 ? '\t' : ';';
        line += text;
    }
    return line;
}

clsString Unquoted(clsString text) {
    text.Unquote(true, 0);
    return text;
}

// Raises the root table's counter to the value its auto-increment column
// holds in the row.
void KeepCounterAbove(clsRowSet& root, clsRow& row, int autoCol) {
    if (autoCol < 0) return;
    clsRowData* data = row.GetRowData();
    const int value = data ? data->GetInt(autoCol, 0) : 0;
    if (value > root.GetDefinition().GetAutoIncCounter()) root.SetAutoIncValue(value);
}

} // namespace

bool clsRowSet::SaveToList(clsStrings& out, bool trim, int mode, const clsString& lineBreak,
                           bool onlyListed, const clsCInts& rowList, bool withHeader) {
    out.Clear(true);
    if (withHeader) {
        clsString header;
        for (int col = 0; col < GetColCount(); ++col) {
            if (col > 0) header += '\t';
            header += quilbase::Quote(GetFieldName(col), '"');
        }
        out.Add(header);
    }
    const int count = onlyListed ? rowList.Count() : rows_.Count();
    for (int k = 0; k < count; ++k) {
        const clsRow* row = GetRow(onlyListed ? rowList.ValueAt(k) : k);
        if (!row || row->IsMarked() || row->IsDeleted()) continue;
        out.Add(RowLine(*this, *row, trim, mode, lineBreak));
    }
    return true;
}

bool clsRowSet::SaveToTxt(const clsString& path, bool trim, int mode, const clsString& lineBreak,
                          bool onlyListed, const clsCInts& rowList, bool withHeader) {
    clsStrings lines;
    SaveToList(lines, trim, mode, lineBreak, onlyListed, rowList, withHeader);
    return lines.SaveToFile(path);
}

int clsRowSet::MergeFromList(const clsCStrings& lines, bool trim, const clsString& lineBreak,
                             bool withHeader, bool clearFirst, bool unpivot) {
    if (clearFirst) ClearAll();
    clsRowSet* root = GetRootTable();
    const int autoCol = GetAutoIncColumn();
    clsCInts columns;
    int keyPos = autoCol;
    int next = 0;
    if (withHeader && next < lines.Count()) {
        keyPos = -1;
        clsStrings names;
        names.Split(lines.ValueAt(next++), '\t');
        for (int k = 0; k < names.Count(); ++k) {
            const int col = FindField(Unquoted(names.ValueAt(k)));
            columns.AddValue(col, 1);
            if (col >= 0 && col == autoCol && keyPos < 0) keyPos = k;
        }
    }
    clsStrings wideNames;
    clsString fixedText;
    if (unpivot && next < lines.Count()) {
        wideNames.Split(lines.ValueAt(next++), '\t');
        fixedText = wideNames.ValueAt(0);
    }
    for (; next < lines.Count(); ++next) {
        const clsString line = lines.ValueAt(next);
        if (line.IsEmpty()) continue;
        if (unpivot) {
            clsStrings pieces;
            pieces.Split(line, '\t');
            const clsString key = pieces.ValueAt(0);
            for (int i = 1; i < pieces.Count(); ++i) {
                clsRowData* row = root->NewRowData();
                if (!row) return -1;
                clsString narrow = wideNames.ValueAt(i) + "\t" + key + "\t";
                if (!fixedText.IsEmpty()) narrow += fixedText + "\t";
                narrow += pieces.ValueAt(i);
                row->SetFromLine(narrow, trim, lineBreak, false, nullptr, autoCol);
                KeepCounterAbove(*root, *row, autoCol);
            }
            continue;
        }
        clsRow* row = nullptr;
        if (keyPos >= 0) {
            int pos = 0;
            const int key = Unquoted(quilbase::GetTokenAt(line, '\t', pos, keyPos)).ToInt();
            // A key below 1 names no row: the line makes a new one.
            if (key >= 1) row = GetRow(FindRowByIntColumn(autoCol, key, false, true));
        }
        if (!row) row = root->NewRowData();
        if (!row) return -1;
        row->SetFromLine(line, trim, lineBreak, withHeader, &columns, autoCol);
        KeepCounterAbove(*root, *row, autoCol);
    }
    if (statement_.IsEmpty()) return rows_.Count();
    return Reload();
}

int clsRowSet::MergeFromTxt(const clsString& path, bool trim, const clsString& lineBreak,
                            bool withHeader, bool clearFirst, bool unpivot) {
    clsCStrings lines;
    if (!lines.LoadFromFile(path)) return -1;
    return MergeFromList(lines, trim, lineBreak, withHeader, clearFirst, unpivot);
}

} // namespace zorvan
