// Sqlinsert: the writing statements of a row set besides delete. An insert
// adds one data row to the root table of the named row set; an update selects
// the rows of a table into this row set and sets fields of each through the
// row references, evaluating each assignment with the current session's
// parser. A statement on a table linked to an ODBC database is passed to that
// database instead and answers what the database answered. A detail query
// is reloaded from its master queries by rebuilding its select with one
// condition per master link.
//
// Invariants:
//   1. A failed insert leaves no row behind and the auto-increment counter
//      where it was.
//   2. A failed update (a name that is no field, an expression that does not
//      evaluate, an error raised) puts back every cell it had written.
//   3. The field variables an update publishes live in a scope of its own,
//      gone when the statement ends.
//   4. The heap refusing a block while a statement reads its parts or writes
//      its cells (ShortageWatch) fails the statement as 1 and 2 say: a list
//      that could not grow would otherwise drop names, values or rows
//      without a word, and the row would be stored with cells missing.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Slotarray.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "archive/Kvodbc.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "query/Archiveof.h"
#include "query/Sqlstatements.h"
#include "table/Clsrowset.h"

#include <exception>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace zorvan {

using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr const char* kRowIdName = "DummyROWID";

// The keywords of a "|"-separated text, in order. A list the heap could not
// hold whole raises instead: kept for the process's life, a short one would
// split every later statement wrong.
clsCStrings KeywordList(const char* text) {
    const quilbase::ShortageWatch shortage;
    clsCStrings k;
    clsStrings words;
    words.Split(clsString(text), '|');
    for (int i = 0; i < words.Count(); ++i)
        k.AddValue(words.ValueAt(i), 1);
    if (shortage.Met()) throw std::bad_alloc();
    return k;
}

const clsCStrings& InsertKeywords() {
    static const clsCStrings list = KeywordList("insert into |(|)|values(|)");
    return list;
}

const clsCStrings& ReloadKeywords() {
    static const clsCStrings list = KeywordList("select |where |order by ");
    return list;
}

const clsCStrings& UpdateKeywords() {
    static const clsCStrings list = KeywordList("update |set |order by |where |");
    return list;
}

clsString Normalised(const clsString& text) {
    clsString out;
    out.Assign(text,
               clsString::kAssignLineBreaks | clsString::kAssignTrim | clsString::kAssignBlanks);
    return out;
}

clsString Trimmed(const clsString& text) {
    clsString out = text;
    out.Trim();
    return out;
}

// True when every quote opened (single or double) is closed again.
bool QuotesClosed(const clsString& text) {
    char open = 0;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text[i];
        if (open == 0 && (c == '\'' || c == '"'))
            open = c;
        else if (c == open)
            open = 0;
    }
    return open == 0;
}

struct Assignment {
    clsString field;
    clsString expression;
};

// Pieces cut at "," outside quotes and brackets, each cut at its first "=";
// false for unclosed quotes or brackets, or a piece without a field name.
bool SplitAssignments(const clsString& text, std::vector<Assignment>& out) {
    char open = 0;
    int depth = 0;
    int start = 0;
    for (int i = 0; i <= text.Length(); ++i) {
        const char c = i < text.Length() ? text[i] : ',';
        if (open != 0) {
            if (c == open) open = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            open = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) return false;
        } else if (c == ',' && depth == 0) {
            const clsString piece = quilbase::SubString(text, start, i - start);
            const int eq = piece.Find('=');
            if (eq <= 0) return false;
            Assignment a{Trimmed(quilbase::Left(piece, eq)),
                         Trimmed(quilbase::Rest(piece, eq + 1))};
            if (a.field.Length() == 0) return false;
            out.push_back(std::move(a));
            start = i + 1;
        }
    }
    return open == 0 && depth == 0;
}

// The stored form of the cells an update wrote, put back when it fails:
// each kept by its data row and that row's column, so that a row keeping
// its values compact keeps them so.
class CellUndo {
public:
    void Save(clsRow* row, int col) {
        zorvan::clsRowData* data = row ? row->GetRowData() : nullptr;
        if (!data) return;
        const auto* reference = dynamic_cast<const zorvan::clsRowReference*>(row);
        const int at = reference ? reference->MapColumn(col) : col;
        zorvan::CompactCell view;
        const clsField* cell = data->ViewField(at, view);
        if (!cell) return;
        Saved s{data, at, clsString(), row->GetDataOwner()};
        cell->WriteToBuffer(0, 0, s.bytes);
        saved_.push_back(std::move(s));
    }
    void Restore() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            it->row->ReadCellBuffer(it->col, it->bytes.c_str(), it->bytes.Length());
            // Written past the row: the table's lookup maps must learn of it.
            if (it->owner) it->owner->NoteCellWrite();
        }
        saved_.clear();
    }

