// Sqlstatements: the SQL statements a row set runs. clsSqlStatements is the
// face the table store calls them through (table/Rowsetstatements.h): the
// SQL floor installs it while the program starts (Queryfloor.cpp), and a row
// set's Execute, Reload, ReloadFromMasterSources and Join pass their calls to
// it. The free functions below are the steps of those statements; the SQL
// floor, its database functions and the program call them directly.
//
// Every function works on the row set it is given: a select fills it with
// references to the rows of its source table and maps its columns onto the
// source's, an insert or update writes through it to the named table. They
// reach the row set through its public members, and its row slots through
// the table store's narrow face for them (table/Rowsetslots.h).
//
// Invariants:
//   1. A statement that fails answers -1 (or false); the row set is emptied
//      when an error is raised on the way.
//   2. A statement on a table linked to an ODBC database is run by that
//      database; its answer is what the database answered.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "table/Rowsetstatements.h"

#include <vector>

namespace zorvan {

class clsRowData;
class clsRowSet;

class clsSqlStatements final : public clsRowSetStatements {
public:
    // The row count of a select or update, 1 for an insert, 0 for a delete;
    // -1 on failure (the row set is emptied when an error is raised).
    // (Sqlselect.cpp)
    int Execute(clsRowSet& rowSet, const quilbase::clsString& statement, QueryRows rows) override;
    // Runs the row set's stored select again; -1 when it stores none.
    // (Sqlselect.cpp)
    int Reload(clsRowSet& rowSet) override;
    // Runs the statement's select and order by again with the where text
    // joined to one condition per master link (detail field = the master
    // query's current value); the statement's own where is not used. The
    // result of Reload, or -1. (Sqlinsert.cpp)
    int ReloadFromMasterSources(clsRowSet& rowSet, const quilbase::clsString& statement,
                                const quilbase::clsString& where) override;
    // One join step (kind 1 left, 2 right, 3 inner) merging table's rows by
    // the comma lists of fields; the row count, or -1 (row set emptied).
    // (Sqljoin.cpp)
    int Join(clsRowSet& rowSet, int kind, const quilbase::clsString& selectList,
             const quilbase::clsString& leftFields, const quilbase::clsString& rightFields,
             const quilbase::clsString& table) override;
    // The free IsSelect below. (Sqlselect.cpp)
    bool IsSelect(const quilbase::clsString& statement) const override;
};

// --- Select, delete and the statement's clauses (Sqlselect.cpp) --------------
// What a select does with the rows that pass its where; the default takes
// every one of them into the row set. Written at the call by name:
// ExecuteSelect(rowSet, text, {.firstOnly = true}).
struct SelectOptions {
    // They are deleted from the source table instead (a delete statement).
    bool deleteMode = false;
    // The first one alone is taken; an order by clause takes them all.
    bool firstOnly = false;
    // SelectRows alone: the row set's own rows that fail are dropped, and
    // its source is not read.
    bool inPlace = false;
};

// Whether Execute would run the statement as a select (one that only reads);
// callers that must not change data check it first.
bool IsSelect(const quilbase::clsString& statement);
// picked: as SelectInto's, for a select without joins.
int ExecuteSelect(clsRowSet& rowSet, const quilbase::clsString& statement, SelectOptions options,
                  std::vector<clsRowData*>* picked = nullptr);
// A select run as Execute runs it, its rows handed to picked (SelectInto):
// the row count, or -1 (row set emptied, picked empty when an error is
// raised). A select with joins fills the row set as Execute does.
int SelectPicking(clsRowSet& rowSet, const quilbase::clsString& statement,
                  std::vector<clsRowData*>& picked);
// Deletes the rows a select would find; 0 rows stay in the result.
int ExecuteDelete(clsRowSet& rowSet, const quilbase::clsString& statement);
// With picked, the data rows the select takes go there, in the order it
// takes them, instead of into the row set as references; the row set gets
// its columns and column map all the same, and an order by clause is left
// to the caller. A select answered by a linked database still fills the
// row set with rows of its own.
int SelectInto(clsRowSet& rowSet, const quilbase::clsStrings& clauses, SelectOptions options,
               std::vector<clsRowData*>* picked = nullptr);
// Fills the row set with the rows of its source that pass the where (or,
// inPlace, drops its own rows that fail it); false for a bad where. picked
// as SelectInto's.
bool SelectRows(clsRowSet& rowSet, const quilbase::clsString& where, SelectOptions options,
                std::vector<clsRowData*>* picked = nullptr);
// The compacted statement; its clauses in out, keyed by keyword.
quilbase::clsString SplitStatement(const quilbase::clsString& statement, quilbase::clsStrings& out);
quilbase::clsString JoinStatement(const quilbase::clsStrings& clauses);
// Fills the row set from the linked database of target's definition; false
// when the database is not linked or the statement fails.
bool SelectFromOdbc(clsRowSet& rowSet, const clsRowSet& target, const quilbase::clsString& where);

// --- Insert and update (Sqlinsert.cpp) ---------------------------------------
// One row into a table: 1, or -1 (nothing inserted).
int ExecuteInsert(clsRowSet& rowSet, const quilbase::clsString& statement);
int InsertFromClauses(clsRowSet& rowSet, const quilbase::clsStrings& clauses);
// Values split at "," outside apostrophes; NULL is empty text; the field
// DummyROWID sets the row id. A name that is no field is passed over.
int InsertRow(clsRowSet& rowSet, const quilbase::clsString& table,
              const quilbase::clsString& fields, const quilbase::clsString& values);
// InsertRow by another name.
int InsertRecord(clsRowSet& rowSet, const quilbase::clsString& table,
                 const quilbase::clsString& fields, const quilbase::clsString& values);
// The number of rows updated, or -1 with every cell as it was.
int ExecuteUpdate(clsRowSet& rowSet, const quilbase::clsString& statement);
int UpdateFromClauses(clsRowSet& rowSet, const quilbase::clsStrings& clauses);
// For a statement on a table linked to an ODBC database (its name the word
// at wordIndex): 1 when the database ran it, -1 when it did not; 0 when the
// table is not linked and the statement runs in memory.
int ExecuteOnOdbc(clsRowSet& rowSet, const quilbase::clsString& statement, int wordIndex);

// --- Joins (Sqljoin.cpp) ------------------------------------------------------
// A select whose from clause holds joins after the first table: -3 for a
// join clause without "on", -1 on failure, else the row count.
int SelectWithJoins(clsRowSet& rowSet, const quilbase::clsStrings& clauses,
                    const quilbase::clsString& joinPart, SelectOptions options);

} // namespace zorvan
