// Rowsetcolumns: operations that change the shape of a table or rework many
// rows at once: adding, filling, splitting, exchanging, moving, removing and
// renaming columns, renumbering an order column to move a row, and keeping
// one row per distinct key. Part of clsRowSet.
//
// Invariants:
//   1. The definition and the cells of every row change together: a column
//      added, exchanged, moved or removed in the definition is added,
//      exchanged, moved or removed in every data row (deleted rows too), and
//      the auto-increment column follows its field (clsTableInfo).
//   2. Operations that change a definition on a query result go to its
//      source table (by mapped column, or by name for removal and renaming);
//      the query's own definition stays until it is run again.
//   3. Rows are formula-evaluated with their fields published as variables
//      "Table.Field" in a variable scope of their own, so the caller's
//      variables stay as they were.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Variablescope.h"
#include "table/Clsrowset.h"
#include "table/Tablehost.h"

#include <algorithm>
#include <vector>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace {

// The row indexes an operation treats: every slot, or the listed ones in
// list order; slots without a row are left out.
std::vector<int> RowsTaken(const clsRowSet& rs, bool allRows, const clsCInts& rowList) {
    std::vector<int> out;
    const int count = allRows ? rs.GetRowCount() : rowList.Count();
    for (int k = 0; k < count; ++k) {
        const int at = allRows ? k : rowList.ValueAt(k);
        if (at >= 0 && rs.GetRow(at)) out.push_back(at);
    }
    return out;
}

clsParser* CurrentParser(const clsTableHost* archive) {
    return archive ? archive->GetCurrentUser() : nullptr;
}

} // namespace

int clsRowSet::AddField(const clsString& name, char letter, const clsString& text, bool toExtra) {
    const int col = definition_.AddField(name, letter, toExtra);
    if (col < 0) return -1;
    clsVariableScope scope(text.IsEmpty() ? nullptr : CurrentParser(archive_));
    bool mapped = false;
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* row = rows_.Get(i);
        // Reference rows get their cells through their table.
        if (!row || row->GetRowData() != row) continue;
        if (!text.IsEmpty()) AddVariables(GetName(), i);
        row->EvaluateField(archive_, this, name, letter, text, true, false, col);
        if (source_ && !mapped) {
            columnMap_.AddValue(col, 1);
            mapped = true;
        }
    }
    return col;
}

bool clsRowSet::UpdateField(const clsString& name, const clsString& expression, bool allRows,
                            bool quote, bool rowNumbers, const clsCInts& rowList) {
    const int col = FindField(name);
    if (col < 0) return false;
    clsVariableScope scope(CurrentParser(archive_));
    const std::vector<int> taken = RowsTaken(*this, allRows, rowList);
    for (std::size_t k = 0; k < taken.size(); ++k) {
        AddVariables(GetName(), taken[k]);
        const clsString text = rowNumbers ? Decimal(static_cast<int>(k)) : expression;
        rows_.Get(taken[k])->EvaluateField(archive_, this, name, ' ', text, false, quote, col);
    }
    return true;
}

bool clsRowSet::SplitColumn(const clsString& name, char separator, bool allRows,
                            const clsCInts& rowList) {
    const int col = FindField(name);
    if (col < 0) return false;
    // Counted before any copy is appended: the copies are not split again.
    const std::vector<int> taken = RowsTaken(*this, allRows, rowList);
    for (const int at : taken) {
        const clsString text = rows_.Get(at)->GetString(col, -1);
        int pos = 0;
        const clsString first = quilbase::GetToken(text, separator, pos, true);
        if (pos < 0) continue;
        SetTextField(col, first, at);
        while (pos >= 0) {
            const clsString piece = quilbase::GetToken(text, separator, pos, true);
            const int copy = DuplicateRow(at, false);
            if (copy < 0) return false;
            SetTextField(col, piece, copy);
        }
    }
    return true;
}

bool clsRowSet::ExchangeFields(int a, int b) {
    if (source_ && source_ != this) {
        const int ma = MapColumn(a);
        const int mb = MapColumn(b);
        return ma >= 0 && mb >= 0 && source_->ExchangeFields(ma, mb);
    }
    if (a < 0 || b < 0 || a >= GetColCount() || b >= GetColCount()) return false;
    if (!definition_.ExchangeFields(a, b)) return false;
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* row = rows_.Get(i)) row->ExchangeFields(a, b);
    return true;
}

