// Rowsets: a row set's definition and texts for the row-set tests.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <string>
#include <vector>

namespace testsupport {

// Gives the row set a definition built from the field list and letters.
inline bool Define(zorvan::clsRowSet& rs, const char* name, const char* fields, const char* letters,
                   int autoIncCol = -1, int counter = 0, bool removeDeleted = false) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = name,
                      .fields = fields,
                      .letters = letters,
                      .autoIncColumn = autoIncCol,
                      .autoIncCounter = counter,
                      .removeDeleted = removeDeleted});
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

// The texts as the lines of a row set's text form.
inline quilbase::clsCStrings Lines(const std::vector<std::string>& texts) {
    quilbase::clsCStrings out;
    for (const std::string& t : texts)
        out.AddValue(quilbase::clsString(t.c_str()), 1);
    return out;
}

// The lines of a text form as plain texts.
inline std::vector<std::string> Texts(const quilbase::clsStrings& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i)
        out.push_back(lines.ValueAt(i).ToStd());
    return out;
}

} // namespace testsupport
