// A text file of rows imported into the small table, as the archive imports
// it (through a query on the table), then exported again. The first byte
// chooses the options: bit 0 trim, 1 header line, 2 clear first, 3 unpivot,
// 4 through a query that selects some rows only; the rest is the file.
// Besides not crashing, the import keeps its rule: it writes a row at most
// for each of its lines (unpivoted: a row a value), never touching the
// others.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every row of Persone as the engine writes it, deleted ones left out.
std::vector<std::string> Rows(zorvan::clsArchivio& archive) {
    std::vector<std::string> rows;
    const int handle = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    if (handle < 0) return rows;
    quilbase::clsStrings lines;
    archive.SqlSaveToList(handle, lines, false, 0, false, quilbase::clsCInts(), false);
    archive.SqlClose(handle);
    for (int i = 0; i < lines.Count(); ++i)
        rows.push_back(lines.ValueAt(i).ToStd());
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const std::string_view file = input.Rest();
    const quilbase::clsString path(fuzzing::WriteTemp("input.txt", file));

    zorvan::clsArchivio archive;
    if (!fuzzing::AddSmallTables(archive)) return 0;
    const int handle = archive.SqlQuery((options & 16) ? "select * from Persone where Eta>0"
                                                       : "select * from Persone",
                                        zorvan::QueryRows::All);
    if (handle < 0) return 0;
    const std::vector<std::string> before = Rows(archive);
    const bool taken =
        archive.SqlMergeFromTxt(handle, path, options & 1, options & 2, options & 4, options & 8);
    quilbase::clsStrings lines;
    archive.SqlSaveToList(handle, lines, false, 0, false, quilbase::clsCInts(), true);
    archive.SqlClose(handle);
    const std::vector<std::string> after = Rows(archive);
    // Rows written: those of after that before lacks. Cleared first, the
    // table holds only what the file wrote.
    std::size_t written = 0;
    for (const std::string& row : after)
        written += (options & 4) || std::find(before.begin(), before.end(), row) == before.end();
    std::size_t room = 1;
    for (const char c : file)
        room += c == '\n' || (options & 8 ? c == '\t' : false);
    if (taken && written > room) fuzzing::Fail("an import wrote more rows than its lines");
    return 0;
}
