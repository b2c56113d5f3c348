#include "components/data/Zorvanarchive.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Fileinuse.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Numbertext.h"
#include "QuilBase/Scopes.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "components/data/Tcplogtarget.h"
#include "platform/vcl/core/Messages.h"
#include "win/Winpath.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

using quilbase::clsString;
using zorvan::clsArchivio;

TZorvanArchive::TZorvanArchive(TComponent* owner)
    : TComponent(owner), Key(quilbase::GetArchiveSettings().defaultKey) {
    Engine = std::make_unique<clsArchivio>();
    Engine->SetBlobFolder(BlobFolder);
    Notify = std::make_unique<clsComponentNotify>(this);
}

TZorvanArchive::~TZorvanArchive() {
    Destroying();
    SetConnected(false);
    // The hub goes first: its clients hear kind 8 and its sources kind 2048
    // while the engine still exists.
    Notify.reset();
    Engine.reset();
}

bool TZorvanArchive::GuardS() const {
    return GuardC() && Engine->GetCurrentUser() != nullptr;
}

bool TZorvanArchive::IsDestroying() const {
    return ComponentState().Contains(csDestroying);
}

void TZorvanArchive::NotifyClients(enmNotifyMessage kind) {
    if (Notify) Notify->Notify(kind);
}

// --- Path and connection -------------------------------------------------------

void TZorvanArchive::SetArchive(const clsString& path) {
    // A copy first: path may be this component's own text, which is cleared
    // below while the connection ends.
    const clsString wanted = path;
    const bool due = SaveIsDue();
    if (!TestForSave() && due) return; // the pending changes stay with their file
    FArchive = clsString();
    SetConnected(false);
    FArchive = wanted;
}

void TZorvanArchive::SetConnected(bool value) {
    if (value == FConnected) return;
    // A failed attempt leaves the component as it was.
    quilbase::Quietly([&] {
        const bool result = value ? Reload(false) : false;
        FConnected = result;
        MarkConnected(result);
        if (!IsDestroying()) NotifyClients(result ? nmConnected : nmDisconnected);
    });
}

namespace {

// Why no mark could be made beside a file, from what the system answered.
clsString NoMarkWords(const clsString& path, int error) {
    const clsString mark = quilbase::clsInUseMark::MarkOf(path);
    switch (error) {
    case EISDIR:
        return "al posto del suo segno di file aperto, " + mark + ", c'\xE8 una cartella";
    case EACCES:
    case EPERM:
    case EROFS:
        return "il suo segno di file aperto, " + mark + ", non si pu\xF2 scrivere";
    default:
        return "il disco non tiene il segno che dice agli altri programmi che il file \xE8 "
               "aperto";
    }
}

} // namespace

void TZorvanArchive::MarkConnected(bool connected) {
    HeldBy.Clear();
    ReadOnlyWhy.Clear();
    if (!connected || !MarkInUse) {
        if (Mark) Mark->Release();
        return;
    }
    if (!Mark) Mark = std::make_unique<quilbase::clsInUseMark>();
    quilbase::InUseHolder holder;
    switch (Mark->Take(FArchive, &holder)) {
    case quilbase::clsInUseMark::Taken::yes:
        break;
    case quilbase::clsInUseMark::Taken::heldByOther:
        HeldBy = HolderText(holder);
        ReadOnlyWhy = "quando \xE8 stato aperto qui era aperto in un altro programma (" + HeldBy +
                      "), quindi qui resta in sola lettura finch\xE9 non lo riapri";
        break;
    case quilbase::clsInUseMark::Taken::noMark:
        // With no mark to keep others off, the file is read only; while it
        // cannot be written anyway, that is what is said (OthersWork).
        ReadOnlyWhy = "non si pu\xF2 segnare come aperto da questo programma (" +
                      NoMarkWords(FArchive, Mark->NoMarkError()) +
                      "), e senza quel segno un altro programma potrebbe scriverlo nello "
                      "stesso momento";
        break;
    }
}

bool TZorvanArchive::LoadArchive() {
    // Counted before anything can fail: a load that stops part-way has
    // already dropped the engine's sessions.
    CountEngineLoad();
    // The sessions the peer texts named go with the load.
    Peers.Clear(true);
    if (!Engine) return false;
    clsArchivio::clsLoadArchive options;
    options.blobFolder = BlobFolder;
    options.archiveKey = Key;
    options.recover = Recover;
    options.createSystemTables = true;
    options.useTrash = UseSysTrash;
    options.linkOdbc = LinkOdbc;
    DamagedFile.Clear();
    const int answer = Engine->LoadArchive(FArchive, options);
    LoadAnswer = answer;
    // What was there and did not load whole (invariant 5).
    if ((answer == clsArchivio::kLoadOk && Engine->IsCorrupted()) ||
        (answer != clsArchivio::kLoadOk && answer != clsArchivio::kLoadNoFile))
        DamagedFile = FArchive;
    const bool whole = answer == clsArchivio::kLoadOk;
    // A load that keeps the connection moves the mark along with it.
    if (FConnected) MarkConnected(whole);
    return whole;
}

