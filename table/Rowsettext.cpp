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
//              lineBreak text, a CR, LF or TAB (and the lineBreak text
//              itself) as a "#" code between quoted stretches (Clsfield.cpp);
//              other cells their text form. Separated by TAB (mode 0) or ';'
//              (mode 1)
//
// A file ends each line with CR LF (LF alone is read as well).
//
// Invariants:
//   1. Rows marked or deleted are never exported.
//   2. The import writes into the root table's rows by the row set's column
//      numbers, so it expects the table's own columns in the table's order.
//      A line whose auto-increment value is 1 or more updates the row that
//      holds that value (in the root table, also where this row set's own
//      rows do not show it), or makes a new row holding it; the table's
//      counter is raised to every value imported, so later rows never
//      repeat one, and no value is ever held by two rows.
//   3. A text cell comes back from its line exactly as it was written, with
//      the same lineBreak (mode 0); a line never holds a line end or a TAB
//      inside a value.
//   4. A file whose last line has no line end was cut short (every line this
//      unit writes has one), as was an empty file where a header is expected:
//      it is refused whole, before any row changes. A cut at a line end
//      leaves whole rows, and only they come in. A line is read whole however
//      long it is.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Rowsetindex.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
        CompactCell view;
        const clsField* cell = row.ViewField(col, view);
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

// The slots of a row set by the int in one column, as FindRowByIntColumn
// finds them, kept by the import across its own writes. Usable only while
// every slot has a data row of its own (a write reaches one slot alone).
class IntSlots {
public:
    bool Build(const clsRowSet& rs, int col) {
        col_ = col;
        std::unordered_set<const clsRowData*> seen;
        for (int i = 0; i < rs.GetRowCount(); ++i) {
            clsRow* row = rs.GetRow(i);
            clsRowData* data = row ? row->GetRowData() : nullptr;
            if (data && !seen.insert(data).second) return false;
            if (!Refresh(rs, i)) return false;
        }
        return true;
    }
    int First(int key) const {
        const auto found = slots_.find(key);
        return found == slots_.end() || found->second.empty() ? clsRowSet::kAfterLast
                                                              : found->second.front();
    }
    // Keys the slot again after a write; false when its cell is one a map
    // cannot stand for.
    bool Refresh(const clsRowSet& rs, int slot) {
        if (slot >= static_cast<int>(keys_.size()))
            keys_.resize(static_cast<std::size_t>(slot) + 1);
        Key& old = keys_[static_cast<std::size_t>(slot)];
        if (old.keyed) {
            std::vector<int>& list = slots_[old.value];
            const auto at = std::lower_bound(list.begin(), list.end(), slot);
            if (at != list.end() && *at == slot) list.erase(at);
            old.keyed = false;
        }
        const clsRow* row = rs.GetRow(slot);
        int value = 0;
        CompactCell view;
        const CellKey kind = IntKeyOf(row ? row->ViewField(col_, view) : nullptr, value);
        if (kind == CellKey::Opaque) return false;
        if (kind == CellKey::Keyed) {
            std::vector<int>& list = slots_[value];
            list.insert(std::lower_bound(list.begin(), list.end(), slot), slot);
            old = {true, value};
        }
        return true;
    }

private:
    struct Key {
        bool keyed = false;
        int value = 0;
    };
    int col_ = -1;
    std::unordered_map<int, std::vector<int>> slots_;
    std::vector<Key> keys_;
};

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

int clsRowSet::MergeFromList(const clsCStrings& lines, const clsString& lineBreak,
                             TextMergeOptions options) {
    const bool trim = options.trim;
    const bool withHeader = options.withHeader;
    const bool unpivot = options.unpivot;
    if (options.clearFirst) ClearAll();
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
    if (unpivot && next < lines.Count()) wideNames.Split(lines.ValueAt(next++), '\t');
    // Made at the first keyed line, after any unpivot header.
    IntSlots keyed;
    bool mapped = false;
    bool byKey = false;
    for (; next < lines.Count(); ++next) {
        const clsString line = lines.ValueAt(next);
        if (line.IsEmpty()) continue;
        if (unpivot) {
            clsStrings narrow;
            UnpivotedLines(wideNames, line, narrow);
            for (int i = 0; i < narrow.Count(); ++i) {
                clsRowData* row = root->NewRowData();
                if (!row) return -1;
                row->SetFromLine(narrow.ValueAt(i), trim, lineBreak, false, nullptr, autoCol);
                KeepCounterAbove(*root, *row, autoCol);
            }
            continue;
        }
        clsRow* row = nullptr;
        int found = -1;
        if (keyPos >= 0) {
            int pos = 0;
            const int key = Unquoted(quilbase::GetTokenAt(line, '\t', pos, keyPos)).ToInt();
            // A key below 1 names no row: the line makes a new one.
            if (key >= 1) {
                if (!mapped) {
                    mapped = true;
                    byKey = lookupMaps_ && keyed.Build(*this, autoCol);
                }
                if (byKey) {
                    found = cursor_ = keyed.First(key);
                } else {
                    found = FindRowByIntColumn(autoCol, key, false, true);
                }
                row = GetRow(found);
                // A row this set does not show (a detail's filter hides it)
                // is still the table's row of that key: never a second one.
                if (!row && root != this) {
                    const int rootKey = root->GetAutoIncColumn();
                    if (rootKey >= 0)
                        row = root->GetRow(root->FindRowByIntColumn(rootKey, key, false, false));
                }
                // A deleted row of that key comes back with the line's values:
                // the key stays the one row's, as the line that wrote it out.
                if (row && row->IsDeleted()) row->Undelete();
            }
        }
        const int before = rows_.Count();
        if (!row) row = root->NewRowData();
        if (!row) return -1;
        row->SetFromLine(line, trim, lineBreak, withHeader, &columns, autoCol);
        KeepCounterAbove(*root, *row, autoCol);
        if (byKey) {
            if (found >= 0 && row == GetRow(found)) byKey = keyed.Refresh(*this, found);
            for (int k = before; byKey && k < rows_.Count(); ++k)
                byKey = keyed.Refresh(*this, k);
        }
    }
    if (statement_.IsEmpty()) return rows_.Count();
    return Reload();
}

void clsRowSet::UnpivotedLines(const clsStrings& wideNames, const clsString& line,
                               clsStrings& out) {
    out.Clear(true);
    clsStrings pieces;
    pieces.Split(line, '\t');
    const clsString key = pieces.ValueAt(0);
    const clsString fixedText = wideNames.ValueAt(0);
    for (int i = 1; i < pieces.Count(); ++i) {
        clsString narrow = wideNames.ValueAt(i) + "\t" + key + "\t";
        if (!fixedText.IsEmpty()) narrow += fixedText + "\t";
        narrow += pieces.ValueAt(i);
        out.Add(narrow);
    }
}

int clsRowSet::MergeFromTxt(const clsString& path, const clsString& lineBreak,
                            TextMergeOptions options) {
    clsString text;
    if (text.LoadFromFile(path) == 0) {
        // Empty, not there, or too big to read whole: the line reader tells
        // which.
        clsCStrings none;
        if (!none.LoadFromFile(path) || none.Count() > 0) return -1;
    }
    const std::string_view all = text.View();
    // Cut short: the last line has no line end, or the header is missing.
    if (all.empty() ? options.withHeader : all.back() != '\n') return -1;
    clsCStrings lines;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\n', start);
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.AddValue(clsString(line), 1);
        start = end + 1;
    }
    return MergeFromList(lines, lineBreak, options);
}

} // namespace zorvan
