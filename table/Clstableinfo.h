// Clstableinfo: clsTableInfo, the definition of one table: its name and
// folder, its fields with their type letters and display widths, key and
// default order, auto-increment column and counter, linked fields, formulas,
// filter and ODBC link.
//
// A definition is built from a field list in which each field may carry its
// type inline: "Name(X)", "Name(X=linked-field definition)" (such as
// "idX(L=Tab.idX:Nome)"), or "Name(+)" for the auto-increment integer. The
// list is cut at every "," outside an inline type, which a ")" between
// apostrophes does not end. Field names are looked up with letter case
// ignored; a name beginning with "@" falls back to the value fields
// "NuovoValore" ("@1") and "Valore".
//
// Invariants:
//   1. There is one type letter per field name; a definition that would break
//      this is replaced by an empty one.
//   2. There is one width per field (80 when none was given); editing a field
//      moves its name, letter and width together.
//   3. The auto-increment column follows its field through removals and moves;
//      removing that field leaves no auto-increment column (column -1,
//      counter -1).
//   4. The order and key lists are renamed item by item, letter case ignored:
//      renaming "Uso" never touches "idUso".
//   5. A field enters a definition only as one the table block can carry
//      (CanTakeField): AddField, RenameField and a row set taking a whole
//      definition ask it, and refuse without changing anything. The block
//      stores the names as the fields text, which is read back with inline
//      types, so "(", ")" and "," in a name would lose the whole file.
//
// A prefix (SetPrefix) goes in front of every field name and every item of
// the key and order lists, and makes none of them longer than
// kMaxPrefixedName bytes: a prefix that would is refused whole, before
// anything is made. So what a remote prefix request leaves, and the work it
// does, are bounded by the names there are, however long its prefix, and
// prefixes put one in front of the other stop growing at the bound.
//
// Checking a whole definition (HasStorableFields) and reading linked fields
// and formulas (Set) look names up by hash: their work grows with the
// definition's length, never with the square of its field count.
//
// Text forms (the table block and remote packets carry definitions in them):
//
//   form             separator  item
//   fields           ","        name
//   extra fields     ","        name
//   linked fields    ","        name=definition (commas inside '...' are kept)
//   formulas         CR (0x0D)  name=formula
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"

#include <cstdint>
#include <vector>

namespace zorvan {

class clsRowSet;

class clsTableInfo {
public:
    static constexpr int kDefaultWidth = 80;
    // The longest name or key or order item SetPrefix makes, in bytes.
    static constexpr int kMaxPrefixedName = 256;

    // What Set builds a definition from, each member named at the call:
    // def.Set(owner, {.name = "Tab", .fields = "Id,Nome", .letters = "LT"}).
    // A member left out has the value an empty definition has. The texts
    // are read during the call only; a null text reads as empty.
    struct Definition {
        const char* name = "";
        // The field list, inline types allowed (see the header).
        const char* fields = "";
        // The fields' type letters; inline types add theirs after these.
        const char* letters = "";
        const char* keyFields = "";
        const char* defaultOrder = "";
        quilbase::clsString filter{};
        bool filterOn = false;
        // One entry per field, or null for the default width.
        const int* widths = nullptr;
        std::int32_t folder = 0;
        // An inline "(+)" type overrides both.
        std::int32_t autoIncColumn = -1;
        std::int32_t autoIncCounter = 0;
        bool removeDeleted = false;
        quilbase::clsString odbcDatabase{};
        bool odbcStatement = false;
        const char* extraFields = "";
        const char* linkedFields = "";
        const char* extraText = "";
        const char* formulas = "";
    };

    explicit clsTableInfo(clsRowSet* owner = nullptr);
    clsTableInfo(clsRowSet* owner, const Definition& from);
    clsTableInfo(const clsTableInfo&) = delete;
    clsTableInfo& operator=(const clsTableInfo&) = delete;
    ~clsTableInfo();

    // Builds the definition from the field list (see the header); an empty
    // definition when the letters do not match the fields.
    void Set(clsRowSet* owner, const Definition& from);
    // Set(owner, from) on a definition Set made from the same name, fields
    // and letters, edited since in its other parts alone: what Set makes,
    // without making the fields again (a table block sets the parts it
    // stores after its rows so). A field list with inline types, or from
    // with linked fields, extra fields or formulas, takes Set.
    void SetKeepingFields(clsRowSet* owner, const Definition& from);
    // An empty definition, owner included.
    void Clear();
    // Copies every field, owner included.
    void Assign(const clsTableInfo& other);

    int GetFieldCount() const { return static_cast<int>(fieldNames_.size()); }
    quilbase::clsString GetFieldName(int i) const;
    // The column of the name; "@" names fall back as the header says; -1.
    int FindField(const quilbase::clsString& name) const;
    // NUL when absent.
    char GetFieldTypeByName(const quilbase::clsString& name) const;
    bool IsArray(int col) const;

    // The stored width when above 0, else 80.
    int GetWidth(int col) const;
    // Stores w for an existing column; answers w.
    int SetWidth(int col, int w);

