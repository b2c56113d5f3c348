// A left join of two tables of 10^4 rows each, keys in random order with one
// row in ten repeating the key of another row on both sides, so the merge
// meets runs of equal keys on each side. The same rows go into SQLite's
// in-memory database (no index of its own: SQLite picks its plan, an
// automatic index on the key) and the same join runs there; the counter
// "rows" shows both give the same rows, and the engine's line carries
// "x_sqlite", the engine's time of one join over SQLite's. Outside the
// timing, the engine's joined rows are read cell by cell against the rows
// their tables give, so a join that pairs the wrong rows or sides stops.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "bench/Callcost.h"
#include "bench/Timing.h"
#include "bench/Verdict.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

constexpr int kJoinRows = 10000;
constexpr const char* kEngineJoin =
    "select * from Sinistra left join Destra on Sinistra.k=Destra.k";
constexpr const char* kSqliteJoin =
    "SELECT * FROM Sinistra LEFT JOIN Destra ON Sinistra.k = Destra.k";

// Keys 0..n-1 where every tenth row repeats the key before it, shuffled.
std::vector<int> JoinKeys(unsigned seed, int rows = kJoinRows) {
    std::vector<int> keys;
    for (int i = 0; i < rows; ++i)
        keys.push_back(i % 10 == 9 ? i - 1 : i);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    return keys;
}

// A table of the join: its name and columns (a key, a text, a number), the
// seed of its keys, and what its rows hold beside the key: the text names
// the side and the number is the key by the side's own factor, so a joined
// row shows which table each of its halves came from.
struct JoinTable {
    const char* name;
    const char* fields;
    const char* create; // SQLite's
    const char* insert;
    unsigned seed;
    const char* text;
    double factor;

    std::string Text(int key) const { return text + std::to_string(key); }
    double Number(int key) const { return key * factor; }
};

const JoinTable kLeft{"Sinistra",
                      "k,Nome,Valore",
                      "CREATE TABLE Sinistra(k INTEGER, Nome TEXT, Valore REAL)",
                      "INSERT INTO Sinistra VALUES(?,?,?)",
                      1,
                      "text ",
                      0.5};
const JoinTable kRight{"Destra",
                       "k,Descrizione,Peso",
                       "CREATE TABLE Destra(k INTEGER, Descrizione TEXT, Peso REAL)",
                       "INSERT INTO Destra VALUES(?,?,?)",
                       2,
                       "desc ",
                       0.25};

void FillJoinTable(clsRowSet& rs, const JoinTable& table, int rows) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = table.name, .fields = table.fields, .letters = "LTF"});
    rs.SetTableInfo(def);
    for (const int key : JoinKeys(table.seed, rows)) {
        const int at = rs.NewRow(false);
        rs.SetIntField(0, key, at);
        rs.SetTextField(1, clsString(table.Text(key)), at);
        rs.SetDoubleField(2, table.Number(key), at);
    }
}

// Right rows of each key, 0..rows-1.
std::vector<int> RightPerKey(int rows) {
    std::vector<int> perKey(static_cast<std::size_t>(rows), 0);
    for (const int key : JoinKeys(kRight.seed, rows))
        ++perKey[static_cast<std::size_t>(key)];
    return perKey;
}

// The rows of the left join of the two tables (FillJoinTable): each left row
// once for every right row of its key, or once without one.
int LeftJoinRows(int rows) {
    const std::vector<int> rightPerKey = RightPerKey(rows);
    int joined = 0;
    for (const int key : JoinKeys(kLeft.seed, rows))
        joined += std::max(1, rightPerKey[static_cast<std::size_t>(key)]);
    return joined;
}

// Whether the rows of the left join are those its tables give: every joined
// row holds a left row and the right row of its key, each cell where the
// select puts it, and each key has as many joined rows as its left rows
// times its right rows (each left row once when the key has no right row).
bool JoinedRowsRight(const clsRowSet& joined, int rows) {
    if (joined.GetColCount() != 6 || joined.GetRowCount() != LeftJoinRows(rows)) return false;
    const std::vector<int> rightPerKey = RightPerKey(rows);
    std::vector<int> leftPerKey(static_cast<std::size_t>(rows), 0);
    for (const int key : JoinKeys(kLeft.seed, rows))
        ++leftPerKey[static_cast<std::size_t>(key)];
    std::vector<int> joinedPerKey(static_cast<std::size_t>(rows), 0);
    for (int row = 0; row < joined.GetRowCount(); ++row) {
        const int key = joined.GetIntField(0, row);
        if (key < 0 || key >= rows) return false;
        const auto at = static_cast<std::size_t>(key);
        ++joinedPerKey[at];
        if (joined.GetTextField(1, row).ToStd() != kLeft.Text(key) ||
            joined.GetDoubleField(2, row) != kLeft.Number(key))
            return false;
        // A key without right rows meets the empty cells of the right side.
        const bool met = rightPerKey[at] > 0;
        if (joined.GetIntField(3, row) != (met ? key : 0) ||
            joined.GetTextField(4, row).ToStd() != (met ? kRight.Text(key) : std::string()) ||
            joined.GetDoubleField(5, row) != (met ? kRight.Number(key) : 0))
            return false;
    }
    for (std::size_t key = 0; key < joinedPerKey.size(); ++key)
        if (joinedPerKey[key] != leftPerKey[key] * std::max(1, rightPerKey[key])) return false;
    return true;
}

