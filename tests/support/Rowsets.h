// Rowsets: a row set's definition and texts for the row-set tests.
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <string>

namespace testsupport {

// Gives the row set a definition built from the field list and letters.
inline bool Define(zorvan::clsRowSet& rs, const char* name, const char* fields, const char* letters,
                   int autoIncCol = -1, int counter = 0, bool removeDeleted = false) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, name, fields, letters, "", "", quilbase::clsString(), false, nullptr, 0,
            autoIncCol, counter, removeDeleted, 0, quilbase::clsString(), false, "", "", "", "");
    return rs.SetTableInfo(def);
}

// Every row slot as its cells joined by "|", the rows joined by ";".
inline std::string RowsText(const zorvan::clsRowSet& rs) {
    std::string out;
    for (int i = 0; i < rs.GetRowCount(); ++i) {
        if (i) out += ";";
        for (int col = 0; col < rs.GetColCount(); ++col) {
            if (col) out += "|";
            out += rs.GetTextField(col, i).ToStd();
        }
    }
    return out;
}

// One column's texts over every row slot, joined by ",".
inline std::string ColumnText(const zorvan::clsRowSet& rs, int col) {
    std::string out;
    for (int i = 0; i < rs.GetRowCount(); ++i) {
        if (i) out += ",";
        out += rs.GetTextField(col, i).ToStd();
    }
    return out;
}

} // namespace testsupport
