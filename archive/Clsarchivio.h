// Clsarchivio: clsArchivio, one archive held whole in memory.
//
// The archive keeps every table of one archive file, the sessions that work on
// it and the state the file format shares. This unit holds the object's core:
// the object-id counter from which table and row ids are drawn, the sessions
// (each a clsUser, hence a formula parser) with the owner and the current
// session, the lookup of row sets by name, and the variables that every
// session receives.
//
// The declarations are grouped by the unit that implements them; each group
// keeps its members in the private part under the same heading.
//
// Invariants:
//   1. After construction and after every Reset session 0 is the owner and
//      session 1 is current; each later session's user index is one above
//      the last one given, so the index of a removed session is never handed
//      out again (until every session goes, ClearUsers). A removed session
//      leaves no place behind: the sessions are kept packed, in the order of
//      their indexes.
//   2. The owner session is never removed on its own: it goes only with all
//      sessions (ClearUsers, Reset, destruction).
//   3. The current session, when there is one, is a live session of this
//      archive; removing it leaves no current session.
//   4. The object-id counter starts at 1 and only rises, so the first id
//      drawn is 2 (it wraps rather than overflow).
//   5. A name is looked up in the current session first, then in the owner's:
//      a session's private table hides the owner's table of that name for
//      that session only.
//   6. Every session's scope 0 holds the built-in texts CR, LF, CRLF, TAB and
//      NULL (kBuiltInVariables).
//   7. The row-set list owns every table and query result; a query handle is
//      a slot of it. A freed slot stays empty and is handed out again only
//      when it was the last one (trailing empty slots are trimmed), and no
//      session lists it among its open handles any more.
//   8. Sessions go before the row sets: a session closes the handles it
//      opened through the row-set list.
//   9. An archive is used by one thread at a time, and archives are made on
//      the main thread: a new archive's id is drawn from GlobalRandom(), which
//      belongs to it.
//  10. A remote session (clsUser::IsRemote) is kept apart from the others:
//      through a handle it reaches only what it made itself, the results it
//      opened and its private tables, and its named results are named for
//      it alone. Any other slot answers it as a slot that names nothing. The
//      program's own sessions reach every slot, as they always did.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsvcollection.h"
#include "QuilBase/Clszorvblob.h"
#include "QuilBase/Filereplace.h"
#include "archive/Clsuser.h"
#include "expr/Formulahost.h"
// Complete here: the row-set list deletes its tables in every unit that
// includes this header.
#include "table/Clsrowset.h"
#include "table/Rowarguments.h"
#include "table/Tablehost.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvodbc {
class clsOdbcDatabase;
}

namespace quilbase {
class clsXML;
}

namespace quildase {
class clsDase;
}

namespace zorvan {

class clsMaster;
class clsParser;
class clsRowSet;
class clsTableInfo;
class clsVariabili;

// The texts defined in scope 0 of every session, before the stored variables.
struct BuiltInVariable {
    const char* name;
    const char* value;
};
inline constexpr int kBuiltInVariableCount = 5;
extern const BuiltInVariable kBuiltInVariables[kBuiltInVariableCount];

// Mail types kept in the Type column of ZSYSMAILS. 0 marks a mail being
// written; the other values are the callers'.
enum archivio_mailtypes : int {
    amtWriting = 0,
};

// The archive is the host of its sessions' formulas (clsFormulaHost) and of
// its tables (clsTableHost): the floors below see it through those faces.
class clsArchivio : public clsFormulaHost, public clsTableHost {
public:
    static constexpr int kFormatVersion = 38;
    static constexpr int kTrashFolder = 6;
    // Bits of the debug flags.
    static constexpr int kLogStatements = 1;
    static constexpr int kLogFormulas = 2;

    // An archive with the owner session 0 and the current session 1.
    clsArchivio();
    clsArchivio(const clsArchivio&) = delete;
    clsArchivio& operator=(const clsArchivio&) = delete;
    virtual ~clsArchivio();

    // --- Object ids ---------------------------------------------------------
    // Raises the counter and answers it.
    int NewObjectId() final;
    // Raises the counter to id when id is larger; true when it did.
    bool UpdateObjectId(int id) final;
    int GetObjectIdCounter() const { return objectId_; }

    // --- Sessions -----------------------------------------------------------
    // Drops every session, clears the modified and corrupted flags, then logs
    // in the owner (0) and the current session (1); answers 1.
    int Reset();
    // Destroys every session; no owner and no current session remain.
    void ClearUsers();
    // ClearUsers, destroys every row set, then Reset.
    int Close();
    // The index of a new session, which becomes current; -1 when it cannot
    // be made or stored.
    int Login();
    // Makes the session at index current; false (and no current session)
    // when there is none there.
    bool SetUserId(int index);
    // -2 removes every session but the owner and leaves no current session;
    // an index naming a session other than the owner removes that one. True
    // when something was removed; false for -1, for the owner and for an
    // index that names no session.
    bool RemoveUser(int index);
    clsUser* GetCurrentUser() const final { return current_; }
    clsUser* GetOwner() const { return owner_; }
    // The session of that user index; null when there is none.
    clsUser* GetUser(int index) const;
    // The sessions there are.
    int GetUserCount() const { return sessions_.Count(); }

    bool GetModified() const { return modified_; }
    void SetModified() {
        modified_ = true;
        ++changes_;
    }
    void ClearModified() { modified_ = false; }
    // Rises at every change that marks the archive modified, also when it
    // was modified already (a save leaves it): whether anything changed
    // between two readings.
    std::uint64_t GetChangeCount() const { return changes_; }
    bool IsCorrupted() const { return corrupted_; }
    // Whether the last load stopped because the file ended before the
    // archive did (a copy cut short), whatever it answered.
    bool WasCutShort() const { return cutShort_; }
    void SetCorrupted(bool corrupted) { corrupted_ = corrupted; }