// a over b, or 0 when b is no time at all (a clock too coarse for the call).
double Ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

// What a join made: its rows, and a digest of which left key each row
// pairs with which right key, summed over the rows so that their order does
// not count. A join that pairs other rows, or the tables the other way
// round, gives another digest for the same count of rows.
struct JoinMade {
    int rows = 0;
    std::uint64_t pairs = 0;
    bool operator==(const JoinMade&) const = default;
};

std::uint64_t PairDigest(std::int64_t left, std::int64_t right) {
    // splitmix64 of the two keys side by side.
    std::uint64_t z = (static_cast<std::uint64_t>(left) << 32) ^ static_cast<std::uint32_t>(right);
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Both tables in one archive.
struct EngineJoin {
    clsArchivio archive;
    clsRowSet left{&archive, clsRowSet::kKindTable};
    clsRowSet right{&archive, clsRowSet::kKindTable};

    explicit EngineJoin(int rows = kJoinRows) : rows(rows) {
        FillJoinTable(left, kLeft, rows);
        FillJoinTable(right, kRight, rows);
        archive.GetCurrentUser()->RegisterRowSet(kLeft.name, &left);
        archive.GetCurrentUser()->RegisterRowSet(kRight.name, &right);
    }
    EngineJoin(const EngineJoin&) = delete;
    EngineJoin& operator=(const EngineJoin&) = delete;
    // Joined rows.
    int Run() {
        clsSqlRowSet rs(&archive);
        return rs.Execute(kEngineJoin);
    }
    // One join, and what it made.
    JoinMade Made() {
        clsSqlRowSet rs(&archive);
        JoinMade made{rs.Execute(kEngineJoin), 0};
        for (int row = 0; row < rs.GetRowCount(); ++row)
            made.pairs += PairDigest(rs.GetIntField(0, row), rs.GetIntField(3, row));
        return made;
    }
    // One timed join and what it made; broken on purpose (Broken), a join
    // that counts its rows and pairs nothing.
    JoinMade TimedMade() {
        if (!benchsupport::Broken("join")) return Made();
        clsSqlRowSet rs(&archive);
        return {rs.Execute(kEngineJoin), 0};
    }
    // Whether one more join gives the rows its tables give, cell by cell.
    bool RunsRight() {
        clsSqlRowSet rs(&archive);
        rs.Execute(kEngineJoin);
        return JoinedRowsRight(rs, rows);
    }
    int rows;
};

void FillSqliteTable(sqlite3* db, const JoinTable& table, int rows) {
    sqlite3_exec(db, table.create, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, table.insert, -1, &insert, nullptr);
    for (const int key : JoinKeys(table.seed, rows)) {
        const std::string text = table.Text(key);
        sqlite3_bind_int(insert, 1, key);
        sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, table.Number(key));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// The same two tables in SQLite's in-memory database.
struct SqliteJoin {
    sqlite3* db = nullptr;

    explicit SqliteJoin(int rows = kJoinRows) {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            return;
        }
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        FillSqliteTable(db, kLeft, rows);
        FillSqliteTable(db, kRight, rows);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~SqliteJoin() { sqlite3_close(db); }
    SqliteJoin(const SqliteJoin&) = delete;
    SqliteJoin& operator=(const SqliteJoin&) = delete;
    // Joined rows.
    int Run() const {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSqliteJoin, -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(stmt);
        return rows;
    }
    // One join, and what it made (a right side that is not met reads 0).
    JoinMade Made() const {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSqliteJoin, -1, &stmt, nullptr);
        JoinMade made;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++made.rows;
            made.pairs += PairDigest(sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 3));
        }
        sqlite3_finalize(stmt);
        return made;
    }
};

void BM_LeftJoin(benchmark::State& state) {
    EngineJoin engine;
    int rows = 0;
    for (auto _ : state) {
        rows = engine.Run();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * 2 * kJoinRows);
    // After the timed loop: both sides in turn on the same rows.
    const SqliteJoin sqlite;
    if (!benchsupport::Succeeded(
            state, rows == LeftJoinRows(kJoinRows) && (!sqlite.db || rows == sqlite.Run()),
            "the join did not make all its rows, or not SQLite's") ||
        !benchsupport::Succeeded(state, engine.RunsRight(),
                                 "the joined rows do not hold their tables' values"))
        return;
    if (sqlite.db) {
        const double engineTime = benchsupport::SecondsPerCall([&] { return engine.Run(); });
        const double sqliteTime = benchsupport::SecondsPerCall([&] { return sqlite.Run(); });
        state.counters["x_sqlite"] = Ratio(engineTime, sqliteTime);
    }
}
BENCHMARK(BM_LeftJoin)->Unit(benchmark::kMillisecond);

