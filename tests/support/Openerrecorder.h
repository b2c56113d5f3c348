// Openerrecorder: sees what the program under test hands to the desktop's
// opener. An "xdg-open" script put first on PATH writes each address or path
// it gets, one line, into a named pipe; programs that are started directly
// (executable files) still start for real and may write to the same pipe.
//
// Invariants:
//   1. The recorder holds a write end of its pipe, so reading never sees an
//      end of stream between two writers.
//   2. PATH is put back when the recorder goes.
//   3. Its opener always ends by itself, so while the recorder stands the
//      program waits for it as long as it takes: an opener that fails is
//      heard however slowly the machine runs it.
#pragma once

#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class OpenerRecorder {
public:
    // Makes folder/bin/xdg-open and the pipe folder/opened. The opener
    // records what it gets and then ends with exitCode, as xdg-open ends with
    // 3 or 4 when no program opens the file.
    explicit OpenerRecorder(const std::string& folder, int exitCode = 0);
    ~OpenerRecorder();
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;

    // The pipe, for a started program that reports through it.
    const std::string& FifoPath() const { return fifo_.Path(); }
    // The next line that arrives (without its line end); empty when none came
    // within the pipe's safety net.
    std::string Next();
    // Every line written so far: a marker is written behind them and the
    // lines up to it are answered. A line still on its way from a process
    // that has not run yet may come later.
    std::vector<std::string> Drain();

private:
    Fifo fifo_;
    int writer_ = -1;
    std::string pending_;
    std::unique_ptr<EnvScope> path_;
    std::chrono::milliseconds patience_;
};

} // namespace testsupport
