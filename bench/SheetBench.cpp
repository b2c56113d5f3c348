// Sheets of an archive: the recalculation of formula cells and the filling of
// a sheet's grid.
//
// ComputeSheetsSettled: n formula cells, each reading a plain cell, whose
// stored values are already right: one pass confirms them (the recalculation
// a sheet pays every time it is shown). ComputeSheetsChain: n formula cells
// listed before the cells they read, from empty values: one pass per link,
// so n * n evaluations. FillSheet: an empty sheet filled to n rows and n
// columns, one search of the cell query per address.
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"

#include <benchmark/benchmark.h>
#include <memory>

using quilbase::clsString;
using quilbase::Decimal;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// A sheet with the code S1 in the archive's sheet table; its id.
int AddSheet(clsArchivio& archive) {
    clsRowSet* sheets = archive.FindRowSet("ZSYST_SHEETS");
    const int row = sheets->NewRow(false);
    sheets->SetTextFieldByName("Code", "S1", row);
    return sheets->GetIntFieldByName("idSheet", row);
}

void AddCell(clsArchivio& archive, int sheet, int row, int column, const clsString& formula,
             const clsString& value) {
    clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    const int at = cells->NewRow(false);
    cells->SetIntFieldByName("idSheet", sheet, at);
    cells->SetIntFieldByName("Row", row, at);
    cells->SetIntFieldByName("Column", column, at);
    cells->SetTextFieldByName("Formula", formula, at);
    cells->SetTextFieldByName("Value", value, at);
}

// The stored value of a cell of the sheet; empty when there is none.
clsString ValueAt(clsArchivio& archive, int sheet, int row, int column) {
    clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    for (int at = 0; at < cells->GetRowCount(); ++at)
        if (cells->GetIntFieldByName("idSheet", at) == sheet &&
            cells->GetIntFieldByName("Row", at) == row &&
            cells->GetIntFieldByName("Column", at) == column)
            return cells->GetTextFieldByName("Value", at);
    return clsString();
}

void BM_ComputeSheetsSettled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    clsArchivio archive;
    const int sheet = AddSheet(archive);
    for (int row = 1; row <= n; ++row) {
        AddCell(archive, sheet, row, 1, "", Decimal(row));
        AddCell(archive, sheet, row, 2, "$S1.A" + Decimal(row) + "*2", "");
    }
    archive.ComputeSheets();
    for (auto _ : state)
        if (!benchsupport::Succeeded(state, archive.ComputeSheets(), "the sheets did not settle"))
            break;
    if (!benchsupport::Succeeded(state, ValueAt(archive, sheet, n, 2).ToInt() == 2 * n,
                                 "the last formula cell does not hold its value"))
        return;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComputeSheetsSettled)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ComputeSheetsChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    clsArchivio archive;
    const int sheet = AddSheet(archive);
    for (int row = 1; row < n; ++row)
        AddCell(archive, sheet, row, 1, "$S1.A" + Decimal(row + 1) + "+1", "");
    AddCell(archive, sheet, n, 1, "1", "");
    clsRowSet* cells = archive.FindRowSet("ZSYST_CELLS");
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < cells->GetRowCount(); ++r)
            cells->SetTextFieldByName("Value", clsString(), r);
        state.ResumeTiming();
        if (!benchsupport::Succeeded(state, archive.ComputeSheets(), "the sheets did not settle"))
            break;
    }
    if (!benchsupport::Succeeded(state, ValueAt(archive, sheet, 1, 1).ToInt() == n,
                                 "the chain did not reach its first cell"))
        return;
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ComputeSheetsChain)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_FillSheet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto archive = std::make_unique<clsArchivio>();
        const int sheet = AddSheet(*archive);
        state.ResumeTiming();
        const int added = archive->FillSheet(sheet, n, n);
        state.PauseTiming();
        if (!benchsupport::Succeeded(state, added == n * n, "the sheet was not filled")) break;
        archive.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FillSheet)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace
