// Clsscriptquery: clsScriptQuery, one named query of a script run, and the
// script runner clsParser::ExecuteScript (implemented in Clsscriptquery.cpp).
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

#include <cstdint>

namespace zorvan {

class clsArchivio;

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

} // namespace zorvan
