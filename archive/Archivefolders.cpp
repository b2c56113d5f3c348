// Archivefolders: where the tables of clsArchivio lie in the folder tree.
//
// Each table definition carries the code of its folder; the folders are the
// rows of ZSYSFOLDERS (Code, Name, Parent), code 0 being the root, which has
// no row. Folder code 6 is the trash. The walks up the tree are bounded by
// the number of folder rows, so parents that form a cycle end the walk with
// a failure instead of looping.
#include "QuilBase/Clsstring.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <algorithm>

namespace zorvan {

using quilbase::clsString;

namespace {

constexpr const char* kFolderTable = "ZSYSFOLDERS";

} // namespace

clsString clsArchivio::GetTablePath(const clsString& table) {
    const clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return clsString();
    int code = rowSet->GetFolder();
    const clsQueryHandle query(*this, clsString("select * from ") + kFolderTable, QueryRows::All);
    const int handle = query.Get();
    if (handle < 0) return clsString();
    clsString path;
    // A chain longer than the folder rows must revisit one of them.
    int steps = SqlGetRowCount(handle);
    while (code > 0) {
        if (steps-- <= 0) {
            path.Clear();
            break;
        }
        if (SqlFindRowByIntName(handle, "Code", code, false, true) < 0) break;
        clsString name = SqlGetTextFieldByName(handle, "Name");
        if (!path.IsEmpty()) name += ".";
        path = name + path;
        code = SqlGetIntFieldByName(handle, "Parent");
    }
    return path;
}

int clsArchivio::MoveTable(const clsString& table, const clsString& folder) {
    const int code = GetFolderId(folder);
    if (code < 0) return 0;
    clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return 0;
    clsTableInfo definition;
    rowSet->GetTableInfo(definition);
    definition.SetFolder(code);
    return rowSet->SetTableInfo(definition) ? 1 : 0;
}

int clsArchivio::MoveTables(const clsString& fromFolder, const clsString& toFolder) {
    const int from = GetFolderId(fromFolder);
    const int to = GetFolderId(toFolder);
    if (!owner_ || from == to) return 0;
    int moved = 0;
    NamedRowSets* names = owner_->GetNamedRowSets();
    for (int i = 0; i < names->Count(); ++i) {
        clsRowSet* rowSet = names->GetValue(i);
        if (!rowSet || rowSet->GetKind() != clsRowSet::kKindTable) continue;
        if (rowSet->GetFolder() != from) continue;
        rowSet->SetFolder(to);
        ++moved;
    }
    if (moved > 0) SetModified();
    return moved;
}

bool clsArchivio::RenumberTrashFolder() {
    int highest = -1;
    for (int i = 0; i < rowSets_.Count(); ++i)
        if (const clsRowSet* rowSet = rowSets_.Get(i))
            highest = std::max(highest, static_cast<int>(rowSet->GetFolder()));
    if (highest < 0) return false;
    // The new code must be free among the folder rows too, which may hold
    // codes no table uses.
    clsRowSet* folders = FindRowSet(kFolderTable);
    const int codeCol = folders ? folders->FindField("Code") : -1;
    const int parentCol = folders ? folders->FindField("Parent") : -1;
    if (folders && codeCol >= 0)
        for (int row = 0; row < folders->GetRowCount(); ++row)
            if (folders->GetRow(row))
                highest = std::max(highest, folders->GetIntField(codeCol, row, 0));
    const int code = std::max(highest + 1, kTrashFolder + 1);
    bool changed = false;
    for (int i = 0; i < rowSets_.Count(); ++i) {
        clsRowSet* rowSet = rowSets_.Get(i);
        if (!rowSet || rowSet->GetFolder() != kTrashFolder) continue;
        rowSet->SetFolder(code);
        changed = true;
    }
    if (folders) {
        for (int row = 0; row < folders->GetRowCount(); ++row) {
            if (!folders->GetRow(row)) continue;
            for (const int col : {codeCol, parentCol}) {
                if (col < 0 || folders->GetIntField(col, row, 0) != kTrashFolder) continue;
                folders->SetIntField(col, code, row, 0);
                changed = true;
            }
        }
    }
    if (changed) SetModified();
    return true;
}

} // namespace zorvan
