// Zorvanarchive: TZorvanArchive, the archive engine as a component.
//
// It owns one clsArchivio and exposes it through the virtual operations of
// Zorvanarchiveops.def (the archive interface); a remote client derives from
// it and overrides every one of them. Each operation that works on the loaded
// archive tests its guard first and, when the guard fails, answers a fixed
// value without touching the engine:
//   C: the engine exists and the component is connected;
//   S: C, and the engine has a current session;
//   E: the engine exists.
//
// States, and the member that makes each step:
//
//   created --(1)--> connected --(2)--> not connected --(1)--> connected ...
//      |                 |                    |
//      +------(4)--------+--------(4)---------+------> destroyed
//
//   #  step                    member                             Connected  clients hear
//   0  -> created              TZorvanArchive(owner)              false      -
//   1  created or not          SetConnected(true), Reload(true),  true       kind 2
//      connected -> connected  New(path, blobFolder), kind 2
//                              from a source (NotifyMe), each
//                              only when the engine's load
//                              answers kLoadOk
//   1' the same, load fails    the same                           false      kind 1
//   2  connected ->            SetConnected(false), SetArchive,   false      kind 1
//      not connected           New (its first step), a Reload
//                              or DiscardChanges whose load
//                              fails, kind 1 or 8 from a source
//   3  connected, stays        Reload, DiscardChanges whose load  true       -
//                              succeeds
//   4  any -> destroyed        ~TZorvanArchive: Destroying(),     false      kind 8 from
//                              SetConnected(false) (silent), the             the hub's end
//                              hub, then the engine
//
//   state          guards that hold   engine
//   created        E                  empty, no file
//   connected      E, C (S with a     the archive of Archive, loaded
//                  current session)
//   not connected  E                  what it held, reached by no guarded operation
//   destroyed      none               freed after the hub
//
// SetArchive and Reload first make a due save (TestForSave); when it fails
// they load nothing and the component stays connected to the unsaved archive.
//
// Invariants:
//   1. Connected is true only after the engine's load answered kLoadOk.
//   2. Archive changes only through SetArchive, a successful SaveAs and a
//      successful New (one whose file was written).
//   3. Clients hear kind 2 or 1 whenever Connected is set to a new value (or
//      a connection attempt fails), except while the component is destroyed.
//   4. GetLoadCount rises by one at every LoadArchive call, whatever it
//      answers (so at every Reload, DiscardChanges and New): a load drops
//      the engine's sessions and their query handles without a word to the
//      clients, and a holder of a handle tells a handle of an earlier load
//      by the count it kept with it.
//   5. A file that did not load whole is never written over by this
//      component: one whose load the engine answered kLoadOk but flagged
//      damaged (IsCorrupted: only part of it could be read), and one whose
//      load failed once the file was there (cut, damaged, of a newer format,
//      not an archive; GetLoadAnswer says which). Save, SaveAs, TestForSave,
//      ExportArchive and CopyToQvx to that file answer failure with the
//      reason in SaveError, until the next load. What was read may go to any
//      other file, and once saved there the component's Archive is that file.
//   6. With MarkInUse, the file the component is connected to carries its
//      mark (QuilBase/Fileinuse.h) while it stays connected: taken at each
//      load that connects, moved by a SaveAs to another file, let go when the
//      connection ends. A file another program holds (GetHeldBy) still loads,
//      to be read; no component writes a file whose mark another open file
//      holds: the save answers failure, saying who holds it. A file loaded
//      while another program held it, or whose mark could not be made (so
//      nothing kept others off it), is one this component reads only: no
//      save goes over it, also once the holder has gone, until a load of it
//      takes the mark (or a SaveAs moves the archive to a file it marks).
//   7. No save writes over a file that changed on the disk since the engine
//      read or wrote it (another program's save, a copy put in its place):
//      the save answers failure, saying when it changed (the engine's
//      ChangedOnDisk), and the file keeps that work.
//
// Every unit of the windowed layers includes this header, so it only points
// at the engine and includes none of the table, formula and archive engines'
// headers (a test compiles it alone and checks): a unit that calls into the
// engine includes archive/Clsarchivio.h itself.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/data/Clscomponentnotify.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Sets.h"
#include "table/Rowarguments.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quilbase {
class clsInUseMark;
struct InUseHolder;
} // namespace quilbase

namespace zorvan {
class clsArchivio;
class clsMaster;
class clsRowSet;
class clsTableInfo;
enum archivio_mailtypes : int;
} // namespace zorvan