    // A field the table block can carry, added to this definition: a name
    // that is neither empty nor blank, holds no "(", ")", "," or control
    // character and is none of the names here (letter case ignored), with a
    // letter the block stores (IsStoredLetter).
    bool CanTakeField(const quilbase::clsString& name, char letter) const;
    // Every field is one CanTakeField takes after the fields before it.
    bool HasStorableFields() const;
    // How many times, in this process so far, two names were compared for
    // equality by a definition (CanTakeField, HasStorableFields, Set, the
    // edits): the work that counts, for tests of how it grows.
    static std::uint64_t NameComparisons();

    // -1 when CanTakeField refuses; else the new column (width 80).
    int AddField(const quilbase::clsString& name, char letter, bool toExtra);
    void RemoveField(const quilbase::clsString& name);
    // False when old is absent or CanTakeField refuses new with old's letter.
    bool RenameField(const quilbase::clsString& oldName, const quilbase::clsString& newName);
    bool ExchangeFields(int a, int b);
    // False when either position is out of range or they are equal.
    bool MoveField(int from, int to);
    // Puts prefix in front of every field and extra field name (in front of
    // what follows the last "." of each without keepQualifier) and of every
    // item of the key and order lists. False, changing nothing, when a name
    // or item made so would be longer than kMaxPrefixedName.
    bool SetPrefix(const quilbase::clsString& prefix, bool keepQualifier);

    quilbase::clsString GetFieldsText() const;
    quilbase::clsString GetExtraFieldsText() const;
    quilbase::clsString GetLinkedFieldsText() const;
    quilbase::clsString GetFormulasText() const;
    // Each answers the new count and touches only its own list.
    int SetFieldsText(const quilbase::clsString& text);
    int SetExtraFieldsText(const quilbase::clsString& text);
    int SetLinkedFieldsText(const quilbase::clsString& text);
    int SetFormulasText(const quilbase::clsString& text);

    clsRowSet* GetOwner() const { return owner_; }
    void SetOwner(clsRowSet* owner) { owner_ = owner; }
    std::int32_t GetRowCount() const { return rowCount_; }
    void SetRowCount(std::int32_t n) { rowCount_ = n; }
    std::int32_t GetFolder() const { return folder_; }
    void SetFolder(std::int32_t folder) { folder_ = folder; }
    std::int32_t GetAutoIncCounter() const { return autoIncCounter_; }
    void SetAutoIncCounter(std::int32_t n) { autoIncCounter_ = n; }
    std::int32_t GetAutoIncColumn() const { return autoIncColumn_; }
    void SetAutoIncColumn(std::int32_t col) { autoIncColumn_ = col; }
    // A session's private copy of a shared table.
    bool IsUserTable() const { return userTable_; }
    void SetUserTable(bool userTable) { userTable_ = userTable; }
    bool IsDamaged() const { return damaged_ != 0; }
    void SetDamaged(bool damaged) { damaged_ = damaged ? 1 : 0; }
    const quilbase::clsString& GetName() const { return name_; }
    void SetName(const quilbase::clsString& name) { name_ = name; }
    const quilbase::clsString& GetFilter() const { return filter_; }
    bool GetFilterOn() const { return filterOn_ != 0; }
    bool GetRemoveDeleted() const { return removeDeleted_; }
    const quilbase::clsString& GetOdbcDatabase() const { return odbcDatabase_; }
    bool GetOdbcStatement() const { return odbcStatement_; }
    const quilbase::clsStrings& GetLinkedFields() const { return linkedFields_; }
    const quilbase::clsStrings& GetFormulas() const { return formulas_; }
    const quilbase::clsStrings& GetExtraFields() const { return extraFields_; }
    const quilbase::clsString& GetTypeLetters() const { return typeLetters_; }
    const quilbase::clsString& GetDefaultOrder() const { return defaultOrder_; }
    void SetDefaultOrder(const quilbase::clsString& order) { defaultOrder_ = order; }
    const std::vector<int>& GetWidths() const { return widths_; }
    const quilbase::clsString& GetKeyFields() const { return keyFields_; }
    const quilbase::clsString& GetExtraText() const { return extraText_; }

private:
    clsRowSet* owner_ = nullptr;
    std::int32_t rowCount_ = 0;
    std::int32_t folder_ = 0;
    std::int32_t autoIncCounter_ = 0;
    std::int32_t autoIncColumn_ = -1;
    std::int32_t damaged_ = 0;
    bool userTable_ = false;
    quilbase::clsString name_;
    quilbase::clsString filter_;
    std::int32_t filterOn_ = 0;
    bool removeDeleted_ = false;
    quilbase::clsString odbcDatabase_;
    bool odbcStatement_ = false;
    quilbase::clsStrings linkedFields_;
    quilbase::clsStrings formulas_;
    // The fields' names in column order, each held by value: a load makes
    // a definition for every table, and a name apart on the heap each cost
    // two allocations a field.
    std::vector<quilbase::clsString> fieldNames_;
    quilbase::clsStrings extraFields_;
    quilbase::clsString typeLetters_;
    quilbase::clsString defaultOrder_;
    std::vector<int> widths_;
    quilbase::clsString keyFields_;
    quilbase::clsString extraText_;
};

} // namespace zorvan