private:
    struct Saved {
        zorvan::clsRowData* row;
        int col;
        clsString bytes;
        clsRowSet* owner;
    };
    std::vector<Saved> saved_;
};

// Runs the statement on the linked database of that name, with commit.
bool RunOnLinkedDatabase(clsArchivio* archive, const clsString& database,
                         const clsString& statement) {
    kvodbc::clsOdbcDatabase* db = archive ? archive->FindOdbcDatabase(database) : nullptr;
    return db && db->Execute(statement, true);
}

} // namespace

int ExecuteOnOdbc(clsRowSet& rowSet, const clsString& statement, int wordIndex) {
    clsStrings words;
    words.Split(statement, ' ');
    if (wordIndex < 0 || wordIndex >= words.Count()) return 0;
    clsString name = words.ValueAt(wordIndex);
    const int bracket = name.Find('(');
    if (bracket >= 0) name.Truncate(bracket);
    clsTableHost* archive = rowSet.GetArchive();
    if (name.Length() == 0 || !archive) return 0;
    const clsRowSet* table = archive->FindRowSet(name);
    if (!table || table->GetDefinition().GetOdbcDatabase().Length() == 0) return 0;
    rowSet.ClearRows();
    return RunOnLinkedDatabase(ArchiveOf(archive), table->GetDefinition().GetOdbcDatabase(),
                               statement)
               ? 1
               : -1;
}

int ExecuteInsert(clsRowSet& rowSet, const clsString& statement) {
    if (const int odbc = ExecuteOnOdbc(rowSet, statement, 2); odbc != 0) return odbc;
    clsStrings clauses;
    quilbase::SplitByKeywords(quilbase::Compact(statement), InsertKeywords(), clauses);
    if (clauses.Count() < 2) return -1;
    return InsertFromClauses(rowSet, clauses);
}

int InsertFromClauses(clsRowSet& rowSet, const clsStrings& clauses) {
    return InsertRow(rowSet, Trimmed(clauses.ValueOf("insert into ")),
                     Trimmed(clauses.ValueOf("(")), Trimmed(clauses.ValueOf("values(")));
}

int InsertRow(clsRowSet& rowSet, const clsString& tableName, const clsString& fieldText,
              const clsString& valueText) {
    clsTableHost* archive = rowSet.GetArchive();
    clsRowSet* target = archive ? archive->FindRowSet(tableName) : nullptr;
    if (!target) return -1;
    clsString fields = Normalised(fieldText);
    const clsString values = Normalised(valueText);
    if (fields.Length() == 0) fields = target->GetFieldsText();
    const clsString& database = target->GetDefinition().GetOdbcDatabase();
    if (database.Length() != 0) {
        const clsString sql =
            "insert into " + tableName + "(" + fields + ") values(" + values + ")";
        return RunOnLinkedDatabase(ArchiveOf(archive), database, sql) ? 1 : -1;
    }
    // An unclosed quote would swallow the separators after it.
    if (!QuotesClosed(values)) return -1;

    const quilbase::ShortageWatch shortage;
    clsStrings names;
    names.Split(fields, ',');
    clsStrings items;
    items.Split(values, ',', clsStrings::kSplitValue, {.protectQuoted = true});
    if (shortage.Met()) return -1;

    return target->AddFilledRow([&](clsRowData& row) {
        for (int i = 0; i < names.Count(); ++i) {
            const clsString name = Trimmed(names.ValueAt(i));
            clsString value = i < items.Count() ? Trimmed(items.ValueAt(i)) : clsString();
            if (value.Compare("NULL", false) == 0) value.Clear();
            value.Unquote();
            if (name.Compare(kRowIdName, false) == 0) {
                const int id = value.ToInt();
                if (id != 0) row.SetId(id);
                continue;
            }
            const int col = target->FindField(name);
            if (col < 0) continue;
            row.SetString(col, value, rowSet.GetArrayIndex(col, -1));
        }
        // The row goes again (invariant 4).
        if (shortage.Met()) throw std::bad_alloc();
    });
}

