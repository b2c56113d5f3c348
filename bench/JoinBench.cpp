// A left join of two tables of 10^4 rows each, keys in random order with one
// row in ten repeating the key of another row on both sides, so the merge
// meets runs of equal keys on each side.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

constexpr int kJoinRows = 10000;

// Keys 0..n-1 where every tenth row repeats the key before it, shuffled.
std::vector<int> JoinKeys(unsigned seed) {
    std::vector<int> keys;
    for (int i = 0; i < kJoinRows; ++i)
        keys.push_back(i % 10 == 9 ? i - 1 : i);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
    return keys;
}

void FillJoinTable(clsRowSet& rs, const char* name, const char* fields, unsigned seed) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, name, fields, "LTF", "", "", clsString(), false, nullptr, 0, -1, 0, false, 0,
            clsString(), false, "", "", "", "");
    rs.SetTableInfo(def);
    for (const int key : JoinKeys(seed)) {
        const int at = rs.NewRow(false);
        rs.SetIntField(0, key, at);
        rs.SetTextField(1, clsString("text ") + clsString().SetInt(key), at);
        rs.SetDoubleField(2, key * 0.5, at);
    }
}

void BM_LeftJoin(benchmark::State& state) {
    clsArchivio archive;
    clsRowSet left(&archive, clsRowSet::kKindTable);
    clsRowSet right(&archive, clsRowSet::kKindTable);
    FillJoinTable(left, "Sinistra", "k,Nome,Valore", 1);
    FillJoinTable(right, "Destra", "k,Descrizione,Peso", 2);
    archive.GetCurrentUser()->RegisterRowSet("Sinistra", &left);
    archive.GetCurrentUser()->RegisterRowSet("Destra", &right);
    int rows = 0;
    for (auto _ : state) {
        clsSqlRowSet rs(&archive);
        rows =
            rs.Execute("select * from Sinistra left join Destra on Sinistra.k=Destra.k", 0, false);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * 2 * kJoinRows);
}
BENCHMARK(BM_LeftJoin)->Unit(benchmark::kMillisecond);

} // namespace
