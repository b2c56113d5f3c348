// Zorvanarchiveops: the archive interface of TZorvanArchive, forwarded to its
// engine.
//
// Every operation follows one pattern: test the guard, answer the fixed value
// when it fails, send the log line (when the operation has one), call the
// engine. The helpers below carry that pattern. The engine answers its
// failures (it raises only when memory runs out), so the saves and the copy
// alone turn what is raised on their way (the log line) into false with the
// reason kept for GetSaveError; every other operation lets it reach the
// caller.
//
// The operations that take a session (variables, formulas, sheets) work in the
// engine's current session, the one SetUserId made current.
//
// Two operations are not forwarded but built on the others, so that a derived
// client runs them over its own overrides: StoreMail (Zorvanmail.cpp) and
// ImportArchive (Zorvanimport.cpp).
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clszorvblob.h"
#include "QuilBase/Fileinuse.h"
#include "QuilBase/Scopes.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "components/data/Zorvanarchive.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "expr/Clsvariabili.h"
#include "expr/Parserlevel.h"
#include "query/Clsscriptquery.h"
#include "table/Clsmaster.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "platform/vcl/core/Sysutils.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;
using zorvan::clsArchivio;
using zorvan::clsMaster;
using zorvan::clsRowSet;
using zorvan::clsTableInfo;

namespace {

// The answer of f when the guard holds, else the fixed answer.
template <class R, class F> R When(bool guard, R fail, F&& f) {
    // The type of fail fixes R, and whatever f answers is cast to it, so an engine answer of
    // another integer type is narrowed or widened here. The fixed value is built by the caller
    // before the guard is tested, while f runs only when the guard holds; work that needs the
    // engine therefore belongs inside the lambda, not in the fail argument.
    return guard ? static_cast<R>(f()) : fail;
}

// A setter: f runs only when the guard holds.
template <class F> void When(bool guard, F&& f) {
    // Nothing tells the caller that the guard failed: a setter called without a connection or
    // session is dropped silently, and a caller that must know asks GetConnected first.
    if (guard) f();
}


// Why a save to path that the engine refused failed, from what the system
// answered to the call that failed (errno; 0 when no call failed).
clsString SaveFailure(const clsString& path, int error) {
    // Accented letters in these texts are single Latin-1 bytes written as hex escapes (E8 is an e
    // with a grave accent). A hex escape swallows every hex digit after it, so a text where a
    // letter from a to f follows directly must be split into two literals; here a space ends the
    // escape.
    if (error == 0) return "la scrittura non \xE8 riuscita";
    // The system's words cannot name where the link leads.
    if (error == ENOLINK) return TZorvanArchive::LinkToNothing(path);
    return ToCls(SysErrorMessage(error));
}

// Why the folder of a file that was written could not be synced, from what
// the system answered to opening or syncing it.
clsString FolderSyncFailure(int error) {
    // The named codes are grouped by what the user can do about them, and a code outside the
    // groups falls back to the system's own text. EMFILE is the limit of this process and ENFILE
    // that of the whole system, but both read the same here. On Linux ENOTSUP and EOPNOTSUPP are
    // one number, so adding the second as a case would not compile.
    switch (error) {
    case EMFILE:
    case ENFILE:
        return "ci sono troppi file aperti";
    case EACCES:
    case EPERM:
        return "la cartella non si pu\xF2 leggere";
    case ENOSPC:
    case EDQUOT:
        return "il disco \xE8 pieno";
    case EIO:
        return "il disco ha dato un errore di scrittura";
    case EINVAL:
    case EROFS:
    case ENOTSUP:
        return "il disco della cartella non lo consente";
    default:
        return ToCls(SysErrorMessage(error));
    }
}

// A character's code as a signed decimal number, as the log lines give it.
clsString CharCode(char c) {
    // The cast through signed char fixes the sign whatever the platform makes of a plain char: a
    // semicolon gives 59, a tab gives 9, and the byte E8 gives -24 rather than 232.
    return clsString() + static_cast<int>(static_cast<signed char>(c));
}

// An empty list answers an empty string, so logging an empty script reads no element that is not
// there.
clsString FirstLine(const clsStrings& lines) {
    return lines.Count() > 0 ? lines.ValueAt(0) : clsString();
}

// Copies the texts in order into the list type the engine's search takes. The result is a list of
// its own, so the caller's list is left as it was.
clsCStrings ValuesOf(const clsStrings& list) {
    clsCStrings values;
    for (int i = 0; i < list.Count(); ++i)
        values.AddValue(list.ValueAt(i), 1);
    return values;
}

} // namespace

// --- Saving, copies and new archives -------------------------------------------

// Why no save goes over a file that did not load whole (invariant 5).
clsString TZorvanArchive::DamagedRefusal() const {
    // The reason depends on how the last load ended, so it only makes sense once
    // WouldOverwriteDamaged has said that the target is the file of that load; SaveOnce and
    // CopyToQvx both ask that first. It reads state and changes none.
    switch (LoadAnswer) {
    // A load that answered kLoadOk reaches this text only when the engine also flagged the file as
    // damaged: part of it was read, and the rest exists nowhere but in that file.
    case clsArchivio::kLoadOk:
        return "il file \xE8 danneggiato e se ne \xE8 potuta leggere solo una parte: salvando "
               "sopra di esso si perderebbe il resto, quindi va salvato con un altro nome";
    case clsArchivio::kLoadNotArchive:
        return "il file non \xE8 un archivio: salvando sopra di esso si perderebbe quello che "
               "contiene";
    case clsArchivio::kLoadNewerFormat:
        return "il file \xE8 di una versione pi\xF9 recente: salvando sopra di esso si "
               "perderebbe quello che questa non sa leggere";
    // Takes every other answer, such as a file cut short, so a new load code added to the engine
    // gets this general text until it has a case of its own.
    default:
        return "il file \xE8 danneggiato e non si \xE8 potuto leggere per intero: salvando "
               "sopra di esso si perderebbe quello che contiene";
    }
}

// Saves by calling SaveAs with the component's own path, so a plain save gets the same checks, the
// same three attempts and the same mails as a save under another name. Without a connection it
// answers false and leaves SaveError as it stood.
bool TZorvanArchive::Save(bool changesOnly) {
    if (!GuardC()) return false;
    // The log line is sent inside the wrapper, so an exception raised while logging also becomes
    // false with its message in SaveError, instead of reaching the caller of a save.
    return quilbase::KeepingReason(false, SaveError, [&] {
        Log2Tcp("save");
        // FArchive is passed by reference, so inside SaveAs the path and the member are the same
        // string. Nothing there may change FArchive before the attempts are over.
        return SaveAs(FArchive, {.changesOnly = changesOnly});
    });
}

// Makes one attempt, for both SaveAs and ExportArchive: first the refusals that need no write,
// then the engine. It leaves FArchive and the in-use mark alone and does not restore the engine's
// file name; each caller settles those by what its operation means. The caller must have tested
// GuardC, because Engine is used here without a test.
bool TZorvanArchive::SaveOnce(const clsString& path, const TZorvanSaveOptions& options,
                              const clsString& tables) {
    // Cleared before anything can fail, so a warning left by an earlier save cannot be read as
    // belonging to this one.
    UnconfirmedSave.Clear();
    if (WouldOverwriteDamaged(path)) {
        // Both refusals return before the engine is called, so the file at path is not touched and
        // the reason is already in words, with no errno to translate.
        SaveError = DamagedRefusal();
        return false;
    }
    // What another program holds open, or saved since it was read here,
    // would be lost (invariants 6 and 7).
    if (clsString others = OthersWork(path); !others.IsEmpty()) {
        SaveError = others;
        return false;
    }
    // What is raised from here on, while the engine writes or while the reason is put together,
    // ends as false with its message kept in SaveError.
    return quilbase::KeepingReason(false, SaveError, [&] {
        // Library calls that succeed do not reset errno, so a value left by some earlier call
        // would be taken for the cause of this failure. Starting from 0 lets SaveFailure tell a
        // refusal without a failed system call (0) from a call that failed.
        errno = 0;
        // Passing the engine's own user release keeps that number as it is across the save. Of the
        // options, backup comes from the component's BackupOnSaving and the other three from the
        // caller.
        if (Engine->SaveAs(path, Engine->GetUserRelease(), Key,
                           {.backup = BackupOnSaving,
                            .partial = options.partial,
                            .changesOnly = options.changesOnly,
                            .keepOldAs = options.keepOldAs},
                           tables)) {
            // The file is written, so the reason of an earlier failed attempt goes. A folder that
            // could not be synced does not turn the answer into false: it is only noted in
            // UnconfirmedSave, and SaveAs will not try again because of it.
            SaveError.Clear();
            if (const int error = Engine->GetFolderSyncError(); error != 0)
                UnconfirmedSave = FolderSyncFailure(error);
            return true;
        }
        // Copied at once: OthersWork and the building of strings below may make system calls of
        // their own and overwrite errno.
        const int error = errno;
        // Another program saved while this one wrote.
        const clsString others = error == ESTALE ? OthersWork(path) : clsString();
        // On ESTALE the check made before the write is repeated, since the file may have changed
        // in between. If it now finds another program's work, that sentence is the reason; if it
        // finds nothing, or the error is a different one, the text comes from the error number.
        SaveError = !others.IsEmpty() ? others : SaveFailure(path, error);
        return false;
    });
}

