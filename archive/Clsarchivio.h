// Clsarchivio: clsArchivio, one archive held whole in memory.
//
// The archive keeps every table of one archive file, the sessions that work on
// it and the state the file format shares. This unit holds the object's core:
// the object-id counter from which table and row ids are drawn, the sessions
// (each a clsUser, hence a formula parser) with the owner and the current
// session, the lookup of row sets by name, and the variables that every
// session receives.
//
// Invariants:
//   1. After construction and after every Reset session 0 is the owner and
//      session 1 is current; a session's user index is its slot, and slots of
//      removed sessions stay empty and are never handed out again.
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
#pragma once

#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsuser.h"

#include <cstdint>

namespace kvodbc {
class clsOdbcDatabase;
}

namespace zorvan {

class clsParser;
class clsRowSet;
class clsVariabili;

// The texts defined in scope 0 of every session, before the stored variables.
struct BuiltInVariable {
    const char* name;
    const char* value;
};
inline constexpr int kBuiltInVariableCount = 5;
extern const BuiltInVariable kBuiltInVariables[kBuiltInVariableCount];

class clsArchivio {
public:
    // An archive with the owner session 0 and the current session 1.
    clsArchivio();
    clsArchivio(const clsArchivio&) = delete;
    clsArchivio& operator=(const clsArchivio&) = delete;
    virtual ~clsArchivio();

    // --- Object ids ---------------------------------------------------------
    // Raises the counter and answers it.
    int NewObjectId();
    // Raises the counter to id when id is larger; true when it did.
    bool UpdateObjectId(int id);
    int GetObjectIdCounter() const { return objectId_; }

    // --- Sessions -----------------------------------------------------------
    // Drops every session, clears the modified and corrupted flags, then logs
    // in the owner (0) and the current session (1); answers 1.
    int Reset();
    // Destroys every session; no owner and no current session remain.
    void ClearUsers();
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
    clsUser* GetCurrentUser() const { return current_; }
    clsUser* GetOwner() const { return owner_; }
    // The session in slot index; null for an empty or missing slot.
    clsUser* GetUser(int index) const { return sessions_.Get(index); }
    // Slots of the sessions, empty ones included.
    int GetUserCount() const { return sessions_.Count(); }

    bool GetModified() const { return modified_; }
    void SetModified() { modified_ = true; }
    bool IsCorrupted() const { return corrupted_; }

    // --- Row sets by name ---------------------------------------------------
    // The row set of that name for the current session: its own first, then
    // the owner's; null without a current session.
    clsRowSet* FindRowSet(const quilbase::clsString& name) const;
    // As FindRowSet; where receives the named row sets in which the lookup
    // ended (null without a current session). With ownSessionOnly the owner's
    // names are not searched.
    clsRowSet* FindNamedRowSet(const quilbase::clsString& name, NamedRowSets** where,
                               bool ownSessionOnly) const;

    // --- Formulas -----------------------------------------------------------
    // The result text of the formula in the current session's parser (the two
    // options go to clsParser::ComputeText); empty when it fails or without
    // a current session.
    quilbase::clsString Compute(const quilbase::clsString& text, bool applySubstitutions = false,
                                bool ownLevel = false) const;

    // --- Variables and macros -----------------------------------------------
    // The built-in and stored variables into the current session; 1, or 0
    // without a current session.
    int InitUserVariables();
    // The same into the given parser (a parser clearing its variables asks
    // for its own).
    void InitUserVariables(clsParser& parser);
    // The stored macros into the current session's substitutions; 1, or 0
    // without a current session.
    int LoadMacros();
    // Fills out with the current session's scopes (not owned by out); their
    // count, 0 without a current session.
    int ListVariables(quilbase::clsPCollection<clsVariabili>& out) const;

    // --- Linked databases ---------------------------------------------------
    // The linked ODBC database of that name; null when none is linked.
    kvodbc::clsOdbcDatabase* FindOdbcDatabase(const quilbase::clsString& name) const;

private:
    std::int32_t objectId_ = 1;
    clsUser* owner_ = nullptr;
    quilbase::clsPCollection<clsUser> sessions_{1};
    bool modified_ = false;
    bool corrupted_ = false;
    clsUser* current_ = nullptr;
};

} // namespace zorvan