bool clsRowSet::MoveField(int from, int to) {
    if (source_ && source_ != this) {
        const int mf = MapColumn(from);
        const int mt = MapColumn(to);
        return mf >= 0 && mt >= 0 && source_->MoveField(mf, mt);
    }
    if (!definition_.MoveField(from, to)) return false;
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* row = rows_.Get(i)) row->MoveField(from, to);
    return true;
}

bool clsRowSet::RemoveField(const clsString& name) {
    clsRowSet* root = GetRootTable();
    if (root != this) return root->RemoveField(name);
    const int col = FindField(name);
    if (col < 0) return false;
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* row = rows_.Get(i)) row->RemoveField(col);
    if (col < columnMap_.Count()) columnMap_.Delete(col, true);
    definition_.RemoveField(GetFieldName(col));
    return true;
}

bool clsRowSet::RenameField(const clsString& oldName, const clsString& newName) {
    clsTableInfo& def = GetRootTable()->definition_;
    if (!def.RenameField(oldName, newName)) return false;
    // A formula column keeps its formula under the new name, so rows built
    // later still get it.
    const clsStrings& formulas = def.GetFormulas();
    bool renamed = false;
    clsString text;
    for (int i = 0; i < formulas.Count(); ++i) {
        clsString key = formulas.KeyAt(i);
        if (key.Length() == oldName.Length() && key.Compare(oldName, false) == 0) {
            key = newName;
            renamed = true;
        }
        text += key + "=" + formulas.ValueAt(i) + "\r";
    }
    if (renamed) def.SetFormulasText(text);
    return true;
}

bool clsRowSet::MoveRow(int from, int to, const clsString& orderField) {
    const int col = orderField.IsEmpty() ? -1 : FindField(orderField);
    if (col < 0) return true;
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (int i = 0; i < rows_.Count(); ++i) {
        if (!rows_.Get(i)) continue;
        int value = i;
        if (i == from)
            value = to;
        else if (i >= low && i <= high)
            value = to < from ? i + 1 : i - 1;
        SetIntField(col, value, i);
    }
    return true;
}

int clsRowSet::DistinctRows(const clsString& fields, const clsString& mergeField,
                            const clsString& separator, bool allRows, const clsCInts& rowList) {
    std::vector<std::int32_t> listed;
    if (!allRows) {
        for (const int at : RowsTaken(*this, false, rowList))
            listed.push_back(GetRowId(at));
        std::sort(listed.begin(), listed.end());
    }
    clsString list = fields;
    list.Trim();
    if (list.IsEmpty() || list == "*") list = GetFieldsText();
    const int mergeCol = mergeField.IsEmpty() ? -1 : FindField(mergeField);
    if (!Sort(mergeCol >= 0 ? list + "," + mergeField : list)) return -1;

    std::vector<int> keys;
    clsStrings names;
    names.Split(list, ',', clsStrings::kSplitValue, {.trim = true});
    for (int k = 0; k < names.Count(); ++k) {
        const clsString name = quilbase::GetFirstToken(names.ValueAt(k), ' ');
        if (!name.IsEmpty()) keys.push_back(FindField(name));
    }
    int kept = -1;
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* row = rows_.Get(i);
        // A deleted row is gone for the user: it neither keeps nor merges.
        if (!row || row->IsDeleted()) continue;
        if (!allRows && !std::binary_search(listed.begin(), listed.end(), row->GetId())) continue;
        bool same = kept >= 0;
        for (std::size_t k = 0; same && k < keys.size(); ++k)
            same = row->CompareField(keys[k], rows_.Get(kept), keys[k]) == 0;
        if (!same) {
            kept = i;
            continue;
        }
        if (mergeCol >= 0)
            SetTextField(mergeCol,
                         GetTextField(mergeCol, kept) + separator + GetTextField(mergeCol, i),
                         kept);
        row->MarkDeleted();
    }
    rows_.Pack();
    NoteRowsChanged();
    return rows_.Count();
}

int clsRowSet::MergeColumn(const clsString& column, const clsString& separator, bool allRows,
                           const clsCInts& rowList) {
    clsString list;
    for (int col = 0; col < GetColCount(); ++col) {
        const clsString name = GetFieldName(col);
        if (name.Length() == column.Length() && name.Compare(column, false) == 0) continue;
        if (!list.IsEmpty()) list += ",";
        list += name;
    }
    return DistinctRows(list, column, separator, allRows, rowList);
}

} // namespace zorvan