// A failed attempt leaves the file at Archive where it is (the engine never
// replaces a good file with a partial one), so nothing is moved aside; the
// attempts and the notification mail stay, and the last attempt's reason is
// kept for the caller. After a failure the engine keeps its own file name too.
bool TZorvanArchive::SaveAs(const clsString& path, TZorvanSaveOptions options) {
    if (!GuardC()) return false;
    // A copy taken before the first attempt, because an attempt may leave another name in the
    // engine.
    const clsString fileName = Engine->GetFileName();
    const bool saved = quilbase::KeepingReason(false, SaveError, [&] {
        Log2Tcp("save as " + path);
        // Up to three attempts, the first success ending the loop. A refusal made before writing
        // counts as an attempt like any other. SaveError is set anew by each failed attempt, so
        // after three failures it holds the reason of the third.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The empty table text stands where ExportArchive passes the tables it was asked for.
            if (SaveOnce(path, options, clsString())) {
                // Changed only after the file is written. The order matters for the next step,
                // since MarkConnected takes the mark of whatever file FArchive names at that
                // moment; called before this assignment, it would mark the old file.
                FArchive = path;
                // The mark goes with the archive to its new file.
                MarkConnected(FConnected);
                return true;
            }
            // This runs once for each failed attempt, so one call that fails three times can send
            // three mails. It needs both the option and an address.
            if (Options.Contains(moNotifyBadArchive) && !NotifyMail.IsEmpty()) {
                // The placeholder is replaced in a copy, so NotifyBody keeps it for the next mail.
                // A body "Archive #Archive# not saved" with the path /a/b.dat becomes "Archive
                // /a/b.dat not saved", because letter case does not count in the match.
                clsString body = NotifyBody;
                body.Replace("#ARCHIVE#", path, {.caseSensitive = false});
                // A notification: the save's own reason is what the caller needs.
                quilbase::Quietly(
                    [&] { SendMail(NotifyMail, NotifyCC, NotifyHiddenCC, NotifySubject, body); });
            }
        }
        return false;
    });
    if (saved) return true;
    // Later operations must go on with the file the component is still connected to, not with the
    // target that failed.
    Engine->SetFileName(fileName);
    return false;
}

// Answers 1 when the copy was written, 0 when it was refused, and -1 without a connection or when
// something was raised. As -1 also counts as true in a condition, callers compare with 1. When the
// engine itself refuses, the answer is 0 and SaveError keeps its earlier text; it changes here
// only for a damaged target or a raised error.
int TZorvanArchive::CopyToQvx(const clsString& path, bool changesOnly) {
    if (!GuardC()) return -1;
    if (WouldOverwriteDamaged(path)) {
        SaveError = DamagedRefusal();
        return 0;
    }
    return quilbase::KeepingReason(-1, SaveError, [&] {
        Log2Tcp("copy to " + path);
        return Engine->CopyToQvx(path, changesOnly) ? 1 : 0;
    });
}

// Needs only the engine, so it works on a component that was not yet connected. It runs in two
// stages: a separate engine writes the file, and only then does this component drop its archive
// and load the new one. The answer is that of the second stage, so false can also mean that the
// file was written but did not load, and then Archive already names it.
bool TZorvanArchive::New(const clsString& path, const clsString& blobFolder) {
    // Nothing here raises: the engine answers, SetConnected keeps its own.
    return When(GuardE(), false, [&] {
        // An engine of its own writes the new file: when it cannot, this
        // component keeps its archive, its path and its connection. What
        // another program holds open is no file to empty (invariant 6).
        if (clsString held = HeldElsewhere(path); !held.IsEmpty()) {
            // Tested before the writing engine is even made: writing a new archive would replace
            // the contents of a file that somebody else is using.
            SaveError = held;
            return false;
        }
        // This engine lives until the lambda returns, so it still exists while SetConnected(true)
        // loads the file it wrote. The component's own Engine is not used until the write has
        // succeeded.
        clsArchivio written;
        // Set to 0 for the same reason as in SaveOnce: SaveFailure reads 0 as no failed system
        // call.
        errno = 0;
        if (!written.New(path, blobFolder, Key, BackupOnSaving)) {
            SaveError = SaveFailure(path, errno);
            return false;
        }
        // The order here is fixed. The disconnection comes while FArchive still names the old
        // file, so the connection that ends is that of the old archive. BlobFolder and FArchive
        // are then set before SetConnected(true), because the load reads the path from the
        // component.
        SetConnected(false);
        BlobFolder = blobFolder;
        FArchive = path;
        SetConnected(true);
        // SetConnected gives no answer of its own, so the outcome of the load is read back from
        // the component's state.
        return GetConnected();
    });
}

// Writes the given tables to another file while the component stays with its archive: FArchive and
// the mark are left alone. It makes a single attempt and sends no mail, but goes through SaveOnce,
// so the refusals for damaged, held or changed files apply to an export as well.
bool TZorvanArchive::ExportArchive(const clsString& path, const clsString& tables) {
    if (!GuardC()) return false;
    const clsString fileName = Engine->GetFileName();
    const bool saved = quilbase::KeepingReason(false, SaveError, [&] {
        Log2Tcp("export");
        return SaveOnce(path, {}, tables);
    });
    // Restored after a success too, unlike in SaveAs. An exported file is a copy, and if the
    // engine kept its name, the component and its engine would name different files.
    Engine->SetFileName(fileName);
    return saved;
}

// --- Forwarded operations, in the order of the interface -------------------------

clsRowSet* TZorvanArchive::FindRowSet(const clsString& name) {
    // The null pointer is cast because the helper takes its answer type from this argument; a bare
    // nullptr would make that type nullptr_t, to which the engine's pointer does not convert.
    return When(GuardC(), static_cast<clsRowSet*>(nullptr),
                [&] { return Engine->FindRowSet(name); });
}

// A null record is passed on as an empty text, so the engine receives a string object in either
// case.
int TZorvanArchive::AddRow(const clsString& table, const char* record) {
    return When(GuardC(), -1,
                [&] { return Engine->AddRow(table, record ? clsString(record) : clsString()); });
}

// The text argument is ignored and the engine is given an empty one. The guard comes first, so
// without an engine the answer is 0 even when bVirtual is true; with an engine, bVirtual raises
// before anything is merged. A connection is not needed.
int TZorvanArchive::MergeArchive(const clsString& path, const clsString& /*text*/, bool bVirtual) {
    if (!GuardE()) return 0;
    if (bVirtual) quilbase::ThrowError("TZorvanArchive::MergeArchive called with bVirtual=true!");
    return Engine->MergeArchive(path, clsString()) ? 1 : 0;
}

// GuardS holds only with a current session, which is why the pointer from GetCurrentUser is used
// without a test, here and in the other operations on variables.
int TZorvanArchive::SetVariables(const clsStrings& lines) {
    return When(GuardS(), -1, [&] { return Engine->GetCurrentUser()->SetVariables(lines); });
}

// Three answers: 1 added, 0 refused by the engine, -1 not connected. Since -1 is also true in a
// condition, a caller tests for 1 and not for a nonzero value.
int TZorvanArchive::AddRecord(const clsString& table, const clsString& fields,
                              const clsString& values) {
    return When(GuardC(), -1, [&] { return Engine->AddRecord(table, fields, values) ? 1 : 0; });
}