    // --- Archive state ------------------------------------------------------
    int GetVersion() const { return version_; }
    void SetVersion(int version) { version_ = version; }
    int GetUserRelease() const { return userRelease_; }
    void SetUserRelease(int release) { userRelease_ = release; }
    int GetIncrementalRelease() const { return incrementalRelease_; }
    void SetIncrementalRelease(int release) { incrementalRelease_ = release; }
    std::int32_t GetArchiveId() const { return archiveId_; }
    // Sets the id and its text (8 upper-case hexadecimal digits).
    void SetArchiveId(std::int32_t id);
    const quilbase::clsString& GetArchiveIdText() const { return archiveIdText_; }
    quilbase::clsTArray<unsigned int>& GetDeletedObjects() { return deletedObjects_; }
    const quilbase::clsString& GetBlobFolder() const { return blobFolder_; }
    void SetBlobFolder(const quilbase::clsString& folder) { blobFolder_ = folder; }
    const quilbase::clsString& GetFileName() const { return fileName_; }
    void SetFileName(const quilbase::clsString& name) { fileName_ = name; }
    // After a write that answered true (SaveAs, New, CopyToQvx, a blob's
    // side file): 0 when the folder of the file put in place was synced,
    // else what the system answered to opening or syncing it. The file is in
    // place either way, but without the sync a power cut may still lose it
    // (Filereplace.h, invariant 10).
    int GetFolderSyncError() const { return folderSyncError_; }
    int GetEncrypted() const { return encrypted_; }
    void SetEncrypted(int encrypted) { encrypted_ = encrypted; }
    int GetArchiveKey() const { return archiveKey_; }
    void SetArchiveKey(int key) { archiveKey_ = key; }
    int GetDebugFlags() const { return debugFlags_; }
    void SetDebugFlags(int flags) { debugFlags_ = flags; }
    bool GetUseTrash() const { return useTrash_; }
    void SetUseTrash(bool useTrash) { useTrash_ = useTrash; }
    const quilbase::clsString& GetArraySeparator() const { return arraySeparator_; }
    void SetArraySeparator(const quilbase::clsString& separator) { arraySeparator_ = separator; }
    // The archive's record store, closed and destroyed with the archive.
    quildase::clsDase& GetRecordStore() { return *recordStore_; }

    // --- Row-set registry ---------------------------------------------------
    // Registers the row set by name (kind 2 and a remote session's results in
    // the current session, other tables and results in the owner's; a taken
    // name keeps its first row set) and appends it to the row-set list, which
    // takes ownership. The slot, or -1 (the row set destroyed) when it cannot
    // be stored.
    int AddNamedRowSet(const quilbase::clsString& name, clsRowSet* rowSet);
    // Appends without a name; the slot, or -1 (the row set destroyed).
    int AppendRowSet(clsRowSet* rowSet);
    // The row set of that name for the current session: its own first, then
    // the owner's; null without a current session.
    clsRowSet* FindRowSet(const quilbase::clsString& name) const final;
    // As FindRowSet; where receives the named row sets in which the lookup
    // ended (null without a current session). With ownSessionOnly the owner's
    // names are not searched.
    clsRowSet* FindNamedRowSet(const quilbase::clsString& name, NamedRowSets** where,
                               bool ownSessionOnly) const;
    // The first row set of the list with that object id; null for 0.
    clsRowSet* FindRowSetById(std::int32_t id) const;
    // The row set at the slot; null outside the list or for an empty slot.
    clsRowSet* GetQueryRowSet(int handle) const { return rowSets_.Get(handle); }
    int GetRowSetCount() const { return rowSets_.Count(); }
    // The table's object id; 0 when there is no such table.
    std::int32_t GetTableId(const quilbase::clsString& table) const;
    // The table's auto-increment counter plus 1, stored back; -1 when there
    // is no such table.
    int NewAutoincValue(const quilbase::clsString& table);

    // --- Tables and folders -------------------------------------------------
    // Drops the table or, with the use-trash flag, moves it to the trash
    // folder renamed name_DELETED_<id>; 1 in every case.
    int RemoveTable(const quilbase::clsString& table, bool ownSessionOnly);
    // True when the table now bears the new name.
    bool RenameTable(const quilbase::clsString& oldName, const quilbase::clsString& newName);
    int GetFolderId(const quilbase::clsString& folder);
    // A negative code takes the highest code plus 1; the code, or -1.
    int AddFolder(const quilbase::clsString& folder, int code, int parent);
    // Whether folder b is folder a or lies below it. A walk that meets a
    // folder twice (a cycle of parents) stops with false.
    bool IsInFolder(int a, int b) final;
    bool FoldersContains(const quilbase::clsString& folders, const quilbase::clsString& table);
    // The names of the current session's and the owner's tables that pass
    // the tests (folder -1: any); the number of entries in list.
    int ListTables(quilbase::clsStrings& list, int folder, TableListOptions options = {});
    // 0 when there is no such table.
    int AddRow(const quilbase::clsString& table, const quilbase::clsString& buffer);

    // --- Query handles (Archivequery.cpp) -----------------------------------
    // Runs the statement in a new result; its handle, or -1.
    int SqlQuery(const quilbase::clsString& statement, QueryRows rows,
                 const quilbase::clsString& name = quilbase::clsString()) final;
    bool SqlExecute(const quilbase::clsString& statement, QueryRows rows);
    // The row count of the statement run with QueryRows::First (so a select
    // with a where answers 0 or 1: whether a row matches); -2 when the
    // statement failed.
    int SqlExecuteCount(const quilbase::clsString& statement);
    // 1 closed, 0 for an empty slot or one that holds a table.
    int SqlClose(int handle) final;
    int SqlReload(int handle);
    int SqlReloadFromMasterSources(int handle, const quilbase::clsString& statement,
                                   const quilbase::clsString& where);
    quilbase::clsString SqlGetQuery(int handle) const;
    quilbase::clsString SqlGetQueryWhere(int handle) const;
    // Column 0 of row 0 (0, 0.0 or empty for no rows) of a select; value
    // when the statement fails or is no select (which is not run: these
    // only read). With writeBack the value is written into that cell.
    int QueryInt(const quilbase::clsString& statement, int value = 0, bool writeBack = false);
    double QueryDouble(const quilbase::clsString& statement, double value = 0.0,
                       bool writeBack = false);
    quilbase::clsString QueryStr(const quilbase::clsString& statement,
                                 const quilbase::clsString& value = quilbase::clsString(),
                                 bool writeBack = false);
    bool AddRecord(const quilbase::clsString& table, const quilbase::clsString& fields,
                   const quilbase::clsString& values);
    int AddRecords(const quilbase::clsString& table, const quilbase::clsString& fields,
                   const quilbase::clsCStrings& values);

