// Package extraction: one 64 MiB entry per chunk method, in MB/s of decoded
// bytes, beside the yardsticks of the same bytes: a plain read and write of
// the file, and zlib inflating the whole run at once.
#include "QuilBase/Basesettings.h"
#include "bench/Timing.h"
#include "frame/core/Clspackage.h"
#include "tests/support/Packagepacker.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::size_t kEntryBytes = 64u * 1024u * 1024u;

// Text-like bytes with runs, so that every method has something to do.
const std::string& EntryBytes() {
    // Built on the first call and then shared by the cases. Each call sits outside the timed
    // loops, so making the bytes is not measured.
    static const std::string bytes = [] {
        std::mt19937 rng(5);
        std::string out;
        out.reserve(kEntryBytes);
        while (out.size() < kEntryBytes) {
            if (rng() % 4 == 0)
                out.append(rng() % 64, rng() % 2 ? '\0' : ' ');
            else
                for (int i = rng() % 64; i > 0; --i)
                    out += static_cast<char>('a' + rng() % 26);
        }
        // The last round may pass the size by up to 62 bytes; the cut gives exactly kEntryBytes,
        // which the throughput counts on.
        out.resize(kEntryBytes);
        return out;
    }();
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetThroughput(benchmark::State& state) {
    // Call it after the loop, when iterations() holds the full count. One iteration is 67108864
    // bytes, so ten of them in a second show as about 671 MB/s.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                    static_cast<double>(kEntryBytes) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// Arguments: method (0 stored, 1 run-length, 2 compressed), prefixed, scrambled.
void BM_PackageExtract(benchmark::State& state) {
    const quilbase::PackageSettings s = quilbase::GetPackageSettings();
    testsupport::PackedEntry entry{.name = "entry.bin",
                                   .data = EntryBytes(),
                                   .method = static_cast<int>(state.range(0)),
                                   .prefixed = state.range(1) != 0,
                                   .scrambled = state.range(2) != 0};
    const std::string folder = benchsupport::ScratchFolder();
    const std::string package = folder + "/bench.pkg";
    // The packer takes its keys from the same settings, so that Extract can undo them. 0u - x
    // negates modulo the unsigned range: the packer's constant and the setting add up to 0.
    WriteFile(package, testsupport::PackPackage(
                           {entry}, testsupport::PackerKeys{0u - s.chunkKeyConstant,
                                                            s.positionCheckXor, s.unscrambleMask}));
    // The cases write the same bytes, so an entry.bin left by an earlier one would pass the check
    // below even if nothing came out.
    std::remove((folder + "/entry.bin").c_str());
    for (auto _ : state)
        if (!benchsupport::Succeeded(
                state, clsPackage::Extract(package.c_str(), folder.c_str(), "", nullptr) > 0,
                "the package did not extract"))
            break;
    // Compared once, after the loop, so that reading 64 MiB back is not timed. A missing file
    // reads as empty and fails here.
    if (!benchsupport::Succeeded(state, ReadFile(folder + "/entry.bin") == EntryBytes(),
                                 "the entry did not come out whole"))
        return;
    SetThroughput(state);
}
BENCHMARK(BM_PackageExtract)
    ->ArgNames({"method", "prefixed", "scrambled"})
    ->Args({0, 1, 0})
    ->Args({0, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->Args({2, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Yardstick: the same bytes read from one file and written to another.
void BM_PlainReadWrite(benchmark::State& state) {
    const std::string folder = benchsupport::ScratchFolder();
    WriteFile(folder + "/plain.bin", EntryBytes());
    std::vector<char> buffer(1024 * 1024);
    for (auto _ : state) {
        // Both streams close within the iteration, so the flush on closing is timed too; trunc
        // leaves one copy in plain.out after any number of iterations.
        std::ifstream in(folder + "/plain.bin", std::ios::binary);
        std::ofstream out(folder + "/plain.out", std::ios::binary | std::ios::trunc);
        // A short read sets the fail bit, so gcount() is asked as well, or a last part would be
        // lost. Here 64 reads fill the 1 MiB buffer and the next gives 0 bytes, which ends the
        // loop.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0)
            out.write(buffer.data(), in.gcount());
    }
    // With an error code file_size does not throw; on failure it gives the largest uintmax_t,
    // which cannot equal kEntryBytes.
    std::error_code error;
    if (!benchsupport::Succeeded(
            state, std::filesystem::file_size(folder + "/plain.out", error) == kEntryBytes,
            "the bytes were not copied"))
        return;
    SetThroughput(state);
}
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick: zlib inflating the same bytes, in memory, in one call.
void BM_ZlibInflate(benchmark::State& state) {
    const std::string& bytes = EntryBytes();
    // Goes in as the room in packed, enough for the worst case, and comes back from compress2 as
    // the true length, which uncompress needs.
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), 6);
    std::vector<Bytef> out(bytes.size());
    for (auto _ : state) {
        // Set anew each time, as uncompress reads the room from it and overwrites it with the
        // length written.
        uLongf outSize = static_cast<uLongf>(out.size());
        if (!benchsupport::Succeeded(state,
                                     uncompress(out.data(), &outSize, packed.data(), packedSize) ==
                                             Z_OK &&
                                         outSize == bytes.size(),
                                     "zlib did not inflate the bytes"))
            break;
    }
    SetThroughput(state);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