// Makes the same engine call as AddRecords, with the same answers; a change to how one of them
// adds rows belongs in both.
int TZorvanArchive::AddRecordFromStrings(const clsString& table, const clsString& fields,
                                         const clsCStrings& values) {
    return When(GuardC(), -1, [&] { return Engine->AddRecords(table, fields, values); });
}

int TZorvanArchive::AddRecords(const clsString& table, const clsString& fields,
                               const clsCStrings& values) {
    return When(GuardC(), -1, [&] { return Engine->AddRecords(table, fields, values); });
}

int TZorvanArchive::PushVariables() {
    return When(GuardS(), 0, [&] { return Engine->GetCurrentUser()->PushVariables(); });
}

// Answers 1 when the session took back a pushed state. The 0 covers both a session that answered
// no and the lack of a session, and PushVariables too answers 0 without one.
int TZorvanArchive::PopVariables() {
    return When(GuardS(), 0, [&] { return Engine->GetCurrentUser()->PopVariables() ? 1 : 0; });
}

int TZorvanArchive::AddVariable(const clsString& line) {
    return When(GuardS(), 0, [&] { return Engine->GetCurrentUser()->AddVariable(line) ? 1 : 0; });
}

int TZorvanArchive::AddVariables(const clsCStrings& lines) {
    return When(GuardS(), 0, [&] { return Engine->GetCurrentUser()->AddVariables(lines); });
}

// Takes the name and value apart, where AddVariable takes them in one line of text, so the value
// needs no splitting. It reaches the session as an operand built from the text.
int TZorvanArchive::AddVariable2(const clsString& name, const clsString& value) {
    return When(GuardS(), 0, [&] {
        return Engine->GetCurrentUser()->AddVariable2(name, zorvan::clsOperando(value)) ? 1 : 0;
    });
}

// The answer is 0 with and without a session, so it tells the caller nothing about the outcome.
int TZorvanArchive::SetConstantsFromTable(const clsString& table) {
    return When(GuardS(), 0, [&] {
        // The namespace must be written out: inside this class the bare name finds the member
        // itself, and the lookup stops there before reaching the free function.
        zorvan::SetConstantsFromTable(*Engine->GetCurrentUser(), table);
        return 0;
    });
}

void TZorvanArchive::ClearVariables() {
    When(GuardS(), [&] { Engine->GetCurrentUser()->ClearVariables(); });
}

// Asks only for a connection, not for a current session, unlike the operations above that go to
// the session directly.
int TZorvanArchive::SqlAddVariables(const int handle, const clsString& prefix) {
    return When(GuardC(), 0, [&] { return Engine->SqlAddVariables(handle, prefix); });
}

// Needs only the engine, so the flags can be set before the first connection and be in force
// during the load.
void TZorvanArchive::EnableDebugLog(const int flags) {
    When(GuardE(), [&] { Engine->SetDebugFlags(flags); });
}

// Links on request in the archive already loaded. The LinkOdbc field, whose name differs only in
// letter case, instead decides whether a load does the linking.
bool TZorvanArchive::LinkODBC() {
    return When(GuardC(), false, [&] { return Engine->LinkODBC(); });
}

// When not connected, info is left as the caller passed it, so its contents count only after true.
// The other operations here that fill an argument behave the same way when their guard fails.
bool TZorvanArchive::GetTableInfo(const clsString& table, clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->GetTableInfo(table, info); });
}

bool TZorvanArchive::SetTableInfo(const clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->SetTableInfo(info); });
}

bool TZorvanArchive::CreateTable(const clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->CreateTable(info); });
}

bool TZorvanArchive::CreateUserTables(const clsString& tables) {
    return When(GuardC(), false, [&] { return Engine->CreateUserTables(tables); });
}

bool TZorvanArchive::DeleteUserTables() {
    return When(GuardC(), false, [&] { return Engine->DeleteUserTables(); });
}

bool TZorvanArchive::CreateTables(const clsStrings& definitions) {
    return When(GuardC(), false, [&] { return Engine->CreateTables(definitions); });
}

// Turns a C array into a list and hands it to CreateTables, which holds the guard, so there is
// none here. A null array or a count of 0 or less gives an empty list. A null entry becomes an
// empty line instead of being skipped, so the lines after it keep their positions: "a", null, "b"
// gives three lines.
bool TZorvanArchive::CreateTablesFromStrings(const char** lines, int count) {
    clsStrings definitions;
    for (int i = 0; lines && i < count; ++i)
        definitions.Add(lines[i] ? lines[i] : "");
    return CreateTables(definitions);
}

bool TZorvanArchive::SqlGetTableInfo(const int handle, clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->SqlGetTableInfo(handle, info); });
}

bool TZorvanArchive::SqlSetTableInfo(const int handle, const clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->SqlSetTableInfo(handle, info); });
}

bool TZorvanArchive::SqlGetSourceTableInfo(const int handle, clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->SqlGetSourceTableInfo(handle, info); });
}

bool TZorvanArchive::SqlSetSourceTableInfo(const int handle, const clsTableInfo& info) {
    return When(GuardC(), false, [&] { return Engine->SqlSetSourceTableInfo(handle, info); });
}

// The engine answers a number and any nonzero one reads as true here; the exact number does not
// reach the caller. SqlGetDeleted, MoveTable and the SetAutoInc operations reduce their answers in
// the same way.
bool TZorvanArchive::SqlSetPrefix(int handle, const clsString& prefix, bool flag) {
    return When(GuardC(), false, [&] { return Engine->SqlSetPrefix(handle, prefix, flag) != 0; });
}

// The four single-value searches differ only in how they name the column (position or name) and in
// the type of the value. All answer -1 when not connected, which is not kNoRow (-2), the number
// the header gives for nothing found.
int TZorvanArchive::SqlFindRowByIntColumn(const int handle, const int column, const int value,
                                          bool fromNext, bool makeCurrent) {
    return When(GuardC(), -1, [&] {
        return Engine->SqlFindRowByIntColumn(handle, column, value, fromNext, makeCurrent);
    });
}

int TZorvanArchive::SqlFindRowByStrColumn(const int handle, const int column,
                                          const clsString& value, bool fromNext, bool makeCurrent) {
    return When(GuardC(), -1, [&] {
        return Engine->SqlFindRowByStrColumn(handle, column, value, fromNext, makeCurrent);
    });
}

int TZorvanArchive::SqlFindRowByIntName(const int handle, const clsString& field, const int value,
                                        bool fromNext, bool makeCurrent) {
    return When(GuardC(), -1, [&] {
        return Engine->SqlFindRowByIntName(handle, field, value, fromNext, makeCurrent);
    });
}

int TZorvanArchive::SqlFindRowByStrName(const int handle, const clsString& field,
                                        const clsString& value, bool fromNext, bool makeCurrent) {
    return When(GuardC(), -1, [&] {
        return Engine->SqlFindRowByStrName(handle, field, value, fromNext, makeCurrent);
    });
}

// Searches by several columns at once, given as two lists: the column positions and the values to
// look for.
int TZorvanArchive::SqlFindRowByColumns(const int handle, const clsCInts& columns,
                                        const clsCInts& values, bool fromNext, bool makeCurrent) {
    return When(GuardC(), -1, [&] {
        return Engine->SqlFindRowByColumns(handle, columns, values, fromNext, makeCurrent);
    });
}

// Answers true when not connected: an archive that cannot be asked does not count as whole. So
// true alone does not prove damage; GetDamagedFile names the file that the last load read only in
// part.
bool TZorvanArchive::IsCorrupted() const {
    return When(GuardC(), true, [&] { return Engine->IsCorrupted(); });
}

int TZorvanArchive::NewAutoincValue(const clsString& table) {
    return When(GuardC(), 0, [&] { return Engine->NewAutoincValue(table); });
}

bool TZorvanArchive::FoldersContains(const clsString& folders, const clsString& table) {
    return When(GuardC(), false, [&] { return Engine->FoldersContains(folders, table); });
}

int TZorvanArchive::ListTables(clsStrings& names, const int folder,
                               zorvan::TableListOptions options) {
    return When(GuardC(), -1, [&] { return Engine->ListTables(names, folder, options); });
}