    // Per-handle operations: a handle that names nothing answers the fixed
    // value given and changes nothing.
    quilbase::clsString SqlGetTextFieldByColumnRow(int handle, int row, int col,
                                                   int index = kPlainField);
    quilbase::clsString SqlGetTextFieldByColumn(int handle, int col, int index = kPlainField);
    quilbase::clsString SqlGetTextFieldByNameRow(int handle, int row,
                                                 const quilbase::clsString& name,
                                                 int index = kPlainField);
    quilbase::clsString SqlGetTextFieldByName(int handle, const quilbase::clsString& name,
                                              int index = kPlainField) final;
    int SqlGetIntFieldByColumn(int handle, int col, int index = kPlainField);
    int SqlGetIntFieldByName(int handle, const quilbase::clsString& name,
                             int index = kPlainField) final;
    int SqlGetIntFieldByNameRow(int handle, int row, const quilbase::clsString& name,
                                int index = kPlainField);
    std::uint64_t SqlGetU64FieldByColumn(int handle, int col, int index = kPlainField);
    std::uint64_t SqlGetU64FieldByName(int handle, const quilbase::clsString& name,
                                       int index = kPlainField);
    double SqlGetDoubleFieldByColumn(int handle, int col, int index = kPlainField);
    double SqlGetDoubleFieldByName(int handle, const quilbase::clsString& name,
                                   int index = kPlainField);
    quilbase::clsCurrency SqlGetCurrFieldByColumn(int handle, int col, int index = kPlainField);
    quilbase::clsCurrency SqlGetCurrFieldByName(int handle, const quilbase::clsString& name,
                                                int index = kPlainField);
    quilbase::clsDateTime SqlGetDateFieldByColumn(int handle, int col, int index = kPlainField);
    quilbase::clsDateTime SqlGetDateFieldByName(int handle, const quilbase::clsString& name,
                                                int index = kPlainField);
    // The setters through a handle answer 0 when written; -1 for a handle
    // or a row that names nothing or a column that is no field, and the
    // negative column index for a name that is no field, so a caller never
    // counts a write that was not made. By row: the cursor stays where it is.
    int SqlSetTextFieldByColumnRow(int handle, int row, int col, const quilbase::clsString& text,
                                   int index = kPlainField);
    int SqlSetTextFieldByColumn(int handle, int col, const quilbase::clsString& text,
                                int index = kPlainField);
    int SqlSetTextFieldByName(int handle, const quilbase::clsString& name,
                              const quilbase::clsString& text, int index = kPlainField);
    int SqlSetIntFieldByColumn(int handle, int col, int value, int index = kPlainField);
    int SqlSetIntFieldByName(int handle, const quilbase::clsString& name, int value,
                             int index = kPlainField);
    int SqlSetIntFieldByNameRow(int handle, int row, const quilbase::clsString& name, int value,
                                int index = kPlainField);
    int SqlSetU64FieldByColumn(int handle, int col, std::uint64_t value, int index = kPlainField);
    int SqlSetDoubleFieldByColumn(int handle, int col, double value, int index = kPlainField);
    int SqlSetCurrFieldByColumn(int handle, int col, const quilbase::clsCurrency& value,
                                int index = kPlainField);
    int SqlSetDateFieldByColumn(int handle, int col, const quilbase::clsDateTime& value,
                                int index = kPlainField);
    int SqlSetU64FieldByName(int handle, const quilbase::clsString& name, std::uint64_t value,
                             int index = kPlainField);
    int SqlSetDoubleFieldByName(int handle, const quilbase::clsString& name, double value,
                                int index = kPlainField);
    int SqlSetCurrFieldByName(int handle, const quilbase::clsString& name,
                              const quilbase::clsCurrency& value, int index = kPlainField);
    int SqlSetDateFieldByName(int handle, const quilbase::clsString& name,
                              const quilbase::clsDateTime& value, int index = kPlainField);
    int SqlGetRowCount(int handle);
    int SqlGetColCount(int handle);
    // 255 for an empty handle.
    int SqlGetFieldTypeByColumn(int handle, int col);
    quilbase::clsString SqlGetFieldName(int handle, int col);
    int SqlGetFieldColumn(int handle, const quilbase::clsString& name);
    int SqlGetMaxColumnWidth(int handle, int col);
    int SqlGetRowHeight(int handle, int row);
    int SqlSetRowHeight(int handle, int height, int row);
    bool SqlIsArray(int handle, int col);
    int SqlSetFieldArrayIndex(int handle, int col, int index);
    int SqlGetFieldArrayIndex(int handle, int col);
    int SqlGetFieldArrayCount(int handle, int col, int row);
    bool SqlBof(int handle);
    bool SqlEof(int handle) final;
    int SqlFirst(int handle);
    int SqlLast(int handle);
    int SqlNext(int handle) final;
    int SqlPrevious(int handle);
    int SqlGetCurrentRow(int handle);
    int SqlSetCurrentRow(int handle, int row);
    std::int32_t SqlGetRowIdObj(int handle, int row);
    int SqlFindRowByIdObj(int handle, std::int32_t id);
    int SqlAddVariables(int handle, const quilbase::clsString& prefix);
    int SqlSetPrefix(int handle, const quilbase::clsString& prefix, bool keepQualifier);
    int SqlGetFields(int handle, quilbase::clsStrings& names, quilbase::clsString& letters);
    int SqlGetLinkedFields(int handle, quilbase::clsStrings& out);
    quilbase::clsString SqlGetLinkedFieldsText(int handle);
    void SqlSetLinkedFields(int handle, const quilbase::clsString& text);
    quilbase::clsString SqlGetLinkedFieldValue(int handle, const quilbase::clsString& field,
                                               const quilbase::clsString& key);
    quilbase::clsString SqlGetLinkedFieldKey(int handle, const quilbase::clsString& field,
                                             const quilbase::clsString& value);
    int SqlReloadLinkedField(int handle, const quilbase::clsString& field, int row);
    int SqlGetLinkedFieldValues(int handle, const quilbase::clsString& field,
                                quilbase::clsStrings& out);
    int SqlMergeLinkedFields(int handle, const quilbase::clsString& text);
    quilbase::clsString GetLinkedFields(const quilbase::clsString& table);
    void SetLinkedFields(const quilbase::clsString& table, const quilbase::clsString& text);
    int SetOrderBy(const quilbase::clsString& table, const quilbase::clsString& order);

