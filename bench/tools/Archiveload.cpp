// The archive load of a process of its own, for the fresh-process case of
// ArchiveBench:
//
//   nimbra_bench_archiveload PATH KEY
//
// loads the archive at PATH twice under KEY, the second time after the first
// archive is gone, and prints one line:
//
//   first_seconds warm_seconds peak_kilobytes start_kilobytes first_cpu warm_cpu
//   tables rows
//
// the cpu figures being the processor seconds (user and system) each load
// took, which a machine busy with other work does not stretch as it does the
// wall-clock seconds; the peak being the process's resident high-water mark right after the
// first load, while its archive is still held, and the start its resident
// size before that load; tables and rows what the first load holds
// (bench/Tablecount.h), which the benchmark compares with what it counts
// itself. Exits 1 when a load fails, 2 (saying why) when an
// argument or a size line of the process's status is not a whole number.
//
//   nimbra_bench_archiveload --touch MEGABYTES
//
// writes to that many megabytes of memory new to the process, twice, and
// prints "first_cpu again_cpu": what the first touch of new memory costs
// here (on a virtual machine far more than the second), the floor under a
// fresh process's first load, which must touch its peak's worth.
#include "archive/Clsarchivio.h"
#include "bench/Tablecount.h"
#include "bench/tools/Processfigures.h"
#include "table/Memorypolicy.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>


int main(int argc, char** argv) {
    using namespace processfigures;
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
    benchsupport::TableCount loaded;
    for (int load = 0; load < 2; ++load) {
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        zorvan::clsArchivio archive;
        if (archive.LoadArchive(path, options) != zorvan::clsArchivio::kLoadOk) return 1;
        seconds[load] = std::chrono::duration<double>(Clock::now() - start).count();
        cpu[load] = CpuSeconds() - cpuStart;
        if (peak < 0) {
            peak = StatusKilobytes("VmHWM:");
            loaded = benchsupport::CountTables(archive);
        }
    }
    std::printf("%.6f %.6f %ld %ld %.6f %.6f %d %lld\n", seconds[0], seconds[1], peak, before,
                cpu[0], cpu[1], loaded.tables, static_cast<long long>(loaded.rows));
    return 0;
}