// The conversion of values is inside the lambda, so no copy is made when the component is not
// connected.
int TZorvanArchive::SearchTablesByValues(const clsString& text, const clsStrings& values,
                                         clsStrings& tables, clsCInts& counts,
                                         quilbase::tagStringCompare mode) const {
    return When(GuardC(), -1, [&] {
        return Engine->SearchTablesByValues(text, ValuesOf(values), tables, counts, mode);
    });
}

// Answers 1 renamed, 0 refused, -1 not connected. RemoveTable below instead passes the engine's
// own number through, with -1 for no connection.
int TZorvanArchive::RenameTable(const clsString& table, const clsString& newName) {
    return When(GuardC(), -1, [&] { return Engine->RenameTable(table, newName) ? 1 : 0; });
}

int TZorvanArchive::RemoveTable(const clsString& table, bool flag) {
    return When(GuardC(), -1, [&] { return Engine->RemoveTable(table, flag); });
}

bool TZorvanArchive::DuplicateTable(const clsString& table, const clsString& newName, bool flag) {
    return When(GuardC(), false, [&] { return Engine->DuplicateTable(table, newName, flag); });
}

bool TZorvanArchive::MoveTable(const clsString& table, const clsString& folder) {
    return When(GuardC(), false, [&] { return Engine->MoveTable(table, folder) != 0; });
}

int TZorvanArchive::MoveTables(const clsString& fromFolder, const clsString& toFolder) {
    return When(GuardC(), 0, [&] { return Engine->MoveTables(fromFolder, toFolder); });
}

// The fixed answer is -1 here but 0 in GetTableId, so one test for failure does not serve both.
int TZorvanArchive::GetFolderId(const clsString& folder) {
    return When(GuardC(), -1, [&] { return Engine->GetFolderId(folder); });
}

int TZorvanArchive::GetTableId(const clsString& table) {
    return When(GuardC(), 0, [&] { return Engine->GetTableId(table); });
}

int TZorvanArchive::SqlClose(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlClose(handle); });
}

int TZorvanArchive::SqlReload(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlReload(handle); });
}

int TZorvanArchive::SqlReloadFromMasterSources(int handle, const clsString& statement,
                                               const clsString& where) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlReloadFromMasterSources(handle, statement, where); });
}

int TZorvanArchive::SqlGetFields(const int handle, clsStrings& fields, clsString& text) const {
    return When(GuardC(), -1, [&] { return Engine->SqlGetFields(handle, fields, text); });
}

int TZorvanArchive::SqlGetLinkedFields(const int handle, clsStrings& fields) const {
    return When(GuardC(), -1, [&] { return Engine->SqlGetLinkedFields(handle, fields); });
}

// This overload answers the linked fields as one text, while the one above fills a list and
// answers a number. Only the argument list tells them apart, and the engine has a separate name
// for this form.
clsString TZorvanArchive::SqlGetLinkedFields(const int handle) const {
    return When(GuardC(), clsString(), [&] { return Engine->SqlGetLinkedFieldsText(handle); });
}

void TZorvanArchive::SqlSetLinkedFields(const int handle, const clsString& definitions) {
    When(GuardC(), [&] { Engine->SqlSetLinkedFields(handle, definitions); });
}

clsString TZorvanArchive::GetLinkedFields(const clsString& table) {
    return When(GuardC(), clsString(), [&] { return Engine->GetLinkedFields(table); });
}

void TZorvanArchive::SetLinkedFields(const clsString& table, const clsString& definitions) {
    When(GuardC(), [&] { Engine->SetLinkedFields(table, definitions); });
}

void TZorvanArchive::SetOrderBy(const clsString& table, const clsString& order) {
    When(GuardC(), [&] { Engine->SetOrderBy(table, order); });
}

// The fixed answer is the text "-1", not a number and not an empty string. A field whose real
// value is the text -1 looks the same, so a caller that must tell them apart asks GetConnected.
// SqlGetLinkedFieldKey and SqlGetFieldName follow the same rule.
clsString TZorvanArchive::SqlGetLinkedFieldValue(const int handle, const clsString& field,
                                                 const clsString& key) const {
    return When(GuardC(), clsString("-1"),
                [&] { return Engine->SqlGetLinkedFieldValue(handle, field, key); });
}

clsString TZorvanArchive::SqlGetLinkedFieldKey(const int handle, const clsString& field,
                                               const clsString& value) const {
    return When(GuardC(), clsString("-1"),
                [&] { return Engine->SqlGetLinkedFieldKey(handle, field, value); });
}

clsString TZorvanArchive::SqlGetQuery(const int handle) {
    return When(GuardC(), clsString(), [&] { return Engine->SqlGetQuery(handle); });
}

clsString TZorvanArchive::SqlGetQueryWhere(const int handle) {
    return When(GuardC(), clsString(), [&] { return Engine->SqlGetQueryWhere(handle); });
}

int TZorvanArchive::SqlReloadLinkedField(const int handle, const clsString& field, int row) {
    return When(GuardC(), -1, [&] { return Engine->SqlReloadLinkedField(handle, field, row); });
}

int TZorvanArchive::SqlGetLinkedFieldValues(int handle, const clsString& field,
                                            clsStrings& values) const {
    return When(GuardC(), -1,
                [&] { return Engine->SqlGetLinkedFieldValues(handle, field, values); });
}

int TZorvanArchive::SqlMergeLinkedFields(int handle, const clsString& definitions) {
    return When(GuardC(), -1, [&] { return Engine->SqlMergeLinkedFields(handle, definitions); });
}

// The statement is logged before it runs, so the log also shows one that then fails. The answer is
// 1 for success, 0 for failure and -1 for no connection; the number of rows comes from
// SqlExecuteCount.
int TZorvanArchive::SqlExecute(const clsString& sql) {
    return When(GuardC(), -1, [&] {
        Log2Tcp(sql);
        return Engine->SqlExecute(sql, zorvan::QueryRows::All) ? 1 : 0;
    });
}

int TZorvanArchive::SqlExecuteCount(const clsString& sql) {
    return When(GuardC(), -1, [&] {
        Log2Tcp(sql);
        return Engine->SqlExecuteCount(sql);
    });
}

// Only the first line of the script goes to the log, and the script runs in the current session,
// so its variables are those that AddVariable and SetVariables set there. Without a session,
// output stays as it was.
int TZorvanArchive::ExecuteScript(const clsStrings& script, clsStrings& output) {
    return When(GuardS(), -1, [&] {
        Log2Tcp("script: " + FirstLine(script));
        // Qualified for the same reason as in SetConstantsFromTable: the bare name would find this
        // member.
        return zorvan::ExecuteScript(*Engine->GetCurrentUser(), script, output);
    });
}

int TZorvanArchive::SqlQuery(const clsString& sql, const clsString& name) {
    return When(GuardC(), -1, [&] {
        Log2Tcp(sql);
        return Engine->SqlQuery(sql, zorvan::QueryRows::All, name);
    });
}

// Without a connection the answer is 0 and not the value passed in: with value 7 the caller gets
// 0. QueryDouble likewise answers 0.0, whereas QueryStr hands its value back.
int TZorvanArchive::QueryInt(const clsString& sql, const int value, bool writeBack) {
    return When(GuardC(), 0, [&] {
        Log2Tcp(sql);
        return Engine->QueryInt(sql, value, writeBack);
    });
}

double TZorvanArchive::QueryDouble(const clsString& sql, const double value, bool writeBack) {
    return When(GuardC(), 0.0, [&] {
        Log2Tcp(sql);
        return Engine->QueryDouble(sql, value, writeBack);
    });
}

// The only one of the three Query readers whose fixed answer is the caller's own value, so a text
// default survives a missing connection.
clsString TZorvanArchive::QueryStr(const clsString& sql, const clsString& value, bool writeBack) {
    return When(GuardC(), value, [&] {
        Log2Tcp(sql);
        return Engine->QueryStr(sql, value, writeBack);
    });
}

// The identifier is shown unsigned: an engine answer of -1 comes out as 4294967295.
// SqlFindRowByIdObj casts back to 32 signed bits, so a number obtained here finds its row again
// there, 4294967295 becoming -1 once more. The fixed answer is 0.
unsigned int TZorvanArchive::SqlGetRowIdObj(const int handle, const int row) const {
    return When(GuardC(), 0u,
                [&] { return static_cast<unsigned int>(Engine->SqlGetRowIdObj(handle, row)); });
}