void BM_LeftJoinSqlite(benchmark::State& state) {
    const SqliteJoin sqlite;
    if (!sqlite.db) {
        state.SkipWithError("no in-memory database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        rows = sqlite.Run();
        benchmark::DoNotOptimize(rows);
    }
    if (!benchsupport::Succeeded(state, rows == LeftJoinRows(kJoinRows),
                                 "the join did not make all its rows"))
        return;
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * 2 * kJoinRows);
}
BENCHMARK(BM_LeftJoinSqlite)->Unit(benchmark::kMillisecond);

// The same join over ten times the rows: "growth" is the ratio of the two
// times, which work of n log n keeps near 12.5 (10 x log 10^5 / log 10^4);
// "sqlite_growth" is SQLite's over the same rows. Beside the wall times, the
// processor time and the page faults of one join at each size, and the
// growth of the processor times ("cpu_growth", "sqlite_cpu_growth"). Each
// join runs once untimed first: a timed call at the large size lasts long
// enough to be timed alone, and would otherwise be the process's first touch
// of the memory a join of that size takes, while the small size's first
// touch is spread over its many calls. The two sizes are then measured in
// turn, round after round, and each reports its median round: the large
// join reads beyond the caches the machine's other work shares, so a single
// round moves with that work far more than the small one does.
void BM_LeftJoinGrowth(benchmark::State& state) {
    EngineJoin small;
    EngineJoin large(kJoinRows * 10);
    const SqliteJoin sqliteSmall;
    const SqliteJoin sqliteLarge(kJoinRows * 10);
    // Every join, timed or not, must make what a join checked cell by cell
    // made: all the rows of its tables, each pairing the keys it pairs
    // (SQLite's the same).
    if (!benchsupport::Succeeded(state, small.RunsRight() && large.RunsRight(),
                                 "the joined rows do not hold their tables' values"))
        return;
    const JoinMade smallMade = small.Made();
    const JoinMade largeMade = large.Made();
    bool whole = smallMade.rows == LeftJoinRows(kJoinRows) &&
                 largeMade.rows == LeftJoinRows(kJoinRows * 10);
    const auto counted = [&whole](const JoinMade& made, const JoinMade& expected) {
        whole = made == expected && whole;
        return made.rows;
    };
    if (sqliteSmall.db && sqliteLarge.db) {
        counted(sqliteSmall.Made(), smallMade);
        counted(sqliteLarge.Made(), largeMade);
    }
    if (!benchsupport::Succeeded(state, whole, "a join did not make what the checked one made"))
        return;
    constexpr int kRounds = 5;
    std::vector<benchsupport::CallCost> smallRounds;
    std::vector<benchsupport::CallCost> largeRounds;
    std::vector<benchsupport::CallCost> sqliteSmallRounds;
    std::vector<benchsupport::CallCost> sqliteLargeRounds;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            smallRounds.push_back(
                benchsupport::CostPerCall([&] { return counted(small.TimedMade(), smallMade); }));
            largeRounds.push_back(
                benchsupport::CostPerCall([&] { return counted(large.TimedMade(), largeMade); }));
        }
        // SQLite's rounds after the engine's, so that neither meets the
        // other's memory in the caches.
        for (int round = 0; round < kRounds && sqliteSmall.db && sqliteLarge.db; ++round) {
            sqliteLargeRounds.push_back(benchsupport::CostPerCall(
                [&] { return counted(sqliteLarge.Made(), largeMade); }));
            sqliteSmallRounds.push_back(benchsupport::CostPerCall(
                [&] { return counted(sqliteSmall.Made(), smallMade); }));
        }
    }
    if (!benchsupport::Succeeded(state, whole, "a join did not make what the checked one made"))
        return;
    const benchsupport::CallCost smallCost = benchsupport::MedianCost(smallRounds);
    const benchsupport::CallCost largeCost = benchsupport::MedianCost(largeRounds);
    const benchsupport::CallCost sqliteSmallCost = benchsupport::MedianCost(sqliteSmallRounds);
    const benchsupport::CallCost sqliteLargeCost = benchsupport::MedianCost(sqliteLargeRounds);
    const double sqliteGrowth = Ratio(sqliteLargeCost.wallSeconds, sqliteSmallCost.wallSeconds);
    const double sqliteCpuGrowth = Ratio(sqliteLargeCost.cpuSeconds, sqliteSmallCost.cpuSeconds);
    state.counters["rows_10k"] = smallMade.rows;
    state.counters["rows_100k"] = largeMade.rows;
    benchsupport::SetGrowthCounters(state, "ms_10k", smallCost.wallSeconds, "ms_100k",
                                    largeCost.wallSeconds);
    benchsupport::SetCostGrowthCounters(state, "10k", smallCost, "100k", largeCost);
    state.counters["sqlite_growth"] = sqliteGrowth;
    state.counters["sqlite_cpu_growth"] = sqliteCpuGrowth;
}
BENCHMARK(BM_LeftJoinGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
