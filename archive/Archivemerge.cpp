// Archivemerge: another archive file merged into this one.
//
// The other file is loaded into a private archive (its own key, no system
// tables, no trash, no blob folder); then every sound table it holds is
// created here when missing and its rows merged by row id. Only memory
// changes: the next save writes the result. Blob side files are not copied.
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <exception>
#include <memory>
#include <new>

namespace zorvan {

using quilbase::clsString;
using quilbase::clsStrings;

bool clsArchivio::MergeArchive(const clsString& path, const clsString& tables) {
    std::unique_ptr<clsArchivio> other(new (std::nothrow) clsArchivio);
    if (!other) return false;
    clsLoadArchive options;
    options.archiveKey = archiveKey_;
    // Anything but a whole load (missing, newer, cut, damaged or foreign
    // file) merges nothing.
    if (other->LoadArchive(path, options) != kLoadOk) return false;

    clsStrings wanted;
    clsStrings pieces;
    if (tables.Length() != 0) pieces.Split(tables, ',', clsStrings::kSplitValue, true);
    for (int i = 0; i < pieces.Count(); ++i)
        wanted.Put(pieces.ValueAt(i), pieces.ValueAt(i), false);

    NamedRowSets* names = other->GetOwner() ? other->GetOwner()->GetNamedRowSets() : nullptr;
    for (int i = 0; names && i < names->Count(); ++i) {
        clsRowSet* theirs = names->GetValue(i);
        if (!theirs || theirs->IsDamaged()) continue;
        const clsString name = theirs->GetName();
        if (wanted.Count() != 0 && wanted.Find(name) < 0) continue;
        try {
            clsRowSet* mine = FindRowSet(name);
            if (!mine) {
                clsTableInfo definition;
                theirs->GetTableInfo(definition);
                CreateTable(definition);
                mine = FindRowSet(name);
            }
            if (mine) {
                mine->MergeRows(*theirs, true);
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
