// Sqlselect: the statements a row set runs (dispatch, cutting a statement
// into clauses, the single-table select, the table filter, re-running the
// stored statement). A select result references the rows of its source table
// and maps its columns onto the source's; it keeps its compacted statement
// so that it can be run again. Deleted and marked rows are never selected.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Slotarray.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "archive/Kvodbc.h"
#include "query/Archiveof.h"
#include "query/Sqlstatements.h"
#include "query/Sqlwhere.h"
#include "table/Clsrowset.h"
#include "table/Rowsetslots.h"

#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace zorvan {

using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

const clsCStrings& SelectKeywords() {
    // Built again at the next call when the heap could not hold it whole.
    static const clsCStrings list = [] {
        const quilbase::ShortageWatch shortage;
        clsCStrings k;
        for (const char* w : {"select ", "from ", "where ", "order by ", "having "})
            k.AddValue(clsString(w), 1);
        if (shortage.Met()) throw std::bad_alloc();
        return k;
    }();
    return list;
}

clsString FirstWord(const clsString& text, clsString* rest) {
    const int blank = text.Find(' ');
    if (blank < 0) {
        if (rest) rest->Clear();
        return text;
    }
    if (rest) *rest = quilbase::Rest(text, blank + 1);
    return quilbase::Left(text, blank);
}

// The statement as Execute dispatches it: line breaks outside quotes become
// blanks, the ends are trimmed and a blank survives only between two letters
// or digits; "select*" gets its blanks back. A name beginning with "@" (the
// lookup field "@0") keeps the blank before it, or "select @0" and
// "where @0=..." would lose their keyword.
clsString Normalised(const clsString& statement) {
    clsString text;
    text.Assign(statement,
                clsString::kAssignLineBreaks | clsString::kAssignTrim | clsString::kAssignBlanks);
    if (text.StartsWith("select*", false)) {
        text.InsertChar(7, ' ');
        text.InsertChar(6, ' ');
    }
    bool inQuote = false;
    for (int i = 1; i < text.Length(); ++i) {
        const char c = text[i];
        if (c == '\'') inQuote = !inQuote;
        if (inQuote || c != '@') continue;
        const char before = text[i - 1];
        if (quilbase::IsAsciiAlnum(before)) text.InsertChar(i++, ' ');
    }
    return text;
}

clsString Trimmed(const clsString& text) {
    clsString out = text;
    out.Trim();
    return out;
}

// A row the select takes: a reference of it in the row set, or the row
// itself into picked.
void Take(clsRowSet& rowSet, clsRowData* row, std::vector<clsRowData*>* picked) {
    if (!picked)
        rowSet.AddRowReference(row);
    else if (row)
        picked->push_back(row);
}

// One item of a select list: a field's name and its array index ("[n]").
struct SelectItem {
    clsString name;
    int index = 0;
};

// The items of a select list over the table, its "table." qualifiers taken
// out.
std::vector<SelectItem> ReadItems(clsString list, const clsString& table) {
    list.Replace(table + ".", clsString(), {.caseSensitive = false});
    clsStrings split;
    split.Split(list, ',', clsStrings::kSplitValue, {.trim = true});
    std::vector<SelectItem> items;
    items.reserve(static_cast<std::size_t>(split.Count()));
    for (int i = 0; i < split.Count(); ++i) {
        clsString item = Trimmed(split.ValueAt(i));
        if (item.StartsWith("count(*)as ", false)) item = quilbase::AfterFirst(item, ' ');
        int index = 0;
        const int open = item.Find('[');
        if (open >= 0) {
            // Only the text up to "]": the number reader would take the
            // bracket for a digit.
            const int close = item.Find(']', open);
            const int digits = close < 0 ? item.Length() - open - 1 : close - open - 1;
            index = quilbase::SubString(item, open + 1, digits).ToInt();
            item.Truncate(open);
            item.Trim();
        }
        items.push_back({item, index});
    }
    return items;
}

