// The main of every benchmark program (Verdict.h): the library's run, shown
// as the library shows it, with the verdict of the cases as exit status.
#include "bench/Verdict.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The value of a "--name=value" option among the arguments; fallback when
// there is none.
std::string Option(int argc, char** argv, std::string_view name, std::string fallback) {
    const std::string prefix = "--" + std::string(name) + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            fallback = argv[i] + prefix.size();
    return fallback;
}

bool Said(const std::string& value) {
    return value == "true" || value == "yes" || value == "1" || value == "on";
}

// The reporter the library would show the figures with for these options.
std::unique_ptr<benchmark::BenchmarkReporter> Shown(int argc, char** argv) {
    const std::string format = Option(argc, argv, "benchmark_format", "console");
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    const std::string color = Option(argc, argv, "benchmark_color", "auto");
    const char* term = std::getenv("TERM");
    const bool colored =
        color == "auto" ? isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0
                        : Said(color) || color == "force";
    int options = benchmark::ConsoleReporter::OO_None;
    if (colored) options |= benchmark::ConsoleReporter::OO_Color;
    if (Said(Option(argc, argv, "benchmark_counters_tabular", "false")))
        options |= benchmark::ConsoleReporter::OO_Tabular;
    return std::make_unique<benchmark::ConsoleReporter>(
        static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
}

// Shows every run through the reporter the options ask for and keeps the
// cases that stopped with an error and the comparisons skipped.
class Verdict final : public benchmark::BenchmarkReporter {
public:
    Verdict(std::unique_ptr<benchmark::BenchmarkReporter> shown, const char* failuresFile)
        : shown_(std::move(shown)), failuresFile_(failuresFile ? failuresFile : "") {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.error_occurred) {
                if (Add(failed_, name, run.error_message)) Append(name, run.error_message);
            } else if (run.report_label.rfind(benchsupport::kSkippedLabel, 0) == 0) {
                Add(skipped_, name,
                    run.report_label.substr(std::strlen(benchsupport::kSkippedLabel)));
            }
        }
        shown_->ReportRuns(runs);
    }

    void Finalize() override { shown_->Finalize(); }

    // Says what failed and what was skipped; the program's exit status.
    int Summary(std::ostream& out) const {
        List(out, "Comparisons skipped", skipped_);
        List(out, "Cases that stopped with an error", failed_);
        return failed_.empty() ? 0 : 1;
    }

private:
    using Cases = std::vector<std::pair<std::string, std::string>>;

    // Whether the case and reason are new to the list (repetitions repeat
    // them).
    static bool Add(Cases& cases, const std::string& name, const std::string& why) {
        for (const auto& [known, reason] : cases)
            if (known == name && reason == why) return false;
        cases.emplace_back(name, why);
        return true;
    }

    void Append(const std::string& name, const std::string& why) const {
        if (failuresFile_.empty()) return;
        std::ofstream(failuresFile_, std::ios::app) << name << ": " << why << "\n";
    }

    static void List(std::ostream& out, const char* title, const Cases& cases) {
        if (cases.empty()) return;
        out << title << " (" << cases.size() << "):\n";
        for (const auto& [name, why] : cases)
            out << "  " << name << ": " << why << "\n";
    }

    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    std::string failuresFile_;
    Cases failed_;
    Cases skipped_;
};

} // namespace

int main(int argc, char** argv) {
    // Read before the library takes its own options out of the arguments.
    Verdict verdict(Shown(argc, argv), std::getenv("NIMBRA_BENCH_FAILURES"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A filter that matches nothing ran nothing: the library says so, and
    // a script must not take it for a run that passed.
    const std::size_t matched = benchmark::RunSpecifiedBenchmarks(&verdict);
    benchmark::Shutdown();
    std::cout.flush();
    const int status = verdict.Summary(std::cerr);
    return matched == 0 ? 1 : status;
}