class clsTcpLogTarget;

// The rows and array elements that callers of the archive interface and of
// a data set name by number.
// A row argument: the row the cursor stands on; an array-element argument:
// the field as a whole (table/Rowarguments.h).
using zorvan::kCurrentRow;
using zorvan::kPlainField;
// A row answered: none (no current row; nothing found).
constexpr int kNoRow = -2;

enum TZorvanArchiveOption {
    moLogExecute,
    moLogUpdate,
    moLogInsert,
    moLogDelete,
    moLogAlter,
    moLogSelect,
    moNotifyBadArchive,
};
using TZorvanArchiveOptions = TSet<TZorvanArchiveOption>;

// Rows of one table an import left out because the row of parent they
// refer to did not come with them.
struct TImportLeftOut {
    quilbase::clsString table;
    quilbase::clsString parent;
    int rows = 0;
};

// How SaveAs writes: partial, changesOnly and keepOldAs as the engine's own
// save options (archive/Clsarchivio.h): keepOldAs names where the file at
// the path, when one is there, stays as it was.
struct TZorvanSaveOptions {
    bool partial = false;
    bool changesOnly = false;
    quilbase::clsString keepOldAs = {};
};

// How a row of Zorvanarchiveops.def is declared by its kind: the answer of a
// write is for its caller to read. GCC 12 checks [[nodiscard]] only on calls
// that are not virtual, so a write also carries GCC's own attribute, checked
// on every call; a cast to void does not silence that one, so an answer left
// unread on purpose goes through quilbase::AfterFailure or BestEffort.
#define ZORVAN_DECLARE_write [[nodiscard, gnu::warn_unused_result]]
#define ZORVAN_DECLARE_

class TZorvanArchive : public TComponent {
public:
    explicit TZorvanArchive(TComponent* owner);
    ~TZorvanArchive() override;

    // --- The archive interface (virtual, in table order) ---------------------
#define ZORVAN_DEFAULT(value) = value
#define ZORVAN_OP(pos, id, name, result, args, qual, kind)                                         \
    ZORVAN_DECLARE_##kind virtual result name args qual;
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP

    // ImportArchive that also answers its identifier map: idField + TAB +
    // old identifier -> the identifier here (0 or less when the append was
    // refused or the row left out), so a caller can follow references the
    // items do not name; and, when asked, the rows left out because a row
    // they refer to did not come (Zorvanimport.cpp, invariant 5). A name of
    // its own: the operation's address is taken by its name.
    [[nodiscard]] bool ImportArchiveWithMap(TZorvanArchive* source,
                                            const quilbase::clsCStrings& items,
                                            quilbase::clsIntegers& map,
                                            std::vector<TImportLeftOut>* leftOut = nullptr);

    // How the current session reads an expression, its value not kept: the
    // engine's answer (0 when it computes; the codes of expr/Clsparser.h)
    // and where the reading stopped, from 0 in the text as given (the "="
    // of a smart expression counted). The expression is read in a state of
    // its own, so a computation under way keeps its place. Without a
    // session (not connected, or a remote client, which computes elsewhere)
    // the answer is 0: there is nothing here to read it with.
    struct ExpressionReading {
        int code = 0;
        int position = 0;
    };
    ExpressionReading ReadExpression(const quilbase::clsString& expression);

