// Cellgrid: a TZorvGrid descendant that keeps its cells in a map, for the
// tests and the benchmark of the virtual grid.
//
// Every reload gives each column the same width, as a data-bound descendant
// fills its widths around the reload; rows deleted shift the cells below up;
// the rows listed for a copy come back as their cells joined by TAB.
#pragma once

#include "components/controls/Zorvgrid.h"
#include "components/controls/Zorvmemo.h"
#include "tests/support/Shownform.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TCellGrid : public TZorvGrid {
public:
    explicit TCellGrid(int colWidth = 60) : TZorvGrid(nullptr), colWidth_(colWidth) {
        SetName("Griglia");
    }

    using TZorvGrid::DoMouseWheel;
    using TZorvGrid::MakePopupMenu;
    using TZorvGrid::MouseDown;
    using TZorvGrid::MouseMove;
    using TZorvGrid::MouseUp;

    // The cells written; a cell never written answers "c:r".
    std::map<std::pair<int, int>, std::string> cells;
    // What reached the grid's operations, in order.
    std::vector<std::string> log;
    // The row headers and data rows the last paints asked for.
    std::vector<int> rowHeaders;
    int cellsDrawn = 0;
    // The key the last EditorKeyDown left.
    WORD keyAfter = 0;

    // Columns and rows, connected, painted once so the geometry is known.
    void Fill(int cols, int rows) {
        SetColCount(cols);
        SetRowCount(rows);
        Reload(true);
        Widget()->grab();
    }

    std::string Cell(int c, int r) const {
        auto it = cells.find({c, r});
        return it != cells.end() ? it->second : std::to_string(c) + ":" + std::to_string(r);
    }

    bool Reload(const bool connect) override {
        const bool answer = TZorvGrid::Reload(connect);
        ColWidths().Clear({.deleteItems = true});
        ColWidths().AddValue(colWidth_, GetColCount());
        return answer;
    }
    quilbase::clsString GetCellText(int c, int r) override { return Cell(c, r).c_str(); }
    void SetCellText(int c, int r, const quilbase::clsString& text) override {
        cells[{c, r}] = text.ToStd();
    }
    bool SaveCellText(int c, int r, const quilbase::clsString& text) override {
        log.push_back("save " + std::to_string(c) + "," + std::to_string(r) + "=" + text.ToStd());
        cells[{c, r}] = text.ToStd();
        return TZorvGrid::SaveCellText(c, r, text);
    }
    void DrawCell(int c, int r, int left, int top, int right, int bottom, TColor colour) override {
        ++cellsDrawn;
        TZorvGrid::DrawCell(c, r, left, top, right, bottom, colour);
    }
    void DrawRowHeaderCell(int r, int left, int top, int right, int bottom,
                           TColor colour) override {
        rowHeaders.push_back(r);
        TZorvGrid::DrawRowHeaderCell(r, left, top, right, bottom, colour);
    }
    void MoveColumn(int from, int to) override {
        log.push_back("move " + std::to_string(from) + "->" + std::to_string(to));
    }
    int DeleteRow(const int row) override {
        log.push_back("delete " + std::to_string(row));
        std::map<std::pair<int, int>, std::string> kept;
        for (auto& [at, text] : cells)
            if (at.second != row)
                kept[{at.first, at.second > row ? at.second - 1 : at.second}] = text;
        cells = std::move(kept);
        SetRowCount(GetRowCount() - 1);
        return 1;
    }
    bool SaveToList(quilbase::clsStrings& list, const quilbase::clsCInts& rows,
                    RowTextOptions) override {
        for (int i = 0; i < rows.Count(); ++i) {
            std::string line;
            for (int c = 0; c < GetColCount(); ++c)
                line += (c ? "\t" : "") + Cell(c, rows.ValueAt(i));
            list.Add(quilbase::clsString(line.c_str()));
        }
        return true;
    }
    bool EditorKeyDown(WORD& key, TShiftState shift) override {
        const bool handled = TZorvGrid::EditorKeyDown(key, shift);
        keyAfter = key;
        return handled;
    }

private:
    int colWidth_;
};

} // namespace testsupport
