// Selects of the row sets against SQLite's in-memory database on the same
// data: where by integer equality and where by text contains, each with and
// without an order by, over 10^3, 10^4 and 10^5 rows. Both sides parse the
// statement on every run (SQLite prepares it anew) and produce every matching
// row; the counter "matches" shows both found the same rows. Each run is
// named BM_Engine or BM_Sqlite with rows:N/case:K (K labels the case).
// Printed counters: "per_row" is the time of one run divided by the rows
// (flat when a side scales linearly), "x_1k" the time of one run against the
// same side's run over 10^3 rows (10 and 100 for linear growth), and on the
// engine's lines "x_sqlite" the engine's time of one run over SQLite's on the
// same rows and case.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <map>
#include <sqlite3.h>
#include <string>
#include <utility>

using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

struct Query {
    const char* name;
    const char* engine;
    const char* sqlite;
};

// One case per benchmark argument.
const Query kQueries[] = {
    {"IntEq", "select * from T where Code = 7", "SELECT * FROM T WHERE Code = 7"},
    {"IntEqOrder", "select * from T where Code = 7 order by Name",
     "SELECT * FROM T WHERE Code = 7 ORDER BY Name"},
    {"TextContains", "select * from T where Name # 'ab'", "SELECT * FROM T WHERE Name LIKE '%ab%'"},
    {"TextContainsOrder", "select * from T where Name # 'ab' order by Name",
     "SELECT * FROM T WHERE Name LIKE '%ab%' ORDER BY Name"},
};

// Row i: id i, Code i % 100, Name six pseudo-random letters a..h (about one
// name in ten contains "ab"), Amount i / 4.
struct Row {
    int id;
    int code;
    std::string name;
    double amount;
};

Row MakeRow(int i, unsigned& seed) {
    Row r{i, i % 100, std::string(), i * 0.25};
    for (int k = 0; k < 6; ++k) {
        seed = seed * 1103515245u + 12345u;
        r.name += static_cast<char>('a' + (seed >> 16) % 8);
    }
    return r;
}

// The engine's table T filled with the rows, registered in its archive.
struct EngineData {
    clsArchivio archive;
    clsRowSet table{&archive, clsRowSet::kKindTable};
    clsSqlRowSet result{&archive};

    explicit EngineData(int rows) {
        zorvan::clsTableInfo def;
        def.Set(nullptr, {.name = "T", .fields = "id,Code,Name,Amount", .letters = "LLTF"});
        table.SetTableInfo(def);
        unsigned seed = 12345;
        for (int i = 0; i < rows; ++i) {
            const Row r = MakeRow(i, seed);
            const int at = table.NewRow(false);
            table.SetIntField(0, r.id, at);
            table.SetIntField(1, r.code, at);
            table.SetTextField(2, r.name.c_str(), at);
            table.SetDoubleField(3, r.amount, at);
        }
        archive.GetCurrentUser()->RegisterRowSet("T", &table);
    }
    EngineData(const EngineData&) = delete;
    EngineData& operator=(const EngineData&) = delete;
    // Matching rows.
    int Run(const char* statement) { return result.Execute(statement); }
};

// SQLite's in-memory table T with the same rows.
struct SqliteData {
    sqlite3* db = nullptr;

    explicit SqliteData(int rows) {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            return;
        }
        sqlite3_exec(db, "CREATE TABLE T(id INTEGER, Code INTEGER, Name TEXT, Amount REAL)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES(?,?,?,?)", -1, &insert, nullptr);
        unsigned seed = 12345;
        for (int i = 0; i < rows; ++i) {
            const Row r = MakeRow(i, seed);
            sqlite3_bind_int(insert, 1, r.id);
            sqlite3_bind_int(insert, 2, r.code);
            sqlite3_bind_text(insert, 3, r.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 4, r.amount);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~SqliteData() { sqlite3_close(db); }
    SqliteData(const SqliteData&) = delete;
    SqliteData& operator=(const SqliteData&) = delete;
    // Matching rows.
    int Run(const char* statement) const {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr);
        int matches = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++matches;
        sqlite3_finalize(stmt);
        return matches;
    }
};

// The run over 10^3 rows of each side and case, for the growth counter. The
// sizes of one case run in increasing order, so it is known when the larger
// ones run.
double& BaseTime(int side, int queryCase) {
    static std::map<std::pair<int, int>, double> base;
    return base[{side, queryCase}];
}

void Scaling(benchmark::State& state, int side, double seconds) {
    const int rows = static_cast<int>(state.range(0));
    const int queryCase = static_cast<int>(state.range(1));
    state.counters["per_row"] = benchmark::Counter(
        rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    double& base = BaseTime(side, queryCase);
    if (rows == 1000) base = seconds;
    if (base > 0) state.counters["x_1k"] = seconds / base;
}

void BM_Engine(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Query& q = kQueries[state.range(1)];
    EngineData engine(rows);
    int matches = 0;
    for (auto _ : state) {
        matches = engine.Run(q.engine);
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(q.name);
    state.counters["matches"] = matches;
    state.SetItemsProcessed(state.iterations() * rows);
    // After the timed loop: both sides in turn on the same rows, so that one
    // line carries the ratio.
    SqliteData sqlite(rows);
    if (!benchsupport::Succeeded(state,
                                 matches > 0 && (!sqlite.db || matches == sqlite.Run(q.sqlite)),
                                 "the select did not find SQLite's rows"))
        return;
    if (sqlite.db) {
        const double engineTime =
            benchsupport::SecondsPerCall([&] { return engine.Run(q.engine); });
        const double sqliteTime =
            benchsupport::SecondsPerCall([&] { return sqlite.Run(q.sqlite); });
        state.counters["x_sqlite"] = engineTime / sqliteTime;
        Scaling(state, 0, engineTime);
    }
}

void BM_Sqlite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Query& q = kQueries[state.range(1)];
    SqliteData sqlite(rows);
    if (!sqlite.db) {
        state.SkipWithError("no in-memory database");
        return;
    }
    int matches = 0;
    for (auto _ : state) {
        matches = sqlite.Run(q.sqlite);
        benchmark::DoNotOptimize(matches);
    }
    if (!benchsupport::Succeeded(state, matches > 0, "the select found no rows")) return;
    state.SetLabel(q.name);
    state.counters["matches"] = matches;
    state.SetItemsProcessed(state.iterations() * rows);
    Scaling(state, 1, benchsupport::SecondsPerCall([&] { return sqlite.Run(q.sqlite); }));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int q = 0; q < static_cast<int>(std::size(kQueries)); ++q)
        for (int rows : {1000, 10000, 100000})
            b->Args({rows, q});
    b->ArgNames({"rows", "case"});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Engine)->Apply(Sizes);
BENCHMARK(BM_Sqlite)->Apply(Sizes);
