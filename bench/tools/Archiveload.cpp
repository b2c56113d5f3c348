// The archive load of a process of its own, for the fresh-process case of
// ArchiveBench:
//
//   nimbra_bench_archiveload PATH KEY
//
// loads the archive at PATH twice under KEY, the second time after the first
// archive is gone, and prints one line:
//
//   first_seconds warm_seconds peak_kilobytes start_kilobytes first_cpu warm_cpu
//
// the cpu figures being the processor seconds (user and system) each load
// took, which a machine busy with other work does not stretch as it does the
// wall-clock seconds; the peak being the process's resident high-water mark right after the
// first load, while its archive is still held, and the start its resident
// size before that load. Exits 1 when a load fails, 2 (saying why) when an
// argument or a size line of the process's status is not a whole number.
//
//   nimbra_bench_archiveload --touch MEGABYTES
//
// writes to that many megabytes of memory new to the process, twice, and
// prints "first_cpu again_cpu": what the first touch of new memory costs
// here (on a virtual machine far more than the second), the floor under a
// fresh process's first load, which must touch its peak's worth.
#include "archive/Clsarchivio.h"
#include "table/Memorypolicy.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

// text as a whole decimal number (leading blanks allowed, and trailing ones
// after it: a status line ends "  1234 kB"); false for anything else, an
// empty text, a number out of range or one followed by other characters.
bool WholeNumber(const char* text, long& value, const char* unit = "") {
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop == text) return false;
    const char* rest = stop;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    const std::size_t unitLength = std::strlen(unit);
    if (unitLength > 0 && std::strncmp(rest, unit, unitLength) == 0) rest += unitLength;
    return *rest == '\0' || *rest == '\n';
}

// Ends the program with a clear word on a number it could not read.
[[noreturn]] void BadNumber(const char* what, const char* text) {
    std::fprintf(stderr, "nimbra_bench_archiveload: %s is not a whole number: \"%s\"\n", what, text);
    std::exit(2);
}

// A size line of the process's status ("VmHWM:", "VmRSS:") in kilobytes.
long StatusKilobytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kilobytes = -1;
    const std::size_t length = std::strlen(field);
    bool read = true;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0)
            read = WholeNumber(line + length, kilobytes, "kB");
    std::fclose(status);
    if (!read) BadNumber(field, "(its status line)");
    return kilobytes;
}

// The processor seconds the process has taken so far, user and system.
double CpuSeconds() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    zorvan::KeepFreedMemory();
    if (argc != 3) return 2;
    if (std::strcmp(argv[1], "--touch") == 0) {
        long megabytes = 0;
        if (!WholeNumber(argv[2], megabytes) || megabytes < 1 || megabytes > (1L << 20))
            BadNumber("MEGABYTES", argv[2]);
        const auto bytes = static_cast<std::size_t>(megabytes) << 20;
        double start = CpuSeconds();
        std::vector<char> memory(bytes); // zero-filled: the first touch
        std::memset(memory.data(), 1, bytes);
        const double first = CpuSeconds() - start;
        start = CpuSeconds();
        std::memset(memory.data(), 2, bytes);
        const double again = CpuSeconds() - start;
        std::printf("%.6f %.6f %d\n", first, again, memory.empty() ? 0 : memory.back());
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    const quilbase::clsString path(argv[1]);
    zorvan::clsArchivio::clsLoadArchive options;
    long key = 0;
    if (!WholeNumber(argv[2], key) || key < INT32_MIN || key > INT32_MAX) BadNumber("KEY", argv[2]);
    options.archiveKey = static_cast<int>(key);
    double seconds[2] = {0, 0};
    double cpu[2] = {0, 0};
    const long before = StatusKilobytes("VmRSS:");
    long peak = -1;
    for (int load = 0; load < 2; ++load) {
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        zorvan::clsArchivio archive;
        if (archive.LoadArchive(path, options) != zorvan::clsArchivio::kLoadOk) return 1;
        seconds[load] = std::chrono::duration<double>(Clock::now() - start).count();
        cpu[load] = CpuSeconds() - cpuStart;
        if (peak < 0) peak = StatusKilobytes("VmHWM:");
    }
    std::printf("%.6f %.6f %ld %ld %.6f %.6f\n", seconds[0], seconds[1], peak, before, cpu[0],
                cpu[1]);
    return 0;
}
