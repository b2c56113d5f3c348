// A 64 MiB download through the frame's bridge to the package library beside
// libcurl fetching the same bytes in the same process, both from a loopback
// server; ratio = bridge / libcurl.
#include "QuilBase/Basesettings.h"
#include "bench/Timing.h"
#include "frame/core/Clsvclapplication.h"
#include "tests/support/Loopbackserver.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace {

constexpr std::size_t kDownloadBytes = 64u * 1024u * 1024u;

// The seed is fixed, so every run serves the same bytes. Each draw is cut to its low eight bits,
// which gives content with no runs or patterns.
std::string RandomBytes() {
    std::mt19937 rng(11);
    std::string out(kDownloadBytes, '\0');
    for (char& c : out)
        c = static_cast<char>(rng());
    return out;
}

// libcurl's write callback, called once per arriving piece, hence the append. It must return the
// byte count it was handed, as any other value makes libcurl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The yardstick: the whole answer in memory, then into the file.
bool CurlDownload(const std::string& url, const std::string& path) {
    CURL* h = curl_easy_init();
    if (!h) return false;
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    // CURLE_OK tells only that the transfer finished: without CURLOPT_FAILONERROR an HTTP error
    // status passes too, and its short body is told apart by the caller's size check. The handle
    // is freed before the result is tested, so both outcomes release it.
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_easy_cleanup(h);
    if (!ok) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // fclose stands first so that it runs even after a short write; it also flushes, so a failure
    // there counts as a failed download.
    return std::fclose(file) == 0 && written;
}

void BM_Download64MiB(benchmark::State& state) {
    testsupport::LoopbackServer server;
    server.Serve("/grande.bin", 200, RandomBytes());
    const std::string url = server.Url("/grande.bin");
    const std::string target = benchsupport::ScratchFolder() + "/grande.bin";

    // The settings outlive this function, so they are saved here and put back after the loop. The
    // failures inside the loop break rather than return, to reach that restore.
    const quilbase::PackageSettings saved = quilbase::GetPackageSettings();
    quilbase::PackageSettings package = saved;
    package.libraryFileName = NIMBRA_QUILCALL_LIBRARY;
    quilbase::SetPackageSettings(package);
    clsVCLApplication frame("NimbraBench", "NBX", "", false);
    // Done here because curl_easy_init would otherwise do it on its first call, inside the first
    // timed fetch.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    using Clock = std::chrono::steady_clock;
    double bridgeNs = 0, curlNs = 0;
    // Each side's file is checked whole, outside its timing.
    const auto whole = [&] {
        // With an error_code, file_size does not throw: a missing file gives the largest
        // uintmax_t, which differs from 67,108,864, so the check is simply false.
        std::error_code error;
        return std::filesystem::file_size(target, error) == kDownloadBytes;
    };
    for (auto _ : state) {
        auto start = Clock::now();
        const bool bridged = frame.Download(url.c_str(), target.c_str());
        bridgeNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (!benchsupport::Succeeded(state, bridged && whole(), "the bridge did not download"))
            break;
        // Both sides write the same path, so the file goes before the next download; a leftover
        // could otherwise pass the size check for a side that wrote nothing.
        std::filesystem::remove(target);
        start = Clock::now();
        const bool fetched = CurlDownload(url, target);
        curlNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (!benchsupport::Succeeded(state, fetched && whole(), "libcurl did not download")) break;
        std::filesystem::remove(target);
    }
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "bridge_ns",
                                  bridgeNs, "curl_ns", curlNs);
    quilbase::SetPackageSettings(saved);
}
BENCHMARK(BM_Download64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