int InsertRecord(clsRowSet& rowSet, const clsString& table, const clsString& fields,
                 const clsString& values) {
    return InsertRow(rowSet, table, fields, values);
}

int ExecuteUpdate(clsRowSet& rowSet, const clsString& statement) {
    if (const int odbc = ExecuteOnOdbc(rowSet, statement, 1); odbc != 0) return odbc;
    clsStrings clauses;
    quilbase::SplitByKeywords(quilbase::Compact(statement), UpdateKeywords(), clauses);
    if (clauses.Count() < 2) return -1;
    return UpdateFromClauses(rowSet, clauses);
}

int UpdateFromClauses(clsRowSet& rowSet, const clsStrings& clauses) {
    const clsString tableName = Trimmed(clauses.ValueOf("update "));
    const clsString assignments = Trimmed(clauses.ValueOf("set "));
    const clsString condition = Trimmed(clauses.ValueOf("where "));
    clsTableHost* archive = rowSet.GetArchive();
    const clsRowSet* table = archive ? archive->FindRowSet(tableName) : nullptr;
    if (!table) return -1;
    const clsString& database = table->GetDefinition().GetOdbcDatabase();
    if (database.Length() != 0) {
        clsString sql = "update " + tableName + " set " + assignments;
        if (condition.Length() != 0) sql += " where " + condition;
        return RunOnLinkedDatabase(ArchiveOf(archive), database, sql) ? 1 : -1;
    }
    const quilbase::ShortageWatch shortage;
    std::vector<Assignment> list;
    if (!SplitAssignments(assignments, list) || list.empty()) return -1;
    // Every name is checked before any row changes.
    for (const Assignment& a : list)
        if (table->FindField(a.field) < 0) return -1;
    clsParser* parser = archive->GetCurrentUser();
    if (!parser) return -1;

    clsString select = "select * from " + tableName;
    if (condition.Length() != 0) select += " where " + condition;
    if (ExecuteSelect(rowSet, select, {}) < 0) return -1;

    CellUndo undo;
    bool ok = true;
    try {
        const clsVariableScope scope(parser);
        for (rowSet.First(); ok && !rowSet.Eof(); rowSet.Next()) {
            rowSet.AddVariables(clsString(), kCurrentRow);
            clsRow* row = rowSet.GetRow(kCurrentRow);
            for (const Assignment& a : list) {
                clsString result;
                if (parser->Solve(a.expression, result, false, false) != 0) {
                    ok = false;
                    break;
                }
                parser->AddVariable2(a.field, clsOperando(result));
                const int col = rowSet.FindField(a.field);
                undo.Save(row, col);
                rowSet.SetTextField(col, result, kCurrentRow);
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // Rows the select could not list, or cells not written (invariant 4).
    if (shortage.Met()) ok = false;
    if (!ok) {
        undo.Restore();
        return -1;
    }
    return rowSet.GetRowCount();
}

int clsSqlStatements::ReloadFromMasterSources(clsRowSet& rowSet, const clsString& statement,
                                              const clsString& where) {
    clsStrings clauses;
    quilbase::SplitByKeywords(quilbase::Compact(statement), ReloadKeywords(), clauses);
    if (clauses.Count() == 0) return -1;
    clsTableHost* archive = rowSet.GetArchive();
    clsString conditions = Trimmed(where);
    for (int i = 0; i < rowSet.GetMasterCount(); ++i) {
        const clsMaster* link = rowSet.GetMaster(i);
        if (!link || link->GetDetailField().Length() == 0) continue;
        const int value =
            archive ? archive->SqlGetIntFieldByName(link->GetMasterHandle(), link->GetMasterField())
                    : 0;
        if (conditions.Length() != 0) conditions += " and ";
        conditions += link->GetDetailField() + "=" + clsString().SetInt(value);
    }
    rowSet.SetWhere(conditions);
    const clsString select = Trimmed(clauses.ValueOf("select "));
    const clsString order = Trimmed(clauses.ValueOf("order by "));
    clsString stored;
    if (select.Length() != 0) {
        stored = "select " + select;
        if (conditions.Length() != 0) stored += " where " + conditions;
        if (order.Length() != 0) stored += " order by " + order;
    }
    rowSet.SetStatement(stored);
    return rowSet.Reload();
}

} // namespace zorvan
