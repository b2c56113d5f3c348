// Archivemerge: another archive file merged into this one.
//
// The other file is loaded into a private archive (its own key, no system
// tables, no trash, no blob folder); then every table it holds is created
// here when missing and its rows merged by row id. Only memory changes: the
// next save writes the result. Blob side files are not copied.
//
// Invariants:
//   1. A file that did not load whole (missing, newer, cut, foreign, or read
//      only in part: IsCorrupted) merges nothing.
//   2. A row whose linked field (Name=Table.Key:...) names a row that neither
//      this archive holds nor the merge brings is left out: it would refer
//      to nothing, or to another row that happens to have that key. 0 and
//      an empty value refer to nothing and are kept; so are links to a
//      table neither archive has.
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clslinkedfield.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace zorvan {

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// A linked field that names the key of another table: its column here.
struct ParentLink {
    int column;
    clsString table;
    clsString key;
};

std::vector<ParentLink> ParentLinks(const clsRowSet& table) {
    std::vector<ParentLink> links;
    clsStrings pieces;
    clsLinkedField::SplitDefinitions(table.GetLinkedFieldsText(), pieces);
    for (int i = 0; i < pieces.Count(); ++i) {
        const clsLinkedField link(nullptr, pieces.ValueAt(i));
        const int column = table.FindField(link.GetName());
        if (column >= 0 && !link.GetTable().IsEmpty() && !link.GetKeyField().IsEmpty())
            links.push_back({column, link.GetTable(), link.GetKeyField()});
    }
    return links;
}

// Adds the texts of a table's key field, its live rows only; false when
// the table or the field is missing.
bool AddKeys(const clsRowSet* table, const clsString& key, std::unordered_set<std::string>& keys) {
    const int column = table ? table->FindField(key) : -1;
    if (column < 0) return false;
    for (int r = 0; r < table->GetRowCount(); ++r)
        if (!table->IsRowDeleted(r)) keys.insert(table->GetTextField(column, r).ToStd());
    return true;
}

bool RefersToNothing(const clsString& value) {
    return value.IsEmpty() || value.ToStd() == "0";
}

} // namespace

bool clsArchivio::MergeArchive(const clsString& path, const clsString& tables, int* leftOut) {
    if (leftOut) *leftOut = 0;
    std::unique_ptr<clsArchivio> other(new (std::nothrow) clsArchivio);
    if (!other) return false;
    clsLoadArchive options;
    options.archiveKey = archiveKey_;
    if (other->LoadArchive(path, options) != kLoadOk || other->IsCorrupted()) return false;

    clsStrings wanted;
    clsStrings pieces;
    if (tables.Length() != 0) pieces.Split(tables, ',', clsStrings::kSplitValue, {.trim = true});
    for (int i = 0; i < pieces.Count(); ++i)
        wanted.Put(pieces.ValueAt(i), pieces.ValueAt(i), false);
    const auto merged = [&](const clsRowSet* theirs) {
        return theirs && !theirs->IsDamaged() &&
               (wanted.Count() == 0 || wanted.Find(theirs->GetName()) >= 0);
    };

    // The keys a parent table holds here or brings, read once; a table
    // neither archive has judges nothing (invariant 2).
    std::map<std::string, std::unordered_set<std::string>> parentKeys;
    std::map<std::string, bool> parentKnown;
    const auto parentHolds = [&](const ParentLink& link, const clsString& value) {
        const std::string id = link.table.ToStd() + "\t" + link.key.ToStd();
        auto known = parentKnown.find(id);
        if (known == parentKnown.end()) {
            std::unordered_set<std::string>& keys = parentKeys[id];
            const clsRowSet* theirs = other->FindRowSet(link.table);
            const bool here = AddKeys(FindRowSet(link.table), link.key, keys);
            if (merged(theirs)) AddKeys(theirs, link.key, keys);
            known =
                parentKnown.emplace(id, here || (theirs && theirs->FindField(link.key) >= 0)).first;
        }
        return !known->second || parentKeys[id].count(value.ToStd()) != 0;
    };

    NamedRowSets* names = other->GetOwner() ? other->GetOwner()->GetNamedRowSets() : nullptr;
    std::vector<std::pair<clsRowSet*, std::vector<ParentLink>>> toMerge;
    for (int i = 0; names && i < names->Count(); ++i)
        if (clsRowSet* theirs = names->GetValue(i); merged(theirs))
            toMerge.emplace_back(theirs, ParentLinks(*theirs));
    for (auto& [theirs, links] : toMerge) {
        const clsString name = theirs->GetName();
        const auto take = [&, theirs = theirs, &links = links](int row) {
            for (const ParentLink& link : links) {
                const clsString value = theirs->GetTextField(link.column, row);
                if (RefersToNothing(value) || parentHolds(link, value)) continue;
                if (leftOut) ++*leftOut;
                return false;
            }
            return true;
        };
        try {
            clsRowSet* mine = FindRowSet(name);
            if (!mine) {
                clsTableInfo definition;
                theirs->GetTableInfo(definition);
                CreateTable(definition);
                mine = FindRowSet(name);
            }
            if (mine) {
                mine->MergeRows(*theirs, true, take);
                SetModified();
            }
        } catch (const std::exception&) {
            // A table that fails stops its own merge only.
        }
    }

    // Table ids are the other archive's own: they name tables here only when
    // both files are the same archive.
    if (other->GetArchiveId() == archiveId_) {
        quilbase::clsTArray<unsigned int>& deleted = other->GetDeletedObjects();
        for (int i = 0; i < deleted.Count(); ++i)
            if (const unsigned int* id = deleted.ItemPointer(i))
                RemoveTableById(static_cast<std::int32_t>(*id));
    }
    return true;
}

} // namespace zorvan
