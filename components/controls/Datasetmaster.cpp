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
#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvaninput.h"
#include "components/data/Zorvanscope.h"
#include "table/Clslinkedfield.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;
using zorvan::clsLinkedField;
using zorvan::clsMaster;


void TZorvanDataSet::SetMasterSource(TZorvanDataSet* value) {
    // A data set is refused as its own master: Owner climbs FMasterSource until it is null and
    // would circle here.
    if (value == FMasterSource || value == this) return;
    TZorvanDataSet* old = FMasterSource;
    FMasterSource = value;
    // FMasterSource already holds the new master, so the hub of the former one has to come from
    // old. Either side may be null.
    LinkSource(this, GetNotify(), "FMasterSource", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

// Reloads nothing by itself: the condition counts from the next ReloadFromMasterSources, which
// passes it to the archive.
void TZorvanDataSet::SetMasterExtraWhere(const AnsiString& value) {
    if (value != FMasterExtraWhere) FMasterExtraWhere = value;
}

// Binds this detail to its master's query and loads its rows anew. The result is the archive's, or
// -1 when there is no archive, no master or no open handle; only the missing archive also skips
// the Refresh at the end.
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
    // The links are built afresh on each reload, so a changed MasterFields takes effect here. The
    // handle is tested again below because the opening above may have failed.
    ClearMasterSources();
    int result = -1;
    if (FMasterSource && Handle() >= 0) {
        const int master = FMasterSource->GetSqlId();
        // A master without a query binds nothing: the detail holds every row.
        if (master >= 0)
            for (const TMasterLink& link : MasterLinks())
                AddMasterSource(clsMaster(master, link.master, link.detail));
        result = FZorvanArchive->SqlReloadFromMasterSources(Handle(), ToCls(FSql),
                                                            ToCls(FMasterExtraWhere));
        // Comes before Refresh, so that the table info is already renewed when listeners react to
        // nmReloaded.
        ReloadTableInfo();
    }
    Refresh(nmReloaded);
    return result;
}

// Splits MasterFields into pairs of master and detail field. "cust,customer;year" gives {cust,
// customer} and {year, year}: a missing detail name repeats the master's, and an item without a
// master name is skipped.
std::vector<TZorvanDataSet::TMasterLink> TZorvanDataSet::MasterLinks() const {
    std::vector<TMasterLink> links;
    clsStrings items;
    items.Split(ToCls(MasterFields), ';');
    for (int i = 0; i < items.Count(); ++i) {
        const clsString item = items.ValueAt(i);
        const int comma = item.Find(',');
        const clsString master = comma < 0 ? item : quilbase::Left(item, comma);
        const clsString detail = comma < 0 ? clsString() : quilbase::SubString(item, comma + 1);
        if (master.IsEmpty()) continue;
        links.push_back({master, detail.IsEmpty() ? master : detail});
    }
    return links;
}

// Finds the master row that supplies the key in a column. The same column name is compared,
// ignoring case, with the detail side of the links at each level, so the nearest master that binds
// it wins.
std::optional<TZorvanDataSet::TOwner> TZorvanDataSet::Owner(const int column) {
    if (column < 0 || !FMasterSource) return std::nullopt;
    const AnsiString name = ToAnsi(GetFieldName(column));
    // Each level binds its detail's column to its master's: the row holds
    // the key of every master above it that it names.
    for (TZorvanDataSet* detail = this; detail && detail->FMasterSource;
         detail = detail->FMasterSource) {
        TZorvanDataSet* master = detail->FMasterSource;
        for (const TMasterLink& link : detail->MasterLinks()) {
            if (!SameText(ToAnsi(link.detail), name)) continue;
            // The first matching link settles the search: without a current row or a key there, no
            // higher level is tried.
            if (!master->GetConnected() || master->GetCurrentRow() < 0) return std::nullopt;
            const clsString key = master->GetTextFieldByName(link.master, kCurrentRow, kPlainField);
            if (key.IsEmpty()) return std::nullopt;
            return TOwner{key, master, link.master};
        }
    }
    return std::nullopt;
}

// Finds a quoted text to show for a key: first among the choices of the column's linked field,
// then in the owning master's table. The result is empty when neither yields one.
AnsiString TZorvanDataSet::OwnerName(const int column, const clsString& key, LinkKeys& seen) {
    // Setting bit 0x20 lowers an ASCII letter, so 'L' and 'l' both count as numeric.
    const bool numeric = (GetFieldTypeByColumn(column) | 0x20) == 'l';
    const std::string wanted = LinkKeyText(key, numeric);
    // With kNoRow the condition's fields take their values from the master, since no row of this
    // data set is in question.
    if (const LinkLookup* lookup = LinkedChoices(column, ValuesAt(kNoRow), seen);
        lookup && lookup->choices)
        for (const LinkChoice& choice : *lookup->choices)
            if (choice.key == wanted) return "\"" + ToAnsi(choice.text) + "\"";
    const std::optional<TOwner> owner = Owner(column);
    zorvan::clsTableInfo info;
    // The key goes into the statement below without quotes, so only plain digits may pass: "42" is
    // looked up, "-5" and "A1" are not.
    const bool digits = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
    if (owner && digits && FZorvanArchive &&
        FZorvanArchive->SqlGetSourceTableInfo(owner->master->Handle(), info))
        for (int c = 0; c < info.GetFieldCount(); ++c) {
            const clsString field = info.GetFieldName(c);
            // The first column of a type other than 'l' serves as the name. One query decides: if
            // it fails or finds no row, the loop ends without trying the next column.
            if ((info.GetFieldTypeByName(field) | 0x20) == 'l') continue;
            const TZorvanQueryHandle query(*FZorvanArchive,
                                           "select " + field + " from " + info.GetName() +
                                               " where " + owner->masterField + "=" +
                                               clsString(wanted.c_str()));
            if (!query.Valid() || FZorvanArchive->SqlEof(query.Get())) break;
            return "\"" +
                   ToAnsi(FZorvanArchive->SqlGetTextFieldByColumn(query.Get(), 0, kPlainField)) +
                   "\"";
        }
    return AnsiString();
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
    // FLinkedFields keeps the archive's own form of the definitions, not the text passed in. The
    // comparison above is made against that form, so repeating the same text may set it again.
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

// Returns a reader of one row's values by field name, which falls back to the master for an empty
// or "0" value: a held "7" stays "7", while "0" gives way to the master's "12". The reader
// captures this and must not outlive the data set.
TZorvanDataSet::RowValue TZorvanDataSet::ValuesAt(const int row) {
    return [this, row](const clsString& field) {
        const clsString held =
            row == kNoRow ? clsString() : GetTextFieldByName(field, row, kPlainField);
        // A key of 0 names no row: the row stands for none of its own.
        return held.IsEmpty() || held == "0" ? MasterValue(field) : held;
    };
}

// Looks one level up only, unlike Owner. The master's table info is asked first, so a field the
// master lacks gives an empty value without a read.
clsString TZorvanDataSet::MasterValue(const clsString& field) {
    if (!FMasterSource || !FMasterSource->FTableInfo ||
        FMasterSource->FTableInfo->FindField(field) < 0)
        return clsString();
    return FMasterSource->GetTextFieldByName(field, kCurrentRow, kPlainField);
}

// Finds the choices a column's linked field allows. Null means that no definition applies; a
// lookup without choices means that its query could not be run, which differs from a query that
// found no rows. The pointer leads into seen and must not be used after seen is gone.
const TZorvanDataSet::LinkLookup*
TZorvanDataSet::LinkedChoices(const int column, const RowValue& rowValue, LinkKeys& seen) {
    if (column < 0 || !FZorvanArchive || !GetConnected()) return nullptr;
    // Gathered once for each LinkKeys, so checking many rows with one seen reads the definitions a
    // single time. Changed definitions need a fresh LinkKeys.
    if (!seen.definitions) {
        // The query's own definitions and, on a data set without a master,
        // those merged into it.
        clsStrings& definitions = seen.definitions.emplace();
        GetLinkedFields(definitions);
        clsStrings extra;
        if (!FMasterSource) clsLinkedField::SplitDefinitions(ToCls(LinkedFieldsExtra), extra);
        for (int i = 0; i < extra.Count(); ++i)
            definitions.Add(extra.ValueAt(i));
    }
    const clsString name = GetFieldName(column);
    const bool numeric = (GetFieldTypeByColumn(column) | 0x20) == 'l';
    for (int i = 0; i < seen.definitions->Count(); ++i) {
        const clsString definition = seen.definitions->ValueAt(i);
        clsLinkedField link(nullptr, definition);
        // The first definition that bears the column's name decides, as both branches below
        // return.
        if (!SameText(ToAnsi(link.GetName()), ToAnsi(name))) continue;
        if (!link.GetFixedList().IsEmpty()) {
            // A fixed list does not depend on the row, so the definition text alone is the key
            // under which it is kept.
            auto [at, fresh] = seen.read.try_emplace(definition.ToStd());
            if (fresh) {
                at->second.fixedList = true;
                link.Load(kNoRow);
                auto& choices = at->second.choices.emplace();
                const clsStrings& list = link.GetLookup();
                for (int k = 0; k < list.Count(); ++k)
                    if (const clsString* code = list.GetKey(k))
                        choices.push_back({LinkKeyText(*code, numeric), list.ValueAt(k)});
            }
            return &at->second;
        }
        // Names that start with '@' are computed by the archive; the others come from the row
        // being checked.
        const auto valueOf = [&](const clsString& field) {
            return field.First() == '@' ? FZorvanArchive->Compute(field) : rowValue(field);
        };
        // Filters for this column are joined on before the condition is filled, so their field
        // references are filled too: "a=1" with the filter "b=2" becomes "a=1 and b=2".
        clsString condition = link.GetCondition();
        for (const auto& [field, filter] : FLinkFilters)
            if (SameText(ToAnsi(field), ToAnsi(name)))
                condition = condition.IsEmpty() ? filter : condition + " and " + filter;
        const clsString statement =
            link.BuildStatement(clsLinkedField::FillCondition(condition, kCurrentRow, valueOf));
        // Kept under the finished statement, so rows that fill the condition alike share one read,
        // while other values lead to another. A failed query is remembered too and is not run
        // again for the same seen.
        auto [at, fresh] = seen.read.try_emplace(statement.ToStd());
        if (fresh) {
            const TZorvanQueryHandle query(*FZorvanArchive, statement);
            if (query.Valid()) {
                // Created only once the query is valid: an empty list refuses every key but 0,
                // whereas absent choices refuse nothing.
                auto& choices = at->second.choices.emplace();
                for (const int h = query.Get(); !FZorvanArchive->SqlEof(h);
                     FZorvanArchive->SqlNext(h))
                    choices.push_back({LinkKeyText(FZorvanArchive->SqlGetTextFieldByName(
                                                   h, link.GetKeyField(), kPlainField),
                                               numeric),
                                       FZorvanArchive->SqlGetTextFieldByName(
                                           h, link.GetDescriptionField(), kPlainField)});
            }
        }
        return &at->second;
    }
    return nullptr;
}

// Returns the message that refuses a key, or an empty string when the value may stand. What cannot
// be judged passes: an empty key, a column without a definition, a lookup that could not be read.
// With choices 1 and 2, "2" passes and "3" is refused; "0" passes for a table lookup but must be
// listed in a fixed list.
AnsiString TZorvanDataSet::LinkRefusal(const int column, const clsString& value,
                                       const RowValue& rowValue, LinkKeys& seen) {
    const bool numeric = column >= 0 && (GetFieldTypeByColumn(column) | 0x20) == 'l';
    const std::string key = LinkKeyText(value, numeric);
    if (key.empty()) return AnsiString();
    const LinkLookup* lookup = LinkedChoices(column, rowValue, seen);
    // A table lookup's 0 names no row.
    if (!lookup || !lookup->choices || (!lookup->fixedList && key == "0")) return AnsiString();
    for (const LinkChoice& choice : *lookup->choices)
        if (choice.key == key) return AnsiString();
    return "Il campo \"" + FieldLabel(column) + "\" non ha un valore di chiave \"" + ToAnsi(value) +
           "\".";
}

// Checks one value meant for one row. A value equal to the one already held passes without a
// lookup, so an old key that has left the choices does not block its row.
AnsiString TZorvanDataSet::LinkRefusalAt(const int column, const clsString& value, const int row) {
    if (column < 0) return AnsiString();
    const bool numeric = (GetFieldTypeByColumn(column) | 0x20) == 'l';
    // Both sides go through LinkKeyText, so the comparison is made on the same key form that
    // LinkRefusal uses.
    if (LinkKeyText(GetTextFieldByColumn(column, row, kPlainField), numeric) == LinkKeyText(value, numeric))
        return AnsiString();
    // A fresh LinkKeys makes this check read the definitions and choices anew.
    LinkKeys seen;
    return LinkRefusal(column, value, ValuesAt(row), seen);
}
