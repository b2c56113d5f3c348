// Tablefile: an archive file of the scratch folder holding one table of many
// rows, written once per program for the benchmarks that load it through the
// archive component.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <string>

namespace benchsupport {

// Writes the table (fields and type letters as a definition takes them) with
// rows rows, each filled by fill(table, row, at), to fileName in the scratch
// folder, and answers the file's path.
template <class Fill>
quilbase::clsString SaveTableFile(const char* fileName, const char* table, const char* fields,
                                  const char* letters, int rows, Fill&& fill) {
    zorvan::clsArchivio archive;
    auto* rowSet = new zorvan::clsRowSet(&archive, zorvan::clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr, table, fields, letters, "", "", quilbase::clsString(), false, nullptr, 1, 0, 0,
            false, 0, quilbase::clsString(), false, "", "", "", "");
    rowSet->SetTableInfo(def);
    for (int r = 0; r < rows; ++r)
        fill(*rowSet, r, rowSet->NewRow(false));
    archive.AddNamedRowSet(table, rowSet);
    const quilbase::clsString file((ScratchFolder() + "/" + fileName).c_str());
    archive.SaveAs(file, 0, quilbase::GetArchiveSettings().defaultKey, false, false, false, "");
    return file;
}

} // namespace benchsupport