    // --- Debug log (Archivelog.cpp) -----------------------------------------
    static constexpr int kLogLimit = 100;
    // Keeps the line (dropping the oldest beyond 101) and appends it to
    // "zorvan_log.txt" beside the archive's file.
    void Log(const quilbase::clsString& text);
    const quilbase::clsCStrings& GetLogLines() const { return logLines_; }
    // Logs the formula when the debug flags ask for formulas.
    void LogFormula(const quilbase::clsString& formula) final;
    // Whether the current session came from a remote login.
    bool CurrentSessionIsRemote() const final;

    // --- Formulas -----------------------------------------------------------
    // The result text of the formula in the current session's parser (the two
    // options go to clsParser::ComputeText); empty when it fails or without
    // a current session.
    quilbase::clsString Compute(const quilbase::clsString& text, bool applySubstitutions = false,
                                bool ownLevel = false) const final;

    // --- Variables and macros -----------------------------------------------
    // The built-in and stored variables into the current session; 1, or 0
    // without a current session.
    int InitUserVariables();
    // The same into the given parser (a parser clearing its variables asks
    // for its own).
    void InitUserVariables(clsParser& parser) final;
    // The stored macros into the current session's substitutions; 1, or 0
    // without a current session.
    int LoadMacros();
    // Fills out with the current session's scopes (not owned by out); their
    // count, 0 without a current session.
    int ListVariables(quilbase::clsPCollection<clsVariabili>& out) const;

    // --- System tables and options (Archivesystem.cpp) ----------------------
    // Codes of the default folders (the root is 0 and has no row).
    static constexpr int kTablesFolder = 1;
    static constexpr int kUserFolder = 2;
    static constexpr int kApplicationFolder = 3;
    static constexpr int kSystemFolder = 4;
    static constexpr int kCopyFolder = 5;
    // Creates the system tables that are missing (only the one named by
    // only, when given), with their default rows; an existing table of a
    // system name is left as it is.
    void CreateSystemTables(const char* only = nullptr);
    // Fills the owner session's option list from ZSYSOPTIONS, then adds the
    // defaults of FT_FIELD and FT_FIELDS when they are empty.
    void LoadOptions();
    // The current session's option, else the owner's list, else the first
    // ZSYSOPTIONS row of that name; empty when none has it.
    quilbase::clsString GetOption(const quilbase::clsString& name);
    // Sets the option in the current session's parser and, unless
    // memoryOnly, in its ZSYSOPTIONS row (appended when missing).
    void SetOption(const quilbase::clsString& name, const quilbase::clsString& value,
                   bool memoryOnly);

    // --- New archives and table definitions (Archivetables.cpp) -------------
    // Starts over with only the system tables and a new archive id, then
    // writes the file; true when it was written.
    bool New(const quilbase::clsString& path, const quilbase::clsString& blobFolder, int key,
             bool backup);
    // A table of the owner session with the definition; false when the name
    // is empty or taken (modified is set anyway) or the definition is refused.
    bool CreateTable(const clsTableInfo& definition);
    // Tables from groups of seven texts: name, fields, type letters, key,
    // order, widths ("" gives none, an empty item 50) and linked fields, or
    // "+" for an auto-increment first column. Answers true.
    bool CreateTables(const quilbase::clsStrings& groups);
    // An empty table with the source's structure and a fresh table id; false
    // (nothing done) for an empty name or without the structure flag.
    bool DuplicateTable(const quilbase::clsString& source, const quilbase::clsString& newName,
                        bool structure);
    bool GetTableInfo(const quilbase::clsString& table, clsTableInfo& definition) const;
    // Applies the definition to the table it names; false when none.
    bool SetTableInfo(const clsTableInfo& definition);
    // As above on the row set at the handle, or on the table the definition
    // names when the handle names nothing; the source forms act on the table
    // a result was selected from.
    bool SqlGetTableInfo(int handle, clsTableInfo& definition) const;
    bool SqlSetTableInfo(int handle, const clsTableInfo& definition);
    bool SqlGetSourceTableInfo(int handle, clsTableInfo& definition) const;
    // A new name taken by another owner table refuses the whole change.
    bool SqlSetSourceTableInfo(int handle, const clsTableInfo& definition);
    // Private empty copies, for the current session, of the named shared
    // tables (comma list); false without a current session.
    bool CreateUserTables(const quilbase::clsString& tables);
    // Drops the current session's private tables; false without one.
    bool DeleteUserTables();
    bool TrimAll();
    // 0: number of owner tables; 1: their row slots together; else 0.
    int GetStatistic(int kind) const;
    // Removes the first owner table with that id; false when none.
    bool RemoveTableById(std::int32_t id);
    void CleanDeletedObjectsList() { deletedObjects_.Clear(); }
    int GetZorvanRelease() const { return version_; }
    // The user release; buildStamp receives the engine's build date and time.
    int GetUserRelease(quilbase::clsString& buildStamp) const;
    // For every owner table, the ids of the rows matching the values in the
    // field (empty: any field) with the match mode; a table with at least one
    // id goes into names and its id count, then the ids, into numbers. The
    // number of entries in names.
    int SearchTablesByValues(const quilbase::clsString& field, const quilbase::clsCStrings& values,
                             quilbase::clsStrings& names, quilbase::clsCInts& numbers, int mode);

    // --- Archive file (Archivefile.cpp, Archiveupgrade.cpp) -----------------
    // Answers of LoadArchive. Only kLoadOk leaves a file name to save to.
    static constexpr int kLoadDamaged = 0;
    static constexpr int kLoadOk = 1;
    static constexpr int kLoadNoFile = 2;
    static constexpr int kLoadNewerFormat = 3;
    static constexpr int kLoadCut = 4;
    static constexpr int kLoadNotArchive = 7;
    static constexpr int kArchiveMagic = 0x11AA22BB;
    static constexpr int kArchiveEnd = 0x33774400;

