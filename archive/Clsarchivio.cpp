#include "archive/Clsarchivio.h"

#include "expr/Clsparser.h"

#include <new>

using quilbase::clsPCollection;
using quilbase::clsString;

namespace zorvan {

const BuiltInVariable kBuiltInVariables[kBuiltInVariableCount] = {
    {"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}, {"TAB", "\t"}, {"NULL", ""},
};

clsArchivio::clsArchivio() {
    Reset();
}

clsArchivio::~clsArchivio() {
    ClearUsers();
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
    sessions_.Clear(true, false);
}

int clsArchivio::Login() {
    const int index = sessions_.Count();
    clsUser* user = nullptr;
    try {
        user = new clsUser(this, index);
    } catch (const std::bad_alloc&) {
        current_ = nullptr;
        return -1;
    }
    current_ = user;
    InitUserVariables();
    if (sessions_.Add(user) < 0) {
        current_ = nullptr;
        delete user;
        return -1;
    }
    return index;
}

bool clsArchivio::SetUserId(int index) {
    current_ = sessions_.Get(index);
    return current_ != nullptr;
}

bool clsArchivio::RemoveUser(int index) {
    if (index == -2) {
        current_ = nullptr;
        for (int i = 0; i < sessions_.Count(); ++i)
            if (sessions_.Get(i) != owner_) sessions_.Delete(i, false);
        return true;
    }
    clsUser* user = sessions_.Get(index);
    // Without its owner the archive would lose the session that names its
    // tables: the owner goes only with all sessions.
    if (!user || user == owner_) return false;
    if (user == current_) current_ = nullptr;
    sessions_.Delete(index, false);
    return true;
}

// --- Row sets by name --------------------------------------------------------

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

// --- Formulas ----------------------------------------------------------------

clsString clsArchivio::Compute(const clsString& text, bool applySubstitutions,
                               bool ownLevel) const {
    if (!current_) return clsString();
    return current_->ComputeText(text, applySubstitutions, ownLevel);
}

// --- Variables and macros ----------------------------------------------------

int clsArchivio::InitUserVariables() {
    if (!current_) return 0;
    InitUserVariables(*current_);
    return 1;
}

void clsArchivio::InitUserVariables(clsParser& parser) {
    for (const BuiltInVariable& variable : kBuiltInVariables)
        parser.SetGlobalVariable(variable.name, variable.value);
}

int clsArchivio::LoadMacros() {
    return current_ ? 1 : 0;
}

int clsArchivio::ListVariables(clsPCollection<clsVariabili>& out) const {
    return current_ ? current_->CopyVariables(out) : 0;
}

// --- Linked databases --------------------------------------------------------

kvodbc::clsOdbcDatabase* clsArchivio::FindOdbcDatabase(const clsString& name) const {
    (void)name;
    return nullptr;
}

} // namespace zorvan
