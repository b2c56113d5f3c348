// A text file of rows imported into the small table, as the archive imports
// it (through a query on the table), then exported again. The first byte
// chooses the options: bit 0 trim, 1 header line, 2 clear first, 3 unpivot,
// 4 through a query that selects some rows only; the rest is the file.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const quilbase::clsString path(fuzzing::WriteTemp("input.txt", input.Rest()));

    zorvan::clsArchivio archive;
    if (!fuzzing::AddSmallTables(archive)) return 0;
    const int handle = archive.SqlQuery((options & 16) ? "select * from Persone where Eta>0"
                                                       : "select * from Persone",
                                        zorvan::QueryRows::All);
    if (handle < 0) return 0;
    archive.SqlMergeFromTxt(handle, path, options & 1, options & 2, options & 4, options & 8);
    quilbase::clsStrings lines;
    archive.SqlSaveToList(handle, lines, false, 0, false, quilbase::clsCInts(), true);
    archive.SqlClose(handle);
    return 0;
}
