// SQL statements, one per line, run on the small tables of an archive; each
// result is read through its handle, then closed. The first byte chooses the
// modes (bit i: statement i keeps only the first row).
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"

namespace {

// Enough to reach deep statements without making one input run long.
constexpr int kMaxStatements = 8;

void ReadResult(zorvan::clsArchivio& archive, int handle) {
    const int columns = archive.SqlGetColCount(handle);
    for (int row = archive.SqlFirst(handle); row >= 0 && !archive.SqlEof(handle);
         row = archive.SqlNext(handle))
        for (int col = 0; col < columns; ++col)
            archive.SqlGetTextFieldByColumn(handle, col);
    archive.SqlReload(handle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t modes = input.Byte();
    quilbase::clsStrings statements;
    statements.Split(quilbase::clsString(input.Rest()), '\n');

    zorvan::clsArchivio archive;
    if (!fuzzing::AddSmallTables(archive)) return 0;
    for (int i = 0; i < statements.Count() && i < kMaxStatements; ++i) {
        const int handle =
            archive.SqlQuery(statements.ValueAt(i),
                             (modes >> i) & 1 ? zorvan::QueryRows::First : zorvan::QueryRows::All);
        if (handle < 0) continue;
        ReadResult(archive, handle);
        archive.SqlClose(handle);
    }
    return 0;
}