    // --- Properties ----------------------------------------------------------
    const quilbase::clsString& GetArchive() const {
        return FArchive;
    }
    void SetArchive(const quilbase::clsString& path);
    bool GetConnected() const {
        return FConnected;
    }
    void SetConnected(bool value);
    // Loads Archive into the engine with the component's options; true only
    // when the engine answered kLoadOk, false without an engine.
    bool LoadArchive();
    // Invariant 4. Not an operation of the archive interface.
    std::uint64_t GetLoadCount() const {
        return LoadCount;
    }
    // The local engine's count of changes (clsArchivio::GetChangeCount): a
    // caller tells whether its work changed rows. Not an operation of the
    // archive interface.
    std::uint64_t GetChangeCount() const;
    // Why the last save that failed (Save, SaveAs, ExportArchive, New, the
    // due save before a load; CopyToQvx when something raised) did not write
    // its file, in the program's words: the message of what was raised, or
    // what the system answered to the call that failed. Empty after a save
    // that succeeded.
    const quilbase::clsString& GetSaveError() const {
        return SaveError;
    }
    // Why the last save that wrote its file (Save, SaveAs, ExportArchive)
    // could not have it confirmed on the disk, in the program's words: the
    // file is in place, but its folder was not synced, so a power cut before
    // the system writes it out may still lose it. Empty when it was
    // confirmed, and after a save that failed.
    const quilbase::clsString& GetUnconfirmedSave() const {
        return UnconfirmedSave;
    }
    // The file the last load read only in part (invariant 5), empty after
    // a whole load or none.
    const quilbase::clsString& GetDamagedFile() const {
        return DamagedFile;
    }
    // Whether a save to path would write over that file (invariant 5).
    bool WouldOverwriteDamaged(const quilbase::clsString& path) const;
    // The engine's answer to the last load (clsArchivio::kLoad*), -1 before
    // any.
    int GetLoadAnswer() const {
        return LoadAnswer;
    }
    // Who holds the file the component is connected to, when another
    // program does (invariant 6): the file was loaded to be read only.
    // Empty when none does.
    const quilbase::clsString& GetHeldBy() const {
        return HeldBy;
    }
    // The file the component is connected to is read only from now until
    // the next load that connects (invariant 6): no save goes over it, and
    // WhyNotWritable says why (a backup opened in place of its archive,
    // whose work goes elsewhere).
    void ReadOnly(const quilbase::clsString& why) {
        if (FConnected) ReadOnlyWhy = why;
    }
    // Why a save to path would be refused before anything is written, in the
    // program's words: the file did not load whole, it changed on the disk
    // since it was read (invariant 7), another program holds it or held it
    // when it was loaded, its mark could not be made (invariant 6), it or its
    // folder is read-only, a folder stands in its place, its folder is a
    // file or is not there, it is a link to nothing. Empty when nothing
    // stands in the way (the save may still fail: a full disk).
    quilbase::clsString WhyNotWritable(const quilbase::clsString& path) const;
    // What a symbolic link at path that leads to nothing is, as a sentence
    // ends: "rimanda a /mnt/disco/Nimbra.dat, che non c'è: forse è su un
    // disco non collegato".
    static quilbase::clsString LinkToNothing(const quilbase::clsString& path);
    // Who holds a file, as a sentence names it: "nimbra dell'utente anna sul
    // computer ufficio (processo 4123), dal 12/03/2026 10:30:15".
    static quilbase::clsString HolderText(const quilbase::InUseHolder& holder);

    bool GetModified() const;
    void SetModified(bool value);
    int GetUserRelease() const;
    void SetUserRelease(int release);
    int GetZorvanRelease() const;
    int GetIncrementalRelease() const;
    void SetIncrementalRelease(int release);
    bool GetRecover() const {
        return Recover;
    }
    void SetRecover(bool value) {
        Recover = value;
    }
    clsTcpLogTarget* GetTcpLog() const {
        return TcpLog;
    }
    void SetTcpLog(clsTcpLogTarget* target) {
        TcpLog = target;
    }

    // --- Sessions --------------------------------------------------------------
    int GetUserId() const {
        return UserId;
    }
    void SetUserId(int id);
    int GetPeerUserID(const quilbase::clsString& name) const;
    bool IsLogged(const quilbase::clsString& name, const int id) const;

    void Log2Tcp(const quilbase::clsString& text) const;
    bool NotifyMe(const clsNotifyMessage* message);
    void Dispatch(void* message) override;

    clsComponentNotify* GetNotify() const {
        return Notify.get();
    }
    zorvan::clsArchivio* GetEngine() const {
        return Engine.get();
    }

    // --- Published fields --------------------------------------------------------
    bool AutoSave = false;
    // A load links the databases the archive's ZSYSODBC names: set only on
    // the component that holds the archive the user opens as theirs, never
    // on one that reads files from outside (imports, merges, templates,
    // tariff files).
    bool LinkOdbc = false;
    // The file the component is connected to is marked as in use (invariant
    // 6): set only on the component that holds the archive the user opens as
    // theirs to write.
    bool MarkInUse = false;
    bool BackupOnSaving = false;
    TZorvanArchiveOptions Options;
    bool UseSysTrash = false;
    bool VerifyOnSave = false;
    quilbase::clsString BlobFolder;
    quilbase::clsString NotifyMail;
    quilbase::clsString NotifySubject;
    quilbase::clsString NotifyCC;
    quilbase::clsString NotifyHiddenCC;
    quilbase::clsString NotifyBody;
    TZorvanArchive* SyncArchive = nullptr;
    int Key;

protected:
    bool GuardC() const {
        return Engine && FConnected;
    }
    bool GuardS() const;
    bool GuardE() const {
        return Engine != nullptr;
    }
    bool IsDestroying() const;

