// Clstimer: clsTimer, a named stopwatch, and the process clock it reads.
//
// The process clock counts wall-clock milliseconds since the process started
// on a steady clock (never processor time, never moved by changes of the
// system date). A timer adds up the clock time of its Start-Stop intervals,
// counts its starts and, when it was given a log path, appends one summary
// line to that file when it is destroyed.
//
// Invariants:
//   1. Ticks are milliseconds (1000 per second), so the millisecond readings
//      equal the tick counts.
//   2. startClock_ is changed only by Start (and Lap through Start): a second
//      Stop after one Start adds the time since that same Start again, and a
//      Stop with no Start at all adds the whole process clock.
//   3. A timer is not synchronised; one thread uses it. The process clock's
//      start is fixed at its first reading and read by every thread.
//
// Summary line (WriteLog appends it followed by CR LF), tab-separated:
//
//   | column | content                            |
//   |--------|------------------------------------|
//   | key    | the timer's name                   |
//   | calls  | number of Start calls, decimal     |
//   | ticks  | accumulated clock ticks, decimal   |
//   | ms     | the same time in milliseconds      |
//
// Numbers are unsigned decimal, with no leading zeros, blanks or grouping.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

// Milliseconds since the process started, on a steady clock.
std::int64_t ProcessClock();

class clsTimer {
public:
    explicit clsTimer(const clsString& name, bool start = false,
                      const clsString& logPath = EmptyString());
    virtual ~clsTimer();
    clsTimer(const clsTimer&) = delete;
    clsTimer& operator=(const clsTimer&) = delete;

    void Start();
    std::int64_t Stop();
    std::int64_t TotalMs() const;
    std::int64_t Elapsed() const;
    std::int64_t Lap();
    clsString Summary() const;
    // Appends Summary() and CR LF to path, or to the log path when path is
    // empty; does nothing when both are empty. A failed write is ignored.
    void WriteLog(const clsString& path) const;

    std::int64_t Ticks() const { return ticks_; }
    std::int64_t Calls() const { return calls_; }

private:
    clsString name_;
    clsString logPath_;
    std::int64_t startClock_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t calls_ = 0;
};

} // namespace quilbase
