// Archivetables: new archives, tables and their definitions, and the private
// tables of a session.
//
// A table is a row set of kind 4 registered by name among the owner
// session's named row sets (shared tables) or a session's own (its private
// copies) and owned by the row-set list; its table id is the object id it
// drew when it was made.
//
// Invariants:
//   1. Table names are unique among the owner's tables and match their
//      registration: a creation or rename to a taken name is refused whole.
//   2. A private copy has the shared table's structure, no rows and the
//      user-table flag; it hides the shared table for its session only and
//      never goes to the trash nor into the deleted-objects list.
//   3. A table is registered only with a definition it accepted.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <new>

namespace zorvan {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr int kGroupSize = 7;
constexpr int kEmptyWidth = 50;

// A new kind-4 row set of the archive; null when it cannot be allocated.
clsRowSet* NewTable(clsArchivio* archive) {
    try {
        return new clsRowSet(archive, clsRowSet::kKindTable);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

clsString ItemOf(const clsStrings& groups, int at) {
    return at < groups.Count() ? groups.ValueAt(at) : clsString();
}

} // namespace

bool clsArchivio::New(const clsString& path, const clsString& blobFolder, int key, bool backup) {
    Close();
    // A new archive shares nothing with the one it replaces: not its id (blob
    // side files are named by it) nor its list of removed tables.
    SetArchiveId(DrawArchiveId());
    deletedObjects_.Clear();
    archiveKey_ = key;
    blobFolder_ = blobFolder;
    CreateSystemTables();
    version_ = kFormatVersion;
    userRelease_ = kFormatVersion;
    return SaveAs(path, kFormatVersion, key, {.backup = backup}, clsString());
}

bool clsArchivio::CreateTable(const clsTableInfo& definition) {
    SetModified();
    const clsString& name = definition.GetName();
    if (name.IsEmpty()) return false;
    if (FindRowSet(name) || (owner_ && owner_->FindRowSet(name))) return false;
    clsRowSet* table = NewTable(this);
    // A definition the row set refuses never gets a registered table.
    if (!table || !table->SetTableInfo(definition)) {
        delete table;
        return false;
    }
    return AddNamedRowSet(name, table) >= 0;
}

bool clsArchivio::CreateTables(const clsStrings& groups) {
    for (int start = 0; start < groups.Count(); start += kGroupSize) {
        const clsString name = ItemOf(groups, start);
        const clsString fields = ItemOf(groups, start + 1);
        const clsString letters = ItemOf(groups, start + 2);
        const clsString key = ItemOf(groups, start + 3);
        const clsString order = ItemOf(groups, start + 4);
        const clsString widthText = ItemOf(groups, start + 5);
        const clsString linked = ItemOf(groups, start + 6);
        const bool autoInc = linked == "+";
        clsTableInfo definition(nullptr, {.name = name.c_str(),
                                          .fields = fields.c_str(),
                                          .letters = letters.c_str(),
                                          .keyFields = key.c_str(),
                                          .defaultOrder = order.c_str(),
                                          .folder = kUserFolder,
                                          .autoIncColumn = autoInc ? 0 : -1,
                                          .autoIncCounter = autoInc ? 0 : -1,
                                          .linkedFields = autoInc ? "" : linked.c_str()});
        if (!widthText.IsEmpty()) {
            clsStrings widths;
            widths.Split(widthText, ',');
            // Widths beyond the fields are dropped; fields beyond the widths
            // keep the default.
            for (int col = 0; col < widths.Count() && col < definition.GetFieldCount(); ++col) {
                clsString item = widths.ValueAt(col);
                item.Trim();
                definition.SetWidth(col, item.IsEmpty() ? kEmptyWidth : item.ToInt());
            }
        }
        CreateTable(definition);
    }
    return true;
}

bool clsArchivio::DuplicateTable(const clsString& source, const clsString& newName,
                                 bool structure) {
    if (source.IsEmpty() || newName.IsEmpty() || !structure) return false;
    clsTableInfo definition;
    if (const clsRowSet* table = FindRowSet(source)) table->GetTableInfo(definition);
    definition.SetName(newName);
    definition.SetAutoIncCounter(0);
    CreateTable(definition);
    return true;
}

bool clsArchivio::GetTableInfo(const clsString& table, clsTableInfo& definition) const {
    const clsRowSet* rowSet = FindRowSet(table);
    return rowSet && rowSet->GetTableInfo(definition);
}

bool clsArchivio::SetTableInfo(const clsTableInfo& definition) {
    clsRowSet* rowSet = FindRowSet(definition.GetName());
    if (!rowSet) return false;
    SetModified();
    return rowSet->SetTableInfo(definition);
}

bool clsArchivio::SqlGetTableInfo(int handle, clsTableInfo& definition) const {
    const clsRowSet* rowSet = Handle(handle);
    if (!rowSet) rowSet = FindRowSet(definition.GetName());
    return rowSet && rowSet->GetTableInfo(definition);
}

bool clsArchivio::SqlSetTableInfo(int handle, const clsTableInfo& definition) {
    clsRowSet* rowSet = Handle(handle);
    if (!rowSet) rowSet = FindRowSet(definition.GetName());
    if (!rowSet) return false;
    SetModified();
    return rowSet->SetTableInfo(definition);
}

bool clsArchivio::SqlGetSourceTableInfo(int handle, clsTableInfo& definition) const {
    const clsRowSet* rowSet = Handle(handle);
    if (!rowSet) rowSet = FindRowSet(definition.GetName());
    return rowSet && rowSet->GetSourceTableInfo(definition);
}

bool clsArchivio::SqlSetSourceTableInfo(int handle, const clsTableInfo& definition) {
    SetModified();
    clsRowSet* rowSet = Handle(handle);
    if (!rowSet) rowSet = FindRowSet(definition.GetName());
    if (!rowSet) return false;
    clsRowSet* source = rowSet->GetRootTable();
    const clsString oldName = source->GetName();
    const clsString& newName = definition.GetName();
    const bool renamed = !oldName.IsEmpty() && !(oldName == newName);
    // The name is checked before anything changes, so a refusal leaves the
    // table as it was.
    if (renamed && owner_) {
        const clsRowSet* other = owner_->FindRowSet(newName);
        if (other && other != source) return false;
    }
    if (!source->SetTableInfo(definition)) return false;
    if (renamed && owner_) {
        NamedRowSets* names = owner_->GetNamedRowSets();
        const int at = names->IndexOfValue(source);
        if (at >= 0) names->SetKey(at, newName);
    }
    return true;
}

bool clsArchivio::CreateUserTables(const clsString& tables) {
    if (!current_) return false;
    clsStrings names;
    names.Split(tables, ',', clsStrings::kSplitValue, {.trim = true});
    for (int i = 0; i < names.Count(); ++i) {
        const clsString name = names.ValueAt(i);
        if (name.IsEmpty() || current_->FindRowSet(name)) continue;
        const clsRowSet* shared = FindRowSet(name);
        if (!shared) continue;
        clsTableInfo definition;
        shared->GetTableInfo(definition);
        SetModified();
        clsRowSet* copy = NewTable(this);
        if (!copy) return false;
        copy->SetTableInfo(definition);
        copy->GetDefinition().SetUserTable(true);
        if (current_->RegisterRowSet(name, copy) < 0) {
            delete copy;
            return false;
        }
        if (rowSets_.Add(copy) < 0) {
            NamedRowSets* own = current_->GetNamedRowSets();
            const int at = own->IndexOfValue(copy);
            if (at >= 0) own->DeleteAt(at, {.pack = true});
            delete copy;
            return false;
        }
    }
    return true;
}

bool clsArchivio::DeleteUserTables() {
    if (!current_) return false;
    NamedRowSets* own = current_->GetNamedRowSets();
    clsStrings names;
    for (int i = 0; i < own->Count(); ++i)
        if (own->GetValue(i)) names.Add(own->KeyAt(i));
    // Private copies are never kept in the trash: they go for good.
    const bool useTrash = useTrash_;
    useTrash_ = false;
    for (int i = 0; i < names.Count(); ++i)
        RemoveTable(names.ValueAt(i), true);
    useTrash_ = useTrash;
    own->Clear(true);
    return true;
}

bool clsArchivio::TrimAll() {
    if (!owner_) return true;
    const NamedRowSets* names = owner_->GetNamedRowSets();
    for (int i = 0; i < names->Count(); ++i)
        if (clsRowSet* table = names->GetValue(i)) table->TrimAll();
    return true;
}

int clsArchivio::GetStatistic(int kind) const {
    if (!owner_) return 0;
    const NamedRowSets* names = owner_->GetNamedRowSets();
    if (kind == 0) return names->Count();
    if (kind != 1) return 0;
    int rows = 0;
    for (int i = 0; i < names->Count(); ++i)
        if (const clsRowSet* table = names->GetValue(i)) rows += table->GetRowCount();
    return rows;
}

bool clsArchivio::RemoveTableById(std::int32_t id) {
    if (!owner_) return false;
    const NamedRowSets* names = owner_->GetNamedRowSets();
    for (int i = 0; i < names->Count(); ++i) {
        const clsRowSet* table = names->GetValue(i);
        if (!table || table->GetId() != id) continue;
        // The name is copied: removal may rename or destroy the table.
        RemoveTable(names->KeyAt(i), false);
        return true;
    }
    return false;
}

int clsArchivio::GetUserRelease(clsString& buildStamp) const {
    buildStamp = __DATE__ " " __TIME__;
    return userRelease_;
}

int clsArchivio::SearchTablesByValues(const clsString& field, const clsCStrings& values,
                                      clsStrings& names, clsCInts& numbers, int mode) {
    if (!owner_) return names.Count();
    const NamedRowSets* tables = owner_->GetNamedRowSets();
    for (int i = 0; i < tables->Count(); ++i) {
        clsRowSet* table = tables->GetValue(i);
        if (!table) continue;
        clsCInts found;
        table->SearchRows(field, values, found, mode);
        if (found.Count() == 0) continue;
        names.Put(table->GetName(), table->GetName());
        numbers.AddValue(found.Count(), 1);
        for (int j = 0; j < found.Count(); ++j)
            numbers.AddValue(*found.Get(j), 1);
    }
    return names.Count();
}

} // namespace zorvan