int TZorvanArchive::SqlFindRowByIdObj(const int handle, const unsigned int id) const {
    return When(GuardC(), -1,
                [&] { return Engine->SqlFindRowByIdObj(handle, static_cast<std::int32_t>(id)); });
}

// The fixed answer is -2, the value of kNoRow, so without a connection a caller sees the same
// thing as when there is no current row.
int TZorvanArchive::SqlSetCurrentRow(const int handle, const int row) {
    return When(GuardC(), -2, [&] { return Engine->SqlSetCurrentRow(handle, row); });
}

int TZorvanArchive::SqlGetCurrentRow(const int handle) {
    return When(GuardC(), -2, [&] { return Engine->SqlGetCurrentRow(handle); });
}

// The writes through a handle answer the engine's answer: 0 written, negative
// refused (-1 also without a connection).
int TZorvanArchive::SqlSetTextFieldByColumn(const int handle, const int column,
                                            const clsString& value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetTextFieldByColumn(handle, column, value, index); });
}

int TZorvanArchive::SqlSetTextFieldByName(const int handle, const clsString& field,
                                          const clsString& value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetTextFieldByName(handle, field, value, index); });
}

int TZorvanArchive::SqlSetIntFieldByColumn(const int handle, const int column, const int value,
                                           const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetIntFieldByColumn(handle, column, value, index); });
}

int TZorvanArchive::SqlSetIntFieldByName(const int handle, const clsString& field, const int value,
                                         const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetIntFieldByName(handle, field, value, index); });
}

// Carries all 64 bits of the value, which the int form above cannot: 5000000000 already exceeds
// what an int holds.
int TZorvanArchive::SqlSetU64FieldByColumn(const int handle, const int column,
                                           const std::uint64_t value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetU64FieldByColumn(handle, column, value, index); });
}

int TZorvanArchive::SqlSetU64FieldByName(const int handle, const clsString& field,
                                         const std::uint64_t value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetU64FieldByName(handle, field, value, index); });
}

int TZorvanArchive::SqlSetDoubleFieldByColumn(const int handle, const int column,
                                              const double value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetDoubleFieldByColumn(handle, column, value, index); });
}

int TZorvanArchive::SqlSetDoubleFieldByName(const int handle, const clsString& field,
                                            const double value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetDoubleFieldByName(handle, field, value, index); });
}

int TZorvanArchive::SqlSetCurrFieldByColumn(const int handle, const int column,
                                            const clsCurrency& value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetCurrFieldByColumn(handle, column, value, index); });
}

int TZorvanArchive::SqlSetCurrFieldByName(const int handle, const clsString& field,
                                          const clsCurrency& value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetCurrFieldByName(handle, field, value, index); });
}

int TZorvanArchive::SqlSetDateFieldByColumn(const int handle, const int column,
                                            const clsDateTime& value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetDateFieldByColumn(handle, column, value, index); });
}

int TZorvanArchive::SqlSetDateFieldByName(const int handle, const clsString& field,
                                          const clsDateTime& value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetDateFieldByName(handle, field, value, index); });
}

// Here the row is named by the caller and comes before the field, whereas the other ByName writes
// take no row. Handle and row are both plain ints, so exchanging them would compile.
int TZorvanArchive::SqlSetIntFieldByNameRow(const int handle, int row, const clsString& field,
                                            const int value, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlSetIntFieldByNameRow(handle, row, field, value, index); });
}

// This and the two operations below work on a table by name and answer nothing, so a caller learns
// neither how many rows were written nor whether there was a connection.
void TZorvanArchive::SetIntFields(const clsString& table, const clsString& field,
                                  const clsString& condition, int value) {
    When(GuardC(), [&] { Engine->SetIntFields(table, field, condition, value); });
}

void TZorvanArchive::SetTextFields(const clsString& table, const clsString& field,
                                   const clsString& condition, const clsString& value) {
    When(GuardC(), [&] { Engine->SetTextFields(table, field, condition, value); });
}

void TZorvanArchive::SetTextFieldsByPrimaryKey(const clsString& table, const clsString& field,
                                               const clsCStrings& keys, const clsString& value) {
    When(GuardC(), [&] { Engine->SetTextFieldsByPrimaryKey(table, field, keys, value); });
}

int TZorvanArchive::SqlNewDataRow(const int handle, bool flag) {
    return When(GuardC(), -1, [&] { return Engine->SqlNewDataRow(handle, flag); });
}

bool TZorvanArchive::SqlDeleteRow(const int handle, const int row) {
    return When(GuardC(), false, [&] { return Engine->SqlDeleteRow(handle, row); });
}

bool TZorvanArchive::SqlDeleteRows(const int handle, const clsCInts& rows) {
    return When(GuardC(), false, [&] { return Engine->SqlDeleteRows(handle, rows); });
}

// A 0 can come from the engine or from a missing connection, so it does not by itself prove that
// no row passed the filter.
int TZorvanArchive::SqlFilterRows(const int handle, const clsString& condition) {
    return When(GuardC(), 0, [&] { return Engine->SqlFilterRows(handle, condition); });
}

// The engine takes two more texts, between the fields and the flag, that this interface does not
// offer; they are passed empty.
int TZorvanArchive::SqlDistinctRows(const int handle, const clsString& fields, bool flag,
                                    const clsCInts& columns) {
    return When(GuardC(), 0, [&] {
        return Engine->SqlDistinctRows(handle, fields, clsString(), clsString(), flag, columns);
    });
}

bool TZorvanArchive::SqlGetDeleted(const int handle, const int row) {
    return When(GuardC(), false, [&] { return Engine->SqlGetDeleted(handle, row) != 0; });
}

int TZorvanArchive::SqlCopyRow(const int handle, const int from, const int to) {
    return When(GuardC(), -1, [&] { return Engine->SqlCopyRow(handle, from, to); });
}

// Answers 0 without a connection and leaves ids as it was, so a list the caller uses again still
// holds its earlier contents.
int TZorvanArchive::ListRecords(const clsString& table, const clsString& field, int value,
                                const clsString& idField, clsCInts& ids, const clsString& order) {
    return When(GuardC(), 0,
                [&] { return Engine->ListRecords(table, field, value, idField, ids, order); });
}

int TZorvanArchive::SqlDuplicateRow(const int handle, const int row, bool flag) {
    return When(GuardC(), -1, [&] { return Engine->SqlDuplicateRow(handle, row, flag); });
}

int TZorvanArchive::DuplicateRecord(const clsString& table, const clsString& field, int id,
                                    const clsString& idField, int extraValue, bool mark) {
    return When(GuardC(), 0, [&] {
        return Engine->DuplicateRecord(table, field, id, idField, extraValue, mark);
    });
}

int TZorvanArchive::DuplicateRecords(const clsString& table, const clsString& field, int oldKey,
                                     int newKey, const clsString& idField, clsCInts& ids,
                                     const clsString& extraField, int extraValue, bool mark) {
    return When(GuardC(), 0, [&] {
        return Engine->DuplicateRecords(table, field, oldKey, newKey, idField, ids, extraField,
                                        extraValue, mark);
    });
}

int TZorvanArchive::SqlSort(int handle, const clsString& order) {
    return When(GuardC(), -1, [&] { return Engine->SqlSort(handle, order); });
}

// The log line holds only the names: joining A by id with table B by idA logs "SqlJoin A id
// B.idA". The kind, the fields and the handle are left out.
int TZorvanArchive::SqlJoin(const clsString& name, int kind, const clsString& fields,
                            const clsString& ownKeys, const clsString& otherKeys,
                            const clsString& otherTable, int handle) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("SqlJoin " + name + " " + ownKeys + " " + otherTable + "." + otherKeys);
        return Engine->SqlJoin(name, kind, fields, ownKeys, otherKeys, otherTable, handle);
    });
}

int TZorvanArchive::SqlAddField(const int handle, const clsString& name, const char type,
                                const clsString& value, bool toExtra) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlAddField(handle, name, type, value, toExtra); });
}

// Written without the helper because a step follows the engine call. SqlAddField, which works
// through a handle, tells the clients nothing.
int TZorvanArchive::AddField(const clsString& table, const clsString& name, const char type,
                             const clsString& value) {
    if (!GuardC()) return -1;
    const int column = Engine->AddField(table, name, type, value, false);
    // Sent after the engine is done, so a client that reads the table again on hearing it finds
    // the new structure. It goes out whatever the engine answered; hearing it does not prove that
    // a column was added. RemoveField and RenameField do the same.
    NotifyClients(nmStructureChanged);
    return column;
}

