#include "QuilBase/Clstimer.h"

#include <chrono>

namespace quilbase {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point ProcessStart() {
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}

// Fix the starting point during static initialisation, so the clock counts
// from the start of the process rather than from its first reading.
[[maybe_unused]] const SteadyClock::time_point gStartTouched = ProcessStart();

constexpr std::uint64_t kTicksPerSecond = 1000;

// Ticks to milliseconds. The product is formed unsigned, as the log format has
// always done; with millisecond ticks the result is the tick count itself.
std::int64_t TicksToMs(std::int64_t ticks) {
    if (ticks < 0) return 0;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) * 1000u / kTicksPerSecond);
}

// The library's 64-bit formatter: unsigned decimal, no minimum digits.
void AppendUnsigned(clsString& text, std::int64_t value) {
    clsString digits;
    digits.SetUInt64(static_cast<std::uint64_t>(value));
    text += digits;
}

} // namespace

std::int64_t ProcessClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() -
                                                                 ProcessStart())
        .count();
}

clsTimer::clsTimer(const clsString& name, bool start, const clsString& logPath)
    : name_(name), logPath_(logPath) {
    if (start) Start();
}

clsTimer::~clsTimer() {
    if (!logPath_.IsEmpty()) WriteLog(logPath_);
}

void clsTimer::Start() {
    startClock_ = ProcessClock();
    ++calls_;
}

std::int64_t clsTimer::Stop() {
    ticks_ += ProcessClock() - startClock_;
    return TotalMs();
}

std::int64_t clsTimer::TotalMs() const {
    return TicksToMs(ticks_);
}

std::int64_t clsTimer::Elapsed() const {
    return TicksToMs(ProcessClock() - startClock_);
}

std::int64_t clsTimer::Lap() {
    std::int64_t total = Stop();
    ticks_ = 0;
    calls_ = 0;
    Start();
    return total;
}

clsString clsTimer::Summary() const {
    clsString line(name_);
    line += '\t';
    AppendUnsigned(line, calls_);
    line += '\t';
    AppendUnsigned(line, ticks_);
    line += '\t';
    AppendUnsigned(line, TotalMs());
    return line;
}

void clsTimer::WriteLog(const clsString& path) const {
    const clsString& target = path.IsEmpty() ? logPath_ : path;
    if (target.IsEmpty()) return;
    clsString line = Summary();
    line.Append("\r\n", 2);
    line.SaveToFile(target, false);
}

} // namespace quilbase