// What a select's clauses say, each trimmed: the text alone decides it, so
// a statement read once (RecentStatements) keeps it for every run. Only the
// fields of a "*" list depend on the table, and are read at each run.
struct SelectText {
    bool every = false; // the list is "*"
    std::vector<SelectItem> items;
    clsString table;
    clsString joins; // what follows the table in the from clause
    clsString where;
    clsString order;
};

SelectText ReadSelect(const clsStrings& clauses) {
    SelectText text;
    clsString joins;
    text.table = FirstWord(Trimmed(clauses.ValueOf("from ")), &joins);
    text.joins = Trimmed(joins);
    text.where = Trimmed(clauses.ValueOf("where "));
    text.order = Trimmed(clauses.ValueOf("order by "));
    const clsString list = Trimmed(clauses.ValueOf("select "));
    text.every = list == "*";
    if (!text.every) text.items = ReadItems(list, text.table);
    return text;
}

int SelectFromText(clsRowSet& rowSet, const SelectText& text, SelectOptions options,
                   std::vector<clsRowData*>* picked);

} // namespace

clsString SplitStatement(const clsString& statement, clsStrings& out) {
    const clsString compact = quilbase::Compact(statement);
    out.Clear(true);
    quilbase::SplitByKeywords(compact, SelectKeywords(), out);
    return compact;
}

namespace {

// A statement as Execute reads it: normalised, and a select also cut into
// its clauses, with the compacted text its row set keeps.
struct ReadStatement {
    clsString raw;
    clsString text;
    clsString compact;
    clsStrings clauses;
    // A select's clauses as its runs read them.
    SelectText select;
};

// The statements this thread read last. A client reads by the same few
// statements over and over (a value by its key, a name by its id), and
// reading one again cost more than running it; the text alone decides what
// reading it gives, so what this keeps never goes stale. An entry in use
// stays whole while a statement run inside it (a formula of its where)
// pushes it out.
class RecentStatements {
public:
    std::shared_ptr<const ReadStatement> Read(const clsString& statement) {
        for (const std::shared_ptr<const ReadStatement>& kept : kept_)
            if (kept && kept->raw.Length() == statement.Length() &&
                kept->raw.View() == statement.View())
                return kept;
        const quilbase::ShortageWatch shortage;
        auto read = std::make_shared<ReadStatement>();
        read->text = Normalised(statement);
        if (read->text.Length() > 0 && (read->text.First() | 0x20) == 's') {
            read->compact = SplitStatement(read->text, read->clauses);
            read->select = ReadSelect(read->clauses);
        }
        // A long text is read each time rather than kept; so is one read
        // while the heap refused memory, which may have left a clause out.
        if (statement.Length() <= kLongest && !shortage.Met()) {
            read->raw = statement;
            kept_[next_] = read;
            next_ = (next_ + 1) % kKept;
        }
        return read;
    }

private:
    static constexpr int kKept = 16;
    static constexpr int kLongest = 1024;
    std::shared_ptr<const ReadStatement> kept_[kKept];
    int next_ = 0;
};

std::shared_ptr<const ReadStatement> Read(const clsString& statement) {
    thread_local RecentStatements recent;
    return recent.Read(statement);
}

// The where programs this thread compiled last, as RecentStatements keeps
// statements: a client reads by the same few wheres over and over, and
// compiling one cost more than running it on a keyed table. A program is
// taken again only for a target that reads it alike (clsSqlWhere invariant
// 4), so a table whose fields moved or changed type since compiles afresh.
// A program with formula constants is compiled for each run: its run
// writes them.
class RecentWheres {
public:
    std::shared_ptr<clsSqlWhere> Compiled(const clsString& text, const clsRowSet& target) {
        for (const Kept& kept : kept_)
            if (kept.program && kept.text.Length() == text.Length() &&
                kept.text.View() == text.View() && kept.program->ReadsAlike(target))
                return kept.program;
        const quilbase::ShortageWatch shortage;
        auto program = std::make_shared<clsSqlWhere>();
        if (!program->Parse(text, target)) return nullptr;
        // One compiled while the heap refused memory may lack a part.
        if (!program->HasFormulaConstant() && text.Length() <= kLongest && !shortage.Met()) {
            kept_[next_] = {text, program};
            next_ = (next_ + 1) % kKept;
        }
        return program;
    }

private:
    struct Kept {
        clsString text;
        std::shared_ptr<clsSqlWhere> program;
    };
    static constexpr int kKept = 16;
    static constexpr int kLongest = 1024;
    Kept kept_[kKept];
    int next_ = 0;
};

// The where's program over target; null for a where that does not compile.
std::shared_ptr<clsSqlWhere> CompiledWhere(const clsString& where, const clsRowSet& target) {
    thread_local RecentWheres recent;
    return recent.Compiled(where, target);
}

// ExecuteSelect's steps after the cut; text as ReadSelect reads clauses.
int SelectClauses(clsRowSet& rowSet, const clsString& compact, const clsStrings& clauses,
                  const SelectText& text, SelectOptions options,
                  std::vector<clsRowData*>* picked) {
    rowSet.SetStatement(compact);
    if (clauses.Count() < 2) return -1;
    if (text.joins.Length() != 0) return SelectWithJoins(rowSet, clauses, text.joins, options);
    return SelectFromText(rowSet, text, options, picked);
}

} // namespace

