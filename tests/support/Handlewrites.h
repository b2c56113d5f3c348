// Handlewrites: the archive interface's writes of field values through a
// query handle, one row each, and the check that asks every one of them the
// same questions, on a local archive component or through a remote client.
// The query is "select * from Clienti" over (Nome text, Eta integer).
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "components/data/Zorvanarchive.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {

// A slot beyond every row set: a handle that names nothing.
inline constexpr int kNoHandle = 100000;

struct HandleWrite {
    const char* name;
    // The answer of the write through the handle, at its current row.
    std::function<int(TZorvanArchive&, int handle)> write;
};

inline const std::vector<HandleWrite>& HandleWrites() {
    using quilbase::clsString;
    static const clsString nome = "Nome", eta = "Eta";
    static const std::vector<HandleWrite> rows = {
        {"SqlSetTextFieldByColumn",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetTextFieldByColumn(h, 0, "Zeno", kPlainField);
         }},
        {"SqlSetTextFieldByName",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetTextFieldByName(h, nome, "Zeno", kPlainField);
         }},
        {"SqlSetIntFieldByColumn",
         [](TZorvanArchive& a, int h) { return a.SqlSetIntFieldByColumn(h, 1, 41, kPlainField); }},
        {"SqlSetIntFieldByName",
         [](TZorvanArchive& a, int h) { return a.SqlSetIntFieldByName(h, eta, 42, kPlainField); }},
        {"SqlSetU64FieldByColumn",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetU64FieldByColumn(h, 1, std::uint64_t{43}, kPlainField);
         }},
        {"SqlSetU64FieldByName",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetU64FieldByName(h, eta, std::uint64_t{44}, kPlainField);
         }},
        {"SqlSetDoubleFieldByColumn",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetDoubleFieldByColumn(h, 1, 45.0, kPlainField);
         }},
        {"SqlSetDoubleFieldByName",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetDoubleFieldByName(h, eta, 46.0, kPlainField);
         }},
        {"SqlSetCurrFieldByColumn",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetCurrFieldByColumn(h, 1, quilbase::clsCurrency(47.0), kPlainField);
         }},
        {"SqlSetCurrFieldByName",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetCurrFieldByName(h, eta, quilbase::clsCurrency(48.0), kPlainField);
         }},
        {"SqlSetDateFieldByColumn",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetDateFieldByColumn(h, 0, quilbase::clsDateTime(clsString("09/03/2025")),
                                              kPlainField);
         }},
        {"SqlSetDateFieldByName",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetDateFieldByName(h, nome, quilbase::clsDateTime(clsString("10/03/2025")),
                                            kPlainField);
         }},
        // Row -3: the current row.
        {"SqlSetIntFieldByNameRow",
         [](TZorvanArchive& a, int h) {
             return a.SqlSetIntFieldByNameRow(h, -3, eta, 49, kPlainField);
         }},
        {"SqlSetAllFieldValues",
         [](TZorvanArchive& a, int h) {
             quilbase::clsCStrings values;
             values.AddValue("Zeno", 1);
             values.AddValue("50", 1);
             return a.SqlSetAllFieldValues(h, values);
         }},
    };
    return rows;
}

// Each write through query, a handle of "select * from Clienti" open on the
// archive: 0 on the first row, -1 through a handle that names nothing, -1
// with the cursor on no row.
inline void ExpectEveryHandleWriteAnswers(TZorvanArchive& archive, int query) {
    for (const HandleWrite& row : HandleWrites()) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(archive.SqlFirst(query), 0);
        EXPECT_EQ(row.write(archive, kNoHandle), -1) << "a handle that names nothing";
        EXPECT_EQ(row.write(archive, query), 0) << "written";
        archive.SqlSetCurrentRow(query, -1);
        EXPECT_EQ(row.write(archive, query), -1) << "no current row";
    }
}

} // namespace testsupport