std::uint64_t TZorvanArchive::GetChangeCount() const {
    return Engine ? Engine->GetChangeCount() : 0;
}

bool TZorvanArchive::WouldOverwriteDamaged(const clsString& path) const {
    if (DamagedFile.IsEmpty() || path.IsEmpty()) return false;
    const std::string wanted = OsPath(path.View());
    const std::string damaged = OsPath(DamagedFile.View());
    if (wanted == damaged) return true;
    // Another spelling of the same file (a link, a relative path).
    std::error_code error;
    return std::filesystem::equivalent(wanted, damaged, error) && !error;
}

quilbase::clsString TZorvanArchive::HolderText(const quilbase::InUseHolder& holder) {
    clsString text = holder.program.IsEmpty() ? clsString("un programma") : holder.program;
    if (!holder.user.IsEmpty()) text += " dell'utente " + holder.user;
    if (!holder.computer.IsEmpty()) text += " sul computer " + holder.computer;
    if (holder.process > 0)
        text += " (processo " + quilbase::KindText(quilbase::NumberKind::kKey, holder.process) + ")";
    quilbase::clsDateTime since;
    if (holder.since > 0 && since.SetFromTime(holder.since)) text += ", dal " + since.Text();
    return text;
}

quilbase::clsString TZorvanArchive::OthersWork(const clsString& path) const {
    std::time_t changed = 0;
    if (Engine && Engine->ChangedOnDisk(path, &changed)) {
        // A file moved in its place may carry a time from before the reading:
        // then no time is said.
        quilbase::clsDateTime when;
        return "\xE8 stato cambiato sul disco" +
               (changed > 0 && when.SetFromTime(changed)
                    ? " il " + when.DateText() + " alle " + when.TimeText()
                    : clsString()) +
               ", dopo che \xE8 stato letto qui (lo ha salvato un altro programma, o vi \xE8 "
               "stata copiata sopra un'altra versione): salvandoci sopra si perderebbe quel "
               "lavoro";
    }
    if (clsString held = HeldElsewhere(path); !held.IsEmpty()) return held;
    if (!ReadOnlyWhy.IsEmpty() && FConnected &&
        quilbase::BlockOf(path) == quilbase::ReplaceBlock::none &&
        quilbase::FileBehind(path) == quilbase::FileBehind(FArchive))
        return ReadOnlyWhy;
    return clsString();
}

quilbase::clsString TZorvanArchive::HeldElsewhere(const clsString& path) const {
    // Its own mark holds nobody off, by whatever name the file is reached;
    // a link that leads elsewhere since it was taken reaches another's.
    if (Mark && !Mark->MarkName().IsEmpty() &&
        Mark->MarkName() == quilbase::clsInUseMark::MarkOf(path))
        return clsString();
    quilbase::InUseHolder holder;
    if (!quilbase::clsInUseMark::HeldByOther(path, &holder)) return clsString();
    return "\xE8 aperto in un altro programma: " + HolderText(holder);
}

quilbase::clsString TZorvanArchive::WhyNotWritable(const clsString& path) const {
    if (WouldOverwriteDamaged(path)) return DamagedRefusal();
    if (clsString others = OthersWork(path); !others.IsEmpty()) return others;
    switch (quilbase::BlockOf(path)) {
    case quilbase::ReplaceBlock::none:
        return clsString();
    case quilbase::ReplaceBlock::fileReadOnly:
        return "il file \xE8 in sola lettura";
    case quilbase::ReplaceBlock::folderReadOnly:
        return "la cartella " + quilbase::BlockingFolder(path) + " \xE8 in sola lettura";
    case quilbase::ReplaceBlock::folderAtPath:
        return "al suo posto c'\xE8 una cartella";
    case quilbase::ReplaceBlock::folderIsFile:
        return "la sua cartella " + quilbase::BlockingFolder(path) + " \xE8 un file";
    case quilbase::ReplaceBlock::folderMissing:
        return "la cartella " + quilbase::BlockingFolder(path) + " non esiste";
    case quilbase::ReplaceBlock::linkToNothing:
        return LinkToNothing(path);
    }
    return clsString();
}

quilbase::clsString TZorvanArchive::LinkToNothing(const clsString& path) {
    if (quilbase::LinksGoRound(path))
        return "\xE8 un collegamento che non porta a nessun file: rimanda di collegamento in "
               "collegamento senza fine";
    return "rimanda a " + quilbase::LinkTarget(path) +
           ", che non c'\xE8: forse \xE8 su un disco non collegato";
}

bool TZorvanArchive::SaveIsDue() const {
    return Engine && FConnected && AutoSave && Engine->GetModified();
}