clsString JoinStatement(const clsStrings& clauses) {
    clsString out;
    const clsCStrings& keys = SelectKeywords();
    for (int k = 0; k < keys.Count(); ++k) {
        const clsString clause = clauses.ValueOf(*keys.Get(k));
        if (clause.Length() == 0) continue;
        out += *keys.Get(k);
        out += clause;
        out += " ";
    }
    out.Trim();
    return out;
}

int clsSqlStatements::Execute(clsRowSet& rowSet, const clsString& statement, QueryRows rows) {
    if (statement.Length() == 0) return -1;
    try {
        const std::shared_ptr<const ReadStatement> read = Read(statement);
        const clsString& text = read->text;
        switch (text.Length() > 0 ? text.First() | 0x20 : 0) {
        case 's':
            return SelectClauses(rowSet, read->compact, read->clauses, read->select,
                                 {.firstOnly = rows == QueryRows::First}, nullptr);
        case 'd':
            return ExecuteDelete(rowSet, text);
        case 'i':
            return ExecuteInsert(rowSet, text);
        case 'u':
            return ExecuteUpdate(rowSet, text);
        default:
            return -1;
        }
    } catch (const std::exception&) {
        rowSet.Clear();
        return -1;
    }
}

int ExecuteSelect(clsRowSet& rowSet, const clsString& statement, SelectOptions options,
                  std::vector<clsRowData*>* picked) {
    clsStrings clauses;
    const clsString compact = SplitStatement(statement, clauses);
    return SelectClauses(rowSet, compact, clauses, ReadSelect(clauses), options, picked);
}

int SelectPicking(clsRowSet& rowSet, const clsString& statement, std::vector<clsRowData*>& picked) {
    picked.clear();
    try {
        const clsString text = Normalised(statement);
        if (text.Length() == 0 || (text.First() | 0x20) != 's') return -1;
        return ExecuteSelect(rowSet, text, {}, &picked);
    } catch (const std::exception&) {
        rowSet.Clear();
        picked.clear();
        return -1;
    }
}

int ExecuteDelete(clsRowSet& rowSet, const clsString& statement) {
    static const clsString kDeleteFrom("delete from ");
    if (const int odbc = ExecuteOnOdbc(rowSet, statement, 2); odbc != 0) return odbc;
    if (!statement.StartsWith(kDeleteFrom, false)) return -1;
    return ExecuteSelect(rowSet, "select * from " + quilbase::Rest(statement, kDeleteFrom.Length()),
                         {.deleteMode = true});
}

int SelectInto(clsRowSet& rowSet, const clsStrings& clauses, SelectOptions options,
               std::vector<clsRowData*>* picked) {
    return SelectFromText(rowSet, ReadSelect(clauses), options, picked);
}

