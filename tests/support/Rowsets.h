// Rowsets: a table of an archive for the row-set tests.
#pragma once

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

namespace testsupport {

// Gives the row set a definition built from the field list and letters.
inline bool Define(zorvan::clsRowSet& rs, const char* name, const char* fields, const char* letters,
                   int autoIncCol = -1, int counter = 0, bool removeDeleted = false) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, name, fields, letters, "", "", quilbase::clsString(), false, nullptr, 0,
            autoIncCol, counter, removeDeleted, 0, quilbase::clsString(), false, "", "", "", "");
    return rs.SetTableInfo(def);
}

} // namespace testsupport
