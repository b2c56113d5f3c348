// The first calculation of a process of its own, for the first-calculation
// case of CalcBench:
//
//   nimbra_bench_calcolafirst PATH UNITS
//
// opens the archive at PATH through the archive component, as the program
// does, and computes its apportionment 1: the first calculation of the
// process, timed alone; then it computes it again kLater times. The first
// must bill all UNITS units (benchsupport::WhatIsNotBilled), every later
// one must make what the first made (benchsupport::Impronta). Prints one
// line:
//
//   first_seconds later_seconds first_cpu later_cpu
//
// the later figures being the median of the later calculations, the cpu
// ones processor seconds, user and system. Exits 1 when the archive does
// not open or a calculation fails its check (saying which), 2 (saying why)
// for an argument that is not a whole number.
#include "QuilBase/Clsstring.h"
#include "bench/Calcolo.h"
#include "bench/tools/Processfigures.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "table/Memorypolicy.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kLater = 5;

struct Figures {
    double seconds = 0;
    double cpu = 0;
};

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    using namespace processfigures;
    zorvan::KeepFreedMemory();
    if (argc != 3) return 2;
    long units = 0;
    if (!WholeNumber(argv[2], units) || units < 1 || units > 10000000) BadNumber("UNITS", argv[2]);
    TZorvanArchive archive(nullptr);
    archive.SetArchive(quilbase::clsString(argv[1]));
    archive.SetConnected(true);
    if (!archive.GetConnected()) {
        std::fprintf(stderr, "%s: the archive does not open\n", argv[1]);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    // One calculation, timed: the first is checked whole and gives the
    // digest every later one must give again; wrong says why one failed.
    std::optional<std::uint64_t> impronta;
    std::string wrong;
    const auto calcola = [&](Figures& figures) {
        clsRiparto riparto(&archive, 1);
        const double cpu = CpuSeconds();
        const auto start = Clock::now();
        // Only a later one breaks: the first gives the digest.
        const bool done = (impronta && benchsupport::Broken("calcolo")) || riparto.Calcola();
        figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.cpu = CpuSeconds() - cpu;
        if (!done) wrong = "the calculation refused the bill: " + riparto.Motivo().ToStd();
        else if (!impronta)
            wrong = benchsupport::WhatIsNotBilled(riparto, static_cast<int>(units));
        else if (benchsupport::Impronta(riparto) != *impronta)
            wrong = benchsupport::kCalcoloDiverso;
        if (!impronta) impronta = benchsupport::Impronta(riparto);
    };
    Figures first;
    calcola(first);
    std::vector<double> seconds, cpu;
    for (int later = 0; later < kLater && wrong.empty(); ++later) {
        Figures figures;
        calcola(figures);
        seconds.push_back(figures.seconds);
        cpu.push_back(figures.cpu);
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        return 1;
    }
    std::printf("%.6f %.6f %.6f %.6f\n", first.seconds, Median(seconds), first.cpu, Median(cpu));
    return 0;
}
