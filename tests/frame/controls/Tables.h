// Tables: in-memory data sets for the frame's data-aware control tests.
#pragma once

#include "platform/vcl/core/Dbclient.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace frametest {

struct TColumnDef {
    const char* name;
    TFieldType type;
    int size = 0;
};

// A data set over a new table with the columns, holding the rows in order
// (a null auto-increment value takes the next number); open, on the first
// record. Table is TClientDataSet or a test's own kind of it.
template <class Table = TClientDataSet>
std::unique_ptr<Table> MakeTable(std::initializer_list<TColumnDef> columns,
                                 std::initializer_list<std::vector<TFieldValue>> rows,
                                 TComponent* owner = nullptr) {
    auto data = std::make_unique<Table>(owner);
    for (const TColumnDef& c : columns)
        data->FieldDefs()->Add(c.name, c.type, c.size);
    data->CreateDataSet();
    for (const auto& row : rows) {
        data->Append();
        for (size_t i = 0; i < row.size(); ++i)
            data->Fields(static_cast<int>(i))->SetValue(row[i]);
        data->Post();
    }
    data->First();
    return data;
}

inline TFieldValue I(std::int64_t v) {
    return v;
}
inline TFieldValue S(const char* v) {
    return AnsiString(v);
}
inline const TFieldValue Null{};

} // namespace frametest
