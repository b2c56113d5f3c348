// Tablefile: an archive file of the scratch folder holding one table of many
// rows, written once per program for the benchmarks that load it through the
// archive component; the plain file reads and writes that archive loads
// and saves are measured beside; and the comparison of two archives'
// tables that tells a load or a save that left something out.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchsupport {

// Writes the table (fields and type letters as a definition takes them) with
// rows rows, each filled by fill(table, row, at), to fileName in the scratch
// folder, and answers the file's path.
template <class Fill>
quilbase::clsString SaveTableFile(const char* fileName, const char* table, const char* fields,
                                  const char* letters, int rows, Fill&& fill) {
    zorvan::clsArchivio archive;
    auto* rowSet = new zorvan::clsRowSet(&archive, zorvan::clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr,
            {.name = table, .fields = fields, .letters = letters, .folder = 1, .autoIncColumn = 0});
    rowSet->SetTableInfo(def);
    for (int r = 0; r < rows; ++r)
        fill(*rowSet, r, rowSet->NewRow(false));
    archive.AddNamedRowSet(table, rowSet);
    const quilbase::clsString file((ScratchFolder() + "/" + fileName).c_str());
    archive.SaveAs(file, 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
    return file;
}

// The yardstick of a load: every byte of the file read in 64 KB blocks
// through stdio. Answers the bytes read.
inline std::int64_t ReadWholeFile(const std::string& path) {
    std::vector<char> chunk(64 * 1024);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::int64_t total = 0;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), f))
        total += static_cast<std::int64_t>(n);
    std::fclose(f);
    return total;
}

// The yardstick of a save: bytes bytes written in 64 KB blocks through stdio
// to a new file at path, then flushed and synced as a save syncs its file.
inline bool WriteAndSync(const std::string& path, std::int64_t bytes) {
    const std::vector<char> chunk(64 * 1024, 'x');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (std::int64_t left = bytes; ok && left > 0;) {
        const auto n = static_cast<std::size_t>(
            left < static_cast<std::int64_t>(chunk.size()) ? left : chunk.size());
        ok = std::fwrite(chunk.data(), 1, n, f) == n;
        left -= static_cast<std::int64_t>(n);
    }
    ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

// What differs between the named tables of two archives, row by row, each
// row in its packed form (every cell, key 0); empty when nothing does. With
// lastRowOnly, the row counts and each table's last row: a check cheap
// enough for every load of a benchmark, the whole comparison once a size.
template <class Names>
std::string TablesDiffer(const zorvan::clsArchivio& ours, const zorvan::clsArchivio& theirs,
                         const Names& names, bool lastRowOnly = false) {
    quilbase::clsString a, b;
    for (const quilbase::clsString& name : names) {
        const zorvan::clsRowSet* mine = ours.FindRowSet(name);
        const zorvan::clsRowSet* other = theirs.FindRowSet(name);
        const std::string table(name.c_str());
        if (!mine || !other) return "the table " + table + " is missing";
        const int rows = other->GetRowCount();
        if (mine->GetRowCount() != rows) return "the table " + table + " has other rows";
        for (int r = lastRowOnly ? rows - 1 : 0; r >= 0 && r < rows; ++r) {
            const zorvan::clsRow* row = mine->GetRow(r);
            const zorvan::clsRow* otherRow = other->GetRow(r);
            a.Clear();
            b.Clear();
            if (!row || !otherRow || !row->WriteToBuffer(a, 0, 0) ||
                !otherRow->WriteToBuffer(b, 0, 0) || !(a == b))
                return "row " + std::to_string(r) + " of the table " + table + " differs";
        }
    }
    return {};
}

// Seconds one call of f takes; its answer is kept from the optimiser.
template <class F> double TimedSeconds(F&& f) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The counters of a case that timed its own work and its yardstick over the
// same iterations: the milliseconds of one iteration of each under their
// names, and the work's speed as a share of the yardstick's (yardstick time
// / work time; 1 is as fast as the yardstick).
inline void SetSpeedCounters(benchmark::State& state, const char* oursName, double oursSeconds,
                             const char* anchorName, double anchorSeconds, const char* ratioName) {
    const double runs = static_cast<double>(state.iterations());
    state.counters[oursName] = runs > 0 ? oursSeconds / runs * 1e3 : 0;
    state.counters[anchorName] = runs > 0 ? anchorSeconds / runs * 1e3 : 0;
    state.counters[ratioName] = oursSeconds > 0 ? anchorSeconds / oursSeconds : 0;
}

} // namespace benchsupport