    // Asked for every table read; setting skip drops the table.
    using TableVeto = void (*)(clsRowSet* table, bool& skip, void* context);
    // How LoadArchive reads a file.
    struct clsLoadArchive {
        quilbase::clsString blobFolder;
        // Made 0 when the file says it is not keyed.
        int archiveKey = 0;
        int reserved1 = 0;
        int reserved2 = 0;
        // Damaged blocks are passed over by scanning for their end.
        bool recover = false;
        bool createSystemTables = false;
        bool useTrash = false;
        // Connects the databases the file's ZSYSODBC names (LinkODBC): only
        // for the archive the user opens as theirs. Left false, the rows are
        // read as data and nothing is connected, so a file from outside
        // (an import, a merge, a template, a tariff file) never makes the
        // program open or create a database where the file says.
        bool linkOdbc = false;
        TableVeto veto = nullptr;
        void* vetoContext = nullptr;
    };
    // Reads the file whole into this archive (kLoad* answers). A failure
    // leaves no file name, so no later save can write over the file.
    int LoadArchive(const quilbase::clsString& path, const clsLoadArchive& options);
    // LoadArchive with the default key and the system tables created; it
    // links no database.
    int Open(const quilbase::clsString& path);
    // Whether the file begins as an archive file does (its magic number),
    // read without loading it: a file that does not can never load.
    static bool IsArchiveFile(const quilbase::clsString& path);
    // One trailer of delta records after the end marker; true when it was
    // well formed.
    bool ReadIncrementalTrailer();
    // Writes the archive (an empty path: to its own file name). True when the
    // new file is in place; otherwise the previous file is untouched.
    // backup: the previous file keeps a backup name; partial: the tables of
    // tableList only; changesOnly: the changes since the last save, appended.
    // A file this archive read or wrote before is never replaced once it
    // changed on the disk since (ChangedOnDisk): the answer is false with
    // errno ESTALE. A path that is a symbolic link is written through: the
    // file it leads to is replaced, its backups beside it, and the link
    // stays.
    struct SaveOptions {
        bool backup = false;
        bool partial = false;
        bool changesOnly = false;
        // Where the file at path, when one is there, stays as it was (in its
        // folder): the save's backup under this name, whatever backup says.
        // Empty: as backup says.
        quilbase::clsString keepOldAs = {};
    };
    bool SaveAs(const quilbase::clsString& path, int userRelease, int key, SaveOptions options,
                const quilbase::clsString& tableList);
    // SaveAs under another name, with backup; the file name and the modified
    // flag stay.
    bool CopyToQvx(const quilbase::clsString& path, bool changesOnly);
    // Whether the file at path is one this archive was read from (whole or
    // not) or wrote, and another file stands there now or it was written
    // since (another program's save, a copy put in its place, a link that
    // leads elsewhere): what is there is work this archive never saw.
    // modified receives when it was last written, or 0 when that is before
    // this archive saw it (a file moved in keeps its own time).
    bool ChangedOnDisk(const quilbase::clsString& path, std::time_t* modified = nullptr) const;
    // The backup name for the n-th backup of the file name (name.~<release>_<n>),
    // beside the file a link of that name leads to.
    quilbase::clsString BackupName(int n) const;
    // The backups that saves of the file at path left beside it (names of
    // the form of BackupName), newest first; a name of that form that is
    // not a file is left out. For a link, those beside the link and those
    // beside the file it leads to.
    static void ListBackups(const quilbase::clsString& path, quilbase::clsStrings& backups);
    // Whether name's last part is a name BackupName gives a backup of the
    // file at path (or of the file a link at path leads to), whether or not
    // such a file is there; the folders are the caller's to compare.
    static bool IsBackupName(const quilbase::clsString& path, const quilbase::clsString& name);

