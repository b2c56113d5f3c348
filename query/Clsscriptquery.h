// Clsscriptquery: clsScriptQuery, one named query of a script run, the
// script runner ExecuteScript and SetConstantsFromTable. Both run over the
// archive behind a parser, so they stand here on the SQL floor and take the
// parser (expr/Clsparser.h) as their first argument.
//
// A script is a list of lines; each line is one statement (query, close,
// loop, next, seek, copy, update, new, set, print, printl) or a comment. A
// script query holds two handles of the archive opened on the same select,
// so that their row numbers correspond: the script reads and loops on the
// reading handle and writes through the writing handle.
//
// Invariants:
//   1. A script query opens only selects: a statement that would change data
//      opens no handle.
//   2. Both handles are closed when the query goes (close, or the end of the
//      run); nothing of a run's queries outlives it.
//   3. Every evaluation of set, print, printl and of a next or seek
//      expression runs on an evaluation level of its own.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"

#include <cstdint>

namespace zorvan {

class clsArchivio;
class clsParser;

class clsScriptQuery {
public:
    // Opens the reading handle and, when asked, the writing handle on the
    // same select; a handle that cannot be opened stays -1.
    clsScriptQuery(clsArchivio* archive, const quilbase::clsString& select, bool withWriter);
    clsScriptQuery(const clsScriptQuery&) = delete;
    clsScriptQuery& operator=(const clsScriptQuery&) = delete;
    ~clsScriptQuery();

    std::int32_t GetReader() const { return reader_; }
    std::int32_t GetWriter() const { return writer_; }
    bool HasBothHandles() const { return reader_ >= 0 && writer_ >= 0; }

private:
    clsArchivio* archive_;
    std::int32_t reader_ = -1;
    std::int32_t writer_ = -1;
};

// Runs the script lines (one statement each) over the parser's archive,
// appending what set, print and printl give to output; the code of the last
// evaluation made (0 when none was made).
int ExecuteScript(clsParser& parser, const quilbase::clsStrings& lines,
                  quilbase::clsStrings& output);

// A variable "Nome=Valore" in the parser's current scope for each row of the
// table, through the archive's queries; answers 1.
int SetConstantsFromTable(clsParser& parser, const quilbase::clsString& table);

} // namespace zorvan
