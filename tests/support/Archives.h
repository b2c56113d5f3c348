// Archives: tables of a real archive for the archive tests, owned by the
// archive's row-set list like the tables a file brings.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace testsupport {

// A table of the owner session with the fields and letters; null when the
// definition is refused.
inline zorvan::clsRowSet* AddTable(zorvan::clsArchivio& archive, const char* name,
                                   const char* fields, const char* letters, int autoIncCol = -1,
                                   int counter = 0) {
    auto* table = new zorvan::clsRowSet(&archive, zorvan::clsRowSet::kKindTable);
    if (!Define(*table, name, fields, letters, autoIncCol, counter)) {
        delete table;
        return nullptr;
    }
    return archive.AddNamedRowSet(name, table) < 0 ? nullptr : table;
}

// Appends a row with the texts in column order; the row index.
inline int AddValues(zorvan::clsRowSet& table, std::initializer_list<const char*> values) {
    const int row = table.NewRow(false);
    int col = 0;
    for (const char* value : values)
        table.SetTextField(col++, value, row, 0);
    return row;
}

// Every table with its definition and every cell, in name order; arrays
// element by element. Rows marked deleted are left out when deletedRows is
// false (a save does not write them).
inline std::string DumpTables(zorvan::clsArchivio& archive, bool deletedRows = true) {
    quilbase::clsStrings names;
    archive.ListTables(names, -1);
    // The archive lists its tables sorted only once a lookup has sorted them.
    names.Sort(nullptr);
    std::string out;
    for (int t = 0; t < names.Count(); ++t) {
        zorvan::clsRowSet* table = archive.FindRowSet(names.ValueAt(t));
        // The reader files a table of folder 0 under folder 1.
        const int folder = table->GetFolder() < 1 ? 1 : table->GetFolder();
        out += table->GetName().ToStd() + " folder " + std::to_string(folder) + " [" +
               table->GetFieldsText().ToStd() + "] " + table->GetFieldTypes().ToStd() + "\n";
        for (int r = 0; r < table->GetRowCount(); ++r) {
            if (!deletedRows && table->IsRowDeleted(r)) continue;
            out += "  row " + std::to_string(table->GetRowId(r)) + ":";
            for (int c = 0; c < table->GetColCount(); ++c) {
                if (table->IsArray(c)) {
                    out += " {";
                    for (int i = 0; i < table->GetFieldArrayCount(c, r); ++i)
                        out += "<" + table->GetTextField(c, r, i).ToStd() + ">";
                    out += "}";
                } else {
                    out += " <" + table->GetTextField(c, r).ToStd() + ">";
                }
            }
            out += "\n";
        }
    }
    return out;
}

// The archive file's bytes with the table count of its header lowered to
// count, as a damaged header states it: the load reads that many tables,
// answers kLoadOk and flags the archive damaged (IsCorrupted), the rest of
// the file unread. The count, old and new, takes one byte.
inline std::string WithTableCount(std::string bytes, int count) {
    std::size_t at = 0;
    const auto varint = [&] {
        unsigned value = 0;
        for (int shift = 0; at < bytes.size(); shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes[at++]);
            value |= static_cast<unsigned>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        throw std::runtime_error("the header ends early");
    };
    // Magic, version, user release, incremental release, id.
    for (int field = 0; field < 5; ++field)
        varint();
    for (unsigned deleted = varint(); deleted > 0; --deleted)
        varint();
    const std::size_t tables = at;
    if (varint() >= 0x80 || count < 0 || count >= 0x80 || at != tables + 1)
        throw std::runtime_error("the table count takes more than a byte");
    bytes[tables] = static_cast<char>(count);
    return bytes;
}

} // namespace testsupport