// The log line is the same as in UpdateField and names neither handle nor table. Field Total with
// expression Price*2 logs "update field Total=Price*2" in both.
int TZorvanArchive::SqlUpdateField(const int handle, const clsString& field,
                                   const clsString& expression, const bool allRows,
                                   const bool quote, const bool rowNumbers, const clsCInts& rows) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("update field " + field + "=" + expression);
        return Engine->SqlUpdateField(handle, field, expression, allRows, quote, rowNumbers, rows);
    });
}

int TZorvanArchive::SqlSplitColumn(const int handle, const clsString& field, const char separator,
                                   const bool allRows, const clsCInts& rows) {
    return When(GuardC(), -1, [&] {
        // The separator is logged as a number because a tab or another control character would be
        // unreadable in the line: a tab gives "by 9".
        Log2Tcp("split column " + field + " by " + CharCode(separator));
        return Engine->SqlSplitColumn(handle, field, separator, allRows, rows);
    });
}

int TZorvanArchive::SqlMergeColumn(const int handle, const clsString& field, const char separator,
                                   const bool allRows, const clsCInts& rows) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("merge column " + field + " by " + CharCode(separator));
        return Engine->SqlMergeColumn(handle, field, separator, allRows, rows);
    });
}

int TZorvanArchive::UpdateField(const clsString& table, const clsString& field,
                                const clsString& expression, const bool allRows, const bool quote,
                                const bool rowNumbers, const clsCInts& rows) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("update field " + field + "=" + expression);
        return Engine->UpdateField(table, field, expression, allRows, quote, rowNumbers, rows);
    });
}

int TZorvanArchive::SplitColumn(const clsString& table, const clsString& field,
                                const char separator, const bool allRows, const clsCInts& rows) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("split column " + field + " by " + CharCode(separator));
        return Engine->SplitColumn(table, field, separator, allRows, rows);
    });
}

int TZorvanArchive::MergeColumn(const clsString& table, const clsString& field,
                                const char separator, const bool allRows, const clsCInts& rows) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("merge column " + field + " by " + CharCode(separator));
        return Engine->MergeColumn(table, field, separator, allRows, rows);
    });
}

// As with AddField, the engine's answer is kept aside so that it can be returned after the clients
// have been told.
int TZorvanArchive::RemoveField(const clsString& table, const clsString& field) {
    if (!GuardC()) return -1;
    const int result = Engine->RemoveField(table, field);
    NotifyClients(nmStructureChanged);
    return result;
}

int TZorvanArchive::RenameField(const clsString& table, const clsString& field,
                                const clsString& newName) {
    if (!GuardC()) return -1;
    const int result = Engine->RenameField(table, field, newName);
    NotifyClients(nmStructureChanged);
    return result;
}

// These three calls name the counter's column in different ways: SetAutoInc takes column and
// value, SetAutoIncIndex only the column, SetAutoIncValue only the value. Both second arguments
// are ints, so calling the wrong one compiles.
bool TZorvanArchive::SetAutoInc(const clsString& table, int column, int value) {
    return When(GuardC(), false, [&] { return Engine->SetAutoInc(table, column, value) != 0; });
}

bool TZorvanArchive::SetAutoIncIndex(const clsString& table, int column) {
    return When(GuardC(), false, [&] { return Engine->SetAutoIncIndex(table, column) != 0; });
}

bool TZorvanArchive::SetAutoIncValue(const clsString& table, int value) {
    return When(GuardC(), false, [&] { return Engine->SetAutoIncValue(table, value) != 0; });
}

// Tells the clients that data changed, not the structure, since the columns stay as they were. The
// message goes out also when the engine answered that nothing was moved. SqlMoveRow makes the move
// through a handle and sends no message.
bool TZorvanArchive::MoveRow(const clsString& table, int from, int to,
                             const clsString& orderField) {
    if (!GuardC()) return false;
    const bool moved = Engine->MoveRow(table, from, to, orderField);
    NotifyClients(nmDataChanged);
    return moved;
}

bool TZorvanArchive::SqlMoveRow(const int handle, int from, int to, const clsString& orderField) {
    return When(GuardC(), false, [&] { return Engine->SqlMoveRow(handle, from, to, orderField); });
}

clsString TZorvanArchive::SqlGetTextFieldByColumnRow(const int handle, const int row,
                                                     const int column, const int index) {
    return When(GuardC(), clsString(),
                  [&] { return Engine->SqlGetTextFieldByColumnRow(handle, row, column, index); });
}

clsString TZorvanArchive::SqlGetTextFieldByColumn(const int handle, const int column,
                                                  const int index) {
    return When(GuardC(), clsString(),
                  [&] { return Engine->SqlGetTextFieldByColumn(handle, column, index); });
}

clsString TZorvanArchive::SqlGetTextFieldByNameRow(const int handle, const int row,
                                                   const clsString& field, const int index) {
    return When(GuardC(), clsString(),
                  [&] { return Engine->SqlGetTextFieldByNameRow(handle, row, field, index); });
}

clsString TZorvanArchive::SqlGetTextFieldByName(const int handle, const clsString& field,
                                                const int index) {
    return When(GuardC(), clsString(),
                  [&] { return Engine->SqlGetTextFieldByName(handle, field, index); });
}

// The readers answer -1 in their own type when not connected, and -1 is also a value a field can
// hold. A caller for whom the difference matters tests the connection first instead of judging by
// the number.
int TZorvanArchive::SqlGetIntFieldByColumn(const int handle, const int column, const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlGetIntFieldByColumn(handle, column, index); });
}

int TZorvanArchive::SqlGetIntFieldByName(const int handle, const clsString& field,
                                         const int index) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetIntFieldByName(handle, field, index); });
}

int TZorvanArchive::SqlGetIntFieldByNameRow(const int handle, const int row, const clsString& field,
                                            const int index) {
    return When(GuardC(), -1,
                [&] { return Engine->SqlGetIntFieldByNameRow(handle, row, field, index); });
}

std::uint64_t TZorvanArchive::SqlGetU64FieldByColumn(const int handle, const int column,
                                                     const int index) {
    // An unsigned type has no -1, so all bits are set instead: 18446744073709551615.
    return When(GuardC(), ~std::uint64_t{0},
                [&] { return Engine->SqlGetU64FieldByColumn(handle, column, index); });
}

std::uint64_t TZorvanArchive::SqlGetU64FieldByName(const int handle, const clsString& field,
                                                   const int index) {
    return When(GuardC(), ~std::uint64_t{0},
                [&] { return Engine->SqlGetU64FieldByName(handle, field, index); });
}

double TZorvanArchive::SqlGetDoubleFieldByColumn(const int handle, const int column,
                                                 const int index) {
    return When(GuardC(), -1.0,
                [&] { return Engine->SqlGetDoubleFieldByColumn(handle, column, index); });
}

double TZorvanArchive::SqlGetDoubleFieldByName(const int handle, const clsString& field,
                                               const int index) {
    return When(GuardC(), -1.0,
                [&] { return Engine->SqlGetDoubleFieldByName(handle, field, index); });
}

clsCurrency TZorvanArchive::SqlGetCurrFieldByColumn(const int handle, const int column,
                                                    const int index) {
    // The fixed answer is a currency of -1.0 built with 2 as its second argument; the date readers
    // below likewise build theirs from -1. None of them is an empty or zero value.
    return When(GuardC(), clsCurrency(-1.0, 2),
                [&] { return Engine->SqlGetCurrFieldByColumn(handle, column, index); });
}

clsCurrency TZorvanArchive::SqlGetCurrFieldByName(const int handle, const clsString& field,
                                                  const int index) {
    return When(GuardC(), clsCurrency(-1.0, 2),
                [&] { return Engine->SqlGetCurrFieldByName(handle, field, index); });
}

clsDateTime TZorvanArchive::SqlGetDateFieldByColumn(const int handle, const int column,
                                                    const int index) {
    return When(GuardC(), clsDateTime(-1),
                [&] { return Engine->SqlGetDateFieldByColumn(handle, column, index); });
}

clsDateTime TZorvanArchive::SqlGetDateFieldByName(const int handle, const clsString& field,
                                                  const int index) {
    return When(GuardC(), clsDateTime(-1),
                [&] { return Engine->SqlGetDateFieldByName(handle, field, index); });
}