bool TZorvanArchive::Reload(const bool connect) {
    if (!Engine || IsDestroying()) return false;
    try {
        const bool due = SaveIsDue();
        if (!TestForSave() && due) return false; // never load over unsaved changes
        const bool loaded = LoadArchive();
        // A failed load leaves the engine without the archive, so a connected
        // component lets go of it even when it was not asked to connect.
        if (connect || (!loaded && FConnected)) SetConnected(loaded);
        return loaded;
    } catch (...) {
        SetConnected(false);
        return false;
    }
}

int TZorvanArchive::DiscardChanges() {
    if (!GuardC()) return -1;
    // The engine answers a failed load with its code; it raises nothing here.
    if (LoadArchive()) return 1;
    SetConnected(false);
    return 0;
}

bool TZorvanArchive::TestForSave() {
    if (!SaveIsDue()) return false;
    return SaveOnce(FArchive, {}, clsString());
}

// --- Properties ------------------------------------------------------------------

bool TZorvanArchive::GetModified() const {
    return GuardC() && Engine->GetModified();
}

void TZorvanArchive::SetModified(bool value) {
    if (value && GuardC() && !Engine->GetModified()) Engine->SetModified();
}

int TZorvanArchive::GetUserRelease() const {
    return GuardC() ? Engine->GetUserRelease() : -1;
}

void TZorvanArchive::SetUserRelease(int release) {
    if (GuardC()) Engine->SetUserRelease(release);
}

int TZorvanArchive::GetZorvanRelease() const {
    return GuardC() ? Engine->GetVersion() : -1;
}

int TZorvanArchive::GetIncrementalRelease() const {
    return GuardC() ? Engine->GetIncrementalRelease() : 0;
}

void TZorvanArchive::SetIncrementalRelease(int release) {
    if (GuardC()) Engine->SetIncrementalRelease(release);
}

// --- Sessions ----------------------------------------------------------------------

int TZorvanArchive::Login(const clsString& name, const clsString& /*second*/,
                          const clsString& /*third*/) {
    if (!GuardE()) return -1;
    SetUserId(Engine->Login());
    if (UserId < 0) {
        Log2Tcp(clsString("can't login ") + name);
    } else {
        // A peer text names its latest session: the loopback hands a closed
        // connection's address to a new one at once.
        const int at = Peers.Find(name);
        if (int* known = at >= 0 ? Peers.GetValue(at) : nullptr)
            *known = UserId;
        else
            Peers.Put(name, UserId);
        Log2Tcp(clsString("login ") + name);
    }
    return UserId;
}

void TZorvanArchive::SetUserId(int id) {
    UserId = id;
    if (Engine) Engine->SetUserId(id);
}

int TZorvanArchive::GetPeerUserID(const clsString& name) const {
    const int at = Peers.Find(name);
    return at < 0 ? -1 : Peers.ValueAt(at);
}

bool TZorvanArchive::IsLogged(const clsString& name, const int id) const {
    return id >= 0 && GetPeerUserID(name) == id;
}

bool TZorvanArchive::RemoveUser(const int id) {
    if (!GuardC() || id == -1) return false;
    const bool removed = Engine->RemoveUser(id);
    if (removed) ForgetEndedPeers();
    return removed;
}

void TZorvanArchive::ForgetEndedPeers() {
    // A peer text names a session only while it lives; the index of one
    // removed is never handed out again, so its entry would only grow the
    // list, by one for every connection that ever logged in.
    for (int i = Peers.Count() - 1; i >= 0; --i)
        if (!Engine || !Engine->GetUser(Peers.ValueAt(i))) Peers.DeleteAt(i, {.pack = true});
}

bool TZorvanArchive::RemovePeerUser(const clsString& name) {
    const int id = name == clsString("*") ? -2 : GetPeerUserID(name);
    return RemoveUser(id);
}

// --- Log and notifications ------------------------------------------------------------

void TZorvanArchive::Log2Tcp(const clsString& text) const {
    if (TcpLog && TcpLog->GetConnected()) TcpLog->SendMessage(text);
}

bool TZorvanArchive::NotifyMe(const clsNotifyMessage* message) {
    if (!message) return false;
    return quilbase::Quietly(false, [&] {
        switch (message->Kind) {
        case nmDisconnected:
            SetConnected(false);
            break;
        case nmConnected:
            SetConnected(true);
            return true; // not passed on
        case nmReloaded:
        case nmStructureChanged:
        case nmReloadRequest:
            Reload(true);
            break;
        case nmSourceDestroyed:
            SetConnected(false);
            Notify->RemoveSource(message->Sender);
            break;
        case nmClientRemoved:
            Notify->RemoveClient(message->Sender);
            break;
        default:
            break;
        }
        Notify->Broadcast(message);
        return true;
    });
}

void TZorvanArchive::Notification(TComponent* component, TOperation operation) {
    // A client freed together with this component (one owner freeing both)
    // could not tell the hub itself.
    if (operation == opRemove && Notify) Notify->Forget(component);
    TComponent::Notification(component, operation);
}

void TZorvanArchive::Dispatch(void* message) {
    if (ReceiveNotification(this, Notify.get(), message,
                            [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TComponent::Dispatch(message);
}
