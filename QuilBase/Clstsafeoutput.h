// Clstsafeoutput: clsTSafeOutput, a text sink that several threads write to,
// and gTSafeOutput, the process-wide one on standard output.
//
// A sink either writes straight into its stream (direct) or collects lines in
// memory and writes them out on Flush and when it is destroyed. Diagnostic
// lines of the sockets, the record store, the database classes, the
// definition-file loader and the chess engine go through gTSafeOutput, one
// whole line per Write.
//
// Invariants:
//   1. One Write holds the lock for the whole call, so the pieces of one call
//      never mix with another thread's; a line made of several calls can.
//   2. Write never throws; a failed lock drops the text, and a stream error is
//      dropped after the stream has recorded its bad state.
//   3. Flush never waits: it gives up when any thread, the caller included,
//      holds the lock. Empty buffered lines are never written.
//   4. Direct output stops at the first NUL of a text.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsmutex.h"

#include <ostream>

namespace quilbase {

class clsTSafeOutput {
public:
    // stream is not owned and must outlive the sink.
    clsTSafeOutput(bool direct, std::ostream* stream);
    virtual ~clsTSafeOutput();
    clsTSafeOutput(const clsTSafeOutput&) = delete;
    clsTSafeOutput& operator=(const clsTSafeOutput&) = delete;

    clsTSafeOutput& Write(const clsString& text, bool endLine);
    void Flush();

private:
    void FlushStream();

    clsCStrings lines_;
    bool direct_;
    std::ostream* stream_;
    clsMutex lock_;
};

// Built during static initialisation, direct, on standard output.
extern clsTSafeOutput gTSafeOutput;

} // namespace quilbase