int TZorvanArchive::SqlGetMaxColumnWidth(const int handle, const int column) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetMaxColumnWidth(handle, column); });
}

// The fixed answer is the char with all bits set. Where plain char is signed it equals -1, so
// comparing the result with the int 255 is false there; compare with static_cast<char>(255).
char TZorvanArchive::SqlGetFieldTypeByColumn(const int handle, const int column) {
    return When(GuardC(), static_cast<char>(255),
                [&] { return static_cast<char>(Engine->SqlGetFieldTypeByColumn(handle, column)); });
}

clsString TZorvanArchive::SqlGetFieldName(const int handle, const int column) {
    return When(GuardC(), clsString("-1"), [&] { return Engine->SqlGetFieldName(handle, column); });
}

int TZorvanArchive::SqlGetFieldColumn(const int handle, const clsString& field) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetFieldColumn(handle, field); });
}

int TZorvanArchive::SqlGetRowCount(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetRowCount(handle); });
}

int TZorvanArchive::SqlGetColCount(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetColCount(handle); });
}

int TZorvanArchive::SqlGetColWidth(const int handle, const int column) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetColWidth(handle, column); });
}

int TZorvanArchive::SqlSetColWidth(const int handle, const int column, const int width) {
    return When(GuardC(), -1, [&] { return Engine->SqlSetColWidth(handle, column, width); });
}

int TZorvanArchive::SqlGetRowHeight(const int handle, int row) const {
    return When(GuardC(), -1, [&] { return Engine->SqlGetRowHeight(handle, row); });
}

// The log line carries only the name; code and parent, two ints in that order, are not in it.
int TZorvanArchive::AddFolder(const clsString& name, const int code, const int parent) {
    return When(GuardC(), -1, [&] {
        Log2Tcp("add folder " + name);
        return Engine->AddFolder(name, code, parent);
    });
}

// The height comes before the row, while SqlGetRowHeight takes the row straight after the handle
// and SqlSetColWidth puts the position before the size. All are ints, so a call with the two
// exchanged compiles and sets another row.
void TZorvanArchive::SqlSetRowHeight(const int handle, const int height, const int row) {
    When(GuardC(), [&] { Engine->SqlSetRowHeight(handle, height, row); });
}

// The switch is a field of the current session, so it does not follow when SetUserId makes another
// session current. ReadExpression looks at it to correct its positions.
void TZorvanArchive::SetSmartExpression(const bool on) {
    When(GuardS(), [&] { Engine->GetCurrentUser()->smartExpression = on; });
}

// Answers the text alone, and a failed computation gives an empty one, just as a formula with an
// empty result does. A caller that needs the error uses Solve, or GetError afterwards.
clsString TZorvanArchive::Compute(const clsString& expression) {
    clsString result;
    // Solve may have put something in result before it failed, so the text is cut to nothing on
    // any nonzero answer. Without a session Solve is not called and result is still empty.
    if (GuardS() && Solve(expression, result, false) != 0) result.Truncate(0);
    return result;
}

// Calls the parser directly rather than through Solve, so no log line is sent for a mere reading.
// Without a session the helper answers an ExpressionReading with both members 0.
TZorvanArchive::ExpressionReading TZorvanArchive::ReadExpression(const clsString& expression) {
    return When(GuardS(), ExpressionReading{}, [&] {
        zorvan::clsParser* parser = Engine->GetCurrentUser();
        ExpressionReading reading;
        {
            // The level gives the parser a state that lasts as long as this object. The inner
            // braces end it before the function returns, which puts the parser back where an outer
            // computation left it.
            const zorvan::clsParserLevel level(parser);
            clsString result;
            reading.code = parser->Compute(expression, result, false);
            // Read while the level is still alive: the error position belongs to its state, and
            // after the closing brace GetState would give the outer computation's position.
            reading.position = parser->GetState()->errorPosition;
        }
        // A smart expression is computed after its "=".
        if (parser->smartExpression && expression.Length() > 0 && expression[0] == '=')
            ++reading.position;
        // The correction above applies to position whether or not the reading failed. With smart
        // expressions on, an error at 2 in "2+*3" is answered as 3 for "=2+*3", the place in the
        // text the caller passed.
        return reading;
    });
}

// Answers 0 when the expression computed, another code when it failed, and -1 without a session.
// Compute is built on this one and shares its log line.
int TZorvanArchive::Solve(const clsString& expression, clsString& result, bool flag) {
    return When(GuardS(), -1, [&] {
        Log2Tcp(expression);
        return Engine->GetCurrentUser()->Solve(expression, result, flag, false);
    });
}

// This and the sheet operations that follow ask for a current session even though they call the
// engine, because the engine works on sheets in that session.
bool TZorvanArchive::ComputeSheets() {
    return When(GuardS(), false, [&] { return Engine->ComputeSheets(); });
}

int TZorvanArchive::FillSheet(int sheet, int rows, int columns) {
    return When(GuardS(), -1, [&] { return Engine->FillSheet(sheet, rows, columns); });
}

void TZorvanArchive::DefaultSheetColRowDim(int sheet, bool columns, int size) {
    When(GuardS(), [&] { Engine->DefaultSheetColRowDim(sheet, columns, size); });
}

bool TZorvanArchive::InsertSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                                         int columnCount, int rowSize, int columnSize) {
    return When(GuardS(), false, [&] {
        return Engine->InsertSheetElements(idSheet, firstRow, rowCount, firstColumn, columnCount,
                                           rowSize, columnSize);
    });
}

bool TZorvanArchive::RemoveSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                                         int columnCount) {
    return When(GuardS(), false, [&] {
        return Engine->RemoveSheetElements(idSheet, firstRow, rowCount, firstColumn, columnCount);
    });
}

bool TZorvanArchive::MergeSheetFromCSV(int sheet, int row, int column, const clsCStrings& lines,
                                       char separator, char quote) {
    return When(GuardS(), false, [&] {
        return Engine->MergeSheetFromCSV(sheet, row, column, lines, separator, quote);
    });
}

// Without a session the formula comes back unchanged, so a caller that stores the answer in place
// of the original does not lose the formula.
clsString TZorvanArchive::UpdateSheetFormula(const clsString& formula, const clsString& prefix,
                                             int firstRow, int rowDelta, int firstColumn,
                                             int columnDelta) {
    return When(GuardS(), formula, [&] {
        return Engine->UpdateSheetFormula(formula, prefix, firstRow, rowDelta, firstColumn,
                                          columnDelta);
    });
}

// The engine's fourth argument is fixed to true here, and callers of this interface cannot choose
// it.
void TZorvanArchive::SetSheetColRowDims(int sheet, const clsCInts& sizes, bool columns) {
    When(GuardS(), [&] { Engine->SetSheetColRowDims(sheet, sizes, columns, true); });
}

int TZorvanArchive::GetSheetColRowDims(int sheet, clsCInts& sizes, bool columns, int defaultSize) {
    return When(GuardS(), 0,
                [&] { return Engine->GetSheetColRowDims(sheet, sizes, columns, defaultSize); });
}

bool TZorvanArchive::HideShowSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn,
                                           int columnCount) {
    return When(GuardS(), false, [&] {
        return Engine->HideShowSheetElements(idSheet, firstRow, rowCount, firstColumn, columnCount);
    });
}

bool TZorvanArchive::SheetImportXML(const clsString& xml) {
    return When(GuardS(), false, [&] { return Engine->SheetImportXML(xml); });
}

int TZorvanArchive::GetSheetFontStyles(int idStyle) {
    return When(GuardS(), 0, [&] { return Engine->GetSheetFontStyles(idStyle); });
}

int TZorvanArchive::SqlGetSheetFontStyles(int handle) {
    return When(GuardS(), 0, [&] { return Engine->SqlGetSheetFontStyles(handle); });
}

int TZorvanArchive::GetError(clsString& text) {
    return When(GuardS(), -1, [&] { return Engine->GetCurrentUser()->GetError(text); });
}

// The fixed answer is the text "0", so a caller that reads options as numbers gets zero when not
// connected, the same as for an option stored as 0.
clsString TZorvanArchive::GetOption(const clsString& name) {
    return When(GuardC(), clsString("0"), [&] { return Engine->GetOption(name); });
}

