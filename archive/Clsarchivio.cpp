#include "archive/Clsarchivio.h"

#include "QuilBase/Clsrandom.h"
#include "archive/Clsdase.h"
#include "archive/Kvodbc.h"
#include "expr/Clsparser.h"
#include "table/Clsrowset.h"

#include <climits>
#include <cstdint>
#include <new>
#include <random>

using quilbase::clsCInts;
using quilbase::clsPCollection;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace zorvan {

const BuiltInVariable kBuiltInVariables[kBuiltInVariableCount] = {
    {"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}, {"TAB", "\t"}, {"NULL", ""},
};

// The library generator, seeded once per process from the system's entropy
// so that archives made in different processes within one second still draw
// different ids.
std::int32_t clsArchivio::DrawArchiveId() {
    static const bool seeded = [] {
        std::random_device device;
        quilbase::GlobalRandom().Seed(device() | 1u, device());
        return true;
    }();
    (void)seeded;
    std::uint32_t id = 0;
    while (id == 0)
        id = static_cast<std::uint32_t>(quilbase::GlobalRandom().Next64() >> 16);
    return static_cast<std::int32_t>(id);
}

clsArchivio::clsArchivio()
    : recordStore_(std::make_unique<quildase::clsDase>()),
      odbcDatabases_(
          std::make_unique<quilbase::clsCollection<kvodbc::clsOdbcDatabase, clsString>>(true)) {
    SetArchiveId(DrawArchiveId());
    Reset();
    CreateSystemTables();
}

clsArchivio::~clsArchivio() {
    recordStore_->Close();
    deletedObjects_.Clear();
    ClearUsers();
    rowSets_.Clear({.deleteItems = true});
}

void clsArchivio::SetArchiveId(std::int32_t id) {
    archiveId_ = id;
    archiveIdText_.SetHex(static_cast<std::uint32_t>(id), false, 8);
}

// --- Object ids --------------------------------------------------------------

int clsArchivio::NewObjectId() {
    objectId_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(objectId_) + 1u);
    return objectId_;
}

bool clsArchivio::UpdateObjectId(int id) {
    if (id <= objectId_) return false;
    objectId_ = id;
    return true;
}

// --- Sessions ----------------------------------------------------------------

int clsArchivio::Reset() {
    ClearUsers();
    modified_ = false;
    corrupted_ = false;
    owner_ = sessions_.Get(Login());
    Login();
    return 1;
}

void clsArchivio::ClearUsers() {
    owner_ = nullptr;
    current_ = nullptr;
    for (int i = 0; i < sessions_.Count(); ++i)
        DestroySession(i);
    sessions_.Clear({.deleteItems = true});
    nextSession_ = 0;
}

int clsArchivio::Close() {
    ClearUsers();
    rowSets_.Clear({.deleteItems = true});
    return Reset();
}

int clsArchivio::PlaceOfSession(int index) const {
    // The sessions are kept in the order of their indexes, which only rise.
    int low = 0;
    int high = sessions_.Count() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const clsUser* user = sessions_.Get(middle);
        const int at = user ? user->GetUserIndex() : -1;
        if (at == index) return middle;
        if (at < index)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

clsUser* clsArchivio::GetUser(int index) const {
    return index < 0 ? nullptr : sessions_.Get(PlaceOfSession(index));
}

void clsArchivio::DestroySession(int place) {
    clsUser* user = sessions_.Get(place);
    if (!user) return;
    const clsCInts handles = user->GetOpenHandles();
    user->GetOpenHandles().Clear({.deleteItems = true});
    for (int i = 0; i < handles.Count(); ++i)
        if (const int* handle = handles.Get(i)) CloseResult(*handle);
    // Its private tables go with it; they are never written to the file, so
    // nothing else would ever drop them.
    const NamedRowSets* names = user->GetNamedRowSets();
    for (int i = 0; i < names->Count(); ++i) {
        clsRowSet* rowSet = names->GetValue(i);
        const int slot = rowSets_.IndexOf(rowSet);
        if (slot >= 0 && rowSet->GetDefinition().IsUserTable()) DestroyRowSet(slot);
    }
    sessions_.Delete(place, false);
}

int clsArchivio::Login() {
    if (nextSession_ == INT_MAX) {
        current_ = nullptr;
        return -1;
    }
    const int index = nextSession_;
    clsUser* user = nullptr;
    try {
        user = new clsUser(this, index);
    } catch (const std::bad_alloc&) {
        current_ = nullptr;
        return -1;
    }
    // The session is stored before its variables are read: the query that
    // reads them must find it among the sessions to forget its handle.
    if (sessions_.Add(user) < 0) {
        current_ = nullptr;
        delete user;
        return -1;
    }
    ++nextSession_;
    current_ = user;
    // A session whose variables could not be given it (the heap refused)
    // is not left behind half made: it goes before the refusal goes on.
    try {
        InitUserVariables();
    } catch (...) {
        RemoveUser(index);
        throw;
    }
    return index;
}

bool clsArchivio::SetUserId(int index) {
    current_ = GetUser(index);
    return current_ != nullptr;
}

bool clsArchivio::CurrentSessionIsRemote() const {
    return current_ && current_->IsRemote();
}

bool clsArchivio::RemoveUser(int index) {
    if (index == -2) {
        current_ = nullptr;
        for (int i = 0; i < sessions_.Count(); ++i)
            if (sessions_.Get(i) != owner_) DestroySession(i);
        sessions_.Pack();
        return true;
    }
    const int place = PlaceOfSession(index);
    clsUser* user = sessions_.Get(place);
    // Without its owner the archive would lose the session that names its
    // tables: the owner goes only with all sessions.
    if (!user || user == owner_) return false;
    if (user == current_) current_ = nullptr;
    DestroySession(place);
    // Its place goes: a closed session leaves nothing behind.
    sessions_.Pack();
    return true;
}

// --- Row-set registry --------------------------------------------------------

int clsArchivio::AddNamedRowSet(const clsString& name, clsRowSet* rowSet) {
    return AddNamedRowSet(name, rowSet, NameTaken::kMaybe);
}

int clsArchivio::AddNamedRowSet(const clsString& name, clsRowSet* rowSet, NameTaken taken) {
    if (!rowSet) return -1;
    // A remote session's results are named for it alone: no other session
    // finds, lists, renames or removes them by name.
    const bool own = rowSet->GetKind() == 2 || (rowSet->GetKind() == clsRowSet::kKindQuery &&
                                                current_ && current_->IsRemote());
    clsUser* user = own ? current_ : owner_;
    if (!user || (taken == NameTaken::kNo ? user->RegisterNewRowSet(name, rowSet)
                                          : user->RegisterRowSet(name, rowSet)) < 0) {
        delete rowSet;
        return -1;
    }
    const int slot = rowSets_.Add(rowSet);
    if (slot < 0) {
        // The name must not outlive the row set it names.
        NamedRowSets* names = user->GetNamedRowSets();
        const int at = names->IndexOfValue(rowSet);
        if (at >= 0) names->DeleteAt(at, {.pack = true});
        delete rowSet;
    }
    return slot;
}

int clsArchivio::AppendRowSet(clsRowSet* rowSet) {
    if (!rowSet) return -1;
    const int slot = rowSets_.Add(rowSet);
    if (slot < 0) delete rowSet;
    return slot;
}

clsRowSet* clsArchivio::FindRowSetById(std::int32_t id) const {
    if (id == 0) return nullptr;
    for (int i = 0; i < rowSets_.Count(); ++i) {
        clsRowSet* rowSet = rowSets_.Get(i);
        if (rowSet && rowSet->GetId() == id) return rowSet;
    }
    return nullptr;
}

std::int32_t clsArchivio::GetTableId(const clsString& table) const {
    const clsRowSet* rowSet = FindRowSet(table);
    return rowSet ? rowSet->GetId() : 0;
}

int clsArchivio::NewAutoincValue(const clsString& table) {
    clsRowSet* rowSet = FindRowSet(table);
    return rowSet ? rowSet->NewAutoIncValue() : -1;
}

void clsArchivio::DestroyRowSet(int slot) {
    // The results that rows of a table that goes were deleted through must
    // not ask it to drop them.
    if (const clsRowSet* going = rowSets_.Get(slot);
        going && going->GetKind() != clsRowSet::kKindQuery)
        for (int i = 0; i < rowSets_.Count(); ++i)
            if (clsRowSet* other = rowSets_.Get(i); other && other != going)
                other->NoteTableGone(going);
    // The slot may be handed out again: a session that still listed it would
    // reach the next result there as its own.
    for (int i = 0; i < sessions_.Count(); ++i)
        if (clsUser* user = sessions_.Get(i))
            while (user->ForgetHandle(slot)) {
            }
    rowSets_.Delete(slot, false);
    rowSets_.TrimNulls();
}

clsRowSet* clsArchivio::FindRowSet(const clsString& name) const {
    return FindNamedRowSet(name, nullptr, false);
}

clsRowSet* clsArchivio::FindNamedRowSet(const clsString& name, NamedRowSets** where,
                                        bool ownSessionOnly) const {
    if (where) *where = nullptr;
    // A name that is empty up to its first carriage return names nothing.
    if (name.IsEmpty() || name[0] == '\r' || !current_) return nullptr;
    if (where) *where = current_->GetNamedRowSets();
    if (clsRowSet* found = current_->FindRowSet(name)) return found;
    if (ownSessionOnly || !owner_ || owner_ == current_) return nullptr;
    if (where) *where = owner_->GetNamedRowSets();
    return owner_->FindRowSet(name);
}

// --- Tables and folders ------------------------------------------------------

int clsArchivio::RemoveTable(const clsString& table, bool ownSessionOnly) {
    SetModified();
    NamedRowSets* where = nullptr;
    clsRowSet* rowSet = FindNamedRowSet(table, &where, ownSessionOnly);
    if (!rowSet) return 1;
    if (!rowSet->GetDefinition().IsUserTable()) {
        const unsigned int id = static_cast<unsigned int>(rowSet->GetId());
        deletedObjects_.Add(&id);
    }
    if (rowSet->GetFolder() == kTrashFolder || !useTrash_) {
        const int at = where->IndexOf(table);
        if (at >= 0) where->DeleteAt(at, {.pack = true});
        const int slot = rowSets_.IndexOf(rowSet);
        // A row set outside the list is not the archive's to destroy.
        if (slot >= 0) DestroyRowSet(slot);
        return 1;
    }
    rowSet->SetFolder(kTrashFolder);
    const clsString name = rowSet->GetName();
    RenameTable(name, name + "_DELETED_" + Decimal(NewObjectId()));
    return 1;
}

bool clsArchivio::RenameTable(const clsString& oldNameRef, const clsString& newName) {
    SetModified();
    // The old name may be the table's own name, which changes below.
    const clsString oldName = oldNameRef;
    if (FindRowSet(newName)) return false;
    NamedRowSets* where = nullptr;
    clsRowSet* rowSet = FindNamedRowSet(oldName, &where, false);
    if (!rowSet) return false;
    rowSet->SetName(newName);
    bool renamed = false;
    for (int at = where->IndexOf(oldName); at >= 0; at = where->IndexOf(oldName)) {
        clsRowSet* named = where->GetValue(at);
        where->DeleteAt(at, {.pack = true});
        if (where->Add(newName, named) < 0) break;
        renamed = true;
    }
    return renamed;
}

int clsArchivio::GetFolderId(const clsString& folder) {
    return QueryInt("select Code from ZSYSFOLDERS where Name=" + quilbase::Quote(folder), 0);
}

int clsArchivio::AddFolder(const clsString& folder, int code, int parent) {
    SetModified();
    if (code < 0) code = QueryInt("select Code from ZSYSFOLDERS order by Code desc", 0) + 1;
    clsString values = quilbase::Quote(folder);
    values += ",";
    values += Decimal(code);
    values += ",";
    values += Decimal(parent);
    return AddRecord("ZSYSFOLDERS", "Name,Code,Parent", values) ? code : -1;
}

bool clsArchivio::IsInFolder(int a, int b) {
    if (a == b) return true;
    // Parent codes read from a damaged folder table may form a cycle: the
    // walk ends when it meets a folder it has already passed.
    clsCInts seen;
    while (b != 0) {
        if (a == b) return true;
        if (seen.IndexOf(b) >= 0) return false;
        seen.AddValue(b, 1);
        b = QueryInt("select Parent from ZSYSFOLDERS where Code=" + Decimal(b), 0);
    }
    return false;
}

bool clsArchivio::FoldersContains(const clsString& folders, const clsString& table) {
    const clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return false;
    clsStrings names;
    names.Split(folders, ',', clsStrings::kSplitValue);
    for (int i = 0; i < names.Count(); ++i) {
        const int code = GetFolderId(names.ValueAt(i));
        if (code >= 0) return rowSet->IsInFolder(code);
    }
    return false;
}

int clsArchivio::ListTables(clsStrings& list, int folder, TableListOptions options) {
    auto collect = [&](clsUser* user) {
        NamedRowSets* names = user->GetNamedRowSets();
        for (int i = 0; i < names->Count(); ++i) {
            const clsRowSet* rowSet = names->GetValue(i);
            if (!rowSet || rowSet->GetName().IsEmpty()) continue;
            const bool inFolder =
                folder == -1 || (options.withSubfolders ? rowSet->IsInFolder(folder)
                                                        : rowSet->GetFolder() == folder);
            if (!inFolder || (options.damagedOnly && !rowSet->IsDamaged())) continue;
            list.Put(rowSet->GetName(), rowSet->GetName(), false);
        }
    };
    if (current_) collect(current_);
    if (owner_ && owner_ != current_) collect(owner_);
    return list.Count();
}

int clsArchivio::AddRow(const clsString& table, const clsString& buffer) {
    SetModified();
    clsRowSet* rowSet = FindRowSet(table);
    return rowSet ? (rowSet->AddRowFromBuffer(buffer) ? 1 : 0) : 0;
}

// --- Formulas ----------------------------------------------------------------

clsString clsArchivio::Compute(const clsString& text, bool applySubstitutions,
                               bool ownLevel) const {
    if (!current_) return clsString();
    return current_->ComputeText(text, applySubstitutions, ownLevel);
}

// --- Variables and macros ----------------------------------------------------

int clsArchivio::ListVariables(clsPCollection<clsVariabili>& out) const {
    return current_ ? current_->CopyVariables(out) : 0;
}

} // namespace zorvan
