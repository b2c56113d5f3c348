// The virtual grid over 10^5 rows of 12 columns: one full RePaint of an area
// of 40 rows by 12 columns, beside Qt's QTableView given a
// QStandardItemModel of the same texts and rendered to an image of the same
// size. The grid asks its descendant for the texts of the visible cells
// only; the model is filled once, outside the timing. The counters: the
// milliseconds of each side and "ratio" (grid / table view).
#include "QuilBase/Clsstring.h"
#include "bench/Application.h"
#include "bench/Timing.h"
#include "components/controls/Zorvgrid.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <string>

using quilbase::clsString;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 12;
constexpr int kShownRows = 40;
constexpr int kCellWidth = 64;

// The text of a cell, the same on both sides.
std::string CellText(int col, int row) {
    return "Cella " + std::to_string(col) + "," + std::to_string(row);
}

// A grid whose cells are computed, as a descendant over a data set reads
// them; every reload gives each column the same width.
class TBenchGrid : public TZorvGrid {
public:
    TBenchGrid() : TZorvGrid(nullptr) { SetName("Griglia"); }
    bool Reload(const bool connect) override {
        const bool answer = TZorvGrid::Reload(connect);
        ColWidths().Clear({.deleteItems = true});
        ColWidths().AddValue(kCellWidth, GetColCount());
        return answer;
    }
    clsString GetCellText(int col, int row) override { return CellText(col, row).c_str(); }
};

void BM_ZorvGrid_RePaint_vs_QTableView(benchmark::State& state) {
    benchsupport::NeedApplication();
    TBenchGrid grid;
    grid.SetShowScrollBars(false);
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows);
    grid.SetBounds(0, 0, 200, 200);
    if (!grid.Reload(true)) {
        state.SkipWithError("the grid did not connect");
        return;
    }
    grid.Widget()->grab(); // measures the row height and the row-header column
    // Without the bars the drawing area is the client area less two pixels.
    const int rowHeight = grid.GetRowHeight();
    const int width = grid.GetFixedColWidth() + kCols * kCellWidth + 2;
    const int height = (kShownRows + 1) * rowHeight + 2; // the header row and 40 rows
    grid.SetBounds(0, 0, width, height);
    grid.Widget()->grab();
    if (grid.GetLastVisibleColumn() != kCols - 1 || grid.GetVisibleRows() < kShownRows) {
        state.SkipWithError("the grid does not show 40 rows by 12 columns");
        return;
    }

    QStandardItemModel model(kRows, kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            model.setItem(r, c, new QStandardItem(QString::fromStdString(CellText(c, r))));
    QTableView view;
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.horizontalHeader()->setDefaultSectionSize(kCellWidth);
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.setModel(&model);
    view.resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);

    double gridNs = 0, viewNs = 0, calls = 0;
    for (auto _ : state) {
        gridNs += 1e9 * benchsupport::SecondsPerCall(
                            [&] {
                                grid.RePaint(false);
                                return grid.GetLastVisibleRow();
                            },
                            0.05, 64);
        viewNs += 1e9 * benchsupport::SecondsPerCall(
                            [&] {
                                QPainter painter(&image);
                                view.render(&painter);
                                return image.width();
                            },
                            0.05, 64);
        calls += 1;
    }
    // The repaint reached the last rows in view.
    if (!benchsupport::Succeeded(state, grid.GetLastVisibleRow() >= kShownRows,
                                 "the grid painted no rows"))
        return;
    state.counters["zorvgrid_ms"] = calls > 0 ? gridNs / calls / 1e6 : 0;
    state.counters["qtableview_ms"] = calls > 0 ? viewNs / calls / 1e6 : 0;
    state.counters["ratio"] = viewNs > 0 ? gridNs / viewNs : 0;
}
BENCHMARK(BM_ZorvGrid_RePaint_vs_QTableView)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