// Both the name and the value are written to the log, so whatever is stored as an option also
// appears there in plain text.
void TZorvanArchive::SetOption(const clsString& name, const clsString& value, bool flag) {
    When(GuardC(), [&] {
        Log2Tcp("set option " + name + "=" + value);
        Engine->SetOption(name, value, flag);
    });
}

bool TZorvanArchive::SqlIsArray(const int handle, const int column) {
    return When(GuardC(), false, [&] { return Engine->SqlIsArray(handle, column); });
}

void TZorvanArchive::SqlClearMasterSources(int handle) {
    When(GuardC(), [&] { Engine->SqlClearMasterSources(handle); });
}

int TZorvanArchive::SqlAddMasterSource(int handle, const clsMaster& master) {
    return When(GuardC(), -1, [&] { return Engine->SqlAddMasterSource(handle, master); });
}

int TZorvanArchive::SqlSetFieldArrayIndex(const int handle, const int column, const int index) {
    return When(GuardC(), -1, [&] { return Engine->SqlSetFieldArrayIndex(handle, column, index); });
}

int TZorvanArchive::SqlGetFieldArrayIndex(const int handle, const int column) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetFieldArrayIndex(handle, column); });
}

int TZorvanArchive::SqlGetFieldArrayCount(const int handle, const int column, const int row) {
    return When(GuardC(), -1, [&] { return Engine->SqlGetFieldArrayCount(handle, column, row); });
}

// Logs the file it reads from; SqlMergeFromList does the same work from lines already in memory
// and logs nothing. The last three switches are plain bools side by side, so their order is easy
// to confuse at a call.
bool TZorvanArchive::SqlMergeFromTxt(const int handle, const clsString& path, const bool trim,
                                     bool withHeader, bool clearFirst, bool unpivot) {
    return When(GuardC(), false, [&] {
        Log2Tcp("merge from " + path);
        return Engine->SqlMergeFromTxt(handle, path, trim, withHeader, clearFirst, unpivot);
    });
}

bool TZorvanArchive::SqlMergeFromList(const int handle, const clsCStrings& lines, const bool trim,
                                      bool withHeader, bool clearFirst, bool unpivot) {
    return When(GuardC(), false, [&] {
        return Engine->SqlMergeFromList(handle, lines, trim, withHeader, clearFirst, unpivot);
    });
}

bool TZorvanArchive::SqlSaveToTxt(const int handle, const clsString& path, const bool trim,
                                  const int mode, bool listedOnly, const clsCInts& rows,
                                  bool header) {
    return When(GuardC(), false, [&] {
        return Engine->SqlSaveToTxt(handle, path, trim, mode, listedOnly, rows, header);
    });
}

bool TZorvanArchive::SqlSaveToList(const int handle, clsStrings& lines, bool trim, int mode,
                                   bool listedOnly, const clsCInts& rows, bool header) {
    return When(GuardC(), false, [&] {
        return Engine->SqlSaveToList(handle, lines, trim, mode, listedOnly, rows, header);
    });
}

int TZorvanArchive::SqlGetFieldValues(const int handle, const clsString& field,
                                      clsStrings& values) const {
    return When(GuardC(), -1, [&] { return Engine->SqlGetFieldValues(handle, field, values); });
}

int TZorvanArchive::SqlGetRecords(
    const int handle, const clsString& fields,
    quilbase::clsCollection<quilbase::clsStrings, quilbase::clsString>& records) const {
    return When(GuardC(), -1, [&] { return Engine->SqlGetRecords(handle, fields, records); });
}

int TZorvanArchive::SqlGetMasterDestFields(const int handle, clsCInts& columns) const {
    return When(GuardC(), 0, [&] { return Engine->SqlGetMasterDestFields(handle, columns); });
}

int TZorvanArchive::SqlSetAllFieldValues(const int handle, const clsCStrings& values) {
    return When(GuardC(), -1, [&] { return Engine->SqlSetAllFieldValues(handle, values); });
}

void TZorvanArchive::SqlGetAllFieldValues(const int handle, clsCStrings& values) const {
    When(GuardC(), [&] { Engine->SqlGetAllFieldValues(handle, values); });
}

// True here and in SqlEof when not connected: a loop that runs until the end of the rows stops at
// once instead of repeating for ever on moves that answer -1.
bool TZorvanArchive::SqlBof(const int handle) const {
    return When(GuardC(), true, [&] { return Engine->SqlBof(handle); });
}

bool TZorvanArchive::SqlEof(const int handle) const {
    return When(GuardC(), true, [&] { return Engine->SqlEof(handle); });
}

int TZorvanArchive::SqlLast(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlLast(handle); });
}

int TZorvanArchive::SqlFirst(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlFirst(handle); });
}

int TZorvanArchive::SqlNext(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlNext(handle); });
}

int TZorvanArchive::SqlPrevious(const int handle) {
    return When(GuardC(), -1, [&] { return Engine->SqlPrevious(handle); });
}

bool TZorvanArchive::TrimAll() {
    return When(GuardC(), false, [&] { return Engine->TrimAll(); });
}

bool TZorvanArchive::ExchangeFields(const clsString& table, const int column1, const int column2) {
    return When(GuardC(), false, [&] { return Engine->ExchangeFields(table, column1, column2); });
}

bool TZorvanArchive::SqlExchangeFields(const int handle, const int column1, const int column2) {
    return When(GuardC(), false,
                [&] { return Engine->SqlExchangeFields(handle, column1, column2); });
}

bool TZorvanArchive::SqlMoveField(const int handle, const int from, const int to) {
    return When(GuardC(), false, [&] { return Engine->SqlMoveField(handle, from, to); });
}

// The list is added to and not cleared first, so the answer counts what it already held. A list
// with 2 entries passed to a component that is not connected comes back with 2, not -1. Each scope
// the engine gives is gone through in the engine's order, an absent scope is skipped, and the
// values are stored as text.
int TZorvanArchive::ListVariables(clsStrings& variables) const {
    if (GuardC()) {
        Log2Tcp("list variables");
        quilbase::clsPCollection<zorvan::clsVariabili> scopes(1);
        // Asks the engine and not one session, which is why GuardC is enough here where the other
        // operations on variables need GuardS.
        Engine->ListVariables(scopes);
        for (int s = 0; s < scopes.Count(); ++s)
            if (const zorvan::clsVariabili* scope = scopes.Get(s))
                for (int i = 0; i < scope->GetCount(); ++i)
                    variables.Put(scope->GetName(i), scope->GetValue(i).GetText());
    }
    return variables.Count();
}

void TZorvanArchive::CleanDeletedObjectsList() {
    When(GuardE(), [&] { Engine->CleanDeletedObjectsList(); });
}

clsString TZorvanArchive::GetBlob(int id) {
    return When(GuardC(), clsString(), [&] {
        // The pointer the engine gives is owned from here on and freed when the lambda ends. The
        // data is returned by value, so the caller's copy is made before that. A null pointer
        // answers an empty string, which a blob without contents gives as well.
        std::unique_ptr<quilbase::clsZorvBlob> blob(Engine->GetBlob(id));
        return blob ? blob->Data() : clsString();
    });
}

clsString TZorvanArchive::GetBlobFileName(int id) {
    return When(GuardC(), clsString(), [&] { return Engine->GetBlobFileName(id); });
}

int TZorvanArchive::SetBlob(int id, const clsString& data, const clsString& fileName,
                            int cryptCode) {
    // Builds the blob here and hands it over complete: identifier, type, file name, data and crypt
    // code are all set before the engine sees it.
    return When(GuardC(), 0, [&] {
        quilbase::clsZorvBlob blob(data);
        blob.SetId(id);
        blob.SetType(1);
        blob.SetFileName(fileName);
        blob.SetData(data, false);
        blob.SetCryptCode(cryptCode);
        Engine->SetBlob(blob);
        // Read from the blob after the engine call and not taken from the argument, so an
        // identifier changed on the blob during the call is the one the caller gets. The fixed
        // answer without a connection is 0.
        return blob.Id();
    });
}

bool TZorvanArchive::DeleteBlob(int id) {
    return When(GuardC(), false, [&] { return Engine->DeleteBlob(id); });
}

// The 0 for no connection looks the same as a statistic that is really 0, so this number is no
// test of the connection.
int TZorvanArchive::GetStatistic(int kind) {
    return When(GuardC(), 0, [&] { return Engine->GetStatistic(kind); });
}
