// The data grid over 10^5 rows of 12 fields: ShowData (the rebuild from a
// connected data set) and one paint of an area of 40 rows by 12 columns,
// beside Qt's QTableView given a QStandardItemModel of the same texts and
// rendered to an image of the same size. The model is filled once, outside
// the timing, as the data set's rows are loaded once. The counters: the
// milliseconds of each side, of ShowData alone, and "ratio" (grid / table
// view).
#include "QuilBase/Clsstring.h"
#include "bench/Application.h"
#include "bench/Tablefile.h"
#include "bench/Timing.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "tests/support/Datachain.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <string>

using quilbase::clsString;
using zorvan::clsRowSet;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 12;
constexpr int kShownRows = 40;
constexpr int kCellWidth = 64, kCellHeight = 24;

// Letture: Codice, Nome, Lettura, Data, Quota, Note, Interno, Scala, Piano,
// Importo, Uso, Stato.
const clsString& ArchiveFile() {
    // Built on the first call and kept for the process. The type string has one letter per column,
    // in step with the setters below: L goes with SetIntField, F with SetDoubleField, T and D with
    // SetTextField. A column added or moved has to change in the names, the letters and the
    // setters together.
    static const clsString path = benchsupport::SaveTableFile(
        "grid.qvx", "Letture",
        "Codice,Nome,Lettura,Data,Quota,Note,Interno,Scala,Piano,Importo,Uso,Stato",
        "LTFDFTLTLFTL", kRows, [](clsRowSet& table, int r, int at) {
            const std::string n = std::to_string(r);
            table.SetIntField(0, r, at);
            table.SetTextField(1, clsString(("Nome " + n).c_str()), at, kPlainField);
            table.SetDoubleField(2, r * 0.5, at);
            table.SetTextField(3, "15/03/2024", at, kPlainField);
            // Evaluated left to right as (r % 1000) / 7.0: row 1007 gives 7 / 7.0 = 1, while most
            // rows give long fractions to format.
            table.SetDoubleField(4, r % 1000 / 7.0, at);
            table.SetTextField(5, "nota", at, kPlainField);
            table.SetIntField(6, r % 40, at);
            // A one-letter text that cycles A, B, C, D: row 6 gives 'A' + 2, so C.
            table.SetTextField(7, clsString(std::string(1, char('A' + r % 4)).c_str()), at,
                               kPlainField);
            table.SetIntField(8, r % 9, at);
            table.SetDoubleField(9, r * 1.25, at);
            table.SetTextField(10, "Domestico", at, kPlainField);
            table.SetIntField(11, r % 2, at);
        });
    return path;
}

void BM_Grid_ShowDataAndPaint_vs_QTableView(benchmark::State& state) {
    benchsupport::NeedApplication();
    testsupport::DataChain chain(ArchiveFile(), "Letture");
    TZorvanDataSet& dataSet = chain.dataSet;
    // Declared after the chain, so it is destroyed before the source it is linked to.
    TZorvanGrid grid(nullptr);
    grid.SetName("Griglia");
    grid.SetScrollBars(ssNone);
    // Linked while the data set is still unconnected, so the grid is already a client of the
    // source when the connection is made.
    grid.SetZorvanDataSource(&chain.source);
    dataSet.SetConnected(true);
    if (dataSet.GetRowCount() != kRows) {
        state.SkipWithError("the data set did not load");
        return;
    }
    // Column 0 as ShowData makes it, then 12 columns and 40 rows in view.
    const int width = grid.ColWidths(0) + 1 + kCols * (kCellWidth + 1);
    // The extra row is the titles, and each cell adds one pixel for its line: 41 * 25 = 1025
    // pixels high, and 12 * 65 = 780 wide beside column 0.
    const int height = (kShownRows + 1) * (kCellHeight + 1);
    grid.SetBounds(0, 0, width, height);

    // The model owns the items given to it and deletes them. It is declared before the view, so
    // the view goes first.
    QStandardItemModel model(kRows, kCols);
    for (int c = 0; c < kCols; ++c)
        model.setHorizontalHeaderItem(
            c, new QStandardItem(QString::fromLatin1(
                   ToAnsi(TZorvanGrid::TitleOf(dataSet.GetFieldName(c))).c_str())));
    // 1.2 million items, read from the data set by explicit row, so both sides show the same
    // texts.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            model.setItem(r, c,
                          new QStandardItem(QString::fromLatin1(
                              dataSet.GetTextFieldByColumn(c, r, kPlainField).c_str())));
    QTableView view;
    // Matches the grid's ssNone: a scroll bar would take room from the cells and leave less to
    // paint.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.horizontalHeader()->setDefaultSectionSize(kCellWidth);
    view.verticalHeader()->setDefaultSectionSize(kCellHeight);
    view.resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);

    double gridNs = 0, viewNs = 0, showNs = 0, calls = 0;
    for (auto _ : state) {
        // grab() paints the widget into a pixmap at once, so the paint falls inside the timing
        // instead of waiting for the event loop.
        gridNs += 1e9 * benchsupport::SecondsPerCall(
                            [&] {
                                grid.ShowData();
                                return grid.Widget()->grab().width();
                            },
                            0.05, 4);
        viewNs += 1e9 * benchsupport::SecondsPerCall(
                            [&] {
                                // QTableView ignores a model it already has, so it is cleared
                                // first; setting it again then rebuilds the view's state, the
                                // counterpart of ShowData.
                                view.setModel(nullptr);
                                view.setModel(&model);
                                // A new painter for each call, ended when the lambda returns, as
                                // an image can have only one active painter at a time.
                                QPainter painter(&image);
                                view.render(&painter);
                                return image.width();
                            },
                            0.05, 4);
        // ShowData runs again without the paint; the paint's share is about grid_ms less
        // showdata_ms.
        showNs += 1e9 * benchsupport::SecondsPerCall(
                            [&] {
                                grid.ShowData();
                                return grid.RowCount();
                            },
                            0.05, 4);
        calls += 1;
    }
    // The fixed rows and columns are added because RowCount and ColCount include them.
    if (!benchsupport::Succeeded(state,
                                 grid.RowCount() == grid.FixedRows() + kRows &&
                                     grid.ColCount() == grid.FixedCols() + kCols,
                                 "the grid does not show the data set's rows and columns"))
        return;
    // Each sum holds one time per call for each iteration, so dividing by calls gives the mean and
    // 1e6 turns nanoseconds into milliseconds. The ratio needs no such division, as both sums
    // cover the same iterations.
    state.counters["grid_ms"] = calls > 0 ? gridNs / calls / 1e6 : 0;
    state.counters["qtableview_ms"] = calls > 0 ? viewNs / calls / 1e6 : 0;
    state.counters["showdata_ms"] = calls > 0 ? showNs / calls / 1e6 : 0;
    state.counters["ratio"] = viewNs > 0 ? gridNs / viewNs : 0;
    grid.SetZorvanDataSource(nullptr);
}
// The benchmark's own time column spans all three measurements of an iteration, so the sides are
// compared through the counters.
BENCHMARK(BM_Grid_ShowDataAndPaint_vs_QTableView)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