namespace {

int SelectFromText(clsRowSet& rowSet, const SelectText& text, SelectOptions options,
                   std::vector<clsRowData*>* picked) {
    rowSet.Clear();
    if (text.order.Length() != 0) options.firstOnly = false;

    clsTableHost* archive = rowSet.GetArchive();
    clsRowSet* source = archive ? archive->FindRowSet(text.table) : nullptr;
    if (!source) return -1;
    rowSet.GetArrayIndexes().Clear({.deleteItems = true});
    std::vector<SelectItem> every;
    if (text.every) every = ReadItems(source->GetFieldsText(), text.table);
    const std::vector<SelectItem>& items = text.every ? every : text.items;

    clsString fields;
    clsString letters;
    for (const SelectItem& item : items) {
        const int col = source->FindField(item.name);
        if (col < 0) return -1;
        if (fields.Length() != 0) fields += ",";
        fields += source->GetFieldName(col);
        letters += source->GetFieldType(col);
        rowSet.GetColumnMap().AddValue(col, 1);
        rowSet.GetArrayIndexes().AddValue(item.index, 1);
    }
    rowSet.GetDefinition().Set(&rowSet, {.name = rowSet.GetName().c_str(),
                                         .fields = fields.c_str(),
                                         .letters = letters.c_str(),
                                         .defaultOrder = text.order.c_str()});
    rowSet.SetSource(source);

    if (!SelectRows(rowSet, text.where,
                    {.deleteMode = options.deleteMode, .firstOnly = options.firstOnly}, picked))
        return -1;
    if (rowSet.GetRowCount() > 0) {
        if (options.deleteMode) {
            for (int i = rowSet.GetRowCount() - 1; i >= 0; --i)
                rowSet.DeleteRow(i, false);
        } else if (text.order.Length() != 0 && !rowSet.Sort(text.order)) {
            return -1;
        }
    }
    rowSet.SetupLinkedFields();
    // Readers walk a result from its current row: it starts on the first.
    if (!options.deleteMode) rowSet.First();
    return rowSet.GetRowCount() + (picked ? static_cast<int>(picked->size()) : 0);
}

} // namespace

bool SelectFromOdbc(clsRowSet& rowSet, const clsRowSet& target, const clsString& where) {
    rowSet.ClearRows();
    const clsTableInfo& def = target.GetDefinition();
    const clsArchivio* archive = ArchiveOf(rowSet.GetArchive());
    kvodbc::clsOdbcDatabase* database =
        archive ? archive->FindOdbcDatabase(def.GetOdbcDatabase()) : nullptr;
    if (!database) return false;
    clsString statement = rowSet.GetStatement();
    if (!def.GetOdbcStatement()) {
        statement = "select " + target.GetFieldsText() + " from " + target.GetName();
        if (where.Length() != 0) statement += " where " + where;
    }
    std::unique_ptr<kvodbc::clsOdbcSql> sql = database->Prepare(statement);
    if (!sql) return false;
    // Each column takes the record's column at its field's place in the
    // linked table's definition.
    const int columns = rowSet.GetColCount();
    std::vector<int> at(static_cast<std::size_t>(columns > 0 ? columns : 0));
    for (int i = 0; i < columns; ++i)
        at[static_cast<std::size_t>(i)] = target.FindField(rowSet.GetFieldName(i));
    while (sql->Fetch()) {
        if (!rowSet.CreateRow()) return false;
        const int row = rowSet.GetRowCount() - 1;
        for (int i = 0; i < columns; ++i) {
            const kvodbc::clsOdbcColumn* column = sql->Column(at[static_cast<std::size_t>(i)]);
            if (column) rowSet.GetRow(row)->SetString(i, column->GetText(), 0);
        }
    }
    return true;
}

