// Datasetmaster: the master/detail links and the linked fields of
// TZorvanDataSet (declared in Zorvandataset.h).
//
// The order of one cursor move of a master with one detail: the master sends
// 32 (the detail passes it on); the archive moves the master's cursor; the
// master sends 64; the detail reloads from the master and sends 4 (its
// sources reload); the detail's OnCursorChanged fires; the detail passes the
// master's 64 on; the master's OnCursorChanged fires. A detail of a detail
// follows inside the first detail's kind 4.
#include "QuilBase/Clsstrings.h"
#include "components/controls/Zorvandataset.h"
#include "table/Clsmaster.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;
using zorvan::clsMaster;

void TZorvanDataSet::SetMasterSource(TZorvanDataSet* value) {
    if (value == FMasterSource || value == this) return;
    TZorvanDataSet* old = FMasterSource;
    FMasterSource = value;
    LinkSource(this, GetNotify(), "FMasterSource", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

void TZorvanDataSet::SetMasterExtraWhere(const AnsiString& value) {
    if (value != FMasterExtraWhere) FMasterExtraWhere = value;
}

int TZorvanDataSet::ReloadFromMasterSources() {
    if (!FZorvanArchive) return -1;
    // The rows of another master leave the blank row (invariant 6).
    RemoveBlankRow();
    if (!GetConnected() || Handle() < 0) {
        // The earlier query of this load is ours and reachable by nobody
        // else: left open, every reconnection (each reload of the master)
        // would leave one more result in the session.
        SqlClose();
        OpenQuery(clsString());
    }
    ClearMasterSources();
    int result = -1;
    if (FMasterSource && Handle() >= 0) {
        const int master = FMasterSource->GetSqlId();
        // A master without a query binds nothing: the detail holds every row.
        if (master >= 0) {
            clsStrings items;
            items.Split(ToCls(MasterFields), ';');
            for (int i = 0; i < items.Count(); ++i) {
                const clsString item = items.ValueAt(i);
                const int comma = item.Find(',');
                const clsString masterField = comma < 0 ? item : quilbase::Left(item, comma);
                clsString detailField =
                    comma < 0 ? clsString() : quilbase::SubString(item, comma + 1);
                if (masterField.IsEmpty()) continue;
                if (detailField.IsEmpty()) detailField = masterField;
                AddMasterSource(clsMaster(master, masterField, detailField));
            }
        }
        result = FZorvanArchive->SqlReloadFromMasterSources(Handle(), ToCls(FSql),
                                                            ToCls(FMasterExtraWhere));
        ReloadTableInfo();
    }
    Refresh(nmReloaded);
    return result;
}

void TZorvanDataSet::ClearMasterSources() {
    if (FZorvanArchive) FZorvanArchive->SqlClearMasterSources(Handle());
}

int TZorvanDataSet::AddMasterSource(const clsMaster& link) {
    return FZorvanArchive ? FZorvanArchive->SqlAddMasterSource(Handle(), link) : -1;
}

int TZorvanDataSet::GetMasterDestFields(clsCInts& out) const {
    if (!FZorvanArchive || !GetConnected()) return 0;
    return FZorvanArchive->SqlGetMasterDestFields(Handle(), out);
}

// --- Linked fields -------------------------------------------------------------------

void TZorvanDataSet::SetLinkedFields(const AnsiString& text) {
    if (text == FLinkedFields || !FZorvanArchive || !GetConnected()) return;
    FZorvanArchive->SqlSetLinkedFields(Handle(), ToCls(text));
    FLinkedFields = ToAnsi(FZorvanArchive->SqlGetLinkedFields(Handle()));
}

int TZorvanDataSet::GetLinkedFields(clsStrings& out) const {
    return FZorvanArchive ? FZorvanArchive->SqlGetLinkedFields(Handle(), out) : 0;
}

clsString TZorvanDataSet::GetLinkedFieldValue(const clsString& field, const clsString& key) const {
    return FZorvanArchive ? FZorvanArchive->SqlGetLinkedFieldValue(Handle(), field, key)
                          : clsString();
}

clsString TZorvanDataSet::GetLinkedFieldKey(const clsString& field, const clsString& value) const {
    return FZorvanArchive ? FZorvanArchive->SqlGetLinkedFieldKey(Handle(), field, value)
                          : clsString();
}

int TZorvanDataSet::ReloadLinkedField(const clsString& field, int row) {
    return FZorvanArchive ? FZorvanArchive->SqlReloadLinkedField(Handle(), field, row) : 0;
}

int TZorvanDataSet::GetLinkedFieldValues(const clsString& field, clsStrings& out) const {
    return FZorvanArchive ? FZorvanArchive->SqlGetLinkedFieldValues(Handle(), field, out) : 0;
}
