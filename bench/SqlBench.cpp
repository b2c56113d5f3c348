// Selects of the row sets against SQLite's in-memory database on the same
// data: where by integer equality and where by text contains, each with and
// without an order by, over 10^3, 10^4 and 10^5 rows. Both sides parse the
// statement on every run (SQLite prepares it anew) and produce every matching
// row; the counter "matches" shows both found the same rows. Each run is
// named BM_Engine or BM_Sqlite with rows:N/case:K (K labels the case): the
// same rows and case on both sides give the ratio, one side across rows the
// scaling.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <sqlite3.h>
#include <string>

using quilbase::clsString;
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

void BM_Engine(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Query& q = kQueries[state.range(1)];
    clsArchivio archive;
    clsRowSet table(&archive, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr, "T", "id,Code,Name,Amount", "LLTF", "", "", clsString(), false, nullptr, 0, -1,
            0, false, 0, clsString(), false, "", "", "", "");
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
    clsSqlRowSet result(&archive);
    int matches = 0;
    for (auto _ : state) {
        matches = result.Execute(q.engine, 0, false);
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(q.name);
    state.counters["matches"] = matches;
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Sqlite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Query& q = kQueries[state.range(1)];
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        state.SkipWithError("no in-memory database");
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "CREATE TABLE T(id INTEGER, Code INTEGER, Name TEXT, Amount REAL)", nullptr,
                 nullptr, nullptr);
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
    int matches = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, q.sqlite, -1, &stmt, nullptr);
        matches = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++matches;
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(matches);
    }
    sqlite3_close(db);
    state.SetLabel(q.name);
    state.counters["matches"] = matches;
    state.SetItemsProcessed(state.iterations() * rows);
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