    // --- Row and field operations (Archiverows.cpp) -------------------------
    // Each names its row set by handle (Sql...) or by table name and hands
    // the call on; without a row set it answers the value in its comment and
    // changes nothing. Writers set the modified flag.
    int SqlGetColWidth(int handle, int col);                    // 80
    int SqlSetColWidth(int handle, int col, int width);         // 0
    int SqlNewDataRow(int handle, bool mark);                   // -1
    int SqlCopyRow(int handle, int fromRow, int toRow);         // -1
    int SqlDuplicateRow(int handle, int row, bool mark);        // -1
    bool SqlDeleteRow(int handle, int row);                     // false
    bool SqlDeleteRows(int handle, const quilbase::clsCInts& rows); // false
    int SqlGetDeleted(int handle, int row);                     // 0
    int SqlFilterRows(int handle, const quilbase::clsString& condition); // 0
    int SqlFindRowByIntColumn(int handle, int col, int value, bool fromNext,
                              bool makeCurrent);                // -1
    int SqlFindRowByStrColumn(int handle, int col, const quilbase::clsString& value,
                              bool fromNext, bool makeCurrent); // -1
    int SqlFindRowByIntName(int handle, const quilbase::clsString& field, int value,
                            bool fromNext, bool makeCurrent);   // -1
    int SqlFindRowByStrName(int handle, const quilbase::clsString& field,
                            const quilbase::clsString& value, bool fromNext,
                            bool makeCurrent);                  // -1
    int SqlFindRowByColumns(int handle, const quilbase::clsCInts& columns,
                            const quilbase::clsCInts& values, bool fromNext,
                            bool makeCurrent);                  // -1
    // Name=value pairs of the current row; the count of out.
    int SqlGetFieldValues(int handle, const quilbase::clsString& fields,
                          quilbase::clsStrings& out);           // 0
    int SqlGetMasterDestFields(int handle, quilbase::clsCInts& out); // 0
    // 0 when the current row took the values; -1 without one.
    int SqlSetAllFieldValues(int handle, const quilbase::clsCStrings& values);
    void SqlGetAllFieldValues(int handle, quilbase::clsCStrings& out);
    int SqlDistinctRows(int handle, const quilbase::clsString& fields,
                        const quilbase::clsString& mergeField,
                        const quilbase::clsString& separator, bool allRows,
                        const quilbase::clsCInts& rows); // 0
    // True when the row set answered above 0.
    bool SqlMergeFromTxt(int handle, const quilbase::clsString& path, bool trim, bool withHeader,
                         bool clearFirst, bool unpivot); // false
    bool SqlMergeFromList(int handle, const quilbase::clsCStrings& lines, bool trim,
                          bool withHeader, bool clearFirst, bool unpivot); // false
    bool SqlSaveToTxt(int handle, const quilbase::clsString& path, bool trim, int mode,
                      bool listedOnly, const quilbase::clsCInts& rows, bool header); // false
    bool SqlSaveToList(int handle, quilbase::clsStrings& out, bool trim, int mode,
                       bool listedOnly, const quilbase::clsCInts& rows, bool header); // false
    // The new column.
    int SqlAddField(int handle, const quilbase::clsString& name, char letter,
                    const quilbase::clsString& text, bool toExtra); // -1
    int AddField(const quilbase::clsString& table, const quilbase::clsString& name, char letter,
                 const quilbase::clsString& text, bool toExtra); // -1
    // 1 done, 0 refused.
    int SqlUpdateField(int handle, const quilbase::clsString& field,
                       const quilbase::clsString& expression, bool allRows, bool quote,
                       bool rowNumbers, const quilbase::clsCInts& rows); // 0
    int UpdateField(const quilbase::clsString& table, const quilbase::clsString& field,
                    const quilbase::clsString& expression, bool allRows, bool quote,
                    bool rowNumbers, const quilbase::clsCInts& rows); // 0
    int SqlSplitColumn(int handle, const quilbase::clsString& field, char separator,
                       bool allRows, const quilbase::clsCInts& rows); // 0
    int SplitColumn(const quilbase::clsString& table, const quilbase::clsString& field,
                    char separator, bool allRows, const quilbase::clsCInts& rows); // 0
    int SqlMergeColumn(int handle, const quilbase::clsString& field, char separator,
                       bool allRows, const quilbase::clsCInts& rows); // 0
    int MergeColumn(const quilbase::clsString& table, const quilbase::clsString& field,
                    char separator, bool allRows, const quilbase::clsCInts& rows); // 0
    int RemoveField(const quilbase::clsString& table, const quilbase::clsString& field); // 0
    int RenameField(const quilbase::clsString& table, const quilbase::clsString& oldName,
                    const quilbase::clsString& newName); // 0
    bool ExchangeFields(const quilbase::clsString& table, int a, int b); // false
    bool SqlExchangeFields(int handle, int a, int b);                     // false
    bool SqlMoveField(int handle, int from, int to);                      // false
    bool SqlMoveRow(int handle, int from, int to, const quilbase::clsString& orderField); // false
    bool MoveRow(const quilbase::clsString& table, int from, int to,
                 const quilbase::clsString& orderField); // false
    // 1 sorted, 0 refused.
    int SqlSort(int handle, const quilbase::clsString& order); // 0
    int SetAutoInc(const quilbase::clsString& table, int col, int counter); // 0
    int SetAutoIncIndex(const quilbase::clsString& table, int col);         // 0
    int SetAutoIncValue(const quilbase::clsString& table, int counter);     // 0
    void SqlClearMasterSources(int handle);
    int SqlAddMasterSource(int handle, const clsMaster& master); // -1
    // One name=value list per row, added to out (which owns them); the
    // cursor ends past the last row. The count of out; 0 without a row set.
    int SqlGetRecords(int handle, const quilbase::clsString& fields,
                      quilbase::clsCollection<quilbase::clsStrings, quilbase::clsString>& out);
    // The first row with fromField <= value <= toField; -2 when none, -1
    // without a row set.
    int SqlFindRowByRange(int handle, const quilbase::clsString& fromField,
                          const quilbase::clsString& toField, int value, bool makeCurrent);
    // Joins the other table into the result at the handle (a new named
    // result when the handle is negative); the handle, or -1 with that
    // result closed.
    int SqlJoin(const quilbase::clsString& name, int kind, const quilbase::clsString& fields,
                const quilbase::clsString& ownKeys, const quilbase::clsString& otherKeys,
                const quilbase::clsString& otherTable, int handle);
    // Writes the value into the field of every row that passes the condition.
    void SetIntFields(const quilbase::clsString& table, const quilbase::clsString& field,
                      const quilbase::clsString& condition, int value);
    void SetTextFields(const quilbase::clsString& table, const quilbase::clsString& field,
                       const quilbase::clsString& condition, const quilbase::clsString& value);
    // The row whose key fields hold the key values, in key order. A value
    // for a key field that is not text must be a number, else nothing is
    // written.
    void SetTextFieldsByPrimaryKey(const quilbase::clsString& table,
                                   const quilbase::clsString& field,
                                   const quilbase::clsCStrings& keys,
                                   const quilbase::clsString& value);

    // --- Table folders (Archivefolders.cpp) ---------------------------------
    // Folder names from the root down, joined by "."; empty for the root, a
    // missing table, a missing folder table or a cycle of parents.
    quilbase::clsString GetTablePath(const quilbase::clsString& table);
    // 1 when the table now lies in the folder (a name with no folder: the
    // root); 0 for a missing table or a negative folder code.
    int MoveTable(const quilbase::clsString& table, const quilbase::clsString& folder);
    // The number of owner tables moved from one folder to the other.
    int MoveTables(const quilbase::clsString& fromFolder, const quilbase::clsString& toFolder);
    // Frees folder code 6 for the trash: tables and folder rows using it move
    // to a code no table and no folder row uses. False without row sets.
    bool RenumberTrashFolder();

    // --- Blobs (Archiveblobs.cpp) -------------------------------------------
    // Content passes through the three hooks below, in this order the
    // virtual operations after the destructor. A side file is named by the
    // archive id and the blob id, so two archives never share one.
    //
    // The hooks work on the current row of ZSYSBLOBS. Write: the data (or,
    // with a non-zero CryptCode, its cipher text in hex) replaces the side
    // file; false when it cannot be written. Read: the side file's content,
    // deciphered with a non-zero CryptCode (a missing file reads empty);
    // false for a damaged file. Delete: the side file, then the row; false
    // (row kept) when the file exists and cannot be deleted.
    virtual bool WriteBlobContent(clsRowSet& blobs, const quilbase::clsZorvBlob& blob);
    virtual bool ReadBlobContent(clsRowSet& blobs, const quilbase::clsZorvBlob& blob,
                                 quilbase::clsString& out);
    virtual bool DeleteBlobContent(clsRowSet& blobs);
    // The side file of the blob in the blob folder; empty for a negative id.
    quilbase::clsString GetBlobPath(int id) const;
    // Stores the blob under its id (a new row for an id of 0 or below, or
    // one with no row) with its cipher code; the blob's id, or 0 without
    // ZSYSBLOBS or when the side file cannot be written (a new row is then
    // dropped, an existing one keeps its old values).
    int SetBlob(quilbase::clsZorvBlob& blob);
    // A new blob owned by the caller; null without its row or when its side
    // file is damaged.
    quilbase::clsZorvBlob* GetBlob(int id);
    quilbase::clsString GetBlobFileName(int id);
    // True when the blob's row and side file are gone.
    bool DeleteBlob(int id);
    // The fixed part of the cipher key, after the decimal CryptCode; the
    // same in every build that reads the same side files. It is the archive
    // setting blobPassPhrase (Basesettings.h).
    static quilbase::clsString GetBlobPassPhrase();
    static void SetBlobPassPhrase(const quilbase::clsString& phrase);