bool SelectRows(clsRowSet& rowSet, const clsString& whereText, SelectOptions options,
                std::vector<clsRowData*>* picked) {
    const auto [deleteMode, firstOnly, inPlace] = options;
    clsRowSet* target = inPlace ? &rowSet : rowSet.GetSource();
    if (!target) return false;
    clsString where = whereText;
    const clsTableInfo& def = target->GetDefinition();
    clsTableHost* archive = rowSet.GetArchive();
    clsParser* parser = archive ? archive->GetCurrentUser() : nullptr;
    if (def.GetFilterOn() && def.GetFilter().Length() != 0 && parser) {
        clsString condition;
        if (parser->Solve(def.GetFilter(), condition, false, false) == 0 &&
            condition.Length() != 0) {
            // Appended without brackets: the where stays strictly left to right.
            if (where.Length() != 0)
                where = where + " and " + condition;
            else
                where = condition;
        }
    }
    if (def.GetOdbcDatabase().Length() != 0) return SelectFromOdbc(rowSet, *target, where);
    if (where.Length() == 0) {
        if (inPlace) return true;
        // Every row but the deleted and the marked ones passes: room for all
        // of them at once rather than step by step (a refusal leaves the
        // steps).
        if (picked)
            picked->reserve(picked->size() + static_cast<std::size_t>(target->GetRowCount()));
        else if (!deleteMode)
            clsRowSetSlots::TryReserve(rowSet, rowSet.GetRowCount() + target->GetRowCount());
        for (int i = 0; i < target->GetRowCount(); ++i) {
            clsRow* row = target->GetRow(i);
            if (deleteMode) {
                target->DeleteRow(i, false);
            } else if (row && !row->IsDeleted() && !row->IsMarked()) {
                Take(rowSet, row->GetRowData(), picked);
            }
        }
        return true;
    }
    const std::shared_ptr<clsSqlWhere> compiled = CompiledWhere(where, *target);
    if (!compiled) return false;
    clsSqlWhere& program = *compiled;
    const bool formulas = program.HasFormulaConstant() && parser;
    const clsVariableScope scope(formulas ? parser : nullptr);
    // Only the slots whose key cell equals the constant can pass: the map
    // gives them in slot order, and the whole where still tests each.
    std::vector<int> candidates;
    bool narrowed = false;
    int keyCol = -1;
    const clsField* keyValue = nullptr;
    if (!inPlace && target != &rowSet && program.GetLeadingEquality(keyCol, keyValue)) {
        if (const std::vector<int>* slots = target->FindEqualSlots(keyCol, *keyValue)) {
            candidates = *slots;
            narrowed = true;
        }
    }
    const int count = narrowed ? static_cast<int>(candidates.size()) : target->GetRowCount();
    for (int k = 0; k < count; ++k) {
        const int i = narrowed ? candidates[static_cast<std::size_t>(k)] : k;
        clsRow* row = target->GetRow(i);
        if (!row || row->IsDeleted() || row->IsMarked()) continue;
        if (formulas) program.SolveFormulas(*target, i);
        const bool pass = program.Test(*row);
        if (inPlace) {
            if (!pass) rowSet.RemoveRow(i);
            continue;
        }
        if (!pass) continue;
        if (deleteMode)
            target->DeleteRow(i, false);
        else
            Take(rowSet, row->GetRowData(), picked);
        if (firstOnly) break;
    }
    if (inPlace) clsRowSetSlots::Pack(rowSet);
    return true;
}

int clsSqlStatements::Reload(clsRowSet& rowSet) {
    rowSet.SetCurrentRow(clsRowSet::kBeforeFirst);
    // Any letter case: a stored "SELECT" is a select too.
    const clsString& stored = rowSet.GetStatement();
    if (stored.Length() == 0 || (stored.First() | 0x20) != 's') return -1;
    try {
        const clsString statement = stored;
        return ExecuteSelect(rowSet, statement, {});
    } catch (const std::exception&) {
        return -1;
    }
}

bool IsSelect(const clsString& statement) {
    static const clsString kSelect("select ");
    return Read(statement)->text.StartsWith(kSelect, false);
}

bool clsSqlStatements::IsSelect(const clsString& statement) const {
    return zorvan::IsSelect(statement);
}

} // namespace zorvan