    // Tells the registered clients (by their masks) of a change.
    void NotifyClients(enmNotifyMessage kind);
    // A linked component that goes is dropped from the hub.
    void Notification(TComponent* component, TOperation operation) override;
    // A derived client whose engine is loaded again elsewhere (a remote
    // archive) counts that load here (invariant 4).
    void CountEngineLoad() {
        ++LoadCount;
    }
    // A derived client whose saves are made elsewhere (a remote archive)
    // keeps the reason the other side gave (GetSaveError).
    void SetSaveError(const quilbase::clsString& reason) {
        SaveError = reason;
    }

private:
    // A save is due before a load or a change of path: AutoSave is set and
    // the connected engine holds unsaved changes.
    bool SaveIsDue() const;
    // Drops the peer texts whose session is gone.
    void ForgetEndedPeers();
    // One save of the engine's archive to path; a failure leaves its reason
    // in SaveError, a file written without its folder synced in
    // UnconfirmedSave.
    bool SaveOnce(const quilbase::clsString& path, const TZorvanSaveOptions& options,
                  const quilbase::clsString& tables);

    // Takes the mark of FArchive after a load that connects, or lets go of
    // the one held (invariant 6).
    void MarkConnected(bool connected);
    // Why a save to path would write over work this component never read
    // (invariants 6 and 7); empty when it would not.
    quilbase::clsString OthersWork(const quilbase::clsString& path) const;
    // Who holds the file at path, when another open file holds its mark, as
    // a save's refusal says it; empty when none does, or this component does.
    quilbase::clsString HeldElsewhere(const quilbase::clsString& path) const;
    // Why a save may not go over the file that did not load whole, by how
    // its load ended (invariant 5).
    quilbase::clsString DamagedRefusal() const;

    quilbase::clsString FArchive;
    quilbase::clsString SaveError;
    quilbase::clsString UnconfirmedSave;
    quilbase::clsString DamagedFile;
    quilbase::clsString HeldBy;
    // Why the file the component is connected to was loaded to be read only
    // (invariant 6); empty when it was loaded to be written.
    quilbase::clsString ReadOnlyWhy;
    int LoadAnswer = -1;
    std::unique_ptr<quilbase::clsInUseMark> Mark;
    quilbase::clsIntegers Peers;
    int UserId = 0;
    bool Recover = false;
    clsTcpLogTarget* TcpLog = nullptr;
    bool FConnected = false;
    std::uint64_t LoadCount = 0;
    std::unique_ptr<zorvan::clsArchivio> Engine;
    std::unique_ptr<clsComponentNotify> Notify;
};

// Positions of the operations in the virtual table.
enum class ZorvanOp : int {
#define ZORVAN_OP(pos, id, name, result, args, qual, kind) id = pos,
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP
};

// The positions of the operations, in the order of the table.
inline constexpr int kZorvanPositions[] = {
#define ZORVAN_OP(pos, id, name, result, args, qual, kind) pos,
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP
};

// The operations the remote protocol gives no number: they take objects of
// the caller's process (C texts, a mail's kind), so a client always runs
// them on its own archive.
inline constexpr ZorvanOp kZorvanUnnumbered[] = {ZorvanOp::CreateTablesFromStrings,
                                                 ZorvanOp::StoreMail};

// The number a peer sends for the first operation of the table.
inline constexpr int kZorvanFirstCommand = 3;

// The remote command number of the operation at a position: the operations
// are numbered in the order of the table from kZorvanFirstCommand, those of
// kZorvanUnnumbered left out; -1 for those and for a position the table
// lacks. A row added after the last takes the next number and moves none
// of the others (the remote tests pin the numbers a peer sends).
constexpr int ZorvanRemoteCommand(int position) {
    int command = kZorvanFirstCommand;
    for (const int at : kZorvanPositions) {
        bool numbered = true;
        for (const ZorvanOp op : kZorvanUnnumbered)
            numbered = numbered && static_cast<int>(op) != at;
        if (at == position) return numbered ? command : -1;
        if (numbered) ++command;
    }
    return -1;
}