    // --- Linked databases (Archiveodbc.cpp) ---------------------------------
    // Closes the earlier links (kept under "BAD_DB_<index>") and connects
    // every database named in ZSYSODBC, writing each row's Status; true when
    // any entry, closed or open, is held. A load calls it only when asked
    // (clsLoadArchive::linkOdbc); any other load closes the earlier links.
    bool LinkODBC();
    // The linked ODBC database of that name; null when none is linked.
    kvodbc::clsOdbcDatabase* FindOdbcDatabase(const quilbase::clsString& name) const;
    int GetOdbcDatabaseCount() const;

    // --- Merging (Archivemerge.cpp) -----------------------------------------
    // Brings the tables of another archive file in (all, or those of the
    // comma-separated list): missing tables are created, rows merged by row
    // id; tables the other file deleted go here too when both files are the
    // same archive. False when the file cannot be loaded whole. A row whose
    // linked field names a row neither archive holds is left out; leftOut
    // counts those rows. The other file's databases are never linked.
    bool MergeArchive(const quilbase::clsString& path, const quilbase::clsString& tables,
                      int* leftOut = nullptr);

    // --- Sheets and records (Archivesheets.cpp) ------------------------------
    // Largest sheet address a structural edit or fill reaches; larger counts
    // and positions are refused rather than grown into.
    static constexpr int kSheetMaxRow = 1 << 20;
    static constexpr int kSheetMaxColumn = 16384;
    // Most cell records one FillSheet adds.
    static constexpr int kSheetMaxFill = 1 << 20;
    // Recalculates every formula cell of every sheet until no value changes;
    // every cell stays a variable of the session. False without a current
    // session, and when the cells keep changing (a cycle): the passes stop
    // after one more than there are formula cells, the last values written.
    bool ComputeSheets();
    // The style flags of the ZSYST_STYLES record (ids below 1 read as 1).
    int GetSheetFontStyles(int idStyle);
    // The style flags of the current row of a query on ZSYST_STYLES.
    int SqlGetSheetFontStyles(int handle);

    // Sheet structure (Archivesheetstructure.cpp). Rows and columns are
    // 1-based addresses; sizes are tenths of a millimetre.
    bool InsertSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                             int columnCount, int rowSize, int columnSize);
    // Deletes the cells of the removed rows and columns, moves the cells
    // after them back and drops the removed sizes.
    bool RemoveSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                             int columnCount);
    bool ShiftSheetElements(int idSheet, int firstRow, int rowDelta, int firstColumn,
                            int columnDelta, int rowSize, int columnSize);
    // The formula with its references to the prefixed sheet moved; empty
    // for an empty prefix.
    quilbase::clsString UpdateSheetFormula(const quilbase::clsString& formula,
                                           const quilbase::clsString& prefix, int firstRow,
                                           int rowDelta, int firstColumn, int columnDelta);
    // Negates the stored sizes (hidden <-> shown).
    bool HideShowSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                               int columnCount);
    // The stored sizes, 0 replaced by defaultSize; their count.
    int GetSheetColRowDims(int idSheet, quilbase::clsCInts& sizes, bool columns,
                           int defaultSize);
    void SetSheetColRowDims(int idSheet, const quilbase::clsCInts& sizes, bool columns,
                            bool keepHidden);
    void DefaultSheetColRowDim(int idSheet, bool columns, int size);
    // Cell records for every address up to the last row and column; the
    // number added, -1 when the grid would exceed the limits above.
    int FillSheet(int idSheet, int rows, int columns);

    // Imports into sheets (Archivesheetimport.cpp). The merge is false when a
    // cell within the grid could not be written (no session among them).
    bool MergeSheetFromCSV(int idSheet, int firstRow, int firstColumn,
                           const quilbase::clsCStrings& lines, char separator, char quote);
    // False, with the refusal when one is asked for, without a session or
    // for a document ReadSheetXML refuses; then nothing changed.
    bool SheetImportXML(const quilbase::clsString& xml, quilbase::clsString* refusal = nullptr);
    // Lines "name=value" for the session's variables, as AddVariable reads
    // each, held back to back in a few large texts (chunks, never moved once
    // written) instead of a string apiece, and listed in the order the
    // session keeps its variables: by the name before the first "=" (up to
    // a NUL), the lines of one name in the order they came.
    struct ValueLines {
        struct Line {
            std::uint32_t chunk;
            std::uint32_t at;
            std::uint32_t length;
            std::uint32_t nameLength;
        };
        std::vector<std::string> chunks;
        std::vector<Line> lines;

        std::string_view View(const Line& line) const {
            return std::string_view(chunks[line.chunk]).substr(line.at, line.length);
        }
    };
    // The second half of SheetImportXML for a document already read: the
    // values (XbrlInstance::values, "name:contextRef=text") go to the
    // session's variables, then every cell carrying a Reference formula
    // receives its result. False without a session; then nothing changed.
    bool SheetImportValues(const ValueLines& values);
    // Reads xml whole into document; its first element (the root). Null
    // for a text that is no whole document (cut short, damaged, or without
    // an element), with the refusal: an Italian sentence naming the line
    // where the reading stopped.
    static const quilbase::clsXML* ReadSheetXML(const quilbase::clsString& xml,
                                                quilbase::clsXML& document,
                                                quilbase::clsString& refusal);
    // What an XBRL instance gives a sheet: one variable per context, in the
    // order of their dates (instants "i_1", "i_2"..., periods "d_1"...,
    // each holding the context's id), and one line per fact in document
    // order: context, label, value, unit and the context's variable, each
    // ended by a TAB. Beside them the values SheetImportXML would read from
    // the same text, ready for SheetImportValues, so the text is read once.
    struct XbrlInstance {
        std::vector<std::pair<quilbase::clsString, quilbase::clsString>> variables;
        quilbase::clsCStrings lines;
        ValueLines values;
    };
    // Reads xml whole into instance; false, with the refusal (an Italian
    // sentence), for a text ReadSheetXML refuses or whose root is no xbrl.
    static bool ReadXbrlInstance(const quilbase::clsString& xml, XbrlInstance& instance,
                                 quilbase::clsString& refusal);

    // Records by an int key (Archiverecords.cpp).
    int ListRecords(const quilbase::clsString& table, const quilbase::clsString& keyField, int key,
                    const quilbase::clsString& idField, quilbase::clsCInts& ids,
                    const quilbase::clsString& order);
    int DuplicateRecords(const quilbase::clsString& table, const quilbase::clsString& keyField,
                         int oldKey, int newKey, const quilbase::clsString& idField,
                         quilbase::clsCInts& ids, const quilbase::clsString& extraField,
                         int extraValue, bool mark);
    // The copy's id, or -1 when nothing was copied.
    int DuplicateRecord(const quilbase::clsString& table, const quilbase::clsString& idField,
                        int id, const quilbase::clsString& extraField, int extraValue, bool mark);

private:
    // Closes the handles the session at that place of the list opened, then
    // destroys it, leaving its place empty.
    void DestroySession(int place);
    // The place in the list of the session of that user index; -1 when none.
    int PlaceOfSession(int index) const;
    // The row set at the handle, for the per-handle operations; null also
    // for a slot the current session may not reach (invariant 10).
    clsRowSet* Handle(int handle) const;
    // As Handle; sets the modified flag when there is one.
    clsRowSet* HandleForWrite(int handle);
    // SqlClose of a result whatever session opened it.
    int CloseResult(int handle);
    // When a result that rows of the table were deleted through closes and
    // no other reaches the table, its deleted rows that no file holds go
    // (clsRowSet::DropUnwrittenDeleted); while others do, the last of them
    // to close lets them go. A table whose rows are replaced over and over
    // stays the size of its live rows.
    void DropUnreachedDeleted(clsRowSet* table);
    // Runs the statement into result in a variable scope of the current
    // session; true for an empty statement, which runs nothing.
    bool RunQuery(clsRowSet& result, const quilbase::clsString& statement, QueryRows rows);
    // QueryInt and its twins: read reads column 0 of row 0, write writes the
    // value back there.
    template <class T, class Read, class Write>
    T QueryValue(const quilbase::clsString& statement, const T& value, bool writeBack, Read read,
                 Write write);
    // Drops the row set at the slot, which no session lists any more, and
    // trims trailing empty slots.
    void DestroyRowSet(int slot);
    // Whether the name given to AddNamedRowSet may be taken in the session
    // the row set goes to.
    enum class NameTaken { kMaybe, kNo };
    // AddNamedRowSet; with kNo the caller knows the name is new to that
    // session, and it is not looked up.
    int AddNamedRowSet(const quilbase::clsString& name, clsRowSet* rowSet, NameTaken taken);

    quilbase::clsPCollection<clsRowSet> rowSets_{1};
    quilbase::clsCStrings logLines_;
    int version_ = kFormatVersion;
    int userRelease_ = 0;
    int incrementalRelease_ = 0;
    quilbase::clsTArray<unsigned int> deletedObjects_{10000};
    std::int32_t archiveId_ = 0;
    quilbase::clsString archiveIdText_;
    std::int32_t objectId_ = 1;
    quilbase::clsString blobFolder_;
    clsUser* owner_ = nullptr;
    quilbase::clsPCollection<clsUser> sessions_{1};
    // The user index of the next session.
    int nextSession_ = 0;
    bool modified_ = false;
    std::uint64_t changes_ = 0;
    bool corrupted_ = false;
    bool cutShort_ = false;
    clsUser* current_ = nullptr;
    std::unique_ptr<quildase::clsDase> recordStore_;
    quilbase::clsString fileName_;
    // The files read (whole or not) or written, each stamped as this
    // archive last saw it, across loads: what ChangedOnDisk compares. Each
    // is kept by the name it was reached by and by the name of the file
    // behind it (FileBehind), so a link that leads elsewhere since, or a
    // file moved over the link, is no longer the one seen.
    struct SeenFile {
        quilbase::clsString name;
        quilbase::FileStamp stamp;
        std::time_t seenAt = 0;
    };
    std::vector<SeenFile> seenFiles_;
    // What was seen of the file at path; null when nothing was.
    const SeenFile* Seen(const quilbase::clsString& path) const;
    void RememberStamp(const quilbase::clsString& path, const quilbase::FileStamp& stamp);
    int folderSyncError_ = 0;
    int encrypted_ = 0;
    int archiveKey_ = 0;
    int debugFlags_ = 0;
    bool useTrash_ = false;
    quilbase::clsString arraySeparator_{"\n"};

    // --- System tables and options: members ---------------------------------
    // A fresh archive id, drawn from the seeded library generator.
    static std::int32_t DrawArchiveId();

    // --- Archive file: members ----------------------------------------------
    // The frame of the archive into the open archive file; false when any
    // write failed.
    bool WriteArchiveFile(bool partial, bool changesOnly, const quilbase::clsString& tableList);
    // The header and the blocks of the open archive file (raises when the
    // file ends early); kLoadOk, kLoadDamaged or kLoadNotArchive.
    int ReadArchiveFile(const clsLoadArchive& options);
    // LoadArchive without its last guard: may raise.
    int LoadArchiveFrom(const quilbase::clsString& path, const clsLoadArchive& options);
    // What every load does once the file is read: options, system tables,
    // upgrades, array separator, macros, variables, linked databases (when
    // asked; else the earlier links are closed).
    void FinishLoad(const clsLoadArchive& options);
    // Closes every linked database, keeping each under "BAD_DB_<index>".
    void UnlinkODBC();
    // The array separator from the option ARRAY_SEPARATOR.
    void LoadArraySeparator();
    // Fixes of older formats while a table is read, before it is registered
    // (Archiveupgrade.cpp).
    void UpgradeTableWhileLoading(clsRowSet& table);
    // Fields and tables that later formats added, after the load.
    void UpgradeAfterLoading();
    // Sheet sizes of files that stored pixels, in tenths of a millimetre.
    void ConvertSheetSizes();
    quilbase::clsFile file_;

    // --- Linked databases: members ------------------------------------------
    std::unique_ptr<quilbase::clsCollection<kvodbc::clsOdbcDatabase, quilbase::clsString>>
        odbcDatabases_;

    // --- Sheets and records: members -----------------------------------------
    // The first row of the handle's result whose named int fields hold the
    // values, made current; -1 when none.
    int SheetFindRow(int handle, const quilbase::clsCInts& columns,
                     const quilbase::clsCInts& values);
    // A new row of the handle's result (and its table), made current; -1.
    int SheetNewRow(int handle);
};

} // namespace zorvan
